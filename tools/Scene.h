// What halvorn-sim's pictures and live screen show of a vessel, gathered from the stand-in
// host's records only: the class setup record (thrusters, beacons, size), the attachment
// points (the "UMmu" presence point carries the selected airlock box), the docking ports of the
// class configuration, the vessels' positions, the status line drawn on the HUD and the debug
// line. Nothing here repeats a table of the module, so what is drawn is what the host holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "census/Census.h"
#include "hostsim/World.h"

namespace hsim {

struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One vessel near the ship, in the ship's frame.
struct NearbyVessel {
    enum class Kind { kCrew, kTransfer, kDocked, kOther };
    std::string name;
    std::string className;
    std::string label;  // what a person reads: the member's name for a crew vessel
    Kind kind = Kind::kOther;
    Vec pos;                    // the ship's frame, m
    Vec markPos;                // where it is drawn: pos, or the port a docked ship is at
    double distance = 0.0;      // from the ship's origin, m
    double boxDistance = -1.0;  // from markPos to the selected airlock box, m (0 inside); -1
                                // without a box
    int dockedAtPort = -1;      // the ship's port it is docked at (0..), -1 when not docked to it
};

struct ThrusterView {
    Vec pos;
    Vec dir;
    double maxThrust = 0.0;  // N
};

struct BeaconView {
    Vec pos;
    Vec colour;           // 0..1 each
    double size = 0.0;    // m
    double period = 0.0;  // s, 0 steady
};

struct PortView {
    Vec pos;
    Vec dir;
    std::string mate;  // the docked vessel's name, empty when free
};

// One crew member as the ship writes it into its crew lines (function-name-age-pulse-weight).
// A member of the roster as the ship's crew line gives it.
using RosterRow = census::CrewValue;

struct ShipScene {
    std::string name;
    std::string className;
    double size = 0.0;  // m, the class setup's size
    std::vector<ThrusterView> thrusters;
    std::vector<BeaconView> beacons;
    std::vector<PortView> ports;
    // The selected airlock box from the "UMmu" point: x, y and z bounds, m, ship frame.
    bool hasBox = false;
    double box[6] = {0, 0, 0, 0, 0, 0};
    bool doorOpen = false;
    int freeSeats = -1;
    int selectedAirlock =
        0;  // as the user counts (1..): the port in the box, else the nearest; 0 without ports
    bool hasExit = false;  // where the latest crew vessel of this ship stepped out
    Vec exitPos;
    std::vector<NearbyVessel> nearby;  // within range, nearest first
    std::vector<RosterRow> roster;     // in slot order
    int selectedSlot = -1;             // as the status line announced it, -1 not announced
    std::string statusLine;            // the HUD's texts joined by " | ", empty when none
    std::string debugLine;
};

// Vessels farther than this from the ship are left out (m): four times the ship's size. A
// vessel docked to the ship is always in.
constexpr double kRangeFactor = 4.0;

// Gathers the scene of a vessel; false when there is no such vessel.
bool GatherScene(hostsim::World& world, const std::string& name, ShipScene& scene);

// Follows what the host shows after each command so the pictures can mark what the records
// alone do not hold: the member the status line announced as selected ("Slot N ..."), until
// the roster changes (its free seats change; the selection is then unknown until announced
// again), and where the latest crew vessel of a ship appeared (its EVA position, seen at
// creation). A look costs the vessels made since the previous look and the ships that publish
// an airlock box, not the whole world: a script that makes or deletes thousands of crew vessels
// looks after every command. The host's list by place closes the holes that deletions leave in
// one pass over the list, so a look asks for vessels by place only when vessels may have been
// added: the world holds more vessels than at the previous look, or the last vessel seen then
// has gone. (A command that takes out vessels seen before and makes as many new ones hides the
// new ones until a later look finds more vessels or the last one gone.)
class Observer {
  public:
    void Clear();
    // Looks at the world as it stands after a command.
    void Look(hostsim::World& world);
    int SelectedSlot(const std::string& ship) const;
    bool Exit(const std::string& ship, Vec& pos) const;

  private:
    struct ShipNote {
        std::string ship;
        int selectedSlot = -1;
        static constexpr int kUnknownSeats = -2147483647 - 1;
        int freeSeats = kUnknownSeats;  // on the ship's point at the last look
        bool hasExit = false;
        Vec exitPos;
    };
    // A vessel that is no crew vessel: it may publish an airlock box now or later.
    struct Candidate {
        std::string name;
        std::uint64_t serial = 0;  // tells the vessel from a later one of the same name
    };
    ShipNote& Note(const std::string& ship);
    void Forget(const std::string& ship);
    // Whether vessels may have been added since the previous look (see above).
    bool MayHoldNew(const hostsim::World& world) const;
    std::vector<ShipNote> notes;
    std::vector<Candidate> candidates;
    std::uint64_t lastSerial = 0;  // the newest vessel seen so far
    // The world at the previous look: how many vessels it held, and the last of them in the
    // host's order (serial 0: none).
    std::size_t seenCount = 0;
    Candidate seenLast;
};

// The one observer of a halvorn-sim process.
Observer& TheObserver();

// Text for XML and HTML: & < > " ' escaped, control characters shown as '?', bytes from 0x80
// written as character references of the same code (the module's texts are 8-bit), so that
// any text yields well-formed markup.
std::string EscapeMarkup(const std::string& text);

// A number for markup and labels: %.6g, finite values only ("nan" never appears).
std::string Num(double v);

}  // namespace hsim
