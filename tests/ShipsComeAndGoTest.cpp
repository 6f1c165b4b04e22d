// Ships that come and go: the crew link of a destroyed ship is given back, so crew features
// never turn off while fewer than 100 ships live at once, however many have been made. A ship
// that gets no link keeps its crew lines all the same.
#include "tests/support/CrewFixture.h"

namespace {

class ShipsComeAndGoTest : public testsupport::CrewFixture {};

TEST_F(ShipsComeAndGoTest, LinksOfDestroyedShipsAreReused) {
    // 150 ships, made and deleted one after another, and 99 that stay.
    for (int i = 0; i < 150; ++i) {
        const std::string name = "Passing" + std::to_string(i);
        ASSERT_NE(Create(name), nullptr);
        ASSERT_TRUE(world->Delete(name));
    }
    for (int i = 0; i < 99; ++i) ASSERT_NE(Create("Staying" + std::to_string(i)), nullptr);
    // The 100th live ship, from a scenario, has its crew features and keeps its crew.
    ASSERT_EQ(LoadText(testsupport::ShipScenario("Hundredth", testsupport::DefaultCrewLines())), 1);
    Step();
    EXPECT_EQ(CrewLines("Hundredth"), testsupport::DefaultCrewLines());
    EXPECT_EQ(Debug().find("ERROR"), std::string::npos) << Debug();
    EXPECT_EQ(Key("Hundredth", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Hundredth"), "EVA OK - Oren Thale left the ship");

    // A 101st at once gets no link: its crew features are off, but its crew lines are kept
    // and saved again unchanged. Once a ship has gone, the next one has its link again.
    ASSERT_EQ(LoadText(testsupport::ShipScenario("Extra", testsupport::DefaultCrewLines())), 1);
    world->ClearDebugLine();
    Step();
    EXPECT_EQ(Debug(), "Halvorn ERROR UMMU crew features off: all 100 crew links are in use.");
    EXPECT_EQ(CrewLines("Extra"), testsupport::DefaultCrewLines());
    const std::string saved = world->ScenarioText();
    ASSERT_TRUE(world->Delete("Extra"));
    ASSERT_TRUE(world->Delete("Staying0"));
    Step();
    ASSERT_EQ(LoadText(testsupport::ShipScenario("Extra", testsupport::DefaultCrewLines())), 1);
    EXPECT_EQ(CrewLines("Extra"), testsupport::DefaultCrewLines());
    EXPECT_NE(saved.find("Extra:Halvorn"), std::string::npos);
}

}  // namespace
