// Class setup: size, masses, inertia, propellant, engines, flames, camera and mesh. Every
// figure is fixed here; the class configuration file is not read. The handles obtained here
// live only during class setup: the host owns thrusters, groups and flames from then on.
#include "vessel/Ship.h"

namespace {

// Physical model.
constexpr double kSize = 3000.0;             // m, radius
constexpr double kEmptyMass = 1e8;           // kg, default crew included
constexpr VECTOR3 kPmi = {15.5, 22.1, 7.7};  // m^2, mass-normalised inertia
constexpr VECTOR3 kCrossSections = {4327830.0, 2655468.0, 29516712.0};  // m^2

// The one propellant tank.
constexpr double kPropellantMaxMass = 5e7;   // kg
constexpr double kPropellantInitial = -1.0;  // the host's value for a full tank
constexpr double kPropellantEfficiency = 1.0;

// Shared by every thruster.
constexpr double kIsp = 500000.0;          // m/s, vacuum specific impulse
constexpr double kIspRef = 0.0;            // m/s, specific impulse at the reference pressure
constexpr double kPressureRef = 101400.0;  // Pa

struct ThrusterSpec {
    VECTOR3 pos;    // m, vessel frame
    VECTOR3 dir;    // direction of thrust, unit
    double thrust;  // N, maximum
};

constexpr ThrusterSpec kMainEngine = {{0.0, 0.0, -2268.6}, {0.0, 0.0, 1.0}, 4.43e8};

// Attitude thrusters A1 to A14, in creation order (row i is A(i+1)).
constexpr int kAttitudeThrusterCount = 14;
constexpr ThrusterSpec kAttitudeThrusters[kAttitudeThrusterCount] = {
    {{-310.0, 0.0, -1847.05}, {1.0, 0.0, 0.0}, 6000.0},      // A1
    {{310.0, 0.0, -1847.05}, {-1.0, 0.0, 0.0}, 6000.0},      // A2
    {{-85.28, 190.9, -1374.62}, {0.0, -1.0, 0.0}, 6000.0},   // A3
    {{85.28, 190.9, -1374.62}, {0.0, -1.0, 0.0}, 6000.0},    // A4
    {{-85.28, -190.9, -1374.62}, {0.0, 1.0, 0.0}, 6000.0},   // A5
    {{85.28, -190.9, -1374.62}, {0.0, 1.0, 0.0}, 6000.0},    // A6
    {{-310.0, 0.0, 1847.05}, {1.0, 0.0, 0.0}, 6000.0},       // A7
    {{310.97, 0.0, 1847.05}, {-1.0, 0.0, 0.0}, 6000.0},      // A8 (x 310.97, not 310)
    {{185.28, 101.08, 1374.62}, {0.0, -1.0, 0.0}, 6000.0},   // A9
    {{-185.28, 101.08, 1374.62}, {0.0, -1.0, 0.0}, 6000.0},  // A10
    {{185.28, -101.08, 1374.62}, {0.0, 1.0, 0.0}, 6000.0},   // A11
    {{-185.28, -101.08, 1374.62}, {0.0, 1.0, 0.0}, 6000.0},  // A12
    {{0.0, 0.0, -2300.0}, {0.0, 0.0, 1.0}, 6000.0},          // A13
    {{0.0, 0.0, 2300.0}, {0.0, 0.0, -1.0}, 6000.0},          // A14
};

// Attitude groups in creation order; members are attitude thruster numbers (1 = A1), in the
// order they are handed to the host. There is deliberately no retro and no hover group.
constexpr int kMaxGroupMembers = 4;
struct GroupSpec {
    THGROUP_TYPE type;
    int count;
    int members[kMaxGroupMembers];
};
constexpr int kAttitudeGroupCount = 12;
constexpr GroupSpec kAttitudeGroups[kAttitudeGroupCount] = {
    {THGROUP_ATT_PITCHUP, 4, {3, 4, 11, 12}},
    {THGROUP_ATT_PITCHDOWN, 4, {5, 6, 9, 10}},
    {THGROUP_ATT_BANKLEFT, 4, {3, 10, 11, 6}},
    {THGROUP_ATT_BANKRIGHT, 4, {4, 9, 5, 12}},
    {THGROUP_ATT_UP, 4, {5, 6, 11, 12}},
    {THGROUP_ATT_DOWN, 4, {3, 4, 9, 10}},
    {THGROUP_ATT_YAWLEFT, 2, {8, 1}},
    {THGROUP_ATT_YAWRIGHT, 2, {7, 2}},
    {THGROUP_ATT_LEFT, 2, {2, 8}},
    {THGROUP_ATT_RIGHT, 2, {1, 7}},
    {THGROUP_ATT_FORWARD, 1, {13}},
    {THGROUP_ATT_BACK, 1, {14}},
};

// The main engine's exhaust flames 1 to 8, all pointing aft, with the default texture.
struct FlameSpec {
    double length;  // m
    double width;   // m
    VECTOR3 pos;    // m, vessel frame
};
constexpr VECTOR3 kFlameDir = {0.0, 0.0, -1.0};
constexpr int kFlameCount = 8;
constexpr FlameSpec kFlames[kFlameCount] = {
    {200.0, 61.0, {-117.6, 0.0, -2268.6}},   {200.0, 61.0, {117.6, 0.0, -2268.6}},
    {150.0, 38.0, {-82.0, -138.3, -2212.4}}, {150.0, 38.0, {82.0, -138.3, -2212.4}},
    {150.0, 38.0, {82.0, 138.3, -2212.4}},   {150.0, 38.0, {-82.0, 138.3, -2212.4}},
    {150.0, 38.0, {-255.0, 0.0, -2213.5}},   {150.0, 38.0, {255.0, 0.0, -2213.5}},
};

// Cockpit camera and the ship's one mesh (mesh 0, which the wheel animation addresses).
constexpr VECTOR3 kCameraOffset = {0.0, 101.08, 1874.62};  // m, vessel frame
constexpr const char* kMeshName = "Halvorn";

constexpr bool GroupsAreWellFormed() {
    for (const GroupSpec& g : kAttitudeGroups) {
        if (g.count < 1 || g.count > kMaxGroupMembers) return false;
        for (int i = 0; i < g.count; ++i) {
            if (g.members[i] < 1 || g.members[i] > kAttitudeThrusterCount) return false;
        }
        if (g.type == THGROUP_RETRO || g.type == THGROUP_HOVER) return false;
    }
    return true;
}
static_assert(GroupsAreWellFormed(), "every group member must be one of A1..A14");

}  // namespace

