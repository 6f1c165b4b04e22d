// Endings and interruptions that come from outside: SIGINT (Ctrl+C), SIGTERM and SIGHUP on
// POSIX systems, the console's Ctrl+C, Ctrl+Break and close events on Windows. The handlers
// only set flags; the session looks at them between commands and at its prompt, ends in good
// order (the temporary root folder removed, the terminal given back) and then ends the process
// as the signal would have.
#pragma once

namespace hsim {

// Installs the handlers. While `interruptDropsLine` is set (an interactive prompt), Ctrl+C
// only interrupts (see TakeInterrupt); otherwise it asks the session to stop, like SIGTERM.
void InstallStopSignals();
void SetInterruptDropsLine(bool on);

// The signal that asked the process to stop (SIGINT, SIGTERM, SIGHUP), 0 when none.
int StopSignal();
// Whether Ctrl+C was pressed at the prompt since the last call; clears it.
bool TakeInterrupt();

// After the clean-up: ends the process by the stop signal, with its default action, so that
// the caller sees how it ended. Returns when there was no stop signal (or on Windows).
void EndByStopSignal();

}  // namespace hsim
