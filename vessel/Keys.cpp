// The ship's keys: which key, with which modifiers held, does what.
#include "vessel/Ship.h"

namespace {
bool Held(const char* kstate, DWORD key) {
    return kstate != nullptr && KEYDOWN(kstate, key);
}
}  // namespace

// Returns 1 when the key was consumed, 0 when the host handles it. Key-up events are never
// consumed. S acts whatever modifiers are held; 1 and 2 with Shift change the airlock.
int Ship::ConsumeKey(DWORD key, bool down, const char* kstate) {
    if (!down) return 0;
    const bool shift = Held(kstate, OAPI_KEY_LSHIFT) || Held(kstate, OAPI_KEY_RSHIFT);
    const bool control = Held(kstate, OAPI_KEY_LCONTROL) || Held(kstate, OAPI_KEY_RCONTROL);
    const bool modifier = shift || control;
    switch (key) {
        case OAPI_KEY_1:
            if (control) return 0;
            return shift ? KeyPreviousAirlock() : KeyPreviousCrew();
        case OAPI_KEY_2:
            if (control) return 0;
            return shift ? KeyNextAirlock() : KeyNextCrew();
        case OAPI_KEY_E:
            return modifier ? 0 : KeyEva();
        case OAPI_KEY_S:
            return KeyHeadCount();
        case OAPI_KEY_K:
            return modifier ? 0 : KeyWheel();
        case OAPI_KEY_M:
            return modifier ? 0 : KeyEnrol();
        default:
            return 0;
    }
}
