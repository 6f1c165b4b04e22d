// The platform file layer: the module's Windows paths ("config\UMmutmp.cfg") opened, written,
// deleted and listed relative to the working folder, each path component matched ignoring
// letter case as the Windows file system does, new files created under the matched folders.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/PlatformFiles.h"
#include "tests/support/MovementFixture.h"
#include "tests/support/TempRoot.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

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
    void TearDown() override {
        platform::ClearFileFaults();
        platform::RestoreFileCalls();
        fs::current_path(previous);
    }

    // The whole content of a file opened through the layer; "<none>" when it does not open.
    static std::string ReadThrough(const char* path) {
        platform::File* f = platform::FileOpen(path, "rb");
        if (f == nullptr) return "<none>";
        std::string content;
        char buffer[64];
        std::size_t n;
        while ((n = platform::FileRead(f, buffer, sizeof buffer)) > 0) content.append(buffer, n);
        (void)platform::FileClose(f);  // only read
        return content;
    }
    static bool WriteThrough(const char* path, const std::string& content) {
        platform::File* f = platform::FileOpen(path, "wb");
        if (f == nullptr) return false;
        const bool all = platform::FileWrite(f, content.data(), content.size()) == content.size();
        const bool closed = platform::FileClose(f);
        return all && closed;
    }
    // The names a search lists, in its order.
    static std::vector<std::string> ListInOrder(const char* pattern) {
        std::vector<std::string> names;
        platform::FileSearch search;
        char name[260];
        if (platform::FileFindFirst(pattern, search, name, sizeof name)) {
            do {
                names.push_back(name);
            } while (platform::FileFindNext(search, name, sizeof name) && names.size() < 100);
            platform::FileFindClose(search);
        }
        return names;
    }
    // The names a search lists, each once.
    static std::set<std::string> List(const char* pattern) {
        std::set<std::string> names;
        for (const std::string& name : ListInOrder(pattern)) {
            EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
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
    (void)platform::FileClose(f);  // only read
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
    EXPECT_FALSE(platform::FileClose(nullptr));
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

// A search lists names in the order of a Windows search on NTFS, whatever order the file
// system keeps (made in two orders, so that no folder order can pass by chance): bytes
// compared with letters upper-cased, so '_' comes after every letter and case never decides,
// except between names that differ in case alone (Linux only).
TEST_F(PlatformFilesTest, ListsNamesInOneOrderOnEveryFileSystem) {
    // Not byte order ('B' < 'a'), and not lower-cased order ('_' < 'd'): "CD" < "cE" < "c_".
    const std::vector<std::string> expected = {"a.cfg",   "B.cfg", "CD.cfg", "cE.cfg", "c_.cfg",
                                               "c_d.cfg", "D.cfg", "d0.cfg", "D_.cfg", "z.cfg"};
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "made in reverse order" : "made in order");
        ASSERT_TRUE(root.Remove("Sorted") || !root.Exists("Sorted"));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string& name = expected[reversed ? expected.size() - 1 - i : i];
            ASSERT_TRUE(root.Write("Sorted/" + name, name));
        }
        EXPECT_EQ(ListInOrder("sorted\\*.cfg"), expected);
    }
#if !defined(_WIN32)
    ASSERT_TRUE(root.Write("Cased/ab.cfg", ""));
    ASSERT_TRUE(root.Write("Cased/AB.cfg", ""));
    ASSERT_TRUE(root.Write("Cased/Ab.cfg", ""));
    EXPECT_EQ(ListInOrder("cased\\*"), (std::vector<std::string>{"AB.cfg", "Ab.cfg", "ab.cfg"}));
#endif
}

// A file deleted or added while a search runs never makes a name come twice or the search
// go back.
TEST_F(PlatformFilesTest, SearchGoesOnAfterTheFolderChanges) {
    for (const char* n : {"a.cfg", "b.cfg", "c.cfg", "d.cfg"})
        ASSERT_TRUE(root.Write(std::string("Live/") + n, ""));
    platform::FileSearch search;
    char name[32];
    ASSERT_TRUE(platform::FileFindFirst("live\\*.cfg", search, name, sizeof name));
    EXPECT_STREQ(name, "a.cfg");
    ASSERT_TRUE(root.Remove("Live/b.cfg"));
    ASSERT_TRUE(root.Write("Live/0.cfg", ""));  // before the name listed last: not listed
    ASSERT_TRUE(root.Write("Live/bb.cfg", ""));
    std::vector<std::string> rest;
    while (platform::FileFindNext(search, name, sizeof name)) rest.push_back(name);
    EXPECT_EQ(rest, (std::vector<std::string>{"bb.cfg", "c.cfg", "d.cfg"}));
    EXPECT_FALSE(platform::FileFindNext(search, name, sizeof name)) << "ended for good";
    platform::FileFindClose(search);
}

