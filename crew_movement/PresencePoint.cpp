// The crew link and its "UMmu" presence point: the attachment point for children through which
// a crew-capable vessel tells others its airlock box, its door state and its free seats.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "crew_movement/Internal.h"

namespace {

constexpr std::int32_t kFirstFigure = 1000;       // secondFigure and freeSeats of a new point
constexpr std::int32_t kFirstBoarderWeight = 60;  // kg

// The three vectors of the presence point: the box in position and direction, then door,
// second figure and free seats in rotation.
struct PointVectors {
    VECTOR3 pos;
    VECTOR3 dir;
    VECTOR3 rot;
};

PointVectors BuildPoint(const CrewLink& link) {
    const float* b = link.airlockBox;
    PointVectors p;
    p.pos = {static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2])};
    p.dir = {static_cast<double>(b[3]), static_cast<double>(b[4]), static_cast<double>(b[5])};
    p.rot = {static_cast<double>(link.publishedDoorState), static_cast<double>(link.secondFigure),
             static_cast<double>(link.freeSeats)};
    return p;
}

// Re-publishes the whole point from the stored fields; the point exists.
void Republish(const CrewLink& link) {
    const PointVectors p = BuildPoint(link);
    link.vesselInterface->SetAttachmentParams(link.presenceAttachment, p.pos, p.dir, p.rot);
}

bool ValidDoor(int door) {
    return door == 0 || door == 1;
}

}  // namespace

bool CrewLink::IsPresencePoint(const VESSEL& other, ATTACHMENTHANDLE point) {
    if (point == nullptr) return false;
    const char* id = other.GetAttachmentId(point);
    return id != nullptr && std::strcmp(id, crewaddon::kPresencePointId) == 0;
}

int CrewLink::FreeSeatFigure(double published) {
    return text::TruncToInt32(published, kNothingToRead);
}

// Opens the crew add-on's library for reading and closes it at once; nothing is cached, so
// installing the add-on while the host runs helps the next vessel.
AddOnResult CrewLink::CrewAddOnInstalled() {
    platform::File* f = platform::FileOpen(crewaddon::kLibraryFile, "rb");
    if (f == nullptr) return AddOnResult::kNotInstalled;
    (void)platform::FileClose(f);  // read only
    return AddOnResult::kInstalled;
}

// Resets the whole entry first, whatever the result, then checks the add-on and the vessel.
LinkResult CrewLink::InitLink(OBJHANDLE handle) {
    dockIndex = 0;
    pendingVessel = nullptr;
    vesselInterface = nullptr;
    scanTimer = oapiRand();
    vesselHandle = handle;
    presenceAttachment = nullptr;
    publishedDoorState = 0;
    std::fill(std::begin(airlockBox), std::end(airlockBox), 0.0f);
    boarderName[0] = '\0';
    boarderFigures = {0, 0, kFirstBoarderWeight};
    secondFigure = kFirstFigure;
    freeSeats = kFirstFigure;
    recentLeavers.Clear();
    boardingRoom = 0;
    pendingRecord = -1;
    transferCheckTimer = 0.0;

    if (CrewAddOnInstalled() != AddOnResult::kInstalled) return LinkResult::kNotInstalled;
    if (handle == nullptr) return LinkResult::kRefused;
    vesselInterface = oapiGetVesselInterface(handle);
    return vesselInterface != nullptr ? LinkResult::kLinked : LinkResult::kRefused;
}

// Refuses an inverted box or a door other than 0/1. Equal bounds pass, and so does a bound
// that is not a number (no comparison with it is "less than"). Creates the point on the first
// call; a point the host did not hand back is created on the next call.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the crew add-on's box, as it is
PublishResult CrewLink::PublishAirlock(int door, float xMin, float xMax, float yMin, float yMax,
                                       float zMin, float zMax) {
    if (xMax < xMin || yMax < yMin || zMax < zMin) return PublishResult::kRefused;
    if (!ValidDoor(door) || vesselInterface == nullptr) return PublishResult::kRefused;
    publishedDoorState = door;
    airlockBox[0] = xMin;
    airlockBox[1] = xMax;
    airlockBox[2] = yMin;
    airlockBox[3] = yMax;
    airlockBox[4] = zMin;
    airlockBox[5] = zMax;
    const PointVectors p = BuildPoint(*this);
    if (presenceAttachment == nullptr) {
        presenceAttachment = vesselInterface->CreateAttachment(false, p.pos, p.dir, p.rot,
                                                               crewaddon::kPresencePointId, false);
    } else {
        vesselInterface->SetAttachmentParams(presenceAttachment, p.pos, p.dir, p.rot);
    }
    return PublishResult::kPublished;
}

