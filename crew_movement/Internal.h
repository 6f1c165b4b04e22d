// The inside of the crew movement, for crew_movement/ alone (the layer check refuses it to
// every other folder): the crew-presence link of a vessel (its "UMmu" presence point and its
// boarding scan, one entry of the module-wide link table), the handover record's files,
// crew vessel names and the members in flight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "crew/CrewManager.h"
#include "crew_movement/CrewMovement.h"
#include "host/HandoverRecord.h"
#include "host/Host.h"

// The 104-byte identity record handed over through the handover files, in the one layout of
// host/HandoverRecord.h.
using CrewHandoverRecord = crewaddon::HandoverFields;
static_assert(sizeof(CrewHandoverRecord) == crewaddon::kHandoverRecordBytes,
              "the handover record is 104 bytes");
static_assert(kNameFieldSize >= crewaddon::kHandoverTextBytes,
              "a name field holds a handover record's crew vessel name whole");
// The figures a handover record carries.
inline Figures FiguresOf(const CrewHandoverRecord& record) {
    return {record.age, record.pulse, record.weight};
}

// Lengths of the crew add-on's name prefixes, from the prefixes themselves.
constexpr std::size_t kCrewClassPrefixChars =
    std::char_traits<char>::length(crewaddon::kCrewClassPrefix);
constexpr std::size_t kEvaNamePrefixChars =
    std::char_traits<char>::length(crewaddon::kEvaNamePrefix);
constexpr std::size_t kTransferNamePrefixChars =
    std::char_traits<char>::length(crewaddon::kTransferNamePrefix);
static_assert(kTransferNamePrefixChars == kEvaNamePrefixChars,
              "crew and transfer vessel names carry prefixes of one length");

// Crew vessels a link remembers as having just left through its airlock: one per member.
constexpr int kRecentLeaverCapacity = kCrewCapacity;
// Room for a crew or transfer vessel's name: the 5-character prefix, at most 33 characters of
// crew tag or docked vessel name, and a number suffix of at most 3 digits.
constexpr int kCrewVesselNameSize = 48;

// A member in flight, as a ship of this library keeps them: the transfer vessel that carries
// the member, the ship it is addressed to (its exact name, blanks and all), the member as the
// roster held them, and the ship that keeps the record. The record only names the member: the
// member belongs to the transfer vessel, and whoever deletes that vessel (the addressee taking
// them in, or the keeper bringing them back) enrols them.
struct SentTransfer {
    char vesselName[kCrewVesselNameSize];  // the transfer vessel
    char addressee[kAddresseeNameSize];    // the ship it was sent to, exactly
    OBJHANDLE vessel;                      // the transfer vessel once tied; null after a load
    std::int32_t missingChecks;            // checks in a row that found no such vessel
    std::int32_t checks;                   // checks that found the vessel waiting, since sent
    double waited;                         // s of simulated time those checks covered
    std::int32_t keeper;                   // link table entry of the ship that keeps the record
    char name[kNameFieldSize];             // the member
    char function[8];
    Figures figures;
};
// No ship of this library to keep a record (the last one is going).
constexpr std::int32_t kNoKeeper = -1;
// Records of members in flight, module-wide: as many as every ship can have in flight at once.
constexpr int kTransitRecordCapacity = kCrewLinkCapacity * kSentTransferCapacity;

struct CrewLink {
    std::int32_t dockIndex;               // docking port for transfers (the selected airlock)
    OBJHANDLE pendingVessel;              // crew vessel found by the last scan
    VESSEL* vesselInterface;              // the owning vessel's interface (not owned)
    double scanTimer;                     // simulated seconds towards the next scan
    OBJHANDLE vesselHandle;               // the owning vessel
    ATTACHMENTHANDLE presenceAttachment;  // the "UMmu" point (not owned)
    std::int32_t publishedDoorState;      // 1 open, 0 closed
    float airlockBox[6];                  // x min, x max, y min, y max, z min, z max, m
    char boarderName[kNameFieldSize];     // a crew vessel name, as a handover record holds it
    Figures boarderFigures;
    std::int32_t secondFigure;
    std::int32_t freeSeats;
    // Crew vessels that left on EVA through this airlock and have not been seen outside its
    // box since; the scan passes them over, so a member who has just left (inside the box) is
    // not taken straight back in.
    FixedVector<OBJHANDLE, kRecentLeaverCapacity> recentLeavers;
    // Members the vessel can still take aboard, set by ProcessStep before every scan; the scan
    // takes nothing while it is below 1.
    std::int32_t boardingRoom;
    // 1 while a crew manager holds this entry; entries of destroyed vessels are given back.
    std::int32_t inUse;
    // The manager that holds this entry (not owned), whose roster a member delivered to this
    // vessel on another ship's behalf joins.
    CrewManager* owner;
    // The record (its index in transitRecords) of the member whom the latest scan found in a
    // transfer vessel (kScanTransferVessel), or -1 when the member came with a record read from
    // the transfer file. Read by ProcessStep in the same call.
    std::int32_t pendingRecord;
    double transferCheckTimer;  // s of simulated time towards the next check of kept records

