// Boarding: crew vessels that walk into the selected airlock's box, and transfer vessels
// addressed to this vessel, are taken aboard by the periodic scan.
#include <cmath>
#include <cstring>
#include <limits>

#include "crew_movement/CrewMovement.h"

namespace {

constexpr double kScanPeriod = 0.25;         // s of simulated time between scans
constexpr std::size_t kObjectNameSize = 95;  // room for another vessel's name
constexpr std::size_t kTagChars = 32;        // characters of a crew tag taken from a name

// Whether v has just left through the airlock of another vessel that still exists and has not
// yet seen it outside its box: docked ships' boxes may overlap, and a member who has just left
// one ship is not to be taken in by the other at once either.
bool LeftThroughAnotherAirlock(const CrewLink& self, OBJHANDLE v) {
    for (const CrewLink& other : crewLinks) {
        if (&other == &self || other.inUse != 1 || other.recentLeavers.Empty() ||
            other.vesselHandle == nullptr) {
            continue;
        }
        if (other.recentLeavers.IndexOf(v) < 0) continue;
        if (oapiGetVesselInterface(other.vesselHandle) != other.vesselInterface) continue;
        return true;
    }
    return false;
}

// The member named by a boarder's name: the crew vessel name prefix, then the crew tag, split at
// its first hyphen into function and name (without a hyphen the tag is the name).
struct BoarderIdentity {
    char function[kTagChars + 1];
    char name[kMemberNameChars + 1];
};

BoarderIdentity SplitBoarderName(const char* boarderName) {
    BoarderIdentity who = {};
    char tag[kTagChars + 1] = {};
    if (text::BoundedLength(boarderName, 40) > kEvaNamePrefixChars) {
        text::Copy(tag, boarderName + kEvaNamePrefixChars, kTagChars);
    }
    const char* hyphen = std::strchr(tag, '-');
    if (hyphen != nullptr) {
        text::Copy(who.function, tag, static_cast<std::size_t>(hyphen - tag));
        text::Copy(who.name, hyphen + 1, kMemberNameChars);
    } else {
        text::Copy(who.name, tag, kMemberNameChars);
    }
    return who;
}

// Whether the roster would take the boarder's name: one that sanitises to nothing is refused,
// so such a crew vessel is left where it is rather than deleted.
bool Enrollable(const char* boarderName) {
    BoarderIdentity who = SplitBoarderName(boarderName);
    CrewManager::SanitiseName(who.name);
    return who.name[0] != '\0';
}

// Whether text begins with the first kChars characters of prefix (case-sensitive). Text is
// read only up to its first difference from prefix, so never past its own end; with the
// length known when compiled, the comparison is unrolled: the scan asks this of every
// vessel in the host's list.
template <std::size_t kChars>
bool StartsWith(const char* text, const char* prefix) {
    for (std::size_t i = 0; i < kChars; ++i) {
        if (text[i] != prefix[i]) return false;  // also where text ends first
    }
    return true;
}

constexpr std::size_t kIdentityPointIdChars =
    std::char_traits<char>::length(crewaddon::kIdentityPointId);

// Whether name, after the "UMmuT" prefix, addresses the own vessel: its name with every blank
// written as an underscore, as the sender writes it.
bool AddressedTo(const char* transferName, const char* ownName) {
    char own[kObjectNameSize];
    text::Copy(own, ownName);
    crewlines::ReplaceChar(own, ' ', '_');
    return std::strcmp(transferName + kTransferNamePrefixChars, own) == 0;
}

}  // namespace

