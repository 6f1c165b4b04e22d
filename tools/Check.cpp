// halvorn-sim check (see Check.h). The verdict on each line is the module's: the file is loaded
// into a scratch world and each vessel saved again, and a line is kept when the vessel wrote it
// back as it stood, changed when it wrote back the same member or record otherwise, dropped
// when it wrote nothing for it. The reasons are read from the difference; only for a dropped
// line does the check look at the line itself, to say which piece a load would refuse.
#include "tools/Check.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "census/Census.h"
#include "hostsim/ScenarioFile.h"
#include "hostsim/World.h"
#include "tools/Platform.h"
#include "tools/RootCopy.h"
#include "tools/Script.h"

namespace hsim {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrewItem = "UMMUCREW";
constexpr const char* kTransitItem = "HALVORN_TRANSIT";
// The figures a crew line holds, to name the one a load refuses (the module decides).
constexpr int kMinAge = 1, kMaxAge = 140;
constexpr int kMinPulse = 1, kMaxPulse = 180;
constexpr int kMinWeight = 5, kMaxWeight = 300;
// Scan chances the module is given to tie the records it loaded and to settle its members in
// flight, one a step: beyond the census's limit for a member in transit.
constexpr int kSettlingChances = census::Check::kTransitChanceLimit + 1;
constexpr double kChanceStep = census::Check::kScanPeriod * 1.04;  // s: one chance a step

enum class Kind { kNone, kCrew, kTransit };

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// A crew or transit line taken apart: its item, its words after the item, and the kind.
struct Line {
    std::string text;  // as the file holds it (blanks at the ends removed) or the save wrote it
    int number = 0;    // the file's line; 0 for a line written back
    Kind kind = Kind::kNone;
    std::string item;
    std::vector<std::string> words;
};

Line Split(const std::string& text, int number) {
    Line l;
    l.text = text;
    l.number = number;
    std::istringstream in(text);
    std::string word;
    in >> l.item;
    while (in >> word) l.words.push_back(word);
    // A crew line's item is its first eight characters, as the crew line reader takes it.
    if (text.size() >= 8 && EqualIgnoringCase(text.substr(0, 8), kCrewItem)) {
        l.kind = Kind::kCrew;
        if (l.item.size() > 8) {  // "UMMUCREWCapt-...": the value follows without a blank
            l.words.insert(l.words.begin(), l.item.substr(8));
            l.item = l.item.substr(0, 8);
        }
    } else if (EqualIgnoringCase(l.item, kTransitItem)) {
        l.kind = Kind::kTransit;
    }
    return l;
}

// The crew value of a line: a crew line's first word, a transit line's second.
std::string CrewValueOf(const Line& l) {
    const std::size_t i = l.kind == Kind::kTransit ? 1 : 0;
    return i < l.words.size() ? l.words[i] : std::string();
}

std::vector<std::string> Pieces(const std::string& value) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hyphen = value.find('-', start);
        pieces.push_back(
            value.substr(start, hyphen == std::string::npos ? hyphen : hyphen - start));
        if (hyphen == std::string::npos) break;
        start = hyphen + 1;
    }
    return pieces;
}

// Whether the line written back stands for the same member (or record) as the file's line.
bool SameRecord(const Line& file, const Line& saved) {
    if (file.kind != saved.kind) return false;
    if (file.kind == Kind::kTransit &&
        (file.words.empty() || saved.words.empty() || file.words[0] != saved.words[0])) {
        return false;
    }
    census::CrewValue a, b;
    (void)census::ParseCrewValue(CrewValueOf(file), a);
    (void)census::ParseCrewValue(CrewValueOf(saved), b);
    return !b.name.empty() && EqualIgnoringCase(a.name, b.name);
}

std::string Quoted(const std::string& s) {
    return QuoteWord(s);
}

