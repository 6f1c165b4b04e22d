// The crew census, from the ships' saved lines, the crew vessels and the transfer vessels.
#include "census/Census.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace census {
namespace {

constexpr std::size_t kNameChars = 25;  // characters of a member's name
constexpr std::size_t kTagChars = 32;   // characters of a crew tag taken from a vessel name
constexpr std::size_t kRecordBytes = 104;
constexpr const char* kTransferFile = "Config/UMmutmpT.cfg";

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

// The name piece of a crew value "function-name-age-pulse-weight", as the crew line reader
// takes it; empty when the value has no hyphen.
std::string NameOfCrewValue(const std::string& value) {
    const std::size_t first = value.find('-');
    if (first == std::string::npos) return "";
    const std::size_t second = value.find('-', first + 1);
    std::string name = value.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (name.size() > kNameChars) name.resize(kNameChars);
    std::replace(name.begin(), name.end(), '_', ' ');
    return Sanitised(name);
}

// The member a crew vessel or handover record name carries after its five-character prefix:
// the crew tag, split at its first hyphen (without one, the tag is the name).
std::string NameOfTag(const std::string& vesselName) {
    std::string tag = vesselName.size() > 5 ? vesselName.substr(5, kTagChars) : "";
    std::replace(tag.begin(), tag.end(), '_', ' ');
    const std::size_t hyphen = tag.find('-');
    return Sanitised(hyphen == std::string::npos ? tag : tag.substr(hyphen + 1));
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
    t.name = NameOfCrewValue(value);
    return !t.name.empty() && !t.addressee.empty();
}

std::int32_t Int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    std::int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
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
    if (id.id != "U-Mm") return "?";
    std::string bytes;
    if (!world.FileExists(kTransferFile) || !world.ReadFile(kTransferFile, bytes) ||
        bytes.size() < kRecordBytes) {
        return "?";
    }
    if (Figure(id.pos.x) != Int32At(bytes, 80) || Figure(id.pos.y) != Int32At(bytes, 84) ||
        Figure(id.pos.z) != Int32At(bytes, 92)) {
        return "?";
    }
    std::string recordName = bytes.substr(0, 40);
    recordName = recordName.substr(0, std::min(recordName.find('\0'), std::size_t{39}));
    const std::string name = NameOfTag(recordName);
    return name.find_first_not_of(' ') == std::string::npos ? "?" : name;
}

}  // namespace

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
        if (StartsWith(v->className, "UMmu")) continue;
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
        if (!StartsWith(v->className, "UMmu")) {
            for (const std::string& line : saved[v]) {
                std::string item, rest;
                SplitItem(line, item, rest);
                Transit t;
                if (StartsWith(Upper(item), "UMMUCREW")) {
                    const std::string name = NameOfCrewValue(rest.substr(0, rest.find(' ')));
                    if (!name.empty()) {
                        entries.push_back({name, Place::kAboard, v->name, v->name, ""});
                    }
                } else if (Upper(item) == "HALVORN_TRANSIT" && ParseTransit(rest, t)) {
                    entries.push_back(
                        {t.name, Place::kInTransit, t.addressee, t.vesselName, v->name});
                }
            }
        } else if (!StartsWith(v->name, "UMmuT")) {
            entries.push_back({NameOfTag(v->name), Place::kOutside, v->name, v->name, ""});
        } else if (covered.count(v->name) == 0) {
            entries.push_back({NameFromTransferFile(world, *v), Place::kInTransit,
                               v->name.substr(5), v->name, ""});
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
