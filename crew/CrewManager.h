// The crew roster of a vessel, compatible with the outside crew add-on: members, seats,
// readiness, mass bookkeeping, crew lines, identity profiles and the setup notice. The roster
// calls nothing above it: the crew movement (crew_movement/) acts on it, and learns of every
// roster change through the RosterObserver it sets.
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

// Room for a member's name, and for every text that carries one (a crew tag, a boarder's
// crew vessel name): 39 characters and the terminator.
constexpr std::size_t kNameFieldSize = 40;

struct CrewMember {
    char name[kNameFieldSize];  // at most 25 filled: ASCII letters, digits, spaces
    std::int32_t age;           // years, 1..140
    std::int32_t pulse;         // 1..180
    double weight;              // kg, 5..300, whole
    char function[8];           // at most 4 filled; may be empty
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

// A member's figures as they travel together between the roster, the crew lines, the handover
// records and the identity points: age (years), pulse and weight (kg, whole).
struct Figures {
    std::int32_t age;
    std::int32_t pulse;
    std::int32_t weight;
};
inline bool operator==(const Figures& a, const Figures& b) {
    return a.age == b.age && a.pulse == b.pulse && a.weight == b.weight;
}
inline bool operator!=(const Figures& a, const Figures& b) {
    return !(a == b);
}

// The value of a crew line, "function-name-age-pulse-weight" with blanks as "_", shared by the
// crew lines and the transit lines of the crew movement (ScenarioLines.cpp).
namespace crewlines {
constexpr std::size_t kCrewValueSize = 96;  // a written value holds at most 42 characters
bool IsBlank(char c);
// Whether line begins with item (ignoring case) followed by a blank or its end; rest is then
// set to the first character after the blanks that follow.
bool ItemIs(const char* line, const char* item, const char*& rest);
// Replaces every character from of a text by to (crew lines and vessel names carry blanks as
// underscores). Null allowed.
void ReplaceChar(char* text, char from, char to);
// Reads a crew line's value into m; false when a hyphen is missing, the name is empty or a
// figure is out of its range.
bool ReadCrewValue(const char* value, CrewMember& m);
// A crew line's value: function, hyphen, name, then "-age-pulse-weight", blanks as "_".
void BuildCrewValue(const char* function, const char* name, const Figures& figures,
                    char (&value)[kCrewValueSize]);
}  // namespace crewlines

// The bits of CrewManager::stateBits; a manager is ready when both are set, and only then.
constexpr std::uint32_t kStateInitialised = 1u;     // InitForVessel bound the roster
constexpr std::uint32_t kStateAirlockDefined = 2u;  // DefineAirlock published the airlock
constexpr std::uint32_t kStateReady = kStateInitialised | kStateAirlockDefined;

// Told of every roster change, so that what the vessel publishes of its roster (the free
// seats on its presence point) follows it. Set by the crew movement, which owns the point.
class RosterObserver {
  public:
    // The roster now leaves freeSeats seats free (seats minus members).
    virtual void RosterChanged(int freeSeats) = 0;

  protected:
    ~RosterObserver() = default;
};

// The result of each roster operation that either does what it is asked or refuses: adding
// and removing a member, setting the seats or the EVA placement, taking a scenario line; also
// of the airlock side's SelectDock and DefineAirlock and of a scenario save.
enum class RosterResult : int { kNotDone = 0, kDone = 1 };

class CrewManager {
  public:
    CrewManager() = default;
    // The crew movement keeps the manager's address (its link's owner, its observer): two
    // copies would share them.
    CrewManager(const CrewManager&) = delete;
    CrewManager& operator=(const CrewManager&) = delete;

