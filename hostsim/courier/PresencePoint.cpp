// The presence point "UMmu": the airlock box, the door state and the free seats, for the ships
// that dock to the Courier.
#include "hostsim/courier/Courier.h"

namespace courier {

namespace {
constexpr double kDoorOpen = 1.0;
}  // namespace

// Creates the point on the first call and updates it on every later one. A point the host did
// not create is tried again on the next roster change.
void Courier::PublishPresence() {
    const VECTOR3 pos = {static_cast<double>(kAirlockBox[0]), static_cast<double>(kAirlockBox[1]),
                         static_cast<double>(kAirlockBox[2])};
    const VECTOR3 dir = {static_cast<double>(kAirlockBox[3]), static_cast<double>(kAirlockBox[4]),
                         static_cast<double>(kAirlockBox[5])};
    const VECTOR3 rot = {kDoorOpen, static_cast<double>(secondFigure),
                         static_cast<double>(kSeats - memberCount)};
    if (presencePoint == nullptr) {
        presencePoint = CreateAttachment(false, pos, dir, rot, crewaddon::kPresencePointId, false);
    } else {
        SetAttachmentParams(presencePoint, pos, dir, rot);
    }
}

}  // namespace courier
