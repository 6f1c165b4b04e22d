// The habitat wheel: one wheel motion shared by every Halvorn of the module. Each vessel's
// post-step advances the same module-wide values, so with n vessels the wheel is updated n
// times per simulation step.
#include <new>

#include "vessel/Ship.h"

namespace {

constexpr double kRatePerUpdate = 0.00001;  // turns per second, added or taken once per update
constexpr double kFullRate = 0.016;         // turns per second; spin-up adds while below it
constexpr double kStandingRate = 0.0;       // turns per second; spin-down takes while above it
constexpr double kSpinUp = 1.0;             // wheelMode while spinning up or running
constexpr double kSpinDown = 0.0;           // wheelMode while spinning down or standing

constexpr double kRadPerDegree = 3.14159265358979323846 / 180.0;
constexpr UINT kWheelMesh = 0;  // the vessel's only mesh
constexpr UINT kWheelGroupCount = 2;

// Module-wide wheel state, zero at module load and never saved.
std::uint32_t wheelAnim = 0;  // animation identifier of the most recently constructed vessel
double wheelState = 0.0;      // turns; one unit is one full turn
double wheelRate = 0.0;       // turns per simulated second
double wheelMode = kSpinDown;

// The mesh groups that turn, and the rotation the animation applies to them. The host keeps
// the record's address, so it lives as long as the module; it is built once, by the first
// vessel's set-up, in storage of the module.
UINT wheelGroups[kWheelGroupCount] = {34, 35};
alignas(MGROUP_ROTATE) unsigned char wheelRotationStorage[sizeof(MGROUP_ROTATE)];
MGROUP_ROTATE* wheelRotation = nullptr;

MGROUP_ROTATE* WheelRotation() {
    if (wheelRotation == nullptr) {
        const VECTOR3 reference = {0.0, -20.0, 0.0};  // m, vessel frame
        const VECTOR3 axis = {0.0, 0.0, -1.0};
        const float fullTurn = static_cast<float>(360.0 * kRadPerDegree);  // rad
        wheelRotation = new (wheelRotationStorage)
            MGROUP_ROTATE(kWheelMesh, wheelGroups, kWheelGroupCount, reference, axis, fullTurn);
    }
    return wheelRotation;
}

}  // namespace

// Gives this vessel the wheel animation. Every vessel's set-up overwrites wheelAnim; the wheel
// is each vessel's only animation.
void Ship::SetUpWheelAnimation() {
    MGROUP_ROTATE* rotation = WheelRotation();
    wheelAnim = CreateAnimation(0.0);
    (void)AddAnimationComponent(wheelAnim, 0.0, 1.0, rotation);  // the component is not kept
}

// Advances the shared wheel by one update: the rate moves one step first, then the state
// advances with the new rate. Spin-up restarts the state from 0 once it has reached 1 (the
// part above 1 is dropped); spin-down never wraps. Neither end of the rate is clamped.
void Ship::UpdateWheel() {
    if (wheelMode == kSpinUp) {
        if (wheelRate < kFullRate) wheelRate += kRatePerUpdate;
        wheelState = (wheelState < 1.0 ? wheelState : 0.0) + oapiGetSimStep() * wheelRate;
        (void)SetAnimation(wheelAnim, wheelState);  // the host shows what it can
    } else if (wheelMode == kSpinDown) {
        if (wheelRate > kStandingRate) wheelRate -= kRatePerUpdate;
        wheelState = wheelState + oapiGetSimStep() * wheelRate;
        (void)SetAnimation(wheelAnim, wheelState);
    }
}

// K: starts a standing or spinning-down wheel, or stops a spinning one, for every vessel of
// the class; the sound and the message belong to the vessel where K was pressed. Returns 1.
int Ship::KeyWheel() {
    if (wheelMode == kSpinDown) {
        wheelMode = kSpinUp;
        PlayWheelSound(kWheelStartSlot);
        PostStatus("Initiating Crew Module Rotation");
    } else if (wheelMode == kSpinUp) {
        wheelMode = kSpinDown;
        PlayWheelSound(kWheelStopSlot);
        PostStatus("Stopping Crew Module Rotation");
    }
    return 1;
}