// "a" creates the file and adds every write at its end; "w" empties it.
TEST_F(PlatformFilesTest, AppendsAndTruncates) {
    for (const char* mode : {"a", "a", "ab"}) {
        platform::File* f = platform::FileOpen("config\\log.txt", mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_EQ(platform::FileWrite(f, "line", 4), 4u);
        EXPECT_TRUE(platform::FileClose(f));
    }
    EXPECT_EQ(ReadThrough("config\\log.txt"), "linelineline");
    ASSERT_TRUE(WriteThrough("config\\log.txt", "new"));
    EXPECT_EQ(ReadThrough("config\\log.txt"), "new");
    for (const char* bad : {"", "x", "rw", "r+q", "q"}) {
        EXPECT_EQ(platform::FileOpen("config\\log.txt", bad), nullptr) << bad;
    }
    // Reading a file opened only for writing, or writing one opened only for reading, does
    // nothing.
    platform::File* r = platform::FileOpen("config\\log.txt", "rb");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(platform::FileWrite(r, "x", 1), 0u);
    EXPECT_TRUE(platform::FileClose(r));
    platform::File* w = platform::FileOpen("config\\log.txt", "ab");
    char c;
    EXPECT_EQ(platform::FileRead(w, &c, 1), 0u);
    EXPECT_TRUE(platform::FileClose(w));
    EXPECT_EQ(ReadThrough("config\\log.txt"), "new");
}

// The layer holds kMaxOpenFiles files at once in its fixed table; a closed one frees its
// record.
TEST_F(PlatformFilesTest, OpenFilesAreBoundedAndGivenBack) {
    std::vector<platform::File*> open;
    for (int i = 0; i < platform::kMaxOpenFiles; ++i) {
        platform::File* f = platform::FileOpen("meshes\\ummu\\ver.dtf", "rb");
        ASSERT_NE(f, nullptr) << i;
        open.push_back(f);
    }
    EXPECT_EQ(platform::FileOpen("meshes\\ummu\\ver.dtf", "rb"), nullptr) << "table full";
    EXPECT_TRUE(platform::FileClose(open.back()));
    open.pop_back();
    EXPECT_EQ(ReadThrough("meshes\\ummu\\ver.dtf"), "2.0\n");
    for (platform::File* f : open) EXPECT_TRUE(platform::FileClose(f));
    EXPECT_FALSE(platform::FileClose(open.front())) << "already closed";
}

// Faults by name: exactly the n-th call, or the next n; unknown names are refused, and a
// test can tell whether its fault fired.
TEST_F(PlatformFilesTest, FaultsFireByNameAtTheirCall) {
    EXPECT_EQ(platform::FailFileCallAt("wirte", 1), platform::kFileFaultUnknownName);
    EXPECT_EQ(platform::FailFileCalls("", 1), platform::kFileFaultUnknownName);
    EXPECT_EQ(platform::FailFileCalls(nullptr, 1), platform::kFileFaultUnknownName);
    EXPECT_EQ(platform::FailFileCallAt("open", 0), platform::kFileFaultBadCount);
    EXPECT_EQ(platform::FileFaultsFired("wirte"), -1);
    EXPECT_EQ(platform::FileCallsMade("wirte"), -1);
    for (const char* name : platform::kFileCallNames) EXPECT_TRUE(platform::IsFileCallName(name));
    EXPECT_FALSE(platform::IsFileCallName("Open"));

    // The third open from now fails, once.
    ASSERT_EQ(platform::FailFileCallAt("open", 3), platform::kFileFaultOk);
    std::vector<bool> opened;
    for (int i = 0; i < 5; ++i) opened.push_back(ReadThrough("meshes\\ummu\\ver.dtf") != "<none>");
    EXPECT_EQ(opened, (std::vector<bool>{true, true, false, true, true}));
    EXPECT_EQ(platform::FileFaultsFired("open"), 1);
    EXPECT_EQ(platform::FileCallsMade("open"), 5);

    // The next two opens fail; then they work again.
    ASSERT_EQ(platform::FailFileCalls("open", 2), platform::kFileFaultOk);
    EXPECT_EQ(platform::FileFaultsFired("open"), 0) << "arming starts the count afresh";
    opened.clear();
    for (int i = 0; i < 3; ++i) opened.push_back(ReadThrough("meshes\\ummu\\ver.dtf") != "<none>");
    EXPECT_EQ(opened, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(platform::FileFaultsFired("open"), 2);

    // A fault that never meets its call fires nothing, and says so.
    ASSERT_EQ(platform::FailFileCallAt("delete", 1), platform::kFileFaultOk);
    EXPECT_EQ(ReadThrough("meshes\\ummu\\ver.dtf"), "2.0\n");
    EXPECT_EQ(platform::FileFaultsFired("delete"), 0);
    EXPECT_EQ(platform::FileFaultsFired(""), 2) << "all operations together";

    // Until cleared: every call.
    ASSERT_EQ(platform::FailFileCalls("open", -1), platform::kFileFaultOk);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadThrough("meshes\\ummu\\ver.dtf"), "<none>");
    platform::ClearFileFaults();
    EXPECT_EQ(ReadThrough("meshes\\ummu\\ver.dtf"), "2.0\n");
    EXPECT_EQ(platform::FileCallsMade("open"), 1);
}

// What each failed operation does to the caller, and that none of them leaks a file record.
TEST_F(PlatformFilesTest, EachFailedOperationReportsItself) {
    ASSERT_TRUE(root.Write("Config/keep.cfg", "kept"));
    ASSERT_EQ(platform::FailFileCallAt("read", 1), platform::kFileFaultOk);
    char buffer[8] = {};
    EXPECT_FALSE(platform::FileReadRecord("config\\keep.cfg", buffer, 4));
    EXPECT_TRUE(platform::FileReadRecord("config\\keep.cfg", buffer, 4));

    ASSERT_EQ(platform::FailFileCallAt("read", 1), platform::kFileFaultOk);
    platform::File* f = platform::FileOpen("config\\keep.cfg", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(platform::FileReadLine(f, buffer, sizeof buffer)) << "a read error gives no line";
    EXPECT_TRUE(platform::FileClose(f));

    ASSERT_EQ(platform::FailFileCallAt("write", 1), platform::kFileFaultOk);
    f = platform::FileOpen("config\\out.cfg", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::FileWrite(f, "abcd", 4), 0u);
    EXPECT_EQ(platform::FileWrite(f, "abcd", 4), 4u);
    EXPECT_FALSE(platform::FileClose(f)) << "the close reports the earlier failed write";

    ASSERT_EQ(platform::FailFileCallAt("close", 1), platform::kFileFaultOk);
    EXPECT_FALSE(WriteThrough("config\\out.cfg", "whole")) << "a failed close is a failure";
    EXPECT_EQ(root.Read("Config/out.cfg"), "whole");

    ASSERT_EQ(platform::FailFileCallAt("delete", 1), platform::kFileFaultOk);
    EXPECT_FALSE(platform::FileDelete("config\\keep.cfg"));
    EXPECT_TRUE(root.Exists("Config/keep.cfg"));

    ASSERT_EQ(platform::FailFileCalls("search", -1), platform::kFileFaultOk);
    EXPECT_TRUE(List("config\\UMMUIdConfig\\*.cfg").empty());
    platform::ClearFileFaults();
    EXPECT_EQ(List("config\\UMMUIdConfig\\*.cfg").size(), 2u);

    // Every record came back: the whole table can still be opened.
    std::vector<platform::File*> open;
    for (int i = 0; i < platform::kMaxOpenFiles; ++i) {
        open.push_back(platform::FileOpen("config\\keep.cfg", "rb"));
        EXPECT_NE(open.back(), nullptr) << i;
    }
    for (platform::File* o : open) (void)platform::FileClose(o);
}

namespace replaced {
int writes = 0;
// Writes at most three bytes a call, and fails from the third call on: a disk that fills up.
std::ptrdiff_t FillingWrite(platform::FileHandle file, const void* buffer, std::size_t size) {
    if (++writes >= 3) return -1;
    return platform::SystemFileCalls().write(file, buffer, size < 3 ? size : 3);
}
// Writes at most three bytes a call, never failing.
std::ptrdiff_t ShortWrite(platform::FileHandle file, const void* buffer, std::size_t size) {
    return platform::SystemFileCalls().write(file, buffer, size < 3 ? size : 3);
}
}  // namespace replaced

// Short writes are carried on to the end; a write that cannot finish is a failure, counted
// in bytes, and reported again by the close.
TEST_F(PlatformFilesTest, ShortWritesGoOnAndFailedOnesAreReported) {
    platform::FileSystemCalls calls{};
    calls.write = replaced::ShortWrite;
    platform::ReplaceFileCalls(calls);
    EXPECT_NE(platform::CurrentFileCalls().write, platform::SystemFileCalls().write);
    EXPECT_EQ(platform::CurrentFileCalls().open, platform::SystemFileCalls().open);
    EXPECT_TRUE(WriteThrough("config\\short.cfg", "a whole record"));
    EXPECT_EQ(root.Read("Config/short.cfg"), "a whole record");

    replaced::writes = 0;
    calls.write = replaced::FillingWrite;
    platform::ReplaceFileCalls(calls);
    platform::File* f = platform::FileOpen("config\\short.cfg", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::FileWrite(f, "a whole record", 14), 6u);
    EXPECT_FALSE(platform::FileClose(f));
    platform::RestoreFileCalls();
    EXPECT_EQ(platform::CurrentFileCalls().write, platform::SystemFileCalls().write);
}

#if !defined(_WIN32)
// The real failures: a full disk, and a file size limit.
TEST_F(PlatformFilesTest, FullDiskAndFileSizeLimitAreFailures) {
    if (fs::exists("/dev/full")) {
        ASSERT_TRUE(fs::create_directory(fs::path(root.Path()) / "dev"));
        fs::create_symlink("/dev/full", fs::path(root.Path()) / "dev" / "full");
        platform::File* f = platform::FileOpen("DEV\\FULL", "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(platform::FileWrite(f, "record", 6), 0u);
        EXPECT_FALSE(platform::FileClose(f));
    }
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not an end
    rlimit limit = previousLimit;
    limit.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    platform::File* f = platform::FileOpen("config\\big.cfg", "wb");
    const std::size_t written =
        f != nullptr ? platform::FileWrite(f, "more than ten bytes", 19) : 0;
    const bool closed = f != nullptr && platform::FileClose(f);
    (void)setrlimit(RLIMIT_FSIZE, &previousLimit);
    (void)std::signal(SIGXFSZ, previousSignal);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(written, 10u);
    EXPECT_FALSE(closed);
}
#endif

// Text mode is the C runtime's: "\r\n" reads as "\n" on Windows; on Linux bytes stay bytes.
TEST_F(PlatformFilesTest, TextModeLineEnds) {
    ASSERT_TRUE(root.Write("Config/crlf.txt", "2.0\r\nx\ry"));
    platform::File* f = platform::FileOpen("config\\crlf.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_TRUE(platform::FileReadLine(f, line, sizeof line));
#if defined(_WIN32)
    EXPECT_STREQ(line, "2.0\n");
#else
    EXPECT_STREQ(line, "2.0\r\n");
#endif
    ASSERT_TRUE(platform::FileReadLine(f, line, sizeof line));
    EXPECT_STREQ(line, "x\ry") << "a lone CR stays";
    EXPECT_FALSE(platform::FileReadLine(f, line, sizeof line));
    EXPECT_TRUE(platform::FileClose(f));
    f = platform::FileOpen("config\\crlf.txt", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::FileWrite(f, "a\nb\n", 4), 4u);
    EXPECT_TRUE(platform::FileClose(f));
#if defined(_WIN32)
    EXPECT_EQ(root.Read("Config/crlf.txt"), "a\r\nb\r\n");
#else
    EXPECT_EQ(root.Read("Config/crlf.txt"), "a\nb\n");
#endif
}

// Through the module: a fault armed here reaches the module's own copy of the layer, and a
// handover file that cannot be written leaves no partial file and nobody lost.
class ModuleFileFaultTest : public testsupport::MovementFixture {
  protected:
    void TearDown() override {
        platform::ClearFileFaults();
        MovementFixture::TearDown();
    }
};

TEST_F(ModuleFileFaultTest, FailedHandoverWriteKeepsTheMemberAboard) {
    Create("Ship");
    const std::vector<std::string> before = Aboard("Ship");
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(platform::FailFileCallAt("write", 1), platform::kFileFaultOk);
    (void)Key("Ship", OAPI_KEY_E);
    EXPECT_EQ(platform::FileFaultsFired("write"), 1) << "the module's write was failed";
    EXPECT_FALSE(root.Exists(testsupport::kEvaFile)) << "no partial handover file";
    EXPECT_TRUE(CrewVessels().empty());
    EXPECT_EQ(Aboard("Ship"), before);

    // The next EVA writes its file whole.
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(Handover(testsupport::kEvaFile).size, 104u);
    EXPECT_EQ(CrewVessels().size(), 1u);
    EXPECT_EQ(Aboard("Ship").size(), 3u);
}

}  // namespace
