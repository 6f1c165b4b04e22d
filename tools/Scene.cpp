// Gathering a vessel's scene from the host's records (see Scene.h).
#include "tools/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/CrewAddOn.h"

namespace hsim {

namespace {

// The crew add-on's names: the presence point (the airlock box, door and free seats), the class
// prefix of crew and transfer vessels, and the prefix of transfer vessels ("UMmuT" + receiver).
using crewaddon::kCrewClassPrefix;
using crewaddon::kPresencePointId;
using crewaddon::kTransferNamePrefix;
constexpr double kExitReach = 10.0;  // m from the selected box: a new crew vessel stepped out

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec ToVec(const VECTOR3& v) {
    Vec out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

// The first child point named exactly "UMmu", as other vessels find it; null when none.
const hostsim::AttachmentRecord* PresencePoint(const hostsim::VesselRecord& v) {
    for (const auto& p : v.childPoints) {
        if (p && p->id == kPresencePointId) return p.get();
    }
    return nullptr;
}

// Reads the box of a presence point; false when a figure is not a finite number.
bool BoxOf(const hostsim::AttachmentRecord& p, double box[6]) {
    const double b[6] = {p.pos.x, p.pos.y, p.pos.z, p.dir.x, p.dir.y, p.dir.z};
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(b[i])) return false;
        box[i] = b[i];
    }
    return true;
}

// Distance from a point to a box (0 inside).
double DistanceToBox(const Vec& p, const double box[6]) {
    const double c[3] = {p.x, p.y, p.z};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min(box[2 * i], box[2 * i + 1]);
        const double hi = std::max(box[2 * i], box[2 * i + 1]);
        const double d = c[i] < lo ? lo - c[i] : (c[i] > hi ? c[i] - hi : 0.0);
        sum += d * d;
    }
    return std::sqrt(sum);
}

