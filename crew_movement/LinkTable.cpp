// The module-wide table of crew links, one entry held by each bound CrewMovement, and the
// operations by which the rest of the crew movement finds its entries: no other file indexes
// the table.
#include <cstring>

#include "crew_movement/Internal.h"

namespace {

CrewLink crewLinks[kCrewLinkCapacity] = {};

}  // namespace

namespace links {

CrewLink* At(int index) {
    if (index < 0 || index >= kCrewLinkCapacity) return nullptr;
    return &crewLinks[index];
}

int IndexOf(const CrewLink& link) {
    return static_cast<int>(&link - crewLinks);
}

std::int32_t FirstFree() {
    for (int i = 0; i < kCrewLinkCapacity; ++i) {
        if (crewLinks[i].inUse != 1) return i;
    }
    return kCrewLinkCapacity;
}

// Whether the entry is held by a ship that keeps members in flight: a bound manager's entry with
// its vessel (such a manager is ready from its class setup on).
bool Keeper(const CrewLink& link) {
    return link.inUse == 1 && link.vesselInterface != nullptr && link.vesselHandle != nullptr;
}

// Whether the entry's ship is still in the host's vessel list. A ship that is deleted and waits
// to be destroyed (or one the host does not answer for) still keeps what it is given: it hands
// it on in turn when it goes.
bool Live(const CrewLink& link) {
    return oapiGetVesselInterface(link.vesselHandle) == link.vesselInterface;
}

bool NamedAs(const CrewLink& link, const char* name) {
    const char* own = link.vesselInterface->GetName();
    return own != nullptr && std::strcmp(own, name) == 0;
}

// The live ship of this library named name that can take members in, or null: a receiver that
// finds its members by their records, not by the transfer file.
CrewLink* ReceiverNamed(const char* name) {
    for (CrewLink& link : crewLinks) {
        if (Keeper(link) && Live(link) && link.presenceAttachment != nullptr &&
            NamedAs(link, name)) {
            return &link;
        }
    }
    return nullptr;
}

// The ship that takes over a record from the ship of entry leaving (-1: none, as for a ship with
// its crew features off): the addressee while it is in the host's list, else another ship in
// the list, else a ship that is going too (the addressee first). kNoKeeper when no other ship of
// this library keeps records.
std::int32_t Successor(int leaving, const char* addressee) {
    constexpr int kNone = 4;
    std::int32_t best = kNoKeeper;
    int bestRank = kNone;
    for (const CrewLink& link : crewLinks) {
        if (IndexOf(link) == leaving || !Keeper(link)) continue;
        const bool isAddressee = NamedAs(link, addressee);
        const int rank = (Live(link) ? 0 : 2) + (isAddressee ? 0 : 1);
        if (rank < bestRank) {
            best = IndexOf(link);
            bestRank = rank;
        }
        if (bestRank == 0) break;
    }
    return best;
}

std::int32_t FirstLiveKeeper() {
    for (const CrewLink& link : crewLinks) {
        if (Keeper(link) && Live(link)) return IndexOf(link);
    }
    return kNoKeeper;
}

// Whether v has just left through the airlock of another vessel that still exists and has not
// yet seen it outside its box: docked ships' boxes may overlap, and a member who has just left
// one ship is not to be taken in by the other at once either.
bool LeftThroughAnotherAirlock(const CrewLink& self, OBJHANDLE v) {
    for (const CrewLink& other : crewLinks) {
        if (&other == &self || other.inUse != 1 || other.recentLeavers.Empty() ||
            other.vesselHandle == nullptr) {
            continue;
        }
        if (other.recentLeavers.IndexOf(v) < 0) continue;
        if (oapiGetVesselInterface(other.vesselHandle) != other.vesselInterface) continue;
        return true;
    }
    return false;
}

}  // namespace links
