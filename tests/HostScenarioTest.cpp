// Scenario files of the stand-in host: the round trip of a whole world, the standard vessel
// lines, and scenario input that is broken in every way that matters.
#include <cmath>

#include "host/Text.h"
#include "hostsim/ScenarioFile.h"
#include "tests/support/ProbeFixture.h"

namespace {

using testsupport::ProbeFixture;

// ExpectSamePose reads pos, vel and angVel as one run of nine doubles starting at pos.x, so these
// three must stay first, in this order, with nothing between them. rot is compared by itself
// because it has a tighter tolerance.
struct Pose {
    VECTOR3 pos, vel, angVel;
    MATRIX3 rot;
};

// The pose is a copy by value, so it can still be compared after RestartWorld has replaced the
// World the record came from.
Pose PoseOf(const hostsim::VesselRecord& v) {
    return {v.pos, v.vel, v.angVel, v.rot};
}

// The tolerance for the nine vector figures grows with the value: about 1e-9 near zero, about 9e-6
// at 9000. Rotation entries stay within -1 to 1, so a fixed 1e-12 does for them. A NaN on either
// side fails the comparison.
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
    // The two port numbers of each pair differ, so a save or load that swapped them would show in
    // the matePort checks below.
    ASSERT_TRUE(world->Dock("Ship1", 3, "Ship2", 7));
    ASSERT_TRUE(world->Dock("Probe1", 1, "Probe 2", 0));
    // The first vessel made takes the focus by itself, so giving it to the last one proves that
    // the focus is read from the file.
    ASSERT_TRUE(world->SetFocus("Probe 2"));
    Step(10, 0.1);
    const std::vector<std::string> names = world->VesselNames();
    std::vector<Pose> poses;
    for (const std::string& n : names) poses.push_back(PoseOf(*Record(n)));
    ASSERT_TRUE(world->SaveScenario("Scenarios/RoundTrip.scn", "A round trip"));

    RestartWorld();
    // The path differs from the saved one in letter case and must still find the file. The result
    // is the number of vessels loaded.
    ASSERT_EQ(world->LoadScenario("scenarios/roundtrip.scn"), 4) << world->LastError();
    // The loop below pairs vessels with saved poses by index, which means nothing unless names and
    // order agree; hence the ASSERT.
    ASSERT_EQ(world->VesselNames(), names);
    for (std::size_t i = 0; i < names.size(); ++i)
        ExpectSamePose(PoseOf(*Record(names[i])), poses[i], names[i]);
    EXPECT_EQ(Record("Ship2")->className, "Halvorn");
    int matePort = -1;
    EXPECT_EQ(world->DockedAt("Ship1", 3, &matePort), Record("Ship2"));
    EXPECT_EQ(matePort, 7);
    // This pair is asked from the other side: it was docked from Probe1's port 1, and is looked up
    // here at Probe 2's port 0.
    EXPECT_EQ(world->DockedAt("Probe 2", 0, &matePort), Record("Probe1"));
    EXPECT_EQ(matePort, 1);
    EXPECT_EQ(world->DockedAt("Ship1", 0), nullptr);
    EXPECT_EQ(world->FocusName(), "Probe 2");
}

TEST_F(ProbeFixture, StandardLinesAndTheModulesOwnLinesAreSaved) {
    // The PROBE line comes first in the input but is expected last in the saved lines, after the
    // host's standard ones. A ship block also loads here without BEGIN_SHIPS around it.
    ASSERT_EQ(world->LoadScenarioText("P:HostProbe\n  PROBE kept note\n  STATUS Orbiting Earth\n"
                                      "  RPOS 1 2 3\n  AROT 0 0 90\n  VROT 0 180 0\n"
                                      "  PRPLEVEL 0:0.25\nEND\n"),
              1);
    const std::vector<std::string> lines = SavedLines("P");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "STATUS Orbiting Earth");
    EXPECT_EQ(lines[1], "RPOS 1 2 3");
    // Only the start is compared, so further digits after the 90 are accepted.
    EXPECT_EQ(lines[3].rfind("AROT 0 0 90", 0), 0u) << lines[3];
    EXPECT_EQ(lines[5], "PRPLEVEL 0:0.25");
    EXPECT_EQ(lines[6], "PROBE kept note");
    // VROT is in degrees per second in the file and radians per second in the record: 180 becomes
    // pi.
    EXPECT_NEAR(Record("P")->angVel.y, 3.14159265358979323846, 1e-15);
    // PRPLEVEL gives a fraction of the tank, not a mass: 0.25 of 100 is 25.
    EXPECT_DOUBLE_EQ(Record("P")->caps.propellants[0]->mass, 25.0);
}

