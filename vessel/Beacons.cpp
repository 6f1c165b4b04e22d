// The 132 beacon lights: a steady marker at each of the 24 airlocks and 108 white strobes in
// rows running forward from the airlock columns, each row flashing light after light.
//
// The host keeps the address of every record handed to AddBeacon for the vessel's whole life,
// so the records (beaconSpecs) and the vectors they point at (beaconPoints) are module-wide and
// shared by every Halvorn. Every class setup writes all records again with the same values.
#include "vessel/Ship.h"

namespace {

constexpr int kBeaconCount = 132;

// A run of equally spaced lights with the same look. Light j of the run (j = 0, 1, ...) sits at
// first + j * step; its flash starts tofsStep * (j + 1) seconds into the period, that product
// taken in 64-bit floating point (so 0.1 * 3 is 0.30000000000000004, not the decimal 0.3).
struct BeaconRun {
    int count;
    DWORD shape;      // BEACONSHAPE_*
    VECTOR3 colour;   // red, green, blue, each 0..1
    double size;      // m, radius
    double falloff;   // the host's distance falloff
    double period;    // s, 0 = steady
    double duration;  // s, flash length
    double tofsStep;  // s, time offset step
    VECTOR3 first;    // m, vessel frame
    VECTOR3 step;     // m, from one light to the next
};

constexpr VECTOR3 kGreen = {0.0, 1.0, 0.0};
constexpr VECTOR3 kBlue = {0.0, 0.0, 0.5};
constexpr VECTOR3 kWhite = {1.0, 1.0, 1.0};
constexpr VECTOR3 kAcross = {-76.0, 0.0, 0.0};       // m, between upper airlock columns
constexpr VECTOR3 kAcrossLower = {-27.0, 0.0, 0.0};  // m, between lower airlock columns
constexpr VECTOR3 kForward = {0.0, 0.0, 20.0};       // m, along a chase row

// The three kinds of run.
constexpr BeaconRun Markers(VECTOR3 colour, VECTOR3 first, VECTOR3 across) {
    return {3, BEACONSHAPE_DIFFUSE, colour, 0.5, 0.4, 0.0, 1.0, 0.0, first, across};
}
constexpr BeaconRun LongChase(double x) {
    return {18, BEACONSHAPE_STAR, kWhite, 0.4, 0.4, 2.0, 0.1, 0.1, {x, -66.0, 1480.2}, kForward};
}
constexpr BeaconRun ShortChase(VECTOR3 first) {
    return {9, BEACONSHAPE_STAR, kWhite, 0.3, 0.4, 1.0, 0.16, 0.16, first, kForward};
}

// In beacon order 0 to 131.
constexpr BeaconRun kBeaconRuns[] = {
    // 0-11: green markers of airlocks 0-11, one run across the three columns per airlock row.
    Markers(kGreen, {81.0, -64.0, 1230.2}, kAcross),
    Markers(kGreen, {81.0, -64.0, 1305.2}, kAcross),
    Markers(kGreen, {81.0, -64.0, 1380.2}, kAcross),
    Markers(kGreen, {81.0, -64.0, 1455.2}, kAcross),
    // 12-23: blue markers of airlocks 12-23, upper level then lower level.
    Markers(kBlue, {-65.0, -114.8, 1597.2}, kAcrossLower),
    Markers(kBlue, {-65.0, -114.8, 1697.2}, kAcrossLower),
    Markers(kBlue, {-65.0, -162.1, 1597.2}, kAcrossLower),
    Markers(kBlue, {-65.0, -162.1, 1697.2}, kAcrossLower),
    // 24-77: long chases forward of the upper airlock columns, 2 s period.
    LongChase(81.0),
    LongChase(5.0),
    LongChase(-71.0),
    // 78-131: short chases forward of the lower columns, 1 s period; the middle rows start
    // 20 m further aft. The last three offsets of a row exceed the period and are kept so.
    ShortChase({-65.0, -116.8, 1767.2}),
    ShortChase({-92.0, -116.8, 1747.2}),
    ShortChase({-119.0, -116.8, 1767.2}),
    ShortChase({-65.0, -164.1, 1767.2}),
    ShortChase({-92.0, -164.1, 1747.2}),
    ShortChase({-119.0, -164.1, 1767.2}),
};

// The two short-chase lights at x -65, z 1827.2 fade faster than the rest of their rows.
struct FalloffException {
    int beacon;
    double falloff;
};
constexpr FalloffException kFalloffExceptions[] = {{81, 0.3}, {108, 0.3}};

// Every value of one beacon, as handed to the host.
struct BeaconValues {
    DWORD shape;
    VECTOR3 pos;     // m, vessel frame
    VECTOR3 colour;  // each 0..1
    double size;     // m
    double falloff;
    double period;    // s
    double duration;  // s
    double tofs;      // s
};

struct BeaconTable {
    BeaconValues beacon[kBeaconCount];
    int filled;
};

constexpr BeaconTable MakeBeaconTable() {
    BeaconTable table{};
    int b = 0;
    for (const BeaconRun& run : kBeaconRuns) {
        for (int j = 0; j < run.count && b < kBeaconCount; ++j, ++b) {
            BeaconValues& v = table.beacon[b];
            v.shape = run.shape;
            v.pos = {run.first.x + j * run.step.x, run.first.y + j * run.step.y,
                     run.first.z + j * run.step.z};
            v.colour = run.colour;
            v.size = run.size;
            v.falloff = run.falloff;
            v.period = run.period;
            v.duration = run.duration;
            v.tofs = run.tofsStep * (j + 1);
        }
    }
    for (const FalloffException& e : kFalloffExceptions) table.beacon[e.beacon].falloff = e.falloff;
    table.filled = b;
    return table;
}

constexpr int RunTotal() {
    int total = 0;
    for (const BeaconRun& run : kBeaconRuns) total += run.count;
    return total;
}

constexpr BeaconTable kBeacons = MakeBeaconTable();
static_assert(RunTotal() == kBeaconCount, "the runs must give exactly 132 beacons");
static_assert(kBeacons.filled == kBeaconCount, "every beacon must be filled");
static_assert(kBeacons.beacon[81].pos.x == -65.0 && kBeacons.beacon[108].pos.x == -65.0,
              "the falloff exceptions are the two lights at x -65");

// Position and colour of one beacon; the host reads them through the record's pointers.
struct BeaconPoint {
    VECTOR3 pos;
    VECTOR3 colour;
};

struct BeaconPointTable {
    BeaconPoint point[kBeaconCount];
};

constexpr BeaconPointTable MakeBeaconPoints() {
    BeaconPointTable points{};
    for (int b = 0; b < kBeaconCount; ++b) {
        points.point[b] = {kBeacons.beacon[b].pos, kBeacons.beacon[b].colour};
    }
    return points;
}

// Module-wide: the host keeps pointers into these for every vessel's life. beaconPoints is
// constant-initialised and written by nobody; it is not const only because the host's record
// points at its vectors through non-const pointers.
BeaconPointTable beaconPoints = MakeBeaconPoints();
BEACONLIGHTSPEC beaconSpecs[kBeaconCount] = {};

}  // namespace

// Fills every beacon record and hands it to the host, in beacon order.
void Ship::SetUpBeacons() {
    for (int b = 0; b < kBeaconCount; ++b) {
        const BeaconValues& v = kBeacons.beacon[b];
        BEACONLIGHTSPEC& spec = beaconSpecs[b];
        spec.shape = v.shape;
        spec.pos = &beaconPoints.point[b].pos;
        spec.col = &beaconPoints.point[b].colour;
        spec.size = v.size;
        spec.falloff = v.falloff;
        spec.period = v.period;
        spec.duration = v.duration;
        spec.tofs = v.tofs;
        spec.active = true;
        AddBeacon(&spec);
    }
}
