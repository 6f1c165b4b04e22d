// The countdown fault sweep. Each user story is run once without faults, to learn which host
// calls and file operations the whole story makes (its action and its finishing steps: the
// bring-back of undelivered transfers, reloads) and how often. Then, for each of them and for
// N = 1, 2, ... until a run fires no fault, the story runs again in a fresh world with exactly
// the N-th such call failing, wherever in the story it falls; the faults are cleared, the world
// is given time to settle, and it must still hold together: nobody lost or cloned (the crew
// census against the members before the story and those the story brings), no stray or partial
// handover file, and a save and reload that gives back the same census. A failing case does not
// end the sweep of its call: every case runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "census/Census.h"
#include "tests/support/MovementFixture.h"

namespace {

using testsupport::kEvaFile;
using testsupport::kTransferFile;

// A bound on N for one call, so that a story that starts repeating a call without end (a
// fault that makes it retry every step) cannot run the sweep for ever. The stories make each
// call at most a few hundred times (the class setup's 132 beacons are the most); a call made
// more often than this is reported.
constexpr int kMaxN = 1000;

// One user story: what is prepared without faults, then what runs with the fault armed: the
// story itself and its finishing steps.
struct Story {
    std::function<void()> prepare;  // the root folder and the world before the story
    std::function<void()> act;      // the story itself
    std::function<void()> finish;   // its finishing steps
    std::function<void()> check;    // checks of the faultless run only (may be empty)
};

// A story's finishing steps: 30 of them, each a scan chance, so that an undelivered transfer
// comes back (20 checks) and a vessel that is gone is found gone (4 more).
constexpr int kFinishingSteps = 30;

// Steps after a story, with the faults cleared, enough for every movement a fault held up to
// complete: each is a scan chance (at least 0.25 s), and an undelivered transfer comes back
// within its 20 checks.
constexpr int kSettleSteps = 60;
constexpr double kSettleStep = 0.26;  // s

std::multiset<std::string> Names(const std::vector<census::Entry>& entries) {
    std::multiset<std::string> names;
    for (const census::Entry& e : entries) names.insert(e.name);
    return names;
}

std::string Joined(const std::multiset<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

class FaultSweepTest : public testsupport::MovementFixture {
  protected:
    // A fresh world on a root folder without handover files.
    void Fresh() {
        world.reset();
        root.Remove(kEvaFile);
        root.Remove(kTransferFile);
        world = std::make_unique<hostsim::World>(root.Path());
        ASSERT_TRUE(world->Started()) << world->LastError();
    }

    // The counts of every fallible call the story makes, from a faultless run.
    std::map<std::string, std::size_t> Counts(const Story& story) {
        std::map<std::string, std::size_t> counts;
        Fresh();
        story.prepare();
        world->ClearCalls();
        story.act();
        story.finish();
        for (const std::string& call : hostsim::FallibleCalls()) {
            const std::size_t n = world->CallCount(call);
            if (n > 0) counts[call] = n;
        }
        if (story.check) story.check();
        return counts;
    }

    // Checks what must hold after a story, whichever call failed. `before` are the members
    // the story started with, `brought` those a faultless run ends with.
    // A failing scenario line call loses lines of the file: the members those lines held
    // are gone, and a ship that read no crew line keeps its default crew.
    void CheckWorld(const std::string& what, const std::multiset<std::string>& before,
                    const std::multiset<std::string>& brought, const std::string& call) {
        const bool linesLost =
            call == "oapiReadScenario_nextline" || call == "oapiWriteScenario_string";
        // The receiver deletes the transfer file after reading it back to make sure it is the
        // record of the member it took in; when that read or the delete fails, the record of
        // a completed transfer stays (a whole one, checked below).
        const bool fileKept = call == "file.delete" || call == "file.open" || call == "file.read" ||
                              call == "file.search";  // on Linux, paths are matched by listing
        static const std::set<std::string> defaultCrew = {"Oren Thale", "Ensign Vasko",
                                                          "Doctor Lissen", "Lieutenant Dorran"};
        const std::vector<census::Entry> after = census::Take(*world);
        for (const std::string& problem : census::Problems(after)) {
            if (linesLost && defaultCrew.count(problem) > 0) continue;
            ADD_FAILURE() << what << ": found twice or unknown: " << problem;
        }
        const std::multiset<std::string> now = Names(after);
        // A lost scenario line takes at most its own member with it.
        int lostWithALine = 0;
        for (const std::string& name : before) {
            if (linesLost && now.count(name) == 0 && ++lostWithALine <= 1) continue;
            EXPECT_EQ(now.count(name), 1u) << what << ": " << name << " lost; now " << Joined(now);
        }
        for (const std::string& name : now) {
            if (linesLost && defaultCrew.count(name) > 0) continue;
            EXPECT_TRUE(before.count(name) + brought.count(name) > 0)
                << what << ": " << name << " came from nowhere";
        }
        // A handover file is whole when it is there at all. The transfer file is gone once
        // nobody is in flight; when the receiver's check of it failed, what stays is the
        // record of a member now aboard.
        for (const char* file : {kEvaFile, kTransferFile}) {
            if (root.Exists(file)) {
                EXPECT_EQ(root.Read(file).size(), 104u) << what << ": partial " << file;
            }
        }
        bool inFlight = false;
        for (const census::Entry& e : after) {
            inFlight = inFlight || e.place == census::Place::kInTransit;
        }
        if (!inFlight && root.Exists(kTransferFile)) {
            const std::string name = Handover(kTransferFile).crewVesselName;  // "UMmu_" + tag
            const std::string member = census::MemberOfCrewVessel(name);
            bool aboard = false;
            for (const census::Entry& e : after) {
                aboard = aboard || (e.place == census::Place::kAboard && e.name == member);
            }
            EXPECT_TRUE(fileKept && aboard) << what << ": stray transfer file, for " << member;
        }
        // The world and its files agree: a save and reload gives the same census.
        const std::vector<std::string> lines = census::Lines(*world);
        const std::string text = world->ScenarioText();
        world.reset();
        world = std::make_unique<hostsim::World>(root.Path());
        ASSERT_TRUE(world->Started());
        ASSERT_GE(LoadText(text), 0);
        EXPECT_EQ(census::Lines(*world), lines) << what << ": the reload differs";
    }

    // Runs the sweep of one story; returns the number of cases run.
    int Sweep(const char* storyName, const Story& story) {
        const std::map<std::string, std::size_t> counts = Counts(story);
        if (HasFailure()) return 0;
        EXPECT_FALSE(counts.empty()) << storyName << " makes no fallible call";
        Fresh();
        story.prepare();
        const std::multiset<std::string> before = Names(census::Take(*world));
        story.act();
        story.finish();
        Step(kSettleSteps, kSettleStep);
        const std::multiset<std::string> brought = Names(census::Take(*world));
        int cases = 0;
        for (const auto& entry : counts) {
            const std::string& call = entry.first;
            EXPECT_LE(entry.second, static_cast<std::size_t>(kMaxN))
                << storyName << ": " << call << " is failed only up to its call " << kMaxN;
            for (int n = 1; n <= kMaxN; ++n) {
                Fresh();
                story.prepare();
                if (HasFatalFailure()) return cases;
                EXPECT_TRUE(world->FailCallAt(call, n)) << call;
                story.act();
                story.finish();
                const int fired = world->FaultsFired(call);
                world->ClearFaults();
                if (fired == 0) {
                    // Past the last call; but the first call always exists in this story.
                    EXPECT_GT(n, 1) << storyName << ": " << call << " at 1 fired nothing";
                    break;
                }
                EXPECT_EQ(fired, 1) << storyName << ": " << call << " at " << n;
                ++cases;
                Step(kSettleSteps, kSettleStep);
                const std::string what =
                    std::string(storyName) + ", " + call + " failing at call " + std::to_string(n);
                CheckWorld(what, before, brought, call);
                if (HasFatalFailure()) return cases;
            }
        }
        std::printf("%s: %d cases over %zu calls\n", storyName, cases, counts.size());
        return cases;
    }

    // The crew vessel of the latest EVA lies within the selected airlock's box, as the ship
    // publishes it on its presence point.
    void ExpectLatestEvaInBox(const std::string& ship, const std::string& crewVessel) {
        const testsupport::PresenceView p = Presence(ship);
        ASSERT_TRUE(p.present);
        const VECTOR3 at = In(crewVessel, ship);
        EXPECT_TRUE(at.x >= p.box[0] && at.x <= p.box[1] && at.y >= p.box[2] && at.y <= p.box[3] &&
                    at.z >= p.box[4] && at.z <= p.box[5])
            << crewVessel << " left at " << at.x << " " << at.y << " " << at.z << ", box x "
            << p.box[0] << ".." << p.box[1] << " y " << p.box[2] << ".." << p.box[3] << " z "
            << p.box[4] << ".." << p.box[5];
    }

    void FinishingSteps() { Step(kFinishingSteps, kSettleStep); }

    void SelectAirlock(const std::string& ship, int index) {
        for (int i = 0; i < index; ++i) (void)Key(ship, OAPI_KEY_2, hostsim::kModShift);
    }

    // The stories, one for each sweep.
    Story EvaStory();
    Story TransferStory();
    Story CourierStory(const char* courier);
    Story UndeliverableStory();
    Story EnrolmentStory();
    Story WheelStory();
    Story SaveStory();
    Story LoadStory();
    Story SetupNoticeStory();
    Story ProfilesStory();
    // A world with a member outside and one in flight (the save and load stories).
    void BusyWorld();
    std::string saved;                     // the save story's text, the load story's input
    std::vector<std::string> savedCensus;  // the census of the load story's saved world

    std::vector<std::pair<std::string, std::vector<std::string>>> TwoShips() {
        return {{"Aster", testsupport::DefaultCrewLines()},
                {"Borea", {"UMMUCREW Tech-Ilse_Marr-33-68-61"}}};
    }
};

// EVA through airlock 1, walking out and back in, then an EVA through a lower airlock.
Story FaultSweepTest::EvaStory() {
    Story s;
    s.prepare = [this] { Create("Halvorn"); };
    s.act = [this] {
        (void)Key("Halvorn", OAPI_KEY_E);
        (void)world->Place("UMmu_Capt-Oren_Thale", VECTOR3{81, -64, 1240}, "Halvorn");
        Step(15);
        (void)world->Place("UMmu_Capt-Oren_Thale", testsupport::kCentre0, "Halvorn");
        Step(15);
        SelectAirlock("Halvorn", 20);
        (void)Key("Halvorn", OAPI_KEY_E);
        Step(5);
    };
    s.finish = [this] { Step(30); };
    s.check = [this] {
        // Oren Thale walked back in; the member now in slot 0 went out at the lower airlock.
        ASSERT_EQ(CrewVessels(), std::vector<std::string>{"UMmu_Lieutenant_Dorran"});
        ExpectLatestEvaInBox("Halvorn", "UMmu_Lieutenant_Dorran");
        EXPECT_EQ(Aboard("Halvorn").size(), 3u);
        // Every airlock puts its member out inside its own box.
        ASSERT_EQ(LoadText(testsupport::ShipScenario("Wide", testsupport::CrewOfCount(24))), 1);
        ASSERT_TRUE(world->Place("Wide", VECTOR3{0, 100000, 0}));
        for (int i = 0; i < 24; ++i) {
            if (i > 0) SelectAirlock("Wide", 1);
            const std::vector<std::string> out = CrewVessels();
            ASSERT_EQ(Key("Wide", OAPI_KEY_E), 1);
            const std::vector<std::string> now = CrewVessels();
            ASSERT_EQ(now.size(), out.size() + 1) << "airlock " << i + 1;
            ExpectLatestEvaInBox("Wide", now.back());
        }
    };
    return s;
}

TEST_F(FaultSweepTest, EvaAndWalkingBackIn) {
    EXPECT_GT(Sweep("EVA", EvaStory()), 0);
}

// A transfer between two docked ships, taken in by the addressee.
Story FaultSweepTest::TransferStory() {
    Story s;
    s.prepare = [this] {
        LoadShips(TwoShips());
        ASSERT_TRUE(world->Dock("Aster", 0, "Borea", 0));
    };
    s.act = [this] {
        (void)Key("Aster", OAPI_KEY_E);
        Step(25);
    };
    s.finish = [this] { FinishingSteps(); };
    s.check = [this] {
        EXPECT_EQ(Aboard("Borea"), (std::vector<std::string>{"Ilse Marr", "Oren Thale"}));
        EXPECT_FALSE(root.Exists(kTransferFile));
    };
    return s;
}

TEST_F(FaultSweepTest, Transfer) {
    EXPECT_GT(Sweep("transfer", TransferStory()), 0);
}

// An exchange both ways with a ship of another library, which keeps no record and reads the
// transfer file carelessly, carefully or seldom (the host's setting "courier"), at steps long
// enough for a Courier that scans every 10 s.
Story FaultSweepTest::CourierStory(const char* courier) {
    Story s;
    s.prepare = [this, courier] {
        ASSERT_TRUE(world->SetSetting("courier", courier));
        LoadShips({TwoShips().front()});
        ASSERT_NE(Create("Kestrel", "Courier", VECTOR3{0, 0, 5000}), nullptr);
        ASSERT_TRUE(world->Dock("Aster", 0, "Kestrel", 0));
    };
    // Steps of 0.26 s after each send: a scan chance each, and 10 s and more for a slow one.
    const int steps = std::string(courier) == "slow" ? 45 : 8;
    s.act = [this, steps] {
        (void)Key("Aster", OAPI_KEY_E);
        Step(steps, kSettleStep);
        (void)Key("Kestrel", OAPI_KEY_E);
        Step(steps, kSettleStep);
    };
    s.finish = [this] { FinishingSteps(); };
    s.check = [this] {
        EXPECT_EQ(Aboard("Kestrel"), (std::vector<std::string>{"Oren Thale", "Tomas Orrel"}));
        EXPECT_EQ(Aboard("Aster").back(), "Mira Kestane");
    };
    return s;
}

TEST_F(FaultSweepTest, ExchangeWithACarelessCourier) {
    EXPECT_GT(Sweep("exchange with a careless Courier", CourierStory("careless")), 0);
}

TEST_F(FaultSweepTest, ExchangeWithACarefulCourier) {
    EXPECT_GT(Sweep("exchange with a careful Courier", CourierStory("careful")), 0);
}

TEST_F(FaultSweepTest, ExchangeWithASlowCourier) {
    EXPECT_GT(Sweep("exchange with a slow Courier", CourierStory("slow")), 0);
}

// A transfer whose addressee (without a crew of its own) is gone before it takes the member
// in: the sender brings the member back once the transfer is found undeliverable.
Story FaultSweepTest::UndeliverableStory() {
    Story s;
    s.prepare = [this] {
        LoadShips({{"Aster", testsupport::DefaultCrewLines()}, {"Borea", {}}});
        ASSERT_TRUE(world->Dock("Aster", 0, "Borea", 0));
    };
    s.act = [this] {
        (void)Key("Aster", OAPI_KEY_E);
        (void)world->Delete("Borea");
        Step(25);
    };
    s.finish = [this] { FinishingSteps(); };
    s.check = [this] {
        EXPECT_EQ(Aboard("Aster").size(), 4u);
        EXPECT_TRUE(CrewVessels().empty());
        EXPECT_FALSE(root.Exists(kTransferFile));
    };
    return s;
}

TEST_F(FaultSweepTest, UndeliverableTransfer) {
    EXPECT_GT(Sweep("undeliverable transfer", UndeliverableStory()), 0);
}

// Enrolment through the three input boxes.
Story FaultSweepTest::EnrolmentStory() {
    Story s;
    s.prepare = [this] { Create("Halvorn"); };
    s.act = [this] {
        (void)Key("Halvorn", OAPI_KEY_M);
        const char* answers[3] = {"Pia Holt", "29", "Sci"};
        for (const char* answer : answers) {
            Step();
            if (world->BoxOpen()) (void)world->AnswerBox(answer);
        }
        Step();
    };
    s.finish = [this] {
        while (world->BoxOpen()) (void)world->EscapeBox();
        Step(5);
    };
    s.check = [this] { EXPECT_EQ(Aboard("Halvorn").size(), 5u); };
    return s;
}

TEST_F(FaultSweepTest, Enrolment) {
    EXPECT_GT(Sweep("enrolment", EnrolmentStory()), 0);
}

// The habitat wheel started and stopped.
Story FaultSweepTest::WheelStory() {
    Story s;
    s.prepare = [this] { Create("Halvorn"); };
    s.act = [this] {
        (void)Key("Halvorn", OAPI_KEY_K);
        Step(40);
        (void)Key("Halvorn", OAPI_KEY_K);
        Step(40);
    };
    s.finish = [this] { Step(5); };
    return s;
}

TEST_F(FaultSweepTest, Wheel) {
    EXPECT_GT(Sweep("wheel", WheelStory()), 0);
}

// A world with a member outside and one in flight, saved; the save is loaded afterwards.
void FaultSweepTest::BusyWorld() {
    LoadShips(TwoShips());
    ASSERT_TRUE(world->Dock("Aster", 0, "Borea", 0));
    SelectAirlock("Aster", 1);
    (void)Key("Aster", OAPI_KEY_E);  // EVA through airlock 2
    SelectAirlock("Aster", 23);      // back to airlock 1, docked to Borea
    (void)Key("Aster", OAPI_KEY_E);  // a transfer, not yet taken in
}

Story FaultSweepTest::SaveStory() {
    Story save;
    save.prepare = [this] { BusyWorld(); };
    save.act = [this] { saved = world->ScenarioText(); };
    // The reload is part of the story, in the same World so that the armed fault reaches it
    // (the check then reloads in a new World, as a new process would).
    save.finish = [this] {
        world->Clear();
        (void)LoadText(saved);
        FinishingSteps();
    };
    return save;
}

Story FaultSweepTest::LoadStory() {
    Story load;
    load.prepare = [this] {
        BusyWorld();
        savedCensus = census::Lines(*world);
        saved = world->ScenarioText();
        world->Clear();
    };
    load.act = [this] {
        (void)LoadText(saved);
        Step(5);
    };
    load.finish = [this] { FinishingSteps(); };
    load.check = [this] {
        ASSERT_EQ(savedCensus.size(), 5u);
        EXPECT_EQ(census::Lines(*world).size(), 5u);
    };
    return load;
}

TEST_F(FaultSweepTest, Save) {
    EXPECT_GT(Sweep("save", SaveStory()), 0);
}

TEST_F(FaultSweepTest, Load) {
    EXPECT_GT(Sweep("load", LoadStory()), 0);
}

// The setup notice of an outdated crew add-on, read when the first ship starts.
Story FaultSweepTest::SetupNoticeStory() {
    Story s;
    s.prepare = [this] { ASSERT_TRUE(root.Write("Meshes/UMmu/ver.dtf", "1.5\n")); };
    s.act = [this] {
        world->SetSysTime(100.0);
        (void)world->Create("Halvorn", "Halvorn");
        Step(10);
    };
    s.finish = [this] { Step(5); };
    s.check = [this] { EXPECT_EQ(Debug(), "Your version of UMMU is outdated (20)"); };
    return s;
}

TEST_F(FaultSweepTest, SetupNotice) {
    EXPECT_GT(Sweep("setup notice", SetupNoticeStory()), 0);
}

// An identity profile file that gives a pilot's crew vessel its mesh, read when the first
// ship starts; the pilot then leaves on EVA.
Story FaultSweepTest::ProfilesStory() {
    Story s;
    s.prepare = [this] {
        ASSERT_TRUE(root.Write("Config/UMMUIdConfig/ummuPILOT-pilot-Pil.cfg", ""));
    };
    s.act = [this] {
        (void)LoadText(testsupport::ShipScenario("Halvorn", {"UMMUCREW Pil-Ada_Ro-30-70-70"}));
        (void)Key("Halvorn", OAPI_KEY_E);
        Step(5);
    };
    s.finish = [this] { Step(5); };
    s.check = [this] { EXPECT_EQ(Handover(kEvaFile).meshName, "ummu/ummuPILOT"); };
    return s;
}

TEST_F(FaultSweepTest, Profiles) {
    EXPECT_GT(Sweep("profiles", ProfilesStory()), 0);
}

// Every name a fault can be armed on is made by some story, so that a call the host gates
// under another name than its list gives (a fault entry that would never fire) shows. It runs
// each story once without faults, the run every sweep starts with, so that it stands alone.
// The calls the stories do not reach are named here.
TEST_F(FaultSweepTest, EveryFallibleCallIsSwept) {
    std::set<std::string> sweptCalls;
    for (const Story& story :
         {EvaStory(), TransferStory(), UndeliverableStory(), EnrolmentStory(), WheelStory(),
          SaveStory(), LoadStory(), SetupNoticeStory(), ProfilesStory()}) {
        for (const auto& entry : Counts(story)) sweptCalls.insert(entry.first);
        if (HasFatalFailure()) return;
    }
    const std::set<std::string> notReached = {"oapiGetVesselByName", "DefSetState",  "GetGlobalVel",
                                              "SetAngularVel",       "GetGlobalPos", "GetEmptyMass",
                                              "Local2Global"};
    for (const std::string& call : hostsim::FallibleCalls()) {
        if (notReached.count(call) > 0) {
            EXPECT_EQ(sweptCalls.count(call), 0u) << call << " is reached now: sweep it";
            continue;
        }
        EXPECT_EQ(sweptCalls.count(call), 1u) << call << " is made by no story";
    }
}

}  // namespace
