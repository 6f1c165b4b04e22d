// Roster operations: adding and removing members, seats and queries. Every roster change keeps
// the vessel's empty mass and the published free-seat figure in step with the roster.
#include "crew/CrewManager.h"

namespace {

constexpr std::size_t kLongestLookupName = 39;  // longer names are never found

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

void CrewManager::AdjustEmptyMass(double delta) const {
    if (massAccounting != 1 || vesselHandle == nullptr) return;
    oapiSetEmptyMass(vesselHandle, oapiGetEmptyMass(vesselHandle) + delta);
}

void CrewManager::Publish() const {
    if (observer != nullptr) observer->RosterChanged(FreeSeats());
}

void CrewManager::Enrol(const CrewMember& m) {
    members[memberCount] = m;
    AdjustEmptyMass(m.weight);
    ++memberCount;
    crewMass += m.weight;
    Publish();
}

int CrewManager::IndexOf(const char* name) const {
    if (name == nullptr) return -1;
    if (text::BoundedLength(name, kLongestLookupName + 1) > kLongestLookupName) return -1;
    for (int i = 0; i < memberCount && i < kCrewCapacity; ++i) {
        if (text::EqualsIgnoreCase(members[i].name, name)) return i;
    }
    return -1;
}

// Every character that is not an ASCII digit or letter becomes a space; the length stays.
void CrewManager::SanitiseName(char* text) {
    if (text == nullptr) return;
    for (char* c = text; *c != '\0'; ++c) {
        if (!IsAsciiAlnum(*c)) *c = ' ';
    }
}

void CrewManager::NormaliseFunction(char* text) {
    if (text == nullptr) return;
    for (char* c = text; *c != '\0'; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (*c == '-' || *c == ' ' || u < 0x20 || u == 0x7F) *c = '_';
    }
}

// Adds a member with the name cut to 25 characters and sanitised, the function code cut to 4
// characters and made storable, and the figures held to their ranges (age 1..140, pulse
// 1..180, weight 5..300 kg), so that the member comes back from a saved scenario. Returns 1;
// 0 when not ready, full, or the name is null or empty.
RosterResult CrewManager::AddMember(const char* name, int age, int pulse, int weight,
                                    const char* function) {
    if (!IsReady() || RoomAboard() < 1 || name == nullptr) return RosterResult::kNotDone;
    CrewMember m = {};
    text::Copy(m.name, name, kMemberNameChars);
    SanitiseName(m.name);
    if (m.name[0] == '\0') return RosterResult::kNotDone;  // a crew line cannot carry an empty name
    text::Copy(m.function, function, kMemberFunctionChars);
    NormaliseFunction(m.function);
    m.age = Clamp(age, kMinAge, kMaxAge);
    m.pulse = Clamp(pulse, kMinPulse, kMaxPulse);
    m.weight = static_cast<double>(Clamp(weight, kMinWeight, kMaxWeight));

    Enrol(m);
    return RosterResult::kDone;
}

// Removes the first member of that name (ignoring case); the last member moves into the freed
// entry. Returns 1; 0 when not ready or no such member.
RosterResult CrewManager::RemoveMember(const char* name) {
    if (name == nullptr || !IsReady() || memberCount == 0) return RosterResult::kNotDone;
    const int i = IndexOf(name);
    if (i < 0) return RosterResult::kNotDone;
    const double weight = members[i].weight;
    AdjustEmptyMass(-weight);
    crewMass -= weight;
    const int last = memberCount - 1;
    if (i != last) {
        text::Copy(members[i].name, members[last].name);
        text::Copy(members[i].function, members[last].function);
        members[i].age = members[last].age;
        members[i].pulse = members[last].pulse;
        members[i].weight = members[last].weight;
    }
    --memberCount;
    Publish();
    return RosterResult::kDone;
}

// 1..100 seats, never fewer than the members aboard. Returns 1, or 0 when refused.
RosterResult CrewManager::SetSeatCount(int seats) {
    if (!IsReady() || seats < 1 || seats > kCrewCapacity || seats < memberCount)
        return RosterResult::kNotDone;
    seatCount = seats;
    Publish();
    return RosterResult::kDone;
}

int CrewManager::RoomAboard() const {
    const int seats = seatCount < kCrewCapacity ? seatCount : kCrewCapacity;
    return seats - memberCount;
}

int CrewManager::CrewCount() const {
    return IsReady() ? memberCount : 0;
}

const char* CrewManager::NameAt(int index) const {
    if (!IsReady() || index < 0 || index >= memberCount) return emptyText;
    return members[index].name;
}

int CrewManager::AgeAt(int index) const {
    if (!IsReady() || index < 0 || index >= memberCount) return -1;
    return members[index].age;
}

const char* CrewManager::FunctionAt(int index) const {
    if (!IsReady() || index < 0 || index >= memberCount) return emptyText;
    return members[index].function;
}

int CrewManager::AgeOf(const char* name) const {
    if (!IsReady()) return -1;
    const int i = IndexOf(name);
    return i < 0 ? -1 : members[i].age;
}

// Null for a null name or a manager that is not ready; the empty text when nobody matches.
const char* CrewManager::FunctionOf(const char* name) const {
    if (name == nullptr || !IsReady()) return nullptr;
    const int i = IndexOf(name);
    return i < 0 ? emptyText : members[i].function;
}

const char* CrewManager::LastArrivalName() const {
    return lastArrivalName;
}
const char* CrewManager::LastDepartureName() const {
    return lastDepartureName;
}
void CrewManager::NoteArrival(const char* name) {
    text::Copy(lastArrivalName, name);
}
void CrewManager::NoteDeparture(const char* name) {
    text::Copy(lastDepartureName, name);
}

RosterResult CrewManager::SetEvaPlacement(const VECTOR3& position, const VECTOR3& rotation) {
    if (!IsReady()) return RosterResult::kNotDone;
    evaPosition = position;
    evaRotation = rotation;
    return RosterResult::kDone;
}
