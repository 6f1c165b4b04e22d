// Signal and console-event handling of halvorn-sim (see Signals.h).
#include "tools/Signals.h"

#include <csignal>
#include <initializer_list>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#endif

namespace hsim {

namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t dropsLine = 0;

#if defined(_WIN32)
BOOL WINAPI ConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT && dropsLine) {
        interrupted = 1;
        return TRUE;
    }
    stopSignal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    // Ctrl+Break and closing the console end the process when this returns: give the
    // session a moment to clean up first.
    if (event != CTRL_C_EVENT) Sleep(2000);
    return TRUE;
}
#else
extern "C" void OnSignal(int signo) {
    if (signo == SIGINT && dropsLine) {
        interrupted = 1;
        return;
    }
    stopSignal = signo;
}
#endif

}  // namespace

void InstallStopSignals() {
#if defined(_WIN32)
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns, so the session sees it
    for (const int signo : {SIGINT, SIGTERM, SIGHUP}) (void)sigaction(signo, &action, nullptr);
#endif
}

void SetInterruptDropsLine(bool on) {
    dropsLine = on ? 1 : 0;
}

int StopSignal() {
    return static_cast<int>(stopSignal);
}

bool TakeInterrupt() {
    const bool was = interrupted != 0;
    interrupted = 0;
    return was;
}

void EndByStopSignal() {
    const int signo = StopSignal();
    if (signo == 0) return;
#if !defined(_WIN32)
    std::signal(signo, SIG_DFL);
    (void)std::raise(signo);
#endif
}

}  // namespace hsim
