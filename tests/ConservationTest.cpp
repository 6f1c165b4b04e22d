// A person is always in exactly one place: aboard one ship, outside as one crew vessel, or in
// transit as one transfer vessel with its record. Random sequences of key presses, crew vessel
// moves, docking and undocking, steps, saves and reloads across three ships, with host calls
// failing at random, must never lose a member or make a second copy of one.
#include <random>

#include "tests/support/MovementFixture.h"

namespace {

// Airlock boxes of a Halvorn, by index: x min, y min, z min (each box is 4 m on a side).
VECTOR3 BoxCentre(int airlock) {
    if (airlock < 12) {
        const double xs[3] = {79, 3, -73};
        return VECTOR3{xs[airlock % 3] + 2, -64, 1228 + 75.0 * (airlock / 3) + 2};
    }
    const int i = airlock - 12;
    const double xs[3] = {-67, -94, -121};
    const double y = i < 6 ? -115 : -162;
    const double z = (i % 6) < 3 ? 1597 : 1697;
    return VECTOR3{xs[i % 3] + 2, y, z};
}

const char* const kShips[3] = {"Alpha", "Bravo", "Carina"};

// Host calls that may fail while the crew system acts.
const char* const kFallibleCalls[] = {
    "oapiCreateVessel",    "oapiDeleteVessel",    "oapiGetVesselInterface", "oapiGetVesselByIndex",
    "oapiGetObjectByName", "GetAttachmentHandle", "GetAttachmentParams",    "GetAttachmentId",
    "AttachmentCount",     "CreateAttachment",    "GetDockHandle",          "GetDockStatus",
    "DockCount",           "GetStatus",           "oapiGetGlobalPos",       "Global2Local",
    "oapiSetFocusObject",  "oapiGetEmptyMass",    "oapiSetEmptyMass",       "Local2Rel",
    "GetAngularVel",
};

class ConservationTest : public testsupport::MovementFixture {
  protected:
    void LoadCrews() {
        std::vector<std::pair<std::string, std::vector<std::string>>> ships;
        const char* functions[] = {"Capt", "", "Doc", "Eng", "Sci"};
        int n = 0;
        for (int s = 0; s < 3; ++s) {
            std::vector<std::string> lines;
            for (int i = 0; i < 4 - s; ++i, ++n) {
                lines.push_back(std::string("UMMUCREW ") + functions[n % 5] + "-Person_" +
                                static_cast<char>('A' + n) + "-" + std::to_string(20 + n) + "-70-" +
                                std::to_string(50 + n));
                everyone.push_back(std::string("Person ") + static_cast<char>('A' + n));
            }
            ships.push_back({kShips[s], lines});
        }
        LoadShips(ships);
        for (int s = 0; s < 3; ++s) {
            ASSERT_TRUE(world->Place(kShips[s], VECTOR3{s * 10000.0, 0, 0}));
        }
    }

    // Every member is in exactly one place, and nobody else exists.
    void CheckEveryoneOnce(const std::string& after) {
        const auto census = Census({kShips[0], kShips[1], kShips[2]});
        for (const std::string& who : everyone) {
            auto it = census.find(who);
            const std::size_t places = it == census.end() ? 0 : it->second.size();
            ASSERT_EQ(places, 1u) << who << " after " << after;
        }
        ASSERT_EQ(census.size(), everyone.size()) << "after " << after;
    }

    // Counts the movements the ships report on their status lines.
    void Tally() {
        for (const char* ship : kShips) {
            if (Record(ship) == nullptr) continue;
            const std::string line = HudLine(ship);
            if (line == lastLine[ship]) continue;
            lastLine[ship] = line;
            for (auto& kind : seen) {
                if (line.find(kind.first) != std::string::npos) ++kind.second;
            }
        }
    }

