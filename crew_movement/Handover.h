// The handover of a departing member: the record's byte form in the handover files, the crew
// and transfer vessel names, and the transfer file of one member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crew_movement/CrewLink.h"

namespace handover {

constexpr std::size_t kRecordBytes = 104;  // the record's size on disk
constexpr int kNameSuffixLimit = 399;      // numbers tried after a taken crew vessel name
// Room for a crew or transfer vessel name: the 5-character prefix, at most 33 characters of
// crew tag or docked vessel name, and a number suffix of at most 3 digits.
constexpr std::size_t kVesselNameSize = 48;
// The longest docked vessel name that a transfer vessel's name can carry whole: "UMmuT" and
// the name fill the record's 38 characters.
constexpr std::size_t kMaxAddresseeChars = 33;

// Puts a departing member's figures into the record: age (years), pulse, EVA parameter and
// weight (kg) as given, both reserved figures 0. The texts are left as they are.
void SetFigures(CrewHandoverRecord& record, int age, int pulse, int evaParameter, int weight);

// The record as its 104 bytes on disk: integers little-endian, no gaps.
void Encode(const CrewHandoverRecord& record, unsigned char (&bytes)[kRecordBytes]);
// The record from its 104 bytes. Both texts are cut to 39 characters and terminated, so a
// record whose texts lack a terminator still reads as two bounded texts.
void Decode(const unsigned char (&bytes)[kRecordBytes], CrewHandoverRecord& record);

// Writes the record to a handover file (created, or emptied when present). True only when all
// 104 bytes were written, flushed and the file closed without error; on any failure the file
// is deleted again, so no partial record is left for a receiver to read.
bool WriteFile(const char* path, const CrewHandoverRecord& record);
// Reads a whole record from a handover file. False when the file cannot be opened or holds
// fewer than 104 bytes; the record is then left unchanged.
bool ReadFile(const char* path, CrewHandoverRecord& record);

// Replaces every blank of a text by an underscore, as vessel names carry them.
void BlanksToUnderscores(char* text);
// Makes name (held in a field of nameSize bytes) a name that no object of the host holds:
// kept when free, else followed by the first of 1..399 that is free. False when the name and
// all 399 numbered names are taken; name is then unchanged.
bool MakeFreeName(char* name, std::size_t nameSize);

// Deletes the transfer handover file when it holds the record of the given member (crew tag
// and figures), so that a transfer taken in another way leaves no stale record behind; a file
// written for another member is left alone.
void DeleteTransferFileOf(const char* crewTag, int age, int pulse, int weight);

// The transfer branch of CrewLink::SpawnCrewVessel: hands the member to the vessel docked at
// the link's dock. Same results as SpawnCrewVessel, plus kDockedFull.
constexpr int kDockedFull = -4;  // the chosen presence point shows no free seat
int SpawnTransferVessel(CrewLink& link, const char* crewTag, int age, int evaParameter, int pulse,
                        int weight, const VECTOR3& evaRotation);

}  // namespace handover
