// Class setup as the host records it: size, masses, inertia, cross sections, the propellant
// tank, what each thruster group does to the ship, the flames, the camera and the mesh, how
// often each host call is made and the orders among them that matter.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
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

VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Component(const VECTOR3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// What a thruster group does to the ship when it fires in full: its net force and its net
// torque about the centre of mass (the origin of the vessel frame), N and N m, and the sum of
// |position| * thrust of its members, the scale against which a force or torque counts as none.
struct GroupAction {
    VECTOR3 force = {0, 0, 0};
    VECTOR3 torque = {0, 0, 0};
    double scale = 0.0;
};

GroupAction ActionOf(const hostsim::VesselRecord& v, const hostsim::ThrusterGroupRecord& g) {
    GroupAction a;
    for (int member : g.members) {
        const hostsim::ThrusterRecord& t = *v.caps.thrusters.at(static_cast<std::size_t>(member));
        const VECTOR3 f = {t.dir.x * t.maxThrust, t.dir.y * t.maxThrust, t.dir.z * t.maxThrust};
        const VECTOR3 m = Cross(t.pos, f);
        a.force = {a.force.x + f.x, a.force.y + f.y, a.force.z + f.z};
        a.torque = {a.torque.x + m.x, a.torque.y + m.y, a.torque.z + m.z};
        a.scale += t.maxThrust *
                   (1.0 + std::sqrt(t.pos.x * t.pos.x + t.pos.y * t.pos.y + t.pos.z * t.pos.z));
    }
    return a;
}

const hostsim::ThrusterGroupRecord* GroupOf(const hostsim::VesselRecord& v, int type) {
    const hostsim::ThrusterGroupRecord* found = nullptr;
    for (const auto& g : v.caps.groups) {
        if (g->type != type) continue;
        EXPECT_EQ(found, nullptr) << "group type " << type << " twice";
        found = g.get();
    }
    return found;
}

// What each group must do, by its name. The frame: x right, y up, z forward (the nose).
// A turning group pushes the ship nowhere and turns it about one axis only, so that the probe
// point moves the named way (+1 or -1 along moveAxis); a moving group does not turn the ship
// and pushes it along one axis only, the named way.
struct ExpectedAction {
    THGROUP_TYPE type;
    const char* name;
    bool turns;
    int axis;       // turning: the axis turned about; moving: the axis pushed along
    VECTOR3 probe;  // turning: a point of the ship, m
    int moveAxis;   // turning: the axis along which the probe point moves
    int sign;       // the way it moves or the ship is pushed
};

const ExpectedAction kActions[] = {
    {THGROUP_MAIN, "main", false, 2, {0, 0, 0}, 2, +1},
    {THGROUP_ATT_PITCHUP, "pitch up: the nose rises", true, 0, {0, 0, 1000}, 1, +1},
    {THGROUP_ATT_PITCHDOWN, "pitch down: the nose sinks", true, 0, {0, 0, 1000}, 1, -1},
    {THGROUP_ATT_YAWLEFT, "yaw left: the nose swings left", true, 1, {0, 0, 1000}, 0, -1},
    {THGROUP_ATT_YAWRIGHT, "yaw right: the nose swings right", true, 1, {0, 0, 1000}, 0, +1},
    {THGROUP_ATT_BANKLEFT, "bank left: the right side rises", true, 2, {1000, 0, 0}, 1, +1},
    {THGROUP_ATT_BANKRIGHT, "bank right: the right side sinks", true, 2, {1000, 0, 0}, 1, -1},
    {THGROUP_ATT_RIGHT, "right", false, 0, {0, 0, 0}, 0, +1},
    {THGROUP_ATT_LEFT, "left", false, 0, {0, 0, 0}, 0, -1},
    {THGROUP_ATT_UP, "up", false, 1, {0, 0, 0}, 1, +1},
    {THGROUP_ATT_DOWN, "down", false, 1, {0, 0, 0}, 1, -1},
    {THGROUP_ATT_FORWARD, "forward", false, 2, {0, 0, 0}, 2, +1},
    {THGROUP_ATT_BACK, "back", false, 2, {0, 0, 0}, 2, -1},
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

// Every thruster draws on the one tank with the same engine figures; the main engine gives
// 4.43e8 N, each attitude thruster 6000 N.
TEST_F(ClassSetupTest, ThrustersDrawOnTheOneTank) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const auto& thrusters = v->caps.thrusters;
    ASSERT_EQ(thrusters.size(), 15u) << "the main engine and fourteen attitude thrusters";
    for (std::size_t i = 0; i < thrusters.size(); ++i) {
        const hostsim::ThrusterRecord& t = *thrusters[i];
        SCOPED_TRACE("thruster " + std::to_string(i));
        EXPECT_EQ(t.maxThrust, i == 0 ? 4.43e8 : 6000.0);
        EXPECT_EQ(t.propellant, 0) << "every thruster draws on the one tank";
        EXPECT_EQ(t.isp, 500000.0);
        EXPECT_EQ(t.ispRef, 0.0);
        EXPECT_EQ(t.pRef, 101400.0);
    }
}

// Each group, fired alone, turns or pushes the ship the way its name says and no other way;
// there is no retro and no hover group.
TEST_F(ClassSetupTest, EachGroupTurnsOrPushesTheShipAsItsNameSays) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->caps.groups.size(), std::size(kActions));
    EXPECT_EQ(GroupOf(*v, THGROUP_RETRO), nullptr);
    EXPECT_EQ(GroupOf(*v, THGROUP_HOVER), nullptr);
    for (const ExpectedAction& e : kActions) {
        SCOPED_TRACE(e.name);
        const hostsim::ThrusterGroupRecord* g = GroupOf(*v, e.type);
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->members.empty());
        const GroupAction a = ActionOf(*v, *g);
        const double none = 1e-9 * a.scale;
        const VECTOR3& along = e.turns ? a.torque : a.force;    // what the group must give
        const VECTOR3& without = e.turns ? a.force : a.torque;  // what it must not
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::fabs(Component(without, axis)), none) << "axis " << axis;
            if (axis != e.axis) {
                EXPECT_LE(std::fabs(Component(along, axis)), none) << "axis " << axis;
            }
        }
        if (e.turns) {
            // The torque about one axis turns the ship that way: the probe point starts to move
            // along torque x point (the inertia about each axis is positive).
            const double moves = Component(Cross(a.torque, e.probe), e.moveAxis);
            EXPECT_GT(moves * e.sign, 0.0) << "the probe point moves the wrong way";
        } else {
            EXPECT_GT(Component(a.force, e.axis) * e.sign, 0.0) << "pushed the wrong way";
        }
    }
    // The main engine pushes forward with its whole thrust.
    EXPECT_EQ(ActionOf(*v, *GroupOf(*v, THGROUP_MAIN)).force.z, 4.43e8);
}