    static constexpr int kNothingToRead = -1;  // DockedFreeSeats: no crew system to read

    // Whether point is another vessel's presence point: a point for children whose identifier
    // is exactly "UMmu" (case-sensitive, no longer or shorter identifier matches).
    static bool IsPresencePoint(const VESSEL& other, ATTACHMENTHANDLE point);
    // The free-seat figure that a presence point's rotation z carries, truncated toward zero.
    // NaN counts as no crew system (-1); values beyond the 32-bit range saturate.
    static int FreeSeatFigure(double published);

    // 1 when "modules\UMmu.dll" can be opened for reading, else -999. Not cached.
    static AddOnResult CrewAddOnInstalled();
    // Resets the entry and binds it to the vessel: 1 linked, -1 no handle or no interface,
    // -999 crew add-on not installed.
    LinkResult InitLink(OBJHANDLE vesselHandle);
    // Creates or updates the presence point with the box and door: 1 published, -1 refused.
    PublishResult PublishAirlock(int door, float xMin, float xMax, float yMin, float yMax,
                                 float zMin, float zMax);
    PublishResult PublishDoorState(int door);
    PublishResult PublishSecondFigure(int n);
    PublishResult PublishFreeSeats(int n);
    // 0 or 1; -1 when nothing is published.
    int PublishedDoorState() const;
    // Free-seat figure of the vessel docked at port dock (its first presence point), or -1
    // when there is none to read. Refuses while this vessel has published no point itself.
    int DockedFreeSeats(int dock) const;

    // Creates the crew vessel for an EVA or the transfer vessel for a docked ship; one of the
    // SpawnResult codes.
    SpawnResult SpawnCrewVessel(const char* crewTag, int age, int evaParameter, int pulse,
                                int weight, const char* meshName, const VECTOR3& evaPosition,
                                const VECTOR3& evaRotation);
    ScanResult ScanForBoarders();
};

// The module-wide link table (LinkTable.cpp): one entry per bound vessel, held by its
// CrewMovement (crewLinkIndex). The other files reach the entries only through these.
namespace links {

// The entry of index, or null when index is not one of the table's.
CrewLink* At(int index);
// The index of an entry of the table.
int IndexOf(const CrewLink& link);
// The lowest entry that no movement holds, or kCrewLinkCapacity when all are held.
std::int32_t FirstFree();
// Whether the entry is held by a ship that keeps members in flight: a bound manager's entry with
// its vessel (such a manager is ready from its class setup on).
bool Keeper(const CrewLink& link);
// Whether the entry's ship is still in the host's vessel list. A ship that is deleted and waits
// to be destroyed (or one the host does not answer for) still keeps what it is given: it hands
// it on in turn when it goes.
bool Live(const CrewLink& link);
// Whether the entry's vessel bears exactly name; the entry must have its vessel (Keeper).
bool NamedAs(const CrewLink& link, const char* name);
// The live ship of this library named name that can take members in, or null: a receiver that
// finds its members by their records, not by the transfer file.
CrewLink* ReceiverNamed(const char* name);
// The ship that takes over a record addressed to addressee from the ship of entry leaving (-1:
// none, as for a ship with its crew features off): the addressee while it is in the host's
// list, else another ship in the list, else a ship that is going too (the addressee first).
// kNoKeeper when no other ship of this library keeps records.
std::int32_t Successor(int leaving, const char* addressee);
// The first entry, in index order, of a live ship that keeps records, or kNoKeeper.
std::int32_t FirstLiveKeeper();
// Whether v has just left through the airlock of another vessel than self's that still exists
// and has not yet seen it outside its box: docked ships' boxes may overlap, and a member who has
// just left one ship is not to be taken in by the other at once either.
bool LeftThroughAnotherAirlock(const CrewLink& self, OBJHANDLE v);

}  // namespace links

// Module-wide tables of the crew movement.
// Every member in flight that a ship of this library sent or took over, in the order filed.
extern FixedVector<SentTransfer, kTransitRecordCapacity> transitRecords;
// The link table entry that the next movement without one takes; kCrewLinkCapacity when every
// entry is held (LinkBinding.cpp).
extern std::int32_t nextLinkIndex;

