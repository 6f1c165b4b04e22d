// The crew census identifies every member (name, function, figures, place), counts only the
// lines a ship will hold when its save is loaded, and its check across actions fails on a
// member replaced, changed or named from another member's record, and on a member left in
// transit too long.
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "tests/support/MovementFixture.h"

namespace {

using census::Check;
using testsupport::HandoverBytes;
using testsupport::kEvaFile;
using testsupport::kTransferFile;

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "  " + l + "\n";
    return all;
}

class CensusTest : public testsupport::MovementFixture {
  protected:
    std::vector<std::string> Figures() {
        std::vector<std::string> lines;
        for (const census::Entry& e : census::Take(*world)) lines.push_back(census::FiguresLine(e));
        return lines;
    }

    // Sets the figures on the identity point (the last point to a parent) of a crew vessel.
    void SetIdentity(const std::string& vessel, const VECTOR3& figures) {
        VESSEL* v = Vessel(vessel);
        ASSERT_NE(v, nullptr) << vessel;
        const DWORD n = v->AttachmentCount(true);
        ASSERT_GE(n, 2u) << vessel;
        ATTACHMENTHANDLE h = v->GetAttachmentHandle(true, n - 1);
        ASSERT_NE(h, nullptr) << vessel;
        const VECTOR3 zero = {0, 0, 0};
        v->SetAttachmentParams(h, figures, zero, zero);
    }

    // A transfer vessel "UMmuTNowhere" that no ship claims, sent as a ship of another library
    // sends Oren Thale: the transfer file holds his record, and the sender's identity point,
    // added last, carries his figures.
    void UnclaimedTransferVessel() {
        ASSERT_TRUE(root.Write(kTransferFile, HandoverBytes("UMmu_Capt-Oren Thale", 41, 65, 74)));
        ASSERT_NE(Create("UMmuTNowhere", "UMmu", VECTOR3{0, 0, 90000}), nullptr);
        ASSERT_NE(Vessel("UMmuTNowhere")
                      ->CreateAttachment(true, VECTOR3{41, 65, 74}, VECTOR3{0, 0, 0},
                                         VECTOR3{0, 0, 0}, "U-Mm", false),
                  nullptr);
    }

    // Ship sends Oren Thale to Habitat, docked at its selected airlock: a member in transit
    // with the sender's transit line and the transfer vessel "UMmuTHabitat".
    void TransferInFlight() {
        Create("Ship");
        LoadShips({{"Habitat", {"UMMUCREW Eng-Mira_Holt-35-70-62"}}});
        ASSERT_TRUE(world->Place("Habitat", VECTOR3{0, 0, 5000}));
        ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        ASSERT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
    }
};

TEST_F(CensusTest, EachMemberIsIdentifiedAboardOutsideAndInTransit) {
    TransferInFlight();
    LoadShips({{"Far", {"UMMUCREW Pilo-Ada_Ro-30-71-60"}}});
    ASSERT_TRUE(world->Place("Far", VECTOR3{0, 0, 60000}));
    ASSERT_EQ(Key("Far", OAPI_KEY_E), 1);
    EXPECT_EQ(Figures(),
              (std::vector<std::string>{
                  "Lieutenant Dorran aboard Ship: function -, age 39, pulse 70, weight 45",
                  "Ensign Vasko aboard Ship: function -, age 27, pulse 67, weight 55",
                  "Doctor Lissen aboard Ship: function Doc, age 36, pulse 70, weight 45",
                  "Oren Thale in transit to Habitat by UMmuTHabitat: function Capt, age "
                  "41, pulse 65, weight 74",
                  "Mira Holt aboard Habitat: function Eng, age 35, pulse 70, weight 62",
                  "Ada Ro outside UMmu_Pilo-Ada_Ro: function Pilo, age 30, pulse 71, "
                  "weight 60",
              }));
    EXPECT_TRUE(census::FindProblems(census::Take(*world)).empty());

    // The outside member's figures are those of the identity point, read as boarding reads
    // them; what no member can hold reads as unknown.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        VECTOR3 point;
        const char* figures;
    } cases[] = {
        {{30.9, 71, 60}, "age 30, pulse 71, weight 60"},
        {{nan, 71, 60}, "age ?, pulse 71, weight 60"},
        {{0.5, 71, 60}, "age ?, pulse 71, weight 60"},
        {{141, 180.5, 5}, "age ?, pulse 180, weight 5"},
        {{140, 181, 300.99}, "age 140, pulse ?, weight 300"},
        {{1, 1, 4.99}, "age 1, pulse 1, weight ?"},
        {{1e300, -1e300, std::numeric_limits<double>::infinity()}, "age ?, pulse ?, weight ?"},
    };
    for (const auto& c : cases) {
        SetIdentity("UMmu_Pilo-Ada_Ro", c.point);
        const std::vector<std::string> lines = Figures();
        EXPECT_EQ(lines.back(),
                  std::string("Ada Ro outside UMmu_Pilo-Ada_Ro: function Pilo, ") + c.figures);
    }
}

