// The host root folder the build lays out: the class configurations with the 24 docking
// ports, the crew add-on's version file, the wheel sounds and the other folders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tests/support/HostFixture.h"

namespace {

// Airlock boxes in index order: x min, x max, y min, y max, z min, z max (m, vessel frame).
struct Box {
    double x0, x1, y0, y1, z0, z1;
};
const Box kAirlocks[24] = {
    {79, 83, -66, -62, 1228, 1232},       {3, 7, -66, -62, 1228, 1232},
    {-73, -69, -66, -62, 1228, 1232},     {79, 83, -66, -62, 1303, 1307},
    {3, 7, -66, -62, 1303, 1307},         {-73, -69, -66, -62, 1303, 1307},
    {79, 83, -66, -62, 1378, 1382},       {3, 7, -66, -62, 1378, 1382},
    {-73, -69, -66, -62, 1378, 1382},     {79, 83, -66, -62, 1453, 1457},
    {3, 7, -66, -62, 1453, 1457},         {-73, -69, -66, -62, 1453, 1457},
    {-67, -63, -117, -113, 1595, 1599},   {-94, -90, -117, -113, 1595, 1599},
    {-121, -117, -117, -113, 1595, 1599}, {-67, -63, -117, -113, 1695, 1699},
    {-94, -90, -117, -113, 1695, 1699},   {-121, -117, -117, -113, 1695, 1699},
    {-67, -63, -164, -160, 1595, 1599},   {-94, -90, -164, -160, 1595, 1599},
    {-121, -117, -164, -160, 1595, 1599}, {-67, -63, -164, -160, 1695, 1699},
    {-94, -90, -164, -160, 1695, 1699},   {-121, -117, -164, -160, 1695, 1699},
};

double Dot(const VECTOR3& a, const VECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Inside(const VECTOR3& p, const Box& b) {
    return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1 && p.z >= b.z0 && p.z <= b.z1;
}

class ModuleRootFolderTest : public testsupport::HostFixture {};

// Port i sits at the centre of airlock i's box and points out of the hull, below the airlocks:
// a step along the approach direction leaves every box and goes down, never up into the ship.
TEST_F(ModuleRootFolderTest, OneDockingPortAtTheCentreOfEachAirlock) {
    hostsim::VesselRecord* v = Create("Halvorn-1");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->ports.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("port " + std::to_string(i));
        const hostsim::DockPortRecord& port = *v->ports[i];
        const Box& box = kAirlocks[i];
        EXPECT_EQ(port.pos.x, (box.x0 + box.x1) / 2);
        EXPECT_EQ(port.pos.y, (box.y0 + box.y1) / 2);
        EXPECT_EQ(port.pos.z, (box.z0 + box.z1) / 2);
        EXPECT_DOUBLE_EQ(Dot(port.dir, port.dir), 1.0) << "unit approach direction";
        EXPECT_DOUBLE_EQ(Dot(port.rot, port.rot), 1.0) << "unit reference direction";
        EXPECT_EQ(Dot(port.dir, port.rot), 0.0) << "reference perpendicular to the approach";
        EXPECT_LT(port.dir.y, 0.0) << "out through the underside, away from the hull";
        const VECTOR3 outside = {port.pos.x + 3 * port.dir.x, port.pos.y + 3 * port.dir.y,
                                 port.pos.z + 3 * port.dir.z};
        for (const Box& other : kAirlocks) EXPECT_FALSE(Inside(outside, other));
        EXPECT_EQ(port.mate, nullptr) << "nothing docked at creation";
    }
}

TEST_F(ModuleRootFolderTest, CrewVesselClassConfigNamesItsModule) {
    hostsim::ClassConfig cfg;
    ASSERT_TRUE(world->ReadClassConfig("UMmu", cfg));
    EXPECT_EQ(cfg.Value("ClassName"), "UMmu");
    EXPECT_EQ(cfg.Value("Module"), "UMmu");
    EXPECT_TRUE(cfg.ports.empty());
}

TEST_F(ModuleRootFolderTest, CrewAddOnVersionFileHoldsTwoPointZero) {
    const std::string text = root.Read("Meshes/UMmu/ver.dtf");
    EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), "2.0");
}

// Each wheel sound is a well-formed PCM wave file, as the sound add-on expects.
TEST_F(ModuleRootFolderTest, WheelSoundsAreWaveFiles) {
    for (const char* name : {"Sound/KTVBrisane/GravStart.wav", "Sound/KTVBrisane/GravStop.wav"}) {
        SCOPED_TRACE(name);
        const std::string wav = root.Read(name);
        ASSERT_GE(wav.size(), 44u);
        auto u32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 3])) << 24;
        };
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(u32(4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(wav[20], 1) << "PCM";
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(u32(40), wav.size() - 44);
    }
}

TEST_F(ModuleRootFolderTest, FoldersTheModuleAndTheHostUse) {
    for (const char* path : {"Modules/Halvorn.dll", "Meshes/Halvorn.msh",
                             "Config/Vessels/Halvorn.cfg", "Config/Vessels/UMmu.cfg"}) {
        EXPECT_TRUE(root.Exists(path)) << path;
    }
    for (const char* folder : {"Config/UMMUIdConfig", "Scenarios", "Sound/KTVBrisane"}) {
        EXPECT_TRUE(root.Exists(folder)) << folder;
    }
}

}  // namespace
