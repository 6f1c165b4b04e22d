// Members in flight. A member sent to a docked ship belongs to their transfer vessel until
// somebody deletes it: the addressee taking the member in, or the ship that keeps the record
// bringing them back. Only the party whose deletion succeeded enrols the member, so a member is
// never aboard two ships; the records here only name the member and say where they were sent.
//
// The records form one module-wide table, each with the ship that keeps it (saves it as a
// transit line in its scenario block, and brings the member back). A ship that goes hands its
// records to another ship; a record is dropped only when its vessel is gone. A record is tied to
// its vessel by handle, or after a load by the vessel's exact name, its class and the marks the
// vessel keeps (see FindSent).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "crew_movement/Internal.h"

FixedVector<SentTransfer, kTransitRecordCapacity> transitRecords;

namespace {

// The record at index i of transitRecords, which the caller has checked is below its size.
SentTransfer& RecordAt(std::size_t i) {
    return transitRecords.begin()[i];
}

constexpr double kCheckPeriod = 0.25;  // s of simulated time between checks, as between scans
// Checks that find the transfer vessel still waiting before the member is brought back. A
// check runs at most once a step and at most every 0.25 s, as the addressee's scan does, so
// the addressee has had as many chances to take the member in, whatever the step length.
constexpr int kUndeliverableChecks = 20;
// Simulated time a transfer vessel also waits while its addressee is there with its door open:
// ships of other makers may scan as seldom as every 10 s, and this gives such a ship two scans.
constexpr double kUndeliverableWait = 20.0;  // s
// Checks in a row, over the whole vessel list, that must miss a transfer vessel before it
// counts as gone: a host call that fails once does not make a vessel disappear.
constexpr int kMissingChecksForGone = 4;
constexpr std::size_t kObjectNameSize = 95;
// The EVA parameter a record written for a member in flight carries; receivers do not read it.
constexpr int kRecordEvaParameter = 100;
// The most digits of the number that makes a taken transfer vessel name free (1..399).
constexpr std::size_t kMaxSuffixDigits = 3;

double Distance(const VECTOR3& a, const VECTOR3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Where a vessel is, or false when the host does not say.
bool GlobalPos(OBJHANDLE h, VECTOR3& p) {
    const double unknown = std::nan("");
    p = {unknown, unknown, unknown};
    oapiGetGlobalPos(h, &p);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The host's name of h, cut to the field; empty when the host does not say.
void ObjectName(OBJHANDLE h, char (&name)[kObjectNameSize]) {
    name[0] = '\0';
    oapiGetObjectName(h, name, static_cast<int>(sizeof name));
    name[sizeof name - 1] = '\0';
}

bool IsCrewVessel(const VESSEL& v) {
    const char* cls = v.GetClassName();
    return cls != nullptr &&
           std::strncmp(cls, crewaddon::kCrewClassPrefix, kCrewClassPrefixChars) == 0;
}

bool IsTransferName(const char* name) {
    return std::strncmp(name, crewaddon::kTransferNamePrefix, kTransferNamePrefixChars) == 0;
}

// The crew vessel name of the record's member, as a handover record carries it.
template <std::size_t kSize>
void CrewVesselNameOf(const SentTransfer& sent, char (&name)[kSize]) {
    CrewVesselName(sent.function, sent.name, name);
}

// Whether the handover record is this member's: the crew vessel name and the three figures.
bool RecordOf(const SentTransfer& sent, const CrewHandoverRecord& record) {
    char name[kCrewVesselNameSize];
    CrewVesselNameOf(sent, name);
    return std::strncmp(record.crewVesselName, name, sizeof record.crewVesselName) == 0 &&
           FiguresOf(record) == sent.figures;
}

// The record bound to the vessel v, or -1.
int BoundTo(OBJHANDLE v) {
    for (std::size_t i = 0; i < transitRecords.Size(); ++i) {
        if (RecordAt(i).vessel == v) return static_cast<int>(i);
    }
    return -1;
}

// Where v stands in the vessel frame of a, relative to a's origin; false when the host does
// not say.
bool OffsetIn(const VESSEL& a, OBJHANDLE ah, OBJHANDLE v, VECTOR3& d) {
    VECTOR3 g0 = {}, g1 = {};
    if (!GlobalPos(ah, g0) || !GlobalPos(v, g1)) return false;
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    VECTOR3 l0 = {unknown, unknown, unknown}, l1 = l0;
    a.Global2Local(g0, l0);
    a.Global2Local(g1, l1);
    d = VECTOR3{l1.x - l0.x, l1.y - l0.y, l1.z - l0.z};
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

// Where the vessel v stands for the airlock of the ship ah: in an airlock box that ah publishes
// (as a transfer vessel stands where its sender placed it, at the centre of its addressee's
// box) or within the ship's size (its selected airlock may be another now, or it shows no box),
// elsewhere, or unknown when the host does not say where they are.
enum class Placed { kAtAirlock, kElsewhere, kUnknown };

Placed PlaceAt(OBJHANDLE v, OBJHANDLE ah) {
    const VESSEL* a = ah != nullptr ? oapiGetVesselInterface(ah) : nullptr;
    if (a == nullptr) return Placed::kUnknown;
    VECTOR3 d = {};
    if (!OffsetIn(*a, ah, v, d)) return Placed::kUnknown;
    const DWORD n = a->AttachmentCount(false);
    for (DWORD i = 0; i < n; ++i) {
        ATTACHMENTHANDLE point = a->GetAttachmentHandle(false, i);
        if (!CrewLink::IsPresencePoint(*a, point)) continue;
        const double unknown = std::numeric_limits<double>::quiet_NaN();
        VECTOR3 pos = {unknown, unknown, unknown}, dir = pos, rot = pos;
        a->GetAttachmentParams(point, pos, dir, rot);
        if (pos.x <= d.x && d.x <= pos.y && pos.z <= d.y && d.y <= dir.x && dir.y <= d.z &&
            d.z <= dir.z) {
            return Placed::kAtAirlock;
        }
    }
    // The ship's airlock may have changed since (a Halvorn's selection is not saved), or the
    // ship may show no box at all: within its size the vessel still stands at it.
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= a->GetSize() ? Placed::kAtAirlock
                                                                        : Placed::kElsewhere;
}

bool AtAirlockOf(OBJHANDLE v, OBJHANDLE ah) {
    return PlaceAt(v, ah) == Placed::kAtAirlock;
}

// How many of its marks the vessel v (of the crew vessel class, bearing the record's name)
// shows of the record: 2 when its identity point carries the member's figures, 1 when it stands
// at the airlock of the record's addressee, else 0 (the name alone).
int Marks(const SentTransfer& sent, const VESSEL& vi, OBJHANDLE v) {
    if (transit::CarriesFigures(vi, sent.figures)) return 2;
    return AtAirlockOf(v, oapiGetObjectByName(sent.addressee)) ? 1 : 0;
}

// What one walk over the host's vessel list found of a record's vessel.
enum class Sighting { kFound, kMissing, kUnknown };

Sighting Look(std::size_t slot) {
    const SentTransfer& sent = RecordAt(slot);
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == nullptr) return Sighting::kUnknown;
        if (sent.vessel != nullptr) {
            if (h == sent.vessel) return Sighting::kFound;
            continue;
        }
        char name[kObjectNameSize];
        ObjectName(h, name);
        if (name[0] == '\0') return Sighting::kUnknown;
        if (std::strcmp(name, sent.vesselName) != 0) continue;
        // The vessel of that name: this record's when it ties to it, else nobody's here.
        return transit::FindSent(h, name) == static_cast<int>(slot) ? Sighting::kFound
                                                                    : Sighting::kMissing;
    }
    return count > 0 ? Sighting::kMissing : Sighting::kUnknown;
}

// Whether the host's list holds the vessel h, from a whole walk; true when the list cannot be
// read whole, as the vessel may be there.
bool Listed(OBJHANDLE h) {
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE w = oapiGetVesselByIndex(static_cast<int>(i));
        if (w == nullptr || w == h) return true;
    }
    return false;
}

// Deletes the transfer file when it holds this member's record, so that a flight that ended
// leaves no record behind; a file written for another member is left alone.
void DeleteFileOf(const SentTransfer& sent) {
    char tag[kNameFieldSize];
    CrewTag(sent.function, sent.name, tag);
    handover::DeleteTransferFileOf(tag, sent.figures);
}

// The next word of p (at most maxChars characters) into word; p moves past it and the
// blanks after it. False when there is no word or it is longer.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the field's size, then the chars it takes
bool NextWord(const char*& p, char* word, std::size_t wordSize, std::size_t maxChars) {
    std::size_t n = 0;
    while (p[n] != '\0' && !crewlines::IsBlank(p[n])) ++n;
    if (n == 0 || n > maxChars) return false;
    text::Copy(word, wordSize, p, n);
    p += n;
    while (crewlines::IsBlank(*p)) ++p;
    return true;
}

// Whether text is a number that makes a taken name free: 1..399 as written, without a leading
// zero.
bool IsNameNumber(const char* text) {
    const std::size_t n = std::strlen(text);
    if (n == 0 || n > kMaxSuffixDigits || text[0] == '0') return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return std::atoi(text) <= vesselnames::kNameSuffixLimit;
}

// Whether a transfer vessel's name is one that a sender gives a vessel addressed to the ship
// named addressee: "UMmuT", the name with blanks as underscores, and perhaps a number.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a vessel's name, then the name it carries
bool NamesAddressee(const char* vesselName, const char* addressee) {
    char own[kObjectNameSize];
    text::Copy(own, addressee);
    crewlines::ReplaceChar(own, ' ', '_');
    const char* rest = vesselName + kTransferNamePrefixChars;
    const std::size_t n = std::strlen(own);
    return std::strncmp(rest, own, n) == 0 && (rest[n] == '\0' || IsNameNumber(rest + n));
}

// Reads a transit line's value: the transfer vessel's name, the member as a crew value, and
// the addressee's exact name (the rest, trailing blanks dropped). False when a piece is
// missing, too long or invalid, or when the vessel's name is not one a sender gives a vessel
// addressed to that ship (a line no sender writes).
bool ReadTransitValue(const char* p, SentTransfer& sent) {
    char vesselName[kCrewVesselNameSize];
    if (!NextWord(p, vesselName, sizeof vesselName, sizeof vesselName - 1)) return false;
    if (!IsTransferName(vesselName)) return false;
    char value[crewlines::kCrewValueSize];
    if (!NextWord(p, value, sizeof value, sizeof value - 1)) return false;
    CrewMember m = {};
    if (!crewlines::ReadCrewValue(value, m)) return false;
    std::size_t n = std::strlen(p);
    while (n > 0 && crewlines::IsBlank(p[n - 1])) --n;
    if (n == 0 || n >= static_cast<std::size_t>(kAddresseeNameSize)) return false;
    sent = SentTransfer{};
    text::Copy(sent.vesselName, vesselName);
    text::Copy(sent.addressee, sizeof sent.addressee, p, n);
    if (!NamesAddressee(sent.vesselName, sent.addressee)) return false;
    text::Copy(sent.name, m.name);
    text::Copy(sent.function, m.function);
    sent.figures = {m.age, m.pulse, text::TruncToInt32(m.weight)};
    return true;
}

// Whether a record's addressee is a ship of another library that is there: such a receiver knows
// the member only by the transfer file.
bool AddresseeOfAnotherLibrary(const SentTransfer& sent) {
    return oapiGetObjectByName(sent.addressee) != nullptr &&
           links::ReceiverNamed(sent.addressee) == nullptr;
}

// Whether the ship h publishes a presence point: it runs a crew system, whose scan takes transfer
// vessels addressed to it. One without takes no crew.
bool ShowsPresence(OBJHANDLE h) {
    const VESSEL* a = oapiGetVesselInterface(h);
    if (a == nullptr) return false;
    const DWORD n = a->AttachmentCount(false);
    for (DWORD i = 0; i < n; ++i) {
        if (CrewLink::IsPresencePoint(*a, a->GetAttachmentHandle(false, i))) return true;
    }
    return false;
}

// Whether the record's addressee is there and shows an open door: it may still take the member.
bool AddresseeWaiting(const SentTransfer& sent) {
    OBJHANDLE ah = oapiGetObjectByName(sent.addressee);
    const VESSEL* a = ah != nullptr ? oapiGetVesselInterface(ah) : nullptr;
    if (a == nullptr) return false;
    const DWORD n = a->AttachmentCount(false);
    for (DWORD i = 0; i < n; ++i) {
        ATTACHMENTHANDLE point = a->GetAttachmentHandle(false, i);
        if (!CrewLink::IsPresencePoint(*a, point)) continue;
        VECTOR3 pos = {}, dir = {}, rot = {};
        a->GetAttachmentParams(point, pos, dir, rot);
        if (rot.x != 0.0) return true;
    }
    return false;
}

// Whether some vessel of the host bears the name that a transfer vessel's name carries after its
// prefix (blanks written as underscores): the ship that the conventions read it as addressed to,
// which *bearer receives when given. Also true, with *bearer null, when the list cannot be read
// whole, as such a vessel may be there.
bool Borne(const char* underscored, OBJHANDLE* bearer = nullptr) {
    if (bearer != nullptr) *bearer = nullptr;
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == nullptr) return true;
        char name[kObjectNameSize];
        ObjectName(h, name);
        if (name[0] == '\0') return true;
        crewlines::ReplaceChar(name, ' ', '_');
        if (std::strcmp(name, underscored) == 0) {
            if (bearer != nullptr) *bearer = h;
            return true;
        }
    }
    return false;
}

