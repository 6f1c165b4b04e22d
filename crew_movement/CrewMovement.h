// The crew movement as the vessel uses it: CrewMovement binds a vessel's roster (crew/) to its
// crew-presence link and runs on both the operations by which members leave (EVA, transfer to
// a docked ship) and come aboard (boarding, arrival, bring-back), with the result of each. The
// link, the members in flight, the handover files and the crew vessel names behind them are the
// movement's own (crew_movement/Internal.h), which no other layer includes.
#pragma once

#include <cstdint>

#include "crew/CrewManager.h"
#include "host/Host.h"

// Room for the exact name of the ship a member in flight was sent to.
constexpr int kAddresseeNameSize = 95;

// The results of the crew movement's operations, one set per operation, each with the integer
// code of its contract.

// CrewAddOnInstalled.
enum class AddOnResult : int { kInstalled = 1, kNotInstalled = -999 };
// CrewLink::InitLink.
enum class LinkResult : int { kLinked = 1, kRefused = -1, kNotInstalled = -999 };
// PublishAirlock, PublishDoorState, PublishSecondFigure, PublishFreeSeats.
enum class PublishResult : int { kPublished = 1, kRefused = -1 };
// SpawnCrewVessel (and its transfer branch, SpawnTransferVessel).
enum class SpawnResult : int {
    kSpawnedEva = 1,                // an EVA crew vessel made
    kSpawnedTransfer = 2,           // a transfer vessel made
    kSpawnNothingMade = 3,          // no vessel made (see SpawnCrewVessel)
    kSpawnDockedNoCrewSystem = -1,  // the docked vessel shows no point
    kSpawnDockedDoorClosed = -2,    // it shows only closed ones
    kSpawnNoInterface = -3,         // no vessel interface to act through
    kSpawnDockedFull = -4,          // its open point shows no free seat
};
// ScanForBoarders.
enum class ScanResult : int {
    kScanNothing = 0,         // nothing found, or no scan due
    kScanCrewVessel = 1,      // a crew vessel in the airlock box
    kScanTransferVessel = 2,  // a transfer vessel addressed to this vessel
    kScanNoVessel = -3,       // the link has no vessel
};
// InitForVessel.
enum class InitResult : int {
    kInitDone = 1,
    kInitNoVessel = -1,    // null handle, or no vessel interface for it
    kInitNoLinkLeft = -2,  // every link table entry is taken
    kInitNoAddOn = -999,   // the crew add-on library is not installed
};
// EvaOrTransfer: only kTransferDone and kEvaDone change the roster.
enum class EvaResult : int {
    kTransferDone = 2,
    kEvaDone = 1,
    kNobodyAboard = 0,
    kAirlockClosed = -1,
    kDockedDoorClosed = -2,
    kDockedFull = -3,
    kNoSuchMember = -4,
    kDockedNoCrewSystem = -5,
    kNotReadyOrNotMade = -6,
};
// ProcessStep.
enum class StepResult : int {
    kNotReady = -1,
    kNoArrival = 0,
    kEnteredAirlock = 1,
    kArrivedByTransfer = 2,
};
// TendTransfers.
enum class TendResult : int {
    kNotReady = -1,
    kNoneCameBack = 0,
    kMemberCameBack = 1,
    kMemberDelivered = 2,
};
// SetDoorState.
enum class DoorResult : int { kNotReady = -1, kSet = 1 };

// A vessel's presence point and boarding scan, one entry of the module-wide link table
// (crew_movement/Internal.h).
struct CrewLink;

// A vessel's roster bound to its crew link: the operations by which members leave (EVA,
// transfer), come aboard (boarding, arrival, bring-back) and are kept in flight, and the
// airlock side of the roster that the link publishes. The movement holds the link; the roster
// learns nothing of it, but tells the movement of every change (RosterObserver), so that the
// free seats the link publishes follow the roster.
class CrewMovement final : public RosterObserver {
  public:
    explicit CrewMovement(CrewManager& roster);
    // Gives the link back (ReleaseLink).
    ~CrewMovement();
    // The movement names its own link table entry; two copies would hold the same one.
    CrewMovement(const CrewMovement&) = delete;
    CrewMovement& operator=(const CrewMovement&) = delete;

