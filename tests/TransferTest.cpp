// Transfer to a docked vessel: the checks on the docked vessel, the transfer vessel and its
// record, the receiving scan, and every refusal that keeps the member aboard the sender.
#include "tests/support/MovementFixture.h"

namespace {

using testsupport::HandoverView;
using testsupport::kTransferFile;

class TransferTest : public testsupport::MovementFixture {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        // A docking target of another class that runs no crew system of its own.
        ASSERT_TRUE(testsupport::WriteDockableClass(folder, "Dock", "0 0 0 0 -1 0 0 0 1"));
    }

    void Scan() { Step(25, 0.02); }

    // A docking target at port 0 of Ship, optionally with a presence point.
    void DockTarget(bool withPoint, double door, double freeSeats) {
        ASSERT_NE(Create("Dock", "Dock", VECTOR3{0, 0, 500}), nullptr);
        if (withPoint) {
            ASSERT_NE(Vessel("Dock")->CreateAttachment(false, VECTOR3{-2, 2, -2}, VECTOR3{2, -2, 2},
                                                       VECTOR3{door, 1000, freeSeats}, "UMmu"),
                      nullptr);
        }
        ASSERT_TRUE(world->Dock("Ship", 0, "Dock", 0));
    }

    std::vector<std::string> TransferVessels() const {
        std::vector<std::string> names;
        for (const std::string& n : CrewVessels()) {
            if (n.compare(0, 5, "UMmuT") == 0) names.push_back(n);
        }
        return names;
    }
};

TEST_F(TransferTest, MemberIsHandedToTheDockedShipAndTakenInOnItsNextScan) {
    Create("Ship");
    Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    const double mass = EmptyMass("Habitat");
    ASSERT_EQ(world->FocusName(), "Ship");

    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
    EXPECT_EQ(Aboard("Ship").size(), 3u);
    ASSERT_EQ(TransferVessels(), std::vector<std::string>{"UMmuTHabitat"});
    const VECTOR3 p = In("UMmuTHabitat", "Habitat");  // the centre of its airlock box
    EXPECT_NEAR(p.x, 81, 1e-6);
    EXPECT_NEAR(p.y, -64, 1e-6);
    EXPECT_NEAR(p.z, 1230, 1e-6);
    ExpectIdentityPoint("UMmuTHabitat", 41, 65, 74);
    const HandoverView h = Handover(kTransferFile);
    EXPECT_EQ(h.size, 104u);
    EXPECT_EQ(h.crewVesselName, "UMmu_Capt-Oren Thale");
    EXPECT_EQ(h.age, 41);
    EXPECT_EQ(h.pulse, 65);
    EXPECT_EQ(h.evaParameter, 100);
    EXPECT_EQ(h.weight, 74);

    Scan();
    EXPECT_EQ(HudLine("Habitat"), "Capt \"Oren Thale\" aged 41 was transfered to our ship");
    EXPECT_TRUE(TransferVessels().empty());
    EXPECT_FALSE(root.Exists(kTransferFile));
    EXPECT_EQ(CrewLines("Habitat").back(), "UMMUCREW Capt-Oren_Thale-41-65-74");
    EXPECT_EQ(Aboard("Habitat").size(), 5u);
    EXPECT_NEAR(EmptyMass("Habitat"), mass + 74, 1e-6);
    EXPECT_EQ(world->FocusName(), "Ship");  // a transfer arrival leaves the focus alone
}

// What the docked vessel shows decides: the member stays aboard for every refusal, and no
// transfer vessel or file is left.
TEST_F(TransferTest, DockedVesselThatCannotTakeTheMemberRefuses) {
    struct Case {
        bool withPoint;
        double door, freeSeats;
        const char* message;
    };
    const Case cases[] = {
        {false, 0, 0, "Error, docked ship do not use UMmu 2.0, ask author to add it"},
        {true, 1, -1, "Error, docked ship do not use UMmu 2.0, ask author to add it"},
        {true, 0, 5, "Error, docked ship's airlock is closed, unable to transfer"},
        {true, 1, 0, "Error, docked ship is already full transfer failed"},
        {true, 0, 0, "Error, docked ship is already full transfer failed"},
        {true, 1, 0.5, "Error, docked ship is already full transfer failed"},
    };
    for (const Case& c : cases) {
        RestartWorld();
        Create("Ship");
        DockTarget(c.withPoint, c.door, c.freeSeats);
        const std::vector<std::string> crew = CrewLines("Ship");
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), c.message) << c.door << " " << c.freeSeats;
        EXPECT_EQ(CrewLines("Ship"), crew);
        EXPECT_TRUE(CrewVessels().empty());
        EXPECT_FALSE(root.Exists(kTransferFile));
    }
}

