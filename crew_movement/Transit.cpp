// Members in flight. A member sent to a docked ship belongs to their transfer vessel until
// somebody deletes it: the addressee taking the member in, or the ship that keeps the record
// bringing them back. Only the party whose deletion succeeded enrols the member, so a member is
// never aboard two ships; the records here only name the member and say where they were sent.
// The records are the sender's transit lines in its scenario block, tied to their vessels by
// handle, or after a load by the vessel's class, name and identity point.
#include <cmath>
#include <cstring>
#include <limits>

#include "crew_movement/CrewMovement.h"

namespace {

constexpr double kCheckPeriod = 0.25;  // s of simulated time between checks, as between scans
// Checks that find the transfer vessel still waiting before the member is brought back. A
// check runs at most once a step and at most every 0.25 s, as the addressee's scan does, so
// the addressee has had as many chances to take the member in, whatever the step length.
constexpr int kUndeliverableChecks = 20;
// Checks in a row, over the whole vessel list, that must miss a transfer vessel before it
// counts as gone: a host call that fails once does not make a vessel disappear.
constexpr int kMissingChecksForGone = 4;
constexpr std::size_t kObjectNameSize = 95;

// Where a vessel is, or false when the host does not say.
bool GlobalPos(OBJHANDLE h, VECTOR3& p) {
    const double unknown = std::nan("");
    p = {unknown, unknown, unknown};
    oapiGetGlobalPos(h, &p);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double Distance(const VECTOR3& a, const VECTOR3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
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

// The crew vessel name of the record's member, as a handover record carries it.
template <std::size_t kSize>
void CrewVesselNameOf(const SentTransfer& sent, char (&name)[kSize]) {
    CrewVesselName(sent.function, sent.name, name);
}

// The record bound to the vessel v, with its entry and index, or null.
SentTransfer* BoundTo(OBJHANDLE v, int& linkIndex, int& slot);
SentTransfer* BoundTo(OBJHANDLE v) {
    int l = -1, s = -1;
    return BoundTo(v, l, s);
}
SentTransfer* BoundTo(OBJHANDLE v, int& linkIndex, int& slot) {
    for (int l = 0; l < kCrewLinkCapacity; ++l) {
        if (crewLinks[l].inUse != 1) continue;
        int i = 0;
        for (SentTransfer& sent : crewLinks[l].sentTransfers) {
            if (sent.vessel == v) {
                linkIndex = l;
                slot = i;
                return &sent;
            }
            ++i;
        }
    }
    return nullptr;
}

// Whether the unbound record sent names the vessel v (called name): a vessel of the crew vessel
// class with that very name, whose identity point carries the member's figures.
bool Names(const SentTransfer& sent, OBJHANDLE v, const char* name) {
    if (sent.vessel != nullptr || std::strcmp(sent.vesselName, name) != 0) return false;
    const VESSEL* vi = oapiGetVesselInterface(v);
    return vi != nullptr && IsCrewVessel(*vi) &&
           transit::CarriesFigures(*vi, sent.age, sent.pulse, sent.weight);
}

// What one walk over the host's vessel list found of a record's vessel.
enum class Sighting { kFound, kMissing, kUnknown };

Sighting Look(SentTransfer& sent) {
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
        int l = -1, s = -1;
        if (transit::FindSent(h, name, l, s) &&
            crewLinks[l].sentTransfers.At(static_cast<std::size_t>(s)) == &sent) {
            return Sighting::kFound;
        }
        return Sighting::kMissing;
    }
    return count > 0 ? Sighting::kMissing : Sighting::kUnknown;
}

// Deletes the transfer file when it holds this member's record, so that a flight that ended
// leaves no record behind; a file written for another member is left alone.
void DeleteFileOf(const SentTransfer& sent) {
    char tag[kNameFieldSize];
    CrewTag(sent.function, sent.name, tag);
    handover::DeleteTransferFileOf(tag, sent.age, sent.pulse, sent.weight);
}

// The next word of p (at most maxChars characters) into word; p moves past it and the
// blanks after it. False when there is no word or it is longer.
bool NextWord(const char*& p, char* word, std::size_t wordSize, std::size_t maxChars) {
    std::size_t n = 0;
    while (p[n] != '\0' && !crewlines::IsBlank(p[n])) ++n;
    if (n == 0 || n > maxChars) return false;
    text::Copy(word, wordSize, p, n);
    p += n;
    while (crewlines::IsBlank(*p)) ++p;
    return true;
}

// Reads a transit line's value: the transfer vessel's name, the member as a crew value, and
// the addressee's exact name (the rest, trailing blanks dropped). False when a piece is
// missing, too long or invalid.
bool ReadTransitValue(const char* p, SentTransfer& sent) {
    char vesselName[kCrewVesselNameSize];
    if (!NextWord(p, vesselName, sizeof vesselName, sizeof vesselName - 1)) return false;
    if (std::strncmp(vesselName, crewaddon::kTransferNamePrefix, kTransferNamePrefixChars) != 0)
        return false;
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
    text::Copy(sent.name, m.name);
    text::Copy(sent.function, m.function);
    sent.age = m.age;
    sent.pulse = m.pulse;
    sent.weight = text::TruncToInt32(m.weight);
    return true;
}

// Whether the entry is held by a ship that keeps members in flight: a bound manager's entry with
// its vessel (such a manager is ready from its class setup on).
bool Keeper(const CrewLink& link) {
    return link.inUse == 1 && link.vesselInterface != nullptr && link.vesselHandle != nullptr;
}

// Whether the entry's ship is still in the host's vessel list. A ship that is deleted and waits
// to be destroyed (or one the host does not answer for) still keeps what it is given: it hands
// it on in turn when it goes.
bool Live(const CrewLink& link) {
    return oapiGetVesselInterface(link.vesselHandle) == link.vesselInterface;
}

bool NamedAs(const CrewLink& link, const char* name) {
    const char* own = link.vesselInterface->GetName();
    return own != nullptr && std::strcmp(own, name) == 0;
}

// The entry that takes over a record from a ship that is going: the addressee while it is in
// the host's list, else another ship in the list, else a ship that is going too (the addressee
// first). Null when no other ship of this library has room for it.
CrewLink* Successor(const CrewLink& leaving, const SentTransfer& sent) {
    constexpr int kNone = 4;
    CrewLink* best = nullptr;
    int bestRank = kNone;
    for (CrewLink& link : crewLinks) {
        if (&link == &leaving || !Keeper(link) || link.sentTransfers.Full()) continue;
        const bool addressee = NamedAs(link, sent.addressee);
        const int rank = (Live(link) ? 0 : 2) + (addressee ? 0 : 1);
        if (rank < bestRank) {
            best = &link;
            bestRank = rank;
        }
        if (bestRank == 0) break;
    }
    return best;
}

// Whether no vessel of the host bears the name, from a whole walk of its list: a list the host
// does not give in full leaves the vessel possibly there.
bool Gone(const char* name) {
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == nullptr) return false;
        char other[kObjectNameSize];
        ObjectName(h, other);
        if (other[0] == '\0' || std::strcmp(other, name) == 0) return false;
    }
    return true;
}

