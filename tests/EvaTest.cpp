// EVA through the E key: the crew vessel, its place and motion, the handover file, the roster
// change, the crew vessel names, and every refusal that leaves the member aboard.
#include <cmath>

#include "tests/support/MovementFixture.h"

namespace {

using testsupport::HandoverView;
using testsupport::kEva0;
using testsupport::kEvaFile;

class EvaTest : public testsupport::MovementFixture {};

constexpr double kEps = 1e-6;

TEST_F(EvaTest, MemberLeavesAtTheEvaPositionMovingWithTheShip) {
    Create("Ship", "Halvorn", VECTOR3{1000, 2000, 3000});
    // Turned a quarter about y: the EVA position must be taken in the ship's own frame.
    ASSERT_TRUE(world->SetRotation("Ship", MATRIX3{0, 0, 1, 0, 1, 0, -1, 0, 0}));
    ASSERT_TRUE(world->SetVelocity("Ship", VECTOR3{10, -4, 2}));
    const double mass = EmptyMass("Ship");

    EXPECT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "EVA OK - Oren Thale left the ship");
    ASSERT_EQ(CrewVessels(), std::vector<std::string>{"UMmu_Capt-Oren_Thale"});
    const VECTOR3 p = In("UMmu_Capt-Oren_Thale", "Ship");
    EXPECT_NEAR(p.x, kEva0.x, kEps);
    EXPECT_NEAR(p.y, kEva0.y, kEps);
    EXPECT_NEAR(p.z, kEva0.z, kEps);
    VECTOR3 v = {};
    ASSERT_TRUE(world->Velocity("UMmu_Capt-Oren_Thale", v, "Ship"));
    EXPECT_NEAR(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z), 0.0, kEps);
    MATRIX3 shipRot = {}, crewRot = {};
    ASSERT_TRUE(world->Rotation("Ship", shipRot));
    ASSERT_TRUE(world->Rotation("UMmu_Capt-Oren_Thale", crewRot));
    EXPECT_NEAR(crewRot.m13, shipRot.m13, kEps);
    EXPECT_NEAR(crewRot.m31, shipRot.m31, kEps);

    // The record keeps the blank and carries the figures the crew vessel shows.
    const HandoverView h = Handover(kEvaFile);
    EXPECT_EQ(h.size, 104u);
    EXPECT_EQ(h.crewVesselName, "UMmu_Capt-Oren Thale");
    EXPECT_EQ(h.meshName, "ummu/ummup");
    EXPECT_EQ(h.age, 41);
    EXPECT_EQ(h.pulse, 65);
    EXPECT_EQ(h.evaParameter, 100);
    EXPECT_EQ(h.weight, 74);
    EXPECT_EQ(h.reserved1, 0);
    EXPECT_EQ(h.reserved2, 0);
    ExpectIdentityPoint("UMmu_Capt-Oren_Thale", 41, 65, 74);

    // The last member moves into the freed slot; mass and free seats follow.
    EXPECT_EQ(Aboard("Ship"),
              (std::vector<std::string>{"Lieutenant Dorran", "Ensign Vasko", "Doctor Lissen"}));
    EXPECT_NEAR(EmptyMass("Ship"), mass - 74, kEps);
    EXPECT_EQ(Presence("Ship").freeSeats, 97);
}

// A ship that pitches or yaws pushes the member off along its +z axis at 5 m/s per rad/s of
// pitch and yaw rate; roll adds nothing.
TEST_F(EvaTest, TurningShipPushesTheMemberAlongItsAxis) {
    struct Case {
        VECTOR3 spin;
        double push;
    };
    const Case cases[] = {{{0.1, -0.2, 0.5}, 1.5}, {{0.0, 0.0, 0.7}, 0.0}};
    for (const Case& c : cases) {
        RestartWorld();
        Create("Ship");
        ASSERT_TRUE(world->Spin("Ship", c.spin));
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        VECTOR3 v = {};
        ASSERT_TRUE(world->Velocity("UMmu_Capt-Oren_Thale", v, "Ship"));
        EXPECT_NEAR(v.x, 0.0, kEps);
        EXPECT_NEAR(v.y, 0.0, kEps);
        EXPECT_NEAR(v.z, c.push, kEps);
    }
}

TEST_F(EvaTest, SelectedMemberLeavesAndSelectionReturnsToTheFirstSlot) {
    Create("Ship");
    Key("Ship", OAPI_KEY_2);
    Key("Ship", OAPI_KEY_2);
    EXPECT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "EVA OK - Doctor Lissen left the ship");
    EXPECT_EQ(CrewVessels(), std::vector<std::string>{"UMmu_Doc-Doctor_Lissen"});
    EXPECT_EQ(Handover(kEvaFile).meshName, "ummu/ummuMED");
    Key("Ship", OAPI_KEY_1);
    EXPECT_EQ(HudLine("Ship").compare(0, 7, "Slot 0 "), 0) << HudLine("Ship");
    // Without a function the name alone is the tag.
    Key("Ship", OAPI_KEY_2);
    EXPECT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "EVA OK - Ensign Vasko left the ship");
    EXPECT_NE(Record("UMmu_Ensign_Vasko"), nullptr);
    EXPECT_EQ(Handover(kEvaFile).crewVesselName, "UMmu_Ensign Vasko");
    EXPECT_EQ(Handover(kEvaFile).meshName, "ummu/ummu");
}

