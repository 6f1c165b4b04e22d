// The crew roster of a vessel, compatible with the outside crew add-on: members, seats,
// readiness, mass bookkeeping, scenario lines, identity profiles, and the crew movement
// operations (EVA, transfer, boarding) that act on it. The crew movement (crew_movement/)
// implements those operations and the crew link that the manager holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crew/FixedVector.h"
#include "host/Host.h"

constexpr int kCrewCapacity = 100;     // members per vessel
constexpr int kProfileCapacity = 255;  // identity profiles
// Crew managers that can be ready at once: each holds one entry of the crew movement's table
// of crew links.
constexpr int kCrewLinkCapacity = 100;
// Members a vessel can have in flight at once, one per docking port.
constexpr int kSentTransferCapacity = 24;
// Room for the exact name of the ship a member in flight was sent to.
constexpr int kAddresseeNameSize = 95;

struct CrewLink;  // crew_movement/CrewMovement.h

// What a stored member may hold. The scenario reader accepts exactly these, so every member
// that the roster holds comes back from a saved scenario.
constexpr int kMemberNameChars = 25;     // characters of a name
constexpr int kMemberFunctionChars = 4;  // characters of a function code
constexpr int kMinAge = 1;               // years
constexpr int kMaxAge = 140;
constexpr int kMinPulse = 1;
constexpr int kMaxPulse = 180;
constexpr int kMinWeight = 5;  // kg
constexpr int kMaxWeight = 300;

struct CrewMember {
    char name[40];       // at most 25 filled: ASCII letters, digits, spaces
    std::int32_t age;    // years, 1..140
    std::int32_t pulse;  // 1..180
    double weight;       // kg, 5..300, whole
    char function[8];    // at most 4 filled; may be empty
};

struct IdentityProfile {
    char code[5];   // function code, at most 4
    char word[25];  // function in full, at most 24
    char mesh[25];  // crew vessel mesh, at most 23; empty ends the table
};

extern IdentityProfile identityProfiles[kProfileCapacity];
extern std::int32_t profileCount;
extern char crewMeshText[200];

// Characters of a crew line's value that the scenario reader takes (the run of non-blank
// characters after the item); whatever follows on the line is ignored.
constexpr int kCrewLineValueChars = 399;

// Scenario lines a manager whose crew features are off keeps as read, to write them back: the
// item as written ("UMMUCREW" or the transit item, in the letter case of the line) and the rest
// of the line after the blanks, as much of it as the reader takes of a crew line's value, so
// that a kept line read back with the crew features on gives the same member.
constexpr int kKeptLineCapacity = kCrewCapacity + kSentTransferCapacity;
constexpr int kKeptItemSize = 16;                        // the item, at most 15 characters
constexpr int kKeptValueSize = kCrewLineValueChars + 1;  // the rest, at most 399 characters
struct KeptLine {
    char item[kKeptItemSize];
    char value[kKeptValueSize];
};
static_assert(kKeptValueSize == kCrewLineValueChars + 1,
              "a kept line holds every character of a value that the reader takes");
// The kept lines live in every vessel object: they must not make it grow without notice.
static_assert(sizeof(KeptLine) * kKeptLineCapacity <= std::size_t{64} * 1024,
              "the kept lines of a vessel fit in 64 KiB");

// The value of a crew line, "function-name-age-pulse-weight" with blanks as "_", shared by the
// crew lines and the transit lines of the crew movement (ScenarioLines.cpp).
namespace crewlines {
constexpr std::size_t kCrewValueSize = 96;  // a written value holds at most 42 characters
bool IsBlank(char c);
// Replaces every character from of a text by to (crew lines and vessel names carry blanks as
// underscores). Null allowed.
void ReplaceChar(char* text, char from, char to);
// Reads a crew line's value into m; false when a hyphen is missing, the name is empty or a
// figure is out of its range.
bool ReadCrewValue(const char* value, CrewMember& m);
// A crew line's value: function, hyphen, name, then "-age-pulse-weight", blanks as "_".
void BuildCrewValue(const char* function, const char* name, int age, int pulse, int weight,
                    char (&value)[kCrewValueSize]);
}  // namespace crewlines