// Looks, at most every 0.25 s and only while the published door is open, for a crew vessel in
// the airlock box or a transfer vessel addressed to this vessel. Nothing is taken while
// boardingRoom is below 1. Crew vessels that have just left through this airlock are passed over
// until they have been seen outside the box; transfer vessels addressed to others are passed over.
int CrewLink::ScanForBoarders() {
    scanTimer += oapiGetSimStep();
    if (scanTimer <= kScanPeriod) return kScanNothing;
    scanTimer = 0.0;
    if (publishedDoorState != 1) return kScanNothing;
    if (vesselInterface == nullptr || vesselHandle == nullptr) return kScanNoVessel;
    pendingVessel = nullptr;

    // The leavers that the walk has met in the host's list; a whole walk forgets the others.
    FixedVector<OBJHANDLE, kRecentLeaverCapacity> leaversSeen;
    bool wholeList = true;  // every vessel of the host's list was looked at
    // The airlock box in the vessel's frame, m: x min, x max, y min, y max, z min, z max.
    double box[6];
    for (int j = 0; j < 6; ++j) box[j] = static_cast<double>(airlockBox[j]);
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE v = oapiGetVesselByIndex(static_cast<int>(i));
        if (v == nullptr) wholeList = false;
        if (v == nullptr || v == vesselHandle) continue;
        const bool leaver = recentLeavers.IndexOf(v) >= 0;
        if (leaver) (void)leaversSeen.PushBack(v);  // a leaver is met once per walk
        VESSEL* vi = oapiGetVesselInterface(v);
        if (vi == nullptr) continue;
        const char* cls = vi->GetClassName();
        if (cls == nullptr || !StartsWith<kCrewClassPrefixChars>(cls, crewaddon::kCrewClassPrefix))
            continue;
        const DWORD k = vi->AttachmentCount(true);
        if (k < 2) continue;
        // The host terminates what it writes; the last byte is set for a host that does not.
        char name[kObjectNameSize];
        name[0] = '\0';
        name[sizeof name - 1] = '\0';
        oapiGetObjectName(v, name, static_cast<int>(sizeof name));
        name[sizeof name - 1] = '\0';

        if (StartsWith<kTransferNamePrefixChars>(name, crewaddon::kTransferNamePrefix)) {
            const char* ownName = vesselInterface->GetName();
            int senderLink = -1;
            int senderSlot = -1;
            if (transit::FindSent(v, name, senderLink, senderSlot)) {
                // Sent by a vessel of this library: its record of the member is the one
                // written for this transfer vessel, and it names the addressee exactly.
                const SentTransfer& sent =
                    *crewLinks[senderLink].sentTransfers.At(static_cast<std::size_t>(senderSlot));
                if (ownName == nullptr || std::strcmp(sent.addressee, ownName) != 0) continue;
                if (boardingRoom < 1) continue;  // full: the transfer waits where it is
                char tag[40];
                CrewTag(sent.function, sent.name, tag);
                text::Copy(boarderName, crewaddon::kEvaNamePrefix);
                text::Append(boarderName, tag);
                boarderAge = sent.age;
                boarderPulse = sent.pulse;
                boarderWeight = sent.weight;
                pendingSenderLink = senderLink;
                pendingSenderSlot = senderSlot;
                pendingVessel = v;
                return kScanTransferVessel;
            }
            // Sent by no vessel of this library that still exists: only the transfer file can
            // name the member, and only when it was written for this vessel.
            if (ownName == nullptr || !AddressedTo(name, ownName)) continue;
            if (boardingRoom < 1) continue;
            if (!transit::NearestAddressee(vesselHandle, v, name)) continue;
            CrewHandoverRecord record = {};
            if (!handover::ReadFile(crewaddon::kTransferHandoverFile, record)) continue;
            if (!transit::CarriesFigures(*vi, record) || !Enrollable(record.crewVesselName)) {
                continue;
            }
            if (transit::InFlightElsewhere(record.crewVesselName)) continue;
            handoverRecord = record;
            text::Copy(boarderName, handoverRecord.crewVesselName);
            boarderAge = handoverRecord.age;
            boarderPulse = handoverRecord.pulse;
            boarderWeight = handoverRecord.weight;
            pendingSenderLink = -1;
            pendingSenderSlot = -1;
            pendingVessel = v;
            return kScanTransferVessel;
        }

        ATTACHMENTHANDLE identity = vi->GetAttachmentHandle(true, k - 1);
        if (identity == nullptr) continue;
        const char* id = vi->GetAttachmentId(identity);
        if (id == nullptr ||  // the whole identifier, its terminator included
            !StartsWith<kIdentityPointIdChars + 1>(id, crewaddon::kIdentityPointId))
            continue;
        VECTOR3 pos = {}, dir = {}, rot = {};
        vi->GetAttachmentParams(identity, pos, dir, rot);
        // The host's text of the crew vessel's name; copied into boarderName only for a
        // vessel that may be taken (the boarder fields describe the vessel the scan returns).
        const char* crewVesselName = vi->GetName();

        // Positions the host does not give stay not-a-number, which no box holds.
        const double unknown = std::numeric_limits<double>::quiet_NaN();
        VECTOR3 g0 = {unknown, unknown, unknown}, g1 = g0, l0 = g0, l1 = g0;
        oapiGetGlobalPos(vesselHandle, &g0);
        oapiGetGlobalPos(v, &g1);
        vesselInterface->Global2Local(g0, l0);
        vesselInterface->Global2Local(g1, l1);
        const VECTOR3 d = {l1.x - l0.x, l1.y - l0.y, l1.z - l0.z};
        const bool inside = box[4] < d.z && d.z < box[5] && box[2] < d.y && d.y < box[3] &&
                            box[0] < d.x && d.x < box[1];
        if (leaver) {
            // Just left through this airlock: not taken until it has been outside the box.
            const bool known = std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
            if (known && !inside) {
                (void)recentLeavers.EraseAt(static_cast<std::size_t>(recentLeavers.IndexOf(v)));
                (void)leaversSeen.EraseAt(static_cast<std::size_t>(leaversSeen.IndexOf(v)));
            }
            continue;
        }
        if (!inside || boardingRoom < 1) continue;
        text::Copy(boarderName, crewVesselName, sizeof boarderName - 1);
        crewlines::ReplaceChar(boarderName, '_', ' ');
        boarderAge = text::TruncToInt32(pos.x);
        boarderPulse = text::TruncToInt32(pos.y);
        boarderWeight = text::TruncToInt32(pos.z);
        if (Enrollable(boarderName) && !LeftThroughAnotherAirlock(*this, v)) {
            pendingVessel = v;
            return kScanCrewVessel;
        }
    }
    // A whole walk: vessels that have left the host no longer need remembering.
    if (!wholeList) return kScanNothing;
    recentLeavers.EraseIf([&leaversSeen](OBJHANDLE h) { return leaversSeen.IndexOf(h) < 0; });
    return kScanNothing;
}

