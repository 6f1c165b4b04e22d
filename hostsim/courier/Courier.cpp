// The Courier's entry points, its class setup and its callbacks: each callback hands its
// steps to the file that owns them.
#include "hostsim/courier/Courier.h"

#include <cstdarg>
#include <new>

#include "hostsim/addon/VesselModule.h"

namespace courier {

namespace {

// The ship's figures.
constexpr double kSize = 15.0;                          // m, mean radius
constexpr VECTOR3 kPmi = {9.0, 9.0, 4.0};               // m^2
constexpr VECTOR3 kCrossSections = {80.0, 80.0, 25.0};  // m^2
constexpr double kFuelMass = 4000.0;                    // kg
constexpr VECTOR3 kCameraOffset = {0.0, 1.5, 11.0};     // m, vessel frame

// The crew a new Courier carries when no scenario gives its crew.
struct DefaultMember {
    const char* function;
    const char* name;
    std::int32_t age;  // years
    std::int32_t pulse;
    std::int32_t weight;  // kg
};
constexpr DefaultMember kDefaultCrew[] = {
    {"Pilo", "Mira Kestane", 34, 68, 61},
    {"Eng", "Tomas Orrel", 45, 72, 80},
};
static_assert(sizeof kDefaultCrew / sizeof kDefaultCrew[0] <= kSeats,
              "the default crew fits the seats");

// The HUD line stands where the Halvorn draws its status line: x = 5, y = 15 * (H div 60).
constexpr int kLineX = 5;
constexpr int kLineRowHeight = 15;
constexpr int kLineRows = 60;

bool Held(const char* kstate, DWORD key) {
    return kstate != nullptr && KEYDOWN(kstate, key);
}

}  // namespace

// Size, masses, fuel, camera; then the default crew, and the presence point with the crew's
// free seats.
void Courier::clbkSetClassCaps(FILEHANDLE cfg) {
    (void)cfg;  // the host reads the dock list; every other figure is fixed here
    SetSize(kSize);
    SetPMI(kPmi);
    SetCrossSections(kCrossSections);
    (void)CreatePropellantResource(kFuelMass);
    SetCameraOffset(kCameraOffset);
    for (const DefaultMember& d : kDefaultCrew) {
        Member m = {};
        text::Copy(m.name, d.name);
        text::Copy(m.function, d.function);
        m.age = d.age;
        m.pulse = d.pulse;
        m.weight = d.weight;
        members[memberCount++] = m;
    }
    SetEmptyMass(kDryMass + CrewMass(members, memberCount));
    // The first scan comes within one scan period; ships of the class scan at different moments.
    scanTimer = oapiRand() * kScanPeriod;
    PublishPresence();
}

// The host's lines, then one crew line per member.
void Courier::clbkSaveState(FILEHANDLE scn) {
    VESSEL3::clbkSaveState(scn);
    SaveCrewLines(scn);
}

// Crew lines restore the roster (the block's first line replaces the default crew); every
// other line goes to the host's parser.
void Courier::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (line == nullptr) continue;
        if (!ParseCrewLine(line)) (void)ParseScenarioLineEx(line, status);
    }
}

void Courier::clbkPostStep(double simt, double simdt, double mjd) {
    (void)simt;
    (void)simdt;
    (void)mjd;
    ScanForBoarders();
}

// 1 and 2 select the previous and the next member, E sends the selected one to the ship docked
// at port 0. Keys held with Shift or Control are left to the host.
int Courier::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    if (!down) return 0;
    if (Held(kstate, OAPI_KEY_LSHIFT) || Held(kstate, OAPI_KEY_RSHIFT) ||
        Held(kstate, OAPI_KEY_LCONTROL) || Held(kstate, OAPI_KEY_RCONTROL)) {
        return 0;
    }
    switch (key) {
        case OAPI_KEY_1:
        case OAPI_KEY_2:
            if (memberCount == 0) {
                Post("Courier: nobody aboard");
                return 1;
            }
            if (key == OAPI_KEY_1 && selected > 0) --selected;
            if (key == OAPI_KEY_2 && selected < memberCount - 1) ++selected;
            Post("Courier: %s %s aged %d selected", members[selected].function,
                 members[selected].name, static_cast<int>(members[selected].age));
            return 1;
        case OAPI_KEY_E:
            SendSelected();
            return 1;
        default:
            return 0;
    }
}

// The host's HUD, then the latest event.
bool Courier::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    const bool drawn = VESSEL3::clbkDrawHUD(mode, hps, skp);
    if (hps == nullptr || skp == nullptr || message[0] == '\0') return drawn;
    const int length = static_cast<int>(text::BoundedLength(message, sizeof message));
    (void)skp->Text(kLineX, kLineRowHeight * (hps->H / kLineRows), message, length);
    return true;
}

// Replaces the HUD line, cutting a text that does not fit; a formatting error posts nothing.
void Courier::Post(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    text::FormatList(message, format, args);
    va_end(args);
}

}  // namespace courier

HOSTSIM_VESSEL_MODULE(courier::Courier, "Mar 02 2012", 20100830)