class CrewManager {
  public:
    CrewManager() = default;
    // Gives the manager's crewLinks entry back (ReleaseLink).
    ~CrewManager();
    // A manager names its own crewLinks entry; two copies would hold the same one.
    CrewManager(const CrewManager&) = delete;
    CrewManager& operator=(const CrewManager&) = delete;

    // EvaOrTransfer results.
    static constexpr int kTransferDone = 2;
    static constexpr int kEvaDone = 1;
    static constexpr int kNobodyAboard = 0;
    static constexpr int kAirlockClosed = -1;
    static constexpr int kDockedDoorClosed = -2;
    static constexpr int kDockedFull = -3;
    static constexpr int kNoSuchMember = -4;
    static constexpr int kDockedNoCrewSystem = -5;
    static constexpr int kNotReadyOrNotMade = -6;
    // Results of the operations that either do what they are asked or refuse (roster, seats,
    // airlock, scenario lines).
    static constexpr int kDone = 1;
    static constexpr int kNotDone = 0;
    // ProcessStep results.
    static constexpr int kNotReady = -1;
    static constexpr int kNoArrival = 0;
    static constexpr int kEnteredAirlock = 1;
    static constexpr int kArrivedByTransfer = 2;
    // InitForVessel results.
    static constexpr int kInitDone = 1;
    static constexpr int kInitNoVessel = -1;    // null handle, or no vessel interface for it
    static constexpr int kInitNoLinkLeft = -2;  // every crewLinks entry is taken
    static constexpr int kInitNoAddOn = -999;   // the crew add-on library is not installed
    // crewLinkIndex of a manager that holds no crewLinks entry.
    static constexpr int kNoLink = -1;

    // Initialisation and setup notice.
    // Binds the manager to its vessel and its own crewLinks entry (a manager that already
    // holds one keeps it; otherwise it takes the next free entry). Returns kInitDone, or one of
    // the refusals above; a refused manager holds no entry and stays not ready.
    int InitForVessel(OBJHANDLE vesselHandle);
    void ShowSetupNotice(const char* vesselName);
    // Gives the crewLinks entry back for another vessel; the manager is then not ready. Called
    // when the vessel is destroyed: members still in flight from it are handed over to another
    // ship of this library first.
    void ReleaseLink();
    static float ReadUmmuVersion();

    // Roster operations.
    static void SanitiseName(char* text);
    // Makes a function code storable in a crew line: every hyphen, blank or control character
    // becomes an underscore (the line's pieces are split at hyphens and its value ends at a
    // blank). Null allowed.
    static void NormaliseFunction(char* text);
    int AddMember(const char* name, int age, int pulse, int weight, const char* function);
    int RemoveMember(const char* name);
    int SetSeatCount(int seats);
    int CrewCount() const;
    // Members the roster can still take: the seats (never more than the roster's capacity)
    // minus the members aboard.
    int RoomAboard() const;
    const char* NameAt(int index) const;
    int AgeAt(int index) const;
    const char* FunctionAt(int index) const;
    int AgeOf(const char* name) const;
    const char* FunctionOf(const char* name) const;
    const char* LastArrivalName() const;
    const char* LastDepartureName() const;
    int SelectDock(int dock);
    int SetDoorState(int door);
    int RefreshDoorState();
    int DefineAirlock(int door, float xMin, float xMax, float yMin, float yMax, float zMin,
                      float zMax);
    int SetEvaPlacement(const VECTOR3& position, const VECTOR3& rotation);
    // Index of the first member whose name equals name ignoring ASCII case, or -1 (also for a
    // null or over-long name and an empty roster).
    int IndexOf(const char* name) const;

    // Scenario lines.
    int SaveToScenario(FILEHANDLE scenario) const;
    int ParseScenarioLine(const char* line);

    // Identity profiles.
    static void BuildIdentityProfiles();
    static void ChooseCrewMesh(const char* functionCode);

