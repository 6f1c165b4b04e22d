// The Halvorn callbacks: each does its fixed steps in order and hands them to their owners.
#include "module/Halvorn.h"

Halvorn::Halvorn(OBJHANDLE hVessel, int flightmodel) : Ship(hVessel, flightmodel) {}

// Class setup: crew complement first, then physical model, engines, beacons, camera, mesh.
void Halvorn::clbkSetClassCaps(FILEHANDLE cfg) {
    (void)cfg;  // every value is fixed in the module
    SetUpCrewComplement();
    SetUpPhysicalModel();
    SetUpBeacons();
    SetUpCameraAndMesh();
}

// The host's standard vessel lines, then one crew line per member.
void Halvorn::clbkSaveState(FILEHANDLE scn) {
    VESSEL3::clbkSaveState(scn);
    (void)crewMovement.SaveToScenario(scn);  // 0 only when there is nothing to write
}

// Crew lines go to the crew manager, every other line to the host's standard parser.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the host's callback, as it is
void Halvorn::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (crewMovement.ParseScenarioLine(line) != RosterResult::kDone) {
            (void)ParseScenarioLineEx(line, status);
        }
    }
}

// Which key does what: the ship's keys.
int Halvorn::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    return ConsumeKey(key, down, kstate);
}

void Halvorn::clbkPostCreation() {
    ConnectSound();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the host's callback, as it is
void Halvorn::clbkPreStep(double simt, double simdt, double mjd) {
    (void)simt;
    (void)simdt;
    (void)mjd;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the host's callback, as it is
void Halvorn::clbkPostStep(double simt, double simdt, double mjd) {
    (void)simt;  // the wheel asks the host for the step length itself
    (void)simdt;
    (void)mjd;
    UpdateWheel();
    StepEnrolment();
    StepCrew();
    crew.ShowSetupNotice("Halvorn");
}

bool Halvorn::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    (void)VESSEL3::clbkDrawHUD(mode, hps, skp);  // the standard HUD first; result not needed
    DrawStatusLine(hps, skp);
    return true;
}
