// The work of every phase of a session grows in proportion to the number of vessels: one
// Halvorn and N crew vessels through creation, steps, boarding scans, the census, a save, a
// reload and deletion one by one, counted in user-space instructions by callgrind (which do not
// swing with the machine's load as times do) at 1,000 and at 10,000 crew vessels. Ten times the
// vessels may cost at most 11 times the instructions in each phase; a phase whose work grows
// with the square of the vessels shows as a factor near 100. Twice: on the stand-in host itself
// (bench/PhaseCounts.cpp), and as halvorn-sim runs the phases, one command for each vessel,
// through its session and the scene observer that looks at the world after every command
// (bench/SessionPhaseCounts.cpp).
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kHostPhases[] = {"create", "step",   "scan",  "census",
                                       "save",   "reload", "delete"};
constexpr const char* kSessionPhases[] = {"create", "step", "census", "save", "reload", "delete"};
constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
constexpr double kMostGrowth = 11.0;  // for ten times the vessels

using PhaseCounts = std::map<std::string, unsigned long long>;

// A new folder for the test's files in the temporary folder.
fs::path NewFolder(const char* prefix) {
    std::error_code ec;
    const fs::path folder =
        fs::temp_directory_path(ec) / (prefix + std::to_string(std::random_device{}()));
    fs::create_directories(folder, ec);
    return folder;
}

// The instructions of each phase from callgrind's dumps in a folder: each dump names the client
// request that wrote it ("desc: Trigger: Client Request: PHASE") and its total ("summary: N").
PhaseCounts ReadDumps(const fs::path& folder) {
    PhaseCounts counts;
    const std::string trigger = "desc: Trigger: Client Request: ";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line, phase;
        unsigned long long total = 0;
        bool hasTotal = false;
        while (std::getline(in, line)) {
            if (line.compare(0, trigger.size(), trigger) == 0) phase = line.substr(trigger.size());
            if (line.compare(0, 9, "summary: ") == 0) {
                total = std::strtoull(line.c_str() + 9, nullptr, 10);
                hasTotal = true;
            }
        }
        if (!phase.empty() && hasTotal) counts[phase] = total;
    }
    return counts;
}

#if !defined(_WIN32) && defined(HALVORN_PHASES_DRIVER) && defined(HALVORN_SIM_PHASES_DRIVER) && \
    defined(HALVORN_VALGRIND)

// Starts the driver at n vessels under callgrind, its dumps into folder; 0 when it cannot start.
// The C library's allocator runs without its fast bins: it sweeps them now and then, first at
// a heap size between the two sizes, which would charge a cost that every size pays sooner or
// later to the larger one alone. Every other cost of the allocator counts.
pid_t StartCounting(const char* driver, int n, const fs::path& folder) {
    const std::string out = "--callgrind-out-file=" + (folder / "callgrind.%p").string();
    const std::string size = std::to_string(n);
    std::vector<std::string> args = {
        HALVORN_VALGRIND, "--tool=callgrind", "--quiet", "--collect-atstart=no", out, driver, size};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::string tunables = "GLIBC_TUNABLES=glibc.malloc.mxfast=0";
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0) env.push_back(*e);
    }
    env.push_back(&tunables[0]);
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, HALVORN_VALGRIND, nullptr, nullptr, argv.data(), env.data()) != 0) {
        return 0;
    }
    return pid;
}

