// The SVG drawing of a vessel's scene, and the `draw` command.
#include "tools/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/Commands.h"
#include "tools/Labels.h"
#include "tools/Script.h"

namespace hsim {

namespace {

// Layout of a drawing, px: the whole ship above, the airlock area below with the legend
// beside it, the status and debug lines at the bottom.
constexpr Rect kOverview{10, 40, 940, 290};
constexpr Rect kDetail{10, 350, 690, 330};
constexpr double kLegendX = 715;
constexpr double kStatusY = 712;
constexpr double kDebugY = 736;
// The status and debug lines: monospace text of 12 px, what one character is taken to cover
// (more than a monospace font's advance), and the rows a line wraps onto.
constexpr double kLinesPx = 12.0;
constexpr double kLinesCharWidth = 0.62;
constexpr double kLinesRowPx = 16.0;
constexpr double kLinesX = 10.0;
constexpr double kDetailMargin = 25.0;  // m around what the airlock area shows
constexpr double kDetailReach = 300.0;  // m from the selected box: vessels shown in the area
constexpr double kArrowLength = 16.0;   // px, a thruster's direction
// Least sizes of marks, px, so that each can be seen at any scale.
constexpr double kBeaconRadius = 2.0;
constexpr double kSelectedBoxSide = 18.0;  // wider than the EVA cross and a crew mark
constexpr double kCrewRadius = 6.0;
constexpr double kDockedSide = 14.0;
constexpr double kPortSide = 6.0;
// Marks whose colour stands out less than this against the ground get a light outline
// (the ratio of relative luminances, as for text: 1 none, 21 black on white).
constexpr double kLeastContrast = 3.0;

// Colours, also what a test looks for on the screen.
constexpr const char* kBackground = "#0b1220";
constexpr const char* kHullColour = "#3b4a66";
constexpr const char* kSelectedColour = "#ff00ff";
constexpr const char* kCrewColour = "#ff8000";
constexpr const char* kTransferColour = "#ffd000";
constexpr const char* kDockedColour = "#40c0ff";
constexpr const char* kOtherColour = "#c0c0c0";
constexpr const char* kThrusterColour = "#ff4040";
constexpr const char* kPortColour = "#8fa3c0";
constexpr const char* kExitColour = "#00ffff";
constexpr const char* kOutlineColour = "#e8eef8";  // around dark marks
constexpr const char* kEdgeColour = "#000000";     // around bright marks on bright ground

struct Uv {
    double u, v;
};

Uv Project(const Vec& p, View view) {
    switch (view) {
        case View::kTop:
            return {p.z, p.x};
        case View::kSide:
            return {p.z, p.y};
        case View::kFront:
            return {p.x, p.y};
    }
    return {p.z, p.x};
}

const char* AxisText(View view) {
    switch (view) {
        case View::kTop:
            return "top: z (forward) right, x up";
        case View::kSide:
            return "side: z (forward) right, y up";
        case View::kFront:
            return "front (from behind): x right, y up";
    }
    return "";
}

// Bounds in the view's plane, m.
struct Bounds {
    bool empty = true;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    void Add(const Uv& p) {
        if (!std::isfinite(p.u) || !std::isfinite(p.v)) return;
        if (empty) {
            u0 = u1 = p.u;
            v0 = v1 = p.v;
            empty = false;
            return;
        }
        u0 = std::min(u0, p.u);
        u1 = std::max(u1, p.u);
        v0 = std::min(v0, p.v);
        v1 = std::max(v1, p.v);
    }
    void Grow(double m) {
        u0 -= m;
        u1 += m;
        v0 -= m;
        v1 += m;
    }
};

// Maps a panel's bounds onto its rectangle, keeping the scale equal in both directions.
struct Mapping {
    Rect panel{};
    double scale = 1.0;  // px per m
    double uc = 0.0, vc = 0.0;
    Mapping(const Rect& r, Bounds b) : panel(r) {
        if (b.empty) b.Add({0, 0});
        const double du = std::max(b.u1 - b.u0, 1.0);
        const double dv = std::max(b.v1 - b.v0, 1.0);
        scale = std::min(r.w / du, r.h / dv);
        uc = (b.u0 + b.u1) / 2;
        vc = (b.v0 + b.v1) / 2;
    }
    double X(const Uv& p) const { return panel.x + panel.w / 2 + (p.u - uc) * scale; }
    double Y(const Uv& p) const { return panel.y + panel.h / 2 - (p.v - vc) * scale; }
    bool Inside(const Uv& p) const {
        const double x = X(p), y = Y(p);
        return x >= panel.x && x <= panel.x + panel.w && y >= panel.y && y <= panel.y + panel.h;
    }
};

std::string Triple(const Vec& v) {
    return Num(v.x) + " " + Num(v.y) + " " + Num(v.z);
}

std::string Rgb(const Vec& c) {
    auto channel = [](double v) {
        if (!std::isfinite(v)) return 0;
        return static_cast<int>(std::lround(std::max(0.0, std::min(1.0, v)) * 255));
    };
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", channel(c.x), channel(c.y),
                                channel(c.z));
    return n > 0 ? std::string(buffer) : "#ffffff";
}

// Relative luminance of a colour (0..1 channels), and the contrast of two colours.
double Luminance(const Vec& c) {
    auto linear = [](double v) {
        v = std::isfinite(v) ? std::max(0.0, std::min(1.0, v)) : 0.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.x) + 0.7152 * linear(c.y) + 0.0722 * linear(c.z);
}

double Contrast(const Vec& a, const Vec& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The drawing's ground (kBackground) as a colour.
Vec Ground() {
    Vec g;
    g.x = 0x0b / 255.0;
    g.y = 0x12 / 255.0;
    g.z = 0x20 / 255.0;
    return g;
}

const char* KindClass(NearbyVessel::Kind kind) {
    switch (kind) {
        case NearbyVessel::Kind::kCrew:
            return "crew";
        case NearbyVessel::Kind::kTransfer:
            return "transfer";
        case NearbyVessel::Kind::kDocked:
            return "docked";
        case NearbyVessel::Kind::kOther:
            return "other";
    }
    return "other";
}

const char* KindColour(NearbyVessel::Kind kind) {
    switch (kind) {
        case NearbyVessel::Kind::kCrew:
            return kCrewColour;
        case NearbyVessel::Kind::kTransfer:
            return kTransferColour;
        case NearbyVessel::Kind::kDocked:
            return kDockedColour;
        case NearbyVessel::Kind::kOther:
            return kOtherColour;
    }
    return kOtherColour;
}

Vec BoxCorner(const double box[6], int i) {
    Vec v;
    v.x = box[i & 1 ? 1 : 0];
    v.y = box[i & 2 ? 3 : 2];
    v.z = box[i & 4 ? 5 : 4];
    return v;
}

// The projected rectangle of the selected box.
void BoxRect(const ShipScene& s, View view, const Mapping& m, double& x, double& y, double& w,
             double& h) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int i = 0; i < 8; ++i) {
        const Uv p = Project(BoxCorner(s.box, i), view);
        const double px = m.X(p), py = m.Y(p);
        if (i == 0 || px < x0) x0 = px;
        if (i == 0 || px > x1) x1 = px;
        if (i == 0 || py < y0) y0 = py;
        if (i == 0 || py > y1) y1 = py;
    }
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
}

