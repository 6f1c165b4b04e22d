// halvorn-sim explore: every order of crew actions to a depth, breadth first, each order
// replayed from the start in a fresh world, pruned only where a state equals one seen before in
// everything its future depends on (docs/testing.md says what that is and why it suffices).
#include "tools/Explore.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "census/Census.h"
#include "host/FileSystemCalls.h"
#include "host/HandoverRecord.h"
#include "hostsim/World.h"
#include "tools/ExploreJudge.h"
#include "tools/Platform.h"
#include "tools/Script.h"

namespace hsim {
namespace {

namespace fs = std::filesystem;

// The small world: two Halvorns docked port 0 to port 0, and a Courier (a crew ship of another
// maker) docked with its bow port at the first one's port 1; five members, no two alike.
constexpr const char* kFirst = "Halvorn";
constexpr const char* kSecond = "Tarsis";
constexpr const char* kCourier = "Wren";
constexpr const char* kStartFile = "Scenarios/explore-start.scn";
constexpr const char* kStartScenario =
    "BEGIN_SHIPS\n"
    "Halvorn:Halvorn\n  STATUS Orbiting Earth\n  RPOS 0 0 0\n"
    "  UMMUCREW Capt-Ada_Quill-40-70-70\n  UMMUCREW -Bo_Rask-30-65-60\nEND\n"
    "Tarsis:Halvorn\n  STATUS Orbiting Earth\n  RPOS 0 0 10000\n"
    "  UMMUCREW Eng-Cyd_Moor-35-68-66\n  UMMUCREW -Dee_Vance-28-72-58\nEND\n"
    "Wren:Courier\n  STATUS Orbiting Earth\n  RPOS 0 0 20000\n"
    "  UMMUCREW Nav-Eli_Sorn-44-66-61\nEND\n"
    "END_SHIPS\n";
// Two other Halvorns, made after the last action: a transfer between them must be accepted.
constexpr const char* kPairFile = "Scenarios/explore-pair.scn";
constexpr const char* kPairScenario =
    "BEGIN_SHIPS\n"
    "Kestrel:Halvorn\n  STATUS Orbiting Earth\n  RPOS 50000 0 0\n"
    "  UMMUCREW Pil-Fay_Lund-33-70-62\nEND\n"
    "Osprey:Halvorn\n  STATUS Orbiting Earth\n  RPOS 60000 0 0\n"
    "  UMMUCREW -Gil_Hart-37-69-64\nEND\n"
    "END_SHIPS\n";
constexpr const char* kTransferFile = "Config/UMmutmpT.cfg";
constexpr const char* kEvaFile = "Config/UMmutmp.cfg";
// After the last action: 150 steps of 0.5 s, 75 s of simulated time and 150 scan chances,
// past the bring-back bound (20 checks, and twice a slow peer's 10 s) and past the census's
// limit for a member in transit, so that every transfer has ended.
constexpr const char* kSettleLine = "step 150 0.5";

// --- actions --------------------------------------------------------------------------------

enum class Kind { kE, kStep, kSave, kLoad, kDelete, kDeleteTransfer, kUndock, kFault, kWalk };

struct Action {
    Kind kind;
    std::string ship;         // kE, kDelete; kUndock: the Halvorn whose port
    int number = 0;           // kE: airlock (0 based), -1 for the Courier's E; kLoad: 0 the
                              // latest save, 1 the one before; kUndock: the port; kFault: 0 a
                              // file operation, 1 a host call; kWalk: which crew vessel outside
    std::string dt;           // kStep
    bool newProcess = false;  // kLoad
    std::string label;
};

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::kE:
            return "E";
        case Kind::kStep:
            return "a step";
        case Kind::kSave:
            return "a save";
        case Kind::kLoad:
            return "a load";
        case Kind::kDelete:
            return "a ship's delete";
        case Kind::kDeleteTransfer:
            return "a transfer vessel's delete";
        case Kind::kUndock:
            return "an undock";
        case Kind::kFault:
            return "a fault";
        case Kind::kWalk:
            return "a walk back in";
    }
    return "an action";
}

std::vector<Action> Actions() {
    std::vector<Action> all;
    auto e = [&](const char* ship, int airlock) {
        Action a{Kind::kE, ship, airlock, "", false, ""};
        a.label = airlock < 0 ? "E on " + a.ship
                              : "E on " + a.ship + " at airlock " + std::to_string(airlock + 1);
        all.push_back(a);
    };
    // The Halvorn: airlock 1 (Tarsis docked), 2 (the Courier docked), 3 (free); Tarsis: 1 (the
    // Halvorn docked), 2 (free); the Courier sends through its bow port.
    e(kFirst, 0);
    e(kFirst, 1);
    e(kFirst, 2);
    e(kSecond, 0);
    e(kSecond, 1);
    e(kCourier, -1);
    for (const char* dt : {"0.02", "0.3", "1000"}) {
        all.push_back({Kind::kStep, "", 0, dt, false, std::string("a step of ") + dt + " s"});
    }
    all.push_back({Kind::kSave, "", 0, "", false, "save"});
    for (int which = 0; which < 2; ++which) {
        for (bool fresh : {false, true}) {
            std::string label = which == 0 ? "load the latest save" : "load the save before it";
            if (fresh) label += " in a new process";
            all.push_back({Kind::kLoad, "", which, "", fresh, label});
        }
    }
    for (const char* ship : {kFirst, kSecond, kCourier}) {
        all.push_back({Kind::kDelete, ship, 0, "", false, std::string("delete ") + ship});
    }
    all.push_back({Kind::kDeleteTransfer, "", 0, "", false, "delete a transfer vessel"});
    for (int port = 0; port < 2; ++port) {
        all.push_back({Kind::kUndock, kFirst, port, "", false,
                       std::string("undock ") + kFirst + " port " + std::to_string(port)});
    }
    all.push_back({Kind::kFault, "", 0, "", false, "a fault on the next file operation"});
    all.push_back({Kind::kFault, "", 1, "", false, "a fault on the next host call"});
    for (int i = 0; i < 2; ++i) {
        all.push_back({Kind::kWalk, "", i, "", false,
                       "crew vessel " + std::to_string(i + 1) + " outside walks back in"});
    }
    return all;
}

