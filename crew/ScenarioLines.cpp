// Crew lines of the scenario file: one "UMMUCREW function-name-age-pulse-weight" line per
// member, the format that other crew-capable vessels read and write.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "crew/CrewManager.h"

namespace {

constexpr std::size_t kItemLength = 8;      // "UMMUCREW"
constexpr std::size_t kValueChars = 399;    // characters of a value read
constexpr std::size_t kNumberChars = 5;     // characters of a figure read
constexpr std::size_t kCrewValueSize = 96;  // a written value holds at most 42 characters

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void ReplaceChar(char* text, char from, char to) {
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == from) *c = to;
    }
}

// The text after a hyphen up to the next hyphen (or the end), at most maxChars characters.
void PieceAfter(const char* hyphen, char* piece, std::size_t pieceSize, std::size_t maxChars) {
    const char* start = hyphen + 1;
    const char* end = std::strchr(start, '-');
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    text::Copy(piece, pieceSize, start, length < maxChars ? length : maxChars);
}

// The leading decimal integer of the piece after a hyphen, or false when it is outside lo..hi.
bool FigureAfter(const char* hyphen, int lo, int hi, int& figure) {
    char piece[kNumberChars + 1];
    PieceAfter(hyphen, piece, sizeof piece, kNumberChars);
    figure = text::LeadingInt32(piece);
    return figure >= lo && figure <= hi;
}

// Reads a crew line's value into m; false when a hyphen is missing, the name is empty or a
// figure is out of its range.
bool ReadCrewValue(const char* value, CrewMember& m) {
    if (value[0] != '-') {
        std::size_t n = 0;
        while (n < kMemberFunctionChars && value[n] != '\0' && value[n] != '-') ++n;
        text::Copy(m.function, value, n);
        CrewManager::NormaliseFunction(m.function);
    }
    const char* first = std::strchr(value, '-');
    if (first == nullptr) return false;
    PieceAfter(first, m.name, sizeof m.name, kMemberNameChars);
    ReplaceChar(m.name, '_', ' ');
    CrewManager::SanitiseName(m.name);
    if (m.name[0] == '\0') return false;

    const char* second = std::strchr(first + 1, '-');
    if (second == nullptr || !FigureAfter(second, kMinAge, kMaxAge, m.age)) return false;
    const char* third = std::strchr(second + 1, '-');
    if (third == nullptr || !FigureAfter(third, kMinPulse, kMaxPulse, m.pulse)) return false;
    const char* fourth = std::strchr(third + 1, '-');
    int weight = 0;
    if (fourth == nullptr || !FigureAfter(fourth, kMinWeight, kMaxWeight, weight)) return false;
    m.weight = static_cast<double>(weight);
    return true;
}

}  // namespace

// Writes one crew line per member, in roster order. Returns 1; 0 when not ready, nobody is
// aboard or there is no scenario.
int CrewManager::SaveToScenario(FILEHANDLE scenario) const {
    if (!IsReady() || memberCount < 1 || scenario == nullptr) return 0;
    for (int i = 0; i < memberCount && i < kCrewCapacity; ++i) {
        const CrewMember& m = members[i];
        char value[kCrewValueSize];
        text::Copy(value, m.function);
        text::Append(value, "-");
        text::Append(value, m.name);
        char figures[40];
        const int n = std::snprintf(figures, sizeof figures, "-%i-%i-%i", m.age, m.pulse,
                                    text::TruncToInt32(m.weight));
        if (n < 0) figures[0] = '\0';  // cannot happen for three integers
        text::Append(value, figures);
        ReplaceChar(value, ' ', '_');
        oapiWriteScenario_string(scenario, crewaddon::kScenarioItem, value);
    }
    return 1;
}

// The first line offered after initialisation replaces the roster by an empty one, whatever it
// holds. Then a valid crew line adds its member while seats are free. Returns 1 when the line
// was taken, 0 when it is for the host's parser.
int CrewManager::ParseScenarioLine(const char* line) {
    if (!IsReady() || line == nullptr) return 0;
    CrewLink* link = Link();

    if (crewLinesLoaded == -1) {
        if (vesselHandle != nullptr && massAccounting == 1) {
            oapiSetEmptyMass(vesselHandle, oapiGetEmptyMass(vesselHandle) - crewMass);
        }
        std::fill(std::begin(members), std::end(members), CrewMember{});
        crewMass = 0.0;
        crewLinesLoaded = 0;
        memberCount = 0;
        if (link != nullptr) {
            (void)link->PublishFreeSeats(seatCount);  // refused only without a point
            (void)link->PublishSecondFigure(0);
        }
    }

    if (memberCount >= seatCount || memberCount >= kCrewCapacity) return 0;
    if (!text::PrefixEqualsIgnoreCase(line, crewaddon::kScenarioItem, kItemLength)) return 0;

    const char* p = line + kItemLength;
    while (IsBlank(*p)) ++p;
    std::size_t n = 0;
    while (n < kValueChars && p[n] != '\0' && !IsBlank(p[n])) ++n;
    char value[kValueChars + 1];
    text::Copy(value, p, n);

    CrewMember m = {};
    if (!ReadCrewValue(value, m)) {
        members[memberCount] = CrewMember{};
        return 0;
    }
    members[memberCount] = m;
    ++crewLinesLoaded;
    if (link != nullptr) (void)link->PublishFreeSeats(seatCount - (memberCount + 1));
    if (vesselHandle != nullptr && massAccounting == 1) {
        oapiSetEmptyMass(vesselHandle, oapiGetEmptyMass(vesselHandle) + m.weight);
    }
    ++memberCount;
    crewMass += m.weight;
    return 1;
}
