// Faults on demand and the record of host calls.
#include <cstring>

#include "hostsim/Internal.h"

namespace hostsim {
namespace {
constexpr std::size_t kMaxCallRecords = 200000;  // oldest records are dropped beyond this
}

void World::FailCall(const std::string& call, int count) {
    if (count == 0) {
        ClearFault(call);
        return;
    }
    Fault& f = faults[call];
    f.remaining = count;
}

void World::ClearFault(const std::string& call) {
    auto it = faults.find(call);
    if (it != faults.end()) it->second.remaining = 0;
}

void World::ClearFaults() {
    for (auto& entry : faults) entry.second.remaining = 0;
}

int World::FaultsFired(const std::string& call) const {
    int total = 0;
    for (const auto& entry : faults) {
        if (call.empty() || entry.first == call) total += entry.second.fired;
    }
    return total;
}

void World::Record(const char* call, const CallArgs& args) {
    ++callCounts[call];
    if (recording) KeepCall(call, args);
}

// Out of line, so that a host call made while nothing records stays a short function.
[[gnu::noinline]] void World::KeepCall(const char* call, const CallArgs& args) {
    if (calls.size() >= kMaxCallRecords) calls.pop_front();
    calls.push_back(CallRecord{call, args.Text(), false});
}

bool World::Gate(const char* call, const CallArgs& args) {
    Record(call, args);
    auto it = faults.find(call);
    if (it == faults.end() || it->second.remaining == 0) return false;
    if (it->second.remaining > 0) --it->second.remaining;
    ++it->second.fired;
    if (recording && !calls.empty()) calls.back().failed = true;
    return true;
}

std::size_t World::CallCount(const std::string& call) const {
    std::size_t total = 0;  // the same name may stand at more than one address
    callCounts.ForEach([&](const void* name, std::size_t count) {
        if (std::strcmp(static_cast<const char*>(name), call.c_str()) == 0) total += count;
    });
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
    callCounts.Clear();
}

}  // namespace hostsim
