// Members in flight at the boundary with the outside: the crew vessel class as strict as its
// conventions (a loaded transfer vessel carries its class's points only, or no identity point at
// all), ships of another library that read the transfer file blindly, carefully or seldom, and
// files left from another session. Whatever happens, every member ends in one place, named.
#include <cmath>

#include "tests/support/MovementFixture.h"

namespace {

using testsupport::kTransferFile;

constexpr const char* kOren = "UMMUCREW Capt-Oren_Thale-41-65-74";
constexpr const char* kMira = "UMMUCREW Pilo-Mira_Kestane-34-68-61";
constexpr const char* kTomas = "UMMUCREW Eng-Tomas_Orrel-45-72-80";

class BoundaryTest : public testsupport::MovementFixture {
  protected:
    // A fresh world with the stand-ins set as given.
    void Restart(const char* vessels, const char* courier) {
        RestartWorld();
        (void)root.Remove(kTransferFile);
        (void)root.Remove(testsupport::kEvaFile);
        ASSERT_TRUE(world->SetSetting("crew-vessels", vessels));
        ASSERT_TRUE(world->SetSetting("courier", courier));
    }

    // Steps of dt over at least the given simulated time and at least `chances` steps.
    void Run(double seconds, double dt, int chances = 30) {
        const long steps = std::max<long>(chances, static_cast<long>(std::ceil(seconds / dt)));
        for (long i = 0; i < steps; ++i) world->Step(dt);
    }

    // A Halvorn at a place with a crew of its own, not the default crew that a created ship
    // shares with every other.
    void OtherShip(const std::string& name, const VECTOR3& at) {
        LoadShips({{name, {"UMMUCREW Eng-" + name + "_Holt-35-70-62"}}});
        ASSERT_TRUE(world->Place(name, at));
    }