// Whether a ship of this library that can take members in is named name: a receiver that finds
// its members by their records, not by the transfer file.
bool ReceiverOfThisLibrary(const char* name) {
    for (const CrewLink& link : crewLinks) {
        if (Keeper(link) && Live(link) && link.presenceAttachment != nullptr &&
            NamedAs(link, name)) {
            return true;
        }
    }
    return false;
}

// Delivers the member of a record that no ship has room to keep straight to their addressee, a
// ship of this library with a free seat: the going ship deletes the transfer vessel on the
// addressee's behalf, and the member joins the addressee's roster. False when the addressee is
// not such a ship or the vessel was not deleted.
bool DeliverNow(const CrewLink& leaving, const SentTransfer& sent) {
    if (sent.vessel == nullptr) return false;
    for (CrewLink& link : crewLinks) {
        if (&link == &leaving || !Keeper(link) || !Live(link) || link.owner == nullptr ||
            !NamedAs(link, sent.addressee)) {
            continue;
        }
        CrewManager& addressee = *link.owner;
        if (!addressee.IsReady() || addressee.RoomAboard() < 1) return false;
        if (!oapiDeleteVessel(sent.vessel)) return false;
        DeleteFileOf(sent);
        (void)addressee.AddMember(sent.name, sent.age, sent.pulse, sent.weight, sent.function);
        return true;
    }
    return false;
}

