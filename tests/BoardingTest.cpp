// Boarding through the airlock: a crew vessel that walks into the selected airlock's box is
// taken aboard by the scan; one that has just left stays outside until it has walked out;
// nothing is deleted that the roster cannot take.
#include <cmath>
#include <limits>

#include "tests/support/MovementFixture.h"

namespace {

using testsupport::kCentre0;
using testsupport::kEva0;

class BoardingTest : public testsupport::MovementFixture {
  protected:
    // Half a second of steps: at least one scan of every vessel.
    void Scan() { Step(25, 0.02); }

    // A crew vessel placed in the ship's frame.
    void CrewVesselAt(const std::string& name, const VECTOR3& p, const std::string& ship = "Ship") {
        ASSERT_NE(Create(name, "UMmu", VECTOR3{0, 9000, 0}), nullptr);
        PlaceIn(name, p, ship);
    }
};

TEST_F(BoardingTest, MemberWhoJustLeftStaysOutsideUntilWalkingBackIn) {
    Create("Ship");
    const double mass = EmptyMass("Ship");
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    ASSERT_TRUE(world->SetFocus("UMmu_Capt-Oren_Thale"));
    // The EVA position is inside the box: the member stays out for as long as they stand there.
    Step(100, 0.02);
    ASSERT_NE(Record("UMmu_Capt-Oren_Thale"), nullptr);
    EXPECT_EQ(Aboard("Ship").size(), 3u);
    EXPECT_EQ(HudLine("Ship"), "EVA OK - Oren Thale left the ship");

    PlaceIn("UMmu_Capt-Oren_Thale", VECTOR3{81, -64, 1240}, "Ship");  // out of the box
    Scan();
    ASSERT_NE(Record("UMmu_Capt-Oren_Thale"), nullptr);
    PlaceIn("UMmu_Capt-Oren_Thale", kEva0, "Ship");  // and back in
    Scan();
    EXPECT_EQ(Record("UMmu_Capt-Oren_Thale"), nullptr);
    EXPECT_EQ(HudLine("Ship"), "Capt \"Oren Thale\" aged 41 entered into our ship");
    EXPECT_EQ(world->FocusName(), "Ship");
    EXPECT_EQ(CrewLines("Ship").back(), "UMMUCREW Capt-Oren_Thale-41-65-74");
    EXPECT_NEAR(EmptyMass("Ship"), mass, 1e-6);
    EXPECT_EQ(Presence("Ship").freeSeats, 96);
}

// A scan that cannot look at the member, or cannot walk the whole list, does not take that for
// having walked out: the member who just left still stays outside.
TEST_F(BoardingTest, MemberWhoJustLeftStaysOutsideWhileLookupsFail) {
    for (const char* call :
         {"oapiGetVesselByIndex", "oapiGetVesselInterface", "GetAttachmentHandle"}) {
        RestartWorld();
        Create("Ship");
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        world->FailCall(call, 2);
        Step(100, 0.02);
        EXPECT_GT(world->FaultsFired(call), 0) << call;
        EXPECT_NE(Record("UMmu_Capt-Oren_Thale"), nullptr) << call;
        EXPECT_EQ(Aboard("Ship").size(), 3u) << call;
    }
}

// The box is open: a crew vessel on a face is outside, one a millimetre inside is taken.
TEST_F(BoardingTest, BoxFacesAreOutsideAndAMillimetreInsideIsIn) {
    struct Face {
        int axis;  // 0 x, 1 y, 2 z
        double bound;
        double inward;  // +1 or -1
    };
    const Face faces[] = {{0, 79, 1},   {0, 83, -1},  {1, -66, 1},
                          {1, -62, -1}, {2, 1228, 1}, {2, 1232, -1}};
    Create("Ship");
    int n = 0;
    for (const Face& f : faces) {
        const std::string name = "UMmu_Sci-Visitor_" + std::to_string(++n);
        VECTOR3 p = kCentre0;
        double* c = f.axis == 0 ? &p.x : f.axis == 1 ? &p.y : &p.z;
        *c = f.bound;
        CrewVesselAt(name, p);
        Scan();
        EXPECT_NE(Record(name), nullptr) << "on face " << n;
        *c = f.bound + f.inward * 0.001;
        PlaceIn(name, p, "Ship");
        Scan();
        EXPECT_EQ(Record(name), nullptr) << "inside face " << n;
    }
    EXPECT_EQ(Aboard("Ship").size(), 10u);
}

// A full ship leaves the crew vessel where it is; once a seat is free it comes aboard.
TEST_F(BoardingTest, FullShipLeavesTheCrewVesselOutside) {
    LoadShips({{"Ship", testsupport::CrewOfCount()}});
    ASSERT_EQ(Aboard("Ship").size(), 100u);
    CrewVesselAt("UMmu_Doc-Late_Comer", kCentre0);
    Scan();
    EXPECT_NE(Record("UMmu_Doc-Late_Comer"), nullptr);
    EXPECT_EQ(Aboard("Ship").size(), 100u);

    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // Crew 0 leaves and frees a seat
    ASSERT_EQ(HudLine("Ship"), "EVA OK - Crew 0 left the ship");
    Scan();
    EXPECT_EQ(Record("UMmu_Doc-Late_Comer"), nullptr);
    EXPECT_NE(Record("UMmu_Crew_0"), nullptr);  // just left: still outside
    EXPECT_EQ(HudLine("Ship"), "Doc \"Late Comer\" aged 41 entered into our ship");
    EXPECT_EQ(Aboard("Ship").size(), 100u);
}

// A transfer vessel addressed to another ship, earlier in the host's list, hides nothing.
TEST_F(BoardingTest, ForeignTransferVesselIsPassedOver) {
    Create("UMmuTElsewhere", "UMmu", VECTOR3{0, 7000, 0});
    Create("Ship");
    CrewVesselAt("UMmu_Sec-Kai_Moor", kCentre0);
    Scan();
    EXPECT_EQ(Record("UMmu_Sec-Kai_Moor"), nullptr);
    EXPECT_NE(Record("UMmuTElsewhere"), nullptr);
    EXPECT_EQ(HudLine("Ship"), "Sec \"Kai Moor\" aged 41 entered into our ship");
}

// Figures on another vessel's identity point may be anything: the roster's ranges decide for
// numbers, and a figure that is not a number (as a read the host does not answer leaves it) keeps
// the member outside, with their vessel, rather than aboard with made-up figures.
TEST_F(BoardingTest, IdentityFiguresFromThePointAreReadBounded) {
    struct Case {
        VECTOR3 figures;
        const char* line;  // null: the member stays outside
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{nan, 1e300, -1e300}, nullptr},
        {{inf, -inf, nan}, nullptr},
        {{1e300, -1e300, 1e9}, "UMMUCREW -Odd_Figures-140-1-300"},
        {{33.9, 71.99, 80.5}, "UMMUCREW -Odd_Figures-33-71-80"},
    };
    for (const Case& c : cases) {
        RestartWorld();
        LoadShips({{"Ship", {}}});
        CrewVesselAt("UMmu_Odd_Figures", VECTOR3{95, 0, 0});
        Record("UMmu_Odd_Figures")->parentPoints.back()->pos = c.figures;
        PlaceIn("UMmu_Odd_Figures", kCentre0, "Ship");
        Scan();
        if (c.line == nullptr) {
            EXPECT_TRUE(CrewLines("Ship").empty());
            EXPECT_NE(Record("UMmu_Odd_Figures"), nullptr);
            continue;
        }
        EXPECT_EQ(CrewLines("Ship"), std::vector<std::string>{c.line});
    }
}

