// Scenario files of the stand-in host: the round trip of a whole world, the standard vessel
// lines, and scenario input that is broken in every way that matters.
#include <cmath>

#include "host/Text.h"
#include "tests/support/ProbeFixture.h"

namespace {

using testsupport::ProbeFixture;

struct Pose {
    VECTOR3 pos, vel, angVel;
    MATRIX3 rot;
};

Pose PoseOf(const hostsim::VesselRecord& v) {
    return {v.pos, v.vel, v.angVel, v.rot};
}

void ExpectSamePose(const Pose& a, const Pose& b, const std::string& name) {
    const double* pa = &a.pos.x;
    const double* pb = &b.pos.x;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pa[i], pb[i], 1e-9 * (1 + std::fabs(pa[i]))) << name;
    const double* ra = &a.rot.m11;
    const double* rb = &b.rot.m11;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(ra[i], rb[i], 1e-12) << name;
}

TEST_F(ProbeFixture, SavedWorldLoadsBackTheSameInAFreshWorld) {
    Create("Ship1", "Halvorn", {1000, -20, 3});
    Create("Ship2", "Halvorn", {9000, 0, 0});
    Probe("Probe1", {-50, 60, 70});
    Probe("Probe 2", {5, 5, 5});
    ASSERT_TRUE(world->SetRotation("Ship1", hostsim::MatrixFromAngles({0.1, -0.7, 2.5})));
    ASSERT_TRUE(world->SetVelocity("Ship1", {7.25, -1.5, 0.125}));
    ASSERT_TRUE(world->Spin("Ship1", {0.01, 0.02, -0.03}));
    ASSERT_TRUE(world->Dock("Ship1", 3, "Ship2", 7));
    ASSERT_TRUE(world->Dock("Probe1", 1, "Probe 2", 0));
    ASSERT_TRUE(world->SetFocus("Probe 2"));
    Step(10, 0.1);
    const std::vector<std::string> names = world->VesselNames();
    std::vector<Pose> poses;
    for (const std::string& n : names) poses.push_back(PoseOf(*Record(n)));
    ASSERT_TRUE(world->SaveScenario("Scenarios/RoundTrip.scn", "A round trip"));

    RestartWorld();
    ASSERT_EQ(world->LoadScenario("scenarios/roundtrip.scn"), 4) << world->LastError();
    ASSERT_EQ(world->VesselNames(), names);
    for (std::size_t i = 0; i < names.size(); ++i)
        ExpectSamePose(PoseOf(*Record(names[i])), poses[i], names[i]);
    EXPECT_EQ(Record("Ship2")->className, "Halvorn");
    int matePort = -1;
    EXPECT_EQ(world->DockedAt("Ship1", 3, &matePort), Record("Ship2"));
    EXPECT_EQ(matePort, 7);
    EXPECT_EQ(world->DockedAt("Probe 2", 0, &matePort), Record("Probe1"));
    EXPECT_EQ(matePort, 1);
    EXPECT_EQ(world->DockedAt("Ship1", 0), nullptr);
    EXPECT_EQ(world->FocusName(), "Probe 2");
}

TEST_F(ProbeFixture, StandardLinesAndTheModulesOwnLinesAreSaved) {
    ASSERT_EQ(world->LoadScenarioText("P:HostProbe\n  PROBE kept note\n  STATUS Orbiting Earth\n"
                                      "  RPOS 1 2 3\n  AROT 0 0 90\n  VROT 0 180 0\n"
                                      "  PRPLEVEL 0:0.25\nEND\n"),
              1);
    const std::vector<std::string> lines = SavedLines("P");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "STATUS Orbiting Earth");
    EXPECT_EQ(lines[1], "RPOS 1 2 3");
    EXPECT_EQ(lines[3].rfind("AROT 0 0 90", 0), 0u) << lines[3];
    EXPECT_EQ(lines[5], "PRPLEVEL 0:0.25");
    EXPECT_EQ(lines[6], "PROBE kept note");
    EXPECT_NEAR(Record("P")->angVel.y, 3.14159265358979323846, 1e-15);
    EXPECT_DOUBLE_EQ(Record("P")->caps.propellants[0]->mass, 25.0);
}

TEST_F(ProbeFixture, ParsesOnlyTheStandardLines) {
    Probe("P");
    struct Case {
        const char* line;
        bool standard;
    };
    const Case cases[] = {
        {"STATUS Orbiting Earth", true},
        {"RPOS 1 2 3", true},
        {"rvel 1 2 3", true},
        {"AROT nan 0 0", true},
        {"VROT 1 2", true},
        {"PRPLEVEL 0:x", true},
        {"DOCKINFO 0:1,Other", true},
        {"UMMUCREW a-1-2-3-b", false},
        {"RPOSX 1 2 3", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        char line[64];
        text::Copy(line, c.line);
        EXPECT_EQ(Vessel("P")->ParseScenarioLineEx(line, nullptr), c.standard) << c.line;
    }
}

TEST_F(ProbeFixture, BrokenScenarioInputNeverCrashesAndKeepsWhatIsGood) {
    const std::string longLine(5000, '7');
    const std::string text =
        "BEGIN_DESC\nnoise: with a colon\nEND_DESC\n"
        "BEGIN_SHIPS\n"
        "Good:HostProbe\n  RPOS 1e999 nan 3\n  RVEL x y z\n  PROBE " +
        longLine +
        "\n  PRPLEVEL 99999999999999:1 -1:0.5 0:nan\n"
        "  DOCKINFO 0:9,Nobody 1:1,Good 5:-1,\n  " +
        longLine +
        "\nEND\n"
        "Lost:NoSuchClass\n  RPOS 1 2 3\nEND\n"
        ":HostProbe\nEND\n"
        "Good:HostProbe\nEND\n"
        "Tail:HostProbe\n  RPOS 4 5 6\n";  // no END, no END_SHIPS
    EXPECT_EQ(world->LoadScenarioText(text), 2);
    EXPECT_EQ(world->VesselNames(), (std::vector<std::string>{"Good", "Tail"}));
    EXPECT_NE(world->LastError().find("NoSuchClass"), std::string::npos);
    const hostsim::VesselRecord* good = Record("Good");
    EXPECT_EQ(good->pos.x, 0.0);  // a position that does not read is not applied
    EXPECT_EQ(good->ports[0]->mate, nullptr);
    EXPECT_EQ(Record("Tail")->pos.z, 6.0);
    EXPECT_EQ(world->LoadScenario("Scenarios/missing.scn"), -1);
}

}  // namespace
