// Class setup as the host records it: size, masses, inertia, cross sections, the propellant
// tank, all fifteen thrusters, the thirteen groups with their members in order, the eight
// flames, the camera and the mesh, and the order of the host calls.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace {

struct Vec {
    double x, y, z;
};

void ExpectVec(const VECTOR3& actual, const Vec& expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what << " x";
    EXPECT_EQ(actual.y, expected.y) << what << " y";
    EXPECT_EQ(actual.z, expected.z) << what << " z";
}

struct ExpectedThruster {
    const char* name;
    Vec pos;     // m
    Vec dir;     // unit
    double max;  // N
};

// In creation order: the main engine, then A1 to A14.
const ExpectedThruster kThrusters[] = {
    {"main", {0, 0, -2268.6}, {0, 0, 1}, 4.43e8},
    {"A1", {-310, 0, -1847.05}, {1, 0, 0}, 6000},
    {"A2", {310, 0, -1847.05}, {-1, 0, 0}, 6000},
    {"A3", {-85.28, 190.9, -1374.62}, {0, -1, 0}, 6000},
    {"A4", {85.28, 190.9, -1374.62}, {0, -1, 0}, 6000},
    {"A5", {-85.28, -190.9, -1374.62}, {0, 1, 0}, 6000},
    {"A6", {85.28, -190.9, -1374.62}, {0, 1, 0}, 6000},
    {"A7", {-310, 0, 1847.05}, {1, 0, 0}, 6000},
    {"A8", {310.97, 0, 1847.05}, {-1, 0, 0}, 6000},
    {"A9", {185.28, 101.08, 1374.62}, {0, -1, 0}, 6000},
    {"A10", {-185.28, 101.08, 1374.62}, {0, -1, 0}, 6000},
    {"A11", {185.28, -101.08, 1374.62}, {0, 1, 0}, 6000},
    {"A12", {-185.28, -101.08, 1374.62}, {0, 1, 0}, 6000},
    {"A13", {0, 0, -2300}, {0, 0, 1}, 6000},
    {"A14", {0, 0, 2300}, {0, 0, -1}, 6000},
};

// Members as thruster indices in creation order: 0 is the main engine, n is An.
struct ExpectedGroup {
    int type;
    std::vector<int> members;
};
const ExpectedGroup kGroups[] = {
    {0, {0}},              // main
    {3, {3, 4, 11, 12}},   // pitch up
    {4, {5, 6, 9, 10}},    // pitch down
    {7, {3, 10, 11, 6}},   // bank left
    {8, {4, 9, 5, 12}},    // bank right
    {11, {5, 6, 11, 12}},  // translate up
    {12, {3, 4, 9, 10}},   // translate down
    {5, {8, 1}},           // yaw left
    {6, {7, 2}},           // yaw right
    {10, {2, 8}},          // translate left
    {9, {1, 7}},           // translate right
    {13, {13}},            // forward
    {14, {14}},            // back
};

struct ExpectedFlame {
    double length, width;  // m
    Vec pos;               // m
};
const ExpectedFlame kFlames[] = {
    {200, 61, {-117.6, 0, -2268.6}},   {200, 61, {117.6, 0, -2268.6}},
    {150, 38, {-82, -138.3, -2212.4}}, {150, 38, {82, -138.3, -2212.4}},
    {150, 38, {82, 138.3, -2212.4}},   {150, 38, {-82, 138.3, -2212.4}},
    {150, 38, {-255, 0, -2213.5}},     {150, 38, {255, 0, -2213.5}},
};

class ClassSetupTest : public testsupport::HostFixture {};