// --- the file operations a probe watches ----------------------------------------------------

// The name of the first file operation since a probe began watching, "" for none yet.
bool watchingFiles = false;
std::string firstFileCall;

void NoteFileCall(const char* name) {
    // Calls made while the faults are held (the host's own) cannot fail.
    const hostsim::World* world = hostsim::World::Current();
    if (!watchingFiles || !firstFileCall.empty() || world == nullptr || world->FaultsHeld()) return;
    firstFileCall = name;
}
platform::FileHandle WatchOpen(const char* path, unsigned how) {
    NoteFileCall("file.open");
    return platform::SystemFileCalls().open(path, how);
}
std::ptrdiff_t WatchRead(platform::FileHandle f, void* buffer, std::size_t size) {
    NoteFileCall("file.read");
    return platform::SystemFileCalls().read(f, buffer, size);
}
std::ptrdiff_t WatchWrite(platform::FileHandle f, const void* buffer, std::size_t size) {
    NoteFileCall("file.write");
    return platform::SystemFileCalls().write(f, buffer, size);
}
bool WatchClose(platform::FileHandle f) {
    NoteFileCall("file.close");
    return platform::SystemFileCalls().close(f);
}
bool WatchRemove(const char* path) {
    NoteFileCall("file.delete");
    return platform::SystemFileCalls().remove(path);
}
bool WatchList(const char* folder, platform::FolderVisitor visit, void* context) {
    NoteFileCall("file.search");
    return platform::SystemFileCalls().listFolder(folder, visit, context);
}

// --- small helpers -------------------------------------------------------------------------

std::string Bits(double d) {
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return std::to_string(u);
}

std::string Bits(const VECTOR3& v) {
    return Bits(v.x) + "," + Bits(v.y) + "," + Bits(v.z);
}

std::string Number(double d) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.9g", d);
    return n > 0 && static_cast<std::size_t>(n) < sizeof buffer ? std::string(buffer) : "0";
}

// A text as a quoted word of the script language.
std::string Quote(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '\n') {
            q += "\\n";
        } else {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
    }
    return q + "\"";
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// 128 bits of a text: FNV-1a and the standard library's hash, each over the whole text.
struct Print {
    std::uint64_t a = 0, b = 0;
    bool operator==(const Print& o) const { return a == o.a && b == o.b; }
};
struct PrintHash {
    std::size_t operator()(const Print& p) const { return static_cast<std::size_t>(p.a ^ p.b); }
};
Print PrintOf(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return {h, static_cast<std::uint64_t>(std::hash<std::string>()(text))};
}

// The figures on a crew vessel's identity point (its last point to a parent, behind another).
bool IdentityFigures(const hostsim::VesselRecord& v, int& age, int& pulse, int& weight) {
    if (v.parentPoints.size() < 2) return false;
    const VECTOR3& p = v.parentPoints.back()->pos;
    age = static_cast<int>(p.x);
    pulse = static_cast<int>(p.y);
    weight = static_cast<int>(p.z);
    return true;
}

// What the peer may take wrongly: the transfer vessels addressed to it whose figures the
// transfer file does not hold (a careless peer that takes one takes another member, or nobody,
// in its place), unless one of our ships wrote the file over their record; and its crew now.
struct PeerWatch {
    std::set<std::uint64_t> unmatched;
    std::multiset<census::Member> crew;
};

std::multiset<census::Member> PeerCrew(const std::vector<census::Entry>& census) {
    std::multiset<census::Member> crew;
    for (const census::Entry& e : census) {
        if (e.place == census::Place::kAboard && e.where == kCourier) {
            crew.insert(census::Identity(e));
        }
    }
    return crew;
}

// --- one run of an order of actions ---------------------------------------------------------

// A vessel as the explorer has seen it since it was made: everything that reached it.
struct Life {
    std::string name;
    std::string className;
    std::string events;
    bool gone = false;
};

struct Found {
    Violation violation;
    std::vector<std::string> script;
    std::size_t depth = 0;
    long sequences = 0;
};

struct Node {
    std::vector<int> actions;         // indices of Actions()
    std::vector<std::string> faults;  // per action: the call its fault was found to hit
    std::vector<int> next;            // the actions that can follow (once run)
};

class Explorer {
  public:
    Explorer(const std::string& root, const ExploreOptions& options)
        : root(root), options(options), actions(Actions()) {}

