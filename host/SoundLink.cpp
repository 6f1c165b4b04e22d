// The sound connection layer (see SoundLink.h).
#include "host/SoundLink.h"

#include "host/PlatformFiles.h"
#include "host/Text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>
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

#if !defined(_WIN32)
// What the walk over the loaded libraries looks for, and what it finds.
struct LoadedSearch {
    const char* name;  // the library's file name, without folders
    char path[1024];   // the loaded library's path, as the loader knows it; "" when not found
};

int VisitLoaded(dl_phdr_info* info, std::size_t, void* context) {
    LoadedSearch& search = *static_cast<LoadedSearch*>(context);
    const char* path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/') base = p + 1;
    }
    if (std::strcmp(base, search.name) != 0) return 0;
    text::Copy(search.path, path);
    return 1;
}

LoadedSearch found{soundaddon::kLibraryName, {}};  // by the latest connect call
#endif

// The already loaded add-on library, or null. Like the Windows lookup, the Linux one takes no
// reference, so the host alone decides when the library goes: the loaded libraries are
// walked by file name, and the loader's handle of the one found is asked for without loading.
void* FindLoadedLibrary() {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetModuleHandleA(soundaddon::kLibraryName));
#else
    found.path[0] = '\0';
    (void)dl_iterate_phdr(VisitLoaded, &found);  // the result is in found
    if (found.path[0] == '\0') return nullptr;
    void* library = dlopen(found.path, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    (void)dlclose(library);  // the lookup's own reference; the host's keeps it loaded
    return library;
#endif
}

// An entry point the library itself exports, or null. On Linux dlsym also finds what the
// library's dependencies export; only the library's own count, as on Windows.
void* FindEntryPoint(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    void* address = dlsym(library, name);
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    const bool own = info.dli_fname != nullptr && std::strcmp(info.dli_fname, found.path) == 0;
    return own ? address : nullptr;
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