// What one check does with a record of a member in flight.
enum class Check {
    kKeep,      // still in flight, or nothing can be done yet: checked again later
    kDrop,      // somebody else holds the member now: the record goes
    kTakeBack,  // the token of the flight is used up by this ship: the member comes aboard
};

// One check of a record, with room seats free aboard. A vessel found still waiting after
// kUndeliverableChecks checks is deleted, the one token of the flight (the file goes too when it
// holds the member); nothing is deleted while no seat is free. A vessel missing for
// kMissingChecksForGone checks in a row drops the record.
Check CheckRecord(SentTransfer& sent, int room) {
    const Sighting sighting = Look(sent);
    if (sighting == Sighting::kUnknown) return Check::kKeep;
    if (sighting == Sighting::kFound) {
        sent.missingChecks = 0;
        if (++sent.checks < kUndeliverableChecks || room < 1) return Check::kKeep;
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

}  // namespace

namespace transit {

void HandOver(CrewLink& leaving) {
    auto& records = leaving.sentTransfers;
    while (!records.Empty()) {
        SentTransfer sent = *records.At(records.Size() - 1);
        (void)records.EraseAt(records.Size() - 1);
        // A record loaded from a scenario is tied to its vessel here, if it has not been yet.
        OBJHANDLE named = sent.vessel == nullptr ? oapiGetObjectByName(sent.vesselName) : nullptr;
        if (named != nullptr && BoundTo(named) == nullptr && Names(sent, named, sent.vesselName)) {
            sent.vessel = named;
        }
        CrewLink* successor = Successor(leaving, sent);
        if (successor != nullptr) {
            (void)successor->sentTransfers.PushBack(sent);  // not full
            continue;
        }
        // No ship has room for the record: the transfer vessel still holds the member. An
        // addressee of this library with a seat takes them in now; one of another library reads
        // the transfer file, which holds the member's record while it waits (no transfer may
        // overwrite it then). The file is not written here: ships also go when the world is
        // cleared or the simulator stops, and the file outlives them.
        (void)DeliverNow(leaving, sent);
    }
}

bool FindSent(OBJHANDLE v, const char* name, int& linkIndex, int& slot) {
    if (v == nullptr || name == nullptr) return false;
    if (BoundTo(v, linkIndex, slot) != nullptr) return true;
    for (int l = 0; l < kCrewLinkCapacity; ++l) {
        if (crewLinks[l].inUse != 1) continue;
        int i = 0;
        for (SentTransfer& sent : crewLinks[l].sentTransfers) {
            if (Names(sent, v, name)) {
                sent.vessel = v;
                sent.missingChecks = 0;
                linkIndex = l;
                slot = i;
                return true;
            }
            ++i;
        }
    }
    return false;
}

bool NearestAddressee(OBJHANDLE self, OBJHANDLE v, const char* transferName) {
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
        if (std::strcmp(name, transferName + kTransferNamePrefixChars) != 0) continue;
        VECTOR3 p = {};
        if (!GlobalPos(w, p) || Distance(p, at) <= mine) return false;
    }
    return true;
}

bool IdentityFiguresOf(const VESSEL& crewVessel, int& age, int& pulse, int& weight) {
    return IdentityFiguresAt(crewVessel, crewVessel.AttachmentCount(true), age, pulse, weight);
}

bool IdentityFiguresAt(const VESSEL& crewVessel, DWORD k, int& age, int& pulse, int& weight) {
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
    age = text::TruncToInt32(pos.x);
    pulse = text::TruncToInt32(pos.y);
    weight = text::TruncToInt32(pos.z);
    return true;
}

bool CarriesFigures(const VESSEL& crewVessel, int age, int pulse, int weight) {
    int a = 0, p = 0, w = 0;
    return IdentityFiguresOf(crewVessel, a, p, w) && a == age && p == pulse && w == weight;
}

bool CarriesFigures(const VESSEL& crewVessel, const CrewHandoverRecord& record) {
    return CarriesFigures(crewVessel, record.age, record.pulse, record.weight);
}

bool InFlightElsewhere(const char* crewVesselName) {
    if (crewVesselName == nullptr) return false;
    for (const CrewLink& link : crewLinks) {
        if (link.inUse != 1) continue;
        for (const SentTransfer& sent : link.sentTransfers) {
            char name[kCrewVesselNameSize];
            CrewVesselNameOf(sent, name);
            if (std::strncmp(name, crewVesselName, sizeof name) == 0) return true;
        }
    }
    return false;
}

bool TransferFileInUse() {
    CrewHandoverRecord onDisk = {};
    if (!handover::ReadFile(crewaddon::kTransferHandoverFile, onDisk)) return false;
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        VESSEL* vi = oapiGetVesselInterface(h);
        if (h == nullptr || vi == nullptr) return true;  // not seen whole: keep the record
        if (!IsCrewVessel(*vi)) continue;
        char name[kObjectNameSize];
        ObjectName(h, name);
        if (name[0] == '\0') return true;
        if (std::strncmp(name, crewaddon::kTransferNamePrefix, kTransferNamePrefixChars) != 0) {
            continue;
        }
        // A transfer vessel whose figures cannot be read may be the file's member.
        int age = 0, pulse = 0, weight = 0;
        if (!IdentityFiguresOf(*vi, age, pulse, weight)) return true;
        if (age != onDisk.age || pulse != onDisk.pulse || weight != onDisk.weight) continue;
        int l = -1, s = -1;
        if (!FindSent(h, name, l, s)) return true;  // only the file names this member
        const SentTransfer& sent = *crewLinks[l].sentTransfers.At(static_cast<std::size_t>(s));
        // An addressee of another library reads the file; one that is gone reads nothing, and
        // the member comes back with their vessel.
        if (!ReceiverOfThisLibrary(sent.addressee) && !Gone(sent.addressee)) return true;
    }
    return false;
}