TEST_F(ClassSetupTest, PhysicalModelCameraAndMesh) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const hostsim::ClassCaps& caps = v->caps;
    EXPECT_EQ(caps.size, 3000.0);
    // Exactly 1e8 although the default crew's weights were added before SetEmptyMass.
    EXPECT_EQ(v->emptyMass, 1e8);
    ExpectVec(caps.pmi, {15.5, 22.1, 7.7}, "PMI");
    ExpectVec(caps.crossSections, {4327830, 2655468, 29516712}, "cross sections");
    EXPECT_TRUE(caps.cameraSet);
    ExpectVec(caps.cameraOffset, {0, 101.08, 1874.62}, "camera");
    ASSERT_EQ(caps.meshes.size(), 1u);
    EXPECT_EQ(caps.meshes[0].name, "Halvorn");
    EXPECT_FALSE(caps.meshes[0].hasOffset);

    ASSERT_EQ(caps.propellants.size(), 1u);
    const hostsim::PropellantRecord& tank = *caps.propellants[0];
    EXPECT_EQ(tank.maxMass, 5e7);
    EXPECT_EQ(tank.requestedMass, -1.0);  // the host's "full tank"
    EXPECT_EQ(tank.mass, 5e7);
    EXPECT_EQ(tank.efficiency, 1.0);
}

TEST_F(ClassSetupTest, EveryThrusterAsTabled) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const auto& thrusters = v->caps.thrusters;
    ASSERT_EQ(thrusters.size(), std::size(kThrusters));
    for (std::size_t i = 0; i < thrusters.size(); ++i) {
        const hostsim::ThrusterRecord& t = *thrusters[i];
        const ExpectedThruster& e = kThrusters[i];
        SCOPED_TRACE(e.name);
        ExpectVec(t.pos, e.pos, "position");
        ExpectVec(t.dir, e.dir, "direction");
        EXPECT_EQ(t.maxThrust, e.max);
        EXPECT_EQ(t.propellant, 0) << "every thruster draws on the one tank";
        EXPECT_EQ(t.isp, 500000.0);
        EXPECT_EQ(t.ispRef, 0.0);
        EXPECT_EQ(t.pRef, 101400.0);
    }
}

TEST_F(ClassSetupTest, GroupsWithMembersInOrderAndNoRetroOrHover) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const auto& groups = v->caps.groups;
    ASSERT_EQ(groups.size(), std::size(kGroups));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE("group " + std::to_string(i));
        EXPECT_EQ(groups[i]->type, kGroups[i].type);
        EXPECT_EQ(groups[i]->members, kGroups[i].members);
    }
    for (const auto& g : groups) {
        EXPECT_NE(g->type, THGROUP_RETRO);
        EXPECT_NE(g->type, THGROUP_HOVER);
    }
}

// Pitch up turns the nose up: the rear members, above the long axis, push down, and the front
// members, below it, push up.
TEST_F(ClassSetupTest, PitchUpGroupTurnsTheNoseUp) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const hostsim::ThrusterGroupRecord* pitchUp = nullptr;
    for (const auto& g : v->caps.groups) {
        if (g->type == THGROUP_ATT_PITCHUP) pitchUp = g.get();
    }
    ASSERT_NE(pitchUp, nullptr);
    for (int member : pitchUp->members) {
        const hostsim::ThrusterRecord& t = *v->caps.thrusters.at(member);
        SCOPED_TRACE(kThrusters[member].name);
        if (t.pos.z < 0) {
            EXPECT_GT(t.pos.y, 0.0);
            EXPECT_LT(t.dir.y, 0.0);
        } else {
            EXPECT_LT(t.pos.y, 0.0);
            EXPECT_GT(t.dir.y, 0.0);
        }
    }
}

TEST_F(ClassSetupTest, EightFlamesOnTheMainEngine) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const auto& exhausts = v->caps.exhausts;
    ASSERT_EQ(exhausts.size(), std::size(kFlames));
    for (std::size_t i = 0; i < exhausts.size(); ++i) {
        SCOPED_TRACE("flame " + std::to_string(i + 1));
        EXPECT_EQ(exhausts[i].thruster, 0) << "on the main engine";
        EXPECT_EQ(exhausts[i].length, kFlames[i].length);
        EXPECT_EQ(exhausts[i].width, kFlames[i].width);
        ExpectVec(exhausts[i].pos, kFlames[i].pos, "position");
        ExpectVec(exhausts[i].dir, {0, 0, -1}, "direction");
        EXPECT_EQ(exhausts[i].texture, nullptr) << "the default flame texture";
    }
}

