// Marks of where the stand-in host stands while module code runs, for tests that watch the
// module from outside (the allocation check): how deeply calls into module code are nested,
// how many of them are constructions (a module's load and initialisation, a vessel's
// ovcInit), and how many host calls have been recorded. Plain counters, so that an
// allocation hook can read them without allocating.
#pragma once

#include "host/OrbiterApi.h"

namespace hostsim {

struct ModuleMarks {
    int moduleCalls = 0;                 // calls into module code in progress
    int constructions = 0;               // of those, module loads and vessel constructions
    unsigned long hostCalls = 0;         // host calls recorded so far
    const char* lastHostCall = nullptr;  // the latest one's name
};

// The process's one set of marks.
OAPIFUNC ModuleMarks& CurrentModuleMarks();

// Brackets a call into module code; the dispatch sites (CallbackScope) make these.
struct ModuleCodeMark {
    explicit ModuleCodeMark(bool isConstruction) : construction(isConstruction) {
        ModuleMarks& m = CurrentModuleMarks();
        ++m.moduleCalls;
        if (construction) ++m.constructions;
    }
    ~ModuleCodeMark() {
        ModuleMarks& m = CurrentModuleMarks();
        --m.moduleCalls;
        if (construction) --m.constructions;
    }
    ModuleCodeMark(const ModuleCodeMark&) = delete;
    ModuleCodeMark& operator=(const ModuleCodeMark&) = delete;
    bool construction;
};

// Notes a host call as it is recorded.
inline void MarkHostCall(const char* call) {
    ModuleMarks& m = CurrentModuleMarks();
    ++m.hostCalls;
    m.lastHostCall = call;
}

}  // namespace hostsim