    // Crew movement.
    int EvaOrTransfer(const char* name);
    int ProcessStep();
    // Looks after the members this vessel has sent, or was handed by a sender that has gone (a
    // check at most once a step and at most every 0.25 s of simulated time): a transfer vessel
    // still waiting after 20 checks is deleted and its member brought aboard while a seat is
    // free; so is a member whose record was loaded without its vessel while the transfer file
    // still holds their record. Returns 1 when a member came back (LastReturnName, LastReturnAddressee), 2 when the
    // member was addressed to this vessel and so has arrived (LastArrivalName), 0 otherwise, -1
    // not ready.
    int TendTransfers();
    static constexpr int kMemberCameBack = 1;
    static constexpr int kMemberDelivered = 2;
    static constexpr int kNoneCameBack = 0;
    const char* LastReturnName() const { return lastReturnName; }
    const char* LastReturnAddressee() const { return lastReturnAddressee; }

    bool IsReady() const { return stateBits == 3; }
    // The manager's own crewLinks entry, or null when it holds none (InitForVessel refused).
    // A ready manager always holds one.
    CrewLink* Link() const;

    // The manager's side of its crew link, implemented by the crew movement.
    // Binds the manager to its own crewLinks entry (kept when it holds one, else the lowest
    // free one) and the vessel: kInitDone, kInitNoLinkLeft (nothing changed), or the link's
    // refusal (kInitNoVessel, kInitNoAddOn; a manager without an entry of its own then holds
    // none).
    int BindLink(OBJHANDLE handle);
    // Publishes the free seats and the second figure 0 after a roster change; a link without a
    // presence point keeps neither, which is how the point starts.
    void PublishRoster() const;
    // Publishes n free seats alone, on the same terms.
    void PublishFreeSeats(int n) const;
    // Writes one transit line per member this vessel has sent and nobody has taken in yet;
    // returns the number written.
    int SaveTransitLines(FILEHANDLE scenario) const;
    // Files the member in flight of a transit line's value (after the item): 1 taken, 0 when
    // the value is invalid or the vessel has as many members in flight as it can keep.
    int ParseTransitValue(const char* value);

    // The record, in field order.
    CrewMember members[kCrewCapacity] = {};
    std::uint32_t stateBits = 0;
    std::int32_t memberCount = 0;
    std::int32_t seatCount = 0;
    double crewMass = 0.0;
    std::int32_t crewLinesLoaded = 0;
    std::int32_t massAccounting = 0;
    std::int32_t doorState = 0;
    std::int32_t evaParameter = 0;
    VECTOR3 evaPosition = {0.0, 0.0, 0.0};
    VECTOR3 evaRotation = {0.0, 0.0, 0.0};
    char emptyText[1] = {};
    char lastDepartureName[50] = {};
    char lastArrivalName[50] = {};
    OBJHANDLE vesselHandle = nullptr;
    std::int32_t crewLinkIndex = kNoLink;
    double noticeDeadline = 0.0;  // host system time, s; 0 none, -1 finished
    std::int32_t versionOutdated = 0;
    std::int32_t noLinkLeft = 0;  // 1 when InitForVessel found every crewLinks entry taken
    // The member whom TendTransfers brought back, and the ship that did not take them.
    char lastReturnName[40] = {};
    char lastReturnAddressee[kAddresseeNameSize] = {};
    // Crew and transit lines read while the crew features were off, written back unchanged.
    FixedVector<KeptLine, kKeptLineCapacity> keptLines;
};

// Module-wide values of the crew subsystem.
extern float cachedUmmuVersion;
// 1 once the identity profiles have been built (the first successful InitForVessel).
extern std::int32_t identityProfilesBuilt;
// The scenario item of a member in flight, written by the sending vessel in its own block:
// "HALVORN_TRANSIT TRANSFER_VESSEL CREW_VALUE ADDRESSEE", CREW_VALUE as in a crew line and
// ADDRESSEE the exact name of the ship the member was sent to (the rest of the line).
constexpr const char* kTransitItem = "HALVORN_TRANSIT";
