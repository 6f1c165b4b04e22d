// The platform file layer: the module's Windows paths ("config\UMmutmp.cfg") opened, written,
// deleted and listed relative to the working folder, each path component matched ignoring
// letter case as the Windows file system does, new files created under the matched folders.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "host/PlatformFiles.h"
#include "tests/support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

class PlatformFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.Ok());
        previous = fs::current_path();
        fs::current_path(root.Path());
        ASSERT_TRUE(root.Write("Config/UMMUIdConfig/Capt.cfg", "captain\n"));
        ASSERT_TRUE(root.Write("Config/UMMUIdConfig/Sci.CFG", "scientist\n"));
        ASSERT_TRUE(root.Write("Config/UMMUIdConfig/notes.txt", "not a profile\n"));
        ASSERT_TRUE(root.Write("Meshes/UMmu/ver.dtf", "2.0\n"));
    }
    void TearDown() override { fs::current_path(previous); }

    // The whole content of a file opened through the layer; "<none>" when it does not open.
    static std::string ReadThrough(const char* path) {
        platform::File* f = platform::FileOpen(path, "rb");
        if (f == nullptr) return "<none>";
        std::string content;
        char buffer[64];
        std::size_t n;
        while ((n = platform::FileRead(f, buffer, sizeof buffer)) > 0) content.append(buffer, n);
        platform::FileClose(f);
        return content;
    }
    static bool WriteThrough(const char* path, const std::string& content) {
        platform::File* f = platform::FileOpen(path, "wb");
        if (f == nullptr) return false;
        const bool all = platform::FileWrite(f, content.data(), content.size()) == content.size();
        platform::FileClose(f);
        return all;
    }
    static std::set<std::string> List(const char* pattern) {
        std::set<std::string> names;
        platform::FileSearch search;
        char name[260];
        if (platform::FileFindFirst(pattern, search, name, sizeof name)) {
            do {
                EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
            } while (platform::FileFindNext(search, name, sizeof name) && names.size() < 100);
            platform::FileFindClose(search);
        }
        return names;
    }

    testsupport::TempRoot root{false};
    fs::path previous;
};

TEST_F(PlatformFilesTest, OpensWindowsPathsIgnoringCase) {
    struct Case {
        const char* path;
        const char* content;
    };
    const Case cases[] = {
        {"meshes\\UMmu\\ver.dtf", "2.0\n"},
        {"MESHES\\ummu\\VER.DTF", "2.0\n"},
        {"Meshes/UMmu/ver.dtf", "2.0\n"},
        {"config\\ummuidconfig\\capt.cfg", "captain\n"},
        {"config\\\\UMMUIdConfig\\Capt.cfg", "captain\n"},  // a doubled separator
        {"config\\UMMUIdConfig\\Capt.cfg.bak", "<none>"},
        {"config\\NoSuchFolder\\Capt.cfg", "<none>"},
        {"modules\\UMmu.dll", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadThrough(c.path), c.content) << c.path;
}

TEST_F(PlatformFilesTest, ReadsLinesBounded) {
    ASSERT_TRUE(root.Write("Config/long.txt", "0123456789\nab\n"));
    platform::File* f = platform::FileOpen("config\\LONG.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[5];
    ASSERT_TRUE(platform::FileReadLine(f, line, sizeof line));
    EXPECT_STREQ(line, "0123");
    ASSERT_TRUE(platform::FileReadLine(f, line, sizeof line));
    EXPECT_STREQ(line, "4567");
    platform::FileClose(f);
}

// A new file goes into the folders as they are spelled on disk; an existing file of another
// spelling is replaced, not joined by a second one.
TEST_F(PlatformFilesTest, WritesUnderTheMatchedFolders) {
    ASSERT_TRUE(WriteThrough("config\\UMmutmp.cfg", "record"));
    EXPECT_EQ(root.Read("Config/UMmutmp.cfg"), "record");
    int configFolders = 0;  // "config" in any spelling: on Windows fs::exists cannot tell them
    for (const auto& entry : fs::directory_iterator(root.Path())) {
        std::string entryName = entry.path().filename().string();
        for (char& c : entryName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entryName == "config") ++configFolders;
    }
    EXPECT_EQ(configFolders, 1) << "no second spelling of the folder";

    ASSERT_TRUE(WriteThrough("CONFIG\\ummutmp.CFG", "again"));
    EXPECT_EQ(root.Read("Config/UMmutmp.cfg"), "again");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(root.Path()) / "Config")) {
        if (entry.is_regular_file()) ++files;
    }
    EXPECT_EQ(files, 1) << "one handover file, whatever the spelling";

    EXPECT_FALSE(WriteThrough("nofolder\\x.cfg", "x")) << "no folder is made on the way";
    EXPECT_FALSE(fs::exists(fs::path(root.Path()) / "nofolder"));
}

TEST_F(PlatformFilesTest, DeletesIgnoringCase) {
    ASSERT_TRUE(root.Write("Config/UMmutmpT.cfg", "transfer"));
    EXPECT_TRUE(platform::FileDelete("config\\ummutmpt.cfg"));
    EXPECT_FALSE(root.Exists("Config/UMmutmpT.cfg"));
    EXPECT_FALSE(platform::FileDelete("config\\ummutmpt.cfg")) << "already gone";
    EXPECT_FALSE(platform::FileDelete(nullptr));
}

