// Boarding: crew vessels that walk into the selected airlock's box, and transfer vessels
// addressed to this vessel, are taken aboard by the periodic scan.
#include <cmath>
#include <cstring>
#include <limits>

#include "crew_movement/Internal.h"

namespace {

constexpr double kScanPeriod = 0.25;         // s of simulated time between scans
constexpr std::size_t kObjectNameSize = 95;  // room for another vessel's name
constexpr std::size_t kTagChars = 32;        // characters of a crew tag taken from a name

// The member named by a boarder's name: the crew vessel name prefix, then the crew tag, split at
// its first hyphen into function and name (without a hyphen the tag is the name).
struct BoarderIdentity {
    char function[kTagChars + 1];
    char name[kMemberNameChars + 1];
};

BoarderIdentity SplitBoarderName(const char* boarderName) {
    char function[kNameFieldSize];
    char name[kNameFieldSize];
    transit::SplitCrewVesselName(boarderName, function, name);
    BoarderIdentity who = {};
    text::Copy(who.function, function, kTagChars);
    text::Copy(who.name, name, kMemberNameChars);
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

}  // namespace

namespace {

// Fills the link's boarder fields with a member found by the scan.
void SetBoarder(CrewLink& link, OBJHANDLE v, const char* crewVesselName, const Figures& figures) {
    text::Copy(link.boarderName, crewVesselName, sizeof link.boarderName - 1);
    link.boarderFigures = figures;
    link.pendingVessel = v;
}

// Whether the transfer vessel v (called name) brings a member to this link's vessel, and if so
// who: the record of this library that names v, which names the addressee exactly; or, when no
// record names v, the transfer file's record, when v is addressed to this vessel (its name, or
// its name numbered while no vessel bears the number) and is the vessel the file names.
bool TransferBoarder(CrewLink& link, OBJHANDLE v, const char* name) {
    const char* ownName = link.vesselInterface->GetName();
    if (ownName == nullptr) return false;
    const int slot = transit::FindSent(v, name);
    if (slot >= 0) {
        const SentTransfer& sent = *transitRecords.At(static_cast<std::size_t>(slot));
        if (std::strcmp(sent.addressee, ownName) != 0) return false;
        char crewVesselName[kCrewVesselNameSize];
        CrewVesselName(sent.function, sent.name, crewVesselName);
        SetBoarder(link, v, crewVesselName, sent.figures);
        link.pendingRecord = slot;
        return true;
    }
    if (!transit::AddressedTo(name, ownName)) return false;
    char own[kObjectNameSize];
    text::Copy(own, ownName);
    crewlines::ReplaceChar(own, ' ', '_');
    if (!transit::NearestAddressee(link.vesselHandle, v, own)) return false;
    CrewHandoverRecord record = {};
    if (!handover::ReadFile(crewaddon::kTransferHandoverFile, record)) return false;
    if (!Enrollable(record.crewVesselName)) return false;
    if (transit::InFlightElsewhere(record.crewVesselName)) return false;
    bool unsure = false;
    if (transit::VesselTheFileNames(record, unsure) != v) return false;
    SetBoarder(link, v, record.crewVesselName, FiguresOf(record));
    link.pendingRecord = -1;
    return true;
}

// Where the crew vessel v stands in the link vessel's frame, relative to the vessel's origin;
// not-a-number where the host does not say, which no box holds.
VECTOR3 OffsetInVesselFrame(const CrewLink& link, OBJHANDLE v) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    VECTOR3 g0 = {unknown, unknown, unknown}, g1 = g0, l0 = g0, l1 = g0;
    oapiGetGlobalPos(link.vesselHandle, &g0);
    oapiGetGlobalPos(v, &g1);
    link.vesselInterface->Global2Local(g0, l0);
    link.vesselInterface->Global2Local(g1, l1);
    return VECTOR3{l1.x - l0.x, l1.y - l0.y, l1.z - l0.z};
}

bool InBox(const float (&airlockBox)[6], const VECTOR3& d) {
    double box[6];
    for (int j = 0; j < 6; ++j) box[j] = static_cast<double>(airlockBox[j]);
    return box[4] < d.z && d.z < box[5] && box[2] < d.y && d.y < box[3] && box[0] < d.x &&
           d.x < box[1];
}

// The host's name of v. The host terminates what it writes; the last byte is set for a host
// that does not.
void ObjectName(OBJHANDLE v, char (&name)[kObjectNameSize]) {
    name[0] = '\0';
    name[sizeof name - 1] = '\0';
    oapiGetObjectName(v, name, static_cast<int>(sizeof name));
    name[sizeof name - 1] = '\0';
}

// A crew vessel v (with k points to a parent) met by the scan: true when it stands in the
// airlock box, may come aboard and the roster has room; the link's boarder fields are then set.
// One that has just left through this airlock (leaver) is passed over, and forgotten once it has
// been seen outside the box (also by this walk's leaversSeen).
bool CrewBoarder(CrewLink& link, OBJHANDLE v, const VESSEL& vi, DWORD k, bool leaver,
                 FixedVector<OBJHANDLE, kRecentLeaverCapacity>& leaversSeen) {
    // A member whose figures cannot be read stays outside until a later scan reads them,
    // rather than coming aboard with made-up ones.
    Figures figures = {};
    if (!transit::IdentityFiguresAt(vi, k, figures)) return false;
    const VECTOR3 d = OffsetInVesselFrame(link, v);
    const bool inside = InBox(link.airlockBox, d);
    if (leaver) {
        // Just left through this airlock: not taken until it has been outside the box.
        const bool known = std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
        if (known && !inside) {
            auto& leavers = link.recentLeavers;
            (void)leavers.EraseAt(static_cast<std::size_t>(leavers.IndexOf(v)));
            (void)leaversSeen.EraseAt(static_cast<std::size_t>(leaversSeen.IndexOf(v)));
        }
        return false;
    }
    if (!inside || link.boardingRoom < 1) return false;
    char boarder[sizeof link.boarderName];
    text::Copy(boarder, vi.GetName(), sizeof boarder - 1);
    crewlines::ReplaceChar(boarder, '_', ' ');
    if (!Enrollable(boarder) || links::LeftThroughAnotherAirlock(link, v)) return false;
    SetBoarder(link, v, boarder, figures);
    return true;
}

}  // namespace

