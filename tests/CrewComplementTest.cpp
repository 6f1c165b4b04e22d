// The crew block of class setup: a new Halvorn has a ready crew manager, 100 seats, its default
// crew of four and the welcome text; without the crew add-on it has no crew at all.
#include "tests/support/CrewFixture.h"
#include "tests/support/WithoutCrewAddOn.h"

namespace {

using testsupport::CrewFixture;
using testsupport::DefaultCrewLines;

const char* const kWelcome =
    "Welcome aboard! E=EVA   1,2=Previous/Next Crew Member   Shift+1,2=Previous/Next Airlock   "
    "S=info   M=add crew   K=Start/Stop Crew Hab Wheel Rotation";

class CrewComplementTest : public CrewFixture {};

TEST_F(CrewComplementTest, NewVesselHasDefaultCrewSeatsAndWelcomeText) {
    Create("Halvorn1");
    EXPECT_EQ(CrewLines("Halvorn1"), DefaultCrewLines());
    // The default crew is part of the 1e8 kg that class setup leaves.
    EXPECT_EQ(EmptyMass("Halvorn1"), 1e8);
    // The welcome text stands whole, as one text, on the status line (x 5, y 15 * (720 / 60)).
    const std::vector<hostsim::HudText> hud = Hud("Halvorn1");
    ASSERT_EQ(hud.size(), 1u);
    EXPECT_EQ(hud[0].x, 5);
    EXPECT_EQ(hud[0].y, 180);
    EXPECT_EQ(hud[0].text, kWelcome);

    // 100 seats, four taken; airlock 0 published with its door open.
    const testsupport::PresenceView p = Presence("Halvorn1");
    ASSERT_TRUE(p.present);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.freeSeats, 96.0);
    EXPECT_EQ(p.secondFigure, 0.0);
    EXPECT_EQ(p.door, 1.0);
    const double airlock0[6] = {79, 83, -66, -62, 1228, 1232};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.box[i], airlock0[i]) << i;
}

TEST_F(CrewComplementTest, RemovingTheDefaultCrewLeavesTheEmptyMassWithoutTheirWeights) {
    // Loading a block without crew lines takes the default crew off: their 219 kg were part of
    // the empty mass.
    ASSERT_EQ(LoadText(testsupport::ShipScenario("Empty", {"STATUS Orbiting Earth"})), 1);
    EXPECT_TRUE(CrewLines("Empty").empty());
    EXPECT_EQ(EmptyMass("Empty"), 1e8 - 219.0);
    EXPECT_EQ(Presence("Empty").freeSeats, 100.0);
}

class CrewComplementWithoutAddOnTest : public testsupport::WithoutCrewAddOn<CrewFixture> {};

TEST_F(CrewComplementWithoutAddOnTest, VesselStartsWithoutCrewButWithWelcomeText) {
    Create("Lonely");
    EXPECT_TRUE(CrewLines("Lonely").empty());
    EXPECT_EQ(HudLine("Lonely"), kWelcome);
    EXPECT_EQ(EmptyMass("Lonely"), 1e8);
    EXPECT_FALSE(Presence("Lonely").present);
    Step();
    EXPECT_EQ(Debug(), "Halvorn ERROR UMMU 2.0 not properly initialised in your code.");
}

}  // namespace