    // crewLinkIndex of a movement that holds no link table entry.
    static constexpr int kNoLink = -1;

    // Binds the roster to its vessel and its own link table entry (a movement that already
    // holds one keeps it; otherwise it takes the next free entry). Returns kInitDone, or one of
    // the refusals of InitResult; a refused movement holds no entry and the roster stays not ready.
    InitResult InitForVessel(OBJHANDLE vesselHandle);
    // Gives the link table entry back for another vessel; the roster is then not ready. Called
    // when the vessel is destroyed: members still in flight from it are handed over to another
    // ship of this library first.
    void ReleaseLink();

    // The airlock side of the roster, on the link.
    RosterResult SelectDock(int dock);
    DoorResult SetDoorState(int door);
    int RefreshDoorState();
    RosterResult DefineAirlock(int door, float xMin, float xMax, float yMin, float yMax, float zMin,
                               float zMax);

    // Sends the named member out.
    EvaResult EvaOrTransfer(const char* name);
    // Takes aboard what the scan found.
    StepResult ProcessStep();
    // Looks after the members this vessel has sent, or was handed by a sender that has gone (a
    // check at most once a step and at most every 0.25 s of simulated time): a transfer vessel
    // still waiting after 20 checks is deleted and its member brought aboard while a seat is
    // free; so is a member whose record was loaded without its vessel while the transfer file
    // still holds their record. Returns kMemberCameBack when a member came back
    // (LastReturnName, LastReturnAddressee), kMemberDelivered when the member was addressed to
    // this vessel and so has arrived (the roster's LastArrivalName), kNoneCameBack otherwise,
    // kNotReady when not ready.
    TendResult TendTransfers();
    const char* LastReturnName() const { return lastReturnName; }
    const char* LastReturnAddressee() const { return lastReturnAddressee; }

    // Scenario lines: the roster's crew lines, then one transit line per member this vessel has
    // sent and nobody has taken in yet. Returns 1; 0 when nothing was written or there is no
    // scenario.
    RosterResult SaveToScenario(FILEHANDLE scenario) const;
    // A transit line files its member in flight, whatever the seats; any other line goes to
    // the roster. 1 when the line was taken, 0 when it is for the host's parser.
    RosterResult ParseScenarioLine(const char* line);

    // The movement's own link table entry, or null when it holds none (InitForVessel refused).
    // A ready roster always has one.
    CrewLink* Link() const;

    // Publishes the free seats and the second figure 0 after a roster change; a link without a
    // presence point keeps neither, which is how the point starts.
    void RosterChanged(int freeSeats) override;

    CrewManager& crew;  // the roster (not owned)
    std::int32_t crewLinkIndex = kNoLink;
    // The member whom TendTransfers brought back, and the ship that did not take them.
    char lastReturnName[kNameFieldSize] = {};
    char lastReturnAddressee[kAddresseeNameSize] = {};

  private:
    // Binds the movement to its own link table entry (kept when it holds one, else the lowest
    // free one) and the vessel: kInitDone, kInitNoLinkLeft (nothing changed), or the link's
    // refusal (kInitNoVessel, kInitNoAddOn; a movement without an entry of its own then holds
    // none).
    InitResult BindLink(OBJHANDLE handle);
    // Writes one transit line per member this vessel has sent and nobody has taken in yet;
    // returns the number written.
    int SaveTransitLines(FILEHANDLE scenario) const;
    // Files the member in flight of a transit line's value (after the item): 1 taken, 0 when
    // the value is invalid or the vessel has as many members in flight as it can keep.
    RosterResult ParseTransitValue(const char* value);
};