// A transfer vessel that no transit line names is named by the transfer file only when the
// file's record carries the vessel's figures; otherwise the member is unknown, a problem.
TEST_F(CensusTest, UnclaimedTransferVesselIsNamedOnlyByARecordWithItsFigures) {
    UnclaimedTransferVessel();
    const struct {
        const char* what;
        std::string file;  // the transfer file's bytes; empty: no file
        const char* line;
    } cases[] = {
        {"its own record", HandoverBytes("UMmu_Capt-Oren Thale", 41, 65, 74),
         "Oren Thale in transit to Nowhere by UMmuTNowhere: function Capt, age 41, pulse 65, "
         "weight 74"},
        {"another member's record", HandoverBytes("UMmu_Lieutenant Dorran", 39, 70, 45),
         "? in transit to Nowhere by UMmuTNowhere: function ?, age 41, pulse 65, weight 74"},
        {"a record differing in the weight", HandoverBytes("UMmu_Capt-Oren Thale", 41, 65, 75),
         "? in transit to Nowhere by UMmuTNowhere: function ?, age 41, pulse 65, weight 74"},
        {"a record without a name", HandoverBytes("UMmu_", 41, 65, 74),
         "? in transit to Nowhere by UMmuTNowhere: function ?, age 41, pulse 65, weight 74"},
        {"a short file", HandoverBytes("UMmu_Capt-Oren Thale", 41, 65, 74).substr(0, 103),
         "? in transit to Nowhere by UMmuTNowhere: function ?, age 41, pulse 65, weight 74"},
        {"no file", "",
         "? in transit to Nowhere by UMmuTNowhere: function ?, age 41, pulse 65, weight 74"},
    };
    for (const auto& c : cases) {
        if (c.file.empty()) {
            (void)root.Remove(kTransferFile);
        } else {
            ASSERT_TRUE(root.Write(kTransferFile, c.file));
        }
        EXPECT_EQ(Figures(), std::vector<std::string>{c.line}) << c.what;
        const bool unknown = c.line[0] == '?';
        EXPECT_EQ(census::Problems(census::Take(*world)),
                  unknown ? std::vector<std::string>{"?"} : std::vector<std::string>{})
            << c.what;
    }
}

// A transit line holds its member whatever figures the vessel it names carries (one loaded from
// a scenario carries its class's points only). A member in flight to a ship of another library,
// in the vessel such a ship takes, while the transfer file holds another record is at that
// ship's mercy: the census flags it, as the peer's risk.
TEST_F(CensusTest, TransitLineHoldsItsMemberAndAPeerAtRiskIsFlagged) {
    TransferInFlight();
    SetIdentity("UMmuTHabitat", VECTOR3{41, 65, 80});
    EXPECT_TRUE(census::FindProblems(census::Take(*world)).empty());
    const std::vector<std::string> lines = census::Lines(*world);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Oren Thale in transit to Habitat"),
              lines.end());

    RestartWorld();
    (void)root.Remove(kTransferFile);
    Create("Ship");
    Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_TRUE(census::FindProblems(census::Take(*world)).empty());
    ASSERT_TRUE(root.Write(kTransferFile, HandoverBytes("UMmu_Lieutenant Dorran", 39, 70, 45)));
    const std::vector<census::Problem> problems = census::FindProblems(census::Take(*world));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, census::Problem::Kind::kPeerRisk);
    EXPECT_EQ(problems[0].text,
              "Oren Thale: in transit to Kestrel, a ship of another library, while the transfer "
              "file holds the record of UMmu_Lieutenant Dorran");
    // The next step the sender writes the file again, before the Courier's first scan.
    Step();
    EXPECT_TRUE(census::FindProblems(census::Take(*world)).empty());
}

