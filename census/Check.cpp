// The census across the commands of a story: after every command that may only move members,
// each of them where the crew system can have moved them, with the same figures; no problem; and
// no member in transit for ever.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "census/Census.h"

namespace census {
namespace {

// A simulated time that reaches the scan period within the rounding of a sum of steps
// (thirteen steps of 0.02 s, five of 0.05 s) counts as reaching it.
constexpr double kTimeSlack = 1e-9;  // s

// Whether name is base followed by a number of one to three digits.
bool NumberedName(const std::string& name, const std::string& base) {
    if (name.size() <= base.size() || name.size() > base.size() + 3) return false;
    if (name.compare(0, base.size(), base) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void Check::Before(hostsim::World& world) {
    if (!started) {
        started = true;
        lastChance = world.SimTime();
    }
    before = Take(world);
    Follow(before, false);  // a member in transit already is counted from now on
}

void Check::Stepped(double simTime) {
    if (!started) {
        started = true;
        lastChance = simTime;
        return;
    }
    if (simTime - lastChance >= kScanPeriod - kTimeSlack) {
        ++chances;
        lastChance = simTime;
    }
}

namespace {

std::string PlaceText(const Entry& e) {
    switch (e.place) {
        case Place::kAboard:
            return "aboard " + e.where;
        case Place::kOutside:
            return "outside in " + e.vessel;
        case Place::kInTransit:
            break;
    }
    return "in transit to " + e.where + " by " + e.vessel;
}

std::string Underscored(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// Whether a transfer's addressee as the census gives it (a transit line's exact name, or the
// rest of an unclaimed transfer vessel's name) is the ship: by name, blanks as underscores, or
// numbered as the conventions number a taken name.
bool AddressesShip(const std::string& where, const std::string& ship) {
    return where == ship || where == Underscored(ship) || NumberedName(where, Underscored(ship));
}

}  // namespace

// Whether the crew system can move the member of entry b (before a command) to entry a (after
// it) within one command: see the class comment. keepers: the ships that kept the record of each
// transfer vessel's member.
bool Check::Moves(const Entry& b, const Entry& a) const {
    const bool same = Identity(a) == Identity(b);
    switch (b.place) {
        case Place::kAboard:
            // EVA, under a numbered crew vessel name when another crew vessel bore theirs.
            if (a.place == Place::kOutside) {
                return same || (NumberedName(a.name, b.name) && a.function == b.function &&
                                a.age == b.age && a.pulse == b.pulse && a.weight == b.weight);
            }
            // Sent by transfer: under the ship's own transit line, or, from a ship that keeps
            // none, as a transfer vessel that only the transfer file names.
            return same && a.place == Place::kInTransit &&
                   (a.sender == b.where || a.sender.empty());
        case Place::kOutside:
            return same && a.place == Place::kAboard;
        case Place::kInTransit:
            break;
    }
    if (!same) return false;
    if (a.place == Place::kInTransit) return a.vessel == b.vessel;  // its record handed over
    if (a.place != Place::kAboard) return false;
    // A transfer vessel that no record named before may have been taken over by any ship.
    if (b.sender.empty() || AddressesShip(b.where, a.where) || a.where == b.sender) return true;
    const auto k = keepers.find(b.vessel);
    return k != keepers.end() && k->second.count(a.where) > 0;
}

Check::Verdict Check::After(hostsim::World& world, Change change, const std::string& vessel) {
    const std::vector<Entry> after = Take(world);
    Verdict verdict;
    if (change != Change::kAny && change != Change::kReload) {
        for (const Entry& e : after) {
            if (!e.sender.empty()) keepers[e.vessel].insert(e.sender);
        }
        // What the command must leave: for a deletion, everyone but the members the vessel held.
        std::vector<Entry> was;
        for (const Entry& e : before) {
            if (change != Change::kDelete || e.vessel != vessel) was.push_back(e);
        }
        std::vector<Entry> now = after;
        std::vector<std::string> found;
        // The members where they were, then the members moved as the crew system moves them.
        for (int pass = 0; pass < 2; ++pass) {
            for (auto b = was.begin(); b != was.end();) {
                const auto a = std::find_if(now.begin(), now.end(), [&](const Entry& e) {
                    return pass == 0 ? Identity(e) == Identity(*b) && e.place == b->place &&
                                           e.where == b->where && e.vessel == b->vessel
                                     : Moves(*b, e);
                });
                if (a == now.end()) {
                    ++b;
                    continue;
                }
                now.erase(a);
                b = was.erase(b);
            }
        }
        // An enrolment adds one member aboard and takes nobody away.
        if (change == Change::kEnrolOne && was.empty() && now.size() == 1 &&
            now.front().place == Place::kAboard) {
            now.clear();
            verdict.enrolled = true;
        }
        // A member found elsewhere than the crew system could have moved them, or with other
        // figures under the same name.
        for (auto b = was.begin(); b != was.end();) {
            const auto a = std::find_if(now.begin(), now.end(),
                                        [&](const Entry& e) { return e.name == b->name; });
            if (a == now.end()) {
                ++b;
                continue;
            }
            if (Identity(*a) == Identity(*b)) {
                found.push_back("the census moved " + Describe(Identity(*b)) + " from " +
                                PlaceText(*b) + " to " + PlaceText(*a) +
                                ", which the crew system cannot do");
            } else {
                found.push_back("the census changed " + b->name + ": " + Describe(Identity(*b)) +
                                " became " + Describe(Identity(*a)));
            }
            now.erase(a);
            b = was.erase(b);
        }
        for (const Entry& e : was) {
            found.push_back("the census lost " + Describe(Identity(e)) + ", " + PlaceText(e));
        }
        for (const Entry& e : now) {
            found.push_back("the census gained " + Describe(Identity(e)) + ", " + PlaceText(e));
        }
        // Problems there before (two new ships' default crews share names; a member made
        // nameless by a hand edit of the transfer file) are not this command's; a name found
        // more often is, and so is every other new problem. A member at a careless peer's mercy
        // is the peer's to lose, and a note.
        std::set<std::string> known;
        for (const Problem& p : FindProblems(before)) known.insert(p.text);
        for (const Problem& p : FindProblems(after)) {
            if (p.kind == Problem::Kind::kPeerRisk) {
                verdict.notes.push_back("a ship of another library may lose " + p.text);
            } else if (known.count(p.text) == 0) {
                found.push_back("the census has a problem: " + p.text);
            }
        }
        if (change == Change::kEdit) {
            for (const std::string& f : found) verdict.notes.push_back(vessel + " changed: " + f);
        } else {
            verdict.failures.insert(verdict.failures.end(), found.begin(), found.end());
        }
    }
    Follow(after, change == Change::kReload);
    for (const auto& t : inTransit) {
        for (const long since : t.second.since) {
            const long waited = chances - since;
            if (waited <= kTransitChanceLimit) continue;
            verdict.failures.push_back(Describe(t.first) + " has been in transit to " +
                                       t.second.where + " for " + std::to_string(waited) +
                                       " scan chances, more than " +
                                       std::to_string(kTransitChanceLimit));
        }
    }
    if (change == Change::kReload) keepers.clear();
    before = after;
    return verdict;
}

// Members in transit now keep the count of the same member in transit before (the oldest
// copies first); others, and all of them after a reload, start from now.
void Check::Follow(const std::vector<Entry>& entries, bool restart) {
    std::map<Member, InTransit> now;
    for (const Entry& e : entries) {
        if (e.place != Place::kInTransit) continue;
        InTransit& t = now[Identity(e)];
        t.where = e.where;
        const auto old = inTransit.find(Identity(e));
        const std::size_t copy = t.since.size();
        const bool known = !restart && old != inTransit.end() && copy < old->second.since.size();
        t.since.push_back(known ? old->second.since[copy] : chances);
    }
    inTransit.swap(now);
}

}  // namespace census
