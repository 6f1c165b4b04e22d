// Files that the host writes for its users (WriteFile, SaveScenario): a failure leaves the file
// that was there as it was and no new file beside it, the reason is told, two writers never mix,
// and a folder swapped for a link while a file is written does not lead the file out of the
// root folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProbeFixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

extern "C" platform::FileCallHub* HostFileCallHub();

namespace {

namespace fs = std::filesystem;
using hostsim::Refusal;

// The entries of a folder, names only.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RootFilesTest : public testsupport::ProbeFixture {
  protected:
    void TearDown() override {
        HostFileCallHub()->replaced = platform::FileSystemCalls{};
        ProbeFixture::TearDown();
    }
};

// Each way a write can fail on the way (the open of the new file, one write, the close) keeps
// the old content of a file and of a saved scenario, leaves nothing beside them, and says why.
TEST_F(RootFilesTest, AFailedWriteKeepsTheOldFile) {
    ASSERT_NE(Probe("P"), nullptr);
    ASSERT_TRUE(world->WriteFile("Scenarios/notes.txt", "old notes"));
    ASSERT_TRUE(world->SaveScenario("Scenarios/saved.scn"));
    const std::string saved = root.Read("Scenarios/saved.scn");
    ASSERT_NE(saved.find("P:HostProbe"), std::string::npos);
    const std::vector<std::string> before = Entries(root.Abs("Scenarios"));
    ASSERT_TRUE(world->Delete("P"));
    for (const char* fault : {"file.open", "file.write", "file.close"}) {
        ASSERT_TRUE(world->FailCall(fault, 1));
        EXPECT_FALSE(world->WriteFile("Scenarios/notes.txt", "new notes")) << fault;
        EXPECT_EQ(world->FileError(), "an input/output error") << fault;
        ASSERT_TRUE(world->FailCall(fault, 1));
        EXPECT_FALSE(world->SaveScenario("Scenarios/saved.scn")) << fault;
        EXPECT_NE(world->FileError(), "") << fault;
        EXPECT_EQ(world->FaultsFired(fault), 1) << fault;
        EXPECT_EQ(root.Read("Scenarios/notes.txt"), "old notes") << fault;
        EXPECT_EQ(root.Read("Scenarios/saved.scn"), saved) << fault;
        EXPECT_EQ(Entries(root.Abs("Scenarios")), before) << fault;
    }
    // With no fault the same writes go through and say nothing.
    EXPECT_TRUE(world->WriteFile("Scenarios/notes.txt", "new notes"));
    EXPECT_EQ(world->FileError(), "");
    EXPECT_EQ(root.Read("Scenarios/notes.txt"), "new notes");
    EXPECT_EQ(Entries(root.Abs("Scenarios")), before);
}

#if defined(_WIN32)
// A read-only file cannot be deleted on Windows: the reason is told in the words the Linux
// build uses, not in the system's own text.
TEST_F(RootFilesTest, AFailedDeleteSaysWhy) {
    ASSERT_TRUE(root.Write("Scenarios/kept.txt", "kept"));
    fs::permissions(root.Abs("Scenarios/kept.txt"), fs::perms::owner_read);
    EXPECT_FALSE(world->RemoveFile("Scenarios/kept.txt"));
    EXPECT_EQ(world->FileError(), "permission denied");
    fs::permissions(root.Abs("Scenarios/kept.txt"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(root.Read("Scenarios/kept.txt"), "kept");
    EXPECT_TRUE(world->RemoveFile("Scenarios/kept.txt"));
    EXPECT_EQ(world->FileError(), "");
}
#endif

#if !defined(_WIN32)
// A full disk: every write of the file goes to /dev/full, which fails as a full disk does.
TEST_F(RootFilesTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(world->WriteFile("Scenarios/notes.txt", "old notes"));
    HostFileCallHub()->replaced.write = [](platform::FileHandle, const void* data,
                                           std::size_t size) -> std::ptrdiff_t {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const ssize_t put = ::write(full, data, size);
        const int error = errno;
        (void)::close(full);
        errno = error;
        return put;
    };
    EXPECT_FALSE(world->WriteFile("Scenarios/notes.txt", "new notes"));
    EXPECT_EQ(world->FileError(), "no space left on the disk");
    EXPECT_FALSE(world->SaveScenario("Scenarios/notes.txt"));
    EXPECT_EQ(world->FileError(), "no space left on the disk");
    EXPECT_EQ(world->LastError(),
              "cannot write scenario Scenarios/notes.txt: no space left on "
              "the disk");
    HostFileCallHub()->replaced.write = nullptr;
    EXPECT_EQ(root.Read("Scenarios/notes.txt"), "old notes");
    EXPECT_EQ(Entries(root.Abs("Scenarios")).size(), 3u);  // the two samples and notes.txt
}

// Two processes write one file over and over while one of them reads it back: every read finds
// one of the two texts whole, and so does the end.
TEST_F(RootFilesTest, TwoWritersNeverMix) {
    const std::string a(200000, 'a');
    const std::string b(300000, 'b');
    ASSERT_TRUE(world->WriteFile("Scenarios/shared.scn", a));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < 200; ++i) ok = world->WriteFile("Scenarios/shared.scn", a) && ok;
        ::_exit(ok ? 0 : 1);
    }
    int torn = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(world->WriteFile("Scenarios/shared.scn", b));
        std::string text;
        EXPECT_TRUE(world->ReadFile("Scenarios/shared.scn", text));
        if (text != a && text != b) ++torn;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0);
    const std::string end = root.Read("Scenarios/shared.scn");
    EXPECT_TRUE(end == a || end == b);
    EXPECT_EQ(Entries(root.Abs("Scenarios")).size(), 3u);  // nothing left beside it
}

