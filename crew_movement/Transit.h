// Members in flight: the transfers a vessel has sent and nobody has taken in yet, how a
// receiver finds the sender's record of the member, and the checks on a transfer that only
// the transfer file can name.
#pragma once

#include "crew_movement/CrewLink.h"

namespace transit {

// The sent transfer carried by the transfer vessel v (named name): its crewLinks entry and
// slot. A transfer loaded from a scenario is not yet bound to its vessel; the first one whose
// vessel name matches is bound to v here. False when no vessel of this library sent it.
bool FindSent(OBJHANDLE v, const char* name, int& linkIndex, int& slot);

// Whether self is, of all vessels whose name the transfer vessel's name carries (blanks
// written as underscores), the one nearest to the transfer vessel v, which was placed at its
// addressee's airlock. False when a position or the vessel list cannot be read in full.
bool NearestAddressee(OBJHANDLE self, OBJHANDLE v, const char* transferName);

// Whether the transfer vessel carries, on its identity point (its last point to a parent),
// the figures of the record.
bool CarriesFigures(const VESSEL& transferVessel, const CrewHandoverRecord& record);

// Whether a vessel of this library has the member of the record (by crew vessel name) in
// flight: a file record for that member is then not the member of an unknown transfer.
bool InFlightElsewhere(const char* crewVesselName);

// The receiver has taken in the member of the transfer vessel arriving: the sender's record
// of it is dropped, and the transfer file when it holds that member.
void Received(CrewLink& receiver, OBJHANDLE arriving);

// The member's crew tag, "function-name" or the name alone.
void TagOf(const SentTransfer& sent, char (&tag)[40]);

}  // namespace transit
