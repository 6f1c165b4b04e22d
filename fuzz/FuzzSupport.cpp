// The shared parts of the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "census/Census.h"
#include "fuzz/Coverage.h"

namespace fuzz {

// Gives the fuzz targets their common machinery: mutation of inputs, decoding of input bytes, a
// World reused between inputs, and checks that abort when a rule is broken. RunInput puts a target
// between the coverage calls and lends it one Session, in which the target makes ships and hands
// them to a Checker. The Session counts ships across inputs, since clearing the World does not
// lower the count, and Restart sets it back. RewriteOptions must run before Arguments has anything
// to return, and the strings behind the new argv stay owned here.
std::uint64_t Rng::Next() {
    // The step is odd, so the state passes through all 64-bit values before it repeats, and a seed
    // of 0 works like any other. Equal seeds give equal sequences, which makes a run repeatable.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    // Each of these steps can be undone, so two different states never give the same number.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Applies one to six random edits to a copy of the input. Seeds and dictionary may be empty, in
// which case those edits do nothing. The indexing relies on Below(n) giving a value less than n.
std::string Mutate(const std::string& input, Rng& rng, const std::vector<std::string>& seeds,
                   const std::vector<std::string>& dictionary, std::size_t maxLength) {
    std::string s = input;
    const std::size_t rounds = 1 + rng.Below(6);
    for (std::size_t r = 0; r < rounds; ++r) {
        // May equal the size, which means appending; the edits that need a byte at this place test
        // for that first. It is drawn anew each round because the length changes.
        const std::size_t at = rng.Below(s.size() + 1);
        // Nine equally likely draws, of which two lead to the dictionary, so that edit comes up
        // twice as often as the others.
        switch (rng.Below(9)) {
            case 0:  // flip a bit
                if (!s.empty()) s[rng.Below(s.size())] ^= static_cast<char>(1u << rng.Below(8));
                break;
            case 1:  // any byte
                if (!s.empty()) s[rng.Below(s.size())] = static_cast<char>(rng.Below(256));
                break;
            case 2:  // insert a few random bytes
                for (std::size_t n = 1 + rng.Below(8); n > 0; --n) {
                    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<char>(rng.Below(256)));
                }
                break;
            case 3:  // delete a run
                // erase stops at the end of the string, so a run longer than the rest is fine.
                if (at < s.size()) s.erase(at, 1 + rng.Below(16));
                break;
            case 4:
            case 5:  // a dictionary word
                if (!dictionary.empty()) s.insert(at, dictionary[rng.Below(dictionary.size())]);
                break;
            case 6: {  // a long run of one byte
                const char c = rng.OneIn(2) ? 'A' : static_cast<char>(rng.Below(256));
                s.insert(at, std::string(1 + rng.Below(400), c));
                break;
            }
            case 7:  // a piece of another seed
                if (!seeds.empty()) {
                    const std::string& other = seeds[rng.Below(seeds.size())];
                    // May be the end of the other seed; the length drawn next is then 0 and
                    // nothing is inserted.
                    const std::size_t from = rng.Below(other.size() + 1);
                    s.insert(at, other.substr(from, rng.Below(other.size() - from + 1)));
                }
                break;
            default:  // duplicate a run
                // substr makes a copy first, so the string is not inserted into itself while it
                // moves.
                if (at < s.size()) s.insert(at, s.substr(at, 1 + rng.Below(64)));
                break;
        }
    }
    // The limit is applied only once, after the last round. Until then the text may be longer, and
    // what an insertion pushed past the limit is lost from the end.
    if (s.size() > maxLength) s.resize(maxLength);
    return s;
}

// Gives fewer bytes than asked for when the input runs out, and an empty string at its end, so
// callers must not count on the length. The position never passes the end, which keeps the
// subtraction from wrapping.
std::string Reader::Bytes(std::size_t n) {
    const std::size_t take = std::min(n, data.size() - at);
    std::string s = data.substr(at, take);
    at += take;
    return s;
}

// Turns input bytes into numbers that tend to break conversions: not-a-numbers, infinities, and
// values at or just past the limits of 32-bit and 64-bit integers and of float.
double Reader::Number() {
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min(),
                               -0.0,
                               0.0,
                               1e300,
                               -1e300,
                               2147483647.0,
                               2147483648.0,
                               -2147483649.0,
                               4294967296.0,
                               9.3e18,
                               -9.3e18,
                               3.5e38,
                               0.5,
                               1.0,
                               -1.0,
                               30.0,
                               70.0,
                               100.0,
                               101.0,
                               141.0,
                               181.0,
                               301.0};
    const std::size_t count = sizeof specials / sizeof specials[0];
    const std::uint8_t b = Byte();
    // The first byte picks the kind. Below 0xC0 it indexes the table, wrapping round: 0x2F is 47,
    // and 47 % 28 = 19 selects 1.0.
    if (b < 0xC0) return specials[b % count];
    // A second byte, read as signed, gives multiples of 7 from -896 to 889.
    if (b < 0xE0) return static_cast<double>(static_cast<std::int8_t>(Byte())) * 7.0;
    std::uint64_t bits = 0;
    // The remaining first bytes take eight more as the raw bits of a double, lowest byte first, so
    // any bit pattern can occur. Building them by shifts gives the same value on every byte order.
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The backslash is escaped too, so that text which already looks like an escape stays distinct:
// the four characters \x41 come out as \x5Cx41. The unsigned loop variable keeps bytes above 127
// from being sign-extended into longer hex.
std::string Escape(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            const int n = std::snprintf(hex, sizeof hex, "\\x%02X", c);
            if (n > 0) out.append(hex, static_cast<std::size_t>(n));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

Session::Session() {
    if (!root.Ok()) {
        std::fprintf(stderr, "fuzz: no temporary root folder\n");
        std::abort();
    }
    Restart();
}

Session::~Session() {
    // The body of a destructor runs before any member is destroyed, so the World goes before the
    // root folder object however the members are ordered.
    world.reset();
}

void Session::Restart() {
    // The module libraries go with the World: keep what they covered first.
    coverage::BeforeUnload();
    // The old World is destroyed before the new one is built. Assigning the new one directly would
    // have both alive at once. On the first call, from the constructor, there is none yet and this
    // does nothing.
    world.reset();
    world = std::make_unique<hostsim::World>(root.Path());
    if (!world->Started()) {
        std::fprintf(stderr, "fuzz: the World does not start: %s\n", world->LastError().c_str());
        std::abort();
    }
    world->SetRecording(false);
    shipsMade = 0;
}

// Call before making ships, with the number planned. Twice that number must still fit beside the
// ships already counted; otherwise the World is replaced. A reference to the World taken before
// this call may therefore be dangling.
void Session::Fresh(int ships) {
    if (shipsMade + 2 * ships > kCrewLinkCapacity) Restart();
    world->Clear();
    world->ClearFaults();
}

// Returns the crew lines in the order the vessel saves them, which RoundTrip compares as well. A
// vessel without such lines gives an empty list.
std::vector<std::string> CrewLines(hostsim::World& world, const std::string& name) {
    std::vector<std::string> lines, crew;
    (void)world.SaveVesselLines(name, lines);
    for (const std::string& line : lines) {
        if (line.compare(0, 9, "UMMUCREW ") == 0) crew.push_back(line);
    }
    return crew;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Searches only within the field, where strlen would run past the end of a field that lacks its
// NUL.
bool Terminated(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

std::vector<std::string> Ships(hostsim::World& world) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        if (v != nullptr && v->className == "Halvorn") names.push_back(v->name);
    }
    return names;
}

}  // namespace

// Ends the process, and callers rely on that: Ship uses its pointer right after the null test. The
// input is printed escaped so that it can be rebuilt from the report.
void Checker::Fail(const std::string& why) {
    std::fprintf(stderr, "fuzz: invariant broken: %s\n  input (%zu bytes): \"%s\"\n", why.c_str(),
                 input.size(), Escape(input).c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {

// At most nine digits, so the largest value is 999999999 and atol cannot overflow. A sign is
// refused as well.
bool Digits(const std::string& s) {
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// What is wrong with a saved crew line "UMMUCREW FUNCTION-NAME-AGE-PULSE-WEIGHT" (blanks as
// underscores), "" when nothing: a name of letters, digits and blanks within its length, a
// function code within its length, and the figures within their ranges.
std::string CrewLineProblem(const std::string& line) {
    // The last four pieces are fixed, so the line is read from its end. "UMMUCREW
    // A-B-Ann-30-70-80" gives six pieces: the name is piece 2, "Ann", and pieces 0 and 1 are
    // joined again as the function "A-B".
    std::vector<std::string> pieces;
    std::size_t at = 9;  // after "UMMUCREW "
    for (;;) {
        const std::size_t hyphen = line.find('-', at);
        pieces.push_back(line.substr(at, hyphen == std::string::npos ? hyphen : hyphen - at));
        if (hyphen == std::string::npos) break;
        at = hyphen + 1;
    }
    if (pieces.size() < 5) return "fewer than five pieces";
    const std::size_t n = pieces.size();
    std::string function = pieces[0];
    for (std::size_t i = 1; i + 4 < n; ++i) function += "-" + pieces[i];  // a hyphen inside
    const std::string& name = pieces[n - 4];
    if (function.size() > kMemberFunctionChars) return "function code too long";
    if (name.empty() || name.size() > kMemberNameChars) return "name length";
    for (unsigned char c : name) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return "name holds byte " + std::to_string(c);
    }
    // A minus sign is also a hyphen and leaves an empty piece, so a negative pulse or weight is
    // caught here and a negative age by the test of the name length.
    if (!Digits(pieces[n - 3]) || !Digits(pieces[n - 2]) || !Digits(pieces[n - 1])) {
        return "figures not whole numbers";
    }
    const long age = std::atol(pieces[n - 3].c_str());
    const long pulse = std::atol(pieces[n - 2].c_str());
    const long weight = std::atol(pieces[n - 1].c_str());
    // Pulse needs no test from below, because Digits has already ruled out a sign.
    if (age < kMinAge || age > kMaxAge || pulse > kMaxPulse || weight < kMinWeight ||
        weight > kMaxWeight) {
        return "figures out of range";
    }
    return "";
}

// The ship's "UMmu" presence points for children, and the free seats the first one gives.
struct Presence {
    int count = 0;
    double freeSeats = 0.0;
};

// Counts each matching point but reads the figure of the first only. With a count of 0 the free
// seats are just the default and mean nothing, so look at the count first.
Presence PresenceOf(const VESSEL& v) {
    Presence p;
    for (DWORD i = 0; i < v.AttachmentCount(false); ++i) {
        const ATTACHMENTHANDLE point = v.GetAttachmentHandle(false, i);
        const char* id = v.GetAttachmentId(point);
        if (id == nullptr || std::strcmp(id, "UMmu") != 0) continue;
        if (++p.count > 1) continue;
        VECTOR3 pos, dir, rot;
        v.GetAttachmentParams(point, pos, dir, rot);
        p.freeSeats = rot.z;
    }
    return p;
}

}  // namespace

// Reads the ship through what it saves and shows, and aborts at the first rule broken. It takes no
// step of its own, so it can follow each operation of a target.
void Checker::Ship(const std::string& name) {
    hostsim::World& world = session.World();
    const VESSEL* v = world.Interface(name);
    if (v == nullptr) Fail("no interface for " + name);
    const std::string who = name + ": ";
    // The roster as the ship saves it.
    const std::vector<std::string> lines = CrewLines(world, name);
    if (lines.size() > kCrewCapacity) Fail(who + "saves " + std::to_string(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string problem = CrewLineProblem(lines[i]);
        if (!problem.empty()) Fail(who + "crew line \"" + Escape(lines[i]) + "\": " + problem);
    }
    // The free seats that the presence point tells others: the seats beyond the members, once
    // published (a new point shows a placeholder until the first figure).
    const Presence p = PresenceOf(*v);
    if (p.count > 1) Fail(who + std::to_string(p.count) + " presence points");
    if (p.count == 1 && p.freeSeats != kNewPointFigure) {
        const double free = p.freeSeats;
        // Written as a negated comparison so that not-a-number fails too. Infinity equals its own
        // floor and is caught by the sum; 2.5 is caught by the floor.
        if (!(free >= 0.0) || free != std::floor(free) ||
            free + static_cast<double>(lines.size()) > kCrewCapacity) {
            Fail(who + std::to_string(free) + " free seats for " + std::to_string(lines.size()) +
                 " members");
        }
    }
    // Every text the ship shows fits the status line's field; so does an input box's.
    for (const hostsim::HudText& t : world.DrawHud(name)) {
        // The length does not count the ending NUL, so a text as long as the field would already
        // be too long.
        if (t.text.size() >= kStatusLineSize) Fail(who + "HUD text too long: " + Escape(t.text));
    }
    for (const hostsim::InputBoxRecord& box : world.InputBoxes()) {
        if (box.title.size() >= kStatusLineSize || box.initialText.size() >= kDialogTextSize) {
            Fail(who + "input box texts too long");
        }
    }
}

void Checker::DebugLine() {
    if (!Terminated(session.World().DebugBuffer(), kHostDebugStringSize)) Fail("debug line");
}

void Checker::AllShips() {
    for (const std::string& name : Ships(session.World())) Ship(name);
    DebugLine();
}

// Saves the world, loads the text into an emptied or new World, and compares. Afterwards the
// session holds the reloaded ships, not the ones the target made.
void Checker::RoundTrip(bool anew) {
    hostsim::World& world = session.World();
    // The crew lines of each ship whose crew system is ready, as its presence point shows: one
    // that is not keeps the lines it read as they were, and a reload may read them anew.
    std::map<std::string, std::vector<std::string>> before;
    for (const std::string& name : Ships(world)) {
        const VESSEL* v = world.Interface(name);
        if (v != nullptr && PresenceOf(*v).count > 0) before[name] = CrewLines(world, name);
    }
    // Everyone the world holds, aboard, outside or in flight: the reload must give back each of
    // them exactly as often, so that nobody is lost or cloned by a save and reload.
    std::vector<std::string> everyone = census::Lines(world);
    // Sorted because only who is there matters, not the order. Duplicates stay in the list, so a
    // person who appears twice after the reload makes the lists differ.
    std::sort(everyone.begin(), everyone.end());
    // The text and the ship count must be taken before the next step, which empties or replaces
    // the World.
    const std::string text = world.ScenarioText();
    const int ships = static_cast<int>(Ships(world).size());
    if (anew) {
        session.Restart();
    } else {
        session.Fresh(ships);  // restarts when the reload could run out of link entries
    }
    // Asks the session for the World again, since a restart has destroyed the one the local
    // reference names.
    if (session.World().LoadScenarioText(text) < 0) Fail("saved scenario does not load");
    session.CountShip(ships);
    for (const auto& entry : before) {
        if (session.World().Find(entry.first) == nullptr) {
            Fail(entry.first + " missing after reload:\n" + text);
        }
        const std::vector<std::string> after = CrewLines(session.World(), entry.first);
        // Compared in order, unlike the census: the same members in another order count as a
        // difference.
        if (after != entry.second) {
            std::string why = entry.first + " crew lines differ after reload:";
            for (const std::string& l : entry.second) why += "\n  before " + l;
            for (const std::string& l : after) why += "\n  after  " + l;
            Fail(why);
        }
    }
    std::vector<std::string> reloaded = census::Lines(session.World());
    std::sort(reloaded.begin(), reloaded.end());
    if (reloaded != everyone) {
        std::string why = "the census differs after reload:";
        for (const std::string& l : everyone) why += "\n  before " + l;
        for (const std::string& l : reloaded) why += "\n  after  " + l;
        Fail(why);
    }
    AllShips();
}

// ---------------------------------------------------------------------------------------------

namespace {

// These live as long as the process, because argv points into them after RewriteOptions has
// returned.
std::vector<std::string> arguments;
std::vector<char*> argumentPointers;

// The options whose value is a path, and those whose value is a list of paths.
constexpr const char* kPathOptions[] = {"-artifact_prefix=",
                                        "-exact_artifact_path=",
                                        "-dict=",
                                        "-features_dir=",
                                        "-merge_control_file=",
                                        "-data_flow_trace=",
                                        "-mutation_graph_file=",
                                        "-stop_file="};
constexpr const char* kPathListOption = "-seed_inputs=";

// An empty path stays empty, so an option without a value does not turn into the working folder.
std::string Absolute(const std::string& path, const std::string& folder) {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return folder + "/" + path;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Makes paths absolute so that they keep their meaning if the working folder changes later.
// Started in /work with "-dict=d corpus", the result after the program name is
// -artifact_prefix=/work/, -max_len, -len_control=0, -dict=/work/d and /work/corpus.
void RewriteOptions(int* argc, char*** argv, std::size_t maxLength) {
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    arguments.assign(1, (*argv)[0]);
    // The defaults go before the caller's own options, since the last of each option counts.
    arguments.push_back("-max_len=" + std::to_string(maxLength));
    arguments.emplace_back("-len_control=0");
    bool prefixGiven = false;
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (arg.empty() || arg[0] != '-') {
            arg = Absolute(arg, folder);  // a corpus folder or an input file
        } else if (StartsWith(arg, kPathListOption)) {
            // Files separated by commas, or @ and a file that lists them.
            const std::string list = arg.substr(std::strlen(kPathListOption));
            arg = kPathListOption;
            if (!list.empty() && list[0] == '@') {
                arg += "@" + Absolute(list.substr(1), folder);
            } else {
                // For "a,b" the first pass takes "a" and moves to 2, the second takes "b" with the
                // end standing in for a comma, and 4 ends the loop. Empty entries are kept as
                // empty.
                for (std::size_t at = 0; at <= list.size();) {
                    const std::size_t comma = std::min(list.find(',', at), list.size());
                    arg += (at > 0 ? "," : "") + Absolute(list.substr(at, comma - at), folder);
                    at = comma + 1;
                }
            }
        } else {
            for (const char* option : kPathOptions) {
                if (!StartsWith(arg, option)) continue;
                arg = option + Absolute(arg.substr(std::strlen(option)), folder);
                prefixGiven = prefixGiven || StartsWith(arg, "-artifact_prefix=");
            }
        }
        arguments.push_back(arg);
    }
    // The closing slash matters: libFuzzer puts the file name straight after the prefix.
    if (!prefixGiven) arguments.insert(arguments.begin() + 1, "-artifact_prefix=" + folder + "/");
    argumentPointers.clear();
    // Done only after the last insertion, since a growing vector moves its strings and would leave
    // these pointers dangling. The closing null is the usual end of argv.
    for (std::string& a : arguments) argumentPointers.push_back(&a[0]);
    argumentPointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = argumentPointers.data();
}

// Empty until RewriteOptions has run; then it also includes the program name and the defaults
// added there.
const std::vector<std::string>& Arguments() {
    return arguments;
}

int RunInput(const std::uint8_t* data, std::size_t size, std::size_t maxLength,
             TargetFunction target) {
    // One Session for the whole process: starting a World costs far more than an input.
    static Session session;
    // A longer input is skipped, not cut, and leaves the coverage flags as they are.
    if (size > maxLength) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Clears the flags after the Session exists, so what its start-up covered is not credited to
    // the first input. If the target restarts the World, Restart has already saved the flags of
    // the old libraries, and the closing call adds those still loaded.
    coverage::BeginInput();
    target(session, input);
    coverage::EndInput();
    return 0;
}

}  // namespace fuzz
