// The Courier's roster: at most eight members, each change reflected in the empty mass and the
// presence point; and the member a crew tag names, as the crew add-on's ships read it.
#include <cstring>

#include "hostsim/courier/Courier.h"

namespace courier {

namespace {

// Figures the roster holds: those that a crew line brings back, so that every member survives
// a save and reload.
constexpr std::int32_t kMinAge = 1, kMaxAge = 140;        // years
constexpr std::int32_t kMinPulse = 1, kMaxPulse = 180;    // beats a minute
constexpr std::int32_t kMinWeight = 5, kMaxWeight = 300;  // kg

std::int32_t Held(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool SanitiseName(char* name) {
    for (char* c = name; *c != '\0'; ++c) {
        if (!IsAlnum(*c)) *c = ' ';
    }
    return name[0] != '\0';
}

void SanitiseFunction(char* function) {
    for (char* c = function; *c != '\0'; ++c) {
        if (!IsAlnum(*c)) *c = '_';
    }
}

double CrewMass(const Member* members, int count) {
    double mass = 0.0;
    for (int i = 0; i < count; ++i) mass += static_cast<double>(members[i].weight);
    return mass;
}

bool MemberFromTag(const char* tag, std::int32_t age, std::int32_t pulse, std::int32_t weight,
                   Member& member) {
    if (tag == nullptr) return false;
    Member m = {};
    const char* hyphen = std::strchr(tag, '-');
    const char* name = tag;
    if (hyphen != nullptr) {
        const std::size_t chars = static_cast<std::size_t>(hyphen - tag);
        text::Copy(m.function, tag, chars < kFunctionChars ? chars : kFunctionChars);
        name = hyphen + 1;
    }
    text::Copy(m.name, name, kNameChars);
    for (char* c = m.name; *c != '\0'; ++c) {
        if (*c == '_') *c = ' ';
    }
    if (!SanitiseName(m.name)) return false;
    SanitiseFunction(m.function);
    m.age = Held(age, kMinAge, kMaxAge);
    m.pulse = Held(pulse, kMinPulse, kMaxPulse);
    m.weight = Held(weight, kMinWeight, kMaxWeight);
    member = m;
    return true;
}

// Adds a member; false when every seat is taken.
bool Courier::AddMember(const Member& member) {
    if (memberCount >= kSeats) return false;
    members[memberCount++] = member;
    RosterChanged();
    return true;
}

// Removes the member in slot index; the last member takes the freed slot.
bool Courier::RemoveAt(int index) {
    if (index < 0 || index >= memberCount) return false;
    members[index] = members[memberCount - 1];
    members[memberCount - 1] = Member{};
    --memberCount;
    RosterChanged();
    return true;
}

void Courier::ClearRoster() {
    for (Member& m : members) m = Member{};
    memberCount = 0;
    RosterChanged();
}

// After every change: the selection back in the roster, the crew's weight in the empty mass,
// and the new free seats on the presence point (its second figure 0 from now on).
void Courier::RosterChanged() {
    if (selected >= memberCount) selected = memberCount > 0 ? memberCount - 1 : 0;
    SetEmptyMass(kDryMass + CrewMass(members, memberCount));
    secondFigure = 0;
    PublishPresence();
}

}  // namespace courier