// The names of the ships that a transfer vessel's name, which no record of this library names,
// addresses as the conventions read it: the rest of the name after "UMmuT" when a vessel bears
// it; else each way of reading the rest as a name and a number (1..399) that makes a taken name
// free, the longest name first. Blanks are written as underscores. Returns how many were put in
// names; with unsure set when the vessel list cannot be read in full.
int AddresseeNames(const char* transferName, char (&names)[kMaxSuffixDigits + 1][kObjectNameSize],
                   bool& unsure) {
    unsure = false;
    const char* rest = transferName + kTransferNamePrefixChars;
    const std::size_t n = std::strlen(rest);
    OBJHANDLE bearer = nullptr;
    if (Borne(rest, &bearer)) {
        unsure = bearer == nullptr;
        text::Copy(names[0], rest);
        return unsure ? 0 : 1;
    }
    int count = 0;
    for (std::size_t digits = 1; digits <= kMaxSuffixDigits && digits < n; ++digits) {
        if (!IsNameNumber(rest + n - digits)) continue;
        text::Copy(names[count++], sizeof names[0], rest, n - digits);
    }
    return count;
}

// Whether a ship that a transfer vessel's name addresses (AddresseeNames) is there; the first of
// them found goes to *addressee. Also true, with *addressee null, when the list cannot be read
// whole.
bool AddresseeOfName(const char* transferName, OBJHANDLE* addressee) {
    if (addressee != nullptr) *addressee = nullptr;
    char names[kMaxSuffixDigits + 1][kObjectNameSize];
    bool unsure = false;
    const int count = AddresseeNames(transferName, names, unsure);
    if (unsure) return true;
    for (int i = 0; i < count; ++i) {
        if (Borne(names[i], addressee)) return true;
    }
    return false;
}