// Takes aboard what the scan found: -1 not ready, 0 nothing, 1 a member walked in through the
// airlock, 2 a member arrived by transfer. The crew or transfer vessel is deleted only when the
// member has a seat, and the member is enrolled only once the host has deleted it, so that the
// member is always either outside or aboard.
int CrewManager::ProcessStep() {
    CrewLink* link = Link();
    if (!IsReady() || link == nullptr) return kNotReady;
    if (doorState == 0) return kNoArrival;
    const int limit = seatCount < kCrewCapacity ? seatCount : kCrewCapacity;
    link->boardingRoom = limit - memberCount;
    const int r = link->ScanForBoarders();
    if (r != CrewLink::kScanCrewVessel && r != CrewLink::kScanTransferVessel) return kNoArrival;

    BoarderIdentity who = SplitBoarderName(link->boarderName);
    // The notice looks the member up by this name, so it is the name as the roster stores it.
    SanitiseName(who.name);
    OBJHANDLE arriving = link->pendingVessel;
    link->pendingVessel = nullptr;

    const bool byTransfer = r == CrewLink::kScanTransferVessel;
    if (!byTransfer) (void)oapiSetFocusObject(vesselHandle);
    if (!oapiDeleteVessel(arriving)) return kNoArrival;  // still outside; tried again later
    if (byTransfer) transit::Received(*link, arriving);
    text::Copy(lastArrivalName, who.name);
    // The seat and the name were checked before the vessel was deleted.
    (void)AddMember(who.name, link->boarderAge, link->boarderPulse, link->boarderWeight,
                    who.function);
    return byTransfer ? kArrivedByTransfer : kEnteredAirlock;
}