Ship::Ship(OBJHANDLE hVessel, int flightmodel)
    : VESSEL3(hVessel, flightmodel), crewMovement(crew) {}

// Size, mass, inertia, tank, main engine with its flames, attitude thrusters and groups.
void Ship::SetUpPhysicalModel() {
    SetSize(kSize);
    SetEmptyMass(kEmptyMass);  // overwrites the default crew's additions on purpose
    SetPMI(kPmi);
    SetCrossSections(kCrossSections);

    PROPELLANT_HANDLE propellant =
        CreatePropellantResource(kPropellantMaxMass, kPropellantInitial, kPropellantEfficiency);

    THRUSTER_HANDLE mainEngine =
        CreateThruster(kMainEngine.pos, kMainEngine.dir, kMainEngine.thrust, propellant, kIsp,
                       kIspRef, kPressureRef);
    (void)CreateThrusterGroup(&mainEngine, 1, THGROUP_MAIN);  // the host keeps the group
    for (const FlameSpec& flame : kFlames) {
        (void)AddExhaust(mainEngine, flame.length, flame.width, flame.pos, kFlameDir);
    }

    THRUSTER_HANDLE attitude[kAttitudeThrusterCount] = {};
    for (int i = 0; i < kAttitudeThrusterCount; ++i) {
        const ThrusterSpec& t = kAttitudeThrusters[i];
        attitude[i] =
            CreateThruster(t.pos, t.dir, t.thrust, propellant, kIsp, kIspRef, kPressureRef);
    }
    for (const GroupSpec& group : kAttitudeGroups) {
        THRUSTER_HANDLE members[kMaxGroupMembers] = {};
        for (int i = 0; i < group.count; ++i) members[i] = attitude[group.members[i] - 1];
        (void)CreateThrusterGroup(members, group.count, group.type);  // the host keeps it
    }
}

// The cockpit camera and the mesh, after the beacons.
void Ship::SetUpCameraAndMesh() {
    SetCameraOffset(kCameraOffset);
    (void)AddMesh(kMeshName);  // the one mesh is mesh 0
}
