// Roster operations through the ways members come and go: enrolment, boarding crew vessels and
// EVA. The empty mass and the published free seats follow every change, and every member that
// comes aboard, whatever figures it brings, comes back from the vessel's own scenario.
#include <string>
#include <vector>

#include "tests/support/CrewFixture.h"

namespace {

using testsupport::CrewFixture;
using testsupport::DefaultCrewLines;

// Airlock 0's box centre in the ship's frame, metres.
const VECTOR3 kInsideAirlock0 = {81, -64, 1230};

class RosterTest : public CrewFixture {
  protected:
    // A crew vessel standing in airlock 0 of ship, carrying the identity point (age, pulse,
    // weight) as the last of its two points to a parent.
    void CrewVesselInAirlock(const std::string& name, const std::string& ship, double age,
                             double pulse, double weight) {
        ASSERT_NE(world->Create(name, "UMmu"), nullptr) << name;
        VESSEL* v = Vessel(name);
        ASSERT_NE(v, nullptr);
        const VECTOR3 zero = {0, 0, 0};
        ASSERT_NE(v->CreateAttachment(true, zero, zero, zero, "walk"), nullptr);
        ASSERT_NE(v->CreateAttachment(true, {age, pulse, weight}, zero, zero, "U-Mm"), nullptr);
        ASSERT_TRUE(world->Place(name, kInsideAirlock0, ship));
    }
    // Steps until the vessel of that name is gone (taken aboard), at most 3 simulated seconds.
    bool StepUntilGone(const std::string& name) {
        for (int i = 0; i < 150 && Record(name) != nullptr; ++i) Step();
        return Record(name) == nullptr;
    }
};

TEST_F(RosterTest, EnrolledMemberJoinsAtTheEndWithMassAndSeats) {
    Create("H");
    Enrol("H", "Mara Quell", "29", "Sci");
    std::vector<std::string> expected = DefaultCrewLines();
    expected.push_back("UMMUCREW Sci-Mara_Quell-29-70-70");
    EXPECT_EQ(CrewLines("H"), expected);
    EXPECT_EQ(EmptyMass("H"), 1e8 + 70.0);
    EXPECT_EQ(Presence("H").freeSeats, 95.0);
}

TEST_F(RosterTest, FullVesselRefusesAndNothingChanges) {
    std::vector<std::string> lines = testsupport::CrewOfCount();
    lines.insert(lines.begin(), "STATUS Orbiting Earth");
    ASSERT_EQ(LoadText(testsupport::ShipScenario("Full", lines)), 1);
    const std::vector<std::string> before = CrewLines("Full");
    ASSERT_EQ(before.size(), 100u);
    const double mass = EmptyMass("Full");
    Enrol("Full", "One More", "30", "Pax");
    EXPECT_EQ(HudLine("Full"), "ERROR: Crew not added (vessel full?)");
    EXPECT_EQ(CrewLines("Full"), before);
    EXPECT_EQ(EmptyMass("Full"), mass);
    EXPECT_EQ(Presence("Full").freeSeats, 0.0);
}

TEST_F(RosterTest, EvaTakesTheLastMemberIntoTheFreedSlot) {
    Create("H");
    ASSERT_EQ(Key("H", OAPI_KEY_2), 1);  // slot 1: Ensign Vasko
    ASSERT_EQ(Key("H", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("H"), "EVA OK - Ensign Vasko left the ship");
    const std::vector<std::string> expected = {"UMMUCREW Capt-Oren_Thale-41-65-74",
                                               "UMMUCREW -Lieutenant_Dorran-39-70-45",
                                               "UMMUCREW Doc-Doctor_Lissen-36-70-45"};
    EXPECT_EQ(CrewLines("H"), expected);
    EXPECT_EQ(EmptyMass("H"), 1e8 - 55.0);
    EXPECT_EQ(Presence("H").freeSeats, 97.0);
}

// Crew vessels bring figures from outside; the roster holds them to what a crew line can carry
// (age 1..140, pulse 1..180, weight 5..300), so a save and reload gives each member back.
TEST_F(RosterTest, BoardingMembersWithFiguresBeyondEveryLimitComeBackFromTheScenario) {
    Create("H");
    struct Case {
        const char* vessel;
        double age, pulse, weight;
        const char* savedAs;
        double heldWeight;  // kg, as the roster holds it
    };
    const Case cases[] = {
        {"UMmu_Low", 0, 0, 2, "UMMUCREW -Low-1-1-5", 5},
        {"UMmu_Negative", -5, -5, -5, "UMMUCREW -Negative-1-1-5", 5},
        {"UMmu_High", 200, 300, 400, "UMMUCREW -High-140-180-300", 300},
        {"UMmu_Edge", 140, 180, 300, "UMMUCREW -Edge-140-180-300", 300},
        {"UMmu_Fraction", 41.9, 60.9, 80.9, "UMMUCREW -Fraction-41-60-80", 80},
    };
    std::vector<std::string> expected = DefaultCrewLines();
    double mass = 1e8;  // the default crew is part of it
    for (const Case& c : cases) {
        CrewVesselInAirlock(c.vessel, "H", c.age, c.pulse, c.weight);
        ASSERT_TRUE(StepUntilGone(c.vessel)) << c.vessel;
        expected.push_back(c.savedAs);
        EXPECT_EQ(CrewLines("H"), expected) << c.vessel;
        // The mass grows by the weight the roster holds, not by the one the vessel brought.
        mass += c.heldWeight;
        EXPECT_EQ(EmptyMass("H"), mass) << c.vessel;
    }
    EXPECT_EQ(Presence("H").freeSeats, 100.0 - static_cast<double>(expected.size()));
    SaveAndReload();
    EXPECT_EQ(CrewLines("H"), expected);
    EXPECT_EQ(EmptyMass("H"), mass);
}

}  // namespace