// Where the transfer vessel v (named transferName) stands for the ships its name addresses
// (AddresseeNames; every ship that bears such a name): at the airlock of one of them, elsewhere,
// or unknown when the host does not say.
Placed PlaceAtAddressee(OBJHANDLE v, const char* transferName) {
    char names[kMaxSuffixDigits + 1][kObjectNameSize];
    bool unsure = false;
    const int count = AddresseeNames(transferName, names, unsure);
    if (unsure) return Placed::kUnknown;
    Placed placed = Placed::kElsewhere;
    const DWORD vessels = oapiGetVesselCount();
    for (DWORD i = 0; i < vessels; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == nullptr) return Placed::kUnknown;
        if (h == v) continue;
        char name[kObjectNameSize];
        ObjectName(h, name);
        crewlines::ReplaceChar(name, ' ', '_');
        for (int j = 0; j < count; ++j) {
            if (std::strcmp(name, names[j]) != 0) continue;
            const Placed p = PlaceAt(v, h);
            if (p == Placed::kAtAirlock) return p;
            if (p == Placed::kUnknown) placed = p;
        }
    }
    return placed;
}

// What one check does with a record of a member in flight.
enum class Check {
    kKeep,      // still in flight, or nothing can be done yet: checked again later
    kDrop,      // somebody else holds the member now: the record goes
    kTakeBack,  // the token of the flight is used up by this ship: the member comes aboard
};

