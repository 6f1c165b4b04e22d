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

// A crew line's value: function, hyphen, name, then "-age-pulse-weight", blanks as "_".
void BuildCrewValue(const char* function, const char* name, int age, int pulse, int weight,
                    char (&value)[kCrewValueSize]) {
    text::Copy(value, function);
    text::Append(value, "-");
    text::Append(value, name);
    char figures[40];
    const int n = std::snprintf(figures, sizeof figures, "-%i-%i-%i", age, pulse, weight);
    if (n < 0) figures[0] = '\0';  // cannot happen for three integers
    text::Append(value, figures);
    ReplaceChar(value, ' ', '_');
}

// Whether line begins with item (ignoring case) followed by a blank or its end; p is then
// set to the first character after the blanks that follow.
bool ItemIs(const char* line, const char* item, const char*& p) {
    const std::size_t n = std::strlen(item);
    if (!text::PrefixEqualsIgnoreCase(line, item, n)) return false;
    if (line[n] != '\0' && !IsBlank(line[n])) return false;
    p = line + n;
    while (IsBlank(*p)) ++p;
    return true;
}

// The next word of p (at most maxChars characters) into word; p moves past it and the
// blanks after it. False when there is no word or it is longer.
bool NextWord(const char*& p, char* word, std::size_t wordSize, std::size_t maxChars) {
    std::size_t n = 0;
    while (p[n] != '\0' && !IsBlank(p[n])) ++n;
    if (n == 0 || n > maxChars) return false;
    text::Copy(word, wordSize, p, n);
    p += n;
    while (IsBlank(*p)) ++p;
    return true;
}

// Reads a transit line's value: the transfer vessel's name, the member as a crew value, and
// the addressee's exact name (the rest, trailing blanks dropped). False when a piece is
// missing, too long or invalid.
bool ReadTransitValue(const char* p, SentTransfer& sent) {
    char vesselName[kTransferVesselNameSize];
    if (!NextWord(p, vesselName, sizeof vesselName, sizeof vesselName - 1)) return false;
    if (std::strncmp(vesselName, crewaddon::kTransferNamePrefix, 5) != 0) return false;
    char value[kCrewValueSize];
    if (!NextWord(p, value, sizeof value, sizeof value - 1)) return false;
    CrewMember m = {};
    if (!ReadCrewValue(value, m)) return false;
    std::size_t n = std::strlen(p);
    while (n > 0 && IsBlank(p[n - 1])) --n;
    if (n == 0 || n >= static_cast<std::size_t>(kAddresseeNameSize)) return false;
    sent = SentTransfer{};
    sent.used = 1;
    text::Copy(sent.vesselName, vesselName);
    text::Copy(sent.addressee, sizeof sent.addressee, p, n);
    text::Copy(sent.name, m.name);
    text::Copy(sent.function, m.function);
    sent.age = m.age;
    sent.pulse = m.pulse;
    sent.weight = text::TruncToInt32(m.weight);
    return true;
}

}  // namespace

// Writes one crew line per member, in roster order, then one transit line per member this
// vessel has sent and nobody has taken in yet. A manager whose crew features are off writes
// back the crew and transit lines it read, unchanged. Returns 1; 0 when nothing was written
// or there is no scenario.
int CrewManager::SaveToScenario(FILEHANDLE scenario) const {
    if (scenario == nullptr) return 0;
    if (!IsReady()) {
        for (int i = 0; i < keptLineCount && i < kKeptLineCapacity; ++i) {
            oapiWriteScenario_string(scenario, keptItems[i], keptValues[i]);
        }
        return keptLineCount > 0 ? 1 : 0;
    }
    int written = 0;
    for (int i = 0; i < memberCount && i < kCrewCapacity; ++i, ++written) {
        const CrewMember& m = members[i];
        char value[kCrewValueSize];
        BuildCrewValue(m.function, m.name, m.age, m.pulse, text::TruncToInt32(m.weight), value);
        oapiWriteScenario_string(scenario, crewaddon::kScenarioItem, value);
    }
    const CrewLink* link = Link();
    for (int i = 0; link != nullptr && i < kSentTransferCapacity; ++i) {
        const SentTransfer& sent = link->sentTransfers[i];
        if (sent.used != 1) continue;
        char member[kCrewValueSize];
        BuildCrewValue(sent.function, sent.name, sent.age, sent.pulse, sent.weight, member);
        char value[kTransferVesselNameSize + kCrewValueSize + kAddresseeNameSize + 2];
        text::Copy(value, sent.vesselName);
        text::Append(value, " ");
        text::Append(value, member);
        text::Append(value, " ");
        text::Append(value, sent.addressee);
        oapiWriteScenario_string(scenario, kTransitItem, value);
        ++written;
    }
    return written > 0 ? 1 : 0;
}

// The first line offered after initialisation replaces the roster by an empty one, whatever it
// holds. Then a valid crew line adds its member while seats are free. Returns 1 when the line
// was taken, 0 when it is for the host's parser.
int CrewManager::ParseScenarioLine(const char* line) {
    if (line == nullptr) return 0;
    const char* rest = nullptr;
    if (!IsReady()) {
        // Crew features off: crew and transit lines are kept as read, so that saving again
        // loses nobody. They are still passed on to the host's parser, which ignores them.
        const bool ours =
            text::PrefixEqualsIgnoreCase(line, crewaddon::kScenarioItem, kItemLength) ||
            ItemIs(line, kTransitItem, rest);
        if (ours && keptLineCount >= 0 && keptLineCount < kKeptLineCapacity) {
            std::size_t n = 0;
            while (line[n] != '\0' && !IsBlank(line[n])) ++n;
            const char* value = line + n;
            while (IsBlank(*value)) ++value;
            text::Copy(keptItems[keptLineCount], sizeof keptItems[0], line,
                       n < kKeptItemSize - 1 ? n : kKeptItemSize - 1);
            text::Copy(keptValues[keptLineCount], value);
            ++keptLineCount;
        }
        return 0;
    }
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

    // A member in flight from this vessel, whatever the seats.
    if (ItemIs(line, kTransitItem, rest)) {
        const int slot = link != nullptr ? FreeSentTransferSlot(*link) : -1;
        SentTransfer sent = {};
        if (slot < 0 || !ReadTransitValue(rest, sent)) return 0;
        link->sentTransfers[slot] = sent;
        return 1;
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
