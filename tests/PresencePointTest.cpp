// The "UMmu" presence point that a Halvorn publishes for other vessels: its kind and wire
// format after class setup, after an airlock change and after loading, and that no two
// vessels ever publish through one crew link.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CrewFixture.h"
#include "tests/support/WithoutCrewAddOn.h"

namespace {

using testsupport::CrewFixture;
using testsupport::PresenceView;

void ExpectBox(const PresenceView& p, const double (&box)[6], const std::string& what) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.box[i], box[i]) << what << " bound " << i;
}

const double kAirlock0[6] = {79, 83, -66, -62, 1228, 1232};
const double kAirlock1[6] = {3, 7, -66, -62, 1228, 1232};

class PresencePointTest : public CrewFixture {};

TEST_F(PresencePointTest, ClassSetupPublishesOnePointForChildren) {
    Create("H");
    const hostsim::VesselRecord* v = Record("H");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->parentPoints.empty());
    ASSERT_EQ(v->childPoints.size(), 1u);
    const hostsim::AttachmentRecord& point = *v->childPoints[0];
    EXPECT_EQ(point.id, "UMmu");
    EXPECT_FALSE(point.toParent);
    EXPECT_FALSE(point.loose);
    const PresenceView p = Presence("H");
    ExpectBox(p, kAirlock0, "class setup");
    EXPECT_EQ(p.door, 1.0);
    EXPECT_EQ(p.secondFigure, 0.0);  // the roster changed after the point was made
    EXPECT_EQ(p.freeSeats, 96.0);
}

TEST_F(PresencePointTest, AirlockChangeMovesTheSamePoint) {
    Create("H");
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    const PresenceView p = Presence("H");
    EXPECT_EQ(p.count, 1);
    ExpectBox(p, kAirlock1, "after Shift+2");
    EXPECT_EQ(p.door, 1.0);
    EXPECT_EQ(p.freeSeats, 96.0);
}

TEST_F(PresencePointTest, LoadingPublishesTheLoadedRoster) {
    ASSERT_EQ(LoadText(testsupport::ShipScenario(
                  "Loaded", {"STATUS Orbiting Earth", "UMMUCREW Capt-Ada_Kern-40-70-80",
                             "UMMUCREW -Bo_Lind-30-60-70", "RPOS 0 0 0"})),
              1);
    const PresenceView p = Presence("Loaded");
    EXPECT_EQ(p.count, 1);
    ExpectBox(p, kAirlock0, "after loading");
    EXPECT_EQ(p.door, 1.0);
    EXPECT_EQ(p.secondFigure, 0.0);
    EXPECT_EQ(p.freeSeats, 98.0);
}

TEST_F(PresencePointTest, VesselBeyondTheHundredthGetsNoLinkAndSharesNone) {
    for (int i = 1; i <= 100; ++i) Create("Ship" + std::to_string(i));
    Create("Ship101");
    // The 101st vessel starts with its crew features off and says so.
    EXPECT_FALSE(Presence("Ship101").present);
    EXPECT_TRUE(CrewLines("Ship101").empty());
    Step();
    EXPECT_EQ(Debug(), "Halvorn ERROR UMMU crew features off: all 100 crew links are in use.");

    // The 100th keeps its own link: its keys move its own point, and the 101st's keys reach
    // nobody's point.
    ASSERT_EQ(Key("Ship101", OAPI_KEY_2, hostsim::kModShift), 1);
    EXPECT_FALSE(Presence("Ship101").present);
    ExpectBox(Presence("Ship100"), kAirlock0, "Ship100 after Ship101's Shift+2");
    ASSERT_EQ(Key("Ship100", OAPI_KEY_2, hostsim::kModShift), 1);
    ExpectBox(Presence("Ship100"), kAirlock1, "Ship100 after its own Shift+2");
    EXPECT_FALSE(Presence("Ship101").present);
    EXPECT_EQ(CrewLines("Ship100"), testsupport::DefaultCrewLines());
}

class PresencePointAddOnLateTest : public testsupport::WithoutCrewAddOn<CrewFixture> {};

TEST_F(PresencePointAddOnLateTest, VesselThatFailedToStartCannotReachTheNextVesselsPoint) {
    Create("Failed");
    ASSERT_TRUE(world->WriteFile(testsupport::kCrewAddOnLibrary, "stand-in"));
    Create("Started");
    ExpectBox(Presence("Started"), kAirlock0, "Started");

    ASSERT_EQ(Key("Failed", OAPI_KEY_2, hostsim::kModShift), 1);
    EXPECT_FALSE(Presence("Failed").present);
    ExpectBox(Presence("Started"), kAirlock0, "Started after Failed's Shift+2");
    EXPECT_EQ(Presence("Started").count, 1);
    Step();
    EXPECT_EQ(Debug(), "Halvorn ERROR UMMU 2.0 not properly initialised in your code.");
}

}  // namespace

