// Transfer: handing a member over to the vessel docked at the selected airlock's port, as a
// short-lived transfer vessel addressed to it and the transfer handover file.
#include <cmath>
#include <cstring>

#include "crew_movement/Internal.h"

namespace {

// The centre of the airlock box a presence point carries, in its vessel's frame. A box that is
// not a number anywhere gives the vessel's origin, so the transfer vessel still gets a place.
VECTOR3 BoxCentre(const VECTOR3& pos, const VECTOR3& dir) {
    VECTOR3 c = {(pos.x + pos.y) / 2.0, (pos.z + dir.x) / 2.0, (dir.y + dir.z) / 2.0};
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) c = {0.0, 0.0, 0.0};
    return c;
}

// Whether the transfer vessel t carries the identity point as its last point to a parent,
// behind at least one point of its own, so that a receiver's scan can take it.
bool CarriesIdentityPoint(const VESSEL& t, ATTACHMENTHANDLE identity) {
    if (identity == nullptr) return false;
    const DWORD k = t.AttachmentCount(true);
    return k >= 2 && t.GetAttachmentHandle(true, k - 1) == identity;
}

// Files the member in flight with the transfer vessel that carries them: their name and
// function from the crew tag ("function-name", or the name alone), which splits exactly at its
// first hyphen because neither a stored function code nor a stored name holds one.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the record's texts in its field order
void FileSent(int keeper, OBJHANDLE vessel, const char* vesselName, const char* addressee,
              const char* crewTag, const Figures& figures) {
    SentTransfer sent = {};
    text::Copy(sent.vesselName, vesselName);
    text::Copy(sent.addressee, addressee);
    sent.vessel = vessel;
    const char* hyphen = std::strchr(crewTag, '-');
    if (hyphen != nullptr) {
        text::Copy(sent.function, crewTag, static_cast<std::size_t>(hyphen - crewTag));
        text::Copy(sent.name, hyphen + 1);
    } else {
        text::Copy(sent.name, crewTag);
    }
    sent.figures = figures;
    sent.keeper = keeper;
    (void)transit::File(sent);  // room was checked before the transfer
}

// What the docked vessel's presence points say of a transfer to it: the box of its first open
// point, or why no transfer can go there.
struct DockedPoint {
    bool open;            // an open point with a free seat: pos and dir carry its box
    SpawnResult refusal;  // otherwise: no crew system, doors closed or full
    VECTOR3 pos;
    VECTOR3 dir;
};

// Reads the docked vessel's presence points: the first open one is taken; a vessel with only
// closed ones has its doors closed; one without any, or whose open point shows a negative
// free-seat figure, has no crew system.
DockedPoint ReadDockedPoint(const VESSEL& mate) {
    DockedPoint point = {false, SpawnResult::kSpawnDockedNoCrewSystem, {}, {}};
    const DWORD n = mate.AttachmentCount(false);
    bool closedSeen = false;
    VECTOR3 rot = {};
    for (DWORD i = 0; i < n && !point.open; ++i) {
        ATTACHMENTHANDLE handle = mate.GetAttachmentHandle(false, i);
        if (!CrewLink::IsPresencePoint(mate, handle)) continue;
        mate.GetAttachmentParams(handle, point.pos, point.dir, rot);
        if (rot.x != 0.0) {
            point.open = true;
        } else {
            closedSeen = true;
        }
    }
    if (!point.open) {
        if (closedSeen) point.refusal = SpawnResult::kSpawnDockedDoorClosed;
        return point;
    }
    const int free = CrewLink::FreeSeatFigure(rot.z);
    if (free > 0) return point;
    point.open = false;
    point.refusal =
        free < 0 ? SpawnResult::kSpawnDockedNoCrewSystem : SpawnResult::kSpawnDockedFull;
    return point;
}

// The transfer vessel's name: "UMmuT" and the addressee's name, blanks as underscores, numbered
// while that name is taken (never with a number that makes it address another vessel). False when
// the addressee's name does not fit whole or no numbered name is free.
bool TransferVesselName(const char* mateName, char (&name)[kCrewVesselNameSize]) {
    if (mateName == nullptr || std::strlen(mateName) > vesselnames::kMaxAddresseeChars) {
        return false;
    }
    text::Copy(name, crewaddon::kTransferNamePrefix);
    text::Append(name, mateName);
    crewlines::ReplaceChar(name, ' ', '_');
    return transit::FreeTransferName(name, sizeof name);
}

