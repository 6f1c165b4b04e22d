// Label placement for the pictures (see Labels.h).
#include "tools/Labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "tools/Scene.h"

namespace hsim {

std::string Px(double v) {
    char buffer[32];
    // NaN and infinities become 0, since SVG coordinates cannot hold them. snprintf cuts a very
    // long number to the buffer and still terminates it.
    const int n = std::snprintf(buffer, sizeof buffer, "%.2f", std::isfinite(v) ? v : 0.0);
    return n > 0 ? std::string(buffer) : "0";
}

Box Around(double x, double y, double r) {
    return {x - r, y - r, x + r, y + r};
}

Placed Labels::Place(double x, double y, double radius, const std::string& text) {
    // The width is an estimate from the number of bytes, so a character of several bytes in UTF-8
    // counts more than once.
    const double w = static_cast<double>(text.size()) * kCharWidth * kLabelPx;
    const double h = kLabelPx * 1.2;
    // Right, left, above, below and the four corners, at growing distances (px).
    constexpr double kRings[] = {3, 14, 30, 52, 80, 120};
    // The first number is the horizontal side, the second the vertical one, with -1 above because
    // y grows downwards. Among equal costs the earlier entry wins, so corners come before straight
    // sides.
    constexpr int kDirections[8][2] = {{1, -1}, {1, 1},  {-1, -1}, {-1, 1},
                                       {1, 0},  {-1, 0}, {0, -1},  {0, 1}};
    Placed best;
    double bestCost = 0.0;
    const Box inside{panel.x + kLabelGap, panel.y + kLabelGap, panel.x + panel.w - kLabelGap,
                     panel.y + panel.h - kLabelGap};
    for (std::size_t ring = 0; ring < std::size(kRings); ++ring) {
        const double d = radius + kRings[ring];
        for (const auto& dir : kDirections) {
            // About the cosine of 45 degrees, so a corner label stands roughly as far from the
            // mark as one straight beside it.
            const double diagonal = dir[0] != 0 && dir[1] != 0 ? 0.7 : 1.0;
            double x0 = x - w / 2;
            if (dir[0] > 0) x0 = x + d * diagonal;
            if (dir[0] < 0) x0 = x - d * diagonal - w;
            double y0 = y - h / 2;
            if (dir[1] < 0) y0 = y - d * diagonal - h;
            if (dir[1] > 0) y0 = y + d * diagonal;
            const Box b{x0, y0, x0 + w, y0 + h};
            if (b.x0 < inside.x0 || b.y0 < inside.y0 || b.x1 > inside.x1 || b.y1 > inside.y1) {
                continue;
            }
            // Other labels rule a position out, gap included, while marks only make it dearer.
            const Box clear = b.Grown(kLabelGap);
            bool free = true;
            for (const Box& t : taken) free = free && !clear.Overlaps(t);
            if (!free) continue;
            double covered = 0;
            for (const Box& m : marks) covered += b.Overlaps(m) ? 1 : 0;
            // Covering a mark costs more than standing a ring farther out.
            const double cost = static_cast<double>(ring) * 4 + covered * 10;
            // A free place in ring 2 costs 8 and beats one in ring 0 that covers a mark (10),
            // which in turn beats a free place in ring 3 (12).
            if (!best.shown || cost < bestCost) {
                best.shown = true;
                best.box = b;
                best.anchor = dir[0] > 0 ? "start" : (dir[0] < 0 ? "end" : "middle");
                best.x = dir[0] > 0 ? b.x0 : (dir[0] < 0 ? b.x1 : (b.x0 + b.x1) / 2);
                best.y = y0 + kLabelPx * 0.93;  // the baseline, below the ascent
                best.leader = ring >= 2;
                bestCost = cost;
            }
        }
        // Rings farther out start at a higher cost than this one, so none of them could win any
        // more.
        if (best.shown && bestCost <= static_cast<double>(ring) * 4) break;  // nothing covered
    }
    if (!best.shown) {
        ++leftOut;
        return best;
    }
    best.fromX = x;
    best.fromY = y;
    // Each placed box blocks the labels that follow, so the order of calls decides who gets the
    // nearest places.
    taken.push_back(best.box);
    return best;
}

std::string LabelText(const Placed& p, const std::string& text, const char* cls) {
    if (!p.shown) return "";
    std::string svg;
    if (p.leader) {
        // To the text's anchor, on the box's edge nearest the mark: the far end of a text
        // narrower than estimated stands short of its box.
        const double ty = std::max(p.box.y0, std::min(p.fromY, p.box.y1));
        svg += "<line class=\"leader\" x1=\"" + Px(p.fromX) + "\" y1=\"" + Px(p.fromY) +
               "\" x2=\"" + Px(p.x) + "\" y2=\"" + Px(ty) +
               "\" stroke=\"#8fa3c0\" stroke-width=\"1\"/>";
    }
    svg += "<text class=\"" + std::string(cls) + "\" x=\"" + Px(p.x) + "\" y=\"" + Px(p.y) + "\"";
    // "start" is SVG's default anchor and needs no attribute.
    if (std::strcmp(p.anchor, "start") != 0) {
        svg += " text-anchor=\"" + std::string(p.anchor) + "\"";
    }
    svg += ">" + EscapeMarkup(text) + "</text>";
    return svg;
}

}  // namespace hsim