// A member's crew tag, as crew vessel names carry it after their prefix: "function-name", or
// the name alone without a function; function cut to 4 characters, name to 25 (VesselNames.cpp).
void CrewTag(const char* function, const char* name, char (&tag)[kNameFieldSize]);
// The crew vessel name of the member with that crew tag, as an EVA crew vessel is named before
// its blanks become underscores and as every handover record names the member: "UMmu_" and the
// tag. Cut to the field of nameSize bytes (VesselNames.cpp).
void CrewVesselName(const char* crewTag, char* name, std::size_t nameSize);
template <std::size_t N>
void CrewVesselName(const char* crewTag, char (&name)[N]) {
    CrewVesselName(crewTag, name, N);
}
// The same from the member's function code and name.
template <std::size_t N>
void CrewVesselName(const char* function, const char* memberName, char (&name)[N]) {
    char tag[kNameFieldSize];
    CrewTag(function, memberName, tag);
    CrewVesselName(tag, name, N);
}

// Turns the crew vessel h by the three angles (radians about x, y, z) (Eva.cpp).
void OrientCrewVessel(const VECTOR3& angles, OBJHANDLE h);
// The matrix product A.B.
MATRIX3 MatrixProduct(const MATRIX3& A, const MATRIX3& B);

// The handover files (HandoverFiles.cpp): the record of a departing member, written where the
// crew vessel made for them reads it.
namespace handover {

// The record of a departing member: the crew vessel name and mesh (empty: none) cut to their
// fields, age (years), pulse, EVA parameter and weight (kg) as given, both reserved figures 0.
CrewHandoverRecord DepartureRecord(const char* crewVesselName, const char* meshName,
                                   const Figures& figures, int evaParameter);
// Writes the record to a handover file (created, or emptied when present). True only when all
// 104 bytes were written, flushed and the file closed without error; on any failure the file
// is deleted again, so no partial record is left for a receiver to read.
bool WriteFile(const char* path, const CrewHandoverRecord& record);
// Reads a whole record from a handover file. Both texts are cut to 39 characters and
// terminated, so a record whose texts lack a terminator still reads as two bounded texts.
// False when the file cannot be opened or holds fewer than 104 bytes; the record is then left
// unchanged.
bool ReadFile(const char* path, CrewHandoverRecord& record);
// Whether a file is there (a listing of its folder shows it), whether or not it can be read.
bool Present(const char* path);
// Deletes the transfer handover file when it holds the record of the given member (crew tag
// and figures), so that a transfer taken in another way leaves no stale record behind; a file
// written for another member is left alone.
void DeleteTransferFileOf(const char* crewTag, const Figures& figures);

}  // namespace handover

// Crew and transfer vessel names (VesselNames.cpp).
namespace vesselnames {

constexpr int kNameSuffixLimit = 399;  // numbers tried after a taken crew vessel name
// The longest docked vessel name that a transfer vessel's name can carry whole: "UMmuT" and
// the name fill the record's 38 characters.
constexpr std::size_t kMaxAddresseeChars = 33;

// Makes name (held in a field of nameSize bytes) a name that no object of the host holds:
// kept when free, else followed by the first of 1..399 that is free and that usable (when
// given) takes. False when the name and all 399 numbered names are taken or refused; name is
// then unchanged.
bool MakeFreeName(char* name, std::size_t nameSize,
                  bool (*usable)(const char* candidate) = nullptr);

}  // namespace vesselnames

// The transfer branch of CrewLink::SpawnCrewVessel (Transfer.cpp): hands the member to the
// vessel docked at the link's dock. Same results as SpawnCrewVessel.
SpawnResult SpawnTransferVessel(CrewLink& link, const char* crewTag, const Figures& figures,
                                int evaParameter, const VECTOR3& evaRotation);