// The folder of a file is swapped for a link out of the root folder while the file is written:
// the file is finished in the folder that was opened, and nothing reaches the outside.
TEST_F(RootFilesTest, AFolderSwappedForALinkMidwayIsNotFollowed) {
    testsupport::TempRoot outside(false);
    ASSERT_TRUE(root.Write("Work/keep.txt", "inside"));
    static std::string work, moved, away;
    work = root.Abs("Work");
    moved = root.Abs("Moved");
    away = outside.Path();
    HostFileCallHub()->replaced.write = [](platform::FileHandle file, const void* data,
                                           std::size_t size) -> std::ptrdiff_t {
        std::error_code ec;
        if (!fs::exists(moved, ec)) {
            fs::rename(work, moved, ec);
            fs::create_directory_symlink(away, work, ec);
        }
        return ::write(static_cast<int>(file), data, size);
    };
    EXPECT_TRUE(world->WriteFile("Work/new.txt", "written"));
    HostFileCallHub()->replaced.write = nullptr;
    ASSERT_TRUE(fs::is_symlink(work));
    EXPECT_TRUE(Entries(outside.Path()).empty());
    EXPECT_EQ(root.Read("Moved/new.txt"), "written");
    EXPECT_EQ(root.Read("Moved/keep.txt"), "inside");
    // Now the link is there from the start: refused as any link out of the root folder.
    EXPECT_EQ(world->FileRefusal("Work/new.txt"), Refusal::kThroughLink);
    EXPECT_FALSE(world->WriteFile("Work/new.txt", "x"));
    EXPECT_TRUE(Entries(outside.Path()).empty());
}

// A link to a file inside is followed: the new file takes the target's place, keeps its
// permissions, and the link stays a link. Links in a loop are told as such.
TEST_F(RootFilesTest, LinksInsideStayLinksAndLoopsAreNamed) {
    ASSERT_TRUE(root.Write("Scenarios/real.scn", "old"));
    fs::permissions(root.Abs("Scenarios/real.scn"), fs::perms(0640));
    fs::create_symlink("real.scn", root.Abs("Scenarios/current.scn"));
    fs::create_symlink(root.Abs("Scenarios"), root.Abs("absolute"));  // absolute, inside
    fs::create_symlink("loop2", root.Abs("loop1"));
    fs::create_symlink("loop1", root.Abs("loop2"));
    ASSERT_TRUE(world->WriteFile("scenarios/CURRENT.scn", "new"));
    EXPECT_TRUE(fs::is_symlink(root.Abs("Scenarios/current.scn")));
    EXPECT_EQ(root.Read("Scenarios/real.scn"), "new");
    EXPECT_EQ(fs::status(root.Abs("Scenarios/real.scn")).permissions() & fs::perms::all,
              fs::perms(0640));
    ASSERT_TRUE(world->SaveScenario("absolute/current.scn"));
    EXPECT_NE(root.Read("Scenarios/real.scn").find("BEGIN_SHIPS"), std::string::npos);
    std::string text;
    EXPECT_TRUE(world->ReadFile("absolute/real.scn", text));
    for (const char* path : {"loop1", "loop2/x.txt"}) {
        EXPECT_EQ(world->FileRefusal(path), Refusal::kLinkLoop) << path;
        EXPECT_FALSE(world->WriteFile(path, "x")) << path;
        EXPECT_FALSE(world->ReadFile(path, text)) << path;
    }
}

// A file the system will not let us read or replace says so. Root reads and writes anything,
// so the case runs only for other users.
TEST_F(RootFilesTest, PermissionIsTheReasonGiven) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may read and write every file";
    ASSERT_TRUE(root.Write("Locked/file.txt", "locked"));
    fs::permissions(root.Abs("Locked/file.txt"), fs::perms::none);
    std::string text;
    EXPECT_FALSE(world->ReadFile("Locked/file.txt", text));
    EXPECT_EQ(world->FileError(), "permission denied");
    fs::permissions(root.Abs("Locked"), fs::perms(0555));
    EXPECT_FALSE(world->WriteFile("Locked/file.txt", "x"));
    EXPECT_EQ(world->FileError(), "permission denied");
    fs::permissions(root.Abs("Locked"), fs::perms(0755));
    fs::permissions(root.Abs("Locked/file.txt"), fs::perms(0644));
    EXPECT_EQ(root.Read("Locked/file.txt"), "locked");
}
#endif

}  // namespace