double Length(const Vec& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A figure read from the point's rotation, truncated toward zero into the int range.
int Figure(double v) {
    if (!std::isfinite(v)) return -1;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

std::string HudLine(hostsim::World& world, const std::string& name) {
    std::string line;
    for (const hostsim::HudText& t : world.DrawHud(name)) {
        if (!line.empty()) line += " | ";
        line += t.text;
    }
    return line;
}

}  // namespace

bool GatherScene(hostsim::World& world, const std::string& name, ShipScene& scene) {
    hostsim::VesselRecord* ship = world.Find(name);
    if (ship == nullptr) return false;
    scene = ShipScene();
    scene.name = ship->name;
    scene.className = ship->className;
    scene.size = std::isfinite(ship->caps.size) ? ship->caps.size : 0.0;
    for (const auto& t : ship->caps.thrusters) {
        if (!t || !Finite(t->pos) || !Finite(t->dir)) continue;
        ThrusterView view;
        view.pos = ToVec(t->pos);
        view.dir = ToVec(t->dir);
        view.maxThrust = t->maxThrust;
        scene.thrusters.push_back(view);
    }
    for (const BEACONLIGHTSPEC* b : ship->caps.beacons) {
        if (b == nullptr || b->pos == nullptr || !Finite(*b->pos)) continue;
        BeaconView view;
        view.pos = ToVec(*b->pos);
        if (b->col != nullptr && Finite(*b->col)) view.colour = ToVec(*b->col);
        view.size = std::isfinite(b->size) ? b->size : 0.0;
        view.period = std::isfinite(b->period) ? b->period : 0.0;
        scene.beacons.push_back(view);
    }
    for (const auto& p : ship->ports) {
        if (!p) continue;
        PortView view;
        view.pos = ToVec(p->pos);
        view.dir = ToVec(p->dir);
        if (p->mate != nullptr) view.mate = p->mate->name;
        scene.ports.push_back(view);
    }
    if (const hostsim::AttachmentRecord* point = PresencePoint(*ship)) {
        scene.hasBox = BoxOf(*point, scene.box);
        scene.doorOpen = std::isfinite(point->rot.x) && point->rot.x != 0.0;
        scene.freeSeats = Figure(point->rot.z);
    }
    if (scene.hasBox) {
        // The airlock at the port in the box; a ship whose box stands beside its port (the
        // Courier's box ends 1 m short of port 0) has its airlock at the nearest port, so the
        // number agrees with the port the drawing labels "airlock i + 1".
        double nearest = 0.0;
        for (std::size_t i = 0; i < scene.ports.size(); ++i) {
            const double d = DistanceToBox(scene.ports[i].pos, scene.box);
            if (scene.selectedAirlock == 0 || d < nearest) {
                scene.selectedAirlock = static_cast<int>(i) + 1;
                nearest = d;
            }
            if (d == 0.0) break;
        }
    }
    scene.hasExit = TheObserver().Exit(name, scene.exitPos);

    const double range = std::max(scene.size, 100.0) * kRangeFactor;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        if (v == nullptr || v == ship) continue;
        VECTOR3 local{};
        if (!world.Where(v->name, local, name) || !Finite(local)) continue;
        NearbyVessel near;
        near.name = v->name;
        near.className = v->className;
        near.pos = ToVec(local);
        near.distance = Length(near.pos);
        near.markPos = near.pos;
        for (std::size_t p = 0; p < scene.ports.size(); ++p) {
            if (scene.ports[p].mate == v->name) near.dockedAtPort = static_cast<int>(p);
        }
        // A ship docked here is shown however far its origin lies: a Halvorn's lies more than
        // a kilometre from the port a small ship docks at.
        if (near.distance > range && near.dockedAtPort < 0) continue;
        const bool crewClass = StartsWith(v->className, kCrewClassPrefix);
        if (near.dockedAtPort >= 0) {
            // Users count airlocks from 1; port i sits at airlock i + 1.
            near.kind = NearbyVessel::Kind::kDocked;
            near.label =
                v->name + " (docked at airlock " + std::to_string(near.dockedAtPort + 1) + ")";
            near.markPos = scene.ports[static_cast<std::size_t>(near.dockedAtPort)].pos;
        } else if (crewClass && StartsWith(v->name, kTransferNamePrefix)) {
            near.kind = NearbyVessel::Kind::kTransfer;
            near.label = v->name + " (transfer)";
        } else if (crewClass) {
            near.kind = NearbyVessel::Kind::kCrew;
            near.label = census::MemberOfCrewVessel(v->name);
        } else {
            near.label = v->name;
        }
        // A docked ship is as far from the box as the port it is docked at.
        if (scene.hasBox) near.boxDistance = DistanceToBox(near.markPos, scene.box);
        scene.nearby.push_back(near);
    }
    std::stable_sort(
        scene.nearby.begin(), scene.nearby.end(),
        [](const NearbyVessel& a, const NearbyVessel& b) { return a.distance < b.distance; });

    std::vector<std::string> lines;
    if (world.SaveVesselLines(name, lines)) {
        const std::string crewItem = std::string(crewaddon::kScenarioItem) + " ";
        for (const std::string& line : lines) {
            if (line.compare(0, crewItem.size(), crewItem) != 0) continue;
            RosterRow row;
            if (census::ParseCrewValue(line.substr(crewItem.size()), row)) {
                scene.roster.push_back(row);
            }
        }
    }
    scene.selectedSlot = TheObserver().SelectedSlot(name);
    scene.statusLine = HudLine(world, name);
    scene.debugLine = world.DebugLine();
    return true;
}

// --- Observer ---------------------------------------------------------------------------------

void Observer::Clear() {
    notes.clear();
    candidates.clear();
    lastSerial = 0;
    seenCount = 0;
    seenLast = Candidate();
}

bool Observer::MayHoldNew(const hostsim::World& world) const {
    if (world.VesselCount() > seenCount) return true;
    if (seenLast.serial == 0) return false;  // empty then, and no more vessels now
    const hostsim::VesselRecord* last = world.Find(seenLast.name);
    return last == nullptr || last->serial != seenLast.serial;
}

Observer::ShipNote& Observer::Note(const std::string& ship) {
    for (ShipNote& n : notes) {
        if (n.ship == ship) return n;
    }
    notes.push_back(ShipNote());
    notes.back().ship = ship;
    return notes.back();
}

void Observer::Forget(const std::string& ship) {
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&ship](const ShipNote& n) { return n.ship == ship; }),
                notes.end());
}

