// The sound connection layer (see SoundLink.h).
#include "host/SoundLink.h"

#include "host/PlatformFiles.h"
#include "host/Text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The add-on's entry points, as found by the latest connect call that found its library.
struct SoundEntryPoints {
    soundaddon::GetVesselSoundIdFn getVesselSoundId = nullptr;
    soundaddon::LoadVesselWaveFn loadVesselWave = nullptr;
    soundaddon::PlayVesselWaveFn playVesselWave = nullptr;
};

SoundEntryPoints entryPoints;
bool logStarted = false;  // the log is started afresh by the first note of a module load

// Appends one line to the layer's log. The first note since the module was loaded starts the
// file anew, so the log holds this session's failures only.
void NoteInLog(const char* first, const char* second = nullptr) {
    char line[256];
    text::Copy(line, "ConnectToOrbiterSoundDLL3: ");
    text::Append(line, first);
    if (second != nullptr) text::Append(line, second);
    text::Append(line, "\n");
    platform::File* log = platform::FileOpen(soundaddon::kLogFile, logStarted ? "a" : "w");
    if (log == nullptr) return;  // a log that cannot be written costs nothing but the note
    logStarted = true;
    const std::size_t length = text::BoundedLength(line, sizeof line);
    (void)platform::FileWrite(log, line, length);  // a short write loses only part of a note
    platform::FileClose(log);
}

// The already loaded add-on library, or null. On Linux the lookup's own reference is given
// back at once: like the Windows lookup it takes none, so the host alone decides when the
// library goes.
void* FindLoadedLibrary() {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetModuleHandleA(soundaddon::kLibraryName));
#else
    void* library = dlopen(soundaddon::kLibraryName, RTLD_NOLOAD | RTLD_LAZY);
    if (library != nullptr) (void)dlclose(library);  // the host's reference keeps it loaded
    return library;
#endif
}

void* FindEntryPoint(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

template <typename Fn>
Fn AsFunction(void* address) {
    return reinterpret_cast<Fn>(address);
}

// Identifier and slot ranges of the load and play guards; the identifier is compared without
// sign so that -1 (no connection) never passes.
bool InRange(int id, int slot) {
    return static_cast<unsigned>(id) < static_cast<unsigned>(soundaddon::kMaxIds) && slot >= 1 &&
           slot <= soundaddon::kMaxSlots;
}

}  // namespace

int ConnectToOrbiterSoundDLL3(OBJHANDLE hVessel) {
    if (hVessel == nullptr) {
        NoteInLog("no vessel handle, no sound for this vessel");
        return -1;
    }
    void* library = FindLoadedLibrary();
    if (library == nullptr) {
        // The library may have gone since an earlier connection: forget its entry points.
        entryPoints = SoundEntryPoints{};
        NoteInLog(soundaddon::kLibraryName, " is not loaded, no sound");
        return -1;
    }
    static constexpr const char* kRequired[] = {soundaddon::kGetVesselSoundId,
                                                soundaddon::kLoadVesselWave,
                                                soundaddon::kPlayVesselWave,
                                                soundaddon::kPlayVesselExclusiveWave,
                                                soundaddon::kStopVesselWave,
                                                soundaddon::kIsPlayingVesselWave,
                                                soundaddon::kIsPlayingRadioVesselWave,
                                                soundaddon::kSoundOption,
                                                soundaddon::kSetFrequency,
                                                soundaddon::kReplaceStockSound};
    for (const char* name : kRequired) {
        if (FindEntryPoint(library, name) == nullptr) {
            entryPoints = SoundEntryPoints{};
            NoteInLog("the sound add-on lacks the entry point ", name);
            return -1;
        }
    }
    (void)FindEntryPoint(library, soundaddon::kGetVersion);  // optional, not used
    entryPoints.getVesselSoundId = AsFunction<soundaddon::GetVesselSoundIdFn>(
        FindEntryPoint(library, soundaddon::kGetVesselSoundId));
    entryPoints.loadVesselWave = AsFunction<soundaddon::LoadVesselWaveFn>(
        FindEntryPoint(library, soundaddon::kLoadVesselWave));
    entryPoints.playVesselWave = AsFunction<soundaddon::PlayVesselWaveFn>(
        FindEntryPoint(library, soundaddon::kPlayVesselWave));
    const int id = entryPoints.getVesselSoundId(hVessel);
    if (id < 0) {
        NoteInLog("the sound add-on gave no identifier, no sound for this vessel");
        return -1;
    }
    return id;
}

int RequestLoadVesselWave3(int id, int slot, const char* file, int type) {
    if (entryPoints.loadVesselWave == nullptr || !InRange(id, slot) || file == nullptr) return 0;
    return entryPoints.loadVesselWave(id, slot, file, type);
}

int PlayVesselWave3(int id, int slot, int mode, int volume, int frequency) {
    if (entryPoints.playVesselWave == nullptr || !InRange(id, slot)) return 0;
    return entryPoints.playVesselWave(id, slot, mode, volume, frequency);
}