// A scale bar of a round length near a quarter of the panel.
void ScaleBar(std::string& svg, const Mapping& m) {
    const double target = m.panel.w / 4 / m.scale;
    double length = std::pow(10.0, std::floor(std::log10(std::max(target, 1e-3))));
    if (length * 5 <= target) {
        length *= 5;
    } else if (length * 2 <= target) {
        length *= 2;
    }
    const double x0 = m.panel.x + 10;
    const double y = m.panel.y + m.panel.h - 12;
    const double x1 = x0 + length * m.scale;
    svg += "<g class=\"scale-bar\" data-metres=\"" + Num(length) + "\" data-px=\"" +
           Px(length * m.scale) + "\"><line x1=\"" + Px(x0) + "\" y1=\"" + Px(y) + "\" x2=\"" +
           Px(x1) + "\" y2=\"" + Px(y) + "\" stroke=\"#ffffff\" stroke-width=\"2\"/>" +
           "<text x=\"" + Px(x0) + "\" y=\"" + Px(y - 5) + "\" class=\"small\">" + Num(length) +
           " m</text></g>\n";
}

void PanelFrame(std::string& svg, const Mapping& m, const char* id, const std::string& title) {
    svg += "<g id=\"" + std::string(id) + "\" class=\"panel\" data-scale=\"" + Num(m.scale) +
           "\" data-centre=\"" + Num(m.uc) + " " + Num(m.vc) + "\" data-rect=\"" + Px(m.panel.x) +
           " " + Px(m.panel.y) + " " + Px(m.panel.w) + " " + Px(m.panel.h) + "\">\n";
    svg += "<rect x=\"" + Px(m.panel.x) + "\" y=\"" + Px(m.panel.y) + "\" width=\"" +
           Px(m.panel.w) + "\" height=\"" + Px(m.panel.h) +
           "\" fill=\"none\" stroke=\"#2a3650\"/>\n";
    svg += "<text x=\"" + Px(m.panel.x + 4) + "\" y=\"" + Px(m.panel.y - 6) + "\">" +
           EscapeMarkup(title) + "</text>\n";
    svg += "<g clip-path=\"url(#clip-" + std::string(id) + ")\">\n";
}