    // Initialisation and setup notice.
    // Binds the roster to its vessel once the crew link is bound (InitForVessel): every member
    // and figure back to its start, identity profiles built on the library's first binding,
    // the setup notice started when the crew add-on is outdated; initialised, not yet ready.
    void InitRoster(OBJHANDLE handle);
    // The crew link was refused (noLinkLeft: every entry is held): the roster stays as it was,
    // and the setup notice runs to say so.
    void InitRefused(bool noLinkLeft);
    // The crew link was given back: the manager is no longer ready.
    void LinkReleased() { stateBits = 0; }
    // The crew movement published the airlock with door (1 open, 0 closed): with the roster
    // bound, the manager is now ready.
    void AirlockDefined(int door) {
        stateBits |= kStateAirlockDefined;
        doorState = door;
    }
    // The door state the presence point shows now (1 open, 0 closed, -1 nothing published).
    void NoteDoorState(int door) { doorState = door; }
    void ShowSetupNotice(const char* vesselName);
    static float ReadUmmuVersion();
    // Sets the observer told of every roster change (null: none).
    void SetObserver(RosterObserver* o) { observer = o; }

    // Roster operations.
    static void SanitiseName(char* text);
    // Makes a function code storable in a crew line: every hyphen, blank or control character
    // becomes an underscore (the line's pieces are split at hyphens and its value ends at a
    // blank). Null allowed.
    static void NormaliseFunction(char* text);
    RosterResult AddMember(const char* name, int age, int pulse, int weight, const char* function);
    RosterResult RemoveMember(const char* name);
    RosterResult SetSeatCount(int seats);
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
    // The member who came aboard last (by boarding, transfer or delivery), for the notice.
    void NoteArrival(const char* name);
    // The member who left last; ClearDeparture before a departure is tried, so that a refused
    // one names nobody.
    void NoteDeparture(const char* name);
    void ClearDeparture() { lastDepartureName[0] = '\0'; }
    RosterResult SetEvaPlacement(const VECTOR3& position, const VECTOR3& rotation);
    // Index of the first member whose name equals name ignoring ASCII case, or -1 (also for a
    // null or over-long name and an empty roster).
    int IndexOf(const char* name) const;
    // The free-seat figure: seats minus members.
    int FreeSeats() const { return seatCount - memberCount; }

    // Scenario lines.
    // Writes one crew line per member, or, with the crew features off, the crew and transit
    // lines kept as read (a transit line only when keepTransit, if given, takes its value);
    // returns the number written.
    int SaveCrewLines(FILEHANDLE scenario, bool (*keepTransit)(const char* value) = nullptr) const;
    RosterResult ParseScenarioLine(const char* line);
    // The first scenario line offered after initialisation (a crew line or not) empties the
    // roster, with its mass; later calls do nothing.
    void StartLoading();

    // Identity profiles.
    static void BuildIdentityProfiles();
    static void ChooseCrewMesh(const char* functionCode);

    bool IsReady() const { return stateBits == kStateReady; }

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
    double noticeDeadline = 0.0;  // host system time, s; 0 none, -1 finished
    std::int32_t versionOutdated = 0;
    std::int32_t noLinkLeft = 0;  // 1 when InitForVessel found every link table entry taken
    // Crew and transit lines read while the crew features were off, written back unchanged.
    FixedVector<KeptLine, kKeptLineCapacity> keptLines;

  private:
    // The one way a member comes aboard: the entry filled, the empty mass and crewMass grown by
    // the weight, the count raised and the roster published. The caller checked the room.
    void Enrol(const CrewMember& m);
    // Adds delta kilograms to the vessel's empty mass, while the manager accounts for it.
    void AdjustEmptyMass(double delta) const;
    void Publish() const;
    // Keeps a crew or transit line read while the crew features are off; false for any other.
    bool KeepLine(const char* line);

    RosterObserver* observer = nullptr;  // not owned
};

// Module-wide values of the crew subsystem.
extern float cachedUmmuVersion;
// 1 once the identity profiles have been built (the first successful InitForVessel).
extern std::int32_t identityProfilesBuilt;
// The scenario item of a member in flight, written by the sending vessel in its own block:
// "HALVORN_TRANSIT TRANSFER_VESSEL CREW_VALUE ADDRESSEE", CREW_VALUE as in a crew line and
// ADDRESSEE the exact name of the ship the member was sent to (the rest of the line).
constexpr const char* kTransitItem = "HALVORN_TRANSIT";
