// The crew add-on's setup notice on the host's debug line, driven by the host's system clock:
// the download and outdated texts, the blinking, the final clearing, and the lines of a vessel
// whose crew system cannot start.
#include <string>

#include "host/Text.h"
#include "tests/support/CrewFixture.h"
#include "tests/support/WithoutCrewAddOn.h"

namespace {

using testsupport::CrewFixture;

const char* const kDownloadStart =
    "Halvorn require \"Universal MMU\" ver 2.0 or higher. Download at ";
const char* const kNotInitialised = "Halvorn ERROR UMMU 2.0 not properly initialised in your code.";

constexpr double kDt = 0.25;  // s; exact in binary, so the clock lands on whole seconds exactly

class SetupNoticeTest : public CrewFixture {
  protected:
    // The debug line after one step whose post-step callbacks see the system time `now`.
    std::string LineAt(double now) {
        world->SetSysTime(now - kDt);
        Step(1, kDt);
        return Debug();
    }
    void SetVersion(const std::string& content) {
        ASSERT_TRUE(world->WriteFile("Meshes/UMmu/ver.dtf", content));
    }
};

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST_F(SetupNoticeTest, OutdatedVersionRunsTheWholeTwentySecondCycle) {
    SetVersion("1.5\n");
    world->SetSysTime(100.0);  // the notice ends at 120
    Create("H");

    // For 15 s: the download text for 10 of every 15 s of the clock, the outdated text for
    // the other 5; the remaining seconds shown without decimals.
    std::string line = LineAt(100.3);  // 100.3 mod 15 = 10.3
    EXPECT_EQ(line, "Your version of UMMU is outdated (20)");
    line = LineAt(105.2);  // 0.2 into the next cycle of 15
    EXPECT_TRUE(StartsWith(line, kDownloadStart)) << line;
    EXPECT_TRUE(EndsWith(line, " (15)")) << line;
    line = LineAt(114.9);  // 5.1 s left: not blinking yet
    EXPECT_TRUE(StartsWith(line, kDownloadStart)) << line;
    EXPECT_TRUE(EndsWith(line, " (5)")) << line;

    // The last 5 s blink: shown for three quarters of every second, hidden for the rest.
    EXPECT_EQ(LineAt(115.0), "Your version of UMMU is outdated (5)");  // exactly 5 s left
    EXPECT_EQ(LineAt(116.2), "Your version of UMMU is outdated (4)");
    EXPECT_EQ(LineAt(116.8), "");
    EXPECT_EQ(LineAt(119.7), "Your version of UMMU is outdated (0)");

    // Past the end the line is cleared once; after that it is left to others.
    EXPECT_EQ(LineAt(120.1), "");
    text::Copy(world->DebugBuffer(), kHostDebugStringSize, "someone else's text");
    EXPECT_EQ(LineAt(130.0), "someone else's text");
    EXPECT_EQ(LineAt(200.0), "someone else's text");
}

TEST_F(SetupNoticeTest, VersionTwoOrLaterShowsNoNotice) {
    for (const char* version : {"2.0\n", "2.01\n", "3\n"}) {
        SetVersion(version);
        RestartWorld();  // the version is read once per library load
        world->SetSysTime(50.0);
        Create("H");
        text::Copy(world->DebugBuffer(), kHostDebugStringSize, "untouched");
        EXPECT_EQ(LineAt(51.0), "untouched") << version;
        EXPECT_EQ(LineAt(60.0), "untouched") << version;
    }
}

TEST_F(SetupNoticeTest, FirstLineWithoutUsableNumberCountsAsOutdated) {
    // 1.99, no number, and texts that the standard conversion reads as NaN or beyond the range
    // of a float: each is outdated or huge, never undefined.
    struct Case {
        const char* content;
        bool outdated;
    };
    const Case cases[] = {{"1.99\n", true},       {"version\n", true}, {"nan\n", true},
                          {"-1e99\n", true},      {"1e99\n", false},   {"", true},
                          {"  2.5 beta\n", false}};
    for (const Case& c : cases) {
        SetVersion(c.content);
        RestartWorld();
        world->SetSysTime(10.5);  // mod 15 is above 10: the outdated text, when outdated
        Create("H");
        text::Copy(world->DebugBuffer(), kHostDebugStringSize, "untouched");
        const std::string line = LineAt(10.6);
        if (c.outdated) {
            EXPECT_EQ(line, "Your version of UMMU is outdated (20)") << c.content;
        } else {
            EXPECT_EQ(line, "untouched") << c.content;
        }
    }
}

TEST_F(SetupNoticeTest, MissingVersionFileIsLookedForAgainByTheNextVessel) {
    ASSERT_TRUE(world->RemoveFile("Meshes/UMmu/ver.dtf"));
    world->SetSysTime(10.5);
    Create("First");
    EXPECT_EQ(LineAt(10.6), "Your version of UMMU is outdated (20)");

    SetVersion("2.0\n");
    Create("Second");
    ASSERT_TRUE(world->Delete("First"));
    text::Copy(world->DebugBuffer(), kHostDebugStringSize, "untouched");
    EXPECT_EQ(LineAt(10.7), "untouched");
}

class SetupNoticeWithoutAddOnTest : public testsupport::WithoutCrewAddOn<SetupNoticeTest> {};

TEST_F(SetupNoticeWithoutAddOnTest, NotInitialisedLineOnEveryStep) {
    world->SetSysTime(10.0);
    Create("H");
    EXPECT_EQ(LineAt(10.1), kNotInitialised);
    text::Copy(world->DebugBuffer(), kHostDebugStringSize, "overwritten");
    EXPECT_EQ(LineAt(10.2), kNotInitialised);
    EXPECT_EQ(LineAt(45.0), kNotInitialised);  // long after any notice would have ended
}

TEST_F(SetupNoticeWithoutAddOnTest, AddOnInstalledWhileRunningHelpsTheNextVessel) {
    Create("Before");
    ASSERT_TRUE(world->WriteFile(testsupport::kCrewAddOnLibrary, "stand-in"));
    Create("After");
    EXPECT_TRUE(CrewLines("Before").empty());
    EXPECT_EQ(CrewLines("After"), testsupport::DefaultCrewLines());
}

}  // namespace