// One check of a record, with room seats free aboard and elapsed seconds of simulated time since
// the keeper's last check. A vessel found still waiting after kUndeliverableChecks checks (and,
// while its addressee waits with its door open, after kUndeliverableWait seconds too) is
// deleted, the one token of the flight (the file goes too when it holds the member); nothing is
// deleted while no seat is free. A vessel missing for kMissingChecksForGone checks in a row
// drops the record.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a slot, seats and seconds: distinct units
Check CheckRecord(std::size_t slot, int room, double elapsed) {
    const Sighting sighting = Look(slot);
    SentTransfer& sent = RecordAt(slot);
    if (sighting == Sighting::kUnknown) return Check::kKeep;
    if (sighting == Sighting::kFound) {
        sent.missingChecks = 0;
        ++sent.checks;
        sent.waited += elapsed;
        if (sent.checks < kUndeliverableChecks || room < 1) return Check::kKeep;
        if (sent.waited < kUndeliverableWait && AddresseeWaiting(sent)) return Check::kKeep;
        if (!oapiDeleteVessel(sent.vessel)) return Check::kKeep;  // tried again later
        DeleteFileOf(sent);
        return Check::kTakeBack;
    }
    // The vessel is gone: deleted by the receiver that took the member in, or by somebody
    // else, or never loaded. Whoever deleted it holds the member now; a record without its
    // vessel names nobody (a transfer file that holds the member's record may be of a later
    // flight of theirs), and is dropped.
    return ++sent.missingChecks < kMissingChecksForGone ? Check::kKeep : Check::kDrop;
}

// The member a transfer file's record names, as a record of this library keeps them; false when
// the roster would refuse the name or a figure.
bool MemberOfRecord(const CrewHandoverRecord& record, SentTransfer& sent) {
    if (record.age < kMinAge || record.age > kMaxAge || record.pulse < kMinPulse ||
        record.pulse > kMaxPulse || record.weight < kMinWeight || record.weight > kMaxWeight) {
        return false;
    }
    char function[kNameFieldSize] = {};
    char name[kNameFieldSize] = {};
    transit::SplitCrewVesselName(record.crewVesselName, function, name);
    CrewManager::SanitiseName(name);
    CrewManager::NormaliseFunction(function);
    if (name[0] == '\0') return false;
    text::Copy(sent.name, name, kMemberNameChars);
    text::Copy(sent.function, function, kMemberFunctionChars);
    sent.figures = FiguresOf(record);
    return true;
}

}  // namespace