void ClipPath(std::string& svg, const Mapping& m, const char* id) {
    svg += "<clipPath id=\"clip-" + std::string(id) + "\"><rect x=\"" + Px(m.panel.x) + "\" y=\"" +
           Px(m.panel.y) + "\" width=\"" + Px(m.panel.w) + "\" height=\"" + Px(m.panel.h) +
           "\"/></clipPath>\n";
}

// What a vessel's label says: who it is, and how far from the selected airlock.
std::string VesselLabel(const NearbyVessel& n) {
    std::string label = n.label;
    if (n.boxDistance < 0) return label;
    if (n.kind == NearbyVessel::Kind::kDocked) {
        return n.boxDistance == 0.0 ? label + ", at the selected airlock" : label;
    }
    return label + ", " + Num(std::round(n.boxDistance * 10) / 10) + " m from the airlock";
}

// The vessels a panel shows: in the airlock area only those inside it.
bool Shown(const NearbyVessel& n, View view, const Mapping& m, bool detail) {
    return !detail || m.Inside(Project(n.markPos, view));
}

// A vessel's mark: a docked ship as a square at the port it is docked at, others as a disc at
// their place; each with an edge that sets it off from what lies under it.
double MarkRadius(const NearbyVessel& n, bool detail) {
    if (n.kind == NearbyVessel::Kind::kDocked) return kDockedSide / 2;
    return detail ? kCrewRadius : kCrewRadius - 1;
}

void Vessels(std::string& svg, const ShipScene& s, View view, const Mapping& m, bool detail,
             const std::vector<Placed>& placed) {
    for (std::size_t i = 0; i < s.nearby.size(); ++i) {
        const NearbyVessel& n = s.nearby[i];
        if (!Shown(n, view, m, detail)) continue;
        const Uv p = Project(n.markPos, view);
        const double x = m.X(p), y = m.Y(p);
        const std::string label = VesselLabel(n);
        svg += "<g class=\"vessel " + std::string(KindClass(n.kind)) + "\" data-name=\"" +
               EscapeMarkup(n.name) + "\" data-pos=\"" + Triple(n.pos) + "\" data-mark-pos=\"" +
               Triple(n.markPos) + "\"";
        if (n.boxDistance >= 0) svg += " data-box-distance=\"" + Num(n.boxDistance) + "\"";
        if (n.dockedAtPort >= 0) svg += " data-port=\"" + std::to_string(n.dockedAtPort) + "\"";
        svg += ">";
        const double r = MarkRadius(n, detail);
        if (n.kind == NearbyVessel::Kind::kDocked) {
            svg += "<rect x=\"" + Px(x - r) + "\" y=\"" + Px(y - r) + "\" width=\"" + Px(2 * r) +
                   "\" height=\"" + Px(2 * r) + "\" fill=\"" + KindColour(n.kind) + "\" stroke=\"" +
                   kOutlineColour + "\" stroke-width=\"1.5\"/>";
        } else {
            svg += "<circle cx=\"" + Px(x) + "\" cy=\"" + Px(y) + "\" r=\"" + Px(r) + "\" fill=\"" +
                   KindColour(n.kind) + "\" stroke=\"" + kEdgeColour + "\" stroke-width=\"1\"/>";
        }
        if (i < placed.size() && placed[i].shown) {
            svg += LabelText(placed[i], label);
        } else {
            svg += "<title>" + EscapeMarkup(label) + "</title>";  // no room: shown on pointing
        }
        svg += "</g>\n";
    }
}

// Places the labels of a panel's vessels, nearest the selected airlock first; the marks are
// known to `labels` already.
std::vector<Placed> PlaceVesselLabels(const ShipScene& s, View view, const Mapping& m, bool detail,
                                      Labels& labels) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < s.nearby.size(); ++i) {
        if (Shown(s.nearby[i], view, m, detail)) order.push_back(i);
    }
    auto rank = [&s](std::size_t i) {
        const double d = s.nearby[i].boxDistance;
        return d >= 0 ? d : s.nearby[i].distance;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&rank](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    std::vector<Placed> placed(s.nearby.size());
    for (const std::size_t i : order) {
        const NearbyVessel& n = s.nearby[i];
        const Uv p = Project(n.markPos, view);
        placed[i] = labels.Place(m.X(p), m.Y(p), MarkRadius(n, detail), VesselLabel(n));
    }
    return placed;
}