// Where the transfer vessel appears: at the centre of the docked vessel's airlock box, moving
// with it, in free flight.
VESSELSTATUS TransferStatus(const VESSEL& mate, const DockedPoint& point) {
    VESSELSTATUS status = {};
    mate.GetStatus(status);
    status.fuel = 1.0;
    status.eng_main = 0.0;
    status.eng_hovr = 0.0;
    mate.Local2Rel(BoxCentre(point.pos, point.dir), status.rpos);
    VECTOR3 noPush = {0.0, 0.0, 0.0};
    mate.GlobalRot(VECTOR3{0.0, 0.0, 0.0}, noPush);
    status.rvel.x += noPush.x;
    status.rvel.y += noPush.y;
    status.rvel.z += noPush.z;
    status.status = 0;  // free flight
    return status;
}

// Gives the transfer vessel h its identity point, carrying the member's figures. Without its
// points no scan can ever take the vessel: the transfer is then undone (false). If the host
// keeps the vessel, the member is in flight with it (true), and the sender takes them back once
// the transfer is found undeliverable.
bool GiveIdentity(OBJHANDLE h, const Figures& figures, bool fileWritten) {
    VESSEL* t = oapiGetVesselInterface(h);
    ATTACHMENTHANDLE identity = nullptr;
    if (t != nullptr) {
        identity = t->CreateAttachment(
            true, VECTOR3{double(figures.age), double(figures.pulse), double(figures.weight)},
            VECTOR3{0.0, 0.0, 0.0}, VECTOR3{0.0, 0.0, 0.0}, crewaddon::kIdentityPointId, false);
    }
    if (t != nullptr && CarriesIdentityPoint(*t, identity)) return true;
    if (!oapiDeleteVessel(h)) return true;
    if (fileWritten) (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
    return false;
}

}  // namespace

// Hands the member to the vessel docked at the link's dock: kSpawnedTransfer; the docked
// vessel's refusal (see ReadDockedPoint); kSpawnNoInterface without an interface for it; or
// kSpawnNothingMade when no transfer vessel is made. Refused before anything is written: an
// addressee whose name does not fit a transfer vessel's name whole, or no free transfer vessel
// name. The transfer file holds one record: while a vessel still needs the one it holds, a
// transfer to a ship of another library (which knows the member by the file alone) is refused,
// and one to a ship of this library (which goes by the record) leaves the file as it is. While
// earlier transfer vessels are still in flight, the new one takes the next numbered name. A
// transfer vessel that did not get its identity point is taken back at once. On
// kSpawnedTransfer the member in flight is filed in transitRecords, kept by this vessel.
SpawnResult SpawnTransferVessel(CrewLink& link, const char* crewTag, const Figures& figures,
                                int evaParameter, const VECTOR3& evaRotation) {
    VESSEL& own = *link.vesselInterface;
    OBJHANDLE mate = own.GetDockStatus(own.GetDockHandle(static_cast<UINT>(link.dockIndex)));
    VESSEL* mi = oapiGetVesselInterface(mate);
    if (mi == nullptr) return SpawnResult::kSpawnNoInterface;
    const DockedPoint point = ReadDockedPoint(*mi);
    if (!point.open) return point.refusal;

    const char* mateName = mi->GetName();
    char name[kCrewVesselNameSize];
    if (!TransferVesselName(mateName, name)) return SpawnResult::kSpawnNothingMade;
    // The transfer file holds one record; overwriting one that a receiver still needs would
    // give that receiver this member in place of theirs.
    const bool fileFree = !transit::TransferFileInUse();
    // A receiver of this library finds the member by the record; any other reads the file.
    char mateNameCopy[kAddresseeNameSize];
    text::Copy(mateNameCopy, mateName);
    const bool ofThisLibrary = transit::ReceiverOfThisLibrary(mateNameCopy);
    if (!fileFree && !ofThisLibrary) return SpawnResult::kSpawnNothingMade;
    const VESSELSTATUS status = TransferStatus(*mi, point);

    // The file is the member's identity for receivers of other libraries: without it written
    // whole there is no transfer to one of them. The mesh name is not part of a transfer record.
    char crewVesselName[kCrewVesselNameSize];
    CrewVesselName(crewTag, crewVesselName);
    const CrewHandoverRecord record =
        handover::DepartureRecord(crewVesselName, "", figures, evaParameter);
    const bool fileWritten =
        fileFree && handover::WriteFile(crewaddon::kTransferHandoverFile, record);
    if (!fileWritten && !ofThisLibrary) return SpawnResult::kSpawnNothingMade;

    OBJHANDLE h = oapiCreateVessel(name, crewaddon::kCrewVesselClass, status);
    if (h == nullptr) {
        if (fileWritten) (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
        return SpawnResult::kSpawnNothingMade;
    }
    OrientCrewVessel(evaRotation, h);
    if (!GiveIdentity(h, figures, fileWritten)) return SpawnResult::kSpawnNothingMade;
    FileSent(links::IndexOf(link), h, name, mateNameCopy, crewTag, figures);
    return SpawnResult::kSpawnedTransfer;
}