// A ship whose crew features are off writes back the lines it read. The census counts of them
// only what the Halvorn's reader takes when the save is loaded with the crew features on, and
// that is what the ship then holds.
TEST_F(CensusTest, KeptLinesCountOnlyWhenTheShipWillHoldThem) {
    const std::string transit = "HALVORN_TRANSIT UMmuTTarsis ";
    std::vector<std::string> crowd = testsupport::CrewOfCount(101);
    std::vector<std::string> crowdCounted;
    for (int i = 0; i < 100; ++i) {
        crowdCounted.push_back("Crew " + std::to_string(i) +
                               " aboard Keeper: function -, age 30, pulse 70, weight 70");
    }
    // 25 members in flight, each in a vessel of their own: more than one ship sends at once, but
    // a ship keeps every record it is handed, so all are filed. A line whose vessel name no
    // sender gives a vessel to its addressee ("UMmuTTarsis0": numbers start at 1) is refused,
    // and its vessel carries a member that nothing names.
    std::vector<std::string> flights, flightsCounted, flightVessels;
    for (int i = 0; i <= 25; ++i) {
        const std::string n = std::to_string(i);
        flights.push_back("HALVORN_TRANSIT UMmuTTarsis" + n + " -Flier_" + n + "-30-70-70 Tarsis");
        flightVessels.push_back("UMmuTTarsis" + n + " 30 70");
        if (i > 0) {
            flightsCounted.push_back("Flier " + n + " in transit to Tarsis by UMmuTTarsis" + n +
                                     ": function -, age 30, pulse 70, weight 70");
        }
    }
    flightsCounted.push_back(
        "? in transit to Tarsis0 by UMmuTTarsis0: function ?, age 30, pulse 70, weight 70");
    // A kept transit line holds its member while its transfer vessel is there with the member's
    // figures (the crew vessel class is loaded before the add-on's library goes).
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> counted;
        std::vector<std::string> vessels = {};  // transfer vessels: name, age, weight (pulse 70)
        std::vector<std::string> notKept = {};  // valid transit lines that name no vessel there
    } cases[] = {
        {"valid lines, any letter case",
         {"UMMUCREW Capt-Ada_Ro-33-71-62", "ummucrew -Bo_Lind-20-60-80",
          "UMMUCREW EngineerX-Cy_Abcdefghijklmnopqrstuvwxyz-1-1-5"},
         {"Ada Ro aboard Keeper: function Capt, age 33, pulse 71, weight 62",
          "Bo Lind aboard Keeper: function -, age 20, pulse 60, weight 80",
          "Cy Abcdefghijklmnopqrstuv aboard Keeper: function Engi, age 1, pulse 1, weight 5"}},
        {"figures at and beyond their bounds",
         {"UMMUCREW -A-0-70-70", "UMMUCREW -B-141-70-70", "UMMUCREW -C-30-0-70",
          "UMMUCREW -D-30-181-70", "UMMUCREW -E-30-70-4", "UMMUCREW -F-30-70-301",
          "UMMUCREW -G-140-180-300", "UMMUCREW -H-0000033-70-70"},
         {"G aboard Keeper: function -, age 140, pulse 180, weight 300"}},
        {"pieces missing",
         {"UMMUCREW Capt-Ada_Ro-33-71", "UMMUCREW Capt--33-71-62", "UMMUCREW CaptAdaRo"},
         {}},
        {"more crew lines than seats", crowd, crowdCounted},
        {"transit lines",
         {transit + "Doc-Lis_Sen-36-70-45 Tarsis", "HALVORN_TRANSIT Tarsis Doc-Lis_Sen-36-70-45 X",
          transit + "Doc-Lis_Sen-36-70-45", transit + "Doc-Lis_Sen-36-70-0 Tarsis",
          transit + "Doc--36-70-45 Tarsis"},
         {"Lis Sen in transit to Tarsis by UMmuTTarsis: function Doc, age 36, pulse 70, weight "
          "45"},
         {"UMmuTTarsis 36 45"}},
        {"a transit line without its transfer vessel",
         {transit + "Doc-Lis_Sen-36-70-45 Tarsis"},
         {},
         {},
         {transit + "Doc-Lis_Sen-36-70-45 Tarsis"}},
        {"more transit lines than a ship sends at once", flights, flightsCounted, flightVessels},
    };
    for (const auto& c : cases) {
        RestartWorld();
        std::string text = testsupport::ShipScenario("Keeper", c.lines);
        for (const std::string& vessel : c.vessels) {
            std::istringstream in(vessel);
            std::string name, age, weight;
            in >> name >> age >> weight;
            text.insert(text.rfind("END_SHIPS"),
                        name + ":UMmu\n  STATUS Orbiting Earth\n  RPOS 0 0 " +
                            std::to_string(9000 + 10 * text.size()) + "\n  UMMUAGE " + age +
                            "\n  UMMUPULSE 70\n  UMMUWEIGHT " + weight + "\nEND\n");
        }
        // The ship's check for the crew add-on's library fails: its crew features are off.
        ASSERT_TRUE(world->FailCall("file.open", 1));
        ASSERT_EQ(LoadText(text), static_cast<int>(1 + c.vessels.size())) << c.what;
        world->ClearFaults();
        // The crew features are off: every line comes back as it was read, but a valid transit
        // line whose vessel is not there: it names nobody.
        const std::vector<std::string> saved = SavedLines("Keeper");
        for (const std::string& line : c.lines) {
            const bool dropped =
                std::find(c.notKept.begin(), c.notKept.end(), line) != c.notKept.end();
            EXPECT_EQ(std::find(saved.begin(), saved.end(), line) != saved.end(), !dropped)
                << c.what << ": " << line << (dropped ? " is kept" : " is not kept");
        }
        EXPECT_EQ(Figures(), c.counted) << c.what;
        const std::string savedText = world->ScenarioText();

        // Loaded with the crew features on, the ship holds exactly what the census counted.
        RestartWorld();
        ASSERT_EQ(LoadText(savedText), static_cast<int>(1 + c.vessels.size())) << c.what;
        EXPECT_EQ(Figures(), c.counted) << c.what << ", loaded again:\n"
                                        << Joined(SavedLines("Keeper"));
    }
}

