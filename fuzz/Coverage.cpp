// Bool-flag coverage of the module libraries, handed to libFuzzer as extra counters (see
// Coverage.h). Built only for libFuzzer.
#include "fuzz/Coverage.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kCounters = 1u << 17;  // extra counters shared by all libraries
constexpr int kLibraries = 16;               // distinct library files
constexpr int kLoaded = 32;                  // flag areas registered at once
constexpr std::size_t kNameChars = 128;

// libFuzzer reads this section after every input (and clears it before the next).
__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t counters[kCounters];

// A library file and the counters it owns, kept across its reloads.
struct Library {
    char name[kNameChars];
    std::size_t first;  // first counter
    std::size_t count;  // flags of the library
    std::size_t seen;   // flags ever set, for the report at exit
    bool* ever;         // which flags were ever set (one per flag, from the counter pool)
};

// A flag area of a loaded library.
struct Loaded {
    bool* start;
    bool* stop;
    int library;
};

Library libraries[kLibraries];
int libraryCount = 0;
std::size_t nextCounter = 0;
bool everPool[kCounters];
Loaded loaded[kLoaded];
int loadedCount = 0;

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int LibraryFor(const char* name, std::size_t count) {
    for (int i = 0; i < libraryCount; ++i) {
        if (std::strcmp(libraries[i].name, name) == 0 && libraries[i].count == count) return i;
    }
    if (libraryCount == kLibraries || nextCounter + count > kCounters) return -1;
    Library& lib = libraries[libraryCount];
    std::snprintf(lib.name, sizeof lib.name, "%s", name);
    lib.first = nextCounter;
    lib.count = count;
    lib.seen = 0;
    lib.ever = everPool + nextCounter;
    nextCounter += count;
    return libraryCount++;
}

void Harvest() {
    for (int i = 0; i < loadedCount; ++i) {
        Library& lib = libraries[loaded[i].library];
        const std::size_t n = static_cast<std::size_t>(loaded[i].stop - loaded[i].start);
        for (std::size_t k = 0; k < n && k < lib.count; ++k) {
            if (!loaded[i].start[k]) continue;
            counters[lib.first + k] = 1;
            if (!lib.ever[k]) {
                lib.ever[k] = true;
                ++lib.seen;
            }
        }
    }
}

// How much of each library the run reached, for the fuzzing report.
void Report() {
    for (int i = 0; i < libraryCount; ++i) {
        const Library& lib = libraries[i];
        std::fprintf(stderr, "fuzz coverage: %s: %zu of %zu edges\n", lib.name, lib.seen,
                     lib.count);
    }
}

}  // namespace

// Called by each library built with inline-bool-flag as it loads, with its flag area.
extern "C" void __sanitizer_cov_bool_flag_init(bool* start, bool* stop) {
    if (start == stop) return;
    Dl_info info;
    const char* name = "?";
    if (dladdr(start, &info) != 0 && info.dli_fname != nullptr) name = BaseName(info.dli_fname);
    const int lib = LibraryFor(name, static_cast<std::size_t>(stop - start));
    if (lib < 0 || loadedCount == kLoaded) {
        std::fprintf(stderr, "fuzz coverage: no room for the flags of %s\n", name);
        std::abort();
    }
    static bool reportAtExit = false;
    if (!reportAtExit) {
        reportAtExit = true;
        (void)std::atexit(Report);
    }
    loaded[loadedCount++] = {start, stop, lib};
}

namespace fuzz::coverage {

void BeginInput() {
    for (int i = 0; i < loadedCount; ++i) {
        std::memset(loaded[i].start, 0,
                    static_cast<std::size_t>(loaded[i].stop - loaded[i].start) * sizeof(bool));
    }
}

void BeforeUnload() {
    Harvest();
    loadedCount = 0;
}

void EndInput() {
    Harvest();
}

}  // namespace fuzz::coverage