// Reading the presence point of a docked vessel: the sending ship reads the first "UMmu"
// point for children of the vessel at its selected airlock's port, and its free-seat figure,
// a 64-bit float from outside, has a defined meaning whatever it holds.
class DockedPresencePointTest : public CrewFixture {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(testsupport::WriteDockableClass(folder, "Dockee", "0 0 0 0 1 0 0 0 1"));
    }
    // A fresh ship docked at airlock 0 to a vessel carrying the given points for children;
    // returns the message of the E key.
    std::string SendWith(const std::vector<std::pair<std::string, VECTOR3>>& points) {
        world->Clear();
        Create("Ship");
        Create("Mate", "Dockee", {0, 0, 5000});
        VESSEL* mate = Vessel("Mate");
        EXPECT_NE(mate, nullptr);
        if (mate == nullptr) return "";
        const VECTOR3 zero = {0, 0, 0};
        for (const auto& point : points) {
            EXPECT_NE(mate->CreateAttachment(false, zero, zero, point.second, point.first.c_str()),
                      nullptr);
        }
        EXPECT_TRUE(world->Dock("Ship", 0, "Mate", 0));
        EXPECT_EQ(Key("Ship", OAPI_KEY_E), 1);
        return HudLine("Ship");
    }
};

const char* const kNoCrewSystem = "Error, docked ship do not use UMmu 2.0, ask author to add it";
const char* const kFull = "Error, docked ship is already full transfer failed";
const char* const kDoorClosed = "Error, docked ship's airlock is closed, unable to transfer";

TEST_F(DockedPresencePointTest, FreeSeatFigureFromOutsideHasADefinedMeaning) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double figure;
        const char* message;  // with the docked vessel's door closed
    };
    const Case cases[] = {
        {2.9, kDoorClosed},
        {1.0, kDoorClosed},
        {0.0, kFull},
        {-0.5, kFull},
        {0.99, kFull},
        {-1.0, kNoCrewSystem},
        {std::nan(""), kNoCrewSystem},
        {inf, kDoorClosed},
        {-inf, kNoCrewSystem},
        {1e300, kDoorClosed},
        {-1e300, kNoCrewSystem},
        {4294967296.0, kDoorClosed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendWith({{"UMmu", {0.0, 0.0, c.figure}}}), c.message) << c.figure;
        EXPECT_EQ(CrewLines("Ship").size(), 4u) << c.figure;  // nobody left
    }
}

TEST_F(DockedPresencePointTest, OnlyAnExactIdentifierIsAPresencePoint) {
    // The first exact "UMmu" point counts, whatever comes before it.
    EXPECT_EQ(SendWith({{"UMmuX", {1, 0, 0}}, {"UMmu", {0, 0, 0}}}), kFull);
    EXPECT_EQ(SendWith({{"UMmu", {0, 0, 0}}, {"UMmu", {1, 0, 5}}}), kFull);
    EXPECT_EQ(SendWith({{"ummu", {1, 0, 5}}}), kNoCrewSystem);
    EXPECT_EQ(SendWith({{"UMm", {1, 0, 5}}}), kNoCrewSystem);
    EXPECT_EQ(SendWith({}), kNoCrewSystem);
    // A closed door still shows its free seats to this reading.
    EXPECT_EQ(SendWith({{"UMmu", {0, 0, 0}}}), kFull);
}

TEST_F(PresencePointTest, PointTheHostDidNotHandBackIsMadeByTheNextDefinition) {
    world->FailCall("CreateAttachment", 1);
    Create("H");
    EXPECT_EQ(world->FaultsFired("CreateAttachment"), 1);
    EXPECT_FALSE(Presence("H").present);
    EXPECT_EQ(CrewLines("H"), testsupport::DefaultCrewLines());  // the manager is ready

    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    const PresenceView p = Presence("H");
    EXPECT_EQ(p.count, 1);
    ExpectBox(p, kAirlock1, "made by Shift+2");
    EXPECT_EQ(p.door, 1.0);
    EXPECT_EQ(p.secondFigure, 1000.0);  // no roster change since the point was made
    EXPECT_EQ(p.freeSeats, 96.0);
}

TEST_F(PresencePointTest, VesselWithoutInterfaceStartsWithCrewFeaturesOff) {
    world->FailCall("oapiGetVesselInterface", 1);
    Create("H");
    EXPECT_EQ(world->FaultsFired("oapiGetVesselInterface"), 1);
    EXPECT_FALSE(Presence("H").present);
    EXPECT_TRUE(CrewLines("H").empty());
    Step();
    EXPECT_EQ(Debug(), "Halvorn ERROR UMMU 2.0 not properly initialised in your code.");
    // The entry it could not use goes to the next vessel, which starts normally.
    Create("Next");
    EXPECT_EQ(CrewLines("Next"), testsupport::DefaultCrewLines());
    ExpectBox(Presence("Next"), kAirlock0, "Next");
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    ExpectBox(Presence("Next"), kAirlock0, "Next after H's Shift+2");
}
