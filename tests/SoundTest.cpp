// The wheel sounds as the stand-in sound add-on receives them: the connection and the two
// loads after creation, the plays on K with their arguments, one identifier per vessel, and
// silence without harm when the add-on is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "tests/support/HostFixture.h"

namespace {

const std::string kStartWave = "\"Sound\\KTVBrisane\\GravStart.wav\"";
const std::string kStopWave = "\"Sound\\KTVBrisane\\GravStop.wav\"";
const std::string kPlayArgs = " mode 0 volume 255 frequency 0";

std::string LoadLine(int id, int slot, const std::string& wave, const char* found = "exists") {
    return "load id " + std::to_string(id) + " slot " + std::to_string(slot) + " file " + wave +
           " type 1 " + found;
}
std::string PlayLine(int id, int slot, const std::string& wave, const char* found = "exists") {
    return "play id " + std::to_string(id) + " slot " + std::to_string(slot) + " wave " + wave +
           " " + found + kPlayArgs;
}

class SoundTest : public testsupport::HostFixture {};

TEST_F(SoundTest, ConnectLoadAndPlayReachTheAddOnWithTheirArguments) {
    ASSERT_TRUE(world->SoundLoaded());
    Create("A");
    EXPECT_EQ(world->SoundLog(),
              (std::vector<std::string>{"connect \"A\" -> 0", LoadLine(0, 1, kStartWave),
                                        LoadLine(0, 2, kStopWave)}));
    ASSERT_EQ(Key("A", OAPI_KEY_K), 1);
    ASSERT_EQ(Key("A", OAPI_KEY_K), 1);
    std::vector<std::string> log = world->SoundLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], PlayLine(0, 1, kStartWave));
    EXPECT_EQ(log[4], PlayLine(0, 2, kStopWave));
    // Steps and other keys make no sound.
    Step(20);
    Key("A", OAPI_KEY_M);
    Key("A", OAPI_KEY_K, hostsim::kModShift);
    EXPECT_EQ(world->SoundLog().size(), 5u);
    // A connected vessel leaves no failure note.
    EXPECT_FALSE(root.Exists("OrbiterSound_Log.txt"));
}

TEST_F(SoundTest, EachVesselPlaysOnItsOwnIdentifier) {
    Create("A");
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    const std::vector<std::string> log = world->SoundLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[3], "connect \"B\" -> 1");
    EXPECT_EQ(log[4], LoadLine(1, 1, kStartWave));
    EXPECT_EQ(log[5], LoadLine(1, 2, kStopWave));
    Key("B", OAPI_KEY_K);  // starts the shared wheel: B's start sound
    Key("A", OAPI_KEY_K);  // stops it: A's stop sound
    const std::vector<std::string> after = world->SoundLog();
    ASSERT_EQ(after.size(), 8u);
    const std::vector<std::string> plays(after.begin() + 6, after.end());
    EXPECT_EQ(plays,
              (std::vector<std::string>{PlayLine(1, 1, kStartWave), PlayLine(0, 2, kStopWave)}));
}

class SoundMissingWaveTest : public testsupport::HostFixture {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(folder.Remove("Sound/KTVBrisane/GravStop.wav"));
    }
};

TEST_F(SoundMissingWaveTest, TheAddOnNotesTheMissingFileAndTheWheelGoesOn) {
    Create("A");
    const std::vector<std::string> log = world->SoundLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], LoadLine(0, 1, kStartWave));
    EXPECT_EQ(log[2], LoadLine(0, 2, kStopWave, "missing"));
    Key("A", OAPI_KEY_K);
    Key("A", OAPI_KEY_K);
    EXPECT_EQ(HudLine("A"), "Stopping Crew Module Rotation");
    EXPECT_EQ(world->SoundLog().back(), PlayLine(0, 2, kStopWave, "missing"));
}

class NoSoundAddOnTest : public testsupport::HostFixture {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(folder.Remove("Modules/Plugin/OrbiterSound.dll"));
    }
};

// The stand-in add-on of the build, loaded by hand after the vessels have connected.
class AddOnByHand {
  public:
    AddOnByHand() {
        const std::string path =
            std::string(HALVORN_BUILD_ROOT) + "/Modules/Plugin/OrbiterSound.dll";
#if defined(_WIN32)
        library = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~AddOnByHand() {
#if defined(_WIN32)
        if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
#else
        if (library != nullptr) dlclose(library);
#endif
    }
    AddOnByHand(const AddOnByHand&) = delete;
    AddOnByHand& operator=(const AddOnByHand&) = delete;
    bool Loaded() const {
        return library != nullptr;
    }
    std::vector<std::string> Log() const {
        using LogLine = int (*)(int, char*, int);
#if defined(_WIN32)
        auto line = reinterpret_cast<LogLine>(reinterpret_cast<void*>(
            GetProcAddress(static_cast<HMODULE>(library), "StandInSoundLogLine")));
#else
        auto line = reinterpret_cast<LogLine>(dlsym(library, "StandInSoundLogLine"));
#endif
        std::vector<std::string> lines;
        char buffer[512];
        for (int i = 0; line != nullptr && line(i, buffer, sizeof buffer) == 1; ++i) {
            lines.push_back(buffer);
        }
        return lines;
    }

  private:
    void* library = nullptr;
};

TEST_F(NoSoundAddOnTest, WithoutTheAddOnTheWheelWorksSilently) {
    ASSERT_FALSE(world->SoundLoaded());
    Create("A");
    EXPECT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Initiating Crew Module Rotation");
    Step(10);
    EXPECT_GT(Record("A")->caps.animations.at(0)->state, 0.0);
    EXPECT_EQ(Key("A", OAPI_KEY_K), 1);
    EXPECT_EQ(HudLine("A"), "Stopping Crew Module Rotation");
    // The connection layer noted the failure in its own log in the working folder.
    const std::string note = root.Read("OrbiterSound_Log.txt");
    EXPECT_NE(note.find("OrbiterSound.dll is not loaded"), std::string::npos) << note;

    // The add-on arrives later: a vessel created now connects, while A keeps identifier -1,
    // which no play gets past.
    AddOnByHand addOn;
    ASSERT_TRUE(addOn.Loaded());
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    ASSERT_EQ(addOn.Log().size(), 3u);
    EXPECT_EQ(addOn.Log()[0], "connect \"B\" -> 0");
    Key("A", OAPI_KEY_K);  // start, on A: nothing reaches the add-on
    Key("B", OAPI_KEY_K);  // stop, on B
    const std::vector<std::string> log = addOn.Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3], PlayLine(0, 2, kStopWave));
}

}  // namespace