// An unchanged door needs no host call, even before the point exists.
PublishResult CrewLink::PublishDoorState(int door) {
    if (door == publishedDoorState) return PublishResult::kPublished;
    if (!ValidDoor(door) || presenceAttachment == nullptr || vesselInterface == nullptr) {
        return PublishResult::kRefused;
    }
    publishedDoorState = door;
    Republish(*this);
    return PublishResult::kPublished;
}

// A figure given before the point exists is not kept.
PublishResult CrewLink::PublishSecondFigure(int n) {
    if (presenceAttachment == nullptr || vesselInterface == nullptr) return PublishResult::kRefused;
    secondFigure = n;
    Republish(*this);
    return PublishResult::kPublished;
}

PublishResult CrewLink::PublishFreeSeats(int n) {
    if (presenceAttachment == nullptr || vesselInterface == nullptr) return PublishResult::kRefused;
    freeSeats = n;
    Republish(*this);
    return PublishResult::kPublished;
}

int CrewLink::PublishedDoorState() const {
    if (presenceAttachment == nullptr || vesselInterface == nullptr) return -1;
    return publishedDoorState;
}

// Reads the first presence point of the vessel docked at port dock. Its door is not looked at.
int CrewLink::DockedFreeSeats(int dock) const {
    if (presenceAttachment == nullptr || vesselInterface == nullptr) return kNothingToRead;
    if (dock < 0) return kNothingToRead;
    DOCKHANDLE port = vesselInterface->GetDockHandle(static_cast<UINT>(dock));
    if (port == nullptr) return kNothingToRead;
    OBJHANDLE mate = vesselInterface->GetDockStatus(port);
    if (mate == nullptr) return kNothingToRead;
    const VESSEL* other = oapiGetVesselInterface(mate);
    if (other == nullptr) return kNothingToRead;
    const DWORD count = other->AttachmentCount(false);
    for (DWORD i = 0; i < count; ++i) {
        ATTACHMENTHANDLE point = other->GetAttachmentHandle(false, i);
        if (!IsPresencePoint(*other, point)) continue;
        VECTOR3 pos = {0.0, 0.0, 0.0};
        VECTOR3 dir = {0.0, 0.0, 0.0};
        VECTOR3 rot = {0.0, 0.0, 0.0};
        other->GetAttachmentParams(point, pos, dir, rot);
        return FreeSeatFigure(rot.z);
    }
    return kNothingToRead;
}

// The roster's side of the presence point.

void CrewMovement::RosterChanged(int freeSeats) {
    CrewLink* link = Link();
    if (link == nullptr) return;
    (void)link->PublishFreeSeats(freeSeats);  // refused only without a point
    (void)link->PublishSecondFigure(0);
}

// The docking port for transfers; any index is accepted.
RosterResult CrewMovement::SelectDock(int dock) {
    CrewLink* link = Link();
    if (!crew.IsReady() || link == nullptr) return RosterResult::kNotDone;
    link->dockIndex = dock;
    return RosterResult::kDone;
}

// Asks the link to publish the door, then reads back what it publishes. Returns 1 also when
// the link refused (doorState then shows the unchanged published state, or -1 for none).
DoorResult CrewMovement::SetDoorState(int door) {
    CrewLink* link = Link();
    if (!crew.IsReady() || link == nullptr) return DoorResult::kNotReady;
    (void)link->PublishDoorState(door);  // the read-back below tells what holds
    crew.NoteDoorState(link->PublishedDoorState());
    return DoorResult::kSet;
}

int CrewMovement::RefreshDoorState() {
    CrewLink* link = Link();
    if (!crew.IsReady() || link == nullptr) return -1;
    crew.NoteDoorState(link->PublishedDoorState());
    return crew.doorState;
}

// Publishes the airlock box and door; completes readiness, so it has no ready test, but it
// needs the roster's own link. Returns 1, or 0 when the link refused.
RosterResult CrewMovement::DefineAirlock(int door, float xMin, float xMax, float yMin, float yMax,
                                         float zMin, float zMax) {
    CrewLink* link = Link();
    if (link == nullptr) return RosterResult::kNotDone;
    if (link->PublishAirlock(door, xMin, xMax, yMin, yMax, zMin, zMax) != PublishResult::kPublished)
        return RosterResult::kNotDone;
    crew.AirlockDefined(door);
    (void)link->PublishFreeSeats(crew.FreeSeats());  // the point exists now
    return RosterResult::kDone;
}