    void ExpectNoProblem() {
        for (const census::Problem& p : census::FindProblems(census::Take(*world))) {
            ADD_FAILURE() << p.text;
        }
    }
};

// A member in flight when the world is saved reaches the addressee or comes back aboard, named
// and once, whichever crew vessel class the load meets (its class's points, or none at all on a
// transfer vessel), whoever the addressee is (a Halvorn, a Courier careless, careful or slow), in
// the same process or a new one, at short and long steps.
TEST_F(BoundaryTest, MemberInFlightAcrossALoadArrivesOrComesBackOnce) {
    for (const char* vessels : {"strict", "no-identity"}) {
        for (const char* addressee : {"Halvorn", "careless", "careful", "slow"}) {
            for (const bool newProcess : {false, true}) {
                for (const double dt : {0.02, 1000.0}) {
                    SCOPED_TRACE(std::string(vessels) + " " + addressee + " new process " +
                                 std::to_string(newProcess) + " dt " + std::to_string(dt));
                    const bool courier = std::string(addressee) != "Halvorn";
                    Restart(vessels, courier ? addressee : "careless");
                    Create("Ship");
                    if (courier) {
                        Create("Habitat", "Courier", VECTOR3{0, 0, 5000});
                    } else {
                        OtherShip("Habitat", VECTOR3{0, 0, 5000});
                    }
                    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
                    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
                    const std::string text = world->ScenarioText();
                    if (newProcess) {
                        Restart(vessels, courier ? addressee : "careless");
                    } else {
                        world->Clear();
                    }
                    ASSERT_EQ(LoadText(text), 3);
                    Run(60, dt);
                    EXPECT_EQ(TimesAboard(kOren, {"Ship", "Habitat"}), 1);
                    EXPECT_TRUE(CrewVessels().empty());
                    ExpectNoProblem();
                }
            }
        }
    }
}

// A second transfer to one ship while the first is in flight takes a number; a number whose name
// a vessel bears would address that vessel (a ship of another library named "Tarsis1" takes
// "UMmuTTarsis1" as its own), so it is skipped. Both members reach Tarsis.
TEST_F(BoundaryTest, NumberedTransferVesselNeverAddressesAnotherVessel) {
    Restart("strict", "careless");
    Create("Ship");
    OtherShip("Tarsis", VECTOR3{0, 0, 5000});
    Create("Tarsis1", "Courier", VECTOR3{0, 3000, 0});
    ASSERT_TRUE(world->Dock("Ship", 0, "Tarsis", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(CrewVessels(), (std::vector<std::string>{"UMmuTTarsis", "UMmuTTarsis2"}));
    Run(1, 0.02);
    EXPECT_EQ(TimesAboard(kOren, {"Tarsis"}), 1);
    EXPECT_EQ(TimesAboard("UMMUCREW -Lieutenant_Dorran-39-70-45", {"Tarsis"}), 1);
    EXPECT_EQ(CrewLines("Tarsis1").size(), 2u);  // its own crew only
    EXPECT_TRUE(CrewVessels().empty());
}

// A transfer vessel that no record names blocks no send: one whose figures cannot be read (here
// a vessel loaded without an identity point), or whose addressee is gone. The transfer file
// holds another member's record, which no vessel in the world needs.
TEST_F(BoundaryTest, OrphanBlocksNoTransfer) {
    for (const char* addressee : {"Halvorn", "Courier"}) {
        SCOPED_TRACE(addressee);
        Restart("no-identity", "careless");
        ASSERT_TRUE(
            root.Write(kTransferFile, testsupport::HandoverBytes("UMmu_Kai Moor", 30, 70, 70)));
        ASSERT_EQ(LoadText("BEGIN_SHIPS\nUMmuTGone:UMmu\n  STATUS Orbiting Earth\n  RPOS 0 9000 "
                           "0\nEND\nEND_SHIPS\n"),
                  1);
        Create("Ship");
        if (std::string(addressee) == "Halvorn") {
            OtherShip("Habitat", VECTOR3{0, 0, 5000});
        } else {
            Create("Habitat", addressee, VECTOR3{0, 0, 5000});
        }
        ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
        Run(1, 0.02);
        EXPECT_EQ(TimesAboard(kOren, {"Habitat"}), 1);
    }
}

// A transfer vessel sent by a ship of another library whose addressee was then deleted: the
// transfer file's record carries its figures, so a ship of this library takes the member in
// (after the transfer is found undeliverable), named by that record. Until then the census names
// them by the file.
TEST_F(BoundaryTest, OrphanWhoseFileRecordCarriesItsFiguresIsTakenIn) {
    Restart("strict", "slow");
    Create("Ship");
    Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
    Create("Wren", "Courier", VECTOR3{0, 20000, 0});
    ASSERT_TRUE(world->Dock("Kestrel", 0, "Wren", 0));
    ASSERT_EQ(Key("Kestrel", OAPI_KEY_E), 1);  // Mira to Wren, which is deleted at once
    ASSERT_TRUE(world->Delete("Wren"));
    ExpectNoProblem();
    Run(10, 0.02);
    EXPECT_EQ(TimesAboard(kMira, {"Ship"}), 1);
    EXPECT_TRUE(CrewVessels().empty());
    EXPECT_FALSE(root.Exists(kTransferFile));
}

// A ship of another library knows a member sent to it by the transfer file alone: whenever the
// file is free it holds that member's record. After a load of an older save (here the file holds
// a later flight's record, which no vessel needs), and after this ship's scan took a member that
// ship sent and removed the file, the member sent to it is the one it takes.
TEST_F(BoundaryTest, TransferFileHoldsTheRecordOfAMemberInFlightToAShipOfAnotherLibrary) {
    // After a load.
    Restart("strict", "careless");
    Create("Ship");
    Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    const std::string text = world->ScenarioText();
    Restart("strict", "careless");
    ASSERT_TRUE(root.Write(kTransferFile,
                           testsupport::HandoverBytes("UMmu_Lieutenant Dorran", 39, 70, 45)));
    ASSERT_EQ(LoadText(text), 3);
    Run(1, 0.02);
    EXPECT_EQ(TimesAboard(kOren, {"Ship", "Kestrel"}), 1);
    EXPECT_EQ(TimesAboard(kOren, {"Kestrel"}), 1);
    EXPECT_EQ(TimesAboard("UMMUCREW -Lieutenant_Dorran-39-70-45", {"Ship", "Kestrel"}), 1);

    // After this ship's scan took a member that the Courier sent over the file of ours.
    Restart("strict", "slow");
    Create("Ship");
    Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);     // Oren to the slow Courier
    ASSERT_EQ(Key("Kestrel", OAPI_KEY_E), 1);  // Mira to Ship, over Oren's record
    Run(30, 0.02);
    EXPECT_EQ(TimesAboard(kMira, {"Ship"}), 1);
    EXPECT_EQ(TimesAboard(kOren, {"Kestrel"}), 1);
    EXPECT_EQ(TimesAboard(kOren, {"Ship"}), 0);
    EXPECT_TRUE(CrewVessels().empty());
}

// A ship of another library sends two members before this ship's scan: the second, numbered as
// the conventions number a taken name, comes aboard, as no vessel bears its number and the file's
// figures are its own; the first, whose record the second overwrote, waits nameless and blocks
// nothing.
TEST_F(BoundaryTest, SecondOfTwoMembersSentBeforeTheScanComesAboard) {
    Restart("strict", "careless");
    Create("Ship");
    Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
    ASSERT_EQ(Key("Kestrel", OAPI_KEY_E), 1);
    ASSERT_EQ(Key("Kestrel", OAPI_KEY_E), 1);
    ASSERT_EQ(CrewVessels(), (std::vector<std::string>{"UMmuTShip", "UMmuTShip1"}));
    Run(1, 0.02);
    EXPECT_EQ(TimesAboard(kTomas, {"Ship"}), 1);
    EXPECT_EQ(CrewVessels(), std::vector<std::string>{"UMmuTShip"});
    EXPECT_EQ(census::Problems(census::Take(*world)), std::vector<std::string>{"?"});
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
}

// A ship whose crew features are off keeps its member-in-flight line for saving; deleted, it
// hands the line to another ship of this library, which brings the member back when the
// addressee is gone. Nobody is nameless.
TEST_F(BoundaryTest, ShipThatCannotActHandsItsMemberInFlightOnWhenDeleted) {
    Restart("strict", "careless");
    Create("Ship");
    OtherShip("Tarsis", VECTOR3{0, 0, 5000});
    OtherShip("Relay", VECTOR3{0, 30000, 0});
    ASSERT_TRUE(world->Dock("Ship", 0, "Tarsis", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    const std::string text = world->ScenarioText();
    Restart("strict", "careless");
    ASSERT_TRUE(world->FailCall("file.open", 1));  // Ship's check for the crew add-on fails
    ASSERT_EQ(LoadText(text), 4);
    world->ClearFaults();
    ASSERT_TRUE(world->Delete("Tarsis"));
    ASSERT_TRUE(world->Delete("Ship"));
    ExpectNoProblem();
    Run(10, 0.02);
    EXPECT_EQ(TimesAboard(kOren, {"Relay"}), 1);
    EXPECT_TRUE(CrewVessels().empty());
}

// A sender with no free seat when its transfer is found undeliverable keeps the member in flight,
// named, and brings them back once a seat is free.
TEST_F(BoundaryTest, SenderWithoutAFreeSeatKeepsTheMemberNamed) {
    Restart("strict", "careless");
    LoadShips({{"Ship", testsupport::CrewOfCount(testsupport::kShipSeats)}});
    Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // Crew 0 to Kestrel, which is deleted at once
    ASSERT_TRUE(world->Delete("Kestrel"));
    ASSERT_NE(Create("UMmu_Sci-Late_Bird", "UMmu"), nullptr);
    PlaceIn("UMmu_Sci-Late_Bird", testsupport::kCentre0, "Ship");
    Run(10, 0.02);
    ASSERT_EQ(Aboard("Ship").size(), static_cast<std::size_t>(testsupport::kShipSeats));
    EXPECT_EQ(CrewVessels(), std::vector<std::string>{"UMmuTKestrel"});
    ExpectNoProblem();
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // a seat free again
    Run(10, 0.02);
    EXPECT_EQ(TimesAboard("UMMUCREW -Crew_0-30-70-70", {"Ship"}), 1);
    EXPECT_EQ(CrewVessels().size(), 1u);  // the EVA just made
}

// A ship that goes hands its members in flight over even when the other ships keep many records
// already and the addressee has no free seat: the addressee keeps them, named, and takes them in
// once seats are free. (The transfer file names only the last of them.)
TEST_F(BoundaryTest, HandOverToAFullAddresseeLosesNobody) {
    Restart("strict", "careless");
    std::vector<std::string> habitat = testsupport::CrewOfCount(testsupport::kShipSeats - 1);
    for (int i = 1; i <= 24; ++i) {  // members in flight whose vessels are gone
        habitat.push_back("HALVORN_TRANSIT UMmuTGone" + std::to_string(i) + " -Flier_" +
                          std::to_string(i) + "-30-70-70 Gone");
    }
    LoadShips({{"Ship", testsupport::DefaultCrewLines()}, {"Habitat", habitat}});
    ASSERT_TRUE(world->Place("Habitat", VECTOR3{0, 0, 5000}));
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    // Three go while Habitat still shows its one free seat; it takes the first.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    Run(1, 0.02);
    ASSERT_EQ(Aboard("Habitat").size(), static_cast<std::size_t>(testsupport::kShipSeats));
    ASSERT_EQ(CrewVessels().size(), 2u);
    ASSERT_TRUE(world->Delete("Ship"));
    Run(10, 0.02);
    EXPECT_EQ(CrewVessels().size(), 2u);
    ExpectNoProblem();
    ASSERT_EQ(Key("Habitat", OAPI_KEY_E), 1);
    ASSERT_EQ(Key("Habitat", OAPI_KEY_E), 1);
    Run(10, 0.02);
    EXPECT_EQ(TimesAboard("UMMUCREW -Lieutenant_Dorran-39-70-45", {"Habitat"}), 1);
    EXPECT_EQ(TimesAboard("UMMUCREW Doc-Doctor_Lissen-36-70-45", {"Habitat"}), 1);
    ExpectNoProblem();
}

// A ship of another library that scans only every 10 s of simulated time receives at every step
// length: while it is there with its door open, a transfer to it is not brought back before
// 20 s and 20 checks. A transfer to a ship that is gone still ends, after 20 checks.
TEST_F(BoundaryTest, SlowPeerReceivesAtAnyStepLength) {
    for (const double dt : {0.001, 0.02, 0.3, 5.0, 1000.0}) {
        for (const bool gone : {false, true}) {
            SCOPED_TRACE(std::to_string(dt) + (gone ? " gone" : ""));
            Restart("strict", "slow");
            Create("Ship");
            Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
            ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
            ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
            if (gone) {
                ASSERT_TRUE(world->Delete("Kestrel"));
            }
            Run(gone ? 6 : 25, dt, gone ? 100 : 30);
            EXPECT_EQ(TimesAboard(kOren, {gone ? "Ship" : "Kestrel"}), 1);
            EXPECT_EQ(TimesAboard(kOren, {"Ship", "Kestrel"}), 1);
            EXPECT_TRUE(CrewVessels().empty());
        }
    }
}

}  // namespace