void Observer::Look(hostsim::World& world) {
    // The vessels made since the last look: the host appends new vessels to its list, so they
    // are the list's tail.
    std::vector<const hostsim::VesselRecord*> fresh;
    if (MayHoldNew(world)) {
        seenLast = Candidate();
        for (std::size_t i = world.VesselCount(); i > 0; --i) {
            const hostsim::VesselRecord* v = world.VesselAt(i - 1);
            if (v == nullptr) break;
            if (i == world.VesselCount()) seenLast = Candidate{v->name, v->serial};
            if (v->serial <= lastSerial) break;
            fresh.push_back(v);
        }
        std::reverse(fresh.begin(), fresh.end());
    }
    seenCount = world.VesselCount();
    for (const hostsim::VesselRecord* v : fresh) {
        lastSerial = std::max(lastSerial, v->serial);
        if (StartsWith(v->className, kCrewClassPrefix)) continue;
        Forget(v->name);  // a new vessel has announced nothing yet
        candidates.push_back(Candidate{v->name, v->serial});
    }
    // Ships: the candidates still in the world that publish an airlock box.
    std::vector<const hostsim::VesselRecord*> ships;
    std::size_t kept = 0;
    for (const Candidate& c : candidates) {
        const hostsim::VesselRecord* v = world.Find(c.name);
        if (v == nullptr || v->serial != c.serial) continue;  // deleted since
        candidates[kept++] = c;
        if (PresencePoint(*v) != nullptr) ships.push_back(v);
    }
    candidates.resize(kept);
    for (const hostsim::VesselRecord* ship : ships) {
        // The roster changed when the free seats on the point did. Read from the host's
        // record, not through the vessel's save, so that looking makes no host call a test
        // may have set to fail.
        ShipNote& note = Note(ship->name);
        const hostsim::AttachmentRecord* point = PresencePoint(*ship);
        const int freeSeats = point != nullptr ? Figure(point->rot.z) : -1;
        if (note.freeSeats != ShipNote::kUnknownSeats && freeSeats != note.freeSeats)
            note.selectedSlot = -1;
        note.freeSeats = freeSeats;
        const std::string line = HudLine(world, ship->name);
        int slot = -1;
        if (std::sscanf(line.c_str(), "Slot %d ", &slot) == 1 && slot >= 0) {
            note.selectedSlot = slot;
        }
    }
    // A new crew vessel that stands at a ship's selected airlock stepped out there: its place
    // is that ship's EVA position. One made elsewhere (`create`) is not.
    for (const hostsim::VesselRecord* v : fresh) {
        if (!StartsWith(v->className, kCrewClassPrefix) || StartsWith(v->name, kTransferNamePrefix))
            continue;
        const hostsim::VesselRecord* best = nullptr;
        double bestDistance = 0.0;
        Vec bestPos;
        for (const hostsim::VesselRecord* ship : ships) {
            double box[6];
            VECTOR3 local{};
            const hostsim::AttachmentRecord* point = PresencePoint(*ship);
            if (point == nullptr || !BoxOf(*point, box) ||
                !world.Where(v->name, local, ship->name) || !Finite(local))
                continue;
            const double d = DistanceToBox(ToVec(local), box);
            if (best == nullptr || d < bestDistance) {
                best = ship;
                bestDistance = d;
                bestPos = ToVec(local);
            }
        }
        if (best != nullptr && bestDistance <= kExitReach) {
            ShipNote& note = Note(best->name);
            note.hasExit = true;
            note.exitPos = bestPos;
        }
    }
}

int Observer::SelectedSlot(const std::string& ship) const {
    for (const ShipNote& n : notes) {
        if (n.ship == ship) return n.selectedSlot;
    }
    return -1;
}

bool Observer::Exit(const std::string& ship, Vec& pos) const {
    for (const ShipNote& n : notes) {
        if (n.ship == ship && n.hasExit) {
            pos = n.exitPos;
            return true;
        }
    }
    return false;
}

Observer& TheObserver() {
    static Observer observer;
    return observer;
}

// --- Markup -----------------------------------------------------------------------------------

std::string EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += '?';
                } else if (c >= 0x80) {
                    if (c < 0xa0) {
                        out += '?';  // C1 controls are not allowed in markup text
                    } else {
                        char ref[12];
                        const int n = std::snprintf(ref, sizeof ref, "&#%u;", unsigned(c));
                        if (n > 0) out.append(ref, static_cast<std::size_t>(n));
                    }
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string Num(double v) {
    if (!std::isfinite(v)) return "0";
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%.6g", v == 0.0 ? 0.0 : v);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min(n, 31))) : "0";
}

}  // namespace hsim
