// The module as the host meets it: loaded through the class configuration file, its five
// entry points exported under their plain names, the build date and interface version, a
// harmless ovcExit(null), the keys it leaves to the host, and a load and unload that find and
// call no exit routine.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

const char* const kEntryPoints[] = {"InitModule", "ModuleDate", "GetModuleVersion", "ovcInit",
                                    "ovcExit"};

// An export of a loaded module library by its plain name, as the host looks it up.
void* Export(const hostsim::ModuleRecord& module, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module.library), name));
#else
    return dlsym(module.library, name);
#endif
}

class ModuleEntryTest : public testsupport::HostFixture {
  protected:
    hostsim::ModuleRecord* LoadedModule() {
        if (world->FindModule("Halvorn") == nullptr) Create("Halvorn-1");
        return world->FindModule("Halvorn");
    }
};

// The host finds the module by the Module line of Config/Vessels/Halvorn.cfg.
TEST_F(ModuleEntryTest, HostLoadsTheModuleThroughTheClassConfig) {
    EXPECT_EQ(world->FindModule("Halvorn"), nullptr) << "nothing is loaded before a vessel";
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->module, nullptr);
    EXPECT_EQ(v->module, world->FindModule("Halvorn"));
    EXPECT_EQ(v->className, "Halvorn");
    EXPECT_NE(v->iface, nullptr);

    hostsim::ClassConfig cfg;
    ASSERT_TRUE(world->ReadClassConfig("Halvorn", cfg));
    EXPECT_EQ(cfg.Value("ClassName"), "Halvorn");
    EXPECT_EQ(cfg.Value("Module"), "Halvorn");
}

// A class config that names no module of the root folder gives no vessel; another class name
// whose config names Halvorn gives a Halvorn: the config, not the class name, picks the module.
TEST_F(ModuleEntryTest, TheModuleLineDecides) {
    ASSERT_TRUE(root.Write("Config/Vessels/Halvorn.cfg", "ClassName = Halvorn\nModule = Absent\n"));
    ASSERT_TRUE(
        root.Write("Config/Vessels/Flagship.cfg", "ClassName = Flagship\nModule = Halvorn\n"));
    EXPECT_EQ(world->Create("Lost", "Halvorn"), nullptr);
    hostsim::VesselRecord* v = world->Create("Flagship-1", "Flagship");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->module, world->FindModule("Halvorn"));
    EXPECT_EQ(v->caps.beacons.size(), 132u) << "a Halvorn whatever its class is called";
}

TEST_F(ModuleEntryTest, ExportsTheFiveEntryPointsUndecorated) {
    hostsim::ModuleRecord* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->library, nullptr);
    for (const char* name : kEntryPoints) EXPECT_NE(Export(*module, name), nullptr) << name;
    EXPECT_EQ(Export(*module, "InitModule"), reinterpret_cast<void*>(module->initModule));
    EXPECT_EQ(Export(*module, "ovcInit"), reinterpret_cast<void*>(module->ovcInit));
    EXPECT_EQ(Export(*module, "ovcExit"), reinterpret_cast<void*>(module->ovcExit));
}

#if !defined(_WIN32)
// The library's dynamic symbol table defines the five entry points and nothing else of its
// own: no mangled name of the vessel class and no exit routine.
TEST_F(ModuleEntryTest, DynamicSymbolTableHoldsOnlyTheEntryPoints) {
    hostsim::ModuleRecord* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    const std::string command = "nm -D --defined-only '" + module->path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) GTEST_SKIP() << "nm is not available";
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // "ADDRESS TYPE NAME"
        char type = 0;
        char name[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) defined.insert(name);
    }
    const int status = pclose(pipe);
    if (defined.empty() && status != 0) GTEST_SKIP() << "nm could not read " << module->path;
    EXPECT_EQ(defined, std::set<std::string>(std::begin(kEntryPoints), std::end(kEntryPoints)));
}
#endif

TEST_F(ModuleEntryTest, BuildDateIsFixed) {
    hostsim::ModuleRecord* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->moduleDate, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(module->moduleDate(), "Oct 13 2011");
    EXPECT_EQ(world->ModuleDate("Halvorn"), "Oct 13 2011");
}