// How a crew value was written back: the pieces that differ.
void ValueChanges(const std::string& from, const std::string& to, std::vector<std::string>& why) {
    static const char* const kPiece[] = {"function code", "name", "age", "pulse", "weight"};
    const std::vector<std::string> a = Pieces(from);
    const std::vector<std::string> b = Pieces(to);
    for (std::size_t k = 0; k < 5 && k < a.size() && k < b.size(); ++k) {
        if (a[k] == b[k]) continue;
        const bool shorter = b[k].size() < a[k].size() && a[k].compare(0, b[k].size(), b[k]) == 0;
        if (shorter && k < 2) {
            why.push_back("the " + std::string(kPiece[k]) + " " + Quoted(a[k]) + " (" +
                          std::to_string(a[k].size()) + " characters) is shortened to " +
                          Quoted(b[k]) + " (" + std::to_string(b[k].size()) + ")");
        } else if (k >= 2) {
            why.push_back("the " + std::string(kPiece[k]) + " " + Quoted(a[k]) + " is read as " +
                          b[k]);
        } else {
            why.push_back("the " + std::string(kPiece[k]) + " " + Quoted(a[k]) + " becomes " +
                          Quoted(b[k]));
        }
    }
    if (a.size() > 5 && b.size() == 5) {
        std::string rest;
        for (std::size_t k = 5; k < a.size(); ++k) rest += "-" + a[k];
        why.push_back("the text " + Quoted(rest) + " after the weight is left out");
    }
}

// The reasons a line was written back as it was.
std::string ChangeReasons(const Line& file, const Line& saved) {
    std::vector<std::string> why;
    if (file.item != saved.item) {
        why.push_back("the item " + Quoted(file.item) + " is written " + Quoted(saved.item));
    }
    if (file.kind == Kind::kTransit && file.words.size() > 2 && saved.words.size() > 2) {
        std::string a, b;
        for (std::size_t k = 2; k < file.words.size(); ++k) a += (k > 2 ? " " : "") + file.words[k];
        for (std::size_t k = 2; k < saved.words.size(); ++k)
            b += (k > 2 ? " " : "") + saved.words[k];
        if (a != b) why.push_back("the addressee " + Quoted(a) + " becomes " + Quoted(b));
    }
    ValueChanges(CrewValueOf(file), CrewValueOf(saved), why);
    if (file.kind == Kind::kCrew && file.words.size() > 1 && saved.words.size() == 1) {
        std::string rest;
        for (std::size_t k = 1; k < file.words.size(); ++k)
            rest += (k > 1 ? " " : "") + file.words[k];
        why.push_back("the text " + Quoted(rest) + " after the value is left out");
    }
    if (why.empty()) why.push_back("its blanks are written as single blanks");
    std::string out;
    for (const std::string& w : why) out += (out.empty() ? "" : "; ") + w;
    return out;
}

// Why a load drops a crew value: the piece it refuses, or "" when every piece is there and
// within its range (the ship then took no more).
std::string ValueRefusal(const std::string& value) {
    census::CrewValue v;
    if (value.empty()) return "it holds no crew value";
    if (!census::ParseCrewValue(value, v)) {
        return "a piece is missing: a crew value is FUNCTION-NAME-AGE-PULSE-WEIGHT";
    }
    if (v.name.empty()) return "the name is empty";
    const auto range = [](const char* what, int figure, int lo, int hi) {
        return "the " + std::string(what) + " " + std::to_string(figure) + " lies outside " +
               std::to_string(lo) + " to " + std::to_string(hi);
    };
    if (v.age < kMinAge || v.age > kMaxAge) return range("age", v.age, kMinAge, kMaxAge);
    if (v.pulse < kMinPulse || v.pulse > kMaxPulse)
        return range("pulse", v.pulse, kMinPulse, kMaxPulse);
    if (v.weight < kMinWeight || v.weight > kMaxWeight)
        return range("weight", v.weight, kMinWeight, kMaxWeight);
    return std::string();
}