// The physical model's calls come in their fixed order after the crew block: the crew block
// may change the empty mass, and SetEmptyMass must come after it.
TEST_F(ClassSetupTest, HostCallsInOrder) {
    world->ClearCalls();
    ASSERT_NE(Create("Halvorn-1"), nullptr);
    const std::vector<std::string> watched = {"SetSize",
                                              "SetEmptyMass",
                                              "SetPMI",
                                              "SetCrossSections",
                                              "CreatePropellantResource",
                                              "CreateThruster",
                                              "CreateThrusterGroup",
                                              "AddExhaust",
                                              "AddBeacon",
                                              "SetCameraOffset",
                                              "AddMesh"};
    std::vector<std::string> seen;
    bool started = false;
    for (const hostsim::CallRecord& c : world->Calls()) {
        if (c.name == "SetSize") started = true;
        if (!started) continue;
        for (const std::string& w : watched) {
            if (c.name == w) seen.push_back(c.name);
        }
    }
    std::vector<std::string> expected = {"SetSize",
                                         "SetEmptyMass",
                                         "SetPMI",
                                         "SetCrossSections",
                                         "CreatePropellantResource",
                                         "CreateThruster",
                                         "CreateThrusterGroup"};
    for (int i = 0; i < 8; ++i) expected.push_back("AddExhaust");
    for (int i = 0; i < 14; ++i) expected.push_back("CreateThruster");
    for (int i = 0; i < 12; ++i) expected.push_back("CreateThrusterGroup");
    for (int i = 0; i < 132; ++i) expected.push_back("AddBeacon");
    expected.push_back("SetCameraOffset");
    expected.push_back("AddMesh");
    EXPECT_EQ(seen, expected);
}

// The figures of a class setup record, as text, so that two records compare whole.
std::string SetupFigures(const hostsim::VesselRecord& v) {
    std::ostringstream s;
    const auto vec = [&s](const VECTOR3& x) { s << x.x << ' ' << x.y << ' ' << x.z << ';'; };
    const hostsim::ClassCaps& c = v.caps;
    s << c.size << ';' << v.emptyMass << ';';
    vec(c.pmi);
    vec(c.crossSections);
    for (const auto& p : c.propellants)
        s << p->maxMass << ' ' << p->mass << ' ' << p->efficiency << ';';
    for (const auto& t : c.thrusters) {
        vec(t->pos);
        vec(t->dir);
        s << t->maxThrust << ' ' << t->propellant << ' ' << t->isp << ';';
    }
    for (const auto& g : c.groups) {
        s << g->type;
        for (int m : g->members) s << ' ' << m;
        s << ';';
    }
    for (const auto& e : c.exhausts) {
        s << e.thruster << ' ' << e.length << ' ' << e.width << ';';
        vec(e.pos);
        vec(e.dir);
    }
    for (const BEACONLIGHTSPEC* b : c.beacons) {
        if (b == nullptr || b->pos == nullptr || b->col == nullptr) {
            s << "null;";
            continue;
        }
        vec(*b->pos);
        vec(*b->col);
        s << b->shape << ' ' << b->size << ' ' << b->period << ' ' << b->active << ';';
    }
    vec(c.cameraOffset);
    for (const auto& m : c.meshes) s << m.name << ';';
    s << c.animations.size();
    return s.str();
}

// Every vessel gets the whole setup of its own; a second one changes nothing of the first.
TEST_F(ClassSetupTest, SecondVesselGetsTheSameSetup) {
    hostsim::VesselRecord* a = Create("A");
    hostsim::VesselRecord* b = Create("B", "Halvorn", VECTOR3{10000, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SetupFigures(*a), SetupFigures(*b));
    EXPECT_EQ(a->caps.thrusters.size(), 15u);
    EXPECT_EQ(a->caps.groups.size(), 13u);
    EXPECT_EQ(a->emptyMass, 1e8);
    EXPECT_EQ(b->emptyMass, 1e8);
}

}  // namespace