// The interface version is the host's Date2Int of "Aug 30 2010", asked once and then kept.
TEST_F(ModuleEntryTest, InterfaceVersionIsAskedOfTheHostOnce) {
    hostsim::ModuleRecord* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->getModuleVersion, nullptr);
    const int before = world->Date2IntCalls();
    const int version = module->getModuleVersion();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(module->getModuleVersion(), version);
    EXPECT_EQ(world->ModuleVersion("Halvorn"), version);
    EXPECT_LE(world->Date2IntCalls() - before, 1) << "asked at most once from here on";
    EXPECT_EQ(world->Date2IntCalls(), 1) << "asked exactly once in the module's life";

    char date[] = "Aug 30 2010";
    EXPECT_EQ(version, Date2Int(date));
    EXPECT_NE(version, 0);

    // A freshly loaded module asks again, once.
    RestartWorld();
    module = LoadedModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->getModuleVersion(), version);
    EXPECT_EQ(module->getModuleVersion(), version);
    EXPECT_EQ(world->Date2IntCalls(), 1);
}

TEST_F(ModuleEntryTest, OvcExitOfNullIsHarmless) {
    hostsim::ModuleRecord* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    const std::vector<std::string> linesBefore = SavedLines("Halvorn-1");
    module->ovcExit(nullptr);
    module->ovcExit(nullptr);
    EXPECT_EQ(world->VesselCount(), 1u);
    Step(3);
    EXPECT_EQ(SavedLines("Halvorn-1"), linesBefore);
    EXPECT_NE(Create("Halvorn-2", "Halvorn", VECTOR3{10000, 0, 0}), nullptr);
    EXPECT_TRUE(world->Delete("Halvorn-2"));
    EXPECT_EQ(world->VesselCount(), 1u);
}

// Only key presses of 1, 2, E, S, K and M are the vessel's; the host keeps every other key and
// every key release, whatever modifiers are held.
TEST_F(ModuleEntryTest, KeysOtherThanTheSixAndKeyUpsAreLeftToTheHost) {
    Create("Halvorn-1");
    const std::set<DWORD> own = {2, 3, 18, 31, 37, 50};  // 1 2 E S K M
    const unsigned modifierSets[] = {hostsim::kModNone,   hostsim::kModShift,
                                     hostsim::kModRShift, hostsim::kModCtrl,
                                     hostsim::kModRCtrl,  hostsim::kModShift | hostsim::kModCtrl};
    const std::string hudBefore = HudLine("Halvorn-1");
    const std::vector<std::string> linesBefore = SavedLines("Halvorn-1");
    for (DWORD key = 0; key < 256; ++key) {
        for (unsigned mods : modifierSets) {
            EXPECT_EQ(KeyUp("Halvorn-1", key, mods), 0) << "key-up " << key << " mods " << mods;
            if (own.count(key) == 0) {
                EXPECT_EQ(Key("Halvorn-1", key, mods), 0) << "key " << key << " mods " << mods;
            }
        }
    }
    EXPECT_EQ(HudLine("Halvorn-1"), hudBefore) << "no key of the host's changed the status line";
    EXPECT_EQ(SavedLines("Halvorn-1"), linesBefore);
    EXPECT_FALSE(world->BoxOpen());
    // The vessel does take its own keys: S reports the head count whatever is held.
    EXPECT_EQ(Key("Halvorn-1", 31), 1);
    EXPECT_EQ(Key("Halvorn-1", 31, hostsim::kModCtrl), 1);
}

// The module exports no exit routine, so process attach finds none and nothing is called when
// the host unloads the library; the library really goes away with the World.
TEST_F(ModuleEntryTest, NoExitRoutineIsFoundAndTheLibraryUnloads) {
    hostsim::ModuleRecord* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Export(*module, "ExitModule"), nullptr);
    EXPECT_EQ(Export(*module, "opcDLLExit"), nullptr);
    ASSERT_EQ(world->InitLibCalls().size(), 1u) << "process attach called InitLib once";
    EXPECT_NE(world->InitLibCalls()[0], nullptr);
    EXPECT_EQ(world->InitLibCalls()[0], module->instance);
    const std::string path = module->path;
#if defined(_WIN32)
    EXPECT_NE(GetModuleHandleA("Halvorn.dll"), nullptr) << "loaded, by its file name";
#endif

    world.reset();  // destroys the vessel and unloads the module
#if !defined(_WIN32)
    void* still = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the module stayed loaded after the World went";
    if (still != nullptr) dlclose(still);
#else
    EXPECT_EQ(GetModuleHandleA("Halvorn.dll"), nullptr)
        << "the module stayed loaded after the World went";
#endif
    RestartWorld();
    EXPECT_NE(Create("Halvorn-1"), nullptr);
}

}  // namespace