    // Lists the files of the fresh root folder, which every run starts from.
    void Snapshot() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) pristine.insert(it->path().string());
        }
    }

    int Run();

  private:
    struct State;
    // Runs a node's order of actions from the start. When the last action made the call a
    // pending fault hits, the order runs again with the fault armed on it.
    void Replay(Node& node, State& state);
    void RunOnce(Node& node, State& state);
    void Reset();
    void Setup(State& state);
    void Act(const Action& a, std::size_t index, Node& node, State& state, bool last);
    void Line(State& state, const std::string& line, bool judged);
    PeerWatch WatchPeer(const State& state) const;
    void Track(State& state, const std::vector<std::string>& words, const std::string& mate);
    void Sync(State& state, const std::string& born);
    std::vector<int> Applicable(const State& state);
    std::string Fingerprint(State& state);
    void Settle(State& state);
    void LoadPair(State& state);
    void Record(const State& state, const Violation& v, bool peer);
    std::vector<std::string> CrewVesselsOutside() const;
    std::string FirstTransferVessel() const;
    bool Exists(const std::string& name) const { return W().Find(name) != nullptr; }

    hostsim::World& W() const { return *world; }
    std::string root;
    std::unique_ptr<hostsim::World> world;
    std::unique_ptr<Session> session;
    ExploreOptions options;
    std::vector<Action> actions;
    std::set<std::string> pristine;
    std::vector<Found> ours, peers;
    std::map<std::string, std::size_t> ourKinds, peerKinds;
};

struct Explorer::State {
    std::vector<std::string> script;
    std::map<std::uint64_t, Life> lives;    // by the vessel's serial
    std::map<std::uint64_t, int> selected;  // a Halvorn's selected airlock, by serial
    std::map<std::uint64_t, int> slots;     // a Halvorn's entry of the module's link table
    std::vector<std::string> saves;
    int pendingFault = -1;  // a fault armed whose call has not come: 0 file, 1 host
    std::size_t pendingAt = 0;
    bool tainted = false;  // the peer took a transfer vessel the transfer file does not match
    // Transfer vessels to the peer whose record one of our ships wrote over (by serial).
    std::set<std::uint64_t> overwritten;
    bool collect = false;        // the violations of these lines are reported
    bool rerun = false;          // the last action found a pending fault's call
    std::size_t resolvedAt = 0;  // the action of that fault
    int watch = -1;              // what a probe watches: 0 file operations, 1 host calls
    std::size_t depth = 0;
    std::string action;      // the label of the action running
    std::string actionKind;  // what kind of action it is ("a step", "E", ...)
    bool pairStage = false;  // the new transfer between two other Halvorns runs
    CrewJudge judge;
    std::vector<census::Entry> before;  // the census before the line running
    // For each member in transit: where their transfer may end (addressee, sender, keepers).
    std::map<census::Member, std::set<std::string>> endings;
    std::map<std::string, std::map<census::Member, std::set<std::string>>> endingsAtSave;
};

// A fresh world on the root folder as it was copied: the World of the run before is gone (its
// modules unloaded), and so is every file that run made.
void Explorer::Reset() {
    session.reset();
    world.reset();
    std::error_code ec;
    std::vector<fs::path> fresh;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && pristine.count(it->path().string()) == 0) {
            fresh.push_back(it->path());
        }
    }
    for (const fs::path& p : fresh) fs::remove(p, ec);
    world = std::make_unique<hostsim::World>(root);
    if (!world->Started()) throw CommandError("cannot start the host: " + world->LastError());
    world->SetRecording(false);
    session = std::make_unique<Session>(*world);
}

PeerWatch Explorer::WatchPeer(const State& state) const {
    PeerWatch watch;
    std::string file;
    crewaddon::HandoverFields record{};
    const bool haveRecord = W().ReadFile(kTransferFile, file) && file.size() >= sizeof record;
    if (haveRecord) std::memcpy(&record, file.data(), sizeof record);
    for (std::size_t i = 0; i < W().VesselCount(); ++i) {
        const hostsim::VesselRecord* v = W().VesselAt(i);
        if (!StartsWith(v->name, std::string("UMmuT").append(kCourier).c_str())) continue;
        if (state.overwritten.count(v->serial) != 0) continue;  // ours, not the peer's
        int age = 0, pulse = 0, weight = 0;
        const bool figures = IdentityFigures(*v, age, pulse, weight);
        if (!haveRecord || !figures || age != record.age || pulse != record.pulse ||
            weight != record.weight) {
            watch.unmatched.insert(v->serial);
        }
    }
    if (!watch.unmatched.empty()) watch.crew = PeerCrew(state.judge.Now());
    return watch;
}

