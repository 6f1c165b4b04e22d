// Crew lines of the scenario file: one "UMMUCREW function-name-age-pulse-weight" line per
// member, the format that other crew-capable vessels read and write.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "crew/CrewManager.h"

namespace {

using crewlines::BuildCrewValue;
using crewlines::IsBlank;
using crewlines::ItemIs;
using crewlines::kCrewValueSize;
using crewlines::ReadCrewValue;

constexpr std::size_t kItemLength = std::char_traits<char>::length(crewaddon::kScenarioItem);
constexpr std::size_t kValueChars = kCrewLineValueChars;  // characters of a value read
// A kept line's item field holds either item whole.
static_assert(kItemLength < kKeptItemSize &&
                  std::char_traits<char>::length(kTransitItem) < kKeptItemSize,
              "a kept line's item field holds the crew and the transit item");
constexpr std::size_t kNumberChars = 5;  // characters of a figure read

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

}  // namespace

namespace crewlines {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool ItemIs(const char* line, const char* item, const char*& p) {
    const std::size_t n = std::strlen(item);
    if (!text::PrefixEqualsIgnoreCase(line, item, n)) return false;
    if (line[n] != '\0' && !IsBlank(line[n])) return false;
    p = line + n;
    while (IsBlank(*p)) ++p;
    return true;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): from, then to, as a replacement reads
void ReplaceChar(char* text, char from, char to) {
    if (text == nullptr) return;
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == from) *c = to;
    }
}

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

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): function, then name, as the line has them
void BuildCrewValue(const char* function, const char* name, const Figures& figures,
                    char (&value)[kCrewValueSize]) {
    text::Copy(value, function);
    text::Append(value, "-");
    text::Append(value, name);
    char tail[40];
    const int n =
        std::snprintf(tail, sizeof tail, "-%i-%i-%i", figures.age, figures.pulse, figures.weight);
    if (n < 0) tail[0] = '\0';  // cannot happen for three integers
    text::Append(value, tail);
    ReplaceChar(value, ' ', '_');
}

}  // namespace crewlines

// Writes one crew line per member, in roster order. A manager whose crew features are off
// writes back the crew and transit lines it read, unchanged.
int CrewManager::SaveCrewLines(FILEHANDLE scenario, bool (*keepTransit)(const char*)) const {
    if (scenario == nullptr) return 0;
    int written = 0;
    if (!IsReady()) {
        for (const KeptLine& kept : keptLines) {
            const char* rest = nullptr;
            if (keepTransit != nullptr && crewlines::ItemIs(kept.item, kTransitItem, rest) &&
                !keepTransit(kept.value)) {
                continue;
            }
            oapiWriteScenario_string(scenario, kept.item, kept.value);
            ++written;
        }
        return written;
    }
    for (int i = 0; i < memberCount && i < kCrewCapacity; ++i, ++written) {
        const CrewMember& m = members[i];
        char value[kCrewValueSize];
        BuildCrewValue(m.function, m.name, {m.age, m.pulse, text::TruncToInt32(m.weight)}, value);
        oapiWriteScenario_string(scenario, crewaddon::kScenarioItem, value);
    }
    return written;
}

// Crew features off: crew and transit lines are kept as read, so that saving again loses
// nobody. They are still passed on to the host's parser, which ignores them. The item ends
// where the reader with crew features on ends it: a crew line's after its eight characters
// (the value may follow without a blank), a transit line's at the blank.
bool CrewManager::KeepLine(const char* line) {
    const char* rest = nullptr;
    std::size_t n = 0;
    if (text::PrefixEqualsIgnoreCase(line, crewaddon::kScenarioItem, kItemLength)) {
        n = kItemLength;
    } else if (ItemIs(line, kTransitItem, rest)) {
        n = std::char_traits<char>::length(kTransitItem);
    } else {
        return false;
    }
    const char* value = line + n;
    while (IsBlank(*value)) ++value;
    KeptLine kept = {};
    text::Copy(kept.item, line, n);
    text::Copy(kept.value, value);   // cut to what the reader takes of a value
    (void)keptLines.PushBack(kept);  // beyond the capacity a line is not kept
    return true;
}

void CrewManager::StartLoading() {
    if (crewLinesLoaded != -1) return;
    AdjustEmptyMass(-crewMass);
    std::fill(std::begin(members), std::end(members), CrewMember{});
    crewMass = 0.0;
    crewLinesLoaded = 0;
    memberCount = 0;
    Publish();
}

// The first line offered after initialisation replaces the roster by an empty one, whatever it
// holds. Then a valid crew line adds its member while seats are free. Returns 1 when the line
// was taken, 0 when it is for the host's parser. With the crew features off, crew and transit
// lines are kept (and still handed to the host's parser).
RosterResult CrewManager::ParseScenarioLine(const char* line) {
    if (line == nullptr) return RosterResult::kNotDone;
    if (!IsReady()) {
        (void)KeepLine(line);  // the host's parser sees the line either way
        return RosterResult::kNotDone;
    }
    StartLoading();
    if (RoomAboard() < 1) return RosterResult::kNotDone;
    if (!text::PrefixEqualsIgnoreCase(line, crewaddon::kScenarioItem, kItemLength))
        return RosterResult::kNotDone;

    const char* p = line + kItemLength;
    while (IsBlank(*p)) ++p;
    std::size_t n = 0;
    while (n < kValueChars && p[n] != '\0' && !IsBlank(p[n])) ++n;
    char value[kValueChars + 1];
    text::Copy(value, p, n);

    CrewMember m = {};
    if (!ReadCrewValue(value, m)) {
        members[memberCount] = CrewMember{};
        return RosterResult::kNotDone;
    }
    ++crewLinesLoaded;
    Enrol(m);
    return RosterResult::kDone;
}
