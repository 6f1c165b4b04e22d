// The halvorn-sim command language: the input is a script, run by the tool's own session
// (hsim::Session::Run, the script runner of halvorn-sim) on a fresh copy of the build's root
// folder and a fresh World. Whatever the script says, the session must not crash, must change
// no file outside the root folder (the file guard blocks and reports any such call, made by the
// tool, the stand-in host or the module), must report its status as its messages say, and must
// leave every Halvorn within its limits with a crew that a save and reload gives back.
//
// Two kinds of line are dropped before the session sees them, because running them as written
// is not a fault: `step` beyond a budget of steps per input (a script may ask for 100 million),
// and `draw` or `report` to a path outside the root folder (pictures are written where the user
// says, the root folder being only where relative paths start here).
//
// HALVORN_FUZZ_PLANT_ESCAPE=KIND makes each input end with one file change outside the root
// folder of that kind (save, fopen, open, ofstream, mkdir, remove, rename), so that a test can
// show the guard catches it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FileGuard.h"
#include "fuzz/FuzzSupport.h"
#include "tools/Draw.h"
#include "tools/Scene.h"
#include "tools/Script.h"

namespace {

namespace fs = std::filesystem;
namespace guard = fuzz::fileguard;

constexpr std::size_t kMaxLength = 8192;  // bytes
constexpr long long kStepBudget = 3000;   // steps of one input
constexpr const char* kScriptName = "fuzz";

// The lines of the input as halvorn-sim reads a script, minus the lines above.
class FilteredLines : public hsim::LineSource {
  public:
    FilteredLines(const std::string& text, const std::string& root)
        : in(text), lines(in), root(root) {}

    bool Next(std::string& line) override {
        if (!lines.Next(line)) return false;
        ++number;
        if (Drop(line)) line.clear();
        guard::SetContext("line " + std::to_string(number) + ": " + fuzz::Escape(line));
        return true;
    }

  private:
    bool Drop(const std::string& line) {
        std::vector<std::string> words;
        try {
            words = hsim::SplitWords(line);
        } catch (const hsim::CommandError&) {
            return false;  // the session reports it
        }
        std::size_t at = 0;
        if (!words.empty() && words[0] == "fails") at = 1;
        if (words.size() <= at) return false;
        const std::string& command = words[at];
        if (command == "step") {
            long long n = 1;
            if (words.size() > at + 1) {
                char* end = nullptr;
                n = std::strtoll(words[at + 1].c_str(), &end, 10);
                if (n < 0 || n > kStepBudget) n = kStepBudget + 1;
            }
            if (n > stepsLeft) return true;
            stepsLeft -= n;
            return false;
        }
        std::size_t pathWord = 0;
        if (command == "draw") pathWord = at + 2;
        if (command == "report") pathWord = at + 1;
        if (pathWord == 0 || words.size() <= pathWord) return false;
        return !InsideRoot(hsim::OutputPath(words[pathWord]));
    }

    bool InsideRoot(const std::string& path) const {
        const std::string resolved = guard::Resolve(path);
        return resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
               resolved[root.size()] == '/';
    }

    std::istringstream in;
    hsim::StreamSource lines;
    const std::string root;  // resolved
    int number = 0;
    long long stepsLeft = kStepBudget;
};

// One planted change outside the root folder (HALVORN_FUZZ_PLANT_ESCAPE); nothing when unset.
void PlantEscape(hostsim::World& world, const std::string& root) {
    const char* kind = std::getenv("HALVORN_FUZZ_PLANT_ESCAPE");
    if (kind == nullptr) return;
    const std::string outside = fs::path(root).parent_path().string() + "/halvorn-planted-escape";
    const std::string what = kind;
    guard::SetContext("the planted escape " + what);
    if (what == "save") {
        (void)world.SaveScenario(outside);  // the stand-in host and the C++ library
    } else if (what == "fopen") {
        std::FILE* f = std::fopen(outside.c_str(), "w");
        if (f != nullptr) std::fclose(f);
    } else if (what == "open") {
        const int fd = ::open(outside.c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd >= 0) ::close(fd);
    } else if (what == "ofstream") {
        std::ofstream out(outside);
    } else if (what == "mkdir") {
        std::error_code ec;
        (void)fs::create_directory(outside, ec);
    } else if (what == "remove") {
        std::error_code ec;
        (void)fs::remove(outside, ec);
    } else if (what == "rename") {
        (void)world.WriteFile("planted.txt", "x");
        std::error_code ec;
        fs::rename(root + "/planted.txt", outside, ec);
    }
    std::fprintf(stderr, "fuzz: the planted escape %s was not caught\n", kind);
    std::abort();
}

// Whether a message line starts "fuzz:LINE" and then `what`.
bool Heading(const std::string& line, const char* what) {
    const std::string name = std::string(kScriptName) + ":";
    if (line.compare(0, name.size(), name) != 0) return false;
    std::size_t at = name.size();
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    return at > name.size() && line.compare(at, std::strlen(what), what) == 0;
}

// Lays the session's root folder out afresh as a copy of the build's (with the guard disarmed).
// The first call copies everything, each copy with its original's time of change (long past,
// so that any write by a script gives a newer one, however coarse the clock), and notes each
// file's size and that time; later calls remove what is not the build's and copy again only
// the files that are missing or changed, so that the module libraries, most of the folder, are
// not copied for every input.
void LayOutRoot(fuzz::Session& session, fuzz::Checker& check) {
    guard::Disarm();
    struct Copied {
        std::uintmax_t size;
        fs::file_time_type changed;
    };
    static std::map<std::string, Copied> files;  // relative path: as copied
    static std::set<std::string> folders;        // relative paths
    const fs::path root = session.Root().Path();
    const fs::path built = HALVORN_BUILD_ROOT;
    std::error_code ec;
    // What is not as copied goes: unknown entries, changed files, anything else in a file's place.
    std::vector<fs::path> stale;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(root).generic_string();
        const fs::file_type type = it->symlink_status(ec).type();
        const auto file = files.find(relative);
        if (type == fs::file_type::directory && folders.count(relative) > 0) continue;
        if (type == fs::file_type::regular && file != files.end() &&
            fs::file_size(it->path(), ec) == file->second.size &&
            fs::last_write_time(it->path(), ec) == file->second.changed) {
            continue;
        }
        stale.push_back(it->path());
        if (type == fs::file_type::directory) it.disable_recursion_pending();
    }
    for (const fs::path& p : stale) fs::remove_all(p, ec);
    // Then the build's files that are missing.
    for (fs::recursive_directory_iterator it(built, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(built).generic_string();
        const fs::path target = root / relative;
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
            folders.insert(relative);
            continue;
        }
        if (fs::exists(target, ec)) continue;
        fs::copy_file(it->path(), target, ec);
        if (!ec) fs::last_write_time(target, it->last_write_time(ec), ec);
        if (ec) break;
        files[relative] = {fs::file_size(target, ec), fs::last_write_time(target, ec)};
    }
    if (ec) check.Fail("cannot lay out the root folder again: " + ec.message());
}