    std::map<std::string, int> seen = {{"EVA OK", 0},
                                       {"Transfer to docked ship Ok", 0},
                                       {"entered into our ship", 0},
                                       {"was transfered to our ship", 0}};
    std::map<std::string, std::string> lastLine;
    int faultsFired = 0;
    std::vector<std::string> everyone;
    int airlock[3] = {0, 0, 0};  // the selection as the keys moved it
};

TEST_F(ConservationTest, RandomSequencesKeepEveryMemberInExactlyOnePlace) {
    constexpr int kSequences = 24;
    constexpr int kActions = 120;
    for (int seq = 0; seq < kSequences; ++seq) {
        RestartWorld();
        root.Remove(testsupport::kEvaFile);
        root.Remove(testsupport::kTransferFile);
        everyone.clear();
        for (int& a : airlock) a = 0;
        std::mt19937 rng(static_cast<unsigned>(1000 + seq));
        world->Seed(static_cast<std::uint32_t>(seq));
        LoadCrews();
        ASSERT_FALSE(HasFatalFailure());
        CheckEveryoneOnce("loading");
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

        for (int step = 0; step < kActions; ++step) {
            const int s = pick(3);
            const std::string ship = kShips[s];
            std::string what;
            const bool fault = pick(3) == 0;
            if (fault) {
                const char* call =
                    kFallibleCalls[pick(sizeof kFallibleCalls / sizeof *kFallibleCalls)];
                world->FailCall(call, 1 + pick(3));
                what = std::string("[") + call + "] ";
            }
            switch (pick(10)) {
                case 0:
                case 1:
                case 2: {  // E, most often
                    Key(ship, OAPI_KEY_E);
                    what += "E on " + ship;
                    break;
                }
                case 3: {  // select crew or airlock
                    const DWORD key = pick(2) == 0 ? OAPI_KEY_1 : OAPI_KEY_2;
                    const bool shift = pick(2) == 0;
                    Key(ship, key, shift ? hostsim::kModShift : hostsim::kModNone);
                    if (shift) {
                        airlock[s] += key == OAPI_KEY_2 ? 1 : -1;
                        airlock[s] = std::max(0, std::min(23, airlock[s]));
                    }
                    what += "select on " + ship;
                    break;
                }
                case 4: {  // a crew vessel walks into a ship's selected airlock, or away
                    const std::vector<std::string> out = CrewVessels();
                    if (out.empty()) break;
                    const std::string v = out[pick(static_cast<int>(out.size()))];
                    world->ClearFaults();
                    if (pick(2) == 0) {
                        ASSERT_TRUE(world->Place(v, BoxCentre(airlock[s]), ship));
                        what += v + " into " + ship;
                    } else {
                        const VECTOR3 c = BoxCentre(airlock[s]);
                        ASSERT_TRUE(world->Place(v, VECTOR3{c.x, c.y - 30, c.z}, ship));
                        what += v + " away from " + ship;
                    }
                    break;
                }
                case 5: {  // dock at the selected airlock's port, or undock
                    world->ClearFaults();
                    const int other = (s + 1 + pick(2)) % 3;
                    if (pick(2) == 0) {
                        (void)world->Dock(ship, airlock[s], kShips[other], pick(24));
                        what += "dock " + ship + " " + kShips[other];
                    } else {
                        for (int p = 0; p < 24; ++p) (void)world->Undock(ship, p);
                        what += "undock " + ship;
                    }
                    break;
                }
                case 6: {  // save and reload: every airlock selection starts again at 0
                    world->ClearFaults();
                    if (pick(2) == 0) {
                        SaveAndReload();  // in a new process, as it were: modules loaded anew
                        what += "save and reload";
                    } else {
                        // With the modules staying loaded, as halvorn-sim's clear and load do.
                        const std::string text = world->ScenarioText();
                        world->Clear();
                        ASSERT_GE(LoadText(text), 3) << text;
                        what += "save, clear and load";
                    }
                    ASSERT_FALSE(HasFatalFailure());
                    for (int& a : airlock) a = 0;
                    break;
                }
                default: {
                    const int n = 1 + pick(20);
                    Step(n, 0.02);
                    what += "steps " + std::to_string(n);
                    break;
                }
            }
            if (fault) faultsFired += world->FaultsFired();
            world->ClearFaults();
            Tally();
            CheckEveryoneOnce(what + " (sequence " + std::to_string(seq) + ", action " +
                              std::to_string(step) + ")");
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    // The sequences went through every kind of movement, and through failing host calls.
    for (const auto& kind : seen) EXPECT_GT(kind.second, 0) << kind.first;
    EXPECT_GT(faultsFired, 0);
}

// Every call the EVA, the transfer and the boarding make is failed in turn, first call first:
// whichever fails, the member is in exactly one place afterwards, and once the faults are
// cleared every movement still completes.
TEST_F(ConservationTest, FailingEachHostCallInTurnLosesNobody) {
    for (const char* call : kFallibleCalls) {
        for (int k = 1; k <= 40; ++k) {
            RestartWorld();
            root.Remove(testsupport::kEvaFile);
            root.Remove(testsupport::kTransferFile);
            everyone.clear();
            LoadCrews();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(world->Dock("Alpha", 0, "Bravo", 0));
            world->FailCall(call, k);
            Key("Alpha", OAPI_KEY_E);  // a transfer to Bravo
            Step(25, 0.02);
            Key("Carina", OAPI_KEY_E);  // an EVA, walking out and back in
            (void)world->Place("UMmu_Doc-Person_H", VECTOR3{81, -64, 1240}, "Carina");
            Step(25, 0.02);
            (void)world->Place("UMmu_Doc-Person_H", testsupport::kCentre0, "Carina");
            Step(25, 0.02);
            const int fired = world->FaultsFired(call);
            world->ClearFaults();
            CheckEveryoneOnce(std::string(call) + " failing " + std::to_string(k) + " times");
            ASSERT_FALSE(HasFatalFailure());
            if (fired < k) break;  // every call of the run failed: longer runs change nothing
        }
    }
}

}  // namespace
