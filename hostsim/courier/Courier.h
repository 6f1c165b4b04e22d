// The stand-in crew ship "Courier": a small crew-capable vessel of another maker, written from
// the crew add-on's shared conventions alone. It publishes the presence point "UMmu", keeps its
// roster in "UMMUCREW" scenario lines, sends the selected member to the ship docked at its port 0
// as a transfer vessel with the transfer handover file, and takes in transfer vessels addressed
// to it and crew vessels that stand in its airlock box. It keeps no record of members in flight:
// once sent, a member is the receiver's to take in. How carefully and how often it scans is the
// host's setting "courier".
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/Host.h"

namespace courier {

constexpr int kSeats = 8;                    // seats of the ship
constexpr std::size_t kNameChars = 25;       // characters of a member's name
constexpr std::size_t kFunctionChars = 4;    // characters of a member's function code
constexpr std::size_t kObjectNameSize = 95;  // room for another vessel's name
constexpr std::size_t kMessageSize = 128;    // the HUD line, terminator included
constexpr std::size_t kCrewValueSize = 64;   // a crew line's value, terminator included
// The longest addressee name that a transfer vessel's name carries whole: the name field of
// the crew add-on has room for 38 characters, five of them the prefix.
constexpr std::size_t kMaxAddresseeChars = 33;
constexpr int kNameSuffixLimit = 399;     // numbered names 1..399 when a name is taken
constexpr double kDryMass = 18000.0;      // kg, the ship without its crew
constexpr double kScanPeriod = 0.25;      // s of simulated time between boarding scans
constexpr double kSlowScanPeriod = 10.0;  // s, the same for a slow Courier
// The airlock box behind the front port, m, vessel frame: x min, x max, y min, y max, z min,
// z max. Its door is always open.
constexpr float kAirlockBox[6] = {-1.5f, 1.5f, -1.5f, 1.5f, 10.0f, 14.0f};

struct Member {
    char name[kNameChars + 1];
    char function[kFunctionChars + 1];
    std::int32_t age;     // years, 1..140
    std::int32_t pulse;   // 1..180
    std::int32_t weight;  // kg, 5..300
};

// A crew line's value "function-name-age-pulse-weight" read as the crew add-on reads it. False,
// with member unchanged, when a piece is missing, the name is empty or a figure is out of range.
bool ParseCrewValue(const char* value, Member& member);
// The crew line value of a member (spaces written as underscores); false when it does not fit.
bool FormatCrewValue(const Member& member, char (&value)[kCrewValueSize]);
// A member from a crew tag "function-name" (or "name"), underscores as blanks, with the given
// figures held to the ranges that a crew line brings back (age 1..140, pulse 1..180, weight
// 5..300 kg); false when the name is empty.
bool MemberFromTag(const char* tag, std::int32_t age, std::int32_t pulse, std::int32_t weight,
                   Member& member);

// A name kept to ASCII letters, digits and blanks, every other character a blank; false for an
// empty name.
bool SanitiseName(char* name);
// A function code kept to ASCII letters and digits, every other character written as '_', so
// that it stays one word of a crew line.
void SanitiseFunction(char* function);
// The sum of the members' weights, kg.
double CrewMass(const Member* members, int count);

class Courier : public VESSEL3 {
  public:
    Courier(OBJHANDLE hVessel, int flightmodel) : VESSEL3(hVessel, flightmodel) {}

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;

  private:
    // Roster (Roster.cpp). Every change republishes the free seats and sets the empty mass.
    bool AddMember(const Member& member);
    bool RemoveAt(int index);
    void ClearRoster();
    void RosterChanged();

    // Scenario lines (ScenarioLines.cpp).
    bool ParseCrewLine(const char* line);
    void SaveCrewLines(FILEHANDLE scn) const;

    // Presence point (PresencePoint.cpp).
    void PublishPresence();

    // Sending the selected member to the docked ship (Transfer.cpp): the HUD line says what
    // happened.
    void SendSelected();

    // The boarding scan (Boarding.cpp), as the host's setting "courier" makes it: careless
    // (the transfer file's record, whoever it names), careful (only a record whose figures the
    // transfer vessel's identity point carries) or slow (careless, every 10 s).
    enum class Care { kCareless, kCareful, kSlow };
    static Care ScanCare();
    void ScanForBoarders();
    bool TakeTransferVessel(OBJHANDLE v, const VESSEL& vi, DWORD parentPoints, bool careful);
    bool TakeCrewVessel(OBJHANDLE v, VESSEL& vi, DWORD parentPoints);

    // HUD line (Courier.cpp).
    void Post(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    Member members[kSeats] = {};
    int memberCount = 0;
    int selected = 0;                  // roster slot that E sends
    bool scenarioLinesSeen = false;    // the first line of a scenario block replaces the crew
    std::int32_t secondFigure = 1000;  // the presence point's second figure, 0 after a change
    ATTACHMENTHANDLE presencePoint = nullptr;
    double scanTimer = 0.0;  // s of simulated time towards the next boarding scan
    char message[kMessageSize] = {};
};

}  // namespace courier