void Received(CrewLink& receiver, OBJHANDLE arriving) {
    const int l = receiver.pendingSenderLink;
    const int s = receiver.pendingSenderSlot;
    receiver.pendingSenderLink = -1;
    receiver.pendingSenderSlot = -1;
    if (l < 0 || l >= kCrewLinkCapacity || s < 0 || s >= kSentTransferCapacity) {
        // Taken with the record of the transfer file: that record is used up.
        (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
        return;
    }
    auto& sentTransfers = crewLinks[l].sentTransfers;
    const SentTransfer* sent = sentTransfers.At(static_cast<std::size_t>(s));
    if (sent == nullptr || sent->vessel != arriving) return;
    DeleteFileOf(*sent);
    (void)sentTransfers.EraseAt(static_cast<std::size_t>(s));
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
    link->transferCheckTimer += oapiGetSimStep();
    if (!(link->transferCheckTimer > kCheckPeriod)) return TendResult::kNoneCameBack;
    link->transferCheckTimer = 0.0;

    auto& sentTransfers = link->sentTransfers;
    for (std::size_t i = 0; i < sentTransfers.Size();) {
        SentTransfer& sent = *sentTransfers.At(i);
        const Check check = CheckRecord(sent, crew.RoomAboard());
        if (check == Check::kKeep) {
            ++i;
            continue;
        }
        if (check == Check::kDrop) {
            (void)sentTransfers.EraseAt(i);
            continue;
        }
        DeleteFileOf(sent);
        const SentTransfer back = sent;
        (void)sentTransfers.EraseAt(i);
        (void)crew.AddMember(back.name, back.age, back.pulse, back.weight, back.function);  // free
        // A member handed over to their addressee by a sender that has gone is delivered.
        const char* own =
            link->vesselInterface != nullptr ? link->vesselInterface->GetName() : nullptr;
        if (own != nullptr && std::strcmp(own, back.addressee) == 0) {
            text::Copy(crew.lastArrivalName, back.name);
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
    int written = crew.SaveCrewLines(scenario);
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

int CrewMovement::SaveTransitLines(FILEHANDLE scenario) const {
    const CrewLink* link = Link();
    if (link == nullptr) return 0;
    int written = 0;
    for (const SentTransfer& sent : link->sentTransfers) {
        char member[crewlines::kCrewValueSize];
        crewlines::BuildCrewValue(sent.function, sent.name, sent.age, sent.pulse, sent.weight,
                                  member);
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

// A member in flight from this vessel is filed whatever the seats.
RosterResult CrewMovement::ParseTransitValue(const char* value) {
    CrewLink* link = Link();
    SentTransfer sent = {};
    if (link == nullptr || link->sentTransfers.Full() || !ReadTransitValue(value, sent))
        return RosterResult::kNotDone;
    (void)link->sentTransfers.PushBack(sent);  // not full
    return RosterResult::kDone;
}
