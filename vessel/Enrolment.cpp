// The crew enrolment dialog: M starts it, the per-step dialog step opens the name, age and
// function boxes in turn and finally enrols the member, and EnrolInputCallback takes each
// answer.
//
// Every box is opened with a token, not with the vessel's address: the token names the one
// box that the vessel's dialog currently waits for. An answer to any other box (one the
// dialog has left behind after a new M, or one whose vessel has been deleted meanwhile) is
// taken and dropped, so it can neither land in the wrong field nor reach a vessel that is gone.
#include <cstdint>
#include <cstring>

#include "vessel/Ship.h"

namespace {

// Dialog states after kNoDialog.
constexpr std::uint8_t kOpenNameBox = 1;
constexpr std::uint8_t kAwaitName = 2;
constexpr std::uint8_t kOpenAgeBox = 3;
constexpr std::uint8_t kAwaitAge = 4;
constexpr std::uint8_t kOpenFunctionBox = 5;
constexpr std::uint8_t kAwaitFunction = 6;
constexpr std::uint8_t kAnswersIn = 7;

constexpr const char* kNameTitle = "Enter new crew's name (or escape)";
constexpr const char* kAgeTitle = "Enter crew's age";
constexpr const char* kFunctionTitle = "Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)";
constexpr int kBoxWidth = 30;  // characters visible in a box

constexpr std::size_t kMinAnswer = 2;       // characters
constexpr std::size_t kMaxAnswer = 38;      // characters
constexpr std::int32_t kMinEnrolAge = 5;    // years
constexpr std::int32_t kMaxEnrolAge = 100;  // years
constexpr int kNewMemberPulse = 70;         // beats per minute
constexpr int kNewMemberWeight = 70;        // kg

// A box that a vessel's dialog waits for: at most one per vessel.
struct AwaitedBox {
    Ship* vessel;
    const VESSEL* vesselInterface;  // the vessel as the host holds it, to tell it is still there
    OBJHANDLE handle;
    std::uint32_t serial;
    std::uint8_t awaitedState;
};
constexpr std::size_t kMaxAwaitedBoxes = kCrewLinkCapacity;  // one per vessel with crew
FixedVector<AwaitedBox, kMaxAwaitedBoxes> awaitedBoxes;
std::uint32_t lastSerial = 0;  // serials count from 1

constexpr DWORD kMaxVesselScan = 10000;  // vessels looked at to find a box's vessel

void* TokenOf(std::uint32_t serial) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(serial));
}

// Whether the box's vessel still exists in the host as the object that opened the box.
bool VesselStillThere(const AwaitedBox& box) {
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count && i < kMaxVesselScan; ++i) {
        if (oapiGetVesselByIndex(static_cast<int>(i)) == box.handle) {
            return oapiGetVesselInterface(box.handle) == box.vesselInterface;
        }
    }
    return false;
}

AwaitedBox* FindBoxOf(const Ship* vessel) {
    for (AwaitedBox& box : awaitedBoxes) {
        if (box.vessel == vessel) return &box;
    }
    return nullptr;
}

AwaitedBox* FindBoxByToken(const void* token) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(token);
    if (value == 0 || value > UINT32_MAX) return nullptr;
    for (AwaitedBox& box : awaitedBoxes) {
        if (box.serial == value) return &box;
    }
    return nullptr;
}

// Stops waiting for the box of that entry.
void Forget(const AwaitedBox* box) {
    if (box != nullptr)
        (void)awaitedBoxes.EraseAt(static_cast<std::size_t>(box - awaitedBoxes.begin()));
}

// Makes room for a new box of vessel: its own earlier one is left behind; in a full table the
// box of a vessel that is gone, or else the oldest, is left behind like any other.
void MakeRoomFor(const Ship* vessel) {
    Forget(FindBoxOf(vessel));
    if (!awaitedBoxes.Full()) return;
    for (const AwaitedBox& box : awaitedBoxes) {
        if (!VesselStillThere(box)) {
            Forget(&box);
            return;
        }
    }
    const AwaitedBox* oldest = awaitedBoxes.begin();
    for (const AwaitedBox& box : awaitedBoxes) {
        if (box.serial < oldest->serial) oldest = &box;
    }
    Forget(oldest);
}

