// The crew census, from the ships' saved lines, the crew vessels and the transfer vessels.
//
// The rules a saved line must meet to count are those of the Halvorn's scenario reader; they
// are written here again on purpose, as the census checks the module rather than trusting it.
#include "census/Census.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "host/CrewAddOn.h"
#include "host/HandoverRecord.h"

namespace census {
namespace {

constexpr std::size_t kNameChars = 25;     // characters of a member's name
constexpr std::size_t kFunctionChars = 4;  // characters of a member's function code
constexpr std::size_t kFigureChars = 5;    // characters of a figure read
constexpr std::size_t kTagChars = 32;      // characters of a crew tag taken from a vessel name
// Crew and transfer vessel names begin with a prefix of this many characters.
constexpr std::size_t kCrewNamePrefixChars =
    std::char_traits<char>::length(crewaddon::kEvaNamePrefix);
static_assert(std::char_traits<char>::length(crewaddon::kTransferNamePrefix) ==
                  kCrewNamePrefixChars,
              "both crew vessel name prefixes have one length");

// What the host hands a module of a saved line when the scenario is loaded again: the line
// without the blanks at either end, cut to the host's line buffer.
constexpr std::size_t kHostLineChars = 1023;
// The reader's limits on a crew line's value and on a transit line's pieces, in characters.
constexpr std::size_t kCrewLineValueChars = 399;
constexpr std::size_t kTransferVesselNameChars = 47;
constexpr std::size_t kTransitCrewValueChars = 95;
constexpr std::size_t kAddresseeChars = 94;

constexpr const char* kTransitItem = "HALVORN_TRANSIT";

// The figures' ranges: age in years, pulse, weight in kg.
constexpr int kMinAge = 1, kMaxAge = 140;
constexpr int kMinPulse = 1, kMaxPulse = 180;
constexpr int kMinWeight = 5, kMaxWeight = 300;

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The blanks of the reader: a value ends at the first of them.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool PrefixIgnoringCase(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(s[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A name as a roster stores it: at most 25 characters, every character other than an ASCII
// letter or digit a blank.
std::string Sanitised(std::string name) {
    if (name.size() > kNameChars) name.resize(kNameChars);
    for (char& c : name) {
        if (!IsAsciiAlnum(c)) c = ' ';
    }
    return name;
}

// A function code as a roster stores it: hyphens, blanks and control characters as
// underscores.
std::string Normalised(std::string function) {
    for (char& c : function) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '-' || c == ' ' || u < 0x20 || u == 0x7F) c = '_';
    }
    return function;
}

// The leading decimal integer of a piece as the C library reads one: blanks skipped, an
// optional sign, digits; 0 when there are none. A piece has at most five characters, so the
// value never leaves the range of int.
int LeadingInteger(const std::string& piece) {
    std::size_t i = 0;
    while (i < piece.size() && IsBlank(piece[i])) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    int v = 0;
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') v = v * 10 + (piece[i++] - '0');
    return negative ? -v : v;
}

// The piece of value after the hyphen at `hyphen` up to the next hyphen (or the end), at most
// maxChars characters; npos for `hyphen` gives the piece before the first hyphen.
std::string PieceAfter(const std::string& value, std::size_t hyphen, std::size_t maxChars) {
    const std::size_t start = hyphen == std::string::npos ? 0 : hyphen + 1;
    const std::size_t end = value.find('-', start);
    const std::size_t length = (end == std::string::npos ? value.size() : end) - start;
    return value.substr(start, std::min(length, maxChars));
}

// A saved line as the host hands it to a module on loading: blanks at either end dropped, cut
// at a terminator and to the host's line buffer.
std::string AsReadBack(std::string line) {
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    const char* blanks = " \t\r\n";
    const std::size_t b = line.find_first_not_of(blanks);
    if (b == std::string::npos) return std::string();
    line = line.substr(b, line.find_last_not_of(blanks) - b + 1);
    if (line.size() > kHostLineChars) line.resize(kHostLineChars);
    return line;
}

// The text after a line's item and the blanks that follow it, when the line begins with the
// item ignoring case and, for a word-like item, a blank or its end follows.
bool ItemValue(const std::string& line, const char* item, bool blankAfter, std::string& value) {
    if (!PrefixIgnoringCase(line, item)) return false;
    std::size_t p = std::strlen(item);
    if (blankAfter && p < line.size() && !IsBlank(line[p])) return false;
    while (p < line.size() && IsBlank(line[p])) ++p;
    value = line.substr(p);
    return true;
}

// The next word of text from `at` (at most maxChars characters), `at` moved past it and the
// blanks after it; false when there is none or it is longer.
bool NextWord(const std::string& text, std::size_t& at, std::size_t maxChars, std::string& word) {
    std::size_t n = 0;
    while (at + n < text.size() && !IsBlank(text[at + n])) ++n;
    if (n == 0 || n > maxChars) return false;
    word = text.substr(at, n);
    at += n;
    while (at < text.size() && IsBlank(text[at])) ++at;
    return true;
}

// A transit line's value as the reader takes it.
struct Transit {
    std::string vesselName;  // the transfer vessel, beginning "UMmuT"
    CrewValue member;
    std::string addressee;  // exact, trailing blanks dropped
};

bool ReadTransit(const std::string& value, Transit& t) {
    std::size_t at = 0;
    std::string crew;
    if (!NextWord(value, at, kTransferVesselNameChars, t.vesselName) ||
        !StartsWith(t.vesselName, crewaddon::kTransferNamePrefix) ||
        !NextWord(value, at, kTransitCrewValueChars, crew) || !AcceptedCrewValue(crew, t.member)) {
        return false;
    }
    std::size_t end = value.size();
    while (end > at && IsBlank(value[end - 1])) --end;
    if (end == at || end - at > kAddresseeChars) return false;
    t.addressee = value.substr(at, end - at);
    return true;
}

// A figure read from an identity point as the boarding scan takes it (truncated toward
// zero), or kUnknownFigure when it is not a number or lies outside lo..hi.
int PointFigure(double v, int lo, int hi) {
    if (!(v >= static_cast<double>(lo) && v < static_cast<double>(hi) + 1.0)) {
        return kUnknownFigure;
    }
    return static_cast<int>(v);
}

// The figures of a crew or transfer vessel's identity point, its last point to a parent;
// false, figures unknown, when it has none.
bool IdentityFigures(const hostsim::VesselRecord& v, Member& m) {
    m.age = m.pulse = m.weight = kUnknownFigure;
    if (v.parentPoints.size() < 2) return false;
    const hostsim::AttachmentRecord& id = *v.parentPoints.back();
    if (id.id != crewaddon::kIdentityPointId) return false;
    m.age = PointFigure(id.pos.x, kMinAge, kMaxAge);
    m.pulse = PointFigure(id.pos.y, kMinPulse, kMaxPulse);
    m.weight = PointFigure(id.pos.z, kMinWeight, kMaxWeight);
    return true;
}

bool Known(const Member& m) {
    return m.age != kUnknownFigure && m.pulse != kUnknownFigure && m.weight != kUnknownFigure;
}

// The member of an unclaimed transfer vessel: its figures, and the name and function of the
// transfer file's record when that record carries the same figures; else "?".
Member FromTransferVessel(hostsim::World& world, const hostsim::VesselRecord& v) {
    Member m;
    m.name = m.function = "?";
    if (!IdentityFigures(v, m) || !Known(m)) return m;
    std::string bytes;
    crewaddon::HandoverFields record = {};
    if (!world.FileExists(crewaddon::kTransferHandoverFile) ||
        !world.ReadFile(crewaddon::kTransferHandoverFile, bytes) ||
        !crewaddon::DecodeHandover(bytes.data(), bytes.size(), record)) {
        return m;
    }
    if (record.age != m.age || record.pulse != m.pulse || record.weight != m.weight) return m;
    char recordName[crewaddon::kHandoverTextBytes];
    crewaddon::HandoverText(record.crewVesselName, recordName);
    const std::string name = MemberOfCrewVessel(recordName);
    if (name.empty()) return m;  // a name the roster refuses: nobody can be taken in with it
    m.name = name;
    m.function = FunctionOfCrewVessel(recordName);
    return m;
}

std::string FigureText(int figure) {
    return figure == kUnknownFigure ? std::string("?") : std::to_string(figure);
}

std::string FunctionText(const std::string& function) {
    return function.empty() ? std::string("-") : function;
}

// A crew line's member: its name, function and figures.
Member MemberOf(const CrewValue& crew) {
    return Member{crew.name, crew.function, crew.age, crew.pulse, crew.weight};
}

// An entry for a member, where the member is and the vessel that holds it.
Entry EntryOf(const Member& m, Place place, const std::string& where, const std::string& vessel) {
    Entry e;
    e.name = m.name;
    e.function = m.function;
    e.age = m.age;
    e.pulse = m.pulse;
    e.weight = m.weight;
    e.place = place;
    e.where = where;
    e.vessel = vessel;
    return e;
}

// The crew tag of a crew vessel's name, as the boarding scan takes it.
std::string TagOf(const std::string& vesselName) {
    // The scan copies at most 39 characters of the name; the tag lies within them.
    std::string tag = vesselName.size() > kCrewNamePrefixChars
                          ? vesselName.substr(kCrewNamePrefixChars, kTagChars)
                          : std::string();
    std::replace(tag.begin(), tag.end(), '_', ' ');
    return tag;
}

}  // namespace

bool operator==(const Member& a, const Member& b) {
    return a.name == b.name && a.function == b.function && a.age == b.age && a.pulse == b.pulse &&
           a.weight == b.weight;
}
bool operator!=(const Member& a, const Member& b) {
    return !(a == b);
}
bool operator<(const Member& a, const Member& b) {
    return std::tie(a.name, a.function, a.age, a.pulse, a.weight) <
           std::tie(b.name, b.function, b.age, b.pulse, b.weight);
}

std::string Describe(const Member& m) {
    return m.name + " (" + FunctionText(m.function) + ", " + FigureText(m.age) + ", " +
           FigureText(m.pulse) + ", " + FigureText(m.weight) + ")";
}

Member Identity(const Entry& e) {
    return Member{e.name, e.function, e.age, e.pulse, e.weight};
}

bool ParseCrewValue(const std::string& value, CrewValue& out) {
    out = CrewValue();
    const std::size_t first = value.find('-');
    if (first != 0) out.function = Normalised(PieceAfter(value, std::string::npos, kFunctionChars));
    if (first == std::string::npos) return false;
    std::string name = PieceAfter(value, first, kNameChars);
    std::replace(name.begin(), name.end(), '_', ' ');
    out.name = Sanitised(name);
    int* const figures[3] = {&out.age, &out.pulse, &out.weight};
    std::size_t hyphen = value.find('-', first + 1);
    for (int* figure : figures) {
        if (hyphen == std::string::npos) return false;
        *figure = LeadingInteger(PieceAfter(value, hyphen, kFigureChars));
        hyphen = value.find('-', hyphen + 1);
    }
    return true;
}

bool AcceptedCrewValue(const std::string& value, CrewValue& out) {
    return ParseCrewValue(value, out) && !out.name.empty() && out.age >= kMinAge &&
           out.age <= kMaxAge && out.pulse >= kMinPulse && out.pulse <= kMaxPulse &&
           out.weight >= kMinWeight && out.weight <= kMaxWeight;
}

std::string MemberOfCrewVessel(const std::string& vesselName) {
    const std::string tag = TagOf(vesselName);
    const std::size_t hyphen = tag.find('-');
    return Sanitised(hyphen == std::string::npos ? tag : tag.substr(hyphen + 1));
}

std::string FunctionOfCrewVessel(const std::string& vesselName) {
    const std::string tag = TagOf(vesselName);
    const std::size_t hyphen = tag.find('-');
    if (hyphen == std::string::npos) return std::string();
    return Normalised(tag.substr(0, std::min(hyphen, kFunctionChars)));
}

std::vector<Entry> Take(hostsim::World& world) {
    // Looking must not change the story: faults armed for it stay armed for it.
    struct Hold {
        hostsim::World& w;
        explicit Hold(hostsim::World& world) : w(world) { w.HoldFaults(true); }
        ~Hold() { w.HoldFaults(false); }
    } hold(world);

    std::vector<Entry> entries;
    std::set<std::string> covered;  // transfer vessels that a transit line names
    // Transfer vessels that a transit line names but whose figures are not the line's.
    std::map<std::string, std::string> disagreements;
    std::vector<hostsim::VesselRecord*> order;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        hostsim::VesselRecord* v = world.VesselAt(i);
        if (v != nullptr) order.push_back(v);
    }
    // The ships' lines, as the reader would take them when the save is loaded: crew lines
    // while seats are left, transit lines while the ship has room to file them.
    std::map<const hostsim::VesselRecord*, std::vector<Entry>> aboard;
    for (hostsim::VesselRecord* v : order) {
        if (StartsWith(v->className, crewaddon::kCrewClassPrefix)) continue;
        std::vector<std::string> lines;
        (void)world.SaveVesselLines(v->name, lines);
        std::vector<Entry>& held = aboard[v];
        int seated = 0, filed = 0;
        for (const std::string& saved : lines) {
            const std::string line = AsReadBack(saved);
            std::string value;
            if (ItemValue(line, kTransitItem, true, value)) {
                Transit t;
                if (filed >= kTransitLinesPerShip || !ReadTransit(value, t)) continue;
                ++filed;
                Entry e = EntryOf(MemberOf(t.member), Place::kInTransit, t.addressee, t.vesselName);
                e.sender = v->name;
                // A line holds its member only while the transfer vessel it names is there,
                // of the crew vessel class and carrying the member's figures, and no earlier
                // line holds that vessel: the vessel is the member's one token, and a line
                // without it names nobody (its ship drops it). A crew vessel of that name with
                // other figures is not the line's: that is a problem, and the vessel counts as
                // a member of its own.
                const hostsim::VesselRecord* carrier = world.Find(t.vesselName);
                Member onBoard;
                const bool crewClass = carrier != nullptr &&
                                       StartsWith(carrier->className, crewaddon::kCrewClassPrefix);
                if (crewClass) (void)IdentityFigures(*carrier, onBoard);
                const bool carries = crewClass && onBoard.age == e.age &&
                                     onBoard.pulse == e.pulse && onBoard.weight == e.weight;
                if (crewClass && !carries) {
                    disagreements[t.vesselName] =
                        "the transit line of " + v->name + " for " + e.name +
                        " and its transfer vessel " + t.vesselName +
                        " disagree: " + FigureText(e.age) + ", " + FigureText(e.pulse) + ", " +
                        FigureText(e.weight) + " in the line, " + FigureText(onBoard.age) + ", " +
                        FigureText(onBoard.pulse) + ", " + FigureText(onBoard.weight) +
                        " on the vessel";
                }
                if (!carries || covered.count(t.vesselName) > 0) continue;
                covered.insert(t.vesselName);
                held.push_back(e);
            } else if (seated < kShipSeats &&
                       ItemValue(line, crewaddon::kScenarioItem, false, value)) {
                std::size_t n = 0;
                while (n < value.size() && n < kCrewLineValueChars && !IsBlank(value[n])) ++n;
                CrewValue crew;
                if (!AcceptedCrewValue(value.substr(0, n), crew)) continue;
                ++seated;
                held.push_back(EntryOf(MemberOf(crew), Place::kAboard, v->name, v->name));
            }
        }
    }

