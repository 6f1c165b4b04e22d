// Members in flight: their transit lines in the sender's scenario block, finding a sent
// transfer, the checks on one that only the transfer file names, and bringing back a member
// whom nobody takes in.
#include <cmath>
#include <cstring>

#include "crew_movement/CrewMovement.h"

namespace {

constexpr double kCheckPeriod = 0.25;        // s of simulated time between checks
constexpr double kUndeliverableAfter = 5.0;  // s in flight before the sender takes them back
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

// What one walk over the host's vessel list found of a sent transfer's vessel.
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
        char name[kObjectNameSize] = {};
        oapiGetObjectName(h, name, static_cast<int>(sizeof name));
        name[sizeof name - 1] = '\0';
        if (name[0] == '\0') return Sighting::kUnknown;
        if (std::strcmp(name, sent.vesselName) != 0) continue;
        int l = -1, s = -1;
        // Bound here, or to another sender's record already: that one carries it.
        if (transit::FindSent(h, name, l, s) &&
            crewLinks[l].sentTransfers.At(static_cast<std::size_t>(s)) == &sent) {
            return Sighting::kFound;
        }
        return Sighting::kMissing;
    }
    return count > 0 ? Sighting::kMissing : Sighting::kUnknown;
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

// The entry that takes over a member in flight from a ship that is going: the addressee while
// it is in the host's list, else another ship in the list, else a ship that is going too (the
// addressee first). Null when no other ship of this library has room for it.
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

}  // namespace

namespace transit {

void HandOver(CrewLink& leaving) {
    for (const SentTransfer& sent : leaving.sentTransfers) {
        CrewLink* successor = Successor(leaving, sent);
        // Not full. Without a successor the transfer file is the member's last copy.
        if (successor != nullptr) (void)successor->sentTransfers.PushBack(sent);
    }
    leaving.sentTransfers.Clear();
}

bool FindSent(OBJHANDLE v, const char* name, int& linkIndex, int& slot) {
    if (v == nullptr || name == nullptr) return false;
    SentTransfer* unbound = nullptr;
    int unboundLink = -1, unboundSlot = -1;
    for (int l = 0; l < kCrewLinkCapacity; ++l) {
        if (crewLinks[l].inUse != 1) continue;
        int i = 0;
        for (SentTransfer& sent : crewLinks[l].sentTransfers) {
            if (sent.vessel == v) {
                linkIndex = l;
                slot = i;
                return true;
            }
            if (unbound == nullptr && sent.vessel == nullptr &&
                std::strcmp(sent.vesselName, name) == 0) {
                unbound = &sent;
                unboundLink = l;
                unboundSlot = i;
            }
            ++i;
        }
    }
    if (unbound == nullptr) return false;
    unbound->vessel = v;
    unbound->seen = 1;
    unbound->missingChecks = 0;
    linkIndex = unboundLink;
    slot = unboundSlot;
    return true;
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
        char name[kObjectNameSize] = {};
        oapiGetObjectName(w, name, static_cast<int>(sizeof name));
        name[sizeof name - 1] = '\0';
        crewlines::ReplaceChar(name, ' ', '_');
        if (std::strcmp(name, transferName + kTransferNamePrefixChars) != 0) continue;
        VECTOR3 p = {};
        if (!GlobalPos(w, p) || Distance(p, at) <= mine) return false;
    }
    return true;
}

bool CarriesFigures(const VESSEL& transferVessel, const CrewHandoverRecord& record) {
    const DWORD k = transferVessel.AttachmentCount(true);
    if (k < 2) return false;
    ATTACHMENTHANDLE point = transferVessel.GetAttachmentHandle(true, k - 1);
    if (point == nullptr) return false;
    const char* id = transferVessel.GetAttachmentId(point);
    if (id == nullptr || std::strcmp(id, crewaddon::kIdentityPointId) != 0) return false;
    VECTOR3 pos = {}, dir = {}, rot = {};
    transferVessel.GetAttachmentParams(point, pos, dir, rot);
    return text::TruncToInt32(pos.x) == record.age && text::TruncToInt32(pos.y) == record.pulse &&
           text::TruncToInt32(pos.z) == record.weight;
}

