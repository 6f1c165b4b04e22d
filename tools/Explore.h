// halvorn-sim explore: tries every order of crew actions to a depth on a small world of two
// docked Halvorns and a Courier, judges the crew after every line, and prints the shortest
// order that shows each kind of violation as a halvorn-sim story that replays it.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace hsim {

struct ExploreOptions {
    int depth = 3;
    std::string peer = "careless";   // the Courier's setting: careless, careful or slow
    std::string vessels = "strict";  // the crew vessel class's setting: strict or no-identity
    std::string root;                // the root folder to copy
};

// Runs the exploration on a temporary copy of the root folder and prints what it found, the
// last line "explored N distinct states to depth D: K violations". Returns 0 when no violation
// of ours was found, 1 when one was, 2 when the exploration could not run.
int Explore(const ExploreOptions& options);

// Adds the subcommand `explore` with its options, read into options, to halvorn-sim's command
// line; the caller runs Explore when it was given.
CLI::App* AddExploreCommand(CLI::App& app, ExploreOptions& options);

}  // namespace hsim
