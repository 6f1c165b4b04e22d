// The habitat wheel, read through the host's animation records: its set-up, the exact
// arithmetic of spin-up and spin-down, the K key and its messages, and the one wheel motion
// that every Halvorn of the module shares.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/HostFixture.h"

namespace {

constexpr double kDt = 0.02;  // s, the fixture's usual step

// The figures below are worked out by hand: each update first moves the rate by 0.00001
// turn/s, then advances the state by step length times the new rate, so after n spin-up updates
// of dt seconds from rest the rate is n * 0.00001 and the state dt * 0.00001 * n (n + 1) / 2.
constexpr double kRateStep = 0.00001;  // turn/s per update
// Sums of a few thousand steps differ from the exact decimal figures in the last bits only;
// a wrong update is off by at least one advance, 2e-7 turn or more.
constexpr double kTolerance = 1e-10;

class WheelTest : public testsupport::HostFixture {
  protected:
    const hostsim::AnimationRecord& Anim(const std::string& name) {
        hostsim::VesselRecord* v = Record(name);
        EXPECT_NE(v, nullptr);
        EXPECT_EQ(v->caps.animations.size(), 1u) << "the wheel is the vessel's only animation";
        return *v->caps.animations.at(0);
    }
    double State(const std::string& name) { return Anim(name).state; }
    // How far one step of dt moves the state of the named vessel's wheel.
    double Advance(const std::string& name, double dt = kDt) {
        const double before = State(name);
        Step(1, dt);
        return State(name) - before;
    }
};

TEST_F(WheelTest, SetUpGivesEachVesselTheSharedRotation) {
    Create("A");
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    const hostsim::AnimationRecord& a = Anim("A");
    const hostsim::AnimationRecord& b = Anim("B");
    for (const hostsim::AnimationRecord* anim : {&a, &b}) {
        EXPECT_EQ(anim->initialState, 0.0);
        ASSERT_EQ(anim->components.size(), 1u);
        const hostsim::AnimationComponentRecord& c = *anim->components[0];
        EXPECT_EQ(c.state0, 0.0);
        EXPECT_EQ(c.state1, 1.0);
        EXPECT_EQ(c.parent, -1);
        EXPECT_EQ(c.parentHandle, nullptr);
        EXPECT_EQ(c.transformType, MGROUP_TRANSFORM::ROTATE);
        EXPECT_EQ(c.mesh, 0u);
        EXPECT_EQ(c.groups, (std::vector<UINT>{34, 35}));
        EXPECT_EQ(c.ref.x, 0.0);
        EXPECT_EQ(c.ref.y, -20.0);
        EXPECT_EQ(c.ref.z, 0.0);
        EXPECT_EQ(c.axis.x, 0.0);
        EXPECT_EQ(c.axis.y, 0.0);
        EXPECT_EQ(c.axis.z, -1.0);
        EXPECT_EQ(c.angle, static_cast<float>(360.0 * (3.14159265358979323846 / 180.0)));
    }
    // One record in module storage, handed to the host by address for both vessels.
    EXPECT_EQ(a.components[0]->transform, b.components[0]->transform);
    // A standing wheel is not touched until K.
    Step(5);
    EXPECT_EQ(State("A"), 0.0);
}

TEST_F(WheelTest, KeyStartsAndStopsWithItsMessages) {
    Create("A");
    EXPECT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Initiating Crew Module Rotation");
    EXPECT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Stopping Crew Module Rotation");
    EXPECT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Initiating Crew Module Rotation");
    // With a modifier K is not the wheel's: not consumed, the line stays.
    EXPECT_EQ(Key("A", OAPI_KEY_K, hostsim::kModShift), 0);
    EXPECT_EQ(Key("A", OAPI_KEY_K, hostsim::kModRCtrl), 0);
    EXPECT_EQ(KeyUp("A", OAPI_KEY_K), 0);
    EXPECT_EQ(HudLine("A"), "Initiating Crew Module Rotation");
}

TEST_F(WheelTest, FirstUpdateAfterKeyTakesOneRateStep) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(1, kDt);
    EXPECT_EQ(State("A"), 0.00001 * kDt);
    EXPECT_EQ(Anim("A").setCount, 1);
}

// 1600 updates leave the rate just below 0.016, so the 1601st takes one more step, to 0.01601,
// and the rate stays there.
TEST_F(WheelTest, SpinUpTakes1601RateSteps) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(1600, kDt);
    EXPECT_NEAR(State("A"), kDt * kRateStep * 1600 * 1601 / 2, kTolerance);  // 0.25616
    EXPECT_NEAR(Advance("A"), kDt * 0.01601, kTolerance);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(Advance("A"), kDt * 0.01601, kTolerance) << i;
}

