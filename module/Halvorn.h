// The vessel class Halvorn: a switchboard that hands each host callback's steps to the
// subsystem that owns them.
#pragma once

#include <cstdint>

#include "crew/CrewManager.h"
#include "host/Host.h"

class Halvorn : public VESSEL3 {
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

    // Class setup (ClassSetup.cpp, CrewComplement.cpp, Beacons.cpp).
    void SetUpCrewComplement();
    void SetUpPhysicalModel();
    void SetUpBeacons();
    void SetUpCameraAndMesh();

    // Habitat wheel (Wheel.cpp).
    void SetUpWheelAnimation();
    void UpdateWheel();
    int KeyWheel();

    // Airlocks (Airlocks.cpp).
    void DefineSelectedAirlock();
    int KeyPreviousAirlock();
    int KeyNextAirlock();

    // Crew keys and notices (CrewKeys.cpp).
    int KeyPreviousCrew();
    int KeyNextCrew();
    int KeyEva();
    int KeyHeadCount();
    void StepCrew();

    // Enrolment dialog (Enrolment.cpp).
    int KeyEnrol();
    void StepEnrolment();
    static bool EnrolInputCallback(void* box, char* text, void* context);

    // Status line (StatusLine.cpp): posting replaces the whole line and sets the timer to 15.
    void PostStatus(const char* text);
    void PostStatusFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void DrawStatusLine(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) const;

    // Sound (Sound.cpp).
    void ConnectSound();
    void PlayWheelSound(int slot);

    // Fields, in declaration order.
    std::uint8_t enrolState = 0;  // enrolment dialog state, 0 = no dialog
    char enrolName[40] = {};      // texts typed into the dialog
    char enrolAge[40] = {};
    char enrolFunction[40] = {};
    std::int32_t airlockDoorState = 1;  // door state of every airlock definition: 1 open
    std::int32_t soundId = -1;          // identifier in the sound add-on, -1 none
    CrewManager crew;                   // the roster
    std::int32_t airlockIndex = 0;      // selected airlock, 0..23
    std::int32_t selectedSlot = 0;      // roster slot for EVA or transfer
    char messageText[256] = {};         // status line
    double messageTimer = 0.0;          // s; the line is drawn while above 0
};