// The result tells whether the keyword is a standard one, not whether its values read: "PRPLEVEL
// 0:x" still gives true. Letter case does not matter, but the whole word must match, so RPOSX is
// not RPOS.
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

// Text that is no number, such as x, costs only its own line, while nan or inf refuses the whole
// file, as the next test shows. The blocks also hold indices out of range, a mate that does not
// exist, a vessel docked to itself and lines of 5000 characters.
TEST_F(ProbeFixture, BrokenValuesInAWellFormedFileNeverCrashAndKeepWhatIsGood) {
    const std::string longLine(5000, '7');
    const std::string text =
        "BEGIN_DESC\nnoise: with a colon\nEND_DESC\n"
        "BEGIN_SHIPS\n"
        "Good:HostProbe\n  RPOS 1e3 x 3\n  RVEL x y z\n  PROBE " +
        longLine +
        "\n  PRPLEVEL 99999999999999:1 -1:0.5 0:x\n"
        "  DOCKINFO 0:9,Nobody 1:1,Good 5:-1,\n  " +
        longLine +
        "\nEND\n"
        "Tail:HostProbe\n  RPOS 4 5 6\nEND\n";  // no END_SHIPS
    EXPECT_EQ(world->LoadScenarioText(text), 2) << world->LastError();
    EXPECT_EQ(world->VesselNames(), (std::vector<std::string>{"Good", "Tail"}));
    const hostsim::VesselRecord* good = Record("Good");
    // The 1e3 before the x does read, yet x stays 0 and not 1000: the three figures are taken
    // together or not at all.
    EXPECT_EQ(good->pos.x, 0.0);  // a position that does not read is not applied
    EXPECT_EQ(good->ports[0]->mate, nullptr);
    EXPECT_EQ(Record("Tail")->pos.z, 6.0);
    EXPECT_EQ(world->LoadScenario("Scenarios/missing.scn"), -1);
}

