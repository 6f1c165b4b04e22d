// The sound connection layer on its own, against the stand-in sound add-on that the World has
// loaded: what a connection needs, and the guards that keep loads and plays with a bad
// identifier or slot from ever reaching the add-on.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "host/SoundLink.h"
#include "tests/support/HostFixture.h"

namespace {

class SoundLinkTest : public testsupport::HostFixture {};

// One test, because the layer's entry points, once found, stay for the life of the process.
TEST_F(SoundLinkTest, GuardsOnEntryPointsIdentifiersAndSlots) {
    ASSERT_TRUE(world->SoundLoaded());
    // Before any connection the layer holds no entry point: nothing is passed on.
    EXPECT_EQ(RequestLoadVesselWave3(0, 1, "Sound\\KTVBrisane\\GravStart.wav", 1), 0);
    EXPECT_EQ(PlayVesselWave3(0, 1, 0, 255, 0), 0);
    EXPECT_TRUE(world->SoundLog().empty());

    // A null handle gets no identifier, and the layer notes why.
    EXPECT_EQ(ConnectToOrbiterSoundDLL3(nullptr), -1);
    EXPECT_TRUE(world->SoundLog().empty());
    EXPECT_NE(root.Read("OrbiterSound_Log.txt").find("no vessel handle"), std::string::npos);

    Create("A");
    world->ResetSound();
    const int id = ConnectToOrbiterSoundDLL3(Record("A")->Handle());
    EXPECT_EQ(id, 0);
    ASSERT_EQ(RequestLoadVesselWave3(id, 1, "Sound\\KTVBrisane\\GravStart.wav", 1), 1);

    struct Case {
        int id;
        int slot;
        bool passed;
    };
    const Case cases[] = {
        {-1, 1, false}, {60, 1, false}, {61, 1, false}, {INT_MIN, 1, false}, {INT_MAX, 1, false},
        {0, 0, false},  {0, 61, false}, {0, -1, false}, {0, INT_MIN, false}, {0, 1, true},
        {0, 60, true},  {59, 1, true},  {59, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " slot " + std::to_string(c.slot));
        world->ResetSound();
        (void)ConnectToOrbiterSoundDLL3(Record("A")->Handle());  // identifier 0 again
        (void)RequestLoadVesselWave3(0, 1, "Sound\\KTVBrisane\\GravStart.wav", 1);
        const std::size_t before = world->SoundLog().size();

        const int played = PlayVesselWave3(c.id, c.slot, 0, 255, 0);
        const int loaded =
            RequestLoadVesselWave3(c.id, c.slot, "Sound\\KTVBrisane\\GravStop.wav", 1);
        const std::vector<std::string> log = world->SoundLog();
        if (!c.passed) {
            EXPECT_EQ(played, 0);
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(log.size(), before);
            continue;
        }
        ASSERT_EQ(log.size(), before + 2);
        const std::string slot = " slot " + std::to_string(c.slot);
        EXPECT_EQ(log[before].rfind("play id " + std::to_string(c.id) + slot + " ", 0), 0u)
            << log[before];
        EXPECT_EQ(log[before + 1], "load id " + std::to_string(c.id) + slot +
                                       " file \"Sound\\KTVBrisane\\GravStop.wav\" type 1 exists");
        // The add-on's answer comes back: 1 only for the slot that holds a wave.
        EXPECT_EQ(played, c.id == 0 && c.slot == 1 ? 1 : 0);
    }
    // A load without a file name is not passed on.
    const std::size_t before = world->SoundLog().size();
    EXPECT_EQ(RequestLoadVesselWave3(0, 2, nullptr, 1), 0);
    EXPECT_EQ(world->SoundLog().size(), before);
}

}  // namespace
