// A person is always in exactly one place: aboard one ship, outside as one crew vessel, or in
// transit as one transfer vessel. Random sequences of key presses, crew vessel moves, docking
// and undocking, steps, saves and reloads (also under failing host calls, also of an older save),
// a transfer file deleted or rewritten, a disk that fills up, and ships that are deleted (also
// while members they sent are in flight) and come back, across three ships two of whose names
// differ only by blank and underscore, must never lose a member or make a second copy of one. The
// crew census is checked after every action.
//
// HALVORN_CONSERVATION_SEQUENCES (24) and HALVORN_CONSERVATION_SEED (1000) set the number of
// sequences and the seed of the first; HALVORN_CONSERVATION_ACTIONS (120) the actions of each.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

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

const char* const kShips[3] = {"Alpha", "Relay 2", "Relay_2"};
const char* const kCourier = "Wren";  // the crew ship of another library

// Host calls that may fail while the crew system acts.
const char* const kFallibleCalls[] = {
    "oapiCreateVessel",    "oapiDeleteVessel",    "oapiGetVesselInterface", "oapiGetVesselByIndex",
    "oapiGetObjectByName", "GetAttachmentHandle", "GetAttachmentParams",    "GetAttachmentId",
    "AttachmentCount",     "CreateAttachment",    "GetDockHandle",          "GetDockStatus",
    "DockCount",           "GetStatus",           "oapiGetGlobalPos",       "Global2Local",
    "oapiSetFocusObject",  "oapiGetEmptyMass",    "oapiSetEmptyMass",       "Local2Rel",
    "GetAngularVel",
};

// Whether path is the test's link to a full disk (reading it would never end).
bool LinkToFullDisk(const std::string& path) {
#if !defined(_WIN32)
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
#else
    (void)path;
    return false;
#endif
}

// A count from the environment, or the fallback when unset or not a positive number.
long FromEnvironment(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (end != nullptr && *end == '\0' && n > 0) ? n : fallback;
}

// The stand-ins a sequence runs against, chosen by its seed: the crew vessel class as strict as its
// conventions (a loaded transfer vessel with its class's points, or with no identity point), and
// the Courier careless, careful or slow.
struct StandIns {
    const char* vessels;
    const char* courier;
};
constexpr StandIns kStandIns[] = {{"strict", "careless"}, {"no-identity", "careful"},
                                  {"strict", "slow"},     {"no-identity", "careless"},
                                  {"strict", "careful"},  {"no-identity", "slow"}};

class ConservationTest : public testsupport::MovementFixture {
  protected:
    // A fresh world (the modules loaded anew) with the stand-ins of the current sequence.
    void Restart() {
        RestartWorld();
        ASSERT_TRUE(world->SetSetting("crew-vessels", standIns.vessels));
        ASSERT_TRUE(world->SetSetting("courier", standIns.courier));
    }

