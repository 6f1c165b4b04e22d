// The stand-in sound add-on. It plays nothing: it hands out vessel identifiers, remembers
// which wave each vessel loaded into each slot, and logs every call it receives with its
// arguments and whether the wave file exists (relative to the working folder, which the
// stand-in host makes the root folder; '\' is read as '/' and names match ignoring case, as
// the Windows file system does). The stand-in host reads the log through StandInSoundLogLine
// and clears everything through StandInSoundReset.
#include <deque>
#include <string>

#include "host/OrbiterApi.h"
#include "host/PlatformFiles.h"
#include "host/SoundLink.h"
#include "host/Text.h"
#include "hostsim/World.h"

namespace {

constexpr int kMaxIds = soundaddon::kMaxIds;      // identifiers 0..59
constexpr int kMaxSlots = soundaddon::kMaxSlots;  // slots 1..60
constexpr std::size_t kMaxLogLines = 10000;       // older lines are dropped past this
constexpr int kVersion = 3;

struct AddOnState {
    OBJHANDLE vessels[kMaxIds] = {};  // the vessel behind each identifier handed out
    int idCount = 0;
    std::string waves[kMaxIds][kMaxSlots + 1];  // file loaded into each slot, "" none
    std::deque<std::string> log;
};
AddOnState state;

void Log(const std::string& line) {
    state.log.push_back(line);
    if (state.log.size() > kMaxLogLines) state.log.pop_front();
}

std::string Quoted(const char* s) {
    if (s == nullptr) return "null";
    return "\"" + std::string(s) + "\"";
}

std::string VesselName(OBJHANDLE h) {
    if (h == nullptr) return "null";
    hostsim::World* world = hostsim::World::Current();
    const hostsim::VesselRecord* vessel = world != nullptr ? world->FromHandle(h) : nullptr;
    return vessel != nullptr ? Quoted(vessel->name.c_str()) : "unknown";
}

bool WaveExists(const char* file) {
    if (file == nullptr || file[0] == '\0') return false;
    platform::File* f = platform::FileOpen(file, "rb");
    if (f == nullptr) return false;
    platform::FileClose(f);
    return true;
}

bool ValidId(int id) {
    return id >= 0 && id < state.idCount;
}
bool ValidSlot(int slot) {
    return slot >= 1 && slot <= kMaxSlots;
}

// "id 0 slot 1" with the slot's wave, when there is one, and whether its file exists.
std::string SlotText(int id, int slot) {
    std::string s = "id " + std::to_string(id) + " slot " + std::to_string(slot);
    if (!ValidId(id) || !ValidSlot(slot) || state.waves[id][slot].empty()) return s + " wave none";
    const std::string& file = state.waves[id][slot];
    return s + " wave " + Quoted(file.c_str()) +
           (WaveExists(file.c_str()) ? " exists" : " missing");
}

// The result of a call on a slot: 1 when the identifier and slot are known and a wave is in
// the slot, 0 otherwise.
int SlotResult(int id, int slot) {
    return ValidId(id) && ValidSlot(slot) && !state.waves[id][slot].empty() ? 1 : 0;
}

}  // namespace

// The vessel's identifier: the one it already has, or the next free one; -1 for a null handle
// or when all 60 are taken.
extern "C" HOST_EXPORT int GetVesselSoundID3(OBJHANDLE vessel) {
    int id = -1;
    if (vessel != nullptr) {
        for (int i = 0; i < state.idCount; ++i) {
            if (state.vessels[i] == vessel) id = i;
        }
        if (id < 0 && state.idCount < kMaxIds) {
            id = state.idCount++;
            state.vessels[id] = vessel;
        }
    }
    Log("connect " + VesselName(vessel) + " -> " + std::to_string(id));
    return id;
}

extern "C" HOST_EXPORT int LoadVesselWaveOBSound3(int id, int slot, const char* file, int type) {
    const bool exists = WaveExists(file);
    Log("load id " + std::to_string(id) + " slot " + std::to_string(slot) + " file " +
        Quoted(file) + " type " + std::to_string(type) + (exists ? " exists" : " missing"));
    if (!ValidId(id) || !ValidSlot(slot) || file == nullptr) return 0;
    state.waves[id][slot] = file;
    return exists ? 1 : 0;
}

extern "C" HOST_EXPORT int PlayVesselWaveOBSound3(int id, int slot, int mode, int volume,
                                                  int frequency) {
    Log("play " + SlotText(id, slot) + " mode " + std::to_string(mode) + " volume " +
        std::to_string(volume) + " frequency " + std::to_string(frequency));
    return SlotResult(id, slot);
}

extern "C" HOST_EXPORT int PlayVesselExclusiveWaveOBSound3(int id, int slot, int mode, int volume,
                                                           int frequency) {
    Log("play-exclusive " + SlotText(id, slot) + " mode " + std::to_string(mode) + " volume " +
        std::to_string(volume) + " frequency " + std::to_string(frequency));
    return SlotResult(id, slot);
}

extern "C" HOST_EXPORT int StopVesselWave3(int id, int slot) {
    Log("stop " + SlotText(id, slot));
    return SlotResult(id, slot);
}

extern "C" HOST_EXPORT int IsPlayingVesselWave3(int id, int slot) {
    Log("is-playing " + SlotText(id, slot));
    return 0;  // nothing ever plays
}

extern "C" HOST_EXPORT int IsPlayingRadioVesselWave(int id) {
    Log("is-playing-radio id " + std::to_string(id));
    return 0;
}

extern "C" HOST_EXPORT int SoundOption3(int id, int option, int value) {
    Log("option id " + std::to_string(id) + " option " + std::to_string(option) + " value " +
        std::to_string(value));
    return ValidId(id) ? 1 : 0;
}

extern "C" HOST_EXPORT int SetFrequency(int id, int slot, int frequency) {
    Log("frequency " + SlotText(id, slot) + " frequency " + std::to_string(frequency));
    return SlotResult(id, slot);
}

extern "C" HOST_EXPORT int ReplaceStockOBSound3(int id, const char* file, int stockSound) {
    const bool exists = WaveExists(file);
    Log("replace-stock id " + std::to_string(id) + " file " + Quoted(file) + " stock " +
        std::to_string(stockSound) + (exists ? " exists" : " missing"));
    return ValidId(id) && exists ? 1 : 0;
}

extern "C" HOST_EXPORT int GetVersionOBSound3() {
    Log("version -> " + std::to_string(kVersion));
    return kVersion;
}

// Line `index` of the log into buffer (bounded, always terminated): 1 when the line exists,
// 0 past the end or for a negative index.
extern "C" HOST_EXPORT int StandInSoundLogLine(int index, char* buffer, int size) {
    if (index < 0 || static_cast<std::size_t>(index) >= state.log.size()) return 0;
    if (buffer != nullptr && size > 0) {
        text::Copy(buffer, static_cast<std::size_t>(size),
                   state.log[static_cast<std::size_t>(index)].c_str());
    }
    return 1;
}

// Forgets every identifier, every loaded wave and the whole log.
extern "C" HOST_EXPORT void StandInSoundReset() {
    for (int id = 0; id < kMaxIds; ++id) {
        state.vessels[id] = nullptr;
        for (std::string& wave : state.waves[id]) wave.clear();
    }
    state.idCount = 0;
    state.log.clear();
}
