// The explorer's judge (halvorn-sim explore): every question the explorer asks of the crew
// census goes through CrewJudge::Judge, so that another judge can take the census's place in
// one file. It judges each line of a story as halvorn-sim's --census-check does (census::Check,
// with the same change allowed for each command), so that a story it faults fails the same way
// when run with --census-check; and it adds what that check leaves out: a `delete` removes
// exactly the members the vessel held, and a `load` of a save gives back the members the world
// held when it was saved.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "census/Census.h"
#include "hostsim/World.h"

namespace hsim {

// One thing wrong with the crew: its kind (one printed story per kind), what is wrong, and the
// lines a story adds after the line that showed it, so that the story fails by its own
// expectations where --census-check does not see it.
struct Violation {
    std::string kind;
    std::string text;
    std::vector<std::string> proof;
};

class CrewJudge {
  public:
    // Takes the census of the world as a story starts.
    void Start(hostsim::World& world);
    // The verdict on the world after one line of the story (its words, already carried out),
    // which started at simulated time startTime.
    std::vector<Violation> Judge(hostsim::World& world, const std::vector<std::string>& words,
                                 double startTime);
    // The census as the latest Judge (or Start) took it.
    const std::vector<census::Entry>& Now() const { return now; }
    // What the judge keeps that later verdicts depend on, as text: the census each of these
    // saves was taken with.
    std::string State(const std::vector<std::string>& saves) const;

  private:
    census::Check check;
    std::vector<census::Entry> now;
    // The census at each save, by the save's path.
    std::map<std::string, std::vector<census::Entry>> saved;
};

}  // namespace hsim