// Opens a box for vessel's dialog, which now waits in awaitedState for its answer.
void OpenEnrolBox(Ship* vessel, const char* title, std::uint8_t awaitedState) {
    MakeRoomFor(vessel);
    lastSerial = lastSerial == UINT32_MAX ? 1 : lastSerial + 1;  // 0 is no token
    const AwaitedBox box = {vessel, vessel, vessel->GetHandle(), lastSerial, awaitedState};
    (void)awaitedBoxes.PushBack(box);  // room was made above
    oapiOpenInputBox(title, &Ship::EnrolInputCallback, nullptr, kBoxWidth, TokenOf(box.serial));
}

// Number of characters of an answer, counted no further than one past the longest accepted.
std::size_t AnswerLength(const char* answer) {
    if (answer == nullptr) return 0;
    std::size_t n = 0;
    while (n <= kMaxAnswer && answer[n] != '\0') ++n;
    return n;
}

}  // namespace

// M: starts the dialog afresh, with every answer cleared; a box still open from an earlier
// dialog is no longer waited for. Returns 1.
int Ship::KeyEnrol() {
    enrolState = kNoDialog;
    std::memset(enrolName, 0, sizeof enrolName);
    std::memset(enrolAge, 0, sizeof enrolAge);
    std::memset(enrolFunction, 0, sizeof enrolFunction);
    Forget(FindBoxOf(this));
    enrolState = kOpenNameBox;
    return 1;
}

// The dialog step: opens the next box (the state moves on first), or, once all three answers
// are in, enrols the member with the age held to 5..100 and posts the result.
void Ship::StepEnrolment() {
    switch (enrolState) {
        case kOpenNameBox:
            enrolState = kAwaitName;
            OpenEnrolBox(this, kNameTitle, kAwaitName);
            break;
        case kOpenAgeBox:
            enrolState = kAwaitAge;
            OpenEnrolBox(this, kAgeTitle, kAwaitAge);
            break;
        case kOpenFunctionBox:
            enrolState = kAwaitFunction;
            OpenEnrolBox(this, kFunctionTitle, kAwaitFunction);
            break;
        case kAnswersIn: {
            enrolState = kNoDialog;
            std::int32_t age = text::LeadingInt32(enrolAge);
            if (age < kMinEnrolAge) age = kMinEnrolAge;
            if (age > kMaxEnrolAge) age = kMaxEnrolAge;
            if (crew.AddMember(enrolName, age, kNewMemberPulse, kNewMemberWeight, enrolFunction) ==
                RosterResult::kDone) {
                PostStatusFormat("Crew \"%s\" aged %i added to vessel", enrolName, age);
            } else {
                PostStatus("ERROR: Crew not added (vessel full?)");
            }
            break;
        }
        default:
            break;  // no dialog, or waiting for an answer
    }
}

// The host's callback for every enrolment box. Refuses (false, the box stays open) an answer
// of fewer than 2 or more than 38 characters; otherwise takes the answer into the field the
// vessel's dialog waits for and accepts it. An answer to a box the dialog no longer waits for
// is accepted and changes nothing.
bool Ship::EnrolInputCallback(void* box, char* answer, void* context) {
    (void)box;  // the token in context names the box
    const std::size_t length = AnswerLength(answer);
    if (length < kMinAnswer || length > kMaxAnswer) return false;
    AwaitedBox* awaited = FindBoxByToken(context);
    if (awaited == nullptr) return true;
    const AwaitedBox entry = *awaited;
    Forget(awaited);  // this box is answered
    if (!VesselStillThere(entry)) return true;
    Ship* vessel = entry.vessel;
    if (vessel->enrolState != entry.awaitedState) return true;
    switch (vessel->enrolState) {
        case kAwaitName:
            vessel->enrolState = kOpenAgeBox;
            text::Copy(vessel->enrolName, answer);
            break;
        case kAwaitAge:
            vessel->enrolState = kOpenFunctionBox;
            text::Copy(vessel->enrolAge, answer);
            break;
        case kAwaitFunction:
            vessel->enrolState = kAnswersIn;
            text::Copy(vessel->enrolFunction, answer);
            break;
        default:
            break;
    }
    return true;
}
