// Faults on demand and the record of host calls.
//
// Host calls pass their Gate: it counts and records the call and tells whether an armed fault
// makes it fail. The file layer's operations are counted and failed by the layer itself, on
// the fault state it shares with every copy of the layer in the process (the table this
// library offers as HostFileCallHub); the World arms and reads that state under the names
// "file.open", ... so that one fault API reaches both.
#include <algorithm>
#include <cstring>

#include "hostsim/Internal.h"

extern "C" OAPIFUNC platform::FileCallHub* HostFileCallHub();

namespace hostsim {
namespace {
constexpr std::size_t kMaxCallRecords = 200000;  // oldest records are dropped beyond this

// Every host call that passes a Gate, by the name the Gate gives it.
constexpr const char* kHostFallibleCalls[] = {
    "oapiCreateVessel",
    "oapiDeleteVessel",
    "oapiGetVesselInterface",
    "oapiGetVesselByIndex",
    "oapiGetVesselByName",
    "oapiGetObjectByName",
    "oapiGetGlobalPos",
    "oapiGetEmptyMass",
    "oapiSetEmptyMass",
    "oapiSetFocusObject",
    "oapiOpenInputBox",
    "oapiReadScenario_nextline",
    "oapiWriteScenario_string",
    "CreateAttachment",
    "SetAttachmentParams",
    "GetAttachmentHandle",
    "GetAttachmentId",
    "GetAttachmentParams",
    "AttachmentCount",
    "GetDockHandle",
    "GetDockStatus",
    "DockCount",
    "GetStatus",
    "DefSetState",
    "GetGlobalPos",
    "GetGlobalVel",
    "Local2Rel",
    "Local2Global",
    "Global2Local",
    "GlobalRot",
    "GetRotationMatrix",
    "SetRotationMatrix",
    "GetAngularVel",
    "SetAngularVel",
    "GetEmptyMass",
    "SetEmptyMass",
    "SetSize",
    "SetPMI",
    "SetCrossSections",
    "SetCameraOffset",
    "CreatePropellantResource",
    "CreateThruster",
    "CreateThrusterGroup",
    "AddExhaust",
    "AddBeacon",
    "AddMesh",
    "CreateAnimation",
    "AddAnimationComponent",
    "SetAnimation",
};

static_assert(sizeof kFileFaultNames / sizeof *kFileFaultNames == platform::kFileCallCount,
              "one fault name per file operation");

// The index of a file operation's fault name ("file.write"), or -1.
int FileOperation(const std::string& call) {
    for (int i = 0; i < platform::kFileCallCount; ++i) {
        if (call == kFileFaultNames[i]) return i;
    }
    return -1;
}

platform::FileFaultState& FileFault(int op) {
    return HostFileCallHub()->faults[op];
}

bool IsHostFallibleCall(const std::string& call) {
    for (const char* name : kHostFallibleCalls) {
        if (call == name) return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& FallibleCalls() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(std::begin(kHostFallibleCalls), std::end(kHostFallibleCalls));
        all.insert(all.end(), std::begin(kFileFaultNames), std::end(kFileFaultNames));
        return all;
    }();
    return names;
}

bool IsFallibleCall(const std::string& name) {
    return IsHostFallibleCall(name) || FileOperation(name) >= 0;
}

// A new World starts with no file fault armed and the file calls counted from 0, whatever an
// earlier World or test left in the shared state.
void World::ResetFileFaults() {
    for (int op = 0; op < platform::kFileCallCount; ++op) {
        FileFault(op) = platform::FileFaultState{};
        fileCallsBase[op] = 0;
    }
}

bool World::FailCall(const std::string& call, int count) {
    if (!IsFallibleCall(call)) return false;
    if (count == 0) {
        ClearFault(call);
        return true;
    }
    const int op = FileOperation(call);
    if (op >= 0) {
        platform::FileFaultState& f = FileFault(op);
        f.skip = 0;
        f.remaining = count < 0 ? -1 : count;
        f.fired = 0;
        return true;
    }
    faults[call] = Fault{0, count < 0 ? -1 : count, 0};
    return true;
}

bool World::FailCallAt(const std::string& call, int n) {
    if (!IsFallibleCall(call) || n < 1) return false;
    const int op = FileOperation(call);
    if (op >= 0) {
        platform::FileFaultState& f = FileFault(op);
        f.skip = n - 1;
        f.remaining = 1;
        f.fired = 0;
        return true;
    }
    faults[call] = Fault{n - 1, 1, 0};
    return true;
}

void World::ClearFault(const std::string& call) {
    const int op = FileOperation(call);
    if (op >= 0) {
        FileFault(op).skip = 0;
        FileFault(op).remaining = 0;
        return;
    }
    auto it = faults.find(call);
    if (it != faults.end()) {
        it->second.skip = 0;
        it->second.remaining = 0;
    }
}

void World::ClearFaults() {
    for (auto& entry : faults) {
        entry.second.skip = 0;
        entry.second.remaining = 0;
    }
    for (const char* name : kFileFaultNames) ClearFault(name);
}

int World::FaultsFired(const std::string& call) const {
    int total = 0;
    for (const auto& entry : faults) {
        if (call.empty() || entry.first == call) total += entry.second.fired;
    }
    for (int op = 0; op < platform::kFileCallCount; ++op) {
        if (call.empty() || call == kFileFaultNames[op]) total += FileFault(op).fired;
    }
    return total;
}

void World::HoldFaults(bool hold) {
    // The file layer counts and fires on its own: while held it sees no fault armed, and
    // whatever it counted meanwhile is put back as it was when the hold began.
    if (hold) {
        if (faultHolds++ == 0) {
            for (int op = 0; op < platform::kFileCallCount; ++op) {
                heldFileFaults[op] = FileFault(op);
                FileFault(op).remaining = 0;
            }
        }
        return;
    }
    if (faultHolds == 0) return;  // an unmatched release changes nothing
    if (--faultHolds == 0) {
        for (int op = 0; op < platform::kFileCallCount; ++op) FileFault(op) = heldFileFaults[op];
    }
}

namespace {
std::uint64_t lastCallEpoch = 0;  // the latest epoch handed out, process-wide
CallSite* usedSites = nullptr;    // every call site counted so far, process-wide
}  // namespace

void World::StartCallEpoch() {
    callEpoch = ++lastCallEpoch;
}

bool World::Gate(CallSite& call, const CallArgs& args) {
    if (faultHolds > 0) {
        MarkHostCall(call.name);  // still a host call for the allocation check
        return false;
    }
    Record(call, args);
    return !faults.empty() && FaultFires(call);
}

void World::Record(CallSite& call, const CallArgs& args) {
    MarkHostCall(call.name);
    // A site's first call in this epoch puts its count back to 0; the first call ever made
    // there lists the site.
    if (call.epoch != callEpoch) {
        if (call.epoch == 0) {
            call.next = usedSites;
            usedSites = &call;
        }
        call.epoch = callEpoch;
        call.count = 0;
    }
    ++call.count;
    if (!recording) return;
    if (calls.size() >= kMaxCallRecords) calls.pop_front();
    calls.push_back(CallRecord{call.name, args.Text(), false});
}

// Whether the fault armed on a call's name fires for this call.
bool World::FaultFires(const CallSite& call) {
    auto it = faults.find(call.name);
    if (it == faults.end() || it->second.remaining == 0) return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    if (it->second.remaining > 0) --it->second.remaining;
    ++it->second.fired;
    if (recording && !calls.empty()) calls.back().failed = true;
    return true;
}

std::size_t World::CallCount(const std::string& call) const {
    const int op = FileOperation(call);
    if (op >= 0) {
        const std::int32_t made = FileFault(op).calls - fileCallsBase[op];
        return made > 0 ? static_cast<std::size_t>(made) : 0;
    }
    std::size_t total = 0;  // the same name may stand at more than one site
    for (const CallSite* site = usedSites; site != nullptr; site = site->next) {
        if (site->epoch == callEpoch && std::strcmp(site->name, call.c_str()) == 0) {
            total += site->count;
        }
    }
    return total;
}

std::vector<CallRecord> World::CallsNamed(const std::string& call) const {
    std::vector<CallRecord> out;
    for (const CallRecord& c : calls) {
        if (c.name == call) out.push_back(c);
    }
    return out;
}

void World::ClearCalls() {
    calls.clear();
    StartCallEpoch();
    for (int op = 0; op < platform::kFileCallCount; ++op) fileCallsBase[op] = FileFault(op).calls;
}

}  // namespace hostsim
