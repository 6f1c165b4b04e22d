// The crew block of class setup: bind the crew manager, define airlock 0, 100 seats, the
// default crew of four and the welcome text.
#include "vessel/Ship.h"

namespace {

constexpr int kSeats = 100;

struct DefaultMember {
    const char* name;
    int age;  // years
    int pulse;
    int weight;            // kg
    const char* function;  // null: no function code
};

// Their weights add up to 219 kg, which the vessel's empty mass of 1e8 kg includes.
constexpr DefaultMember kDefaultCrew[] = {
    {"Oren Thale", 41, 65, 74, "Capt"},
    {"Ensign Vasko", 27, 67, 55, nullptr},
    {"Doctor Lissen", 36, 70, 45, "Doc"},
    {"Lieutenant Dorran", 39, 70, 45, nullptr},
};

constexpr const char* kWelcomeText =
    "Welcome aboard! E=EVA   1,2=Previous/Next Crew Member   Shift+1,2=Previous/Next Airlock"
    "   S=info   M=add crew   K=Start/Stop Crew Hab Wheel Rotation";

}  // namespace

// The order makes the crew appear: seats and members are taken only by a ready manager, and
// the manager is ready once it is initialised and an airlock is defined. A manager that cannot
// be made ready leaves the vessel without crew; its setup notice tells the user.
void Ship::SetUpCrewComplement() {
    (void)crewMovement.InitForVessel(GetHandle());  // the setup notice reports a failure
    airlockIndex = 0;
    DefineSelectedAirlock();
    (void)crew.SetSeatCount(kSeats);  // refused only when the manager is not ready
    for (const DefaultMember& m : kDefaultCrew) {
        (void)crew.AddMember(m.name, m.age, m.pulse, m.weight, m.function);
    }
    selectedSlot = 0;
    PostStatus(kWelcomeText);
    enrolState = kNoDialog;
}
