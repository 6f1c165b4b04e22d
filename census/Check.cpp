// The census across the commands of a story: the same members with the same figures after
// every command that may only move them, no problem, and no member in transit for ever.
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

using Counts = std::map<Member, int>;

Counts CountMembers(const std::vector<Entry>& entries) {
    Counts counts;
    for (const Entry& e : entries) ++counts[Identity(e)];
    return counts;
}

// The members of a that b lacks, one per missing copy, in identity order.
std::vector<Member> Missing(const Counts& a, const Counts& b) {
    std::vector<Member> missing;
    for (const auto& c : a) {
        const auto it = b.find(c.first);
        const int have = it == b.end() ? 0 : it->second;
        for (int i = have; i < c.second; ++i) missing.push_back(c.first);
    }
    return missing;
}

bool Outside(const std::vector<Entry>& entries, const Member& m) {
    for (const Entry& e : entries) {
        if (e.place == Place::kOutside && Identity(e) == m) return true;
    }
    return false;
}

// Whether name is base followed by a number of one to three digits.
bool NumberedName(const std::string& name, const std::string& base) {
    if (name.size() <= base.size() || name.size() > base.size() + 3) return false;
    if (name.compare(0, base.size(), base) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool Aboard(const std::vector<Entry>& entries, const Member& m) {
    for (const Entry& e : entries) {
        if (e.place == Place::kAboard && Identity(e) == m) return true;
    }
    return false;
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

Check::Verdict Check::After(hostsim::World& world, Change change) {
    const std::vector<Entry> after = Take(world);
    Verdict verdict;
    if (change == Change::kNone || change == Change::kEnrolOne) {
        const Counts was = CountMembers(before);
        const Counts now = CountMembers(after);
        std::vector<Member> vanished = Missing(was, now);
        std::vector<Member> appeared = Missing(now, was);
        // An enrolment adds one member aboard and takes nobody away.
        if (change == Change::kEnrolOne && vanished.empty() && appeared.size() == 1 &&
            Aboard(after, appeared.front())) {
            appeared.clear();
            verdict.enrolled = true;
        }
        // A member who left under a numbered crew vessel name (another crew vessel bore theirs)
        // is named by it from then on, as the crew add-on's convention names a crew vessel's
        // member: the same member, with their function and figures.
        for (auto v = vanished.begin(); v != vanished.end();) {
            const auto a = std::find_if(appeared.begin(), appeared.end(), [&](const Member& m) {
                return Outside(after, m) && NumberedName(m.name, v->name) &&
                       m.function == v->function && m.age == v->age && m.pulse == v->pulse &&
                       m.weight == v->weight;
            });
            if (a == appeared.end()) {
                ++v;
                continue;
            }
            appeared.erase(a);
            v = vanished.erase(v);
        }
        // A member who vanished and one of the same name who appeared: the figures changed.
        for (auto v = vanished.begin(); v != vanished.end();) {
            const auto a = std::find_if(appeared.begin(), appeared.end(),
                                        [&](const Member& m) { return m.name == v->name; });
            if (a == appeared.end()) {
                ++v;
                continue;
            }
            verdict.failures.push_back("the census changed " + v->name + ": " + Describe(*v) +
                                       " became " + Describe(*a));
            appeared.erase(a);
            v = vanished.erase(v);
        }
        for (const Member& m : vanished) {
            verdict.failures.push_back("the census lost " + Describe(m));
        }
        for (const Member& m : appeared) {
            verdict.failures.push_back("the census gained " + Describe(m));
        }
        // Problems there before (two new ships' default crews share names; a member made
        // nameless by a hand edit of the transfer file) are not this command's; a name found
        // more often is, and so is every other new problem.
        std::set<std::string> known;
        for (const Problem& p : FindProblems(before)) known.insert(p.text);
        for (const Problem& p : FindProblems(after)) {
            if (known.count(p.text) == 0) {
                verdict.failures.push_back("the census has a problem: " + p.text);
            }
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