namespace transit {

void SplitCrewVesselName(const char* crewVesselName, char (&function)[kNameFieldSize],
                         char (&name)[kNameFieldSize]) {
    function[0] = '\0';
    name[0] = '\0';
    constexpr std::size_t kTagChars = 32;  // characters of a crew tag taken from a name
    char tag[kTagChars + 1] = {};
    const char* p = crewVesselName != nullptr ? crewVesselName : "";
    // The crew add-on's prefix "UMmu_" (a crew vessel's name with its underscores as blanks:
    // "UMmu ") is not part of the member's name; a name without it is the tag whole.
    if (std::strncmp(p, crewaddon::kEvaNamePrefix, kEvaNamePrefixChars - 1) == 0 &&
        (p[kEvaNamePrefixChars - 1] == '_' || p[kEvaNamePrefixChars - 1] == ' ')) {
        p += kEvaNamePrefixChars;
    }
    text::Copy(tag, p, kTagChars);
    const char* hyphen = std::strchr(tag, '-');
    if (hyphen != nullptr) {
        text::Copy(function, tag, static_cast<std::size_t>(hyphen - tag));
        text::Copy(name, hyphen + 1, kMemberNameChars);
    } else {
        text::Copy(name, tag, kMemberNameChars);
    }
}

bool ReceiverOfThisLibrary(const char* name) {
    return name != nullptr && links::ReceiverNamed(name) != nullptr;
}

bool KeptLineNamesItsVessel(const char* value) {
    SentTransfer sent = {};
    if (value == nullptr || !ReadTransitValue(value, sent)) return true;  // the reader refuses it
    OBJHANDLE v = oapiGetObjectByName(sent.vesselName);
    if (v == nullptr) return false;
    const int bound = BoundTo(v);
    if (bound < 0) return true;
    const SentTransfer& holder = RecordAt(static_cast<std::size_t>(bound));
    return std::strcmp(holder.name, sent.name) == 0 &&
           std::strcmp(holder.function, sent.function) == 0 && holder.figures == sent.figures;
}

bool File(const SentTransfer& sent) {
    return transitRecords.PushBack(sent);
}

void HandOver(int leaving) {
    for (std::size_t i = 0; i < transitRecords.Size();) {
        SentTransfer& sent = RecordAt(i);
        if (sent.keeper != leaving) {
            ++i;
            continue;
        }
        // A record loaded from a scenario is tied to its vessel here, if it has not been yet.
        if (sent.vessel == nullptr) {
            OBJHANDLE named = oapiGetObjectByName(sent.vesselName);
            if (named != nullptr) (void)FindSent(named, sent.vesselName);
        }
        sent.keeper = links::Successor(leaving, sent.addressee);
        // With no ship of this library left, nobody keeps the record: the transfer vessel holds
        // the member, named by the transfer file when it holds their record. A record kept for
        // a later ship could outlive the simulation session, whose vessel handles may name other
        // vessels in the next one.
        if (sent.keeper == kNoKeeper) {
            (void)transitRecords.EraseAt(i);
            continue;
        }
        ++i;
    }
}

void FileKeptLines(const CrewManager& roster) {
    for (const KeptLine& kept : roster.keptLines) {
        const char* rest = nullptr;
        if (!crewlines::ItemIs(kept.item, kTransitItem, rest)) continue;
        SentTransfer sent = {};
        if (!ReadTransitValue(kept.value, sent)) continue;
        sent.keeper = links::Successor(-1, sent.addressee);
        if (sent.keeper == kNoKeeper) continue;  // no ship of this library to keep it
        // Beyond the table's capacity the line names nobody it can keep.
        if (!File(sent)) return;
    }
}

int FindSent(OBJHANDLE v, const char* name) {
    if (v == nullptr || name == nullptr) return -1;
    const int bound = BoundTo(v);
    if (bound >= 0) return bound;
    const VESSEL* vi = oapiGetVesselInterface(v);
    if (vi == nullptr || !IsCrewVessel(*vi)) return -1;
    // Of the records loaded under this name, the one whose marks the vessel shows most; where
    // only the name is left, the first (the keeper's word decides). A vessel that carries the
    // figures of the transfer file's record is that record's member's (a ship of another
    // library has just sent them under a name that is free again), unless it is this member.
    int best = -1;
    int bestMarks = -1;
    bool fileRead = false;
    bool fileCarried = false;
    CrewHandoverRecord onDisk = {};
    for (std::size_t i = 0; i < transitRecords.Size(); ++i) {
        const SentTransfer& sent = RecordAt(i);
        if (sent.vessel != nullptr || std::strcmp(sent.vesselName, name) != 0) continue;
        if (!fileRead) {
            fileRead = true;
            fileCarried = handover::ReadFile(crewaddon::kTransferHandoverFile, onDisk) &&
                          CarriesFigures(*vi, onDisk);
        }
        if (fileCarried && !RecordOf(sent, onDisk)) continue;
        const int marks = Marks(sent, *vi, v);
        if (marks > bestMarks) {
            best = static_cast<int>(i);
            bestMarks = marks;
        }
    }
    if (best < 0) return -1;
    SentTransfer& sent = RecordAt(static_cast<std::size_t>(best));
    sent.vessel = v;
    sent.missingChecks = 0;
    return best;
}

bool NearestAddressee(OBJHANDLE self, OBJHANDLE v, const char* underscored) {
    VECTOR3 at = {}, own = {};
    if (!GlobalPos(v, at) || !GlobalPos(self, own)) return false;
    const double mine = Distance(own, at);
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE w = oapiGetVesselByIndex(static_cast<int>(i));
        if (w == nullptr) return false;
        if (w == self || w == v) continue;
        char name[kObjectNameSize];
        ObjectName(w, name);
        crewlines::ReplaceChar(name, ' ', '_');
        if (std::strcmp(name, underscored) != 0) continue;
        VECTOR3 p = {};
        if (!GlobalPos(w, p) || Distance(p, at) <= mine) return false;
    }
    return true;
}

