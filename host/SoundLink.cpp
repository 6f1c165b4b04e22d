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
// The ELF types of this platform's word size.
#if UINTPTR_MAX > 0xffffffffu
using ElfAddr = Elf64_Addr;
using ElfSym = Elf64_Sym;
using ElfDyn = Elf64_Dyn;
using ElfWord = Elf64_Word;
#else
using ElfAddr = Elf32_Addr;
using ElfSym = Elf32_Sym;
using ElfDyn = Elf32_Dyn;
using ElfWord = Elf32_Word;
#endif

// The dynamic symbol tables of the loaded add-on library, for telling whether it exports an
// entry point: dlsym would tell too, but writes an error text (allocating) when it does not.
struct ExportTables {
    ElfAddr base = 0;
    const ElfSym* symbols = nullptr;
    const char* names = nullptr;
    const std::uint32_t* gnuHash = nullptr;  // DT_GNU_HASH, or null
    const ElfWord* sysvHash = nullptr;       // DT_HASH, or null
};

ExportTables exportTables;  // of the library found by the latest connect call

// What the walk over the loaded libraries looks for, and what it finds.
struct LoadedSearch {
    const char* name;    // the library's file name, without folders
    const void* inside;  // an address inside the library found, or null
    ExportTables tables;
};

// A table address of the dynamic section: the loader has made most of them absolute on this
// platform, others keep them relative to the library's base.
template <typename T>
const T* TableAt(ElfAddr base, ElfAddr value) {
    return reinterpret_cast<const T*>(value < base ? base + value : value);
}

ExportTables TablesOf(const dl_phdr_info& info) {
    ExportTables t;
    t.base = info.dlpi_addr;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        if (info.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
        const ElfDyn* dyn = TableAt<ElfDyn>(0, info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
        for (; dyn->d_tag != DT_NULL; ++dyn) {
            const ElfAddr value = dyn->d_un.d_ptr;
            if (dyn->d_tag == DT_SYMTAB) t.symbols = TableAt<ElfSym>(t.base, value);
            if (dyn->d_tag == DT_STRTAB) t.names = TableAt<char>(t.base, value);
            if (dyn->d_tag == DT_GNU_HASH) t.gnuHash = TableAt<std::uint32_t>(t.base, value);
            if (dyn->d_tag == DT_HASH) t.sysvHash = TableAt<ElfWord>(t.base, value);
        }
    }
    return t;
}

bool Defines(const ExportTables& t, std::uint32_t index, const char* name) {
    const ElfSym& s = t.symbols[index];
    return s.st_shndx != SHN_UNDEF && std::strcmp(t.names + s.st_name, name) == 0;
}

// Whether the library itself defines name among its dynamic symbols, looked up through its
// hash table as the loader does. Only the library's own exports count, as on Windows.
bool Exports(const ExportTables& t, const char* name) {
    if (t.symbols == nullptr || t.names == nullptr) return false;
    if (t.gnuHash != nullptr) {
        std::uint32_t hash = 5381;
        for (const char* c = name; *c != '\0'; ++c) {
            hash = hash * 33 + static_cast<unsigned char>(*c);
        }
        const std::uint32_t buckets = t.gnuHash[0];
        const std::uint32_t first = t.gnuHash[1];
        const std::uint32_t bloomWords = t.gnuHash[2];
        if (buckets == 0) return false;
        const std::uint32_t* bucket = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<std::uintptr_t>(t.gnuHash + 4) + bloomWords * sizeof(ElfAddr));
        const std::uint32_t* chain = bucket + buckets;
        std::uint32_t i = bucket[hash % buckets];
        if (i < first) return false;
        for (;; ++i) {
            const std::uint32_t link = chain[i - first];
            if ((link | 1u) == (hash | 1u) && Defines(t, i, name)) return true;
            if ((link & 1u) != 0) return false;  // the end of this bucket's chain
        }
    }
    if (t.sysvHash != nullptr) {
        std::uint32_t hash = 0;
        for (const char* c = name; *c != '\0'; ++c) {
            hash = (hash << 4) + static_cast<unsigned char>(*c);
            const std::uint32_t high = hash & 0xf0000000u;
            if (high != 0) hash ^= high >> 24;
            hash &= ~high;
        }
        const ElfWord buckets = t.sysvHash[0];
        const ElfWord chains = t.sysvHash[1];
        if (buckets == 0) return false;
        const ElfWord* bucket = t.sysvHash + 2;
        const ElfWord* chain = bucket + buckets;
        ElfWord steps = 0;
        for (ElfWord i = bucket[hash % buckets]; i != STN_UNDEF && i < chains && steps < chains;
             i = chain[i], ++steps) {
            if (Defines(t, i, name)) return true;
        }
    }
    return false;
}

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
            search.tables = TablesOf(*info);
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
    LoadedSearch search{soundaddon::kLibraryName, nullptr, {}};
    (void)dl_iterate_phdr(VisitLoaded, &search);  // the result is in search
    if (search.inside == nullptr) return nullptr;
    exportTables = search.tables;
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
    if (!Exports(exportTables, name)) return nullptr;  // asked of dlsym only when it is there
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