bool Finished(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a driver at both sizes and checks the growth of each of its phases.
void ExpectProportionalGrowth(const char* driver, const std::vector<const char*>& phases) {
    std::error_code ec;
    const fs::path base = NewFolder("halvorn-growth-");
    const fs::path small = base / "small";
    const fs::path large = base / "large";
    fs::create_directories(small, ec);
    fs::create_directories(large, ec);
    ASSERT_FALSE(ec) << ec.message();
    // Both sizes at once: each counts its own instructions.
    const pid_t smallRun = StartCounting(driver, kSmall, small);
    const pid_t largeRun = StartCounting(driver, kLarge, large);
    const bool smallDone = smallRun != 0 && Finished(smallRun);
    const bool largeDone = largeRun != 0 && Finished(largeRun);
    const PhaseCounts a = ReadDumps(small);
    const PhaseCounts b = ReadDumps(large);
    fs::remove_all(base, ec);
    ASSERT_TRUE(smallDone) << driver << " failed at " << kSmall << " vessels";
    ASSERT_TRUE(largeDone) << driver << " failed at " << kLarge << " vessels";

    std::ostringstream table;
    table << "phase     instructions at " << kSmall << "   at " << kLarge << "   growth\n";
    for (const char* phase : phases) {
        const auto ia = a.find(phase);
        const auto ib = b.find(phase);
        ASSERT_TRUE(ia != a.end() && ib != b.end()) << "no count of the " << phase << " phase";
        ASSERT_GT(ia->second, 0u) << phase;
        const double growth = static_cast<double>(ib->second) / static_cast<double>(ia->second);
        char line[160];
        std::snprintf(line, sizeof line, "%-8s %18llu %14llu %8.2f\n", phase, ia->second,
                      ib->second, growth);
        table << line;
        EXPECT_LE(growth, kMostGrowth) << "the " << phase << " phase grows faster than the vessels";
    }
    std::printf("%s", table.str().c_str());
}

TEST(HostGrowthTest, EveryPhaseGrowsInProportionToTheVessels) {
    ExpectProportionalGrowth(HALVORN_PHASES_DRIVER,
                             {std::begin(kHostPhases), std::end(kHostPhases)});
}

// halvorn-sim's session adds its parsing, its commands and the scene observer's look after
// every command; deleting the crew vessels behind the ship leaves holes in the host's list
// after the ship, which a look that asks the host for vessels by place closes every time.
TEST(HostGrowthTest, EverySessionPhaseGrowsInProportionToTheVessels) {
    ExpectProportionalGrowth(HALVORN_SIM_PHASES_DRIVER,
                             {std::begin(kSessionPhases), std::end(kSessionPhases)});
}

#else

TEST(HostGrowthTest, EveryPhaseGrowsInProportionToTheVessels) {
    GTEST_SKIP() << "instruction counts need valgrind and the Linux build without sanitizers "
                    "(valgrind not found, or this build cannot run under it)";
}

TEST(HostGrowthTest, EverySessionPhaseGrowsInProportionToTheVessels) {
    GTEST_SKIP() << "instruction counts need valgrind and the Linux build without sanitizers "
                    "(valgrind not found, or this build cannot run under it)";
}

#endif

// The reader of the dumps takes each phase's total from its own dump, and nothing from a dump
// without a client request (the one written at the program's end).
TEST(HostGrowthTest, ReadsEachPhaseFromItsOwnDump) {
    std::error_code ec;
    const fs::path folder = NewFolder("halvorn-dumps-");
    ASSERT_TRUE(fs::is_directory(folder, ec));
    const struct {
        const char* file;
        const char* text;
    } dumps[] = {
        {"callgrind.1.1", "version: 1\ndesc: Trigger: Client Request: create\nsummary: 1200\n"},
        {"callgrind.1.2", "desc: Trigger: Client Request: step\nevents: Ir\nsummary: 34\n"},
        {"callgrind.1", "desc: Trigger: Program termination\nsummary: 0\n"},
        {"callgrind.1.3", "desc: Trigger: Client Request: scan\n"},  // cut short: no total
    };
    for (const auto& d : dumps) std::ofstream(folder / d.file) << d.text;
    const PhaseCounts counts = ReadDumps(folder);
    fs::remove_all(folder, ec);
    EXPECT_EQ(counts, (PhaseCounts{{"create", 1200}, {"step", 34}}));
}

}  // namespace