// Looks, at most every 0.25 s and only while the published door is open, for a crew vessel in
// the airlock box or a transfer vessel addressed to this vessel. Nothing is taken while
// boardingRoom is below 1. Crew vessels that have just left through this airlock are passed over
// until they have been seen outside the box; transfer vessels addressed to others are passed over.
ScanResult CrewLink::ScanForBoarders() {
    scanTimer += oapiGetSimStep();
    if (scanTimer <= kScanPeriod) return ScanResult::kScanNothing;
    scanTimer = 0.0;
    if (publishedDoorState != 1) return ScanResult::kScanNothing;
    if (vesselInterface == nullptr || vesselHandle == nullptr) return ScanResult::kScanNoVessel;
    pendingVessel = nullptr;

    // The leavers that the walk has met in the host's list; a whole walk forgets the others.
    FixedVector<OBJHANDLE, kRecentLeaverCapacity> leaversSeen;
    bool wholeList = true;  // every vessel of the host's list was looked at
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
        char name[kObjectNameSize];
        ObjectName(v, name);

        if (StartsWith<kTransferNamePrefixChars>(name, crewaddon::kTransferNamePrefix)) {
            // Full: the transfer waits where it is. A record names its member whatever points
            // the vessel carries (a vessel loaded from a scenario may carry none of its sender's).
            if (boardingRoom >= 1 && TransferBoarder(*this, v, name)) {
                return ScanResult::kScanTransferVessel;
            }
            continue;
        }
        const DWORD k = vi->AttachmentCount(true);
        if (k < 2) continue;

        if (CrewBoarder(*this, v, *vi, k, leaver, leaversSeen)) return ScanResult::kScanCrewVessel;
    }
    // A whole walk: vessels that have left the host no longer need remembering.
    if (!wholeList) return ScanResult::kScanNothing;
    recentLeavers.EraseIf([&leaversSeen](OBJHANDLE h) { return leaversSeen.IndexOf(h) < 0; });
    return ScanResult::kScanNothing;
}

// Takes aboard what the scan found: -1 not ready, 0 nothing, 1 a member walked in through the
// airlock, 2 a member arrived by transfer. The crew or transfer vessel is deleted only when the
// member has a seat, and the member is enrolled only once the host has deleted it, so that the
// member is always either outside or aboard.
StepResult CrewMovement::ProcessStep() {
    CrewLink* link = Link();
    if (!crew.IsReady() || link == nullptr) return StepResult::kNotReady;
    if (crew.doorState == 0) return StepResult::kNoArrival;
    link->boardingRoom = crew.RoomAboard();
    const ScanResult r = link->ScanForBoarders();
    if (r != ScanResult::kScanCrewVessel && r != ScanResult::kScanTransferVessel)
        return StepResult::kNoArrival;

    BoarderIdentity who = SplitBoarderName(link->boarderName);
    // The notice looks the member up by this name, so it is the name as the roster stores it.
    CrewManager::SanitiseName(who.name);
    OBJHANDLE arriving = link->pendingVessel;
    link->pendingVessel = nullptr;

    const bool byTransfer = r == ScanResult::kScanTransferVessel;
    if (!byTransfer) (void)oapiSetFocusObject(crew.vesselHandle);
    if (!oapiDeleteVessel(arriving))
        return StepResult::kNoArrival;  // still outside; tried again later
    if (byTransfer) transit::Received(*link, arriving);
    crew.NoteArrival(who.name);
    // The seat and the name were checked before the vessel was deleted.
    (void)crew.AddMember(who.name, link->boarderFigures.age, link->boarderFigures.pulse,
                         link->boarderFigures.weight, who.function);
    return byTransfer ? StepResult::kArrivedByTransfer : StepResult::kEnteredAirlock;
}