// A malformed file is refused whole, at the line that shows the fault, and creates nothing;
// so is a file with a vessel that cannot be created.
TEST_F(ProbeFixture, MalformedFilesAreRefusedWholeWithTheirLine) {
    using hostsim::Refusal;
    struct Case {
        const char* what;
        std::string text;
        Refusal why;
        // Counted from 0 in file order.
        int which;  // the ship block
        int line;
        int faultLine;  // kMissingEnd: the line that came instead of END, 0 the end of the file
    };
    const Case cases[] = {
        {"next ship swallowed",
         "BEGIN_SHIPS\nA:HostProbe\n  PROBE a\nB:HostProbe\n  PROBE b\nEND\n"
         "END_SHIPS\n",
         Refusal::kMissingEnd, 0, 2, 4},
        {"END_SHIPS first", "BEGIN_SHIPS\nA:HostProbe\nEND\nB:HostProbe\n  RPOS 1 2 3\nEND_SHIPS\n",
         Refusal::kMissingEnd, 1, 4, 6},
        {"end of the file", "A:HostProbe\nEND\nB:HostProbe\n  RPOS 1 2 3\n", Refusal::kMissingEnd,
         1, 3, 0},
        {"CR-only line ends", "BEGIN_SHIPS\rA:HostProbe\rB:HostProbe\rEND\rEND_SHIPS\r",
         Refusal::kMissingEnd, 0, 2, 3},
        {"NaN position", "A:HostProbe\nEND\nB:HostProbe\n  RPOS 1 nan 3\nEND\n",
         Refusal::kNotFinite, 1, 4, 4},
        {"infinite velocity", "A:HostProbe\n  RVEL -inf 0 0\nEND\n", Refusal::kNotFinite, 0, 2, 2},
        {"overflowing angle", "A:HostProbe\r\n\r\n  AROT 0 1e999 0\r\nEND\r\n", Refusal::kNotFinite,
         0, 3, 3},
        {"NaN spin", "A:HostProbe\n  VROT 0 0 NaN\nEND\n", Refusal::kNotFinite, 0, 2, 2},
        {"NaN fuel level", "A:HostProbe\n  PRPLEVEL 0:1 1:-nan\nEND\n", Refusal::kNotFinite, 0, 2,
         2},
        {"name twice", "A:HostProbe\nEND\nB:HostProbe\nEND\nA:HostProbe\nEND\n",
         Refusal::kNameTwice, 2, 5, 0},
        {"unknown class", "A:HostProbe\nEND\nB:NoSuchClass\nEND\n", Refusal::kUnknownClass, 1, 3,
         0},
        {"empty name", "A:HostProbe\nEND\n:HostProbe\nEND\n", Refusal::kBadName, 1, 3, 0},
    };
    for (const Case& c : cases) {
        const hostsim::ScenarioFileBlocks file = hostsim::ParseScenarioFile(c.text);
        // The check and the load below must agree on the same text: the check gives the reason as
        // fields, the load gives -1 and a message with the same line.
        const hostsim::Result r = world->CheckScenario(file);
        EXPECT_EQ(r.why, c.why) << c.what;
        EXPECT_EQ(r.which, c.which) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        if (c.why == Refusal::kMissingEnd) {
            EXPECT_EQ(file.faultLine, c.faultLine) << c.what;
        }
        EXPECT_EQ(world->LoadScenarioText(c.text), -1) << c.what;
        EXPECT_EQ(world->LastError().rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
            << c.what << ": " << world->LastError();
        // Good blocks ahead of the bad one must leave nothing behind either, such as A and B
        // before the second A.
        EXPECT_EQ(world->VesselCount(), 0u) << c.what;
    }
    // Text that reads like a header only where a header may stand: vessel lines with colons
    // and names with blanks stay what they are.
    const hostsim::ScenarioFileBlocks fine = hostsim::ParseScenarioFile(
        "BEGIN_SHIPS\nProbe 2:HostProbe\n  PRPLEVEL 0:0.5\n  DOCKINFO 0:0,X\n  PROBE a:b c\n"
        "  PROBE ::::\n  PROBE :x\nEND\nEND_SHIPS\n");
    EXPECT_EQ(fine.fault, Refusal::kNone);
    ASSERT_EQ(fine.ships.size(), 1u);
    EXPECT_EQ(fine.ships[0].lines.size(), 5u);
    EXPECT_EQ(fine.ships[0].lineNumbers, (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST_F(ProbeFixture, FilesWithAnyLineEndsLoadAlike) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        // Without this, A and B from the round before would still hold their names and the load
        // would be refused.
        world->Clear();
        std::string text =
            "BEGIN_SHIPS|A:HostProbe|  RPOS 1 2 3|END|B:HostProbe|END|END_SHIPS|"
            "BEGIN_FOCUS|  Ship B|END_FOCUS|";
        // The search resumes at the text just put in, which holds no bar itself, so the loop ends
        // once the last one is replaced.
        for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at))
            text.replace(at, 1, end);
        ASSERT_EQ(world->LoadScenarioText(text), 2) << world->LastError();
        EXPECT_EQ(Record("A")->pos.z, 3.0);
        EXPECT_EQ(world->FocusName(), "B");
    }
}

// A vessel flung off to infinity saves without the numbers it cannot have, so that the file
// loads again.
TEST_F(ProbeFixture, AWorldWithInfiniteFiguresSavesAFileThatLoads) {
    Probe("Far", {1, 2, 3});
    ASSERT_TRUE(world->SetVelocity("Far", {1e308, 0, 0}));
    // 1e308 times 1e10 is beyond the range of a double, so the position becomes infinite while the
    // velocity stays finite.
    Step(2, 1e10);
    ASSERT_FALSE(std::isfinite(Record("Far")->pos.x));
    const std::string text = world->ScenarioText();
    // A saved infinite RPOS would make the loader refuse the file, so the line is left out whole;
    // the finite RVEL is still written.
    EXPECT_EQ(text.find("RPOS"), std::string::npos) << text;
    EXPECT_NE(text.find("RVEL 1e+308 0 0"), std::string::npos) << text;
    world->Clear();
    EXPECT_EQ(world->LoadScenarioText(text), 1) << world->LastError();
}

}  // namespace
