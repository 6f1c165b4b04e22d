// The ship's subsystems: class setup, beacons, wheel, airlocks, keys, crew notices, enrolment,
// status line and sound, each in the file named after it. The vessel class (module/) derives
// from Ship and hands each step of its host callbacks to one of these.
#pragma once

#include <cstdint>

#include "crew/CrewManager.h"
#include "crew_movement/CrewMovement.h"
#include "host/Host.h"

// Wave slots of the wheel sounds in the sound add-on.
constexpr int kWheelStartSlot = 1;
constexpr int kWheelStopSlot = 2;

// States of the enrolment dialog (Enrolment.cpp).
constexpr std::uint8_t kNoDialog = 0;
// Room for each text typed into the enrolment dialog.
constexpr std::size_t kEnrolFieldSize = 40;

class Ship : public VESSEL3 {
  public:
    Ship(OBJHANDLE hVessel, int flightmodel);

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

    // Keys (Keys.cpp): which key, with which modifiers held, does what. 1 when the key was
    // consumed, 0 when the host handles it.
    int ConsumeKey(DWORD key, bool down, const char* kstate);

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
    std::uint8_t enrolState = kNoDialog;   // enrolment dialog state
    char enrolName[kEnrolFieldSize] = {};  // texts typed into the dialog
    char enrolAge[kEnrolFieldSize] = {};
    char enrolFunction[kEnrolFieldSize] = {};
    std::int32_t airlockDoorState = 1;  // door state of every airlock definition: 1 open
    std::int32_t soundId = -1;          // identifier in the sound add-on, -1 none
    CrewManager crew;                   // the roster
    CrewMovement crewMovement;          // the roster bound to its crew link
    std::int32_t airlockIndex = 0;      // selected airlock, 0..23
    std::int32_t selectedSlot = 0;      // roster slot for EVA or transfer
    char messageText[256] = {};         // status line
    double messageTimer = 0.0;          // s; the line is drawn while above 0
};