TEST_F(TransferTest, FullDockedShipRefuses) {
    LoadShips({{"Ship", testsupport::DefaultCrewLines()}, {"Habitat", testsupport::CrewOfCount()}});
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Error, docked ship is already full transfer failed");
    EXPECT_EQ(Aboard("Ship").size(), 4u);
    EXPECT_TRUE(CrewVessels().empty());
}

// The addressee must recognise its transfer vessel: a blank in its name is carried as an
// underscore on both sides; a name too long to be carried whole refuses the transfer instead of
// stranding the member; a transfer vessel name that is taken gets a number, and the addressee
// of this library knows the numbered vessel by the sender's record.
TEST_F(TransferTest, AddresseeNamesThatCannotBeCarriedRefuse) {
    struct Case {
        std::string habitat;
        std::string blocker;  // a vessel of another class holding the transfer vessel's name
        bool done;
    };
    const Case cases[] = {
        {"Habitat Two", "", true},
        {std::string(33, 'H'), "", true},
        {std::string(34, 'H'), "", false},
        {"Habitat", "UMmuTHabitat", true},
    };
    for (const Case& c : cases) {
        RestartWorld();
        Create("Ship");
        Create(c.habitat, "Halvorn", VECTOR3{0, 0, 5000});
        if (!c.blocker.empty()) Create(c.blocker, "Halvorn", VECTOR3{0, 9000, 0});
        ASSERT_TRUE(world->Dock("Ship", 0, c.habitat, 0));
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        if (c.done) {
            EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
            Scan();
            EXPECT_EQ(Aboard(c.habitat).size(), 5u) << c.habitat;
            EXPECT_TRUE(CrewVessels().empty()) << c.habitat;
        } else {
            EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again") << c.habitat;
            EXPECT_EQ(Aboard("Ship").size(), 4u);
            EXPECT_TRUE(CrewVessels().empty());
            EXPECT_FALSE(root.Exists(kTransferFile));
        }
    }
}

// Transfers to two ships go at once: each member belongs to their own transfer vessel, so the
// second record overwriting the file loses nobody and mixes nobody up.
TEST_F(TransferTest, TransfersToTwoShipsAreInFlightAtOnce) {
    LoadShips({{"Ship", testsupport::DefaultCrewLines()}, {"Left", {}}, {"Right", {}}});
    ASSERT_TRUE(world->Dock("Ship", 0, "Left", 0));
    ASSERT_TRUE(world->Dock("Ship", 1, "Right", 1));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // Oren Thale to Left
    ASSERT_EQ(Key("Ship", OAPI_KEY_2, hostsim::kModShift), 1);
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Lieutenant Dorran transfered");
    EXPECT_EQ(Handover(kTransferFile).crewVesselName, "UMmu_Lieutenant Dorran");
    EXPECT_EQ(TransferVessels(), (std::vector<std::string>{"UMmuTLeft", "UMmuTRight"}));
    Scan();
    EXPECT_EQ(Aboard("Left"), std::vector<std::string>{"Oren Thale"});
    EXPECT_EQ(Aboard("Right"), std::vector<std::string>{"Lieutenant Dorran"});
    EXPECT_EQ(Aboard("Ship"), (std::vector<std::string>{"Doctor Lissen", "Ensign Vasko"}));
    EXPECT_FALSE(root.Exists(kTransferFile));
}

