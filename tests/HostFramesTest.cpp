// Frames and motion of the stand-in host: attitude angles, vessel-frame conversions, the
// motion of a step, and docking two vessels port to port.
#include <cmath>

#include "tests/support/ProbeFixture.h"

namespace {

using testsupport::ProbeFixture;

constexpr double kPi = 3.14159265358979323846;

// The largest difference between matching elements. It steps through nine doubles from m11 on, so
// it relies on MATRIX3 keeping its elements in a row.
double MaxDiff(const MATRIX3& a, const MATRIX3& b) {
    const double* pa = &a.m11;
    const double* pb = &b.m11;
    double d = 0.0;
    for (int i = 0; i < 9; ++i) d = std::fmax(d, std::fabs(pa[i] - pb[i]));
    return d;
}

// With a tolerance of 0.0 the components must be exactly equal.
void ExpectNear(const VECTOR3& a, const VECTOR3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The matrices are compared, not the angles: with b at plus or minus a quarter turn, a and c turn
// about the same axis, so different angles give the same matrix. Cases at that point and just
// beside it test where recovering the angles is hardest.
TEST(HostAttitude, MatrixToAnglesToMatrixRoundTrips) {
    const VECTOR3 cases[] = {
        {0, 0, 0},           {0.3, -1.2, 2.9},       {-3.1, 0.7, -0.2},
        {1.0, kPi / 2, 0.5}, {0.4, -kPi / 2, -2.0},  {2.0, kPi / 2 - 1e-9, 1.0},
        {kPi, 0, kPi},       {-0.5, 1.5707963, 3.0},
    };
    for (const VECTOR3& angles : cases) {
        const MATRIX3 R = hostsim::MatrixFromAngles(angles);
        const MATRIX3 back = hostsim::MatrixFromAngles(hostsim::AnglesFromMatrix(R));
        EXPECT_LT(MaxDiff(R, back), 1e-12) << angles.x << " " << angles.y << " " << angles.z;
    }
    // The convention: R = Rx(a) Ry(b) Rz(c); a quarter turn about z sends x to y.
    const MATRIX3 rz = hostsim::MatrixFromAngles({0, 0, kPi / 2});
    EXPECT_NEAR(rz.m21, 1.0, 1e-15);
}

TEST_F(ProbeFixture, ConvertsBetweenVesselAndGlobalFrames) {
    Probe("A", {100, 0, 0});
    ASSERT_TRUE(world->SetRotation("A", hostsim::MatrixFromAngles({0, 0, kPi / 2})));
    VESSEL* a = Vessel("A");
    VECTOR3 g{}, l{}, r{};
    // A's x axis points along global y, so local (1, 0, 0) becomes (0, 1, 0), and adding A's
    // position gives (100, 1, 0).
    a->Local2Global({1, 0, 0}, g);
    ExpectNear(g, {100, 1, 0}, 1e-12);
    a->Local2Rel({1, 0, 0}, r);
    ExpectNear(r, g, 0.0);
    a->Global2Local(g, l);
    ExpectNear(l, {1, 0, 0}, 1e-12);
    // A direction is turned but not shifted: y becomes -x, without the 100 of A's position.
    a->GlobalRot({0, 1, 0}, g);
    ExpectNear(g, {-1, 0, 0}, 1e-12);
    VECTOR3 where{};
    ASSERT_TRUE(world->Where("A", where));
    ExpectNear(where, {100, 0, 0}, 0.0);

    VESSELSTATUS vs;
    a->GetStatus(vs);
    ExpectNear(vs.rpos, {100, 0, 0}, 0.0);
    ExpectNear(vs.arot, {0, 0, kPi / 2}, 1e-12);
    EXPECT_EQ(vs.rbody, world->BodyHandle());
    EXPECT_DOUBLE_EQ(vs.fuel, 0.5);  // the probe's tank is half full
    EXPECT_EQ(vs.status, 0);
}

TEST_F(ProbeFixture, StepMovesByVelocityAndTurnsExactly) {
    Probe("A");
    ASSERT_TRUE(world->SetVelocity("A", {1, 2, 3}));
    ASSERT_TRUE(world->Spin("A", {0, 0.5, 0}));
    // A hundred steps of 0.01 make one second, so the distance equals the velocity and the angle
    // equals the turn rate, 0.5.
    Step(100, 0.01);
    VECTOR3 pos{};
    ASSERT_TRUE(world->Where("A", pos));
    ExpectNear(pos, {1, 2, 3}, 1e-12);
    MATRIX3 R{};
    ASSERT_TRUE(world->Rotation("A", R));
    EXPECT_LT(MaxDiff(R, hostsim::MatrixFromAngles({0, 0.5, 0})), 1e-12);
    EXPECT_DOUBLE_EQ(world->SimTime(), 100 * 0.01);
    EXPECT_DOUBLE_EQ(oapiGetSimStep(), 0.01);
}

TEST_F(ProbeFixture, PlacesAndMeasuresInAnotherVesselsFrame) {
    Probe("A", {10, 0, 0});
    Probe("B");
    ASSERT_TRUE(world->SetRotation("A", hostsim::MatrixFromAngles({0, 0, kPi / 2})));
    // The offset lies along A's own x axis, global y here, so B lands at (10, 0 + 2, 0).
    ASSERT_TRUE(world->Place("B", {2, 0, 0}, "A"));
    VECTOR3 g{}, l{};
    ASSERT_TRUE(world->Where("B", g));
    ExpectNear(g, {10, 2, 0}, 1e-12);
    ASSERT_TRUE(world->Where("B", l, "A"));
    ExpectNear(l, {2, 0, 0}, 1e-12);
    ASSERT_TRUE(world->SetVelocity("A", {0, 1, 0}));
    // B moves at (0, -1, 0) relative to A in global axes; along A's turned axes that reads (-1, 0,
    // 0).
    ASSERT_TRUE(world->Velocity("B", l, "A"));
    ExpectNear(l, {-1, 0, 0}, 1e-12);  // B at rest, A moving along its own x axis
    EXPECT_FALSE(world->Where("B", l, "Nobody"));
}

TEST_F(ProbeFixture, DockingBringsPortsTogetherAndTheClusterMovesAsOne) {
    Probe("A");
    Probe("B", {500, 40, 0});
    // B starts away from A and tilted, so docking has to both move and turn it.
    ASSERT_TRUE(world->SetRotation("B", hostsim::MatrixFromAngles({0.3, 0.2, 0.1})));
    ASSERT_TRUE(world->Dock("A", 0, "B", 0));  // nose to nose
    // B's nose port sits on A's nose port, pointing back at A, reference directions agree.
    VECTOR3 portA{}, portB{}, dirB{}, refB{};
    Vessel("A")->Local2Global({0, 0, 5}, portA);
    Vessel("B")->Local2Global({0, 0, 5}, portB);
    Vessel("B")->GlobalRot({0, 0, 1}, dirB);
    Vessel("B")->GlobalRot({0, 1, 0}, refB);
    ExpectNear(portB, portA, 1e-9);
    ExpectNear(dirB, {0, 0, -1}, 1e-12);
    ExpectNear(refB, {0, 1, 0}, 1e-12);
    VESSEL* a = Vessel("A");
    EXPECT_EQ(a->DockCount(), 2u);
    // Port 0 reports the partner's handle, port 1 exists but is free, and index 2 is past the last
    // port and has no handle.
    EXPECT_EQ(a->GetDockStatus(a->GetDockHandle(0)), Record("B")->Handle());
    EXPECT_EQ(a->GetDockStatus(a->GetDockHandle(1)), nullptr);
    EXPECT_EQ(a->GetDockHandle(2), nullptr);
    EXPECT_FALSE(world->Dock("A", 0, "B", 1));  // port in use
    EXPECT_FALSE(world->Dock("A", 1, "B", 1));  // already joined

    // The cluster turns about the first-created vessel; relative poses stay.
    ASSERT_TRUE(world->Spin("A", {0, 0.2, 0}));
    ASSERT_TRUE(world->SetVelocity("A", {1, 0, 0}));
    Step(50, 0.1);
    VECTOR3 rel{};
    ASSERT_TRUE(world->Where("B", rel, "A"));
    ExpectNear(rel, {0, 0, 10}, 1e-9);
    Vessel("A")->Local2Global({0, 0, 5}, portA);
    Vessel("B")->Local2Global({0, 0, 5}, portB);
    ExpectNear(portB, portA, 1e-9);

    // Undocking from B's side must free A's port too, so a second attempt finds nothing to undo.
    ASSERT_TRUE(world->Undock("B", 0));
    EXPECT_EQ(a->GetDockStatus(a->GetDockHandle(0)), nullptr);
    EXPECT_FALSE(world->Undock("B", 0));
}

}  // namespace
