// The Courier's crew lines: one "UMMUCREW function-name-age-pulse-weight" line per member, in
// the form every ship of the crew add-on writes and reads.
#include <cstdio>
#include <cstring>

#include "hostsim/courier/Courier.h"

namespace courier {

namespace {

constexpr std::size_t kItemChars = 8;     // "UMMUCREW"
constexpr std::size_t kValueChars = 399;  // characters of a value looked at
constexpr std::size_t kFigureChars = 5;   // characters of a figure read

struct Range {
    std::int32_t lo, hi;
};
constexpr Range kAgeRange = {1, 140};     // years
constexpr Range kPulseRange = {1, 180};   // beats a minute
constexpr Range kWeightRange = {5, 300};  // kg

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The piece of value that starts at from and ends at the next hyphen (or the end), at most
// maxChars characters, into out; returns where the piece's hyphen stands, or null at the end.
const char* Piece(const char* from, std::size_t maxChars, char* out, std::size_t outSize) {
    const char* hyphen = std::strchr(from, '-');
    const std::size_t length =
        hyphen != nullptr ? static_cast<std::size_t>(hyphen - from) : std::strlen(from);
    text::Copy(out, outSize, from, length < maxChars ? length : maxChars);
    return hyphen;
}

// The figure after a hyphen: its leading decimal integer, which must lie in range.
bool Figure(const char* afterHyphen, Range range, std::int32_t& figure) {
    char digits[kFigureChars + 1];
    (void)Piece(afterHyphen, kFigureChars, digits, sizeof digits);
    const std::int32_t v = text::LeadingInt32(digits);
    if (v < range.lo || v > range.hi) return false;
    figure = v;
    return true;
}

}  // namespace

bool ParseCrewValue(const char* value, Member& member) {
    if (value == nullptr) return false;
    Member m = {};
    if (value[0] != '-') (void)Piece(value, kFunctionChars, m.function, sizeof m.function);
    const char* hyphen = std::strchr(value, '-');
    if (hyphen == nullptr) return false;
    hyphen = Piece(hyphen + 1, kNameChars, m.name, sizeof m.name);
    for (char* c = m.name; *c != '\0'; ++c) {
        if (*c == '_') *c = ' ';
    }
    if (!SanitiseName(m.name)) return false;
    SanitiseFunction(m.function);
    std::int32_t* const figures[3] = {&m.age, &m.pulse, &m.weight};
    const Range ranges[3] = {kAgeRange, kPulseRange, kWeightRange};
    for (int i = 0; i < 3; ++i) {
        if (hyphen == nullptr || !Figure(hyphen + 1, ranges[i], *figures[i])) return false;
        hyphen = std::strchr(hyphen + 1, '-');
    }
    member = m;
    return true;
}

bool FormatCrewValue(const Member& member, char (&value)[kCrewValueSize]) {
    const int n = std::snprintf(value, sizeof value, "%s-%s-%d-%d-%d", member.function, member.name,
                                static_cast<int>(member.age), static_cast<int>(member.pulse),
                                static_cast<int>(member.weight));
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof value) return false;
    for (char* c = value; *c != '\0'; ++c) {
        if (*c == ' ') *c = '_';
    }
    return true;
}

// Takes a crew line; false for every other line, and for crew lines that are invalid or find
// every seat taken, so that the caller hands them to the host's parser. The first line of the
// block, whatever it holds, replaces the crew given at class setup.
bool Courier::ParseCrewLine(const char* line) {
    if (line == nullptr) return false;
    if (!scenarioLinesSeen) {
        scenarioLinesSeen = true;
        ClearRoster();
    }
    if (!text::PrefixEqualsIgnoreCase(line, crewaddon::kScenarioItem, kItemChars)) return false;
    const char* v = line + kItemChars;
    while (IsBlank(*v)) ++v;
    char value[kValueChars + 1];
    std::size_t n = 0;
    while (n < kValueChars && v[n] != '\0' && !IsBlank(v[n])) {
        value[n] = v[n];
        ++n;
    }
    value[n] = '\0';
    Member m = {};
    if (!ParseCrewValue(value, m)) return false;
    return AddMember(m);
}

void Courier::SaveCrewLines(FILEHANDLE scn) const {
    for (int i = 0; i < memberCount; ++i) {
        char value[kCrewValueSize];
        if (FormatCrewValue(members[i], value)) {
            oapiWriteScenario_string(scn, crewaddon::kScenarioItem, value);
        }
    }
}

}  // namespace courier