bool AddressedTo(const char* transferName, const char* ownName) {
    if (!NamesAddressee(transferName, ownName)) return false;
    // A numbered name, as the conventions number a taken one, is addressed here only while no
    // vessel bears the name with its number.
    char own[kObjectNameSize];
    text::Copy(own, ownName);
    crewlines::ReplaceChar(own, ' ', '_');
    const char* rest = transferName + kTransferNamePrefixChars;
    return std::strcmp(rest, own) == 0 || !Borne(rest);
}

bool FreeTransferName(char* name, std::size_t nameSize) {
    // A number whose name a vessel bears would address that vessel.
    return vesselnames::MakeFreeName(name, nameSize, [](const char* candidate) {
        return !Borne(candidate + kTransferNamePrefixChars);
    });
}

bool IdentityFiguresOf(const VESSEL& crewVessel, Figures& figures) {
    return IdentityFiguresAt(crewVessel, crewVessel.AttachmentCount(true), figures);
}

bool IdentityFiguresAt(const VESSEL& crewVessel, DWORD k, Figures& figures) {
    if (k < 2) return false;
    ATTACHMENTHANDLE point = crewVessel.GetAttachmentHandle(true, k - 1);
    if (point == nullptr) return false;
    const char* id = crewVessel.GetAttachmentId(point);
    if (id == nullptr || std::strcmp(id, crewaddon::kIdentityPointId) != 0) return false;
    // A read the host does not answer leaves the figures not-a-number, or zeroes them.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    VECTOR3 pos = {unknown, unknown, unknown}, dir = {}, rot = {};
    crewVessel.GetAttachmentParams(point, pos, dir, rot);
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return false;
    if (pos.x == 0.0 && pos.y == 0.0 && pos.z == 0.0) return false;
    figures = {text::TruncToInt32(pos.x), text::TruncToInt32(pos.y), text::TruncToInt32(pos.z)};
    return true;
}

bool CarriesFigures(const VESSEL& crewVessel, const Figures& figures) {
    Figures carried = {};
    return IdentityFiguresOf(crewVessel, carried) && carried == figures;
}

bool CarriesFigures(const VESSEL& crewVessel, const CrewHandoverRecord& record) {
    return CarriesFigures(crewVessel, FiguresOf(record));
}

bool InFlightElsewhere(const char* crewVesselName) {
    if (crewVesselName == nullptr) return false;
    for (const SentTransfer& sent : transitRecords) {
        // A vessel that has left the host's list holds nobody now.
        if (sent.vessel != nullptr && oapiGetVesselInterface(sent.vessel) == nullptr) continue;
        char name[kCrewVesselNameSize];
        CrewVesselNameOf(sent, name);
        if (std::strncmp(name, crewVesselName, sizeof name) == 0) return true;
    }
    return false;
}

OBJHANDLE VesselTheFileNames(const CrewHandoverRecord& record, bool& unsure) {
    unsure = false;
    // A member whom a record of this library names is in that record's vessel.
    if (InFlightElsewhere(record.crewVesselName)) return nullptr;
    OBJHANDLE carrier = nullptr, addressed = nullptr;
    int carriers = 0, addressedCount = 0;  // addressed: at the airlock of their addressee
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        VESSEL* vi = oapiGetVesselInterface(h);
        if (h == nullptr || vi == nullptr) {
            unsure = true;  // not seen whole: nothing is sure
            return nullptr;
        }
        if (!IsCrewVessel(*vi)) continue;
        char name[kObjectNameSize];
        ObjectName(h, name);
        if (name[0] == '\0') {
            unsure = true;
            return nullptr;
        }
        if (!IsTransferName(name) || FindSent(h, name) >= 0) continue;
        if (CarriesFigures(*vi, record)) {
            carrier = h;
            ++carriers;
            continue;
        }
        const Placed placed = PlaceAtAddressee(h, name);
        if (placed == Placed::kUnknown) {
            unsure = true;
            return nullptr;
        }
        if (placed == Placed::kAtAirlock) {
            addressed = h;
            ++addressedCount;
        }
    }
    if (carriers > 0) return carriers == 1 ? carrier : nullptr;
    return addressedCount == 1 ? addressed : nullptr;
}

