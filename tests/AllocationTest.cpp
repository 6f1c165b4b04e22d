// The module allocates no heap memory in its callbacks once its vessels are constructed. Every
// allocation of this process is watched (malloc and its kin are interposed here; under the
// sanitizers, whose allocator cannot be replaced, through their allocation hook). One made
// while the stand-in host runs a module callback other than a construction is charged to the
// code that asked for it: the stack is walked from the allocation outward, and the first frame
// that lies in the Halvorn module, in the host library, in the sound add-on or in the C library
// (with its loader) decides. So the host's (and the add-on's) own work inside a call from the
// module never counts, and neither does what the C library allocates for itself inside a call
// the module makes of it (opendir's folder buffer, the loader's error text); the module's own
// code allocates nothing.
//
// The check cannot pass by accident: a build of the module with one allocation planted in the
// file layer's open must be caught, and every story must show host allocations inside
// callbacks, which proves that the hook runs there.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "hostsim/ModuleMarks.h"
#include "tests/support/MovementFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls this for every allocation; its own definition is weak.
#define HALVORN_ALLOCATION_HOOK 1
#endif

namespace {

// Executable address ranges of one loaded library.
struct Ranges {
    std::uintptr_t begin[8] = {};
    std::uintptr_t end[8] = {};
    int count = 0;
    bool Holds(std::uintptr_t ip) const {
        for (int i = 0; i < count; ++i) {
            if (ip >= begin[i] && ip < end[i]) return true;
        }
        return false;
    }
};

// What the watch has seen. Fixed storage only: it is written from inside malloc.
struct Watch {
    bool armed = false;
    bool inside = false;  // an allocation being looked at: the walk's own ones pass
    Ranges module;        // the watched module
    Ranges host;          // the host library
    Ranges sound;         // the sound add-on, which the module calls as it calls the host
    Ranges clib;          // the C library and its loader
    long moduleAllocations = 0;
    long hostAllocations = 0;  // the host's inside callbacks
    long clibAllocations = 0;  // the C library's own inside callbacks
    long unwatched = 0;        // inside callbacks while no module was being watched
    static constexpr int kSamples = 8;
    std::uintptr_t sampleAt[kSamples] = {};
    const char* sampleCall[kSamples] = {};
};
Watch watch;

bool EndsWith(const char* s, const char* suffix) {
    const std::size_t n = std::strlen(s);
    const std::size_t m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// The libraries to take: those whose path ends with suffix, or whose file name starts with
// one of the prefixes.
struct RangeSearch {
    const char* suffix;
    const char* const* prefixes;
    Ranges* out;
};

bool Matches(const RangeSearch& s, const char* path) {
    if (s.suffix != nullptr) return EndsWith(path, s.suffix);
    const char* slash = std::strrchr(path, '/');
    const char* file = slash != nullptr ? slash + 1 : path;
    for (const char* const* p = s.prefixes; *p != nullptr; ++p) {
        if (std::strncmp(file, *p, std::strlen(*p)) == 0) return true;
    }
    return false;
}

int FindRanges(dl_phdr_info* info, std::size_t, void* context) {
    RangeSearch& s = *static_cast<RangeSearch*>(context);
    if (info->dlpi_name == nullptr || !Matches(s, info->dlpi_name)) return 0;
    for (int i = 0; i < info->dlpi_phnum && s.out->count < 8; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type != PT_LOAD || (p.p_flags & PF_X) == 0) continue;
        s.out->begin[s.out->count] = info->dlpi_addr + p.p_vaddr;
        s.out->end[s.out->count] = info->dlpi_addr + p.p_vaddr + p.p_memsz;
        ++s.out->count;
    }
    return s.suffix != nullptr ? 1 : 0;  // by prefix: every library that matches
}

Ranges RangesOf(const char* suffix) {
    Ranges r;
    RangeSearch s{suffix, nullptr, &r};
    (void)dl_iterate_phdr(FindRanges, &s);  // r stays empty when nothing matches
    return r;
}

// The C library and the loader that dlopen and dlsym run in.
Ranges CLibraryRanges() {
    static const char* const kPrefixes[] = {"libc.so", "ld-linux", nullptr};
    Ranges r;
    RangeSearch s{nullptr, kPrefixes, &r};
    (void)dl_iterate_phdr(FindRanges, &s);
    return r;
}

enum class Owner { kNone, kModule, kHost, kCLibrary };
struct Walk {
    Owner owner = Owner::kNone;
    std::uintptr_t at = 0;
    int depth = 0;
};

_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* arg) {
    Walk& w = *static_cast<Walk*>(arg);
    const std::uintptr_t ip = _Unwind_GetIP(context);
    if (watch.module.Holds(ip)) {
        w.owner = Owner::kModule;
        w.at = ip;
        return _URC_END_OF_STACK;
    }
    if (watch.host.Holds(ip) || watch.sound.Holds(ip)) {
        w.owner = Owner::kHost;
        return _URC_END_OF_STACK;
    }
    if (watch.clib.Holds(ip)) {
        w.owner = Owner::kCLibrary;
        return _URC_END_OF_STACK;
    }
    return ++w.depth > 256 ? _URC_END_OF_STACK : _URC_NO_REASON;
}

