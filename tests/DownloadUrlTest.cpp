// The crew add-on's download address in the setup notice is a setting of the build, and any
// text survives the trip: the test module HalvornUrlCheck is the same module built with an
// address holding '#', quotes, a backslash, a semicolon and a blank.
#include <string>

#include "tests/support/HostFixture.h"

namespace {

// The address exactly as module/CMakeLists.txt gives it to HalvornUrlCheck.
const char* const kCheckUrl = "https://crew.example.org/get?a=1&b=\"two\"#part\\x;y z";
const char* const kDefaultUrl = "https://crew-addon.example.org/download";

class DownloadUrlTest : public testsupport::HostFixture {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(folder.Write("Config/Vessels/UrlCheck.cfg",
                                 "ClassName = UrlCheck\nModule = HalvornUrlCheck\n"));
        ASSERT_TRUE(folder.Write("Meshes/UMmu/ver.dtf", "1.5\n"));  // outdated: the notice runs
    }
    // The debug line one step after a vessel of the class is created at system time 90, when
    // the download text shows (90 mod 15 is 0).
    std::string NoticeOf(const std::string& className) {
        world->SetSysTime(90.0);
        Create("Ship", className);
        Step(1, 0.25);
        return Debug();
    }
};

std::string DownloadText(const std::string& url) {
    return "Halvorn require \"Universal MMU\" ver 2.0 or higher. Download at " + url + " (20)";
}

TEST_F(DownloadUrlTest, AnyTextReachesTheNoticeUnchanged) {
    EXPECT_EQ(NoticeOf("UrlCheck"), DownloadText(kCheckUrl));
}

TEST_F(DownloadUrlTest, TheDefaultBuildShowsTheDefaultAddress) {
    EXPECT_EQ(NoticeOf("Halvorn"), DownloadText(kDefaultUrl));
}

}  // namespace