std::string DropReason(const hostsim::World& world, const Line& file, std::size_t savedOfKind) {
    if (file.kind == Kind::kCrew) {
        const std::string why = ValueRefusal(CrewValueOf(file));
        if (!why.empty()) return why;
        if (savedOfKind >= static_cast<std::size_t>(census::kShipSeats))
            return "every seat is taken";
        return "the ship does not take it";
    }
    if (file.words.size() < 3) {
        return "a piece is missing: a transit line is HALVORN_TRANSIT TRANSFER_VESSEL CREW_VALUE "
               "ADDRESSEE";
    }
    const std::string why = ValueRefusal(CrewValueOf(file));
    if (!why.empty()) return why;
    if (savedOfKind >= static_cast<std::size_t>(census::kTransitRecords)) {
        return "the ships file at most " + std::to_string(census::kTransitRecords) +
               " members in flight";
    }
    const std::string& vessel = file.words[0];
    if (world.Find(vessel) == nullptr) {
        return "the transfer vessel " + vessel + " is not in the scenario: the line names nobody";
    }
    return "the ship does not keep it (the transfer vessel's name is not one a sender gives a "
           "vessel addressed to that ship, or another line holds that vessel)";
}

// The outcome of one file, counted.
struct Tally {
    int kept = 0, changed = 0, dropped = 0, added = 0, lost = 0, nameless = 0;
};

// Compares one kind of line of a vessel: the file's in order against what the save wrote.
void Compare(const hostsim::World& world, const std::string& file, const std::string& ship,
             int header, const std::vector<Line>& from, const std::vector<Line>& saved,
             Tally& tally, std::vector<std::string>& out) {
    const std::string at = file + ":";
    std::size_t j = 0;
    for (const Line& f : from) {
        const std::string where = at + std::to_string(f.number) + ": " + ship + ": ";
        if (j < saved.size() && saved[j].text == f.text) {
            out.push_back(where + "kept: " + f.text);
            ++tally.kept;
            ++j;
        } else if (j < saved.size() && SameRecord(f, saved[j])) {
            out.push_back(where + "changed: " + f.text + " -> " + saved[j].text + " (" +
                          ChangeReasons(f, saved[j]) + ")");
            ++tally.changed;
            ++j;
        } else {
            out.push_back(where + "dropped: " + f.text + " (" + DropReason(world, f, saved.size()) +
                          ")");
            ++tally.dropped;
        }
    }
    for (; j < saved.size(); ++j) {
        out.push_back(at + std::to_string(header) + ": " + ship + ": added: " + saved[j].text +
                      " (the file holds no such line; a load gives the ship this " +
                      (saved[j].kind == Kind::kCrew ? "member)" : "record)"));
        ++tally.added;
    }
}

// The scenario's text and where the scratch world loads it from: a file outside the root
// folder is copied into the copy's Scenarios folder. False, with the message, when it cannot
// be read.
bool Locate(const std::string& given, const std::string& startedIn, const std::string& root,
            const std::string& scratch, std::string& path, std::string& error) {
    std::error_code ec;
    const bool absolute = fs::path(given).is_absolute() || given[0] == '/' || given[0] == '\\';
    const fs::path outside = absolute ? fs::path(given) : fs::path(startedIn) / given;
    if (!fs::exists(outside, ec)) {
        if (absolute) {
            error = "cannot read " + QuoteWord(given) + ": no such file";
            return false;
        }
        path = given;  // a path of the root folder, which the load checks and reads
        return true;
    }
    if (fs::is_directory(outside, ec)) {
        error = "cannot read " + QuoteWord(given) + ": it is a folder";
        return false;
    }
    std::ifstream in(outside, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        const int e = errno;
        error = "cannot read " + QuoteWord(given) +
                (e != 0 ? ": " + std::generic_category().message(e) : std::string());
        return false;
    }
    // A file of the root folder named from outside it is read where its copy lies.
    const fs::path real = fs::canonical(outside, ec);
    const fs::path inside = real.lexically_relative(fs::canonical(root, ec));
    if (!ec && !inside.empty() && *inside.begin() != "..") {
        path = inside.generic_string();
        return true;
    }
    path = "Scenarios/" + outside.filename().string();
    fs::create_directories(fs::path(scratch) / "Scenarios", ec);
    std::ofstream copy(fs::path(scratch) / path, std::ios::binary | std::ios::trunc);
    copy << text.str();
    copy.close();
    if (!copy) {
        error = "cannot copy " + QuoteWord(given) + " into the temporary root folder";
        return false;
    }
    return true;
}