void Observe() {
    if (!watch.armed || watch.inside) return;
    const hostsim::ModuleMarks& marks = hostsim::CurrentModuleMarks();
    if (marks.moduleCalls == 0 || marks.constructions > 0) return;
    watch.inside = true;
    if (watch.module.count == 0 || watch.host.count == 0) {
        ++watch.unwatched;
    } else {
        Walk w;
        (void)_Unwind_Backtrace(VisitFrame, &w);  // w holds what the walk found
        if (w.owner == Owner::kModule) {
            if (watch.moduleAllocations < Watch::kSamples) {
                watch.sampleAt[watch.moduleAllocations] = w.at;
                watch.sampleCall[watch.moduleAllocations] = marks.lastHostCall;
            }
            ++watch.moduleAllocations;
        } else if (w.owner == Owner::kCLibrary) {
            ++watch.clibAllocations;
        } else {
            ++watch.hostAllocations;
        }
    }
    watch.inside = false;
}

}  // namespace

#if defined(HALVORN_ALLOCATION_HOOK)
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t) {
    Observe();
}
#else
// The C library's own allocator behind the interposed functions.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

extern "C" void* malloc(std::size_t size) {
    Observe();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    Observe();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    Observe();
    return __libc_realloc(p, size);
}
extern "C" void* memalign(std::size_t alignment, std::size_t size) {
    Observe();
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Observe();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    Observe();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
#endif

namespace {

using testsupport::kEvaFile;

class AllocationTest : public testsupport::MovementFixture {
  protected:
    void TearDown() override {
        watch.armed = false;
        MovementFixture::TearDown();
    }

    // Loads the module and watches it from then on: its first vessel's class setup included.
    // Again after each restart, since the library may come back at another address.
    void WatchModule() {
        watch.armed = false;
        ASSERT_NE(world->LoadModule("Halvorn"), nullptr) << world->LastError();
        watch.module = RangesOf("/Modules/Halvorn.dll");
        watch.host = RangesOf("/libhostsim.so");
        watch.sound = RangesOf("/OrbiterSound.dll");
        watch.clib = CLibraryRanges();
        ASSERT_GT(watch.module.count, 0) << "the module is not loaded";
        ASSERT_GT(watch.host.count, 0) << "the host library is not loaded";
        ASSERT_GT(watch.clib.count, 0) << "the C library is not found";
        watch.armed = true;
    }
    void Restart() {
        watch.armed = false;
        RestartWorld();
    }
    void StartWith(const std::string& ship) {
        WatchModule();
        Create(ship);
    }

    // The verdict of a story: no module allocation, and proof that callbacks were watched.
    void ExpectNoModuleAllocation() {
        watch.armed = false;
        EXPECT_EQ(watch.unwatched, 0) << "allocations in callbacks while nothing was watched";
        EXPECT_GT(watch.hostAllocations, 0) << "no allocation seen inside any callback";
        EXPECT_EQ(watch.moduleAllocations, 0) << Samples();
    }
    static std::string Samples() {
        std::string out = "module allocations after construction:";
        for (int i = 0; i < Watch::kSamples && i < watch.moduleAllocations; ++i) {
            Dl_info info{};
            const void* at = reinterpret_cast<const void*>(watch.sampleAt[i]);
            const bool named = dladdr(at, &info) != 0 && info.dli_sname != nullptr;
            char line[512];
            const unsigned long offset = static_cast<unsigned long>(
                watch.sampleAt[i] - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
            std::snprintf(line, sizeof line, "\n  in %s (module offset 0x%lx, after host call %s)",
                          named ? info.dli_sname : "?", offset,
                          watch.sampleCall[i] != nullptr ? watch.sampleCall[i] : "none");
            out += line;
        }
        return out;
    }

    void SetUp() override {
        watch = Watch{};
        MovementFixture::SetUp();
    }
};

TEST_F(AllocationTest, EvaAndWalkingBackIn) {
    StartWith("Ship");
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    ASSERT_EQ(CrewVessels().size(), 1u);
    const std::string member = CrewVessels()[0];
    Step(100);
    PlaceIn(member, VECTOR3{81, -64, 1240}, "Ship");  // out of the airlock box
    Step(25);
    PlaceIn(member, testsupport::kCentre0, "Ship");  // and back in
    Step(25);
    EXPECT_TRUE(CrewVessels().empty());
    EXPECT_EQ(Aboard("Ship").size(), 4u);
    ExpectNoModuleAllocation();
}

TEST_F(AllocationTest, TransferToADockedShip) {
    StartWith("Ship");
    Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000});
    ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    Step(25);
    EXPECT_EQ(Aboard("Habitat").size(), 5u);
    ExpectNoModuleAllocation();
}

TEST_F(AllocationTest, EnrolmentWheelAndHud) {
    StartWith("Ship");
    Enrol("Ship", "Ann Lee", "42", "Capt");
    EXPECT_EQ(Aboard("Ship").size(), 5u);
    ASSERT_EQ(Key("Ship", OAPI_KEY_K), 1);
    Step(200);
    ASSERT_EQ(Key("Ship", OAPI_KEY_K), 1);
    Step(200);
    for (DWORD key : {OAPI_KEY_1, OAPI_KEY_2, OAPI_KEY_S, OAPI_KEY_1, OAPI_KEY_2}) {
        ASSERT_EQ(Key("Ship", key), 1) << key;
        EXPECT_FALSE(HudLine("Ship").empty()) << key;
    }
    ExpectNoModuleAllocation();
}

TEST_F(AllocationTest, SaveAndLoad) {
    StartWith("Ship");
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // a member outside, saved with the scenario
    ASSERT_TRUE(world->SaveScenario("Scenarios/Saved.scn"));
    Restart();
    WatchModule();
    ASSERT_GE(world->LoadScenario("Scenarios/Saved.scn"), 2);
    std::vector<std::string> lines;
    ASSERT_TRUE(world->SaveVesselLines("Ship", lines));
    ASSERT_TRUE(world->SaveScenario("Scenarios/Again.scn"));
    Step(50);
    ExpectNoModuleAllocation();
}

TEST_F(AllocationTest, IdentityProfilesAndSetupNotices) {
    ASSERT_TRUE(world->WriteFile("Config/UMMUIdConfig/myDoc-doctor-Doc.cfg", ""));
    ASSERT_TRUE(world->WriteFile("Meshes/UMmu/ver.dtf", "1.5\n"));  // outdated: the notice
    Restart();
    world->SetSysTime(100.0);
    StartWith("Ship");
    ASSERT_EQ(LoadText(testsupport::ShipScenario("Other", {"UMMUCREW Doc-Medic-30-70-70"})), 1);
    ASSERT_EQ(Key("Other", OAPI_KEY_E), 1);
    EXPECT_EQ(Handover(kEvaFile).meshName, "ummu/myDoc");
    for (int i = 0; i < 100; ++i) {
        world->SetSysTime(100.0 + 0.25 * i);
        Step(1, 0.25);
    }
    ExpectNoModuleAllocation();
}

// Without the sound add-on the module looks for it on every vessel, and notes in its log that
// it is missing.
class AllocationWithoutSoundTest : public AllocationTest {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(folder.Remove("Modules/Plugin/OrbiterSound.dll"));
    }
};

