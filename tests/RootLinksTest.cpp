// Files of the root folder reached through symbolic links and paths that name folders: the
// stand-in host follows a link that stays inside the root folder, refuses one that leads out
// of it or to nothing, whatever it is asked to do there, and never writes a file in the place
// of a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ProbeFixture.h"

namespace {

namespace fs = std::filesystem;
using hostsim::Refusal;

#if !defined(_WIN32)
// Outside the root folder: a folder with a secret, a scenario and a class configuration. In
// the root folder: links to them, a link to nothing, and two links that stay inside.
class RootLinksTest : public testsupport::ProbeFixture {
  protected:
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ProbeFixture::PrepareRoot(folder);
        ASSERT_TRUE(outside.Write("secret.txt", "secret"));
        ASSERT_TRUE(outside.Write("out.scn", "Outsider:HostProbe\nEND\n"));
        ASSERT_TRUE(outside.Write("Evil.cfg", "Module = HostProbe\n"));
        const fs::path root(folder.Path());
        fs::create_symlink(outside.Path(), root / "notes");
        fs::create_symlink(outside.Abs("out.scn"), root / "Scenarios" / "out.scn");
        fs::create_symlink(outside.Abs("Evil.cfg"), root / "Config" / "Vessels" / "Evil.cfg");
        fs::create_symlink(outside.Abs("none.txt"), root / "dangling.txt");
        fs::create_symlink("Config", root / "mirror");
        fs::create_symlink("HostProbe.cfg", root / "Config" / "Vessels" / "Alias.cfg");
    }

    // The outside folder holds its three files, as they were, and nothing else.
    void ExpectOutsideUntouched(const std::string& what) const {
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(outside.Path())) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 3u) << what;
        EXPECT_EQ(outside.Read("secret.txt"), "secret") << what;
        EXPECT_EQ(outside.Read("out.scn"), "Outsider:HostProbe\nEND\n") << what;
        EXPECT_EQ(outside.Read("Evil.cfg"), "Module = HostProbe\n") << what;
    }

    testsupport::TempRoot outside{false};
};

TEST_F(RootLinksTest, LinksOutOfTheRootAreRefusedByEveryFileOperation) {
    const char* const paths[] = {"notes/secret.txt", "NOTES/Secret.TXT", "notes/new.txt",
                                 "Scenarios/out.scn", "dangling.txt"};
    struct Operation {
        const char* name;
        std::function<bool(hostsim::World&, const std::string&)> run;  // true: carried out
    };
    const Operation operations[] = {
        {"FileExists", [](hostsim::World& w, const std::string& p) { return w.FileExists(p); }},
        {"ReadFile",
         [](hostsim::World& w, const std::string& p) {
             std::string text;
             return w.ReadFile(p, text);
         }},
        {"WriteFile", [](hostsim::World& w, const std::string& p) { return w.WriteFile(p, "x"); }},
        {"RemoveFile", [](hostsim::World& w, const std::string& p) { return w.RemoveFile(p); }},
        {"ReadScenario",
         [](hostsim::World& w, const std::string& p) {
             std::string text;
             return w.ReadScenario(p, text);
         }},
        {"LoadScenario",
         [](hostsim::World& w, const std::string& p) { return w.LoadScenario(p) >= 0; }},
        {"SaveScenario", [](hostsim::World& w, const std::string& p) { return w.SaveScenario(p); }},
    };
    for (const char* path : paths) {
        EXPECT_EQ(world->FileRefusal(path), Refusal::kThroughLink) << path;
        for (const Operation& op : operations) {
            EXPECT_FALSE(op.run(*world, path)) << op.name << " " << path;
            ExpectOutsideUntouched(std::string(op.name) + " " + path);
        }
    }
    EXPECT_EQ(world->VesselCount(), 0u);
    // A class configuration is a file of the root folder like any other.
    EXPECT_EQ(world->CanCreate("E", "Evil"), Refusal::kUnknownClass);
    EXPECT_EQ(world->Create("E", "Evil", VECTOR3{0, 0, 0}), nullptr);
}

TEST_F(RootLinksTest, LinksThatStayInsideAreFollowed) {
    EXPECT_EQ(world->FileRefusal("mirror/Vessels/HostProbe.cfg"), Refusal::kNone);
    std::string text;
    ASSERT_TRUE(world->ReadFile("MIRROR/vessels/hostprobe.cfg", text));
    EXPECT_EQ(text, testsupport::kProbeConfig);
    ASSERT_TRUE(world->WriteFile("mirror/linked.txt", "through"));
    EXPECT_EQ(root.Read("Config/linked.txt"), "through");
    ASSERT_TRUE(world->SaveScenario("mirror/saved.scn"));
    EXPECT_TRUE(root.Exists("Config/saved.scn"));
    EXPECT_NE(Create("A", "Alias"), nullptr);
    ExpectOutsideUntouched("inside links");
}

TEST_F(RootLinksTest, PathsThatNameFoldersWriteNoFile) {
    struct Case {
        const char* path;
        Refusal why;
    };
    const Case cases[] = {
        {"Config/newdir/", Refusal::kFolderPath}, {"Config\\newdir\\", Refusal::kFolderPath},
        {"Config", Refusal::kFolderPath},         {"mirror", Refusal::kFolderPath},
        {"notes", Refusal::kThroughLink},         {"Config/newdir", Refusal::kNone}};
    for (const Case& c : cases) {
        EXPECT_EQ(world->FileRefusal(c.path), c.why) << c.path;
        if (c.why == Refusal::kNone) continue;
        EXPECT_FALSE(world->WriteFile(c.path, "text")) << c.path;
        EXPECT_FALSE(world->SaveScenario(c.path)) << c.path;
        EXPECT_FALSE(world->RemoveFile(c.path)) << c.path;
    }
    EXPECT_FALSE(root.Exists("Config/newdir"));
    EXPECT_TRUE(fs::is_directory(root.Abs("Config")));
}
#endif

}  // namespace
