// The crew census, from the ships' saved lines, the crew vessels and the transfer vessels.
#include "census/Census.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "host/CrewAddOn.h"
#include "host/HandoverRecord.h"
#include "host/Text.h"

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

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A name as a roster stores it: at most 25 characters, every character other than an ASCII
// letter or digit a blank.
std::string Sanitised(std::string name) {
    if (name.size() > kNameChars) name.resize(kNameChars);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127) {
            c = ' ';
        }
    }
    return name;
}

// The piece of value after the hyphen at `hyphen` up to the next hyphen (or the end), at most
// maxChars characters; npos for `hyphen` gives the piece before the first hyphen.
std::string PieceAfter(const std::string& value, std::size_t hyphen, std::size_t maxChars) {
    const std::size_t start = hyphen == std::string::npos ? 0 : hyphen + 1;
    const std::size_t end = value.find('-', start);
    const std::size_t length = (end == std::string::npos ? value.size() : end) - start;
    return value.substr(start, std::min(length, maxChars));
}

// Splits a saved line "ITEM value" into its item and the rest.
void SplitItem(const std::string& line, std::string& item, std::string& rest) {
    const std::size_t start = line.find_first_not_of(" \t");
    item.clear();
    rest.clear();
    if (start == std::string::npos) return;
    const std::size_t end = line.find_first_of(" \t", start);
    item = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) return;
    const std::size_t value = line.find_first_not_of(" \t", end);
    if (value != std::string::npos) rest = line.substr(value);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
}

struct Transit {
    std::string vesselName;  // the transfer vessel
    std::string name;
    std::string addressee;
};

// A transit line's value: transfer vessel, crew value, addressee (the rest).
bool ParseTransit(const std::string& rest, Transit& t) {
    std::istringstream in(rest);
    std::string value;
    if (!(in >> t.vesselName >> value)) return false;
    std::getline(in, t.addressee);
    const std::size_t a = t.addressee.find_first_not_of(" \t");
    t.addressee = a == std::string::npos ? "" : t.addressee.substr(a);
    CrewValue crew;
    (void)ParseCrewValue(value, crew);  // a line the module wrote; the name is what counts
    t.name = crew.name;
    return !t.name.empty() && !t.addressee.empty();
}

// Truncation toward zero of a figure read from a point, with anything beyond the 32-bit
// range (or not a number) as a value no record holds.
std::int64_t Figure(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

// The member of an unnamed transfer vessel: the transfer file's record when it carries the
// figures of the vessel's identity point (its last point to a parent), else "?".
std::string NameFromTransferFile(hostsim::World& world, const hostsim::VesselRecord& v) {
    if (v.parentPoints.size() < 2) return "?";
    const hostsim::AttachmentRecord& id = *v.parentPoints.back();
    if (id.id != crewaddon::kIdentityPointId) return "?";
    std::string bytes;
    crewaddon::HandoverFields record = {};
    if (!world.FileExists(crewaddon::kTransferHandoverFile) ||
        !world.ReadFile(crewaddon::kTransferHandoverFile, bytes) ||
        !crewaddon::DecodeHandover(bytes.data(), bytes.size(), record)) {
        return "?";
    }
    if (Figure(id.pos.x) != record.age || Figure(id.pos.y) != record.pulse ||
        Figure(id.pos.z) != record.weight) {
        return "?";
    }
    char recordName[crewaddon::kHandoverTextBytes];
    crewaddon::HandoverText(record.crewVesselName, recordName);
    const std::string name = MemberOfCrewVessel(recordName);
    return name.find_first_not_of(' ') == std::string::npos ? "?" : name;
}

}  // namespace