    StandIns standIns = kStandIns[0];
    // Members in flight whom nothing names any more (see DeleteAndRecreate), by their vessel.
    std::map<std::string, census::Member> namelessIn;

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
                everyone.push_back({std::string("Person ") + static_cast<char>('A' + n),
                                    functions[n % 5], 20 + n, 70, 50 + n});
            }
            ships.push_back({kShips[s], lines});
        }
        LoadShips(ships);
        // A crew ship of another library, which follows only the crew add-on's conventions.
        ASSERT_EQ(LoadText("BEGIN_SHIPS\n" + std::string(kCourier) +
                           ":Courier\n  STATUS Orbiting Earth\n  UMMUCREW Nav-Person_X-44-66-60\n"
                           "  UMMUCREW -Person_Y-45-67-61\nEND\nEND_SHIPS\n"),
                  1);
        everyone.push_back({"Person X", "Nav", 44, 66, 60});
        everyone.push_back({"Person Y", "", 45, 67, 61});
        for (int s = 0; s < 3; ++s) {
            ASSERT_TRUE(world->Place(kShips[s], VECTOR3{s * 10000.0, 0, 0}));
        }
        ASSERT_TRUE(world->Place(kCourier, VECTOR3{30000.0, 0, 0}));
    }

    // Every member is in exactly one place with their own figures, and nobody else (nor anyone
    // unknown) exists.
    void CheckEveryoneOnce(const std::string& after) {
        std::multiset<census::Member> expected(everyone.begin(), everyone.end());
        std::multiset<census::Member> found;
        for (auto n = namelessIn.begin(); n != namelessIn.end();) {
            n = Record(n->first) == nullptr ? namelessIn.erase(n) : std::next(n);
        }
        for (const census::Entry& e : census::Take(*world)) {
            const auto nameless = namelessIn.find(e.vessel);
            const bool waiting = e.name == "?" && e.place == census::Place::kInTransit &&
                                 nameless != namelessIn.end();
            found.insert(waiting ? nameless->second : census::Identity(e));
        }
        if (found == expected) return;
        std::string want, have;
        for (const census::Member& m : expected) want += "  " + census::Describe(m) + "\n";
        for (const census::Member& m : found) have += "  " + census::Describe(m) + "\n";
        FAIL() << "after " << after << "\nexpected:\n"
               << want << "found:\n"
               << have << "census:\n"
               << CensusText();
    }

    bool AnyoneInFlight() {
        for (const census::Entry& e : census::Take(*world)) {
            if (e.place == census::Place::kInTransit) return true;
        }
        return false;
    }

    // Whether a member in flight is known by the transfer file alone (sent by a ship of another
    // library) or goes to a receiver that knows them only by it (the Courier): deleting or
    // replacing the file then would make the member nameless or another member, a loss by hand
    // that a ship of another library cannot tell from the real thing.
    bool FileNamesAMember() {
        for (const census::Entry& e : census::Take(*world)) {
            if (e.place == census::Place::kInTransit && (e.sender.empty() || e.where == kCourier))
                return true;
        }
        return false;
    }

    std::string CensusText() {
        std::string t;
        for (const std::string& line : census::Lines(*world)) t += "  " + line + "\n";
        return t;
    }

    // Deletes ship t (3: the Courier), steps (transfers addressed to it come back to their
    // senders; members it has in flight go on to another ship, which takes them in or brings
    // them back), checks the census without its crew aboard, and loads it again empty.
    void DeleteAndRecreate(int t, int steps) {
        const std::string ship = t == 3 ? kCourier : kShips[t];
        bool sending = false;
        const std::vector<census::Member> gone = AboardByCensus(ship, sending);
        if (sending) ++sendersDeleted;
        // The members a ship names in flight go on to another ship that can act, which keeps
        // their records from then on; with none there (every other one's crew features off),
        // they stay in their transfer vessels, which no save names once the ship is gone. A
        // member the Courier sent to the ship, whom only the transfer file names, is named by
        // it while the vessel carries their figures or stands at its addressee's airlock: a
        // vessel loaded from a scenario carries its class's points only, and once its addressee
        // is gone before taking it in, nothing ties the vessel to the file (the census says so).
        const bool handedOver = SomeOtherShipCanAct(ship);
        std::vector<census::Entry> namedOnlyByIt;
        for (const census::Entry& e : census::Take(*world)) {
            if (e.place != census::Place::kInTransit) continue;
            std::string underscored = ship;
            std::replace(underscored.begin(), underscored.end(), ' ', '_');
            if ((!handedOver && e.sender == ship) || (e.sender.empty() && e.where == underscored)) {
                namedOnlyByIt.push_back(e);
            }
        }
        ASSERT_TRUE(world->Delete(ship));
        for (const census::Member& who : gone) {
            everyone.erase(std::find(everyone.begin(), everyone.end(), who));
        }
        for (int i = 0; i < steps; ++i) {
            Step(1, 0.02);
            Tally();
        }
        // Unless the transfer file still names them to their addressee, which then took them,
        // they wait in their vessel, nameless, until something names them again.
        for (const census::Entry& was : namedOnlyByIt) {
            if (was.name != "?") namelessIn[was.vessel] = census::Identity(was);
        }
        CheckEveryoneOnce("deleting " + ship + " (seed " + std::to_string(currentSeed) + ")");
        ASSERT_FALSE(HasFatalFailure());
        const std::string cls = t == 3 ? "Courier" : "Halvorn";
        ASSERT_EQ(LoadText("BEGIN_SHIPS\n" + ship + ":" + cls +
                           "\n  STATUS Orbiting Earth\nEND\nEND_SHIPS\n"),
                  1);
        ASSERT_TRUE(world->Place(ship, VECTOR3{t * 10000.0, 0, 0}));
        if (t < 3) airlock[t] = 0;
    }

    // Loads a saved world with its first ship apart: while the crew add-on is missing (its
    // library is restored before the others load), or with whatever fault is armed. Returns
    // the number of vessels loaded.
    int LoadFirstShipApart(const std::string& text, bool addOnMissing, const std::string& dll) {
        const std::size_t begin = text.find("BEGIN_SHIPS\n");
        const std::size_t first = begin == std::string::npos ? begin : begin + 12;
        const std::size_t end = first == std::string::npos ? first : text.find("\nEND\n", first);
        if (end == std::string::npos) return LoadText(text);
        const std::string firstShip =
            "BEGIN_SHIPS\n" + text.substr(first, end + 5 - first) + "END_SHIPS\n";
        const std::string rest = text.substr(0, first) + text.substr(end + 5);
        int n = LoadText(firstShip);
        world->ClearFaults();
        if (addOnMissing) {
            EXPECT_TRUE(root.Write("Modules/UMmu.dll", dll));
        }
        n += LoadText(rest);
        return n;
    }

    // Whether another ship of this library can keep a member-in-flight record of ship: its crew
    // features on, and fewer than 24 records of its own.
    // Whether another Halvorn can act (it publishes its presence point): it takes over the
    // records of members in flight of a ship that goes.
    bool SomeOtherShipCanAct(const std::string& ship) {
        for (const char* other : kShips) {
            if (ship != other && Record(other) != nullptr && Presence(other).present) return true;
        }
        return false;
    }

    // Members aboard a ship, and whether the ship has members in flight.
    std::vector<census::Member> AboardByCensus(const std::string& ship, bool& sending) {
        std::vector<census::Member> members;
        sending = false;
        for (const census::Entry& e : census::Take(*world)) {
            if (e.place == census::Place::kAboard && e.where == ship) {
                members.push_back(census::Identity(e));
            }
            if (e.place == census::Place::kInTransit && e.sender == ship) sending = true;
        }
        return members;
    }

    // Counts the movements the ships report on their status lines.
    void Tally() {
        for (const char* ship : {kShips[0], kShips[1], kShips[2], kCourier}) {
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
                                       {"Courier: ", 0},
                                       {"Transfer to docked ship Ok", 0},
                                       {"entered into our ship", 0},
                                       {"was transfered to our ship", 0},
                                       {"came back aboard", 0}};
    std::map<std::string, std::string> lastLine;
    int faultsFired = 0;
    int sendersDeleted = 0;  // ships deleted while members they sent were in flight
    unsigned currentSeed = 0;
    std::vector<census::Member> everyone;
    int airlock[3] = {0, 0, 0};  // the selection as the keys moved it
};

