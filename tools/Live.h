// `halvorn-sim live [SCENARIO]`: a full-screen terminal session in real time (ncurses). The
// screen shows the focused vessel's status line and the debug line, the roster with the
// selected member, the selected airlock and the wheel's rate, and the vessels nearby with their
// distance to the selected airlock box. Keys go to the focused vessel as the host delivers
// them; Tab moves the focus, + and - change the speed, space pauses, ':' takes any halvorn-sim
// command, q (or Ctrl+C) quits and gives the terminal back.
#pragma once

#include <string>

#include "hostsim/World.h"
#include "tools/Script.h"

namespace hsim {

// Whether this build has the live session (ncurses was found).
bool HaveLiveSession();

// Runs the live session on the world: loads SCENARIO first when given (else creates a Halvorn
// when the world is empty). rootNote says what the root folder is, for the first screen.
// Returns the exit status: 0, or 2 when the scenario cannot be loaded or the build has no
// live session.
int RunLive(hostsim::World& world, Session& session, const std::string& scenario,
            const char* rootNote);

}  // namespace hsim
