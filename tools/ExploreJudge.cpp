// The explorer's judge: the crew census after every line of a story, as --census-check judges
// it, and the members a delete or a load must leave.
#include "tools/ExploreJudge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace hsim {

// halvorn-sim's own rule for the commands that may change how many members there are
// (Session.cpp): the judge allows each command what --census-check allows it.
bool MayChangeCrew(const std::string& command);

namespace {

using Counts = std::map<census::Member, int>;

Counts CountMembers(const std::vector<census::Entry>& entries) {
    Counts counts;
    for (const census::Entry& e : entries) ++counts[census::Identity(e)];
    return counts;
}

// The members of a that b lacks, one per missing copy.
std::vector<census::Member> Missing(const Counts& a, const Counts& b) {
    std::vector<census::Member> missing;
    for (const auto& c : a) {
        const auto it = b.find(c.first);
        for (int i = it == b.end() ? 0 : it->second; i < c.second; ++i) missing.push_back(c.first);
    }
    return missing;
}

const char* ProblemKind(census::Problem::Kind kind) {
    switch (kind) {
        case census::Problem::Kind::kTwice:
            return "a member found twice";
        case census::Problem::Kind::kUnknown:
            return "an unknown member in transit";
        case census::Problem::Kind::kPeerRisk:
            return "a member at a careless peer's mercy";
    }
    return "a census problem";
}

// The kind of a failure census::Check gives, from its words.
std::string FailureKind(const std::string& failure, const std::vector<census::Entry>& after) {
    const std::string problem = "the census has a problem: ";
    if (failure.compare(0, problem.size(), problem) == 0) {
        for (const census::Problem& p : census::FindProblems(after)) {
            if (p.text == failure.substr(problem.size())) return ProblemKind(p.kind);
        }
        return "a census problem";
    }
    if (failure.rfind("the census lost ", 0) == 0) return "a member lost";
    if (failure.rfind("the census gained ", 0) == 0) return "a member gained";
    if (failure.rfind("the census changed ", 0) == 0) return "a member's figures changed";
    if (failure.rfind("the census moved ", 0) == 0) return "a member moved where no move leads";
    if (failure.find(" has been in transit to ") != std::string::npos) {
        return "a member in transit too long";
    }
    return "a census failure";
}

// What the census of `after` must hold compared with `expected`: the same members, and no
// problem that `expected` did not have. `kind` starts each kind ("the delete"), `what` each text
// ("the delete of Tarsis").
void Compare(const std::vector<census::Entry>& expected, const std::vector<census::Entry>& after,
             const std::string& kind, const std::string& what, const census::Member* optional,
             std::vector<Violation>& out) {
    const Counts want = CountMembers(expected);
    Counts have = CountMembers(after);
    // A member who may stay or go (the one a deleted transfer vessel carried) is not counted.
    if (optional != nullptr) {
        const auto w = want.find(*optional);
        if (have[*optional] > (w == want.end() ? 0 : w->second)) --have[*optional];
    }
    for (const census::Member& m : Missing(want, have)) {
        out.push_back({kind + " lost a member", what + " lost " + census::Describe(m), {}});
    }
    for (const census::Member& m : Missing(have, want)) {
        out.push_back({kind + " gained a member", what + " gained " + census::Describe(m), {}});
    }
    std::set<std::string> known;
    for (const census::Problem& p : census::FindProblems(expected)) known.insert(p.text);
    for (const census::Problem& p : census::FindProblems(after)) {
        // A member at a careless peer's mercy is the peer's to lose.
        if (known.count(p.text) != 0 || p.kind == census::Problem::Kind::kPeerRisk) continue;
        out.push_back({kind + " made " + ProblemKind(p.kind), what + ": " + p.text, {}});
    }
}

// A story's expectation that the census reads so, figures and all: `census figures`, then the
// lines.
std::vector<std::string> CensusProof(const std::vector<census::Entry>& entries) {
    std::string text;
    for (const census::Entry& e : entries) {
        text += (text.empty() ? "" : "\\n") + census::FiguresLine(e);
    }
    if (entries.empty()) text = "nobody";
    return {"census figures", "expect \"" + text + "\""};
}

}  // namespace

void CrewJudge::Start(hostsim::World& world) {
    check = census::Check();
    check.Before(world);
    now = census::Take(world);
    saved.clear();
}

std::vector<Violation> CrewJudge::Judge(hostsim::World& world,
                                        const std::vector<std::string>& words, double startTime) {
    std::vector<Violation> out;
    const std::string& command = words.front();
    // As --census-check counts the steps of a step command.
    if (command == "step") {
        const long long n = words.size() > 1 ? std::strtoll(words[1].c_str(), nullptr, 10) : 1;
        const double dt = words.size() > 2 ? std::strtod(words[2].c_str(), nullptr) : 0.02;
        double t = startTime;
        for (long long i = 0; i < n; ++i) check.Stepped(t += dt);
    }
    // As --census-check judges each command (Session.cpp): a delete must remove exactly the
    // members the vessel held, a file edit is the edit's doing.
    using Change = census::Check::Change;
    Change change = Change::kNone;
    std::string about;
    if (command == "load" || command == "clear" || command == "restart") {
        change = Change::kReload;
    } else if (command == "delete" && words.size() > 1) {
        change = Change::kDelete;
        about = words[1];
    } else if (command == "file") {
        change = Change::kEdit;
        about = "the file edit";
    } else if (MayChangeCrew(command)) {
        change = Change::kAny;
    }
    const census::Check::Verdict verdict = check.After(world, change, about);
    now = census::Take(world);
    for (const std::string& failure : verdict.failures) {
        out.push_back({FailureKind(failure, now), failure, {}});
    }
    if (command == "load" && words.size() > 1) {
        const auto it = saved.find(words[1]);
        if (it != saved.end()) {
            const std::size_t found = out.size();
            Compare(it->second, now, "the load", "the load of " + words[1], nullptr, out);
            for (std::size_t i = found; i < out.size(); ++i) {
                if (out[i].proof.empty()) out[i].proof = CensusProof(it->second);
            }
        }
    } else if (command == "save" && words.size() > 1) {
        // A save whose scenario lines the host failed to write (it says nothing of it to the
        // module) may lack the members those lines held: its load is not judged against it.
        if (world.FaultsFired("oapiWriteScenario_string") > 0) {
            saved.erase(words[1]);
        } else {
            saved[words[1]] = now;
        }
    }
    return out;
}

std::string CrewJudge::State(const std::vector<std::string>& saves) const {
    std::string text;
    for (std::size_t k = 0; k < saves.size(); ++k) {
        const auto s = saved.find(saves[k]);
        if (s == saved.end()) continue;
        text += std::to_string(k) + ":";
        for (const census::Entry& e : s->second) text += census::FiguresLine(e) + ";";
        text += "\n";
    }
    return text;
}

}  // namespace hsim