// A transfer that makes no vessel keeps the member aboard and leaves no file behind. A transfer
// file that cannot be written stops a transfer to a ship of another library, which knows the
// member by the file alone; to a Halvorn, which goes by the sender's record, the member goes.
TEST_F(TransferTest, TransferThatMakesNoVesselLeavesNoRecord) {
    enum Fault { kHostMakesNone, kFileUnwritable };
    for (Fault fault : {kHostMakesNone, kFileUnwritable}) {
        RestartWorld();
        root.Remove(kTransferFile);
        Create("Ship");
        Create("Habitat", fault == kFileUnwritable ? "Courier" : "Halvorn", VECTOR3{0, 0, 5000});
        ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
        if (fault == kHostMakesNone) world->FailCall("oapiCreateVessel", 1);
        if (fault == kFileUnwritable) {
            ASSERT_TRUE(root.Write(std::string(kTransferFile) + "/x", ""));
        }
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again") << fault;
        EXPECT_EQ(Aboard("Ship").size(), 4u) << fault;
        EXPECT_TRUE(CrewVessels().empty()) << fault;
        if (fault == kHostMakesNone) {
            EXPECT_FALSE(root.Exists(kTransferFile));
        }
        Scan();
        EXPECT_EQ(Aboard("Habitat").size(), fault == kFileUnwritable ? 2u : 4u) << fault;
    }
    // To a Halvorn the member goes without the file.
    RestartWorld();
    Create("Ship");
    Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    ASSERT_TRUE(root.Write(std::string(kTransferFile) + "/x", ""));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
    Scan();
    EXPECT_EQ(Aboard("Ship").size(), 3u);
    EXPECT_EQ(Aboard("Habitat").size(), 5u);
    EXPECT_TRUE(CrewVessels().empty());
}

// The receiver takes a transfer only into a free seat; until then the transfer vessel and its
// record wait where they are.
TEST_F(TransferTest, FullReceiverLetsTheTransferWait) {
    LoadShips({{"Ship", testsupport::DefaultCrewLines()},
               {"Habitat", testsupport::CrewOfCount(testsupport::kShipSeats - 1)}});
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    ASSERT_NE(Create("UMmu_Sci-Early_Bird", "UMmu", VECTOR3{0, 9000, 0}), nullptr);
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    ASSERT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
    // The ships part (a transfer vessel is addressed by name, not by port), and before the
    // transfer is taken a crew vessel earlier in the host's list walks into Habitat.
    ASSERT_TRUE(world->Undock("Ship", 0));
    ASSERT_TRUE(world->Place("Ship", VECTOR3{0, 0, -20000}));
    PlaceIn("UMmu_Sci-Early_Bird", testsupport::kCentre0, "Habitat");
    Scan();
    EXPECT_EQ(Aboard("Habitat").size(), 100u);
    EXPECT_EQ(TransferVessels(), std::vector<std::string>{"UMmuTHabitat"});
    EXPECT_TRUE(root.Exists(kTransferFile));
    // Habitat sends a member out through another airlock and so frees a seat.
    ASSERT_EQ(Key("Habitat", OAPI_KEY_2, hostsim::kModShift), 1);
    ASSERT_EQ(Key("Habitat", OAPI_KEY_E), 1);
    ASSERT_EQ(HudLine("Habitat"), "EVA OK - Crew 0 left the ship");
    Scan();
    EXPECT_TRUE(TransferVessels().empty());
    EXPECT_EQ(HudLine("Habitat"), "Capt \"Oren Thale\" aged 41 was transfered to our ship");
    const auto census = Census({"Ship", "Habitat"});
    for (const auto& entry : census) EXPECT_EQ(entry.second.size(), 1u) << entry.first;
    EXPECT_EQ(census.size(), 104u);
}

