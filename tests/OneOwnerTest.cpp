// Members in flight have one owner, their transfer vessel: whatever the step length, whoever else
// takes part (a ship that cannot act, a receiver that only reads the transfer file, a vessel that
// merely bears the transfer vessel's name), nobody is lost and nobody appears twice.
#include <algorithm>
#include <cmath>
#include <set>

#include "tests/support/MovementFixture.h"

namespace {

using testsupport::kCentre0;
using testsupport::kEva0;
using testsupport::kTransferFile;

constexpr const char* kOren = "UMMUCREW Capt-Oren_Thale-41-65-74";
// Members in flight a Halvorn keeps records of.
constexpr int kShipTransitRecords = 24;
constexpr const char* kOrenInFlight =
    "HALVORN_TRANSIT UMmuTHabitat Capt-Oren_Thale-41-65-74 Habitat";

class OneOwnerTest : public testsupport::MovementFixture {
  protected:
    // Steps of dt that give every ship at least `chances` scans: a scan runs at most once a
    // step and at most every 0.25 s of simulated time.
    void Chances(int chances, double dt = 0.02) {
        const int perChance = std::max(1, static_cast<int>(std::ceil(0.26 / dt)) + 1);
        Step(chances * perChance, dt);
    }

    void WriteTransferRecord(const std::string& crewVesselName, int age, int pulse, int weight) {
        ASSERT_TRUE(root.Write(kTransferFile,
                               testsupport::HandoverBytes(crewVesselName, age, pulse, weight)));
    }

    // A scenario block of a crew vessel of the stand-in crew vessel class with its identity.
    static std::string CrewVesselBlock(const std::string& name, int age, int pulse, int weight,
                                       const std::string& rpos = "0 0 5000") {
        return name + ":UMmu\n  STATUS Orbiting Earth\n  RPOS " + rpos + "\n  UMMUAGE " +
               std::to_string(age) + "\n  UMMUPULSE " + std::to_string(pulse) + "\n  UMMUWEIGHT " +
               std::to_string(weight) + "\nEND\n";
    }

    static std::string ShipBlock(const std::string& name, const std::vector<std::string>& lines,
                                 const std::string& rpos = "0 0 0") {
        std::string s = name + ":Halvorn\n  STATUS Orbiting Earth\n  RPOS " + rpos + "\n";
        for (const std::string& l : lines) s += "  " + l + "\n";
        return s + "END\n";
    }

    static std::string Ships(const std::string& blocks) {
        return "BEGIN_SHIPS\n" + blocks + "END_SHIPS\n";
    }