// Age and pulse outside the crew vessel's ranges become 41 and 60 in the record and on the
// crew vessel; figures inside them pass unchanged.
TEST_F(EvaTest, FiguresAreHeldToTheCrewVesselRanges) {
    LoadShips({{"Ship", {"UMMUCREW Capt-Old_Timer-130-150-80", "UMMUCREW -Still_Fit-120-140-90"}}});
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    HandoverView h = Handover(kEvaFile);
    EXPECT_EQ(h.age, 41);
    EXPECT_EQ(h.pulse, 60);
    EXPECT_EQ(h.weight, 80);
    const hostsim::AttachmentRecord* id = LastParentPoint("UMmu_Capt-Old_Timer");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->pos.x, 41);
    EXPECT_EQ(id->pos.y, 60);
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    h = Handover(kEvaFile);
    EXPECT_EQ(h.crewVesselName, "UMmu_Still Fit");
    EXPECT_EQ(h.age, 120);
    EXPECT_EQ(h.pulse, 140);
}

TEST_F(EvaTest, TakenCrewVesselNameGetsTheFirstFreeNumber) {
    Create("Ship");
    Create("UMmu_Capt-Oren_Thale", "UMmu", VECTOR3{0, 5000, 0});
    Create("UMmu_Capt-Oren_Thale1", "UMmu", VECTOR3{0, 6000, 0});
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "EVA OK - Oren Thale left the ship");
    EXPECT_NE(Record("UMmu_Capt-Oren_Thale2"), nullptr);
    EXPECT_EQ(Handover(kEvaFile).crewVesselName, "UMmu_Capt-Oren Thale");
}

// When the name and all 399 numbered names are taken, no vessel is made: the member stays.
TEST_F(EvaTest, ExhaustedNameSearchKeepsTheMemberAboard) {
    Create("Ship");
    Create("UMmu_Capt-Oren_Thale", "UMmu", VECTOR3{0, 5000, 0});
    for (int n = 1; n <= 399; ++n) {
        Create("UMmu_Capt-Oren_Thale" + std::to_string(n), "UMmu", VECTOR3{0, 5000.0 + n, 0});
    }
    const std::size_t vessels = world->VesselCount();
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again");
    EXPECT_EQ(world->VesselCount(), vessels);
    EXPECT_EQ(Aboard("Ship").size(), 4u);
}

// Every way the crew vessel is not made leaves the roster, the mass, the free seats and the
// selection as they were, and posts the general error.
TEST_F(EvaTest, NoCrewVesselMadeKeepsEverythingAsItWas) {
    enum Fault { kHostMakesNone, kFileUnwritable, kClassMissing };
    for (Fault fault : {kHostMakesNone, kFileUnwritable, kClassMissing}) {
        RestartWorld();
        root.Remove(kEvaFile);
        Create("Ship");
        Key("Ship", OAPI_KEY_2);
        const double mass = EmptyMass("Ship");
        const std::vector<std::string> crew = CrewLines("Ship");
        if (fault == kHostMakesNone) world->FailCall("oapiCreateVessel", 1);
        if (fault == kFileUnwritable) {
            ASSERT_TRUE(root.Write(std::string(kEvaFile) + "/x", ""));
        }
        if (fault == kClassMissing) {
            ASSERT_TRUE(root.Remove("Config/Vessels/UMmu.cfg"));
        }

        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1) << fault;
        EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again") << fault;
        EXPECT_TRUE(CrewVessels().empty()) << fault;
        EXPECT_EQ(CrewLines("Ship"), crew) << fault;
        EXPECT_EQ(EmptyMass("Ship"), mass) << fault;
        EXPECT_EQ(Presence("Ship").freeSeats, 96) << fault;
        Key("Ship", OAPI_KEY_2);  // the selection stayed at slot 1
        EXPECT_EQ(HudLine("Ship").compare(0, 7, "Slot 2 "), 0) << fault;

        if (fault == kFileUnwritable) root.Remove(kEvaFile);
        if (fault == kClassMissing) {
            ASSERT_TRUE(root.Write("Config/Vessels/UMmu.cfg", "ClassName = UMmu\nModule = UMmu\n"));
        }
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), "EVA OK - Doctor Lissen left the ship") << fault;
    }
}

TEST_F(EvaTest, NobodyAboardRefusesWithoutChangingAnything) {
    LoadShips({{"Empty", {}}});
    EXPECT_EQ(Key("Empty", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Empty"), "Error, no one on board, unable to EVA");
    EXPECT_TRUE(CrewVessels().empty());
    EXPECT_FALSE(root.Exists(kEvaFile));
}

}  // namespace