bool TransferFileInUse() {
    CrewHandoverRecord onDisk = {};
    // A file that is there but cannot be read may hold a record somebody needs.
    if (!handover::ReadFile(crewaddon::kTransferHandoverFile, onDisk)) {
        return handover::Present(crewaddon::kTransferHandoverFile);
    }
    // A member of this library's records needs the file when their addressee is a ship of
    // another library that is there, and the file holds their record.
    for (const SentTransfer& sent : transitRecords) {
        if (sent.vessel != nullptr && oapiGetVesselInterface(sent.vessel) != nullptr &&
            RecordOf(sent, onDisk) && AddresseeOfAnotherLibrary(sent)) {
            return true;
        }
    }
    // A transfer vessel that only the file names: its addressee reads the file for it, or a ship
    // of this library files a record of it at its next check. A vessel the file cannot name
    // needs nothing of it.
    bool unsure = false;
    OBJHANDLE named = VesselTheFileNames(onDisk, unsure);
    return unsure || named != nullptr;
}

void KeepTransferFile() {
    if (transitRecords.Empty()) return;
    // The record that wants the file: a member tied to their vessel, in flight to a ship of
    // another library; the one whose vessel bears its addressee's unnumbered name first, as a
    // ship of the conventions takes only that one.
    const SentTransfer* want = nullptr;
    bool plain = false;
    for (const SentTransfer& sent : transitRecords) {
        // A vessel taken out of the host's list (its member taken in) needs no file any more.
        if (sent.vessel == nullptr || oapiGetVesselInterface(sent.vessel) == nullptr ||
            !AddresseeOfAnotherLibrary(sent)) {
            continue;
        }
        char expected[kCrewVesselNameSize + kAddresseeNameSize];
        text::Copy(expected, crewaddon::kTransferNamePrefix);
        text::Append(expected, sent.addressee);
        crewlines::ReplaceChar(expected, ' ', '_');
        const bool unnumbered = std::strcmp(expected, sent.vesselName) == 0;
        if (want == nullptr || (unnumbered && !plain)) {
            want = &sent;
            plain = unnumbered;
        }
        if (plain) break;
    }
    if (want == nullptr) return;
    CrewHandoverRecord onDisk = {};
    if (handover::ReadFile(crewaddon::kTransferHandoverFile, onDisk) && RecordOf(*want, onDisk)) {
        return;
    }
    if (TransferFileInUse()) return;
    char crewVesselName[kCrewVesselNameSize];
    CrewVesselNameOf(*want, crewVesselName);
    const CrewHandoverRecord record =
        handover::DepartureRecord(crewVesselName, "", want->figures, kRecordEvaParameter);
    (void)handover::WriteFile(crewaddon::kTransferHandoverFile, record);  // tried again next step
}

void AdoptOrphans(int keeper) {
    // One ship looks, the first that keeps records; the others would find the same.
    const int first = links::FirstLiveKeeper();
    if (first != kNoKeeper && first != keeper) return;
    if (transitRecords.Full()) return;
    CrewHandoverRecord record = {};
    if (!handover::ReadFile(crewaddon::kTransferHandoverFile, record)) return;
    if (InFlightElsewhere(record.crewVesselName)) return;
    SentTransfer sent = {};
    if (!MemberOfRecord(record, sent)) return;
    bool unsure = false;
    OBJHANDLE orphan = VesselTheFileNames(record, unsure);
    if (orphan == nullptr || unsure) return;
    char name[kObjectNameSize];
    ObjectName(orphan, name);
    // A ship of another library that is there reads the file for its own transfer vessel.
    OBJHANDLE to = nullptr;
    const bool addressed = AddresseeOfName(name, &to);
    if (addressed && to == nullptr) return;  // the list was not seen whole
    char toName[kObjectNameSize] = {};
    if (to != nullptr) ObjectName(to, toName);
    const CrewLink* receiver = to != nullptr ? links::ReceiverNamed(toName) : nullptr;
    if (to != nullptr && receiver == nullptr && ShowsPresence(to)) return;
    if (std::strlen(name) >= sizeof sent.vesselName) return;
    text::Copy(sent.vesselName, name);
    if (to != nullptr) {
        text::Copy(sent.addressee, toName);
    } else {
        text::Copy(sent.addressee, name + kTransferNamePrefixChars);
    }
    sent.vessel = orphan;
    sent.keeper = receiver != nullptr ? links::IndexOf(*receiver) : keeper;
    (void)File(sent);  // not full
}

void Received(CrewLink& receiver, OBJHANDLE arriving) {
    const int slot = receiver.pendingRecord;
    receiver.pendingRecord = -1;
    const SentTransfer* sent =
        slot >= 0 ? transitRecords.At(static_cast<std::size_t>(slot)) : nullptr;
    if (sent == nullptr) {
        // Taken with the record of the transfer file: that record is used up.
        (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
    } else if (sent->vessel == arriving) {
        DeleteFileOf(*sent);
        (void)transitRecords.EraseAt(static_cast<std::size_t>(slot));
    }
    // The slot may be free now for a member in flight to a ship of another library.
    KeepTransferFile();
}

}  // namespace transit