bool InFlightElsewhere(const char* crewVesselName) {
    if (crewVesselName == nullptr) return false;
    for (const CrewLink& link : crewLinks) {
        if (link.inUse != 1) continue;
        for (std::size_t i = 0; i < link.sentTransfers.Size(); ++i) {
            const SentTransfer& sent = *link.sentTransfers.At(i);
            char tag[40];
            CrewTag(sent.function, sent.name, tag);
            char name[kCrewVesselNameSize];
            text::Copy(name, crewaddon::kEvaNamePrefix);
            text::Append(name, tag);
            if (std::strncmp(name, crewVesselName, sizeof name) == 0) return true;
        }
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
    char tag[40];
    CrewTag(sent->function, sent->name, tag);
    handover::DeleteTransferFileOf(tag, sent->age, sent->pulse, sent->weight);
    (void)sentTransfers.EraseAt(static_cast<std::size_t>(s));
}

}  // namespace transit

// A member comes back aboard only once the transfer vessel is gone, so the member is always in
// exactly one place; without a free seat the member stays in flight and is tried again. The
// transfers kept here include those handed over by a sender that has gone: one addressed to
// this very ship brings its member aboard as delivered.
int CrewManager::TendTransfers() {
    CrewLink* link = Link();
    if (!IsReady() || link == nullptr) return kNotReady;
    const double dt = oapiGetSimStep();
    for (SentTransfer& sent : link->sentTransfers) {
        if (std::isfinite(dt) && dt > 0.0) sent.waited += dt;
    }
    link->transferCheckTimer += dt;
    if (!(link->transferCheckTimer > kCheckPeriod)) return kNoneCameBack;
    link->transferCheckTimer = 0.0;

    auto& sentTransfers = link->sentTransfers;
    for (std::size_t i = 0; i < sentTransfers.Size();) {
        SentTransfer& sent = *sentTransfers.At(i);
        const Sighting sighting = Look(sent);
        // Each branch below either moves on to the next transfer or drops this one.
        if (sighting == Sighting::kUnknown) {
            ++i;
            continue;
        }
        bool bringBack = false;
        if (sighting == Sighting::kFound) {
            sent.missingChecks = 0;
            sent.seen = 1;
            bringBack = sent.waited >= kUndeliverableAfter;
        } else if (++sent.missingChecks >= kMissingChecksForGone) {
            if (sent.seen == 1) {
                // The transfer vessel was there and is gone without a receiver of this library
                // taking it: another crew system took the member in, or it was deleted.
                (void)sentTransfers.EraseAt(i);
                continue;
            }
            bringBack = true;  // loaded without its transfer vessel: only this record is left
        }
        const int limit = seatCount < kCrewCapacity ? seatCount : kCrewCapacity;
        // Without a seat the member stays in flight and is tried again.
        if (!bringBack || memberCount >= limit ||
            (sighting == Sighting::kFound && !oapiDeleteVessel(sent.vessel))) {
            ++i;
            continue;
        }
        char tag[40];
        CrewTag(sent.function, sent.name, tag);
        handover::DeleteTransferFileOf(tag, sent.age, sent.pulse, sent.weight);
        const SentTransfer back = sent;
        (void)sentTransfers.EraseAt(i);
        (void)AddMember(back.name, back.age, back.pulse, back.weight, back.function);  // seat free
        // A member handed over to their addressee by a sender that has gone is delivered.
        const char* own =
            link->vesselInterface != nullptr ? link->vesselInterface->GetName() : nullptr;
        if (own != nullptr && std::strcmp(own, back.addressee) == 0) {
            text::Copy(lastArrivalName, back.name);
            return kMemberDelivered;
        }
        text::Copy(lastReturnName, back.name);
        text::Copy(lastReturnAddressee, back.addressee);
        return kMemberCameBack;
    }
    return kNoneCameBack;
}

int CrewManager::SaveTransitLines(FILEHANDLE scenario) const {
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
int CrewManager::ParseTransitValue(const char* value) {
    CrewLink* link = Link();
    SentTransfer sent = {};
    if (link == nullptr || link->sentTransfers.Full() || !ReadTransitValue(value, sent))
        return kNotDone;
    (void)link->sentTransfers.PushBack(sent);  // not full
    return kDone;
}