void Explorer::Line(State& state, const std::string& line, bool judged) {
    const std::vector<std::string> words = SplitWords(line);
    state.script.push_back(line);
    if (words.empty()) return;
    // The vessel an undock parts from, found before it is parted.
    std::string mate;
    if (words[0] == "undock" && words.size() == 3) {
        const hostsim::VesselRecord* m = W().DockedAt(words[1], std::stoi(words[2]));
        if (m != nullptr) mate = m->name;
    }
    const double startTime = W().SimTime();
    // A key of one of our ships that writes the transfer file over the record of a transfer
    // vessel waiting for the peer: what the peer then takes is our doing.
    const bool ours =
        words[0] == "key" && words.size() > 1 && (words[1] == kFirst || words[1] == kSecond);
    std::string fileBefore;
    std::vector<std::uint64_t> waiting;
    if (ours) {
        (void)W().ReadFile(kTransferFile, fileBefore);
        for (std::size_t i = 0; i < W().VesselCount(); ++i) {
            const hostsim::VesselRecord* v = W().VesselAt(i);
            if (StartsWith(v->name, (std::string("UMmuT") + kCourier).c_str())) {
                waiting.push_back(v->serial);
            }
        }
    }
    const PeerWatch peer = judged ? WatchPeer(state) : PeerWatch{};
    std::vector<std::string> out, failure;
    // A probe watches what the line's command makes of the host, not what the judge asks.
    watchingFiles = state.watch == 0;
    if (state.watch == 1) W().SetRecording(true);
    bool held = true;
    bool failed = false;  // the command failed as the fault armed for it makes it fail
    try {
        held = session->Execute(words, out, failure);
    } catch (const CommandError&) {
        watchingFiles = false;
        W().SetRecording(false);
        // A command that the fault armed for it makes fail (a save that cannot be written), or
        // a load of the save that it kept from being written: the story says so, and goes on
        // as the session does.
        if (W().FaultsFired() == 0 && words[0] != "load" && words[0] != "save") throw;
        state.script.back() = "fails " + line;
        failed = true;
    }
    watchingFiles = false;
    W().SetRecording(false);
    if (!held) {
        throw CommandError("the explorer's own expectation failed: " + line);
    }
    if (ours && !waiting.empty()) {
        std::string fileAfter;
        (void)W().ReadFile(kTransferFile, fileAfter);
        if (fileAfter != fileBefore) state.overwritten.insert(waiting.begin(), waiting.end());
    }
    Track(state, words, mate);
    if (!judged) return;
    state.before = state.judge.Now();
    // A command that failed changed nothing: no save was kept, no load made.
    std::vector<std::string> judgedWords = words;
    if (failed) judgedWords.insert(judgedWords.begin(), "fails");
    const std::vector<Violation> found = state.judge.Judge(W(), judgedWords, startTime);
    // The peer took an unmatched transfer vessel: what follows is the peer's doing.
    if (!peer.unmatched.empty() && PeerCrew(state.judge.Now()) != peer.crew) {
        for (std::uint64_t serial : peer.unmatched) {
            bool live = false;
            for (std::size_t i = 0; i < W().VesselCount(); ++i) {
                live = live || W().VesselAt(i)->serial == serial;
            }
            state.tainted = state.tainted || !live;
        }
    }
    // Where each member in transit may end: the addressee, the ship that sent them (where they
    // were aboard before), and every ship that kept their record.
    std::map<census::Member, std::set<std::string>> endings;
    for (const census::Entry& e : state.judge.Now()) {
        if (e.place != census::Place::kInTransit) continue;
        const census::Member m = census::Identity(e);
        auto& ends = endings[m];
        const auto old = state.endings.find(m);
        if (old != state.endings.end()) ends = old->second;
        ends.insert(e.where);
        if (!e.sender.empty()) ends.insert(e.sender);
        for (const census::Entry& b : state.before) {
            if (b.place == census::Place::kAboard && census::Identity(b) == m) ends.insert(b.where);
        }
    }
    state.endings.swap(endings);
    if (words[0] == "save" && words.size() > 1) state.endingsAtSave[words[1]] = state.endings;
    if (words[0] == "load" && words.size() > 1) {
        const auto at = state.endingsAtSave.find(words[1]);
        if (at != state.endingsAtSave.end()) {
            for (auto& e : state.endings) {
                const auto was = at->second.find(e.first);
                if (was != at->second.end())
                    e.second.insert(was->second.begin(), was->second.end());
            }
        }
    }
    if (!state.collect) return;
    // A kind of violation is told apart by the kind of action that showed it: one loss at a
    // delete and another at a step are two faults more often than one.
    // The Courier's own send runs none of our code: what it loses it loses by writing its
    // member's record over the one the transfer file held (as the conventions have it), and
    // that is the peer's doing.
    const bool peersSend =
        words[0] == "key" && words.size() > 2 && words[1] == kCourier && words[2] == "E";
    for (Violation v : found) {
        // A member still in transit after the settling steps is told once, by those steps.
        if (state.pairStage && v.kind == "a member in transit too long") continue;
        v.kind += " (at " + state.actionKind + ")";
        Record(state, v, state.tainted || peersSend);
    }
}

// What reached each vessel: steps reach all, keys and moves the vessel named, a docking or an
// undocking both vessels.
void Explorer::Track(State& state, const std::vector<std::string>& words, const std::string& mate) {
    const std::string& c = words[0];
    auto to = [&](const std::string& name, const std::string& event) {
        const hostsim::VesselRecord* v = W().Find(name);
        if (v == nullptr) return;
        auto it = state.lives.find(v->serial);
        if (it != state.lives.end()) it->second.events += event + ";";
    };
    std::string rest;
    for (std::size_t i = 1; i < words.size(); ++i) rest += " " + words[i];
    if (c == "step") {
        for (auto& life : state.lives) {
            if (!life.second.gone) life.second.events += "s" + rest + ";";
        }
    } else if (c == "key" || c == "place") {
        to(words[1], c + rest);
    } else if (c == "dock") {
        to(words[1], c + rest);
        to(words[3], c + rest);
    } else if (c == "undock") {
        to(words[1], c + rest);
        to(mate, c + rest);
    }
    Sync(state, state.action);
    if (c == "clear" || c == "restart") {
        // The W() is wiped: what reached its vessels reaches nothing any more.
        for (auto it = state.lives.begin(); it != state.lives.end();) {
            it = it->second.gone ? state.lives.erase(it) : std::next(it);
        }
        if (c == "restart") {
            state.slots.clear();
            state.pendingFault = -1;  // a new process starts with no fault armed
            state.watch = -1;
        }
    }
}