// The class configuration files of the root folder that the build's root folder lacks, with
// their contents (guard disarmed: only reading).
std::vector<std::pair<std::string, std::string>> AddedClasses(const std::string& root) {
    guard::Disarm();
    std::vector<std::pair<std::string, std::string>> added;
    std::error_code ec;
    const fs::path folder = fs::path(root) / "Config" / "Vessels";
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const fs::path built =
            fs::path(HALVORN_BUILD_ROOT) / "Config" / "Vessels" / e.path().filename();
        if (!e.is_regular_file(ec) || fs::exists(built, ec)) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        added.emplace_back(e.path().filename().string(), text.str());
    }
    return added;
}

void RestoreClasses(const std::string& root,
                    const std::vector<std::pair<std::string, std::string>>& added) {
    guard::Disarm();
    for (const auto& file : added) {
        std::ofstream out(fs::path(root) / "Config" / "Vessels" / file.first, std::ios::binary);
        out << file.second;
    }
}

void Run(fuzz::Session& session, const std::string& input) {
    // libFuzzer's own files (a crashing input) are written where its options say.
    static const bool artifactsAllowed = (guard::AllowArtifacts(fuzz::Arguments()), true);
    (void)artifactsAllowed;
    fuzz::Checker check(session, input);
    // A fresh copy of the root folder and a fresh World for every input: a script changes
    // both, and each input must run alike however often it is run.
    guard::SetContext("setting up");
    LayOutRoot(session, check);
    session.Restart();
    testsupport::TempRoot& rootFolder = session.Root();
    hostsim::World& world = session.World();
    hsim::TheObserver().Clear();
    hsim::SetOutputFolder(rootFolder.Path());
    const std::string root = guard::Resolve(rootFolder.Path());

    guard::Arm(root);
    std::ostringstream out, err;
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    int status;
    std::string tally;  // the count the run ends with, when it held expectations
    {
        hsim::Session script(world);
        FilteredLines lines(input, root);
        status = script.Run(lines, kScriptName);
        if (script.Passed() + script.Failed() > 0) {
            tally = std::to_string(script.Passed()) + " passed, " +
                    std::to_string(script.Failed()) + " failed\n";
        }
    }
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);

    // The status as the messages give it: 2 with a FILE:LINE: error:, 1 with a failed
    // expectation, 0 with neither; and the count at the end when expectations ran.
    guard::SetContext("checking after the script");
    const std::string errors = err.str();
    const std::string first = errors.substr(0, errors.find('\n'));
    const bool errorLine = Heading(first, ": error: ");
    const bool failedLine = Heading(first, ": expectation failed");
    if ((status == hsim::kStatusError) != errorLine ||
        (status == hsim::kStatusFailed) != failedLine ||
        (status == hsim::kStatusOk && !errors.empty())) {
        check.Fail("status " + std::to_string(status) + " with the messages:\n" + errors);
    }
    const std::string printed = out.str();
    if (printed.size() < tally.size() ||
        printed.compare(printed.size() - tally.size(), tally.size(), tally) != 0) {
        check.Fail("the output does not end with the count " + tally);
    }

    // The faults a script armed would fail the reload below.
    world.ClearFaults();
    check.AllShips();
    // The reload happens in a new World on a fresh root folder: a script may have taken away
    // what the crew system needs (the crew add-on's library, its version file). Class
    // configurations the script added come along: the saved ships may be of those classes,
    // and a scenario naming an unknown class is refused whole.
    const std::vector<std::pair<std::string, std::string>> added = AddedClasses(root);
    LayOutRoot(session, check);
    RestoreClasses(root, added);
    guard::Arm(root);
    check.RoundTrip(true);
    PlantEscape(session.World(), root);
    guard::Disarm();
}

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
