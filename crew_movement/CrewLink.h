// The crew-presence link of a vessel: the state behind its "UMmu" presence point and its
// boarding scan, one entry of the module-wide table crewLinks.
#pragma once

#include <cstdint>

#include "host/Host.h"

// The 104-byte identity record handed over through the handover files.
struct CrewHandoverRecord {
    char crewVesselName[40];  // "UMmu_" + crew tag, spaces kept, zero-terminated
    char meshName[40];        // crew vessel mesh (EVA file only)
    std::int32_t age;         // years
    std::int32_t pulse;
    std::int32_t evaParameter;
    std::int32_t weight;     // kg
    std::int32_t reserved1;  // written 0
    std::int32_t reserved2;  // written 0
};
static_assert(sizeof(CrewHandoverRecord) == 104, "the handover record is 104 bytes");

// Capacity of crewLinks.
constexpr int kCrewLinkCapacity = 100;
// Crew vessels a link remembers as having just left through its airlock: one per member.
constexpr int kRecentLeaverCapacity = 100;
// Transfers a vessel can have in flight at once, one per docking port.
constexpr int kSentTransferCapacity = 24;
// Room for a transfer vessel's name ("UMmuT" and at most 33 characters of the addressee's name,
// with a number suffix of at most 3 digits) and for the addressee's exact name.
constexpr int kTransferVesselNameSize = 48;
constexpr int kAddresseeNameSize = 95;

// A member in flight, as the sending vessel keeps it until the addressee has taken the member
// in: the transfer vessel that carries the member, the ship it is addressed to (its exact
// name, blanks and all), and the member as the roster held them. The member belongs to the
// transfer vessel; this is how the sender and the receiver know who is in it.
struct SentTransfer {
    std::int32_t used;                         // 1 while the member is in flight
    char vesselName[kTransferVesselNameSize];  // the transfer vessel
    char addressee[kAddresseeNameSize];        // the ship it was sent to, exactly
    OBJHANDLE vessel;                          // the transfer vessel once seen; null after a load
    std::int32_t seen;                         // 1 once the transfer vessel has been seen
    std::int32_t missingChecks;                // checks in a row that found no such vessel
    double waited;                             // s of simulated time since sent or loaded
    char name[40];                             // the member
    char function[8];
    std::int32_t age;  // years
    std::int32_t pulse;
    std::int32_t weight;  // kg
};

struct CrewLink {
    std::int32_t dockIndex;               // docking port for transfers (the selected airlock)
    OBJHANDLE pendingVessel;              // crew vessel found by the last scan
    VESSEL* vesselInterface;              // the owning vessel's interface (not owned)
    double scanTimer;                     // simulated seconds towards the next scan
    OBJHANDLE vesselHandle;               // the owning vessel
    ATTACHMENTHANDLE presenceAttachment;  // the "UMmu" point (not owned)
    std::int32_t publishedDoorState;      // 1 open, 0 closed
    float airlockBox[6];                  // x min, x max, y min, y max, z min, z max, m
    char boarderName[40];
    std::int32_t boarderAge;
    std::int32_t boarderPulse;
    std::int32_t boarderWeight;  // kg
    std::int32_t secondFigure;
    std::int32_t freeSeats;
    // Crew vessels that left on EVA through this airlock and have not been seen outside its
    // box since; the scan passes them over, so a member who has just left (inside the box) is
    // not taken straight back in.
    OBJHANDLE recentLeavers[kRecentLeaverCapacity];
    std::int32_t recentLeaverCount;
    // Members the vessel can still take aboard, set by ProcessStep before every scan; the scan
    // takes nothing while it is below 1.
    std::int32_t boardingRoom;
    // 1 while a crew manager holds this entry; entries of destroyed vessels are given back.
    std::int32_t inUse;
    // The members this vessel has sent and nobody has taken in yet.
    SentTransfer sentTransfers[kSentTransferCapacity];
    // What the latest transfer branch of SpawnCrewVessel made: the transfer vessel, its name and
    // the addressee's exact name, for the sender to file with the member.
    SentTransfer lastSent;
    // The sent transfer whose member the latest scan found (result 2): its link and slot, or
    // -1 when the member came with a record read from the transfer file.
    std::int32_t pendingSenderLink;
    std::int32_t pendingSenderSlot;
    double transferCheckTimer;  // s of simulated time towards the next check of sent transfers

    // Results.
    static constexpr int kInstalled = 1;
    static constexpr int kNotInstalled = -999;
    static constexpr int kRefused = -1;
    static constexpr int kPublished = 1;
    static constexpr int kNothingToRead = -1;  // DockedFreeSeats: no crew system to read

    // Whether point is another vessel's presence point: a point for children whose identifier
    // is exactly "UMmu" (case-sensitive, no longer or shorter identifier matches).
    static bool IsPresencePoint(const VESSEL& other, ATTACHMENTHANDLE point);
    // The free-seat figure that a presence point's rotation z carries, truncated toward zero.
    // NaN counts as no crew system (-1); values beyond the 32-bit range saturate.
    static int FreeSeatFigure(double published);

    // 1 when "modules\UMmu.dll" can be opened for reading, else -999. Not cached.
    static int CrewAddOnInstalled();
    // Resets the entry and binds it to the vessel: 1 linked, -1 no handle or no interface,
    // -999 crew add-on not installed.
    int InitLink(OBJHANDLE vesselHandle);
    // Creates or updates the presence point with the box and door: 1 published, -1 refused.
    int PublishAirlock(int door, float xMin, float xMax, float yMin, float yMax, float zMin,
                       float zMax);
    int PublishDoorState(int door);
    int PublishSecondFigure(int n);
    int PublishFreeSeats(int n);
    // 0 or 1; -1 when nothing is published.
    int PublishedDoorState() const;
    // Free-seat figure of the vessel docked at port dock (its first presence point), or -1
    // when there is none to read. Refuses while this vessel has published no point itself.
    int DockedFreeSeats(int dock) const;

    // Creates the crew vessel for an EVA (1) or the transfer vessel for a docked ship (2);
    // -1/-2 transfer refused, -3 no vessel interface, 3 the host created no vessel.
    int SpawnCrewVessel(const char* crewTag, int age, int evaParameter, int pulse, int weight,
                        const char* meshName, const VECTOR3& evaPosition,
                        const VECTOR3& evaRotation);
    // -3 no vessel; 0 nothing found or no scan due; 1 crew vessel in the airlock box;
    // 2 transfer vessel addressed to this vessel.
    int ScanForBoarders();
};

// A free slot of sentTransfers, or -1 when all are in use.
int FreeSentTransferSlot(const CrewLink& link);

// Module-wide tables of the crew movement.
extern CrewLink crewLinks[kCrewLinkCapacity];
extern CrewHandoverRecord handoverRecord;

// Turns the crew vessel h by the three angles (radians about x, y, z).
void OrientCrewVessel(const VECTOR3& angles, OBJHANDLE h);
// The matrix product A.B.
MATRIX3 MatrixProduct(const MATRIX3& A, const MATRIX3& B);