// Vessels made since the last look start a life; vessels gone end theirs. A new Halvorn takes
// the lowest entry of the module's link table that no live Halvorn holds, as the module gives
// them out.
void Explorer::Sync(State& state, const std::string& born) {
    std::set<std::uint64_t> live;
    for (std::size_t i = 0; i < W().VesselCount(); ++i) {
        const hostsim::VesselRecord* v = W().VesselAt(i);
        live.insert(v->serial);
        if (state.lives.count(v->serial) != 0) continue;
        state.lives[v->serial] = Life{v->name, v->className, "made in " + born + ";", false};
        if (v->className == "Halvorn") {
            std::set<int> held;
            for (const auto& s : state.slots) held.insert(s.second);
            int slot = 0;
            while (held.count(slot) != 0) ++slot;
            state.slots[v->serial] = slot;
            state.selected[v->serial] = 0;
        }
    }
    for (auto& life : state.lives) {
        if (life.second.gone || live.count(life.first) != 0) continue;
        life.second.gone = true;
        life.second.events += "gone;";
        state.slots.erase(life.first);
        state.selected.erase(life.first);
    }
}

void Explorer::Setup(State& state) {
    state.action = "the start";
    Line(state, "setting crew-vessels " + options.vessels, false);
    Line(state, "setting courier " + options.peer, false);
    Line(state, std::string("file write ") + kStartFile + " " + Quote(kStartScenario), false);
    Line(state, std::string("load ") + kStartFile, false);
    Line(state, std::string("dock ") + kFirst + " 0 " + kSecond + " 0", false);
    Line(state, std::string("dock ") + kFirst + " 1 " + kCourier + " 0", false);
    Line(state, "step", false);
    state.judge.Start(W());
}

std::vector<std::string> Explorer::CrewVesselsOutside() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < W().VesselCount(); ++i) {
        const hostsim::VesselRecord* v = W().VesselAt(i);
        if (StartsWith(v->className, "UMmu") && !StartsWith(v->name, "UMmuT")) {
            out.push_back(v->name);
        }
    }
    return out;
}

std::string Explorer::FirstTransferVessel() const {
    for (std::size_t i = 0; i < W().VesselCount(); ++i) {
        const hostsim::VesselRecord* v = W().VesselAt(i);
        if (StartsWith(v->className, "UMmu") && StartsWith(v->name, "UMmuT")) return v->name;
    }
    return "";
}

void Explorer::Act(const Action& a, std::size_t index, Node& node, State& state, bool last) {
    state.action = a.label;
    state.actionKind = KindName(a.kind);
    state.script.push_back("# " + std::to_string(index + 1) + ". " + a.label);
    // A probe watches the last action for the call a pending fault hits.
    const bool probe = last && state.pendingFault >= 0;
    if (probe) {
        state.watch = state.pendingFault;
        firstFileCall.clear();
    }
    state.collect = last;
    switch (a.kind) {
        case Kind::kE: {
            if (a.number < 0) {
                Line(state, "key " + a.ship + " E", true);
                break;
            }
            const hostsim::VesselRecord* v = W().Find(a.ship);
            int& selected = state.selected[v->serial];
            for (; selected < a.number; ++selected) Line(state, "key " + a.ship + " 2 shift", true);
            for (; selected > a.number; --selected) Line(state, "key " + a.ship + " 1 shift", true);
            Line(state, "key " + a.ship + " E", true);
            break;
        }
        case Kind::kStep:
            Line(state, "step 1 " + a.dt, true);
            break;
        case Kind::kSave: {
            const std::string path =
                "Scenarios/explore-" + std::to_string(state.saves.size() + 1) + ".scn";
            state.saves.push_back(path);
            Line(state, "save " + path, true);
            break;
        }
        case Kind::kLoad: {
            const std::string& path = state.saves[state.saves.size() - 1 - a.number];
            Line(state, a.newProcess ? "restart" : "clear", true);
            Line(state, "load " + path, true);
            break;
        }
        case Kind::kDelete:
            Line(state, "delete " + a.ship, true);
            break;
        case Kind::kDeleteTransfer:
            Line(state, "delete " + FirstTransferVessel(), true);
            break;
        case Kind::kUndock:
            Line(state, "undock " + a.ship + " " + std::to_string(a.number), true);
            break;
        case Kind::kFault: {
            const std::string& call = node.faults[index];
            if (!call.empty()) {
                Line(state, "fail " + call + " 1", true);
            } else {
                state.script.push_back(a.number == 0 ? "# (no file operation came)"
                                                     : "# (no host call came)");
                state.pendingFault = a.number;
                state.pendingAt = index;
            }
            break;
        }
        case Kind::kWalk: {
            // Out of the box of the nearest Halvorn's selected airlock, seen outside by a scan,
            // and back into the box's middle.
            const std::string crew = CrewVesselsOutside()[static_cast<std::size_t>(a.number)];
            std::string ship;
            double best = 0, cx = 0, cy = 0, cz = 0, zMax = 0;
            for (const char* s : {kFirst, kSecond}) {
                const hostsim::VesselRecord* v = W().Find(s);
                if (v == nullptr) continue;
                for (const auto& p : v->childPoints) {
                    if (p->id != "UMmu") continue;
                    VECTOR3 at{};
                    if (!W().Where(crew, at, s)) break;
                    const double x = (p->pos.x + p->pos.y) / 2, y = (p->pos.z + p->dir.x) / 2,
                                 z = (p->dir.y + p->dir.z) / 2;
                    const double d = std::hypot(at.x - x, std::hypot(at.y - y, at.z - z));
                    if (ship.empty() || d < best) {
                        ship = s;
                        best = d;
                        cx = x;
                        cy = y;
                        cz = z;
                        zMax = p->dir.z;
                    }
                    break;
                }
            }
            if (ship.empty()) {  // no Halvorn shows an airlock box to walk into
                state.script.push_back("# (no airlock box to walk into)");
                break;
            }
            Line(state,
                 "place " + crew + " " + Number(cx) + " " + Number(cy) + " " + Number(zMax + 8) +
                     " in " + ship,
                 true);
            Line(state, "step 13", true);
            Line(state,
                 "place " + crew + " " + Number(cx) + " " + Number(cy) + " " + Number(cz) + " in " +
                     ship,
                 true);
            break;
        }
    }
    if (probe && state.watch >= 0) {
        std::string call;
        if (state.pendingFault == 0) {
            call = firstFileCall;
        } else {
            for (const hostsim::CallRecord& c : W().Calls()) {
                if (hostsim::IsFallibleCall(c.name)) {
                    call = c.name;
                    break;
                }
            }
        }
        state.watch = -1;
        if (!call.empty()) {
            node.faults[state.pendingAt] = call;
            state.resolvedAt = state.pendingAt;
            state.rerun = true;
        }
    }
    if (state.pendingFault >= 0 && !node.faults[state.pendingAt].empty()) state.pendingFault = -1;
}

