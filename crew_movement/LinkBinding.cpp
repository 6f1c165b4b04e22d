// Binding a roster to its vessel and its own entry of the link table, and giving the entry back
// when the vessel is destroyed.
#include "crew_movement/Internal.h"

std::int32_t nextLinkIndex = 0;

CrewMovement::CrewMovement(CrewManager& roster) : crew(roster) {
    crew.SetObserver(this);
}

CrewMovement::~CrewMovement() {
    // A ship whose crew features are off holds no entry, but may hold transit lines it kept.
    if (Link() == nullptr) transit::FileKeptLines(crew);
    ReleaseLink();
    crew.SetObserver(nullptr);
}

// A null handle changes nothing. A movement that already holds an entry keeps it, so that no
// two movements ever share one; one without takes the lowest free entry, and refuses when
// every entry is held (entries of destroyed vessels are given back, see ReleaseLink). A refused
// movement keeps no entry and the roster stays as it was, apart from its notice fields.
InitResult CrewMovement::InitForVessel(OBJHANDLE handle) {
    if (handle == nullptr) return InitResult::kInitNoVessel;
    const InitResult r = BindLink(handle);
    if (r != InitResult::kInitDone) {
        crew.InitRefused(r == InitResult::kInitNoLinkLeft);
        return r;
    }
    crew.InitRoster(handle);
    lastReturnName[0] = '\0';
    lastReturnAddressee[0] = '\0';
    return InitResult::kInitDone;
}

CrewLink* CrewMovement::Link() const {
    return links::At(crewLinkIndex);
}

// A manager that already holds an entry keeps it, so that no two managers ever share one; the
// entry is reset and bound whatever the result. An entry is marked held only once it is bound.
InitResult CrewMovement::BindLink(OBJHANDLE handle) {
    const bool ownEntry = Link() != nullptr;
    nextLinkIndex = links::FirstFree();
    if (!ownEntry && nextLinkIndex >= kCrewLinkCapacity) return InitResult::kInitNoLinkLeft;
    const int index = ownEntry ? crewLinkIndex : nextLinkIndex;
    CrewLink& link = *links::At(index);  // index is below kCrewLinkCapacity
    const LinkResult r = link.InitLink(handle);
    if (r != LinkResult::kLinked) {
        // The entry stays free for the next vessel; this movement must not keep it as well.
        if (!ownEntry) crewLinkIndex = kNoLink;
        return r == LinkResult::kNotInstalled ? InitResult::kInitNoAddOn
                                              : InitResult::kInitNoVessel;
    }
    crewLinkIndex = index;
    link.inUse = 1;
    link.owner = &crew;
    nextLinkIndex = links::FirstFree();
    return InitResult::kInitDone;
}

// Gives the manager's link table entry back, all zero, for the next vessel. Members still in
// flight from this vessel belong to their transfer vessels, not to it: their records go to
// another ship of this library first, so that they are kept, saved and delivered or brought
// back there.
void CrewMovement::ReleaseLink() {
    CrewLink* link = Link();
    if (link == nullptr) return;
    transit::HandOver(crewLinkIndex);
    *link = CrewLink{};
    crewLinkIndex = kNoLink;
    crew.LinkReleased();
    nextLinkIndex = links::FirstFree();
}
