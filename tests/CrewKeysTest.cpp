// The key callback as a whole and the crew keys 1, 2, E and S: which key with which modifiers
// is consumed, the selection and head-count messages, and the harmless keys of a crew system
// that is not ready.
#include "tests/support/MovementFixture.h"
#include "tests/support/WithoutCrewAddOn.h"

namespace {

using hostsim::kModCtrl;
using hostsim::kModNone;
using hostsim::kModRCtrl;
using hostsim::kModRShift;
using hostsim::kModShift;

class CrewKeysTest : public testsupport::MovementFixture {};

struct Key2Line {
    DWORD key;
    const char* line;
};

std::string Selection(int slot, const std::string& function, const std::string& name, int age) {
    return "Slot " + std::to_string(slot) + " " + function + " \"" + name + "\" aged " +
           std::to_string(age) + " Selected for EVA or Transfer, please press \"E\" to EVA";
}

// Each key with each set of modifiers: consumed or not, and whether the line changed. Keys
// that are not consumed change nothing, and no key-up is ever consumed.
TEST_F(CrewKeysTest, ModifierRulesDecideWhatEachKeyDoes) {
    struct Case {
        DWORD key;
        unsigned mods;
        int result;
    };
    const Case cases[] = {
        {OAPI_KEY_1, kModNone, 1},
        {OAPI_KEY_1, kModShift, 1},
        {OAPI_KEY_1, kModRShift, 1},
        {OAPI_KEY_1, kModCtrl, 0},
        {OAPI_KEY_1, kModShift | kModCtrl, 0},
        {OAPI_KEY_2, kModNone, 1},
        {OAPI_KEY_2, kModShift, 1},
        {OAPI_KEY_2, kModRCtrl, 0},
        {OAPI_KEY_2, kModRShift | kModRCtrl, 0},
        {OAPI_KEY_E, kModShift, 0},
        {OAPI_KEY_E, kModRCtrl, 0},
        {OAPI_KEY_S, kModNone, 1},
        {OAPI_KEY_S, kModShift, 1},
        {OAPI_KEY_S, kModCtrl | kModRShift, 1},
        {OAPI_KEY_K, kModCtrl, 0},
        {OAPI_KEY_M, kModShift, 0},
        {30, kModNone, 0},
        {OAPI_KEY_E, kModNone, 1},
    };
    Create("Ship");
    for (const Case& c : cases) {
        const std::string before = HudLine("Ship");
        EXPECT_EQ(KeyUp("Ship", c.key, c.mods), 0) << c.key << " " << c.mods;
        EXPECT_EQ(HudLine("Ship"), before);
        EXPECT_EQ(Key("Ship", c.key, c.mods), c.result) << c.key << " " << c.mods;
        if (c.result == 0) {
            EXPECT_EQ(HudLine("Ship"), before) << c.key << " " << c.mods;
        }
    }
    // Only the last E went through.
    EXPECT_EQ(CrewVessels().size(), 1u);
}

TEST_F(CrewKeysTest, OneAndTwoWalkTheRosterWithinItsEnds) {
    Create("Ship");
    struct Press {
        DWORD key;
        std::string line;
    };
    const Press presses[] = {
        {OAPI_KEY_1, Selection(0, "Capt", "Oren Thale", 41)},
        {OAPI_KEY_2, Selection(1, "", "Ensign Vasko", 27)},  // no function: two blanks
        {OAPI_KEY_2, Selection(2, "Doc", "Doctor Lissen", 36)},
        {OAPI_KEY_2, Selection(3, "", "Lieutenant Dorran", 39)},
        {OAPI_KEY_2, Selection(3, "", "Lieutenant Dorran", 39)},
        {OAPI_KEY_1, Selection(2, "Doc", "Doctor Lissen", 36)},
    };
    for (const Press& p : presses) {
        EXPECT_EQ(Key("Ship", p.key), 1);
        EXPECT_EQ(HudLine("Ship"), p.line);
    }
    EXPECT_EQ(HudLine("Ship").compare(0, 8, "Slot 2 D"), 0);
}

TEST_F(CrewKeysTest, HeadCountNamesTheShip) {
    Create("Relay-2");
    EXPECT_EQ(Key("Relay-2", OAPI_KEY_S), 1);
    EXPECT_EQ(HudLine("Relay-2"), "4 souls aboard ship Relay-2");
    // A name longer than the line is cut at the line's end.
    const std::string longName(300, 'L');
    Create(longName, "Halvorn", VECTOR3{0, 0, 9000});
    EXPECT_EQ(Key(longName, OAPI_KEY_S), 1);
    const std::string line = HudLine(longName);
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.compare(0, 20, "4 souls aboard ship "), 0);
}

TEST_F(CrewKeysTest, NobodyAboardKeysSaySo) {
    LoadShips({{"Empty", {}}});
    const Key2Line cases[] = {{OAPI_KEY_1, "Sorry no one aboard unable to select"},
                              {OAPI_KEY_2, "Sorry no one aboard unable to select"},
                              {OAPI_KEY_E, "Error, no one on board, unable to EVA"},
                              {OAPI_KEY_S, "0 souls aboard ship Empty"}};
    for (const Key2Line& c : cases) {
        EXPECT_EQ(Key("Empty", c.key), 1);
        EXPECT_EQ(HudLine("Empty"), c.line);
    }
}

// Without the crew add-on the crew manager is never ready: the crew keys are harmless and the
// setup notice is written on every step.
class CrewKeysWithoutAddOnTest : public testsupport::WithoutCrewAddOn<CrewKeysTest> {};

TEST_F(CrewKeysWithoutAddOnTest, CrewKeysAreHarmlessAndTheNoticeIsWrittenEveryStep) {
    Create("Ship");
    const Key2Line cases[] = {{OAPI_KEY_1, "Sorry no one aboard unable to select"},
                              {OAPI_KEY_2, "Sorry no one aboard unable to select"},
                              {OAPI_KEY_E, "Misc error with UMMU install it again"},
                              {OAPI_KEY_S, "0 souls aboard ship Ship"}};
    for (const Key2Line& c : cases) {
        EXPECT_EQ(Key("Ship", c.key), 1);
        EXPECT_EQ(HudLine("Ship"), c.line);
    }
    for (int i = 0; i < 3; ++i) {
        world->ClearDebugLine();
        Step();
        EXPECT_EQ(Debug(), "Halvorn ERROR UMMU 2.0 not properly initialised in your code.");
    }
}

}  // namespace

namespace {

// With an outdated crew add-on the setup notice runs for 20 s; it is written on every step,
// the step of an arrival notice included.
class CrewKeysOutdatedAddOnTest : public CrewKeysTest {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(folder.Write("Meshes/UMmu/ver.dtf", "1.5\n"));
    }
};

TEST_F(CrewKeysOutdatedAddOnTest, SetupNoticeIsWrittenOnTheStepOfAnArrival) {
    Create("Ship");
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    PlaceIn("UMmu_Capt-Oren_Thale", VECTOR3{81, -64, 1240}, "Ship");
    Step(25);
    PlaceIn("UMmu_Capt-Oren_Thale", testsupport::kEva0, "Ship");
    bool arrived = false;
    for (int i = 0; i < 50 && !arrived; ++i) {
        world->ClearDebugLine();
        Step();
        arrived = Record("UMmu_Capt-Oren_Thale") == nullptr;
        EXPECT_FALSE(Debug().empty()) << "step " << i;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(HudLine("Ship"), "Capt \"Oren Thale\" aged 41 entered into our ship");
}

}  // namespace