void VesselMarks(const ShipScene& s, View view, const Mapping& m, bool detail, Labels& labels) {
    for (const NearbyVessel& n : s.nearby) {
        if (!Shown(n, view, m, detail)) continue;
        const Uv p = Project(n.markPos, view);
        labels.Mark(Around(m.X(p), m.Y(p), MarkRadius(n, detail)));
    }
}

// Says in the panel's title row how many labels found no room (their text is on the mark).
void LeftOutNote(std::string& svg, const Mapping& m, const Labels& labels) {
    if (labels.LeftOut() == 0) return;
    svg += "<text class=\"small\" text-anchor=\"end\" x=\"" + Px(m.panel.x + m.panel.w) +
           "\" y=\"" + Px(m.panel.y - 6) + "\">" + std::to_string(labels.LeftOut()) +
           " labels left out for room (point at a mark to read it)</text>\n";
}

// A colour that stands out against the ground: the colour itself, or as little lighter as
// gives kLeastContrast (a navy light on the dark ground becomes a clear blue).
Vec Visible(const Vec& c) {
    Vec v = c;
    for (int i = 1; i <= 10 && Contrast(v, Ground()) < kLeastContrast; ++i) {
        const double t = i / 10.0;
        v.x = c.x + (1 - c.x) * t;
        v.y = c.y + (1 - c.y) * t;
        v.z = c.z + (1 - c.z) * t;
    }
    return v;
}

// A beacon's disc: at least kBeaconRadius, in its colour made visible; data-colour keeps the
// colour the class setup gave.
std::string BeaconMark(const BeaconView& b, double x, double y, double r) {
    return "<circle class=\"beacon\" data-pos=\"" + Triple(b.pos) + "\" data-colour=\"" +
           Rgb(b.colour) + "\" cx=\"" + Px(x) + "\" cy=\"" + Px(y) + "\" r=\"" +
           Px(std::max(kBeaconRadius, r)) + "\" fill=\"" + Rgb(Visible(b.colour)) + "\"/>\n";
}

void Legend(std::string& svg, const ShipScene& s, View view) {
    double y = kDetail.y + 6;
    auto line = [&](const char* colour, const std::string& text, bool square) {
        y += 20;
        if (colour != nullptr) {
            if (square) {
                svg += "<rect x=\"" + Px(kLegendX) + "\" y=\"" + Px(y - 10) +
                       "\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/>";
            } else {
                svg += "<circle cx=\"" + Px(kLegendX + 5) + "\" cy=\"" + Px(y - 5) +
                       "\" r=\"5\" fill=\"" + colour + "\"/>";
            }
        }
        svg += "<text x=\"" + Px(kLegendX + 16) + "\" y=\"" + Px(y) + "\" class=\"small\">" +
               EscapeMarkup(text) + "</text>\n";
    };
    svg += "<g id=\"legend\">\n";
    line(nullptr, AxisText(view), false);
    line(kSelectedColour,
         s.hasBox ? "selected airlock " + std::to_string(s.selectedAirlock) + " (box), door " +
                        (s.doorOpen ? "open" : "closed")
                  : "no airlock published",
         true);
    line(kPortColour, "docking port i at airlock i + 1", true);
    line(kExitColour, s.hasExit ? "EVA position (latest exit)" : "EVA position: no EVA yet", true);
    line(kCrewColour, "crew vessel (member's name)", false);
    line(kTransferColour, "transfer vessel", false);
    line(kDockedColour, "docked vessel, at its port", true);
    line(kThrusterColour, "thruster, line = thrust direction", false);
    line("#00ff00", "beacon (in its colour)", false);
    line(kHullColour, "extent of what class setup placed", true);
    line(nullptr, "free seats: " + (s.freeSeats >= 0 ? std::to_string(s.freeSeats) : "-"), false);
    line(nullptr,
         "size " + Num(s.size) + " m, " + std::to_string(s.beacons.size()) + " beacons, " +
             std::to_string(s.thrusters.size()) + " thrusters",
         false);
    svg += "</g>\n";
}

// A text broken into rows of at most `width` characters, at the last blank that fits (the
// blank kept at the row's end, so that the rows joined give the text), else inside a word.
std::vector<std::string> Rows(const std::string& text, std::size_t width) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (text.size() - at > width) {
        std::size_t cut = text.rfind(' ', at + width - 1);
        cut = cut == std::string::npos || cut < at ? at + width : cut + 1;
        rows.push_back(text.substr(at, cut - at));
        at = cut;
    }
    rows.push_back(text.substr(at));
    return rows;
}