    for (hostsim::VesselRecord* v : order) {
        if (!StartsWith(v->className, crewaddon::kCrewClassPrefix)) {
            const std::vector<Entry>& held = aboard[v];
            entries.insert(entries.end(), held.begin(), held.end());
            continue;
        }
        const bool transfer = StartsWith(v->name, crewaddon::kTransferNamePrefix);
        if (transfer && covered.count(v->name) > 0) continue;
        Member m;
        if (transfer) {
            m = FromTransferVessel(world, *v);
        } else {
            m.name = MemberOfCrewVessel(v->name);
            m.function = FunctionOfCrewVessel(v->name);
            (void)IdentityFigures(*v, m);
        }
        Entry e = EntryOf(m, transfer ? Place::kInTransit : Place::kOutside,
                          transfer ? v->name.substr(kCrewNamePrefixChars) : v->name, v->name);
        const auto disagreement = disagreements.find(v->name);
        if (transfer && disagreement != disagreements.end()) e.problem = disagreement->second;
        entries.push_back(e);
    }
    return entries;
}

std::string Line(const Entry& entry) {
    switch (entry.place) {
        case Place::kAboard:
            return entry.name + " aboard " + entry.where;
        case Place::kOutside:
            return entry.name + " outside " + entry.where;
        case Place::kInTransit:
            break;
    }
    return entry.name + " in transit to " + entry.where;
}

std::string FiguresLine(const Entry& entry) {
    std::string line = Line(entry);
    if (entry.place == Place::kInTransit) line += " by " + entry.vessel;
    return line + ": function " + FunctionText(entry.function) + ", age " + FigureText(entry.age) +
           ", pulse " + FigureText(entry.pulse) + ", weight " + FigureText(entry.weight);
}

std::vector<std::string> Lines(hostsim::World& world) {
    std::vector<std::string> lines;
    for (const Entry& e : Take(world)) lines.push_back(Line(e));
    return lines;
}

std::vector<Problem> FindProblems(const std::vector<Entry>& entries) {
    std::map<std::string, int> count;
    for (const Entry& e : entries) ++count[e.name];
    std::vector<Problem> problems;
    for (const auto& c : count) {
        if (c.first != "?" && c.second > 1) {
            problems.push_back({Problem::Kind::kTwice, c.first,
                                c.first + " is found " + std::to_string(c.second) + " times"});
        }
    }
    for (const Entry& e : entries) {
        if (e.name == "?") {
            problems.push_back({Problem::Kind::kUnknown, e.name,
                                "an unknown member: " + Line(e) + " by " + e.vessel});
        }
        if (!e.problem.empty()) {
            problems.push_back({Problem::Kind::kDisagree, e.name, e.name + ": " + e.problem});
        }
    }
    return problems;
}

std::vector<std::string> Problems(const std::vector<Entry>& entries) {
    std::set<std::string> names;
    for (const Problem& p : FindProblems(entries)) names.insert(p.name);
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace census