TEST_F(ConservationTest, RandomSequencesKeepEveryMemberInExactlyOnePlace) {
    const long sequences = FromEnvironment("HALVORN_CONSERVATION_SEQUENCES", 24);
    const long firstSeed = FromEnvironment("HALVORN_CONSERVATION_SEED", 1000);
    const long actions = FromEnvironment("HALVORN_CONSERVATION_ACTIONS", 120);
    const std::string evaFull = root.Path() + "/" + testsupport::kEvaFile;
    const std::string transferFull = root.Path() + "/" + testsupport::kTransferFile;
    (void)evaFull;  // a full disk is a link to /dev/full, where the system has one

    long actionsRun = 0, reloads = 0, staleLoads = 0, fileTampering = 0, shipsGone = 0;
    long reloadsWithFeaturesOff = 0, handEdited = 0;
    for (long seq = 0; seq < sequences; ++seq) {
        const unsigned seed = static_cast<unsigned>(firstSeed + seq);
        currentSeed = seed;
        standIns =
            kStandIns[static_cast<std::size_t>(seed) % (sizeof kStandIns / sizeof kStandIns[0])];
        namelessIn.clear();
        Restart();
        root.Remove(testsupport::kEvaFile);
        root.Remove(testsupport::kTransferFile);
        everyone.clear();
        for (int& a : airlock) a = 0;
        std::mt19937 rng(seed);
        world->Seed(seed);
        LoadCrews();
        ASSERT_FALSE(HasFatalFailure());
        CheckEveryoneOnce("loading");
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // An older save and who was in the world then; an older transfer file.
        std::string snapshot = world->ScenarioText();
        std::vector<census::Member> snapshotEveryone = everyone;
        // The members whom only the transfer file named when the older save was kept.
        std::map<std::string, census::Member> snapshotNamedByTheFile, snapshotNameless;
        std::string oldTransferFile;
        std::string snapshotFile;  // the transfer file when the older save was kept, "" none
        bool diskFull = false;

        for (long step = 0; step < actions; ++step, ++actionsRun) {
            const int s = pick(3);
            const std::string ship = kShips[s];
            std::string what;
            const bool fault = pick(3) == 0;
            if (fault) {
                const char* call =
                    kFallibleCalls[pick(sizeof kFallibleCalls / sizeof *kFallibleCalls)];
                ASSERT_TRUE(world->FailCall(call, 1 + pick(3))) << call << " cannot fail";
                what = std::string("[") + call + "] ";
            }
            // Members whom only the transfer file names, by their vessel (see below).
            std::map<std::string, census::Member> namedByTheFile;
            for (const census::Entry& e : census::Take(*world)) {
                if (e.place == census::Place::kInTransit && e.sender.empty() && e.name != "?") {
                    namedByTheFile[e.vessel] = census::Identity(e);
                }
            }
            switch (pick(21)) {
                case 0:
                case 1:
                case 2: {  // E, most often
                    Key(ship, OAPI_KEY_E);
                    what += "E on " + ship;
                    // Now and then the addressee of a member just sent is deleted at once (the
                    // member comes back aboard within a few seconds), or the ship that keeps
                    // the member in flight (another ship takes the member over).
                    if (pick(4) != 0) break;
                    world->ClearFaults();
                    for (const census::Entry& e : census::Take(*world)) {
                        if (e.place != census::Place::kInTransit) continue;
                        const bool sender = !e.sender.empty() && pick(2) == 0;
                        const std::string& gone = sender ? e.sender : e.where;
                        for (int t = 0; t < 4; ++t) {
                            if (gone == (t == 3 ? kCourier : kShips[t])) {
                                DeleteAndRecreate(t, 300);
                                what += (sender ? ", its sender " : ", its addressee ") + gone +
                                        " deleted";
                                ++shipsGone;
                                break;
                            }
                        }
                        break;
                    }
                    ASSERT_FALSE(HasFatalFailure());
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
                    std::vector<std::string> out;
                    for (const std::string& v : CrewVessels()) {
                        if (v.compare(0, 5, "UMmuT") != 0) out.push_back(v);
                    }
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
                case 6: {  // save and reload, half of the time with the fault still failing
                    if (pick(2) == 0) world->ClearFaults();
                    const std::string text = world->ScenarioText();
                    if (pick(2) == 0) {
                        // In a new process, as it were: modules loaded anew.
                        Restart();
                        what += "save and reload";
                    } else {
                        // With the modules staying loaded, as halvorn-sim's clear and load do.
                        world->Clear();
                        what += "save, clear and load";
                    }
                    world->ClearFaults();
                    ASSERT_GE(LoadText(text), 3) << text;
                    ASSERT_FALSE(HasFatalFailure());
                    for (int& a : airlock) a = 0;
                    ++reloads;
                    break;
                }
                case 7: {  // an older save is loaded again: its crew, as it was then
                    world->ClearFaults();
                    world->Clear();
                    // With the transfer file of that time: a ship of another library reads the
                    // file blindly, so a later record in it would give that ship another member
                    // in place of the one it was sent (the Halvorn's receivers go by their
                    // records, not by the file).
                    // The disk has room again, so that the file can hold that record.
                    root.Remove(testsupport::kEvaFile);
                    root.Remove(testsupport::kTransferFile);
                    diskFull = false;
                    if (!snapshotFile.empty()) {
                        ASSERT_TRUE(root.Write(testsupport::kTransferFile, snapshotFile));
                    }
                    ASSERT_GE(LoadText(snapshot), 3) << snapshot;
                    everyone = snapshotEveryone;
                    namelessIn = snapshotNameless;
                    namedByTheFile = snapshotNamedByTheFile;
                    for (int& a : airlock) a = 0;
                    what += "load an older save";
                    ++staleLoads;
                    break;
                }
                case 8: {  // a save kept for later, and the transfer file as it stands
                    world->ClearFaults();
                    snapshot = world->ScenarioText();
                    snapshotEveryone = everyone;
                    snapshotNamedByTheFile = namedByTheFile;
                    snapshotNameless = namelessIn;
                    // The file as it is: a failed write may have deleted the link to the full
                    // disk, so the file may hold a record even while the disk is "full".
                    snapshotFile =
                        root.Exists(testsupport::kTransferFile) && !LinkToFullDisk(transferFull)
                            ? root.Read(testsupport::kTransferFile)
                            : std::string();
                    if (root.Exists(testsupport::kTransferFile) && !diskFull) {
                        oldTransferFile = root.Read(testsupport::kTransferFile);
                    }
                    what += "keep a save";
                    break;
                }
                case 9: {  // the transfer file is used up, or an older one comes back
                    if (diskFull || FileNamesAMember()) break;
                    if (pick(2) == 0 || oldTransferFile.empty()) {
                        root.Remove(testsupport::kTransferFile);
                        what += "transfer file deleted";
                    } else {
                        ASSERT_TRUE(root.Write(testsupport::kTransferFile, oldTransferFile));
                        what += "older transfer file back";
                    }
                    ++fileTampering;
                    break;
                }
                case 10: {  // the disk fills up, or has room again
                    if (FileNamesAMember()) break;
                    root.Remove(testsupport::kEvaFile);
                    root.Remove(testsupport::kTransferFile);
                    diskFull = !diskFull;
#if !defined(_WIN32)
                    if (diskFull) {
                        ASSERT_EQ(::symlink("/dev/full", evaFull.c_str()), 0);
                        ASSERT_EQ(::symlink("/dev/full", transferFull.c_str()), 0);
                    }
#endif
                    what += diskFull ? "disk full" : "disk has room";
                    break;
                }
                case 11: {  // a ship, sending or not, is deleted and comes back empty
                    if (pick(4) != 0) break;
                    world->ClearFaults();
                    DeleteAndRecreate(s, 1 + pick(300));
                    ASSERT_FALSE(HasFatalFailure());
                    what += "delete and recreate " + ship;
                    ++shipsGone;
                    break;
                }
                case 12: {  // a reload in which one ship cannot act: its crew features are off
                    world->ClearFaults();
                    const std::string text = world->ScenarioText();
                    world->Clear();
                    std::string dll;
#if defined(_WIN32)
                    // A library in use cannot be deleted there: its check fails instead.
                    const bool addOnMissing = false;
#else
                    const bool addOnMissing = pick(2) == 0;
#endif
                    if (addOnMissing) {
                        // The first ship loads while the crew add-on's library is missing.
                        dll = root.Read("Modules/UMmu.dll");
                        ASSERT_TRUE(root.Remove("Modules/UMmu.dll"));
                    } else {
                        ASSERT_TRUE(world->FailCall("file.open", 1));  // its presence test fails
                    }
                    ASSERT_GE(LoadFirstShipApart(text, addOnMissing, dll), 3) << text;
                    world->ClearFaults();
                    for (int& a : airlock) a = 0;
                    what += addOnMissing ? "reload, the first ship without the crew add-on"
                                         : "reload, the first ship's crew add-on check failing";
                    ++reloadsWithFeaturesOff;
                    break;
                }
                case 13: {  // hand-edited member-in-flight lines that name no vessel of theirs
                    world->ClearFaults();
                    std::string text = world->ScenarioText();
                    const std::string header = ship + ":Halvorn\n";
                    const std::size_t at = text.find(header);
                    if (at == std::string::npos) break;
                    std::string lines;
                    const int ghosts = pick(2) == 0 ? 1 : 24;
                    for (int g = 0; g < ghosts; ++g) {
                        // A missing vessel, or the name of a transfer vessel there may be.
                        const std::string vessel =
                            g % 2 == 0 ? "UMmuTNowhere" + std::to_string(g) : "UMmuT" + ship;
                        lines += "  HALVORN_TRANSIT " + vessel + " -Ghost_" + std::to_string(g) +
                                 "-30-70-70 Nowhere\n";
                    }
                    // After the ship's own lines, which its list files first.
                    text.insert(text.find("\nEND\n", at) + 1, lines);
                    world->Clear();
                    ASSERT_GE(LoadText(text), 3) << text;
                    for (int& a : airlock) a = 0;
                    what += std::to_string(ghosts) + " hand-edited transit lines on " + ship;
                    ++handEdited;
                    break;
                }
                case 14: {  // the Courier sends its selected member to the ship at its port
                    // A ship that follows only the conventions overwrites the one transfer file
                    // whoever still needs it: like a careful user, it sends only while nobody
                    // is in flight.
                    if (AnyoneInFlight()) break;
                    if (pick(2) == 0) (void)Key(kCourier, pick(2) == 0 ? OAPI_KEY_1 : OAPI_KEY_2);
                    Key(kCourier, OAPI_KEY_E);
                    what += "E on the Courier";
                    break;
                }
                case 15: {  // the Courier docks at a ship's selected airlock, or undocks
                    world->ClearFaults();
                    if (pick(2) == 0) {
                        (void)world->Dock(ship, airlock[s], kCourier, 0);
                        what += "dock the Courier at " + ship;
                    } else {
                        (void)world->Undock(kCourier, 0);
                        what += "undock the Courier";
                    }
                    break;
                }
                case 16: {  // the Courier is deleted and comes back empty
                    if (pick(4) != 0) break;
                    world->ClearFaults();
                    DeleteAndRecreate(3, 1 + pick(300));
                    ASSERT_FALSE(HasFatalFailure());
                    what += "delete and recreate the Courier";
                    ++shipsGone;
                    break;
                }
                default: {
                    const int n = 1 + pick(40);
                    // Now and then at a time acceleration: one long step.
                    const double lengths[] = {0.02, 0.02, 0.1, 5.0, 1000.0};
                    const double dt = lengths[pick(5)];
                    Step(dt > 1.0 ? 1 + pick(3) : n, dt);
                    what += "steps " + std::to_string(n) + " of " + std::to_string(dt);
                    break;
                }
            }
            // A member the Courier sent (it keeps no record) is named by the transfer file alone,
            // while their vessel carries their figures or stands at its addressee's airlock. A
            // vessel loaded from a scenario carries its class's points only; where it does not
            // stand at the airlock (the addressee moved, or the Courier's placing failed), nothing
            // ties it to the file before the addressee takes it in or a ship of this library
            // files it: the member waits, nameless, and the census says so.
            for (const census::Entry& e : census::Take(*world)) {
                const auto was = namedByTheFile.find(e.vessel);
                if (e.name == "?" && e.place == census::Place::kInTransit &&
                    was != namedByTheFile.end()) {
                    namelessIn[e.vessel] = was->second;
                }
            }
            if (fault) faultsFired += world->FaultsFired();
            world->ClearFaults();
            Tally();
            // HALVORN_CONSERVATION_TRACE set: every action and the census after it.
            if (std::getenv("HALVORN_CONSERVATION_TRACE") != nullptr) {
                std::cerr << step << ": " << what << "\n" << CensusText();
            }
            CheckEveryoneOnce(what + " (seed " + std::to_string(seed) + ", action " +
                              std::to_string(step) + ", crew vessels " + standIns.vessels +
                              ", Courier " + standIns.courier + ")");
            ASSERT_FALSE(HasFatalFailure());
        }
        // Long runs say how far they are.
        if (sequences >= 100 && (seq + 1) % 100 == 0) {
            std::cerr << "conservation: " << seq + 1 << " of " << sequences << " sequences\n";
        }
        if (diskFull) {
            root.Remove(testsupport::kEvaFile);
            root.Remove(testsupport::kTransferFile);
        }
    }
    std::cout << "conservation: " << sequences << " sequences from seed " << firstSeed << ", "
              << actionsRun << " actions, " << faultsFired << " host faults fired, " << reloads
              << " reloads, " << staleLoads << " older saves loaded, " << fileTampering
              << " transfer files deleted or replaced, " << shipsGone << " ships deleted ("
              << sendersDeleted << " with members in flight), " << reloadsWithFeaturesOff
              << " reloads with a ship's crew features off, " << handEdited
              << " hand-edited transit lines;";
    for (const auto& kind : seen) std::cout << " " << kind.second << " \"" << kind.first << "\"";
    std::cout << "\n";
    // The sequences went through every kind of movement, and through failing host calls.
    if (sequences >= 24) {
        for (const auto& kind : seen) EXPECT_GT(kind.second, 0) << kind.first;
        EXPECT_GT(faultsFired, 0);
        EXPECT_GT(sendersDeleted, 0);
    }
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
            ASSERT_TRUE(world->Dock(kShips[0], 0, kShips[1], 0));
            ASSERT_TRUE(world->FailCall(call, k)) << call << " cannot fail";
            Key(kShips[0], OAPI_KEY_E);  // a transfer
            Step(25, 0.02);
            Key(kShips[2], OAPI_KEY_E);  // an EVA, walking out and back in
            (void)world->Place("UMmu_Doc-Person_H", VECTOR3{81, -64, 1240}, kShips[2]);
            Step(25, 0.02);
            (void)world->Place("UMmu_Doc-Person_H", testsupport::kCentre0, kShips[2]);
            Step(300, 0.02);  // long enough for an undeliverable transfer to come back
            const int fired = world->FaultsFired(call);
            world->ClearFaults();
            CheckEveryoneOnce(std::string(call) + " failing " + std::to_string(k) + " times");
            ASSERT_FALSE(HasFatalFailure());
            if (fired < k) break;  // every call of the run failed: longer runs change nothing
        }
    }
}

}  // namespace