    // The world as saved, loaded again into a World started afresh (modules reloaded, as after
    // a restart of the host process); the transfer file stays on disk as it was.
    void SaveAndRestart() {
        ASSERT_TRUE(world->SaveScenario("Scenarios/kept.scn"));
        RestartWorld();
        ASSERT_GE(world->LoadScenario("Scenarios/kept.scn"), 1);
    }
};

// EVA, walking back in and transfer lose nobody and mix nobody up, however long a step is.
TEST_F(OneOwnerTest, EveryStepLengthMovesEveryMemberOnce) {
    const double lengths[] = {0.001, 0.02, 0.25, 1.0, 5.0, 60.0, 1000.0};
    for (const double dt : lengths) {
        SCOPED_TRACE(dt);
        // Transfer to a docked ship of this library.
        RestartWorld();
        Create("Ship");
        ASSERT_EQ(
            LoadText(Ships(ShipBlock("Habitat", {"UMMUCREW -Kai_Moor-30-70-70"}, "0 0 5000"))), 1);
        ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        ASSERT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
        Chances(3, dt);
        EXPECT_EQ(TimesAboard(kOren, {"Habitat"}), 1);
        EXPECT_EQ(TimesAboard(kOren, {"Ship"}), 0);
        EXPECT_EQ(Aboard("Ship").size(), 3u);
        EXPECT_EQ(Aboard("Habitat").size(), 2u);
        EXPECT_TRUE(CrewVessels().empty());
        EXPECT_FALSE(root.Exists(kTransferFile));
        Chances(30, dt);  // and nobody comes back later
        EXPECT_EQ(TimesAboard(kOren, {"Ship", "Habitat"}), 1);

        // EVA, a walk out of the box and back in.
        RestartWorld();
        Create("Ship");
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        ASSERT_EQ(CrewVessels(), std::vector<std::string>{"UMmu_Capt-Oren_Thale"});
        Chances(2, dt);
        EXPECT_EQ(CrewVessels(), std::vector<std::string>{"UMmu_Capt-Oren_Thale"});
        PlaceIn("UMmu_Capt-Oren_Thale", VECTOR3{kEva0.x, kEva0.y, kEva0.z + 8}, "Ship");
        Chances(2, dt);
        PlaceIn("UMmu_Capt-Oren_Thale", kCentre0, "Ship");
        Chances(2, dt);
        EXPECT_EQ(TimesAboard(kOren, {"Ship"}), 1);
        EXPECT_TRUE(CrewVessels().empty());
    }
}

// A ship that cannot act when it is loaded (crew features off) keeps its member-in-flight line
// for saving, but neither takes nor brings back the member: the addressee takes them in from the
// transfer file, and after a later save and a restart the line finds its transfer used up.
TEST_F(OneOwnerTest, ShipThatCannotActNeverMakesASecondCopy) {
    enum class Off { kFaultAtCreation, kAddOnMissing, kNoLinkLeft };
    for (const Off off : {Off::kFaultAtCreation, Off::kAddOnMissing, Off::kNoLinkLeft}) {
#if defined(_WIN32)
        // A library in use cannot be deleted there; the failing check stands for it.
        if (off == Off::kAddOnMissing) continue;
#endif
        SCOPED_TRACE(static_cast<int>(off));
        RestartWorld();
        WriteTransferRecord("UMmu_Capt-Oren Thale", 41, 65, 74);
        const std::string sender =
            Ships(ShipBlock("Ship", {"UMMUCREW -Ensign_Vasko-27-67-55", kOrenInFlight}));
        const std::string rest = Ships(ShipBlock("Habitat", {}, "0 0 5000") +
                                       CrewVesselBlock("UMmuTHabitat", 41, 65, 74, "81 -64 6230"));
        if (off == Off::kNoLinkLeft) {
            for (int i = 0; i < 100; ++i)
                Create("Filler" + std::to_string(i), "Halvorn", VECTOR3{0, 1e5 + 1e4 * i, 0});
        }
        std::string dll;
        if (off == Off::kAddOnMissing) {
            dll = root.Read("Modules/UMmu.dll");
            // The crew vessel module is loaded already; the add-on's library is gone.
            Create("Loader", "UMmu", VECTOR3{0, -1e6, 0});
            ASSERT_TRUE(world->Delete("Loader"));
            ASSERT_TRUE(root.Remove("Modules/UMmu.dll"));
        }
        if (off == Off::kFaultAtCreation) {
            ASSERT_TRUE(world->FailCall("file.open", 1));
        }
        ASSERT_EQ(LoadText(sender), 1);
        world->ClearFaults();
        if (off == Off::kAddOnMissing) {
            ASSERT_TRUE(root.Write("Modules/UMmu.dll", dll));
        }
        if (off == Off::kNoLinkLeft) {
            ASSERT_TRUE(world->Delete("Filler0"));
        }
        ASSERT_EQ(LoadText(rest), 2);
        EXPECT_EQ(SavedLines("Ship").back(), kOrenInFlight);  // kept as read

        Chances(3);
        EXPECT_EQ(TimesAboard(kOren, {"Habitat"}), 1);
        EXPECT_FALSE(root.Exists(kTransferFile));
        Chances(30);
        SaveAndRestart();
        Chances(30);
        EXPECT_EQ(TimesAboard(kOren, {"Ship", "Habitat"}), 1);
        EXPECT_EQ(TimesAboard(kOren, {"Habitat"}), 1);
        EXPECT_TRUE(CrewVessels().empty());
    }
}

// After a reload, a receiver that follows only the crew add-on's conventions takes the member by
// deleting the transfer file and the transfer vessel, before or after the sender has seen the
// vessel again: the sender then holds a record of nobody, and drops it.
TEST_F(OneOwnerTest, TransferUsedUpByAnotherLibraryIsNotBroughtBack) {
    for (const int checksBefore : {0, 3}) {
        SCOPED_TRACE(checksBefore);
        RestartWorld();
        WriteTransferRecord("UMmu_Capt-Oren Thale", 41, 65, 74);
        ASSERT_EQ(LoadText(Ships(ShipBlock("Ship", {kOrenInFlight}) +
                                 CrewVesselBlock("UMmuTHabitat", 41, 65, 74))),
                  2);
        Chances(checksBefore);
        // The other library's receiver at work.
        ASSERT_TRUE(world->Delete("UMmuTHabitat"));
        ASSERT_TRUE(root.Remove(kTransferFile));
        Chances(40);
        EXPECT_TRUE(CrewLines("Ship").empty());
        EXPECT_EQ(SavedLines("Ship").back().rfind("HALVORN_TRANSIT", 0), std::string::npos);
    }
}

// A member-in-flight line is tied to the vessel that bears its transfer vessel's name by every
// mark that vessel keeps: its class, the figures where it carries them. A vessel of another
// class is never the line's, nor a crew vessel that carries the figures of the transfer file's
// record of another member (a ship of another library has just sent that member under the name:
// the file names them, and a ship of this library takes them in). A crew vessel with no mark
// against it is the line's: one loaded from a scenario carries only its class's points, so where
// the name alone is left the keeper's word decides, and the member comes back once. A vessel that
// is missing ties nothing, whatever the file holds.
TEST_F(OneOwnerTest, RecordIsTiedByItsNameAndEveryMarkItsVesselKeeps) {
    struct Case {
        std::string bearer;  // the block of the vessel that bears the name
        const char* file;    // the crew vessel name of the transfer file's record, or none
        int fileAge;         // its age (its pulse 70, weight 70)
        bool tied;           // the member comes back from that vessel
        bool fileMember;     // the member the file names comes aboard from it instead
    };
    const Case cases[] = {
        {ShipBlock("UMmuTHabitat", {"UMMUCREW -Kai_Moor-30-70-70"}, "0 9000 0"), nullptr, 0, false,
         false},
        {ShipBlock("UMmuTHabitat", {"UMMUCREW -Kai_Moor-30-70-70"}, "0 9000 0"),
         "UMmu_Capt-Oren Thale", 41, false, false},
        {CrewVesselBlock("UMmuTHabitat", 30, 70, 70, "0 9000 0"), "UMmu_Kai Moor", 30, false, true},
        {CrewVesselBlock("UMmuTHabitat", 30, 70, 70, "0 9000 0"), nullptr, 0, true, false},
        {CrewVesselBlock("UMmuTHabitat", 30, 70, 70, "0 9000 0"), "UMmu_Capt-Oren Thale", 41, true,
         false},
        {"", "UMmu_Capt-Oren Thale", 41, false, false},  // the vessel missing, the file naming them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearer + (c.file != nullptr ? std::string(" with ") + c.file : ""));
        RestartWorld();
        (void)root.Remove(kTransferFile);
        if (c.file != nullptr) {
            WriteTransferRecord(c.file, c.fileAge, c.fileAge == 41 ? 65 : 70,
                                c.fileAge == 41 ? 74 : 70);
        }
        ASSERT_EQ(LoadText(Ships(ShipBlock("Ship", {kOrenInFlight}) + c.bearer)),
                  c.bearer.empty() ? 1 : 2);
        Chances(40);
        EXPECT_EQ(TimesAboard(kOren, {"Ship"}), c.tied ? 1 : 0);
        EXPECT_EQ(SavedLines("Ship").back().rfind("HALVORN_TRANSIT", 0), std::string::npos);
        EXPECT_EQ(TimesAboard("UMMUCREW -Kai_Moor-30-70-70", {"Ship"}), c.fileMember ? 1 : 0);
        if (c.bearer.empty()) continue;
        EXPECT_EQ(Record("UMmuTHabitat") == nullptr, c.tied || c.fileMember);
        if (Record("UMmuTHabitat") != nullptr && Record("UMmuTHabitat")->className == "Halvorn") {
            EXPECT_EQ(CrewLines("UMmuTHabitat"),
                      std::vector<std::string>{"UMMUCREW -Kai_Moor-30-70-70"});
        }
    }
}

// A ship that is deleted hands its members in flight on; when no ship has room for a record, the
// transfer file names the member to the addressee, which still takes them in.
TEST_F(OneOwnerTest, HandOverWithoutRoomLosesNobody) {
    // Habitat's own list of members in flight is full (lines of members whose vessels are gone).
    std::vector<std::string> habitatLines = {"UMMUCREW -Kai_Moor-30-70-70"};
    for (int i = 0; i < kShipTransitRecords; ++i) {
        habitatLines.push_back("HALVORN_TRANSIT UMmuTGone" + std::to_string(i) + " -Crew_" +
                               std::to_string(i) + "-30-70-70 Gone");
    }
    ASSERT_EQ(LoadText(Ships(ShipBlock("Ship", {kOren, "UMMUCREW -Ensign_Vasko-27-67-55"}) +
                             ShipBlock("Habitat", habitatLines, "0 0 5000"))),
              2);
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // both members to Habitat
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    ASSERT_EQ(CrewVessels(), (std::vector<std::string>{"UMmuTHabitat", "UMmuTHabitat1"}));
    ASSERT_TRUE(world->Delete("Ship"));  // before Habitat's next scan
    Chances(40);
    EXPECT_EQ(TimesAboard(kOren, {"Habitat"}), 1);
    EXPECT_EQ(TimesAboard("UMMUCREW -Ensign_Vasko-27-67-55", {"Habitat"}), 1);
    EXPECT_TRUE(CrewVessels().empty());
}

// Exchange both ways with a ship that follows only the crew add-on's conventions (a Courier):
// saved and loaded again at each stage of a transfer (in the same process, or in a new one),
// at long steps, and with either ship deleted on the way. Whatever happens, each member is in
// one place with their own figures, or gone with the ship they were aboard.
TEST_F(OneOwnerTest, ExchangeWithAShipOfAnotherLibraryLosesNobody) {
    enum class Stage { kNone, kJustSent, kAfterAStep };
    enum class Reload { kNone, kSameProcess, kNewProcess };
    enum class Gone { kNobody, kSender, kReceiver };
    const std::multiset<std::string> crews = {
        "Capt-Oren_Thale-41-65-74",    "-Ensign_Vasko-27-67-55",     "Doc-Doctor_Lissen-36-70-45",
        "-Lieutenant_Dorran-39-70-45", "Pilo-Mira_Kestane-34-68-61", "Eng-Tomas_Orrel-45-72-80"};
    for (const bool fromHalvorn : {true, false}) {
        for (const Stage stage : {Stage::kNone, Stage::kJustSent, Stage::kAfterAStep}) {
            for (const Reload reload : {Reload::kNone, Reload::kSameProcess, Reload::kNewProcess}) {
                for (const double dt : {0.02, 1000.0}) {
                    for (const Gone gone : {Gone::kNobody, Gone::kSender, Gone::kReceiver}) {
                        SCOPED_TRACE(std::to_string(fromHalvorn) + " stage " +
                                     std::to_string(static_cast<int>(stage)) + " reload " +
                                     std::to_string(static_cast<int>(reload)) + " dt " +
                                     std::to_string(dt) + " gone " +
                                     std::to_string(static_cast<int>(gone)));
                        RestartWorld();
                        (void)root.Remove(kTransferFile);
                        Create("Ship");
                        Create("Kestrel", "Courier", VECTOR3{0, 0, 5000});
                        ASSERT_TRUE(world->Dock("Ship", 0, "Kestrel", 0));
                        const std::string sender = fromHalvorn ? "Ship" : "Kestrel";
                        const std::string receiver = fromHalvorn ? "Kestrel" : "Ship";
                        ASSERT_EQ(Key(sender, OAPI_KEY_E), 1);
                        if (stage == Stage::kAfterAStep) Step(1, dt);
                        if (stage != Stage::kNone && reload != Reload::kNone) {
                            const std::string text = world->ScenarioText();
                            if (reload == Reload::kNewProcess) {
                                RestartWorld();
                            } else {
                                world->Clear();
                            }
                            ASSERT_GE(LoadText(text), 2);
                        }
                        // Who is aboard the ship that goes goes with it.
                        std::multiset<std::string> expected = crews;
                        const std::string goner = gone == Gone::kSender     ? sender
                                                  : gone == Gone::kReceiver ? receiver
                                                                            : "";
                        if (!goner.empty()) {
                            for (const std::string& line : CrewLines(goner)) {
                                expected.erase(expected.find(line.substr(9)));
                            }
                            ASSERT_TRUE(world->Delete(goner));
                        }
                        // Sent by the Courier, which keeps no record, and reloaded: the transfer
                        // vessel carries its class's points only (the default figures, as no EVA
                        // file is there), so only its place at the addressee's airlock ties it
                        // to the transfer file. With the addressee gone nothing does: the member
                        // is nobody's whom the census can name, and it says so.
                        if (!fromHalvorn && stage != Stage::kNone && reload != Reload::kNone &&
                            gone == Gone::kReceiver &&
                            expected.count("Pilo-Mira_Kestane-34-68-61") > 0) {
                            expected.erase(expected.find("Pilo-Mira_Kestane-34-68-61"));
                            expected.insert("?-?-41-65-70");
                        }
                        Chances(40, dt);
                        std::multiset<std::string> found;
                        for (const char* ship : {"Ship", "Kestrel"}) {
                            if (Record(ship) == nullptr) continue;
                            for (const std::string& line : CrewLines(ship)) {
                                found.insert(line.substr(9));
                            }
                        }
                        // A member whose ship of departure is gone and whom no receiver takes
                        // waits in their transfer vessel, named by the transfer file.
                        for (const census::Entry& e : census::Take(*world)) {
                            if (e.place != census::Place::kInTransit) continue;
                            std::string name = e.name;
                            std::replace(name.begin(), name.end(), ' ', '_');
                            found.insert(e.function + "-" + name + "-" + std::to_string(e.age) +
                                         "-" + std::to_string(e.pulse) + "-" +
                                         std::to_string(e.weight));
                        }
                        EXPECT_EQ(found, expected);
                    }
                }
            }
        }
    }
}

}  // namespace