bool ParseCrewValue(const std::string& value, CrewValue& out) {
    out = CrewValue();
    const std::size_t first = value.find('-');
    if (first != 0) out.function = PieceAfter(value, std::string::npos, kFunctionChars);
    if (first == std::string::npos) return false;
    std::string name = PieceAfter(value, first, kNameChars);
    std::replace(name.begin(), name.end(), '_', ' ');
    out.name = Sanitised(name);
    int* const figures[3] = {&out.age, &out.pulse, &out.weight};
    std::size_t hyphen = value.find('-', first + 1);
    for (int* figure : figures) {
        if (hyphen == std::string::npos) return false;
        *figure = text::LeadingInt32(PieceAfter(value, hyphen, kFigureChars).c_str());
        hyphen = value.find('-', hyphen + 1);
    }
    return true;
}

std::string MemberOfCrewVessel(const std::string& vesselName) {
    std::string tag = vesselName.size() > kCrewNamePrefixChars
                          ? vesselName.substr(kCrewNamePrefixChars, kTagChars)
                          : std::string();
    std::replace(tag.begin(), tag.end(), '_', ' ');
    const std::size_t hyphen = tag.find('-');
    return Sanitised(hyphen == std::string::npos ? tag : tag.substr(hyphen + 1));
}

std::vector<Entry> Take(hostsim::World& world) {
    // Looking must not change the story: faults armed for it stay armed for it.
    struct Hold {
        hostsim::World& w;
        explicit Hold(hostsim::World& world) : w(world) { w.HoldFaults(true); }
        ~Hold() { w.HoldFaults(false); }
    } hold(world);
    // The ships' lines first: transit lines name the transfer vessels they cover.
    std::vector<hostsim::VesselRecord*> order;
    std::map<const hostsim::VesselRecord*, std::vector<std::string>> saved;
    std::set<std::string> covered;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        hostsim::VesselRecord* v = world.VesselAt(i);
        if (v == nullptr) continue;
        order.push_back(v);
        if (StartsWith(v->className, crewaddon::kCrewClassPrefix)) continue;
        std::vector<std::string>& lines = saved[v];
        (void)world.SaveVesselLines(v->name, lines);
        for (const std::string& line : lines) {
            std::string item, rest;
            SplitItem(line, item, rest);
            Transit t;
            if (Upper(item) == "HALVORN_TRANSIT" && ParseTransit(rest, t)) {
                covered.insert(t.vesselName);
            }
        }
    }

    std::vector<Entry> entries;
    for (hostsim::VesselRecord* v : order) {
        if (!StartsWith(v->className, crewaddon::kCrewClassPrefix)) {
            for (const std::string& line : saved[v]) {
                std::string item, rest;
                SplitItem(line, item, rest);
                Transit t;
                if (StartsWith(Upper(item), crewaddon::kScenarioItem)) {
                    CrewValue crew;
                    (void)ParseCrewValue(rest.substr(0, rest.find(' ')), crew);
                    if (!crew.name.empty()) {
                        entries.push_back({crew.name, Place::kAboard, v->name, v->name, ""});
                    }
                } else if (Upper(item) == "HALVORN_TRANSIT" && ParseTransit(rest, t)) {
                    entries.push_back(
                        {t.name, Place::kInTransit, t.addressee, t.vesselName, v->name});
                }
            }
        } else if (!StartsWith(v->name, crewaddon::kTransferNamePrefix)) {
            entries.push_back({MemberOfCrewVessel(v->name), Place::kOutside, v->name, v->name, ""});
        } else if (covered.count(v->name) == 0) {
            entries.push_back({NameFromTransferFile(world, *v), Place::kInTransit,
                               v->name.substr(kCrewNamePrefixChars), v->name, ""});
        }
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

std::vector<std::string> Lines(hostsim::World& world) {
    std::vector<std::string> lines;
    for (const Entry& e : Take(world)) lines.push_back(Line(e));
    return lines;
}

std::vector<std::string> Problems(const std::vector<Entry>& entries) {
    std::map<std::string, int> count;
    for (const Entry& e : entries) ++count[e.name];
    std::vector<std::string> problems;
    for (const auto& c : count) {
        if (c.first == "?" || c.second > 1) problems.push_back(c.first);
    }
    return problems;
}

}  // namespace census
