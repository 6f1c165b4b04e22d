// The crew census, from the ships' saved lines, the crew vessels and the transfer vessels.
//
// The rules a saved line must meet to count are those of the Halvorn's scenario reader; they
// are written here again on purpose, as the census checks the module rather than trusting it.
#include "census/Census.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "host/CrewAddOn.h"
#include "host/HandoverRecord.h"

namespace census {
namespace {

constexpr std::size_t kNameChars = 25;      // characters of a member's name
constexpr std::size_t kFunctionChars = 4;   // characters of a member's function code
constexpr std::size_t kFigureChars = 5;     // characters of a figure read
constexpr std::size_t kTagChars = 32;       // characters of a crew tag taken from a vessel name
constexpr std::size_t kScanNameChars = 39;  // characters of a crew vessel's name the scan reads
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
constexpr const char* kHalvornClass = "Halvorn";  // the ships whose lines the census reads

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

// Whether text is a number that makes a taken name free: 1..399, without a leading zero.
bool NameNumber(const std::string& text) {
    return !text.empty() && text.size() <= 3 && text[0] != '0' &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
           std::stoi(text) <= 399;
}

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
    // The vessel's name must be one that a sender gives a vessel addressed to that ship.
    std::string own = t.addressee;
    std::replace(own.begin(), own.end(), ' ', '_');
    const std::string rest = t.vesselName.substr(kCrewNamePrefixChars);
    if (rest == own) return true;
    if (rest.size() <= own.size() || rest.compare(0, own.size(), own) != 0) return false;
    return NameNumber(rest.substr(own.size()));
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

bool TransferFileRecord(hostsim::World& world, crewaddon::HandoverFields& record);

std::string Underscored(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// The ships that a transfer vessel's name addresses, as the conventions read it: the vessels
// whose name (blanks as underscores) is the rest of the name after "UMmuT"; else, when no vessel
// bears that, those that bear it read as a name and a number (1..399), the longest name first.
std::vector<const hostsim::VesselRecord*> AddresseesOf(hostsim::World& world,
                                                       const std::string& transferName) {
    const std::string rest = transferName.substr(kCrewNamePrefixChars);
    std::vector<std::string> numbered;  // the readings as a name and a number
    for (std::size_t digits = 1; digits <= 3 && digits < rest.size(); ++digits) {
        if (NameNumber(rest.substr(rest.size() - digits))) {
            numbered.push_back(rest.substr(0, rest.size() - digits));
        }
    }
    std::vector<const hostsim::VesselRecord*> exact, others;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        if (v == nullptr || v->name == transferName) continue;
        const std::string u = Underscored(v->name);
        if (u == rest) exact.push_back(v);
        if (std::find(numbered.begin(), numbered.end(), u) != numbered.end()) others.push_back(v);
    }
    return exact.empty() ? others : exact;
}

// Whether the vessel stands in an airlock box that the ship publishes on a presence point, as a
// transfer vessel stands where its sender placed it, or within the ship's size.
bool AtAirlockOf(hostsim::World& world, const hostsim::VesselRecord& v,
                 const hostsim::VesselRecord& ship) {
    VECTOR3 d = {};
    if (!world.Where(v.name, d, ship.name)) return false;
    for (const auto& p : ship.childPoints) {
        if (p->id != crewaddon::kPresencePointId) continue;
        if (p->pos.x <= d.x && d.x <= p->pos.y && p->pos.z <= d.y && d.y <= p->dir.x &&
            p->dir.y <= d.z && d.z <= p->dir.z) {
            return true;
        }
    }
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= ship.caps.size;
}

// The one of the unclaimed transfer vessels whose member the transfer file's record names, as
// the module decides it: the one whose identity point carries the record's figures; when none
// does, the one that stands at the airlock of a ship its name addresses. Null for none or
// several.
const hostsim::VesselRecord* NamedByTheFile(
    hostsim::World& world, const std::vector<const hostsim::VesselRecord*>& unclaimed,
    const crewaddon::HandoverFields& record) {
    std::vector<const hostsim::VesselRecord*> carriers, placed;
    for (const hostsim::VesselRecord* v : unclaimed) {
        Member m;
        if (IdentityFigures(*v, m) && m.age == record.age && m.pulse == record.pulse &&
            m.weight == record.weight) {
            carriers.push_back(v);
            continue;
        }
        for (const hostsim::VesselRecord* to : AddresseesOf(world, v->name)) {
            if (AtAirlockOf(world, *v, *to)) {
                placed.push_back(v);
                break;
            }
        }
    }
    if (!carriers.empty()) return carriers.size() == 1 ? carriers.front() : nullptr;
    return placed.size() == 1 ? placed.front() : nullptr;
}

// The crew vessel name a handover record gives the member of an entry: "UMmu_", the function
// and a hyphen when there is one, and the name.
std::string CrewVesselNameOf(const Entry& e) {
    return std::string(crewaddon::kEvaNamePrefix) + (e.function.empty() ? "" : e.function + "-") +
           e.name;
}

// The member of an unclaimed transfer vessel: its figures, or the name, function and figures of
// the transfer file's record when the file names this vessel (NamedByTheFile) and no transit
// line names that member (namedInFlight: their crew vessel names); else "?".
Member FromTransferVessel(hostsim::World& world, const hostsim::VesselRecord& v,
                          const std::vector<const hostsim::VesselRecord*>& unclaimed,
                          const std::set<std::string>& namedInFlight) {
    Member m;
    m.name = m.function = "?";
    (void)IdentityFigures(v, m);
    crewaddon::HandoverFields record = {};
    if (!TransferFileRecord(world, record) || NamedByTheFile(world, unclaimed, record) != &v) {
        return m;
    }
    char fileName[crewaddon::kHandoverTextBytes];
    crewaddon::HandoverText(record.crewVesselName, fileName);
    if (namedInFlight.count(fileName) > 0) return m;  // a transit line names that member
    char recordName[crewaddon::kHandoverTextBytes];
    crewaddon::HandoverText(record.crewVesselName, recordName);
    const std::string name = MemberOfCrewVessel(recordName);
    if (name.empty()) return m;  // a name the roster refuses: nobody can be taken in with it
    m.name = name;
    m.function = FunctionOfCrewVessel(recordName);
    m.age = record.age;
    m.pulse = record.pulse;
    m.weight = record.weight;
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

// The crew tag of a crew vessel's name, as the boarding scan takes it: after the crew add-on's
// prefix "UMmu_" (or "UMmuT"), or the whole name without such a prefix.
std::string TagOf(const std::string& vesselName) {
    // The scan copies at most 39 characters of the name; the tag lies within them.
    std::string name = vesselName.substr(0, kScanNameChars);
    std::replace(name.begin(), name.end(), '_', ' ');
    const bool prefixed =
        StartsWith(name, "UMmu ") || StartsWith(name, crewaddon::kTransferNamePrefix);
    return prefixed ? name.substr(kCrewNamePrefixChars, kTagChars) : name.substr(0, kTagChars);
}

// The record the transfer file holds, or false when there is none whole.
bool TransferFileRecord(hostsim::World& world, crewaddon::HandoverFields& record) {
    std::string bytes;
    return world.FileExists(crewaddon::kTransferHandoverFile) &&
           world.ReadFile(crewaddon::kTransferHandoverFile, bytes) &&
           crewaddon::DecodeHandover(bytes.data(), bytes.size(), record);
}

// A member in flight under a transit line to a ship of another library, in the transfer vessel
// that such a ship takes (named after it, unnumbered), while the transfer file holds another
// record: such a ship knows the member by the file alone, and a careless one that scans now takes
// somebody else. The ship that keeps the line writes the file as soon as it is free.
void FlagPeerRisks(hostsim::World& world, std::vector<Entry>& entries) {
    crewaddon::HandoverFields record = {};
    const bool file = TransferFileRecord(world, record);
    char recordName[crewaddon::kHandoverTextBytes] = {};
    if (file) crewaddon::HandoverText(record.crewVesselName, recordName);
    for (Entry& e : entries) {
        if (e.place != Place::kInTransit || e.sender.empty()) continue;
        const hostsim::VesselRecord* to = world.Find(e.where);
        if (to == nullptr || to->className == kHalvornClass ||
            StartsWith(to->className, crewaddon::kCrewClassPrefix)) {
            continue;
        }
        std::string plain = std::string(crewaddon::kTransferNamePrefix) + e.where;
        std::replace(plain.begin(), plain.end(), ' ', '_');
        if (e.vessel != plain) continue;
        if (file && CrewVesselNameOf(e) == recordName && record.age == e.age &&
            record.pulse == e.pulse && record.weight == e.weight) {
            continue;
        }
        e.problem = "in transit to " + e.where + ", a ship of another library, while the " +
                    "transfer file holds " +
                    (file ? std::string("the record of ") + recordName : std::string("no record"));
    }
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
    std::vector<hostsim::VesselRecord*> order;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        hostsim::VesselRecord* v = world.VesselAt(i);
        if (v != nullptr) order.push_back(v);
    }
    // The ships' lines, as the reader would take them when the save is loaded: crew lines
    // while seats are left, transit lines while the Halvorns' table of members in flight has
    // room to file them (in host order).
    struct TransitLine {
        Entry entry;
        bool carries = false;  // the vessel's identity point carries the line's figures
    };
    std::map<const hostsim::VesselRecord*, std::vector<Entry>> aboard;
    std::map<const hostsim::VesselRecord*, std::vector<TransitLine>> transit;
    int filed = 0;
    crewaddon::HandoverFields fileRecord = {};
    const bool fileHeld = TransferFileRecord(world, fileRecord);
    char fileNameText[crewaddon::kHandoverTextBytes] = {};
    if (fileHeld) crewaddon::HandoverText(fileRecord.crewVesselName, fileNameText);
    const std::string fileName = fileNameText;
    for (hostsim::VesselRecord* v : order) {
        if (StartsWith(v->className, crewaddon::kCrewClassPrefix)) continue;
        std::vector<std::string> lines;
        (void)world.SaveVesselLines(v->name, lines);
        std::vector<Entry>& held = aboard[v];
        int seated = 0;
        for (const std::string& saved : lines) {
            const std::string line = AsReadBack(saved);
            std::string value;
            if (ItemValue(line, kTransitItem, true, value)) {
                Transit t;
                if (filed >= kTransitRecords || !ReadTransit(value, t)) continue;
                ++filed;
                Entry e = EntryOf(MemberOf(t.member), Place::kInTransit, t.addressee, t.vesselName);
                e.sender = v->name;
                // A line holds its member only while the transfer vessel it names is there and
                // of the crew vessel class: the vessel is the member's one token, and a line
                // without it names nobody (its ship drops it).
                const hostsim::VesselRecord* carrier = world.Find(t.vesselName);
                if (carrier == nullptr ||
                    !StartsWith(carrier->className, crewaddon::kCrewClassPrefix)) {
                    continue;
                }
                Member onBoard;
                (void)IdentityFigures(*carrier, onBoard);
                const bool carries =
                    onBoard.age == e.age && onBoard.pulse == e.pulse && onBoard.weight == e.weight;
                // A vessel that carries the figures of the transfer file's record is that
                // record's member's, unless it is this member.
                if (fileHeld && onBoard.age == fileRecord.age &&
                    onBoard.pulse == fileRecord.pulse && onBoard.weight == fileRecord.weight &&
                    !(fileName == CrewVesselNameOf(e) && carries)) {
                    continue;
                }
                transit[v].push_back({e, carries});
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
    // Each transfer vessel holds the member of one line: of the lines that name it, the first
    // whose figures it carries, else the first (a vessel loaded from a scenario may carry none of
    // its sender's points; the ship that keeps the line decides).
    std::map<std::string, const TransitLine*> holder;
    for (const hostsim::VesselRecord* v : order) {
        for (const TransitLine& t : transit[v]) {
            const TransitLine*& h = holder[t.entry.vessel];
            if (h == nullptr || (t.carries && !h->carries)) h = &t;
        }
    }

    std::set<std::string> namedInFlight;  // crew vessel names of the members lines hold
    for (const auto& h : holder) namedInFlight.insert(CrewVesselNameOf(h.second->entry));
    std::vector<const hostsim::VesselRecord*> unclaimed;
    for (const hostsim::VesselRecord* v : order) {
        if (StartsWith(v->className, crewaddon::kCrewClassPrefix) &&
            StartsWith(v->name, crewaddon::kTransferNamePrefix) && holder.count(v->name) == 0) {
            unclaimed.push_back(v);
        }
    }
    for (hostsim::VesselRecord* v : order) {
        if (!StartsWith(v->className, crewaddon::kCrewClassPrefix)) {
            const std::vector<Entry>& held = aboard[v];
            entries.insert(entries.end(), held.begin(), held.end());
            for (const TransitLine& t : transit[v]) {
                if (holder[t.entry.vessel] == &t) entries.push_back(t.entry);
            }
            continue;
        }
        const bool transfer = StartsWith(v->name, crewaddon::kTransferNamePrefix);
        if (transfer && holder.count(v->name) > 0) continue;
        Member m;
        if (transfer) {
            m = FromTransferVessel(world, *v, unclaimed, namedInFlight);
        } else {
            m.name = MemberOfCrewVessel(v->name);
            m.function = FunctionOfCrewVessel(v->name);
            (void)IdentityFigures(*v, m);
        }
        entries.push_back(EntryOf(m, transfer ? Place::kInTransit : Place::kOutside,
                                  transfer ? v->name.substr(kCrewNamePrefixChars) : v->name,
                                  v->name));
    }
    FlagPeerRisks(world, entries);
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
            problems.push_back({Problem::Kind::kPeerRisk, e.name, e.name + ": " + e.problem});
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
