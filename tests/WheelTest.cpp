// The habitat wheel, read through the host's animation records: its set-up, the exact
// arithmetic of spin-up and spin-down, the K key and its messages, and the one wheel motion
// that every Halvorn of the module shares.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/HostFixture.h"

namespace {

constexpr double kDt = 0.02;  // s, the fixture's usual step

// The wheel as a person would work it out by hand: the rate moves one step per update first,
// then the state advances with the new rate; spin-up restarts from 0 once the state has reached
// 1, spin-down never wraps.
struct WheelModel {
    bool spinUp = false;
    double rate = 0.0;
    double state = 0.0;
    double Update(double dt) {
        if (spinUp) {
            if (rate < 0.016) rate += 0.00001;
            state = (state < 1.0 ? state : 0.0) + dt * rate;
        } else {
            if (rate > 0.0) rate -= 0.00001;
            state = state + dt * rate;
        }
        return state;
    }
};

class WheelTest : public testsupport::HostFixture {
  protected:
    const hostsim::AnimationRecord& Anim(const std::string& name) {
        hostsim::VesselRecord* v = Record(name);
        EXPECT_NE(v, nullptr);
        EXPECT_EQ(v->caps.animations.size(), 1u) << "the wheel is the vessel's only animation";
        return *v->caps.animations.at(0);
    }
    double State(const std::string& name) { return Anim(name).state; }
    // Steps once and checks the state the host was handed against the model, bit for bit.
    void StepAndCompare(WheelModel& model, const std::string& name, double dt = kDt) {
        Step(1, dt);
        const double expected = model.Update(dt);
        ASSERT_EQ(State(name), expected);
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

// Rate increments are seen in the state: each update advances it by step length times rate.
TEST_F(WheelTest, SpinUpReachesFullRateAfter1601UpdatesAndSpinDownTakes1602) {
    Create("A");
    WheelModel model;
    Key("A", OAPI_KEY_K);
    model.spinUp = true;
    double previous = 0.0;
    double previousAdvance = 0.0;
    int rising = 0;  // updates in which the advance grew, i.e. the rate took a step
    for (int i = 0; i < 1700; ++i) {
        StepAndCompare(model, "A");
        const double advance = State("A") - previous;
        if (advance > previousAdvance + 0.5 * 0.00001 * kDt) ++rising;
        previous = State("A");
        previousAdvance = advance;
    }
    EXPECT_EQ(rising, 1601);
    EXPECT_GE(model.rate, 0.016);
    EXPECT_LT(model.rate, 0.016 + 0.00001);

    Key("A", OAPI_KEY_K);
    model.spinUp = false;
    int falling = 0;
    for (int i = 0; i < 1700; ++i) {
        StepAndCompare(model, "A");
        const double advance = State("A") - previous;
        if (advance < previousAdvance - 0.5 * 0.00001 * kDt) ++falling;
        previous = State("A");
        previousAdvance = advance;
    }
    EXPECT_EQ(falling, 1602);
    // The standing wheel creeps backwards at about one step below 0.
    EXPECT_LT(previousAdvance, 0.0);
    EXPECT_NEAR(previousAdvance / kDt, -0.00001, 1e-12);
    // A later spin-up starts from that rate: the first advance is about 0.
    Key("A", OAPI_KEY_K);
    model.spinUp = true;
    StepAndCompare(model, "A");
    EXPECT_NEAR(State("A") - previous, 0.0, 1e-15);
}

TEST_F(WheelTest, SpinUpWrapsAfterHandingOverTheSumAboveOne) {
    Create("A");
    WheelModel model;
    Key("A", OAPI_KEY_K);
    model.spinUp = true;
    // One-second steps: at full rate each advances the state by about 0.016 turn.
    int wraps = 0;
    bool sawAboveOne = false;
    for (int i = 0; i < 3000; ++i) {
        const double before = State("A");
        StepAndCompare(model, "A", 1.0);
        const double after = State("A");
        if (after > 1.0) {
            sawAboveOne = true;
            EXPECT_LT(after, 1.0 + model.rate);  // past 1 by less than one advance
        }
        if (before >= 1.0) {
            ++wraps;
            EXPECT_EQ(after, 0.0 + 1.0 * model.rate);  // restarted from 0, the excess dropped
        }
    }
    EXPECT_TRUE(sawAboveOne);
    EXPECT_GT(wraps, 10);
}

TEST_F(WheelTest, SpinDownNeverWraps) {
    Create("A");
    WheelModel model;
    Key("A", OAPI_KEY_K);
    model.spinUp = true;
    for (int i = 0; i < 1601; ++i) StepAndCompare(model, "A");
    // Bring the state to just below 1 with steps of chosen length, then stop the wheel.
    while (State("A") < 0.95) StepAndCompare(model, "A", 0.5);
    ASSERT_LT(State("A"), 1.0);
    Key("A", OAPI_KEY_K);
    model.spinUp = false;
    const double start = State("A");
    // Until the rate has all but reached 0 every update moves the state on, past 1 and
    // unwrapped.
    for (int i = 0; i < 1600; ++i) {
        const double before = State("A");
        StepAndCompare(model, "A", 1.0);
        ASSERT_GT(State("A"), before) << "update " << i;
    }
    // About 1601 * 0.016 / 2 turns in all.
    EXPECT_GT(State("A"), start + 12.0);
}

TEST_F(WheelTest, StopDuringSpinUpSpinsDownFromTheRateReached) {
    Create("A");
    WheelModel model;
    Key("A", OAPI_KEY_K);
    model.spinUp = true;
    for (int i = 0; i < 3; ++i) StepAndCompare(model, "A");
    Key("A", OAPI_KEY_K);
    model.spinUp = false;
    for (int i = 0; i < 6; ++i) StepAndCompare(model, "A");
    // 3 steps up, 3 down to 0, then one below 0 where it stays.
    EXPECT_NEAR(model.rate, -0.00001, 1e-15);
}

TEST_F(WheelTest, TwoShipsShareOneWheelTwiceAsFast) {
    Create("A");
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    const std::string welcomeB = HudLine("B");
    ASSERT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Initiating Crew Module Rotation");
    EXPECT_EQ(HudLine("B"), welcomeB);
    WheelModel model;
    model.spinUp = true;
    // Each step runs the update twice: once in A's post-step, then once in B's.
    for (int i = 0; i < 801; ++i) {
        Step(1, kDt);
        const double afterA = model.Update(kDt);
        const double afterB = model.Update(kDt);
        ASSERT_EQ(State("A"), afterA);
        ASSERT_EQ(State("B"), afterB);
    }
    // 1601 updates in 801 steps: full rate in half the steps.
    EXPECT_GE(model.rate, 0.016);
    // The wheel of both stops by K on B; the message is B's alone.
    const std::string lineA = HudLine("A");
    ASSERT_EQ(Key("B", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("B"), "Stopping Crew Module Rotation");
    EXPECT_EQ(HudLine("A"), lineA);
    model.spinUp = false;
    for (int i = 0; i < 5; ++i) {
        Step(1, kDt);
        const double afterA = model.Update(kDt);
        const double afterB = model.Update(kDt);
        ASSERT_EQ(State("A"), afterA);
        ASSERT_EQ(State("B"), afterB);
    }
}

TEST_F(WheelTest, WheelStateOutlivesTheVesselsOfTheModule) {
    Create("A");
    Key("A", OAPI_KEY_K);
    WheelModel model;
    model.spinUp = true;
    for (int i = 0; i < 10; ++i) StepAndCompare(model, "A");
    ASSERT_TRUE(world->Delete("A"));
    // A vessel built later drives the same wheel on: it is still spinning up.
    Create("C");
    StepAndCompare(model, "C");
    EXPECT_GT(model.rate, 10 * 0.00001);
}

}  // namespace
