// The sound connection layer (see SoundLink.h).
#include "host/SoundLink.h"

#include "host/PlatformFiles.h"
#include "host/Text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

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
    const char* name;    // the library's file name, without folders
    const void* inside;  // an address inside the library found, or null
};

int VisitLoaded(dl_phdr_info* info, std::size_t, void* context) {
    LoadedSearch& search = *static_cast<LoadedSearch*>(context);
    const char* path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/') base = p + 1;
    }
    if (std::strcmp(base, search.name) != 0) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_memsz > 0) {
            search.inside =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 0;
}
#endif

// The already loaded add-on library, or null. Like the Windows lookup, the Linux one takes no
// reference, so the host alone decides when the library goes. It walks the loaded libraries
// by file name instead of asking dlopen, which keeps a copy of the name it was given and
// writes an error text when the library is not loaded: both allocate.
void* FindLoadedLibrary() {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetModuleHandleA(soundaddon::kLibraryName));
#else
    LoadedSearch search{soundaddon::kLibraryName, nullptr};
    (void)dl_iterate_phdr(VisitLoaded, &search);  // the result is in search
    if (search.inside == nullptr) return nullptr;
    // The library's link map is the handle dlsym takes.
    Dl_info info;
    void* map = nullptr;
    if (dladdr1(search.inside, &info, &map, RTLD_DL_LINKMAP) == 0) return nullptr;
    return map;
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
