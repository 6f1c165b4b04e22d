// The 24 airlocks and Shift+1 / Shift+2: which box the vessel publishes for each selection,
// the message, the range ends, and that the selection is not kept in the scenario.
#include <string>

#include "tests/support/CrewFixture.h"

namespace {

using testsupport::CrewFixture;
using testsupport::PresenceView;

// The airlock box of index i as the ship is built: 0-11 in one level of four rows along z and
// three columns along x; 12-23 in two levels of two rows and three columns; 4 m boxes.
void ExpectedBox(int i, double (&box)[6]) {
    double x = 0, y = 0, z = 0;  // minimum corner
    if (i < 12) {
        const double columns[3] = {79, 3, -73};
        x = columns[i % 3];
        y = -66;
        z = 1228 + 75 * (i / 3);
    } else {
        const int j = i - 12;
        const double columns[3] = {-67, -94, -121};
        x = columns[j % 3];
        y = j < 6 ? -117 : -164;
        z = (j % 6) < 3 ? 1595 : 1695;
    }
    const double b[6] = {x, x + 4, y, y + 4, z, z + 4};
    for (int k = 0; k < 6; ++k) box[k] = b[k];
}

class AirlockTest : public CrewFixture {
  protected:
    void ExpectAirlock(const std::string& vessel, int index, const std::string& what) {
        double box[6];
        ExpectedBox(index, box);
        const PresenceView p = Presence(vessel);
        ASSERT_TRUE(p.present) << what;
        EXPECT_EQ(p.count, 1) << what;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(p.box[k], box[k]) << what << " bound " << k;
        EXPECT_EQ(p.door, 1.0) << what;
        EXPECT_EQ(p.freeSeats, 96.0) << what;
    }
    std::string DockMessage(int shown) {
        return "Active dock number changed to: " + std::to_string(shown);
    }
};

TEST_F(AirlockTest, ShiftTwoWalksThroughAllAirlocksAndStopsAtTheLast) {
    Create("H");
    ExpectAirlock("H", 0, "class setup");
    for (int i = 1; i <= 23; ++i) {
        ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
        EXPECT_EQ(HudLine("H"), DockMessage(i + 1));
        ExpectAirlock("H", i, "airlock " + std::to_string(i));
    }
    // At the last airlock the key still posts, defines it again and opens its door.
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModRShift), 1);
    EXPECT_EQ(HudLine("H"), DockMessage(24));
    ExpectAirlock("H", 23, "past the last");
}

TEST_F(AirlockTest, ShiftOneGoesBackAndStopsAtTheFirst) {
    Create("H");
    ASSERT_EQ(Key("H", OAPI_KEY_1, hostsim::kModShift), 1);
    EXPECT_EQ(HudLine("H"), DockMessage(1));
    ExpectAirlock("H", 0, "before the first");

    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    ASSERT_EQ(Key("H", OAPI_KEY_1, hostsim::kModRShift), 1);
    EXPECT_EQ(HudLine("H"), DockMessage(2));
    ExpectAirlock("H", 1, "back one");
}

TEST_F(AirlockTest, ControlWithTheAirlockKeysDoesNothing) {
    Create("H");
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    const std::string line = HudLine("H");
    EXPECT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift | hostsim::kModCtrl), 0);
    EXPECT_EQ(Key("H", OAPI_KEY_1, hostsim::kModShift | hostsim::kModRCtrl), 0);
    EXPECT_EQ(KeyUp("H", OAPI_KEY_2, hostsim::kModShift), 0);
    EXPECT_EQ(HudLine("H"), line);
    ExpectAirlock("H", 1, "after the refused keys");
}

TEST_F(AirlockTest, SelectionIsNotKeptInTheScenario) {
    Create("H");
    for (int i = 0; i < 7; ++i) ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    ExpectAirlock("H", 7, "before saving");
    SaveAndReload();
    ExpectAirlock("H", 0, "after loading");
}

}  // namespace