// Eight flames on the main engine, at its end of the ship, pointing aft against its thrust,
// with the default texture.
TEST_F(ClassSetupTest, EightFlamesOnTheMainEngine) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    const hostsim::ThrusterRecord& main = *v->caps.thrusters.at(0);
    const auto& exhausts = v->caps.exhausts;
    ASSERT_EQ(exhausts.size(), 8u);
    for (std::size_t i = 0; i < exhausts.size(); ++i) {
        SCOPED_TRACE("flame " + std::to_string(i + 1));
        EXPECT_EQ(exhausts[i].thruster, 0) << "on the main engine";
        EXPECT_GT(exhausts[i].length, 0.0);
        EXPECT_GT(exhausts[i].width, 0.0);
        EXPECT_LT(std::fabs(exhausts[i].pos.z - main.pos.z), 100.0) << "at the engine";
        ExpectVec(exhausts[i].dir, {-main.dir.x, -main.dir.y, -main.dir.z}, "direction");
        EXPECT_EQ(exhausts[i].texture, nullptr) << "the default flame texture";
    }
}

// How often class setup makes each host call: once for each part of the physical model, one
// per thruster, group, flame and beacon, and one empty-mass change per default member in the
// crew block.
TEST_F(ClassSetupTest, EachSetupCallAsOftenAsTheShipHasParts) {
    world->ClearCalls();
    ASSERT_NE(Create("Halvorn-1"), nullptr);
    const struct {
        const char* call;
        std::size_t count;
    } kCounts[] = {
        {"oapiSetEmptyMass", 4}, {"SetSize", 1},
        {"SetEmptyMass", 1},     {"SetPMI", 1},
        {"SetCrossSections", 1}, {"CreatePropellantResource", 1},
        {"CreateThruster", 15},  {"CreateThrusterGroup", 13},
        {"AddExhaust", 8},       {"AddBeacon", 132},
        {"SetCameraOffset", 1},  {"AddMesh", 1},
    };
    for (const auto& c : kCounts) EXPECT_EQ(world->CallCount(c.call), c.count) << c.call;
}

// Only a few orders of class setup matter, and those are asserted: the crew manager is bound
// and its airlock published before the default crew is enrolled (enrolment acts only on a
// ready crew manager), and the whole crew block, whose enrolments add each weight to the empty
// mass, comes before the physical model's SetEmptyMass, which leaves exactly 1e8.
TEST_F(ClassSetupTest, CrewBlockBeforeThePhysicalModel) {
    world->ClearCalls();
    ASSERT_NE(Create("Halvorn-1"), nullptr);
    const std::deque<hostsim::CallRecord>& calls = world->Calls();
    // The position of the first or last call of a name; calls.size() when there is none.
    const auto first = [&calls](const std::string& name) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == name) return i;
        }
        return calls.size();
    };
    const auto last = [&calls](const std::string& name) {
        for (std::size_t i = calls.size(); i > 0; --i) {
            if (calls[i - 1].name == name) return i - 1;
        }
        return calls.size();
    };
    const struct {
        std::size_t earlier, later;
        const char* why;
    } kOrders[] = {
        {first("CreateAttachment"), first("oapiSetEmptyMass"),
         "the presence point is published before the first member is enrolled"},
        {last("oapiSetEmptyMass"), first("SetEmptyMass"),
         "the crew's weights are added before SetEmptyMass sets 1e8"},
        {last("SetAttachmentParams"), first("SetSize"),
         "the crew block ends before the physical model starts"},
    };
    for (const auto& o : kOrders) {
        ASSERT_LT(o.earlier, calls.size()) << o.why;
        ASSERT_LT(o.later, calls.size()) << o.why;
        EXPECT_LT(o.earlier, o.later) << o.why;
    }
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