// From 0.01601 the first spin-down update leaves 0.016; the 1601st leaves a hair above 0, the
// 1602nd one step below 0, where the standing wheel creeps backwards. A later spin-up starts
// from that rate.
TEST_F(WheelTest, SpinDownTakes1602RateStepsAndCreepsBackwards) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(1601, kDt);
    Key("A", OAPI_KEY_K);
    const double start = State("A");
    EXPECT_NEAR(Advance("A"), kDt * 0.016, kTolerance);
    Step(1599, kDt);
    EXPECT_NEAR(Advance("A"), 0.0, kTolerance);  // update 1601
    // All 1601 updates: kDt * (1601 * 0.01601 - 0.00001 * 1601 * 1602 / 2) = 0.25616 turn.
    EXPECT_NEAR(State("A") - start, 0.25616, kTolerance);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Advance("A"), -kDt * kRateStep, kTolerance) << i;
    Key("A", OAPI_KEY_K);
    EXPECT_NEAR(Advance("A"), 0.0, kTolerance);
    EXPECT_NEAR(Advance("A"), kDt * kRateStep, kTolerance);
}

// One-second steps from rest: after 446 updates the state is 0.00001 * 446 * 447 / 2 = 0.99681,
// the 447th takes it to 1.00128, handed over whole; the 448th starts from 0 again and gives
// 0.00448, the excess dropped.
TEST_F(WheelTest, SpinUpWrapsAfterHandingOverTheSumAboveOne) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(446, 1.0);
    EXPECT_NEAR(State("A"), 0.99681, kTolerance);
    Step(1, 1.0);
    EXPECT_NEAR(State("A"), 1.00128, kTolerance);
    Step(1, 1.0);
    EXPECT_NEAR(State("A"), 0.00448, kTolerance);
}

// Stopped at 0.99681 with the rate at 0.00446, ten one-second spin-down updates add
// 10 * 0.00445 - 0.00001 * (0 + 1 + ... + 9) = 0.04405 turn: past 1, unwrapped.
TEST_F(WheelTest, SpinDownNeverWraps) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(446, 1.0);
    Key("A", OAPI_KEY_K);
    Step(10, 1.0);
    EXPECT_NEAR(State("A"), 0.99681 + 0.04405, kTolerance);
}

// Three updates up (rates 1, 2, 3 steps), three down (2, 1, 0), then one step below 0 for good.
TEST_F(WheelTest, StopDuringSpinUpSpinsDownFromTheRateReached) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(3, kDt);
    EXPECT_NEAR(State("A"), kDt * kRateStep * 6, kTolerance);
    Key("A", OAPI_KEY_K);
    Step(3, kDt);
    EXPECT_NEAR(State("A"), kDt * kRateStep * 9, kTolerance);
    Step(3, kDt);
    EXPECT_NEAR(State("A"), kDt * kRateStep * 6, kTolerance);
}

// Each step runs the shared update twice, once in A's post-step and once in B's, and each
// vessel is handed the state of its own update: A the odd ones, B the even ones.
TEST_F(WheelTest, TwoShipsShareOneWheelTwiceAsFast) {
    Create("A");
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    const std::string welcomeB = HudLine("B");
    ASSERT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Initiating Crew Module Rotation");
    EXPECT_EQ(HudLine("B"), welcomeB);
    Step(1, kDt);
    EXPECT_NEAR(State("A"), kDt * kRateStep * 1, kTolerance);
    EXPECT_NEAR(State("B"), kDt * kRateStep * 3, kTolerance);
    Step(799, kDt);  // updates 1599 and 1600
    EXPECT_NEAR(State("A"), kDt * kRateStep * 1599 * 1600 / 2, kTolerance);  // 0.25584
    EXPECT_NEAR(State("B"), kDt * kRateStep * 1600 * 1601 / 2, kTolerance);  // 0.25616
    Step(1, kDt);  // 1601 and 1602: full rate in half the steps
    EXPECT_NEAR(State("A"), 0.2564802, kTolerance);
    EXPECT_NEAR(State("B"), 0.2568004, kTolerance);
    // The wheel of both stops by K on B; the message is B's alone.
    const std::string lineA = HudLine("A");
    ASSERT_EQ(Key("B", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("B"), "Stopping Crew Module Rotation");
    EXPECT_EQ(HudLine("A"), lineA);
    Step(1, kDt);
    EXPECT_NEAR(State("A"), 0.2568004 + kDt * 0.016, kTolerance);
    EXPECT_NEAR(State("B"), 0.2568004 + kDt * (0.016 + 0.01599), kTolerance);
}

// A vessel built later drives the same wheel on: ten updates gave 0.00001 * 55 * 0.02 turn,
// the eleventh, in the new vessel, adds 0.02 * 0.00011.
TEST_F(WheelTest, WheelStateOutlivesTheVesselsOfTheModule) {
    Create("A");
    Key("A", OAPI_KEY_K);
    Step(10, kDt);
    ASSERT_NEAR(State("A"), kDt * kRateStep * 55, kTolerance);
    ASSERT_TRUE(world->Delete("A"));
    Create("C");
    Step(1, kDt);
    EXPECT_NEAR(State("C"), kDt * kRateStep * 66, kTolerance);
}

}  // namespace