#if !defined(_WIN32)
// Where the disk holds two spellings (possible only off Windows), the exact one wins.
TEST_F(PlatformFilesTest, ExactSpellingWinsOverOtherSpellings) {
    ASSERT_TRUE(root.Write("Data/tag.txt", "lower"));
    ASSERT_TRUE(root.Write("Data/TAG.txt", "upper"));
    EXPECT_EQ(ReadThrough("data\\tag.txt"), "lower");
    EXPECT_EQ(ReadThrough("data\\TAG.txt"), "upper");
}
#endif

TEST_F(PlatformFilesTest, ListsByWildcardIgnoringCase) {
    EXPECT_EQ(List("config\\UMMUIdConfig\\*.cfg"), (std::set<std::string>{"Capt.cfg", "Sci.CFG"}));
    EXPECT_EQ(List("CONFIG\\ummuidconfig\\*.CFG"), (std::set<std::string>{"Capt.cfg", "Sci.CFG"}));
    EXPECT_EQ(List("config\\UMMUIdConfig\\S?i.cfg"), (std::set<std::string>{"Sci.CFG"}));
    EXPECT_EQ(List("config\\UMMUIdConfig\\*"),
              (std::set<std::string>{"Capt.cfg", "Sci.CFG", "notes.txt"}));
    EXPECT_EQ(List("config\\UMMUIdConfig\\*t*.c?g"), (std::set<std::string>{"Capt.cfg"}));
    EXPECT_EQ(List("config\\UMMUIdConfig\\c*t.cfg"), (std::set<std::string>{"Capt.cfg"}));
    EXPECT_TRUE(List("config\\UMMUIdConfig\\*.cf").empty());
    // Many stars take no longer than a few: the match does not try every split of the name.
    EXPECT_TRUE(List(("config\\UMMUIdConfig\\" + std::string(60, '*') + "x").c_str()).empty());
    EXPECT_TRUE(List("config\\Missing\\*.cfg").empty());
    ASSERT_TRUE(fs::create_directories(fs::path(root.Path()) / "Config" / "Empty"));
    EXPECT_TRUE(List("config\\empty\\*.cfg").empty());
}

// Paths from outside never overrun the layer's buffers: they are refused.
TEST_F(PlatformFilesTest, RefusesPathsTooLongAndNullArguments) {
    const std::string longComponent(300, 'a');
    const std::string longPath = "config\\" + std::string(2000, 'b');
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "abcdefgh\\";
    for (const std::string& p : {longComponent, longPath, deep}) {
        EXPECT_EQ(platform::FileOpen(p.c_str(), "rb"), nullptr);
        EXPECT_EQ(platform::FileOpen(p.c_str(), "wb"), nullptr);
        EXPECT_FALSE(platform::FileDelete(p.c_str()));
        EXPECT_TRUE(List((p + "\\*.cfg").c_str()).empty());
    }
    EXPECT_EQ(platform::FileOpen(nullptr, "rb"), nullptr);
    EXPECT_EQ(platform::FileOpen("config\\x.cfg", nullptr), nullptr);
    platform::FileSearch search;
    char name[8];
    EXPECT_FALSE(platform::FileFindFirst(nullptr, search, name, sizeof name));
    EXPECT_EQ(platform::FileRead(nullptr, name, sizeof name), 0u);
    EXPECT_FALSE(platform::FileReadLine(nullptr, name, sizeof name));
    platform::FileClose(nullptr);
}

// A search whose folder does not fit the search record is refused rather than cut: cut to
// the record's field, this one would name an existing folder and list its files.
TEST_F(PlatformFilesTest, RefusesASearchFolderItCannotHoldWhole) {
    platform::FileSearch probe;
    const std::size_t field = sizeof probe.folder;  // bytes, terminator included
    const std::string prefix = "Config/";
    const std::string longName(field - 1 - prefix.size(), 'p');
    ASSERT_TRUE(root.Write(prefix + longName + "/Capt.cfg", "captain\n"));
    const std::string existing = "config\\" + longName;
    ASSERT_EQ(existing.size(), field - 1);
#if !defined(_WIN32)
    // Windows' ANSI file functions take no path longer than MAX_PATH (260) as a whole, so there
    // a folder this long cannot be searched at all.
    EXPECT_EQ(List((existing + "\\*.cfg").c_str()), (std::set<std::string>{"Capt.cfg"}));
#endif
    EXPECT_TRUE(List((existing + "\\sub\\*.cfg").c_str()).empty());
    EXPECT_TRUE(List(("config\\UMMUIdConfig\\" + std::string(100, '*') + ".cfg").c_str()).empty());
}

// A listed name longer than the caller's field is cut to it, terminated.
TEST_F(PlatformFilesTest, ListedNamesAreCutToTheField) {
    platform::FileSearch search;
    char name[5];
    ASSERT_TRUE(
        platform::FileFindFirst("config\\UMMUIdConfig\\Capt.cfg", search, name, sizeof name));
    EXPECT_STREQ(name, "Capt");
    platform::FileFindClose(search);
}

}  // namespace