void Explorer::RunOnce(Node& node, State& state) {
    Reset();
    Setup(state);
    for (std::size_t i = 0; i < node.actions.size(); ++i) {
        state.depth = i + 1;
        Act(actions[static_cast<std::size_t>(node.actions[i])], i, node, state,
            i + 1 == node.actions.size());
    }
}

void Explorer::Replay(Node& node, State& state) {
    node.faults.resize(node.actions.size());
    RunOnce(node, state);
    if (!state.rerun) return;
    const std::string call = node.faults[state.resolvedAt];
    state = State();
    RunOnce(node, state);
    // The fault armed on the call found must have hit it: runs are deterministic.
    if (state.rerun || W().FaultsFired(call) == 0) {
        std::string story;
        for (const std::string& line : state.script) story += "\n" + line;
        throw CommandError("a replay differed from the run before it (the fault armed on " + call +
                           " did not fire):" + story);
    }
}

std::vector<int> Explorer::Applicable(const State& state) {
    std::vector<int> out;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Action& a = actions[i];
        bool can = true;
        switch (a.kind) {
            case Kind::kE:
            case Kind::kDelete:
                can = Exists(a.ship);
                break;
            case Kind::kStep:
            case Kind::kSave:
                break;
            case Kind::kLoad:
                can = state.saves.size() > static_cast<std::size_t>(a.number);
                break;
            case Kind::kDeleteTransfer:
                can = !FirstTransferVessel().empty();
                break;
            case Kind::kUndock:
                can = W().DockedAt(a.ship, a.number) != nullptr;
                break;
            case Kind::kFault:
                can = state.pendingFault < 0;
                break;
            case Kind::kWalk: {
                can = CrewVesselsOutside().size() > static_cast<std::size_t>(a.number) &&
                      (Exists(kFirst) || Exists(kSecond));
                break;
            }
        }
        if (can) out.push_back(static_cast<int>(i));
    }
    return out;
}

// Everything the future of a state depends on, as text: what the host shows of every vessel
// (its saved lines, place, motion, points and ports, in host order), the focus, the time, the
// random numbers drawn, the handover files, the two saves an action can load, the fault
// pending, what reached each vessel since it was made (the module's timers, counts and
// selections follow from it), the module's link table as it gives entries out, and what the
// judge keeps.
std::string Explorer::Fingerprint(State& state) {
    std::string f;
    W().HoldFaults(true);
    for (std::size_t i = 0; i < W().VesselCount(); ++i) {
        const hostsim::VesselRecord* v = W().VesselAt(i);
        f += "V " + v->name + ":" + v->className + " " + Bits(v->pos) + " " + Bits(v->vel) + " " +
             Bits(v->angVel);
        const MATRIX3& r = v->rot;
        for (double e : {r.m11, r.m12, r.m13, r.m21, r.m22, r.m23, r.m31, r.m32, r.m33}) {
            f += " " + Bits(e);
        }
        f += "\n";
        for (const auto* points : {&v->parentPoints, &v->childPoints}) {
            for (const auto& p : *points) {
                f += " P " + p->id + " " + Bits(p->pos) + " " + Bits(p->dir) + " " + Bits(p->rot) +
                     (p->loose ? " loose" : "") + "\n";
            }
        }
        for (std::size_t port = 0; port < v->ports.size(); ++port) {
            const hostsim::DockPortRecord& d = *v->ports[port];
            if (d.mate != nullptr) {
                f += " D " + std::to_string(port) + " " + d.mate->name + " " +
                     std::to_string(d.matePort) + "\n";
            }
        }
        std::vector<std::string> lines;
        (void)W().SaveVesselLines(v->name, lines);
        for (const std::string& l : lines) f += " L " + l + "\n";
    }
    W().HoldFaults(false);
    f += "focus " + W().FocusName() + "\ntime " + Bits(W().SimTime()) + " " + Bits(W().SysTime()) +
         "\nrand " + std::to_string(W().CallCount("oapiRand")) + "\n";
    for (const char* path : {kTransferFile, kEvaFile}) {
        std::string content;
        f += std::string("file ") + path + " " +
             (W().ReadFile(path, content) ? Quote(content) : std::string("none")) + "\n";
    }
    std::vector<std::string> loadable;
    for (std::size_t k = 0; k < 2 && k < state.saves.size(); ++k) {
        const std::string& path = state.saves[state.saves.size() - 1 - k];
        std::string content;
        (void)W().ReadFile(path, content);
        f += "save " + std::to_string(k) + " " + Quote(content) + "\n";
        loadable.push_back(path);
        for (const auto& e : state.endingsAtSave[path]) {
            f += " ends " + census::Describe(e.first);
            for (const std::string& s : e.second) f += " " + s;
            f += "\n";
        }
    }
    f += "judge " + state.judge.State(loadable) + "\n";
    f += "fault " + std::to_string(state.pendingFault) + (state.tainted ? " tainted\n" : "\n");
    for (std::uint64_t serial : state.overwritten) {
        const auto life = state.lives.find(serial);
        if (life != state.lives.end() && !life->second.gone) {
            f += "overwritten " + life->second.name + "\n";
        }
    }
    std::multiset<std::string> lives;
    for (const auto& life : state.lives) {
        lives.insert(life.second.name + ":" + life.second.className +
                     (life.second.gone ? " gone " : " ") + life.second.events);
    }
    for (const std::string& l : lives) f += "life " + l + "\n";
    for (const auto& s : state.slots) {
        f += "slot " + state.lives[s.first].name + " " + std::to_string(s.second) + "\n";
    }
    for (const auto& e : state.endings) {
        f += "ends " + census::Describe(e.first);
        for (const std::string& s : e.second) f += " " + s;
        f += "\n";
    }
    return f;
}

