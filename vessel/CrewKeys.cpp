// The crew keys 1, 2, E, S and the arrival notices.
#include "vessel/Ship.h"

namespace {

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// The selected member's slot, function, name and age, with the hint to press E; with nobody
// aboard, that there is no one to select.
void PostSelection(Ship& v) {
    if (v.crew.CrewCount() == 0) {
        v.PostStatus("Sorry no one aboard unable to select");
        return;
    }
    v.PostStatusFormat(
        "Slot %i %s \"%s\" aged %i Selected for EVA or Transfer, please press \"E\" to EVA",
        v.selectedSlot, OrEmpty(v.crew.FunctionAt(v.selectedSlot)),
        OrEmpty(v.crew.NameAt(v.selectedSlot)), v.crew.AgeAt(v.selectedSlot));
}

}  // namespace

// 1: selects the previous member (slot 0 stays). Always consumed.
int Ship::KeyPreviousCrew() {
    if (crew.CrewCount() > 0 && selectedSlot > 0) --selectedSlot;
    PostSelection(*this);
    return 1;
}

// 2: selects the next member (the last stays). Always consumed.
int Ship::KeyNextCrew() {
    if (selectedSlot < crew.CrewCount() - 1) ++selectedSlot;
    PostSelection(*this);
    return 1;
}

// E: sends the selected member on EVA or to the docked vessel and shows the result. A
// departure puts the selection back to slot 0. Always consumed.
int Ship::KeyEva() {
    char name[kNameFieldSize];
    text::Copy(name, crew.NameAt(selectedSlot));  // the roster changes under the call
    const EvaResult r = crewMovement.EvaOrTransfer(name);
    switch (r) {
        case EvaResult::kTransferDone:
            PostStatusFormat("Transfer to docked ship Ok - %s transfered",
                             OrEmpty(crew.LastDepartureName()));
            selectedSlot = 0;
            break;
        case EvaResult::kEvaDone:
            PostStatusFormat("EVA OK - %s left the ship", OrEmpty(crew.LastDepartureName()));
            selectedSlot = 0;
            break;
        case EvaResult::kNobodyAboard:
            PostStatus("Error, no one on board, unable to EVA");
            break;
        case EvaResult::kAirlockClosed:
            PostStatus("Error, airlock is closed, unable to EVA");
            break;
        case EvaResult::kDockedDoorClosed:
            PostStatus("Error, docked ship's airlock is closed, unable to transfer");
            break;
        case EvaResult::kDockedFull:
            PostStatus("Error, docked ship is already full transfer failed");
            break;
        case EvaResult::kNoSuchMember:
            PostStatus("Error, no crew by this name in ship");
            break;
        case EvaResult::kDockedNoCrewSystem:
            PostStatus("Error, docked ship do not use UMmu 2.0, ask author to add it");
            break;
        default:
            PostStatus("Misc error with UMMU install it again");
            break;
    }
    return 1;
}

// S, whatever modifiers are held: how many are aboard this vessel. Always consumed.
int Ship::KeyHeadCount() {
    PostStatusFormat("%i souls aboard ship %s", crew.CrewCount(), OrEmpty(GetName()));
    return 1;
}

// The crew part of every step: take aboard who walked in or was transferred, and say so.
void Ship::StepCrew() {
    const TendResult tended = crewMovement.TendTransfers();
    if (tended == TendResult::kMemberCameBack) {
        PostStatusFormat("Transfer to %s failed - %s came back aboard",
                         OrEmpty(crewMovement.LastReturnAddressee()),
                         OrEmpty(crewMovement.LastReturnName()));
    }
    // A member addressed to this ship, handed over by a sender that has gone, has arrived.
    const StepResult r = tended == TendResult::kMemberDelivered ? StepResult::kArrivedByTransfer
                                                                : crewMovement.ProcessStep();
    if (r != StepResult::kEnteredAirlock && r != StepResult::kArrivedByTransfer) return;
    const char* n = crew.LastArrivalName();
    if (r == StepResult::kEnteredAirlock) {
        PostStatusFormat("%s \"%s\" aged %i entered into our ship", OrEmpty(crew.FunctionOf(n)),
                         OrEmpty(n), crew.AgeOf(n));
    } else {
        PostStatusFormat("%s \"%s\" aged %i was transfered to our ship",
                         OrEmpty(crew.FunctionOf(n)), OrEmpty(n), crew.AgeOf(n));
    }
}