// A number added at EVA becomes part of the name; the function is what precedes the hyphen.
TEST_F(BoardingTest, CrewVesselNameGivesFunctionAndName) {
    struct Case {
        const char* vessel;
        const char* line;
    };
    const Case cases[] = {
        {"UMmu_Capt-Oren_Thale1", "UMMUCREW Capt-Oren_Thale1-41-65-70"},
        {"UMmu_Oren_Thale", "UMMUCREW -Oren_Thale-41-65-70"},
        // Without the crew add-on's prefix the name is kept whole.
        {"Sam_Peterson", "UMMUCREW -Sam_Peterson-41-65-70"},
        {"UMmuXAna_Berg", "UMMUCREW -UMmuXAna_Berg-41-65-70"},
    };
    for (const Case& c : cases) {
        RestartWorld();
        root.Remove(testsupport::kEvaFile);
        LoadShips({{"Ship", {}}});
        CrewVesselAt(c.vessel, kCentre0);
        Scan();
        EXPECT_EQ(Record(c.vessel), nullptr) << c.vessel;
        EXPECT_EQ(CrewLines("Ship"), std::vector<std::string>{c.line}) << c.vessel;
    }
}

// When the host does not delete the crew vessel, the member stays outside and comes aboard
// once, on a later scan.
TEST_F(BoardingTest, FailedDeletionLeavesTheMemberOutside) {
    LoadShips({{"Ship", {}}});
    CrewVesselAt("UMmu_Tech-Ivo_Rask", kCentre0);
    world->FailCall("oapiDeleteVessel", 1);
    for (int i = 0; i < 100 && world->FaultsFired("oapiDeleteVessel") == 0; ++i) Step();
    ASSERT_EQ(world->FaultsFired("oapiDeleteVessel"), 1);
    EXPECT_NE(Record("UMmu_Tech-Ivo_Rask"), nullptr);
    EXPECT_TRUE(CrewLines("Ship").empty());
    Scan();
    EXPECT_EQ(Record("UMmu_Tech-Ivo_Rask"), nullptr);
    EXPECT_EQ(CrewLines("Ship"), std::vector<std::string>{"UMMUCREW Tech-Ivo_Rask-41-65-70"});
}

// A crew vessel whose name gives no member name is left outside, and it hides no other.
TEST_F(BoardingTest, NamelessCrewVesselStaysOutsideAndHidesNobody) {
    LoadShips({{"Ship", {}}});
    CrewVesselAt("UMmu_Capt-", kCentre0);
    CrewVesselAt("UMmu_Capt-Ada_Quill", kCentre0);
    Scan();
    Scan();
    EXPECT_NE(Record("UMmu_Capt-"), nullptr);
    EXPECT_EQ(Record("UMmu_Capt-Ada_Quill"), nullptr);
    EXPECT_EQ(Aboard("Ship"), std::vector<std::string>{"Ada Quill"});
}

// The box is tested in the ship's own frame, whatever its attitude and motion.
TEST_F(BoardingTest, BoxFollowsTheShipsAttitude) {
    LoadShips({{"Ship", {}}});
    ASSERT_TRUE(world->SetRotation("Ship", MATRIX3{1, 0, 0, 0, 0, -1, 0, 1, 0}));
    ASSERT_TRUE(world->Spin("Ship", VECTOR3{0, 0, 0.01}));
    CrewVesselAt("UMmu_Vip-Ro_Vance", VECTOR3{81, -64, 1229});
    Scan();
    EXPECT_EQ(Aboard("Ship"), std::vector<std::string>{"Ro Vance"});
}

}  // namespace
