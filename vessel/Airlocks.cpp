// The 24 airlocks: the constant table, handing the selected one to the crew manager, and
// Shift+1 / Shift+2 to select the previous or next one.
#include "vessel/Ship.h"

namespace {

// One airlock: its box and its EVA position, in the vessel's frame.
struct AirlockRow {
    float box[6];   // x min, x max, y min, y max, z min, z max, m
    double eva[3];  // EVA position x, y, z, m
};

constexpr int kAirlockCount = 24;

// Airlocks 0-11: one level (y -66..-62), four rows along z, three columns along x.
// Airlocks 12-23: two levels, two rows along z, three columns. Every box is 4 m on each side;
// the EVA position is the centre in x and y, 3 m past the box's z minimum (airlock 18 is at
// y -162.1).
constexpr AirlockRow airlockTable[kAirlockCount] = {
    {{79, 83, -66, -62, 1228, 1232}, {81, -64, 1231}},
    {{3, 7, -66, -62, 1228, 1232}, {5, -64, 1231}},
    {{-73, -69, -66, -62, 1228, 1232}, {-71, -64, 1231}},
    {{79, 83, -66, -62, 1303, 1307}, {81, -64, 1306}},
    {{3, 7, -66, -62, 1303, 1307}, {5, -64, 1306}},
    {{-73, -69, -66, -62, 1303, 1307}, {-71, -64, 1306}},
    {{79, 83, -66, -62, 1378, 1382}, {81, -64, 1381}},
    {{3, 7, -66, -62, 1378, 1382}, {5, -64, 1381}},
    {{-73, -69, -66, -62, 1378, 1382}, {-71, -64, 1381}},
    {{79, 83, -66, -62, 1453, 1457}, {81, -64, 1456}},
    {{3, 7, -66, -62, 1453, 1457}, {5, -64, 1456}},
    {{-73, -69, -66, -62, 1453, 1457}, {-71, -64, 1456}},
    {{-67, -63, -117, -113, 1595, 1599}, {-65, -115, 1598}},
    {{-94, -90, -117, -113, 1595, 1599}, {-92, -115, 1598}},
    {{-121, -117, -117, -113, 1595, 1599}, {-119, -115, 1598}},
    {{-67, -63, -117, -113, 1695, 1699}, {-65, -115, 1698}},
    {{-94, -90, -117, -113, 1695, 1699}, {-92, -115, 1698}},
    {{-121, -117, -117, -113, 1695, 1699}, {-119, -115, 1698}},
    {{-67, -63, -164, -160, 1595, 1599}, {-65, -162.1, 1598}},
    {{-94, -90, -164, -160, 1595, 1599}, {-92, -162, 1598}},
    {{-121, -117, -164, -160, 1595, 1599}, {-119, -162, 1598}},
    {{-67, -63, -164, -160, 1695, 1699}, {-65, -162, 1698}},
    {{-94, -90, -164, -160, 1695, 1699}, {-92, -162, 1698}},
    {{-121, -117, -164, -160, 1695, 1699}, {-119, -162, 1698}},
};
static_assert(sizeof airlockTable / sizeof airlockTable[0] == kAirlockCount, "24 airlocks");

}  // namespace

// Hands airlock airlockIndex to the crew manager: dock, box and door, then the EVA placement,
// which needs the manager made ready by the box. Results are not needed: a refused box leaves
// the previous one in force.
void Ship::DefineSelectedAirlock() {
    if (airlockIndex < 0 || airlockIndex >= kAirlockCount) airlockIndex = 0;
    const AirlockRow& row = airlockTable[airlockIndex];
    (void)crewMovement.RefreshDoorState();
    (void)crewMovement.SelectDock(airlockIndex);
    (void)crewMovement.DefineAirlock(airlockDoorState, row.box[0], row.box[1], row.box[2],
                                     row.box[3], row.box[4], row.box[5]);
    (void)crew.SetEvaPlacement({row.eva[0], row.eva[1], row.eva[2]}, {0.0, 0.0, 0.0});
}

namespace {

// Announces the airlock now selected and hands it to the crew manager with its door open.
void UseSelectedAirlock(Ship& v) {
    v.PostStatusFormat("Active dock number changed to: %i", v.airlockIndex + 1);
    v.DefineSelectedAirlock();
    (void)v.crewMovement.SetDoorState(1);  // the read-back shows what holds
}

}  // namespace

// Shift+1: the previous airlock (it stays at the first), its door open.
int Ship::KeyPreviousAirlock() {
    if (airlockIndex > 0) --airlockIndex;
    UseSelectedAirlock(*this);
    return 1;
}

// Shift+2: the next airlock (it stays at the last), its door open.
int Ship::KeyNextAirlock() {
    if (airlockIndex < kAirlockCount - 1) ++airlockIndex;
    UseSelectedAirlock(*this);
    return 1;
}