// The check across one action: real moves hold, also beside another ship whose default crew
// has the same names; an unknown member, a member replaced by a clone of another, a member
// whose figures change, a transfer vessel named from another member's record, and a transit
// line that its transfer vessel contradicts all fail, with the member named. The number of
// members stays the same in each failing case but the contradicted line, which a count alone
// would pass.
TEST_F(CensusTest, CheckFailsForMembersReplacedChangedOrMisnamed) {
    const struct {
        const char* what;
        std::function<void()> setUp, act;
        std::vector<std::string> failures;
        int gained = 0;  // entries the act adds to the census
    } cases[] = {
        {"an EVA and walking back in",
         [this] { Create("Ship"); },
         [this] {
             ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
             PlaceIn("UMmu_Capt-Oren_Thale", VECTOR3{81, -64, 1240}, "Ship");  // out of the box
             Step(25);
             PlaceIn("UMmu_Capt-Oren_Thale", testsupport::kCentre0, "Ship");
             Step(25);
             ASSERT_EQ(HudLine("Ship"), "Capt \"Oren Thale\" aged 41 entered into our ship");
         },
         {}},
        {"a transfer taken in",
         [this] { TransferInFlight(); },
         [this] {
             Step(25);
             ASSERT_EQ(HudLine("Habitat"),
                       "Capt \"Oren Thale\" aged 41 was transfered to our ship");
         },
         {}},
        {"an EVA beside another ship's default crew of the same names",
         [this] {
             Create("Ship");
             Create("Other", "Halvorn", VECTOR3{0, 0, 60000});
         },
         [this] { ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1); },
         {}},
        {"a member whom nothing names before the command already",
         [this] {
             ASSERT_NE(Create("UMmuTNowhere", "UMmu", VECTOR3{0, 0, 90000}), nullptr);
         },
         [this] { Step(); },
         {}},
        {"a clone replaces another member",
         [this] {
             Create("Ship");
             ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
         },
         [this] {
             ASSERT_TRUE(world->Delete("UMmu_Capt-Oren_Thale"));
             ASSERT_TRUE(root.Write(kEvaFile, HandoverBytes("UMmu_Ensign Vasko", 27, 67, 55)));
             ASSERT_NE(Create("UMmu_Ensign_Vasko", "UMmu", VECTOR3{0, 0, 100}), nullptr);
         },
         {"the census lost Oren Thale (Capt, 41, 65, 74), outside in UMmu_Capt-Oren_Thale",
          "the census gained Ensign Vasko (-, 27, 67, 55), outside in UMmu_Ensign_Vasko",
          "the census has a problem: Ensign Vasko is found 2 times"}},
        {"a member's figures change",
         [this] {
             Create("Ship");
             ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
         },
         [this] {
             SetIdentity("UMmu_Capt-Oren_Thale", VECTOR3{41, 66, 74});
         },
         {"the census changed Oren Thale: Oren Thale (Capt, 41, 65, 74) became Oren Thale "
          "(Capt, 41, 66, 74)"}},
        {"a transfer vessel named from another member's record",
         [this] { UnclaimedTransferVessel(); },
         [this] {
             ASSERT_TRUE(
                 root.Write(kTransferFile, HandoverBytes("UMmu_Lieutenant Dorran", 39, 70, 45)));
         },
         {"the census lost Oren Thale (Capt, 41, 65, 74), in transit to Nowhere by UMmuTNowhere",
          "the census gained ? (?, 41, 65, 74), in transit to Nowhere by UMmuTNowhere",
          "the census has a problem: an unknown member: ? in transit to Nowhere by "
          "UMmuTNowhere"}},
        // The copy in flight vanishes and an identical one appears aboard a third ship: the
        // count of Oren Thales stays the same, but no transfer ends there.
        {"a member in transit who ends aboard neither the addressee nor the sender",
         [this] {
             TransferInFlight();
             LoadShips({{"Other", {"UMMUCREW Capt-Oren_Thale-41-65-74"}}});
             ASSERT_TRUE(world->Place("Other", VECTOR3{0, 0, 60000}));
         },
         [this] {
             ASSERT_TRUE(world->Delete("UMmuTHabitat"));
             ASSERT_TRUE(world->Delete("Other"));
             LoadShips(
                 {{"Other",
                   {"UMMUCREW Capt-Oren_Thale-41-65-74", "UMMUCREW Capt-Oren_Thale-41-65-74"}}});
         },
         {"the census moved Oren Thale (Capt, 41, 65, 74) from in transit to Habitat by "
          "UMmuTHabitat to aboard Other, which the crew system cannot do"}},
    };
    for (const auto& c : cases) {
        RestartWorld();
        (void)root.Remove(kTransferFile);
        c.setUp();
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        Check check;
        check.Before(*world);
        const std::size_t before = census::Take(*world).size();
        c.act();
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        EXPECT_EQ(census::Take(*world).size(), before + static_cast<std::size_t>(c.gained))
            << c.what;
        EXPECT_EQ(check.After(*world, Check::Change::kNone).failures, c.failures) << c.what;
    }
}

