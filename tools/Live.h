// `halvorn-sim live [SCENARIO]`: a full-screen terminal session in real time (ncurses). The
// screen shows the focused vessel's status line and the debug line, the roster with the
// selected member, the selected airlock and the wheel's rate, and the vessels nearby with their
// distance to the selected airlock box. Keys go to the focused vessel as the host delivers
// them; Tab moves the focus, + and - change the speed, space pauses, ':' takes any halvorn-sim
// command (with the prompt's history and completion), '?' opens a help view that scrolls, q (or
// Ctrl+C) quits and gives the terminal back. The screen fits 80x24 and uses what more it gets.
#pragma once

#include <string>

#include "hostsim/World.h"
#include "tools/LineEditor.h"
#include "tools/Script.h"

namespace hsim {

// Whether this build has the live session (ncurses was found).
bool HaveLiveSession();

// Runs the live session on the world: loads SCENARIO first when given (else creates a Halvorn
// when the world is empty). rootNote says what the root folder is, for the closing line;
// commands gives the command names that Tab completes at the ':' line.
// Returns the exit status: 0, or 2 when the scenario cannot be loaded or the build has no
// live session.
int RunLive(hostsim::World& world, Session& session, const std::string& scenario,
            const char* rootNote, EditedSource::Names commands);

}  // namespace hsim
