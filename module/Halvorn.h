// The vessel class Halvorn: a switchboard that hands each host callback's steps to the ship's
// subsystems (vessel/).
#pragma once

#include "host/Host.h"
#include "vessel/Ship.h"

class Halvorn : public Ship {
  public:
    Halvorn(OBJHANDLE hVessel, int flightmodel);

    // Host callbacks.
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;
};