// A transfer record is read bounded: one too short is not taken as a record (the sender's own
// copy stands in for a transfer this library sent; any other transfer waits), and texts
// without a terminator are cut to their field.
TEST_F(TransferTest, TransferRecordsAreReadBounded) {
    // A record with the figures a crew vessel of the stand-in class carries when it could
    // read no handover file (41, 65, 70), or others.
    auto bytes = [](const std::string& name, int age, int pulse = 65, int weight = 70) {
        std::string b(104, '\0');
        b.replace(0, std::min<std::size_t>(name.size(), 40), name.substr(0, 40));
        b[80] = static_cast<char>(age);
        b[84] = static_cast<char>(pulse);
        b[92] = static_cast<char>(weight);
        return b;
    };
    // Sent by this library, then cut short on disk.
    Create("Ship");
    Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    ASSERT_TRUE(root.Write(kTransferFile, bytes("UMmu_Capt-Oren Thale", 41).substr(0, 60)));
    Scan();
    EXPECT_EQ(CrewLines("Habitat").back(), "UMMUCREW Capt-Oren_Thale-41-65-74");
    EXPECT_TRUE(CrewVessels().empty());

    // A transfer vessel this library did not send, with a short record: it waits.
    ASSERT_NE(Create("UMmuTHabitat", "UMmu", VECTOR3{0, 9000, 0}), nullptr);
    ASSERT_TRUE(root.Write(kTransferFile, bytes("UMmu_Doc-Ivo Rask", 41).substr(0, 103)));
    Scan();
    EXPECT_NE(Record("UMmuTHabitat"), nullptr);
    EXPECT_EQ(Aboard("Habitat").size(), 5u);
    // A whole record that was not written for this vessel (its figures are not the vessel's):
    // it waits too.
    ASSERT_TRUE(root.Write(kTransferFile, bytes("UMmu_Doc-Ivo Rask", 50, 70, 66)));
    Scan();
    EXPECT_NE(Record("UMmuTHabitat"), nullptr);
    EXPECT_EQ(Aboard("Habitat").size(), 5u);
    // The whole record, its name without a terminator: the name is cut to its field.
    ASSERT_TRUE(root.Write(kTransferFile, bytes(std::string(40, 'A'), 41)));
    Scan();
    EXPECT_EQ(Record("UMmuTHabitat"), nullptr);
    EXPECT_EQ(CrewLines("Habitat").back(), "UMMUCREW -" + std::string(25, 'A') + "-41-65-70");
}

// Docked at another port than the selected airlock's: the member goes on EVA.
TEST_F(TransferTest, DockedAtAnotherPortTheMemberGoesOnEva) {
    Create("Ship");
    Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 3, "Habitat", 3));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "EVA OK - Oren Thale left the ship");
    EXPECT_EQ(CrewVessels(), std::vector<std::string>{"UMmu_Capt-Oren_Thale"});
    Scan();
    EXPECT_NE(Record("UMmu_Capt-Oren_Thale"), nullptr);
    EXPECT_EQ(Aboard("Habitat").size(), 4u);
}

}  // namespace

namespace {

// Ships whose names differ only by blank and underscore share one transfer vessel name: the
// transfer is taken only by the ship it was sent to, even when the other one scans first
// (earlier in the host's list) and is far away.
TEST_F(TransferTest, SimilarNamesTakeOnlyTheirOwnTransfer) {
    const char* const pairs[2][2] = {{"Relay 2", "Relay_2"}, {"Relay_2", "Relay 2"}};
    for (const auto& pair : pairs) {
        const std::string addressee = pair[0];
        const std::string other = pair[1];
        RestartWorld();
        LoadShips({{other, {}}, {addressee, {}}, {"Ship", testsupport::DefaultCrewLines()}});
        ASSERT_TRUE(world->Place(other, VECTOR3{0, 90000, 0}));
        ASSERT_TRUE(world->Dock("Ship", 0, addressee, 0));
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        ASSERT_EQ(TransferVessels(), std::vector<std::string>{"UMmuTRelay_2"}) << addressee;
        Scan();
        EXPECT_EQ(Aboard(addressee), std::vector<std::string>{"Oren Thale"}) << addressee;
        EXPECT_TRUE(Aboard(other).empty()) << addressee;
        EXPECT_TRUE(TransferVessels().empty()) << addressee;
        const auto entries = census::Take(*world);
        EXPECT_EQ(entries.size(), 4u);
        EXPECT_TRUE(census::Problems(entries).empty());
    }
}

}  // namespace