TEST_F(AllocationWithoutSoundTest, ShipsWithoutTheSoundAddOn) {
    StartWith("Ship");
    Create("Second", "Halvorn", VECTOR3{0, 0, 5000});
    ASSERT_EQ(Key("Ship", OAPI_KEY_K), 1);  // the wheel plays no sound
    Step(50);
    EXPECT_NE(root.Read("OrbiterSound_Log.txt").find("is not loaded"), std::string::npos);
    ExpectNoModuleAllocation();
}

// A library of the sound add-on's name that lacks its entry points (here: the probe module
// under that name) is refused. The loader writes an error text for each entry point it does
// not find, inside the module's call of it: that is the C library's allocation, not the
// module's.
TEST_F(AllocationWithoutSoundTest, ASoundAddOnWithoutItsEntryPoints) {
    namespace fs = std::filesystem;
    std::error_code ec;
    ASSERT_TRUE(fs::create_directories(root.Abs("Impostor"), ec)) << ec.message();
    fs::copy_file(root.Abs("Modules/HostProbe.dll"), root.Abs("Impostor/OrbiterSound.dll"), ec);
    ASSERT_FALSE(ec) << ec.message();
    void* impostor = dlopen(root.Abs("Impostor/OrbiterSound.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(impostor, nullptr) << dlerror();
    StartWith("Ship");
    Step(5);
    ExpectNoModuleAllocation();
    EXPECT_GT(watch.clibAllocations, 0) << "the loader's allocations were not seen";
    EXPECT_NE(root.Read("OrbiterSound_Log.txt").find("lacks the entry point GetVesselSoundID3"),
              std::string::npos)
        << root.Read("OrbiterSound_Log.txt");
    world.reset();  // the vessels go before the library they looked at
    (void)dlclose(impostor);
}

// The other side: a module that allocates in a callback is caught, and the allocation is
// charged to it by name.
TEST_F(AllocationTest, AnAllocationPlantedInTheModuleIsCaught) {
    namespace fs = std::filesystem;
    Restart();  // the World lets go of the module library while it is replaced
    world.reset();
    std::error_code ec;
    fs::copy_file(HALVORN_PLANTED_MODULE, root.Abs("Modules/Halvorn.dll"),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    world = std::make_unique<hostsim::World>(root.Path());
    ASSERT_TRUE(world->Started()) << world->LastError();
    StartWith("Ship");
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);  // writes the handover file: opens a file
    watch.armed = false;
    EXPECT_GE(watch.moduleAllocations, 1);
    EXPECT_NE(Samples().find("__wrap_"), std::string::npos) << Samples();
}

}  // namespace

#else

TEST(AllocationTest, NeedsTheLinuxAllocatorHooks) {
    GTEST_SKIP() << "the allocation check interposes the Linux C library's allocator";
}

#endif