// After the last action: faults cleared, steps past the bring-back bound; then every transfer
// has ended at its addressee, its sender or the ship that took over its record, and a new
// transfer between two other Halvorns is accepted.
// Whether a transfer addressed to `where` (as the census gives it: a transit line's addressee, or
// the rest of a transfer vessel's name) is addressed to the ship: by name, blanks as
// underscores, or numbered as the conventions number a taken name.
bool Addresses(const std::string& where, const std::string& ship) {
    std::string u = ship;
    std::replace(u.begin(), u.end(), ' ', '_');
    if (where == ship || where == u) return true;
    if (where.size() <= u.size() || where.size() > u.size() + 3 || where.compare(0, u.size(), u))
        return false;
    const std::string n = where.substr(u.size());
    return n[0] != '0' &&
           std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The two new Halvorns of the transfer after the last action, loaded and docked.
void Explorer::LoadPair(State& state) {
    Line(state, std::string("file write ") + kPairFile + " " + Quote(kPairScenario), true);
    Line(state, std::string("load ") + kPairFile, true);
    Line(state, "dock Kestrel 0 Osprey 0", true);
}

void Explorer::Settle(State& state) {
    state.action = "the settling steps";
    state.actionKind = "the steps after the last action";
    state.collect = true;
    state.script.push_back("# then: steps past the bring-back bound");
    Line(state, "fail clear", true);
    // With no Halvorn left, nobody could bring a member in flight back: the two new ships of
    // the transfer below come first, and a member whom only the transfer file names may end
    // aboard one of them.
    bool halvornLeft = false;
    for (std::size_t i = 0; i < W().VesselCount(); ++i) {
        halvornLeft = halvornLeft || W().VesselAt(i)->className == "Halvorn";
    }
    const std::vector<census::Entry> inTransit = state.judge.Now();
    const auto endings = state.endings;
    if (!halvornLeft) LoadPair(state);
    Line(state, kSettleLine, true);
    for (const census::Entry& e : inTransit) {
        if (e.place != census::Place::kInTransit) continue;
        const census::Member m = census::Identity(e);
        const auto allowed = endings.find(m);
        for (const census::Entry& now : state.judge.Now()) {
            if (census::Identity(now) != m) continue;
            if (now.place == census::Place::kInTransit) {
                Record(state,
                       {"a transfer that never ended",
                        census::Describe(m) + " is still " + census::Line(now) + " after " +
                            kSettleLine,
                        {"census figures"}},
                       state.tainted);
            } else if (now.place != census::Place::kAboard ||
                       (!e.sender.empty() && !Addresses(e.where, now.where) &&
                        (allowed == endings.end() || allowed->second.count(now.where) == 0))) {
                // A member that only the transfer file named (no transit line) may end aboard
                // any ship that took their vessel over.
                std::string ends;
                if (allowed != endings.end()) {
                    for (const std::string& s : allowed->second)
                        ends += (ends.empty() ? "" : ", ") + s;
                }
                Record(state,
                       {"a transfer that ended elsewhere",
                        census::Describe(m) + " was in transit to " + e.where + " and is now " +
                            census::Line(now) + " (the transfer may end at: " + ends + ")",
                        {"census", "expect-contains " + Quote(m.name + " aboard " + e.where)}},
                       state.tainted);
            }
        }
    }
    state.script.push_back("# then: a new transfer between two other Halvorns");
    state.actionKind = "the new transfer after the last action";
    state.pairStage = true;
    if (halvornLeft) LoadPair(state);
    Line(state, "step", true);
    Line(state, "key Kestrel E", true);
    const std::vector<hostsim::HudText> hud = W().DrawHud("Kestrel");
    const std::string said = hud.empty() ? std::string() : hud.back().text;
    if (said.find("Transfer to docked ship Ok") == std::string::npos) {
        Record(
            state,
            {"a new transfer refused",
             "a transfer from Kestrel to Osprey, two new Halvorns, was refused: \"" + said + "\"",
             {"hud Kestrel", "expect-contains \"Transfer to docked ship Ok\""}},
            state.tainted);
    }
}

void Explorer::Record(const State& state, const Violation& v, bool peer) {
    auto& kinds = peer ? peerKinds : ourKinds;
    auto& found = peer ? peers : ours;
    const auto it = kinds.find(v.kind);
    if (it != kinds.end()) {
        ++found[it->second].sequences;
        return;
    }
    Found f{v, state.script, state.depth, 1};
    f.script.insert(f.script.end(), v.proof.begin(), v.proof.end());
    kinds[v.kind] = found.size();
    found.push_back(f);
}

int Explorer::Run() {
    const auto started = std::chrono::steady_clock::now();
    std::unordered_set<Print, PrintHash> seen;
    std::vector<Node> frontier(1);
    long runs = 0;
    for (std::size_t depth = 0; depth <= static_cast<std::size_t>(options.depth); ++depth) {
        std::vector<Node> next;
        for (Node& node : frontier) {
            State state;
            Replay(node, state);
            ++runs;
            if (!seen.insert(PrintOf(Fingerprint(state))).second) continue;
            const std::vector<int> can = Applicable(state);
            Settle(state);
            if (depth == static_cast<std::size_t>(options.depth)) continue;
            for (int a : can) {
                Node child;
                child.actions = node.actions;
                child.actions.push_back(a);
                child.faults = node.faults;
                next.push_back(std::move(child));
            }
        }
        frontier.swap(next);
        if (frontier.empty()) break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto print = [&](const std::vector<Found>& found, const char* whose) {
        for (const Found& f : found) {
            std::cout << "\n"
                      << whose << " violation: " << f.violation.kind << " (" << f.sequences
                      << (f.sequences == 1 ? " order" : " orders") << ", the shortest " << f.depth
                      << (f.depth == 1 ? " action" : " actions") << ")\n  "
                      << MessageText(f.violation.text) << "\n";
            std::cout << "# --- story: " << f.violation.kind << "\n";
            std::cout << "# " << f.violation.text << "\n";
            bool expects = false;
            for (const std::string& line : f.violation.proof) {
                expects = expects || line.rfind("expect", 0) == 0;
            }
            std::cout << (expects ? "# replays with: halvorn-sim STORY.hsim (its expectations)\n"
                                  : "# replays with: halvorn-sim --census-check STORY.hsim\n");
            for (const std::string& line : f.script) std::cout << line << "\n";
            std::cout << "# --- end of story\n";
        }
    };
    print(ours, "our");
    if (!peers.empty()) {
        std::cout << "\nViolations that need the careless peer to take a transfer vessel the "
                     "transfer file does not match (the peer's, not ours):\n";
        print(peers, "the peer's");
    }
    std::cout << "\n"
              << runs << " orders run in " << Number(seconds) << " s; " << peers.size()
              << " kinds of violation the peer's\n";
    std::cout << "explored " << seen.size() << " distinct states to depth " << options.depth << ": "
              << ours.size() << " violations" << std::endl;
    return ours.empty() ? 0 : 1;
}

}  // namespace

int Explore(const ExploreOptions& options) {
    if (options.depth < 0 || options.depth > 12) {
        std::cerr << "halvorn-sim: error: explore --depth must be 0 to 12" << std::endl;
        return kStatusError;
    }
    const hostsim::Setting* peer = hostsim::FindSetting("courier");
    const hostsim::Setting* vessels = hostsim::FindSetting("crew-vessels");
    auto known = [](const hostsim::Setting* s, const std::string& v) {
        if (s == nullptr) return false;
        for (const std::string& c : s->choices) {
            if (c == v) return true;
        }
        return false;
    };
    if (!known(peer, options.peer) || !known(vessels, options.vessels)) {
        std::cerr << "halvorn-sim: error: explore takes --peer careless|careful|slow and "
                     "--vessels strict|no-identity"
                  << std::endl;
        return kStatusError;
    }
    const std::string temp = MakeTempFolder("halvorn-explore-");
    std::error_code ec;
    if (temp.empty()) {
        std::cerr << "halvorn-sim: error: cannot make a temporary folder" << std::endl;
        return kStatusError;
    }
    fs::copy(options.root, temp, fs::copy_options::recursive, ec);
    int status = kStatusError;
    if (ec) {
        std::cerr << "halvorn-sim: error: cannot copy the root folder " << QuoteWord(options.root)
                  << std::endl;
    } else {
        // The probes watch the file operations of every copy of the file layer.
        platform::FileSystemCalls watch = {WatchOpen,  WatchRead,   WatchWrite,
                                           WatchClose, WatchRemove, WatchList};
        platform::ReplaceFileCalls(watch);
        try {
            Explorer explorer(temp, options);
            explorer.Snapshot();
            status = explorer.Run();
        } catch (const std::exception& e) {
            std::cerr << "halvorn-sim: error: explore: " << MessageText(e.what()) << std::endl;
            status = kStatusError;
        }
        platform::RestoreFileCalls();
    }
    fs::remove_all(temp, ec);
    return status;
}

CLI::App* AddExploreCommand(CLI::App& app, ExploreOptions& options) {
    CLI::App* explore = app.add_subcommand(
        "explore",
        "tries every order of crew actions to a depth and prints the shortest order that shows "
        "each kind of violation as a story");
    explore->add_option("--depth", options.depth, "actions in an order (3)")->type_name("D");
    explore->add_option("--peer", options.peer, "the Courier: careless (default), careful, slow");
    explore->add_option("--vessels", options.vessels,
                        "crew vessels: strict (default), no-identity");
    explore->fallthrough();
    return explore;
}

}  // namespace hsim