// A scratch copy of the root folder, removed when it goes.
struct Scratch {
    std::string folder;
    ~Scratch() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

}  // namespace

int RunCheck(const std::string& root, const std::string& scenario, const std::string& startedIn) {
    std::error_code ec;
    if (scenario.empty()) {
        std::cerr << "halvorn-sim: error: check needs a scenario file" << std::endl;
        return kStatusError;
    }
    if (!fs::is_directory(root, ec)) {
        std::cerr << "halvorn-sim: error: no root folder " << QuoteWord(root) << std::endl;
        return kStatusError;
    }
    Scratch scratch;
    scratch.folder = MakeTempFolder("halvorn-sim-check-");
    std::string why;
    if (scratch.folder.empty() || !CopyRootFolder(root, scratch.folder, why)) {
        std::cerr << "halvorn-sim: error: cannot copy the root folder " << QuoteWord(root)
                  << " to a temporary folder" << (why.empty() ? "" : ": " + why) << std::endl;
        return kStatusError;
    }
    std::string path, error;
    if (!Locate(scenario, startedIn, root, scratch.folder, path, error)) {
        std::cerr << "halvorn-sim: error: " << MessageText(error) << std::endl;
        return kStatusError;
    }
    const std::string file = MessageText(scenario);
    std::vector<std::string> out;
    Tally tally;
    {
        hostsim::World world(scratch.folder);
        if (!world.Started()) {
            std::cerr << "halvorn-sim: error: cannot start the host on a copy of "
                      << QuoteWord(root) << std::endl;
            return kStatusError;
        }
        world.SetRecording(false);
        Session session(world);
        session.SetRootNote("the root folder " + fs::absolute(root, ec).string());
        std::vector<std::string> unused, failure;
        try {
            (void)session.Execute({"load", path}, unused, failure);
        } catch (const CommandError& e) {
            std::cerr << file << ": error: " << e.what() << std::endl;
            return kStatusError;
        }
        std::string text;
        (void)world.ReadScenario(path, text);  // read just now by the load
        const hostsim::ScenarioFileBlocks blocks = hostsim::ParseScenarioFile(text);

        // Each vessel of the file, saved right after the load: its lines as the module keeps
        // them.
        for (const hostsim::ScenarioShipBlock& ship : blocks.ships) {
            std::vector<std::string> written;
            if (!world.SaveVesselLines(ship.name, written)) continue;
            std::vector<Line> crew[2], saved[2];
            for (std::size_t i = 0; i < ship.lines.size(); ++i) {
                const Line l = Split(ship.lines[i], ship.lineNumbers[i]);
                if (l.kind != Kind::kNone) crew[l.kind == Kind::kCrew ? 0 : 1].push_back(l);
            }
            for (const std::string& w : written) {
                const Line l = Split(w, 0);
                if (l.kind != Kind::kNone) saved[l.kind == Kind::kCrew ? 0 : 1].push_back(l);
            }
            const std::string name = MessageText(ship.name);
            for (int k = 0; k < 2; ++k) {
                Compare(world, file, name, ship.line, crew[k], saved[k], tally, out);
            }
        }

        // The census the scenario holds, then what the module's records make of the members in
        // flight once it has had its chances to tie them to their vessels.
        const std::vector<census::Entry> held = census::Take(world);
        std::vector<std::string> censusLines;
        for (const census::Entry& e : held) censusLines.push_back(census::FiguresLine(e));
        const auto headerOf = [&blocks](const std::string& vessel) {
            for (const hostsim::ScenarioShipBlock& s : blocks.ships) {
                if (s.name == vessel) return s.line;
            }
            return 0;
        };
        for (const census::Problem& p : census::FindProblems(held)) {
            if (p.kind != census::Problem::Kind::kUnknown) continue;
            for (const census::Entry& e : held) {
                if (e.name != "?" || e.place != census::Place::kInTransit) continue;
                out.push_back(file + ":" + std::to_string(headerOf(e.vessel)) + ": " +
                              MessageText(e.vessel) +
                              ": nameless: the transfer vessel carries a member whom no transit "
                              "line and no transfer file names");
                ++tally.nameless;
            }
            break;
        }
        // Members in flight: each transit line's member, held by the census when the line's
        // transfer vessel carries them. After the module's chances to tie and settle its
        // records, a member whom nobody holds any more is lost.
        struct Flight {
            census::Member member;
            std::string ship, vessel, addressee;
            int line = 0;
        };
        std::vector<Flight> flights;
        for (const hostsim::ScenarioShipBlock& s : blocks.ships) {
            for (std::size_t i = 0; i < s.lines.size(); ++i) {
                const Line l = Split(s.lines[i], s.lineNumbers[i]);
                census::CrewValue v;
                if (l.kind != Kind::kTransit || l.words.size() < 3 ||
                    !census::AcceptedCrewValue(CrewValueOf(l), v)) {
                    continue;
                }
                Flight f;
                f.member = census::Member{v.name, v.function, v.age, v.pulse, v.weight};
                f.ship = s.name;
                f.vessel = l.words[0];
                f.addressee = l.words[2];
                f.line = l.number;
                flights.push_back(f);
            }
        }
        for (const census::Entry& e : held) {
            if (e.place != census::Place::kInTransit || e.sender.empty()) continue;
            bool named = false;
            for (const Flight& f : flights)
                named = named || (f.ship == e.sender && f.member == census::Identity(e));
            if (!named)
                flights.push_back(
                    {census::Identity(e), e.sender, e.vessel, e.where, headerOf(e.sender)});
        }
        for (int i = 0; i < kSettlingChances; ++i) world.Step(kChanceStep);
        std::vector<census::Member> after;
        for (const census::Entry& e : census::Take(world)) after.push_back(census::Identity(e));
        for (const Flight& f : flights) {
            bool found = false;
            for (auto it = after.begin(); it != after.end() && !found; ++it) {
                if (*it == f.member) {
                    after.erase(it);
                    found = true;
                }
            }
            if (found) continue;
            bool carried = false;
            for (const census::Entry& e : held) {
                carried = carried || (e.place == census::Place::kInTransit && e.sender == f.ship &&
                                      e.vessel == f.vessel);
            }
            out.push_back(file + ":" + std::to_string(f.line) + ": " + MessageText(f.ship) +
                          ": lost: " + MessageText(f.member.name) + " in flight to " +
                          MessageText(f.addressee) + (carried ? " by " : " without their vessel ") +
                          QuoteWord(f.vessel) +
                          (carried ? ""
                                   : " (the file holds no vessel of the crew vessel class "
                                     "of that name)") +
                          ": after " + std::to_string(kSettlingChances) +
                          " scan chances nobody holds them");
            ++tally.lost;
        }
        out.push_back("census:");
        if (censusLines.empty()) censusLines.push_back("nobody");
        for (const std::string& l : censusLines) out.push_back("  " + MessageText(l));
    }
    for (const std::string& l : out) std::cout << MessageText(l) << '\n';
    std::cout << tally.kept << " kept, " << tally.changed << " changed, " << tally.dropped
              << " dropped, " << tally.added << " added, " << tally.lost << " lost, "
              << tally.nameless << " nameless" << std::endl;
    const bool asWritten =
        tally.changed + tally.dropped + tally.added + tally.lost + tally.nameless == 0;
    return asWritten ? kStatusOk : kStatusFailed;
}

}  // namespace hsim