// A member in transit for more than 120 scan chances fails the check, at every step length: a
// step is a chance when a quarter second has passed since the last one. A reload starts the
// count again.
TEST_F(CensusTest, CheckFailsForAMemberInTransitTooLong) {
    const struct {
        double dt;           // s
        int stepsPerChance;  // steps until a quarter second has passed
    } cases[] = {{0.001, 250}, {0.02, 13}, {0.1, 3}, {0.25, 1}, {5, 1}, {1000, 1}};
    const std::string failure =
        "Oren Thale (Capt, 41, 65, 74) has been in transit to Nowhere for "
        "121 scan chances, more than 120";
    for (const auto& c : cases) {
        RestartWorld();
        UnclaimedTransferVessel();
        ASSERT_FALSE(HasFatalFailure());
        Check check;
        auto run = [&](long steps) {
            check.Before(*world);
            for (long i = 0; i < steps; ++i) {
                world->Step(c.dt);
                check.Stepped(world->SimTime());
            }
            return check.After(*world, Check::Change::kNone).failures;
        };
        const long limit = 120L * c.stepsPerChance;
        EXPECT_TRUE(run(limit - 1).empty()) << c.dt;
        EXPECT_TRUE(run(1).empty()) << c.dt;
        EXPECT_EQ(check.Chances(), 120) << c.dt;
        EXPECT_EQ(run(c.stepsPerChance), std::vector<std::string>{failure}) << c.dt;
        // After a reload the member in transit is counted from then on.
        check.Before(*world);
        EXPECT_TRUE(check.After(*world, Check::Change::kReload).failures.empty()) << c.dt;
        EXPECT_TRUE(run(limit).empty()) << c.dt;
        EXPECT_FALSE(run(c.stepsPerChance).empty()) << c.dt;
    }
}

}  // namespace
