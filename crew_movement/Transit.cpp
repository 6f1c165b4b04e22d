// Members in flight: finding a sent transfer, the checks on one that only the transfer file
// names, and bringing back a member whom nobody takes in.
#include "crew_movement/Transit.h"

#include <cmath>
#include <cstring>

#include "crew/CrewManager.h"
#include "crew_movement/Handover.h"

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
        if (transit::FindSent(h, name, l, s) && &crewLinks[l].sentTransfers[s] == &sent) {
            return Sighting::kFound;
        }
        return Sighting::kMissing;
    }
    return count > 0 ? Sighting::kMissing : Sighting::kUnknown;
}

}  // namespace

namespace transit {

bool FindSent(OBJHANDLE v, const char* name, int& linkIndex, int& slot) {
    if (v == nullptr || name == nullptr) return false;
    int unboundLink = -1, unboundSlot = -1;
    for (int l = 0; l < kCrewLinkCapacity; ++l) {
        if (crewLinks[l].inUse != 1) continue;
        for (int i = 0; i < kSentTransferCapacity; ++i) {
            const SentTransfer& sent = crewLinks[l].sentTransfers[i];
            if (sent.used != 1) continue;
            if (sent.vessel == v) {
                linkIndex = l;
                slot = i;
                return true;
            }
            if (unboundLink < 0 && sent.vessel == nullptr &&
                std::strcmp(sent.vesselName, name) == 0) {
                unboundLink = l;
                unboundSlot = i;
            }
        }
    }
    if (unboundLink < 0) return false;
    SentTransfer& sent = crewLinks[unboundLink].sentTransfers[unboundSlot];
    sent.vessel = v;
    sent.seen = 1;
    sent.missingChecks = 0;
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
        handover::BlanksToUnderscores(name);
        if (std::strcmp(name, transferName + 5) != 0) continue;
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

void TagOf(const SentTransfer& sent, char (&tag)[40]) {
    tag[0] = '\0';
    if (sent.function[0] != '\0') {
        text::Copy(tag, sent.function);
        text::Append(tag, "-");
    }
    text::Append(tag, sent.name);
}

bool InFlightElsewhere(const char* crewVesselName) {
    for (const CrewLink& link : crewLinks) {
        if (link.inUse != 1) continue;
        for (const SentTransfer& sent : link.sentTransfers) {
            if (sent.used != 1) continue;
            char tag[40];
            TagOf(sent, tag);
            char name[handover::kVesselNameSize];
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
    SentTransfer& sent = crewLinks[l].sentTransfers[s];
    if (sent.used != 1 || sent.vessel != arriving) return;
    char tag[40];
    TagOf(sent, tag);
    handover::DeleteTransferFileOf(tag, sent.age, sent.pulse, sent.weight);
    sent = SentTransfer{};
}

}  // namespace transit

// A member comes back aboard only once the transfer vessel is gone, so the member is always in
// exactly one place; without a free seat the member stays in flight and is tried again.
int CrewManager::TendTransfers() {
    CrewLink* link = Link();
    if (!IsReady() || link == nullptr) return -1;
    const double dt = oapiGetSimStep();
    for (SentTransfer& sent : link->sentTransfers) {
        if (sent.used == 1 && std::isfinite(dt) && dt > 0.0) sent.waited += dt;
    }
    link->transferCheckTimer += dt;
    if (!(link->transferCheckTimer > kCheckPeriod)) return 0;
    link->transferCheckTimer = 0.0;

    for (SentTransfer& sent : link->sentTransfers) {
        if (sent.used != 1) continue;
        const Sighting sighting = Look(sent);
        if (sighting == Sighting::kUnknown) continue;
        bool bringBack = false;
        if (sighting == Sighting::kFound) {
            sent.missingChecks = 0;
            sent.seen = 1;
            bringBack = sent.waited >= kUndeliverableAfter;
        } else if (++sent.missingChecks >= kMissingChecksForGone) {
            if (sent.seen == 1) {
                // The transfer vessel was there and is gone without a receiver of this library
                // taking it: another crew system took the member in, or it was deleted.
                sent = SentTransfer{};
                continue;
            }
            bringBack = true;  // loaded without its transfer vessel: only this record is left
        }
        if (!bringBack) continue;
        const int limit = seatCount < kCrewCapacity ? seatCount : kCrewCapacity;
        if (memberCount >= limit) continue;  // no seat: still in flight, tried again
        if (sighting == Sighting::kFound && !oapiDeleteVessel(sent.vessel)) continue;
        char tag[40];
        transit::TagOf(sent, tag);
        handover::DeleteTransferFileOf(tag, sent.age, sent.pulse, sent.weight);
        const SentTransfer back = sent;
        sent = SentTransfer{};
        (void)AddMember(back.name, back.age, back.pulse, back.weight, back.function);  // seat free
        text::Copy(lastReturnName, back.name);
        text::Copy(lastReturnAddressee, back.addressee);
        return kMemberCameBack;
    }
    return 0;
}
