// The fields of the stand-in host's World: what the World keeps between calls. Only the
// World's own files and the host functions (through HostSide) use them; tests and tools see
// World.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/FileSystemCalls.h"
#include "host/OrbiterApi.h"
#include "hostsim/Records.h"

namespace hostsim {

class InputObserver;

struct ScenarioBlock;

struct WorldState {
    bool started = false;
    std::string root;
    std::string previousDir;
    std::string lastError;
    mutable std::string fileError;  // World::FileError

    // Every vessel ever made here, in creation order: a record lives as long as the World, so
    // that a stale handle never names a later vessel. Handles are checked by address.
    std::vector<std::unique_ptr<VesselRecord>> records;
    std::unordered_map<const void*, VesselRecord*> byHandle;
    // The live vessels in host order. A vessel taken out leaves a null hole at its place
    // (VesselRecord::listIndex) until the next look-up by place closes the holes at and after
    // firstHole in one pass, or until the holes make up half of the list.
    mutable std::vector<VesselRecord*> vessels;
    std::size_t listedCount = 0;           // the live vessels: vessels without its holes
    mutable std::size_t holes = 0;         // null places in vessels
    mutable std::size_t firstHole = 0;     // the first null place (vessels.size(): none)
    mutable std::size_t leadingHoles = 0;  // places before the first live vessel, as seen
    // The live vessels by exact name; the keys are views of the records' own names.
    std::unordered_map<std::string_view, VesselRecord*> byName;
    std::deque<VesselRecord*> pending;  // deleted, not yet destroyed
    VesselRecord* focus = nullptr;
    std::uint64_t nextSerial = 1;
    std::uint64_t moveSteps = 0;  // motions done, numbering each step's marks on the vessels
    int callbackDepth = 0;
    InputObserver* inputObserver = nullptr;      // told of the input from outside (World.h)
    std::vector<VesselRecord*> callbackVessels;  // whose code runs, innermost last

    std::vector<std::unique_ptr<ModuleRecord>> modules;
    void* soundLibrary = nullptr;
    int (*soundLogLine)(int, char*, int) = nullptr;
    void (*soundReset)() = nullptr;

    double simTime = 0.0;
    double simStep = 0.0;
    double sysTime = 0.0;
    std::uint64_t randState = 0;

    std::vector<ScenarioBlock*> activeBlocks;
    std::string loadedDescription;  // BEGIN_DESC lines of the latest scenario that had some
    bool destroying = false;

    std::deque<InputBoxRecord> boxes;
    std::uint64_t nextBoxSerial = 1;
    char debugLine[kHostDebugStringSize] = {};

    struct Fault {
        int skip = 0;       // calls still to pass before the fault fires
        int remaining = 0;  // calls to fail once it fires; < 0: until cleared
        int fired = 0;
    };
    std::map<std::string, Fault, std::less<>> faults;  // found by a call's literal name
    int faultHolds = 0;                                // HoldFaults nesting
    // The file layer's shared fault state: its call counts when ClearCalls last ran, and the
    // state kept aside while the faults are held (platform::FileFaultState, by value).
    std::int32_t fileCallsBase[platform::kFileCallCount] = {};
    platform::FileFaultState heldFileFaults[platform::kFileCallCount] = {};
    std::deque<CallRecord> calls;
    // The count epoch of this World's calls (CallSite); a new one at the start and at each
    // ClearCalls.
    std::uint64_t callEpoch = 0;
    bool recording = true;

    std::map<std::string, std::string> settings;  // the stand-in add-ons' settings, by name

    int date2IntCalls = 0;
    std::vector<HINSTANCE> initLibCalls;
};

}  // namespace hostsim