// Brings a member back aboard, or delivers them when the record is addressed to this very ship
// (handed over by a sender that has gone), once this ship has deleted their transfer vessel,
// the one token of their flight. Without a free seat the member stays in flight and is tried
// again. A record whose vessel is gone names nobody (whoever deleted the vessel holds the
// member now, and a saved transfer file may hold a record of another flight of theirs) and is
// dropped.
TendResult CrewMovement::TendTransfers() {
    CrewLink* link = Link();
    if (!crew.IsReady() || link == nullptr) return TendResult::kNotReady;
    // Every step: a receiver of another library may scan at any step.
    transit::KeepTransferFile();
    link->transferCheckTimer += oapiGetSimStep();
    if (!(link->transferCheckTimer > kCheckPeriod)) return TendResult::kNoneCameBack;
    const double elapsed = link->transferCheckTimer;
    link->transferCheckTimer = 0.0;
    transit::AdoptOrphans(crewLinkIndex);

    for (std::size_t i = 0; i < transitRecords.Size();) {
        if (RecordAt(i).keeper != crewLinkIndex) {
            ++i;
            continue;
        }
        const Check check = CheckRecord(i, crew.RoomAboard(), elapsed);
        if (check == Check::kKeep) {
            ++i;
            continue;
        }
        const SentTransfer back = RecordAt(i);
        (void)transitRecords.EraseAt(i);
        if (check == Check::kDrop) continue;
        DeleteFileOf(back);
        (void)crew.AddMember(back.name, back.figures.age, back.figures.pulse, back.figures.weight,
                             back.function);  // free
        // A member handed over to their addressee by a sender that has gone is delivered.
        const char* own =
            link->vesselInterface != nullptr ? link->vesselInterface->GetName() : nullptr;
        if (own != nullptr && std::strcmp(own, back.addressee) == 0) {
            crew.NoteArrival(back.name);
            return TendResult::kMemberDelivered;
        }
        text::Copy(lastReturnName, back.name);
        text::Copy(lastReturnAddressee, back.addressee);
        return TendResult::kMemberCameBack;
    }
    return TendResult::kNoneCameBack;
}

RosterResult CrewMovement::SaveToScenario(FILEHANDLE scenario) const {
    if (scenario == nullptr) return RosterResult::kNotDone;
    int written = crew.SaveCrewLines(scenario, transit::KeptLineNamesItsVessel);
    if (crew.IsReady()) written += SaveTransitLines(scenario);
    return written > 0 ? RosterResult::kDone : RosterResult::kNotDone;
}

RosterResult CrewMovement::ParseScenarioLine(const char* line) {
    const char* rest = nullptr;
    if (line != nullptr && crew.IsReady() && crewlines::ItemIs(line, kTransitItem, rest)) {
        crew.StartLoading();  // a transit line may be the first line of the block
        return ParseTransitValue(rest);
    }
    return crew.ParseScenarioLine(line);
}

// One line per record this ship keeps whose vessel the save holds too; a record whose vessel has
// left the host's list, or whose name another record's vessel bears, names nobody and is not
// written, so that a load never ties it to the vessel of another member.
int CrewMovement::SaveTransitLines(FILEHANDLE scenario) const {
    if (Link() == nullptr) return 0;
    int written = 0;
    for (std::size_t i = 0; i < transitRecords.Size(); ++i) {
        const SentTransfer& sent = RecordAt(i);
        if (sent.keeper != crewLinkIndex) continue;
        if (sent.vessel != nullptr ? !Listed(sent.vessel)
                                   : transit::FindSent(oapiGetObjectByName(sent.vesselName),
                                                       sent.vesselName) != static_cast<int>(i)) {
            continue;
        }
        char member[crewlines::kCrewValueSize];
        crewlines::BuildCrewValue(sent.function, sent.name, sent.figures, member);
        char value[kCrewVesselNameSize + crewlines::kCrewValueSize + kAddresseeNameSize + 2];
        text::Copy(value, sent.vesselName);
        text::Append(value, " ");
        text::Append(value, member);
        text::Append(value, " ");
        text::Append(value, sent.addressee);
        oapiWriteScenario_string(scenario, kTransitItem, value);
        ++written;
    }
    return written;
}

// A member in flight from this vessel is filed whatever the seats, while the table has room.
RosterResult CrewMovement::ParseTransitValue(const char* value) {
    SentTransfer sent = {};
    if (Link() == nullptr || !ReadTransitValue(value, sent)) return RosterResult::kNotDone;
    sent.keeper = crewLinkIndex;
    return transit::File(sent) ? RosterResult::kDone : RosterResult::kNotDone;
}