// The rows of a line of text at the bottom (status, debug): as many as keep it inside the
// drawing's width.
std::vector<std::string> BottomRows(const std::string& text) {
    const std::size_t width =
        static_cast<std::size_t>((kDrawingWidth - 2 * kLinesX) / (kLinesPx * kLinesCharWidth));
    return Rows(text, width);
}

// Writes such a line from baseline y on, a row each; returns the baseline of its last row.
double BottomLine(std::string& svg, const char* id, const std::vector<std::string>& rows,
                  double y) {
    svg += "<text id=\"" + std::string(id) + "\" class=\"lines\" x=\"" + Num(kLinesX) + "\" y=\"" +
           Px(y) + "\">";
    if (rows.size() == 1) {
        svg += EscapeMarkup(rows[0]) + "</text>\n";
        return y;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) y += kLinesRowPx;
        svg += "<tspan x=\"" + Px(kLinesX) + "\" y=\"" + Px(y) + "\">" + EscapeMarkup(rows[i]) +
               "</tspan>";
    }
    svg += "</text>\n";
    return y;
}

// Whether a file name ends in ".svg", in any letter case.
bool EndsWithSvg(const std::string& path) {
    const char* suffix = ".svg";
    if (path.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = path[path.size() - 4 + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

bool ParseView(const std::string& word, View& view) {
    if (word == "top") {
        view = View::kTop;
    } else if (word == "side") {
        view = View::kSide;
    } else if (word == "front") {
        view = View::kFront;
    } else {
        return false;
    }
    return true;
}

const char* ViewName(View view) {
    switch (view) {
        case View::kTop:
            return "top";
        case View::kSide:
            return "side";
        case View::kFront:
            return "front";
    }
    return "top";
}

std::string SvgDrawing(const ShipScene& s, View view, bool standalone,
                       const std::string& idPrefix) {
    // The extent: every place the class setup named (thrusters, beacons, ports).
    Bounds extent;
    for (const ThrusterView& t : s.thrusters) extent.Add(Project(t.pos, view));
    for (const BeaconView& b : s.beacons) extent.Add(Project(b.pos, view));
    for (const PortView& p : s.ports) extent.Add(Project(p.pos, view));
    Bounds overview = extent;
    for (const NearbyVessel& n : s.nearby) overview.Add(Project(n.markPos, view));
    overview.Grow(std::max(overview.u1 - overview.u0, overview.v1 - overview.v0) * 0.04 + 1);
    const Mapping whole(kOverview, overview);

    // The airlock area: the ports, the selected box, the exit and the vessels near the box.
    Bounds area;
    for (const PortView& p : s.ports) area.Add(Project(p.pos, view));
    if (s.hasBox) {
        for (int i = 0; i < 8; ++i) area.Add(Project(BoxCorner(s.box, i), view));
    }
    if (s.hasExit) area.Add(Project(s.exitPos, view));
    for (const NearbyVessel& n : s.nearby) {
        if (n.kind == NearbyVessel::Kind::kDocked) continue;  // at a port: inside already
        if (n.boxDistance >= 0 && n.boxDistance <= kDetailReach) area.Add(Project(n.pos, view));
    }
    if (area.empty) area = overview;
    area.Grow(kDetailMargin);
    area.u1 += (area.u1 - area.u0) * 0.1;  // room for the labels right of the last ports
    const Mapping detail(kDetail, area);

    // The status and debug lines wrap at the drawing's width; the drawing grows by the rows
    // they take beyond one each.
    const std::vector<std::string> statusRows =
        BottomRows("status: " + (s.statusLine.empty() ? "(empty)" : s.statusLine));
    const std::vector<std::string> debugRows =
        BottomRows("debug: " + (s.debugLine.empty() ? "(empty)" : s.debugLine));
    const std::string height = std::to_string(
        kDrawingHeight +
        static_cast<int>(kLinesRowPx) * static_cast<int>(statusRows.size() + debugRows.size() - 2));

    std::string svg;
    if (standalone) svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kDrawingWidth) +
           "\" height=\"" + height + "\" viewBox=\"0 0 " + std::to_string(kDrawingWidth) + " " +
           height + "\" data-vessel=\"" + EscapeMarkup(s.name) + "\" data-view=\"" +
           ViewName(view) + "\">\n";
    svg += "<title>" + EscapeMarkup(s.name) + " (" + EscapeMarkup(s.className) + "), " +
           ViewName(view) + " view</title>\n";
    svg +=
        "<style>text{font-family:sans-serif;font-size:13px;fill:#e8eef8}"
        ".small{font-size:11px}.label{font-size:11px;fill:#ffffff}"
        ".lines{font-family:monospace;font-size:12px}</style>\n";
    svg += "<defs>\n";
    ClipPath(svg, whole, "overview");
    ClipPath(svg, detail, "airlocks");
    svg += "</defs>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(kDrawingWidth) + "\" height=\"" +
           height + "\" fill=\"" + kBackground + "\"/>\n";
    svg += "<text x=\"10\" y=\"16\">" + EscapeMarkup(s.name) + " (" + EscapeMarkup(s.className) +
           "), " + ViewName(view) + " view</text>\n";

    // --- The whole ship ----------------------------------------------------------------
    // Every mark first, so that the labels can keep clear of them.
    Labels wholeLabels(kOverview);
    for (const ThrusterView& t : s.thrusters) {
        const Uv p = Project(t.pos, view);
        wholeLabels.Mark(Around(whole.X(p), whole.Y(p), 4));
    }
    for (const BeaconView& b : s.beacons) {
        const Uv p = Project(b.pos, view);
        wholeLabels.Mark(Around(whole.X(p), whole.Y(p), kBeaconRadius));
    }
    Vec boxCentre;
    if (s.hasBox) {
        boxCentre.x = (s.box[0] + s.box[1]) / 2;
        boxCentre.y = (s.box[2] + s.box[3]) / 2;
        boxCentre.z = (s.box[4] + s.box[5]) / 2;
        const Uv c = Project(boxCentre, view);
        wholeLabels.Mark(Around(whole.X(c), whole.Y(c), 8));
    }
    VesselMarks(s, view, whole, false, wholeLabels);
    const double barTop = whole.panel.y + whole.panel.h - 30;
    wholeLabels.Mark({whole.panel.x, barTop, whole.panel.x + whole.panel.w / 4 + 20,
                      whole.panel.y + whole.panel.h});
    const std::vector<Placed> wholePlaced = PlaceVesselLabels(s, view, whole, false, wholeLabels);
    // The extent's measures, below it where there is room.
    std::string extentText;
    Placed extentPlaced;
    if (!extent.empty) {
        const char* across = view == View::kTop ? "x" : "y";
        const char* along = view == View::kFront ? "x" : "z";
        extentText = Num(std::round(extent.u1 - extent.u0)) + " m along " + along + ", " +
                     Num(std::round(extent.v1 - extent.v0)) + " m along " + across;
        const Uv bottom{(extent.u0 + extent.u1) / 2, extent.v0};
        extentPlaced = wholeLabels.Place(whole.X(bottom), whole.Y(bottom) + 2, 0, extentText);
    }

    PanelFrame(svg, whole, "overview", "the whole ship");
    if (!extent.empty) {
        const Uv a{extent.u0, extent.v1};
        const Uv b{extent.u1, extent.v0};
        svg += "<rect id=\"extent\" data-min=\"" + Num(extent.u0) + " " + Num(extent.v0) +
               "\" data-max=\"" + Num(extent.u1) + " " + Num(extent.v1) + "\" x=\"" +
               Px(whole.X(a)) + "\" y=\"" + Px(whole.Y(a)) + "\" width=\"" +
               Px(whole.X(b) - whole.X(a)) + "\" height=\"" + Px(whole.Y(b) - whole.Y(a)) +
               "\" fill=\"" + kHullColour + "\" fill-opacity=\"0.45\" stroke=\"#6d7fa3\"/>\n";
    }
    for (std::size_t i = 0; i < s.thrusters.size(); ++i) {
        const ThrusterView& t = s.thrusters[i];
        const Uv p = Project(t.pos, view);
        const Uv d = Project(t.dir, view);
        const double len = std::sqrt(d.u * d.u + d.v * d.v);
        const double x = whole.X(p), y = whole.Y(p);
        svg += "<g class=\"thruster\" data-index=\"" + std::to_string(i) + "\" data-pos=\"" +
               Triple(t.pos) + "\" data-dir=\"" + Triple(t.dir) + "\"><circle cx=\"" + Px(x) +
               "\" cy=\"" + Px(y) + "\" r=\"3.5\" fill=\"" + kThrusterColour + "\"/>";
        if (len > 1e-9) {
            svg += "<line x1=\"" + Px(x) + "\" y1=\"" + Px(y) + "\" x2=\"" +
                   Px(x + d.u / len * kArrowLength) + "\" y2=\"" +
                   Px(y - d.v / len * kArrowLength) + "\" stroke=\"" + kThrusterColour +
                   "\" stroke-width=\"2\"/>";
        }
        svg += "</g>\n";
    }
    for (const BeaconView& b : s.beacons) {
        const Uv p = Project(b.pos, view);
        svg += BeaconMark(b, whole.X(p), whole.Y(p), kBeaconRadius);
    }
    if (s.hasBox) {
        const Uv c = Project(boxCentre, view);
        svg += "<circle id=\"selected-airlock-mark\" cx=\"" + Px(whole.X(c)) + "\" cy=\"" +
               Px(whole.Y(c)) + "\" r=\"8\" fill=\"none\" stroke=\"" + kSelectedColour +
               "\" stroke-width=\"2.5\"/>\n";
    }
    if (extentPlaced.shown) svg += LabelText(extentPlaced, extentText, "label extent-size") + "\n";
    Vessels(svg, s, view, whole, false, wholePlaced);
    svg += "</g>\n";
    ScaleBar(svg, whole);
    svg += "</g>\n";
    LeftOutNote(svg, whole, wholeLabels);

    // --- The airlock area --------------------------------------------------------------
    Labels areaLabels(kDetail);
    for (const BeaconView& b : s.beacons) {
        const Uv p = Project(b.pos, view);
        if (detail.Inside(p)) {
            areaLabels.Mark(
                Around(detail.X(p), detail.Y(p), std::max(kBeaconRadius, b.size * detail.scale)));
        }
    }
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (s.hasBox) {
        BoxRect(s, view, detail, bx, by, bw, bh);
        // At least kSelectedBoxSide across, centred on the box, so that it shows around the
        // EVA cross and a crew vessel standing in it.
        const double growX = std::max(0.0, kSelectedBoxSide - bw) / 2;
        const double growY = std::max(0.0, kSelectedBoxSide - bh) / 2;
        bx -= growX;
        by -= growY;
        bw += 2 * growX;
        bh += 2 * growY;
        areaLabels.Mark({bx, by, bx + bw, by + bh});
    }
    for (const PortView& port : s.ports) {
        const Uv p = Project(port.pos, view);
        areaLabels.Mark(Around(detail.X(p), detail.Y(p), kPortSide / 2));
    }
    if (s.hasExit) {
        const Uv p = Project(s.exitPos, view);
        areaLabels.Mark(Around(detail.X(p), detail.Y(p), 5));
    }
    VesselMarks(s, view, detail, true, areaLabels);
    areaLabels.Mark({detail.panel.x, detail.panel.y + detail.panel.h - 30,
                     detail.panel.x + detail.panel.w / 4 + 20, detail.panel.y + detail.panel.h});
    const std::vector<Placed> areaPlaced = PlaceVesselLabels(s, view, detail, true, areaLabels);
    // Ports that fall on one spot of the view share one label ("1,2,3").
    std::vector<std::string> portText(s.ports.size());
    std::vector<Placed> portPlaced(s.ports.size());
    {
        std::vector<bool> done(s.ports.size(), false);
        for (std::size_t i = 0; i < s.ports.size(); ++i) {
            if (done[i]) continue;
            const Uv p = Project(s.ports[i].pos, view);
            const double x = detail.X(p), y = detail.Y(p);
            std::string numbers = std::to_string(i + 1);
            for (std::size_t j = i + 1; j < s.ports.size(); ++j) {
                const Uv q = Project(s.ports[j].pos, view);
                if (std::fabs(detail.X(q) - x) < 6 && std::fabs(detail.Y(q) - y) < 6) {
                    numbers += "," + std::to_string(j + 1);
                    done[j] = true;
                }
            }
            portText[i] = numbers;
            portPlaced[i] = areaLabels.Place(x, y, kPortSide / 2, numbers);
        }
    }

    PanelFrame(svg, detail, "airlocks", "the airlocks");
    for (const BeaconView& b : s.beacons) {
        const Uv p = Project(b.pos, view);
        if (!detail.Inside(p)) continue;
        svg += BeaconMark(b, detail.X(p), detail.Y(p), b.size * detail.scale);
    }
    if (s.hasBox) {
        svg += "<rect id=\"selected-airlock\" data-airlock=\"" + std::to_string(s.selectedAirlock) +
               "\" data-box=\"" + Num(s.box[0]) + " " + Num(s.box[1]) + " " + Num(s.box[2]) + " " +
               Num(s.box[3]) + " " + Num(s.box[4]) + " " + Num(s.box[5]) + "\" data-door=\"" +
               (s.doorOpen ? "open" : "closed") + "\" x=\"" + Px(bx) + "\" y=\"" + Px(by) +
               "\" width=\"" + Px(bw) + "\" height=\"" + Px(bh) + "\" fill=\"" + kSelectedColour +
               "\" stroke=\"" + kOutlineColour + "\" stroke-width=\"1\"/>\n";
    }
    for (std::size_t i = 0; i < s.ports.size(); ++i) {
        const Uv p = Project(s.ports[i].pos, view);
        const double x = detail.X(p), y = detail.Y(p);
        const bool selected = static_cast<int>(i) + 1 == s.selectedAirlock;
        svg += "<rect class=\"port\" data-port=\"" + std::to_string(i) + "\" data-airlock=\"" +
               std::to_string(i + 1) + "\" data-pos=\"" + Triple(s.ports[i].pos) + "\" x=\"" +
               Px(x - kPortSide / 2) + "\" y=\"" + Px(y - kPortSide / 2) + "\" width=\"" +
               Px(kPortSide) + "\" height=\"" + Px(kPortSide) + "\" fill=\"" +
               (selected ? "#ffffff" : kPortColour) + "\"/>\n";
        if (!portText[i].empty()) {
            svg += LabelText(portPlaced[i], portText[i], "label port-label") + "\n";
        }
    }
    if (s.hasExit) {
        const Uv p = Project(s.exitPos, view);
        const double x = detail.X(p), y = detail.Y(p);
        svg += "<path id=\"eva-position\" data-pos=\"" + Triple(s.exitPos) + "\" d=\"M" +
               Px(x - 5) + " " + Px(y) + "H" + Px(x + 5) + "M" + Px(x) + " " + Px(y - 5) + "V" +
               Px(y + 5) + "\" stroke=\"" + kExitColour + "\" stroke-width=\"2\"/>\n";
    }
    Vessels(svg, s, view, detail, true, areaPlaced);
    svg += "</g>\n";
    ScaleBar(svg, detail);
    svg += "</g>\n";
    LeftOutNote(svg, detail, areaLabels);

    Legend(svg, s, view);
    const double statusEnd = BottomLine(svg, "status-line", statusRows, kStatusY);
    (void)BottomLine(svg, "debug-line", debugRows, statusEnd + (kDebugY - kStatusY));
    svg += "</svg>\n";
    if (idPrefix.empty()) return svg;
    // Several drawings in one page: every identifier and reference made unique.
    std::string prefixed;
    prefixed.reserve(svg.size() + 256);
    for (std::size_t i = 0; i < svg.size();) {
        if (svg.compare(i, 4, "id=\"") == 0 && (i == 0 || svg[i - 1] == ' ')) {
            prefixed += "id=\"" + idPrefix;
            i += 4;
        } else if (svg.compare(i, 5, "url(#") == 0) {
            prefixed += "url(#" + idPrefix;
            i += 5;
        } else {
            prefixed += svg[i++];
        }
    }
    return prefixed;
}

namespace {
std::string& OutputFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

void SetOutputFolder(const std::string& folder) {
    OutputFolder() = folder;
}

std::string OutputPath(const std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute() || OutputFolder().empty()) return p.string();
    return (std::filesystem::path(OutputFolder()) / p).lexically_normal().string();
}

void CheckOutputPath(const std::string& path) {
    // Outside the root folder by design, but a NUL would still cut the path short and write
    // another file.
    if (hostsim::RootPathRefusal(path) == hostsim::Refusal::kBadPath) {
        throw CommandError("the path " + QuoteWord(path) + " " +
                           PathRefusalText(hostsim::Refusal::kBadPath));
    }
}

bool WriteOutput(const std::string& path, const std::string& text) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    return !out.fail();
}

void DrawCommand(hostsim::World& world, const std::vector<std::string>& args,
                 std::vector<std::string>& out) {
    const char* usage = " (usage: draw NAME FILE.svg [top|side|front])";
    if (args.size() < 1) throw CommandError(std::string("missing argument NAME") + usage);
    if (args.size() < 2) throw CommandError(std::string("missing argument FILE") + usage);
    if (args.size() > 3) {
        throw CommandError("too many arguments from " + QuoteWord(args[3]) + usage);
    }
    View view = View::kTop;
    if (args.size() == 3 && !ParseView(args[2], view)) {
        throw CommandError("bad view " + QuoteWord(args[2]) +
                           Hint(Nearest(args[2], {"top", "side", "front"}), "top, side or front"));
    }
    if (world.Find(args[0]) == nullptr) throw CommandError(UnknownVesselText(world, args[0]));
    if (args[1].empty()) throw CommandError("cannot write " + QuoteWord(args[1]));
    CheckOutputPath(args[1]);
    if (!EndsWithSvg(args[1])) {
        throw CommandError("the file " + QuoteWord(args[1]) +
                           " does not end in .svg: draw writes an SVG drawing" + usage);
    }
    ShipScene scene;
    (void)GatherScene(world, args[0], scene);  // the vessel exists: checked above
    const std::string path = OutputPath(args[1]);
    if (!WriteOutput(path, SvgDrawing(scene, view, true))) {
        throw CommandError("cannot write " + QuoteWord(path));
    }
    out.push_back("wrote " + path);
}

}  // namespace hsim