// Members in flight (Transit.cpp): the records of members sent and nobody has taken in yet,
// how a receiver finds the record of the member a transfer vessel carries, the transfer file
// that receivers of other libraries read, and transfer vessels that only that file can name.
namespace transit {

// Whether a live ship of this library that can take members in is named name: it finds its
// members by their records, not by the transfer file.
bool ReceiverOfThisLibrary(const char* name);
// Whether a transit line that a ship with its crew features off kept still names its member:
// the transfer vessel it names is in the host's list, and no record of another member is tied
// to it (the name was free again, and another flight took it). A line that names nobody is not
// saved again, so that a later load never ties it to another member's vessel.
bool KeptLineNamesItsVessel(const char* value);
// Files a record (its keeper set); false when the table is full.
bool File(const SentTransfer& sent);

// The record of the member carried by the transfer vessel v (named name): its index in
// transitRecords, or -1 when no record names v. A record loaded from a scenario is not yet bound
// to its vessel: of those that bear v's exact name, when v is of the crew vessel class, the one
// whose marks v shows most (the member's figures on its identity point, then its place at the
// addressee's airlock; with the name alone, the first filed) is bound to v here.
int FindSent(OBJHANDLE v, const char* name);

// Whether self is, of all vessels whose name (blanks written as underscores) is underscored, the
// one nearest to the transfer vessel v, which was placed at its addressee's airlock. False when a
// position or the vessel list cannot be read in full.
bool NearestAddressee(OBJHANDLE self, OBJHANDLE v, const char* underscored);
// Whether a transfer vessel's name addresses the ship named ownName: the rest of the name after
// "UMmuT" is that name with blanks written as underscores, or that and a number (as the
// conventions number a taken name) while no vessel bears the name with the number.
bool AddressedTo(const char* transferName, const char* ownName);
// Makes name (a transfer vessel's name, in a field of nameSize bytes) a name that no object of
// the host holds and that addresses no other vessel: kept when free, else followed by the first
// of 1..399 for which no object holds the name and no vessel bears the rest after "UMmuT".
// False when none is free; name is then unchanged.
bool FreeTransferName(char* name, std::size_t nameSize);

// The function and name a crew vessel name carries: after the crew add-on's prefix "UMmu_" (or
// "UMmu " where underscores were turned into blanks) the crew tag, at most 32 characters, split
// at its first hyphen (without one, the tag is the name, at most 25 characters). A name without
// that prefix is the tag whole.
void SplitCrewVesselName(const char* crewVesselName, char (&function)[kNameFieldSize],
                         char (&name)[kNameFieldSize]);

// The figures on the crew vessel's identity point (its last point to a parent, behind at least
// one other): age, pulse and weight, truncated toward zero. False when the point or its figures
// cannot be read (not a number, or all zero as a host that cannot answer hands them back).
bool IdentityFiguresOf(const VESSEL& crewVessel, Figures& figures);
// The same for a crew vessel whose k points to a parent the caller has counted already.
bool IdentityFiguresAt(const VESSEL& crewVessel, DWORD k, Figures& figures);
// Whether the crew vessel carries, on its identity point (its last point to a parent, behind at
// least one other), exactly these figures. False when the point or its figures cannot be read.
bool CarriesFigures(const VESSEL& crewVessel, const Figures& figures);
bool CarriesFigures(const VESSEL& crewVessel, const CrewHandoverRecord& record);

// The transfer vessel whose member the transfer file's record names, of those that no record of
// this library names, while no record names the file's member: the one whose identity point
// carries the record's figures; when none
// does (one loaded from a scenario carries its class's points only), the one that stands at the
// airlock of a ship its name addresses, as the conventions read the name, or within that ship's
// size (its selected airlock may be another since). Null when there is none, or more than one;
// also, with
// unsure set, when the vessel list cannot be read in full.
OBJHANDLE VesselTheFileNames(const CrewHandoverRecord& record, bool& unsure);
// Whether the transfer file holds a record that a vessel in the world still needs: the record
// of a member of this library's records whose addressee is a ship of another library that is
// there; or the record of the vessel the file names (VesselTheFileNames), which its addressee or
// a ship of this library takes it by. Also true when the vessel list cannot be read in full, or the
// file is there but cannot be read.
bool TransferFileInUse();
// Whenever the transfer file is free (absent, or needed by nobody), writes the record of a
// member in flight to a ship of another library into it, as such a ship knows the member only
// by the file.
void KeepTransferFile();

// Whether a record of this library has the member of the record (by crew vessel name) in
// flight, in a vessel still in the host's list (or not yet tied to one): a file record for that
// member is then not the member of an unknown transfer.
bool InFlightElsewhere(const char* crewVesselName);

// The receiver has taken in the member of the transfer vessel arriving: the record of it is
// dropped, and the transfer file when it holds that member.
void Received(CrewLink& receiver, OBJHANDLE arriving);

// The ship of entry leaving is going: each record it keeps goes to another ship of this library
// (the addressee first), which keeps it in its own transit lines from now on and delivers or
// brings the member back. With no other ship the record goes: the transfer vessel holds the
// member, named by the transfer file when it holds their record.
void HandOver(int leaving);
// A ship whose crew features are off is going: the transit lines it kept are filed as records
// of the ship that takes them over, so that its members in flight stay named.
void FileKeptLines(const CrewManager& roster);
// The vessel the transfer file names (VesselTheFileNames), addressed to a ship of this library, to
// one that shows no presence point (it takes no crew) or to none that is there, while no record
// names the file's member: a record of it is filed, kept by
// its addressee or else by the ship of entry keeper, so that the member is delivered or brought
// aboard. Only the first ship that keeps records looks.
void AdoptOrphans(int keeper);

}  // namespace transit
