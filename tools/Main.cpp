// halvorn-sim: the command-line host. Runs scripts or an interactive session against a host
// root folder, so that a person can fly the ship's crew system without the simulator.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/World.h"
#include "tools/Check.h"
#include "tools/Commands.h"
#include "tools/Draw.h"
#include "tools/Explore.h"
#include "tools/LineEditor.h"
#include "tools/Live.h"
#include "tools/Platform.h"
#include "tools/Record.h"
#include "tools/RootCopy.h"
#include "tools/Script.h"
#include "tools/Signals.h"

#ifndef HALVORN_SIM_VERSION
#define HALVORN_SIM_VERSION "0"
#endif

namespace {

namespace fs = std::filesystem;

// The root folder the build lays out: next to the executable's folder (<build>/bin/../root),
// or where the build put it.
std::string DefaultRoot() {
    std::error_code ec;
    const std::string exeFolder = hsim::ExecutableFolder();
    if (!exeFolder.empty()) {
        const fs::path beside = fs::path(exeFolder).parent_path() / "root";
        if (fs::is_directory(beside / "Config", ec)) return beside.string();
    }
#if defined(HALVORN_SIM_DEFAULT_ROOT)
    return HALVORN_SIM_DEFAULT_ROOT;
#else
    return "root";
#endif
}

// A copy of a root folder in a fresh temporary folder, removed again when it goes.
class TempRoot {
  public:
    bool Make(const std::string& from, std::string& why) {
        folder = hsim::MakeTempFolder("halvorn-sim-");
        if (folder.empty()) return false;
        return hsim::CopyRootFolder(from, folder, why);  // links stay links
    }
    ~TempRoot() {
        if (folder.empty()) return;
        std::error_code ec;
        fs::remove_all(folder, ec);  // a folder left behind in the temp area does no harm
    }
    const std::string& Folder() const { return folder; }

  private:
    std::string folder;
};

struct Options {
    std::string root;
    bool rootGiven = false;
    bool demo = false;
    std::uint32_t seed = 0;
    bool seedGiven = false;
    bool tempRoot = false;
    bool echo = false;
    bool censusCheck = false;
    std::vector<std::string> scripts;
    std::string record;  // --record FILE
    bool live = false;
    std::string liveScenario;
    std::string checkScenario;
};

// The command names for Tab completion, as `help` lists them.
std::vector<std::string> CommandNames(hsim::Session& session) {
    std::vector<std::string> out;
    std::vector<std::string> unused;
    try {
        (void)session.Execute({"help"}, out, unused);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> names;
    for (const std::string& line : out) {
        const std::string name = line.substr(0, line.find(' '));
        if (!name.empty()) names.push_back(name);
    }
    names.push_back("exit");
    return names;
}

// A script to run: its name in messages and where its lines come from (the file, opened
// before the world starts, or the text of the bundled demo).
struct Script {
    std::string name;
    std::unique_ptr<std::istream> in;
};

// What messages call the root folder in use.
std::string RootNote(const Options& options, const std::string& root, const std::string& from) {
    if (!options.tempRoot) return "the root folder " + root;
    return "the temporary root folder " + root + " (a copy of " + from + ")";
}

// The scenario that `live` loads, as a path of the root folder. A file outside the root
// folder (an absolute path, or one relative to the folder halvorn-sim started in) is copied
// into the root's Scenarios/ when the root is a temporary copy; false, with the reason on
// standard error, when it cannot be.
bool LiveScenario(const Options& options, const std::string& root, const std::string& startedIn,
                  std::string& scenario) {
    const std::string& given = options.liveScenario;
    // "/x" names a file from the top of the drive on Windows too.
    const bool absolute = fs::path(given).is_absolute() || given[0] == '/' || given[0] == '\\';
    std::error_code ec;
    const fs::path outside = absolute ? fs::path(given) : fs::path(startedIn) / given;
    if (!fs::is_regular_file(outside, ec)) {
        if (absolute) {
            std::cerr << "halvorn-sim: error: no scenario file " << hsim::QuoteWord(given)
                      << std::endl;
            return false;
        }
        // Not a file here: a path of the root folder, which the load checks as it would any.
        scenario = given;
        return true;
    }
    // A file of the root folder named from outside it is loaded where it is.
    const fs::path real = fs::canonical(outside, ec);
    const fs::path top = fs::canonical(root, ec);
    const fs::path inside = real.lexically_relative(top);
    if (!ec && !inside.empty() && *inside.begin() != "..") {
        scenario = inside.generic_string();
        return true;
    }
    if (!options.tempRoot) {
        std::cerr << "halvorn-sim: error: live loads scenarios of the root folder " << root
                  << ", and " << hsim::QuoteWord(given)
                  << " lies outside it: copy it into its Scenarios folder and name it "
                     "\"Scenarios/NAME.scn\", or leave out --root to have it copied into a "
                     "temporary root folder"
                  << std::endl;
        return false;
    }
    const std::string name = outside.filename().string();
    const fs::path into = fs::path(root) / "Scenarios";
    fs::create_directories(into, ec);
    if (!fs::copy_file(outside, into / name, fs::copy_options::overwrite_existing, ec)) {
        std::cerr << "halvorn-sim: error: cannot copy " << hsim::QuoteWord(outside.string())
                  << " into " << hsim::QuoteWord(into.string()) << std::endl;
        return false;
    }
    scenario = "Scenarios/" + name;
    return true;
}

// Opens the --record file (before the world starts: a path from the folder halvorn-sim started
// in) and writes how to replay it; false, with the reason on standard error, when it cannot be
// written or is one of the scripts to run, which it would empty.
bool StartRecording(const Options& options, hsim::Recorder& recorder, const std::string& from) {
    std::error_code ec;
    for (const std::string& script : options.scripts) {
        if (fs::exists(options.record, ec) && fs::equivalent(options.record, script, ec)) {
            std::cerr << "halvorn-sim: error: --record " << hsim::QuoteWord(options.record)
                      << " is a script to run: the recording would empty it" << std::endl;
            return false;
        }
    }
    std::string why;
    if (!recorder.Open(options.record, why)) {
        std::cerr << "halvorn-sim: error: " << why << std::endl;
        return false;
    }
    recorder.Comment("halvorn-sim " HALVORN_SIM_VERSION
                     ": a session recorded with --record, each command with its output.");
    if (!options.rootGiven) {
        recorder.Comment("Replay it: halvorn-sim FILE (on a temporary copy of the build's root).");
    } else {
        recorder.Comment("It started on the root folder " + from + ". Replay it on a copy of");
        recorder.Comment("that folder as it was then: halvorn-sim --root DIR --temp-root FILE.");
    }
    if (options.censusCheck) recorder.Comment("It ran with --census-check.");
    return true;
}

// A script whose reading failed before its end.
int ReadFailure(const std::string& name) {
    std::cerr << name << ": error: cannot read the script to its end" << std::endl;
    return hsim::kStatusError;
}

int Run(const Options& options, std::vector<Script>& scripts, bool useStdin,
        const std::string& startedIn) {
    std::error_code ec;
    if (!fs::is_directory(options.root, ec)) {
        std::cerr << "halvorn-sim: error: no root folder " << hsim::QuoteWord(options.root)
                  << std::endl;
        return hsim::kStatusError;
    }
    TempRoot temp;
    std::string root = fs::absolute(options.root, ec).string();
    const std::string from = root;
    if (options.tempRoot) {
        std::string why;
        if (!temp.Make(root, why)) {
            std::cerr << "halvorn-sim: error: cannot copy the root folder " << hsim::QuoteWord(root)
                      << " to a temporary folder" << (why.empty() ? "" : ": " + why) << std::endl;
            return hsim::kStatusError;
        }
        root = temp.Folder();
    }
    std::string liveScenario;
    if (options.live && !options.liveScenario.empty() &&
        !LiveScenario(options, root, startedIn, liveScenario))
        return hsim::kStatusError;
    hsim::Recorder recorder;
    if (!options.record.empty() && !StartRecording(options, recorder, from)) {
        return hsim::kStatusError;
    }
    if (!options.record.empty() && options.live && !liveScenario.empty() &&
        liveScenario != options.liveScenario) {
        recorder.Comment("live copied " + hsim::QuoteWord(options.liveScenario) +
                         " into the root folder as " + hsim::QuoteWord(liveScenario) +
                         ": put it there before replaying");
    }
    int status = hsim::kStatusOk;
    {
        hostsim::World world(root);
        if (!world.Started()) {
            std::cerr << "halvorn-sim: error: cannot start the host on " << hsim::QuoteWord(root)
                      << std::endl;
            return hsim::kStatusError;
        }
        world.SetRecording(false);  // a long session would otherwise keep every call
        if (options.seedGiven) world.Seed(options.seed);
        hsim::Session session(world);
        if (!options.record.empty()) {
            // A recording starts from a seed it names, so that its replay draws the same
            // numbers: the one given, or 0.
            if (!options.seedGiven) world.Seed(0);
            recorder.Seed(options.seedGiven ? options.seed : 0);
            recorder.SetVarying({RootNote(options, root, from), root, from, startedIn});
            world.SetInputObserver(&recorder);
            session.SetRecorder(&recorder);
        }
        session.SetEcho(options.echo);
        session.SetCensusCheck(options.censusCheck);
        session.SetRootNote(RootNote(options, root, from));
        // The demo's files are its own; a person's are worth keeping.
        if (options.tempRoot && !options.demo) {
            session.SetTemporaryRoot(
                options.rootGiven
                    ? "to keep your work, run on the root folder itself, without --temp-root"
                    : "to keep your work, make a root folder of your own with \"halvorn-sim init "
                      "DIR\" and run with \"--root DIR\"");
        }
        if (options.live) {
            status = hsim::RunLive(world, session, liveScenario,
                                   options.tempRoot ? "a temporary copy, removed at the end"
                                                    : "the root folder itself",
                                   [&session]() { return CommandNames(session); });
            for (const std::string& note : session.TakeNotices()) std::cerr << note << std::endl;
        } else if (useStdin) {
            if (hsim::StdinIsTerminal()) {
                std::cout << "halvorn-sim " HALVORN_SIM_VERSION " on " << root
                          << (options.tempRoot ? " (a temporary copy, removed at the end)" : "")
                          << "; \"help\" lists the commands, \"quit\" ends."
                          << (hsim::HaveLineEditing()
                                  ? " Tab completes, the arrow keys recall earlier commands."
                                  : "")
                          << std::endl;
                hsim::EditedSource source(
                    "halvorn> ", [&session]() { return CommandNames(session); },
                    [&world]() { return world.VesselNames(); });
                status = session.Run(source, "<stdin>");
            } else {
                hsim::StreamSource source(std::cin);
                status = session.Run(source, "<stdin>");
                if (std::cin.bad() && hsim::StopSignal() == 0) status = ReadFailure("<stdin>");
            }
        }
        for (Script& script : scripts) {
            if (hsim::StopSignal() != 0) break;
            hsim::StreamSource source(*script.in);
            status = session.Run(source, script.name);
            // A read that failed midway is no end of the script: the rest never ran.
            if (script.in->bad() && hsim::StopSignal() == 0) status = ReadFailure(script.name);
            if (status != hsim::kStatusOk) break;
        }
        world.SetInputObserver(nullptr);
    }
    if (!options.record.empty()) {
        recorder.Flush();
        if (recorder.Failed()) {
            std::cerr << "halvorn-sim: error: cannot write the recording "
                      << hsim::QuoteWord(options.record) << " to its end" << std::endl;
            return hsim::kStatusError;
        }
    }
    return status;
}

// A failure of the system's in words, as the host words those of its files.
std::string ReasonText(const std::error_code& ec) {
    const std::error_condition reason = ec.default_error_condition();
    return reason.category() == std::generic_category() ? hostsim::FileErrorText(reason.value())
                                                        : ec.message();
}

// Why a script cannot be run: "cannot read the script", with what the path names instead or
// the reason the system gives (permission denied, a loop of links). A word near one of the
// tool's own ("dmeo") is more likely that than a script.
std::string ScriptRefusal(const std::string& path) {
    std::error_code ec;
    const std::string head = "cannot read the script";
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return head + ": it is a folder";
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) return head + ": it is not a regular file";
        // There, but it does not open: ask again for the reason the open gives.
        errno = 0;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const int error = errno;
        if (file != nullptr) std::fclose(file);
        return file == nullptr && error != 0 ? head + ": " + hostsim::FileErrorText(error) : head;
    }
    // Not even looked at (a folder on the way that may not be entered, a loop of links).
    if (ec && ec != std::errc::no_such_file_or_directory) return head + ": " + ReasonText(ec);
    const std::string nearest = path.find_first_of("/\\.") == std::string::npos
                                    ? hsim::Nearest(path, {"demo", "live"})
                                    : std::string();
    if (!nearest.empty()) {
        return head + ": no such file (did you mean \"halvorn-sim " + nearest + "\"?)";
    }
    // The nearest name in the folder the path names (frist.hsim for first.hsim).
    const fs::path given(path);
    const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && names.size() < 1000;
         it.increment(ec)) {
        std::error_code entry;
        if (it->is_regular_file(entry)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    const std::string near = hsim::Nearest(given.filename().string(), names);
    if (near.empty()) return head + ": no such file";
    // The folder as written, so that the suggestion is the path with only the name changed.
    const std::size_t cut = path.find_last_of("/\\");
    const std::string suggested = cut == std::string::npos ? near : path.substr(0, cut + 1) + near;
    return head + ": no such file" + hsim::Hint(suggested, "");
}

// The options' names as written on the command line ("--root"), for the nearest to a typo.
std::vector<std::string> OptionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
    return names;
}

// An unknown option among the arguments, with the nearest known one; empty when every word
// that looks like an option is one.
std::string UnknownOption(const CLI::App& app, int argc, char** argv) {
    const std::vector<std::string> names = OptionNames(app);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.size() < 2 || word[0] != '-') continue;
        const std::string name = word.substr(0, word.find('='));
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        return "unknown option " + hsim::QuoteWord(name) +
               hsim::Hint(hsim::Nearest(name, names), "\"halvorn-sim --help\" lists the options");
    }
    return std::string();
}

// A word as a shell takes it back: quoted when it holds a blank or a quote.
std::string ShellWord(const std::string& word) {
    return word.find_first_of(" \t\"'\\$") == std::string::npos ? word : hsim::QuoteWord(word);
}

// `halvorn-sim init DIR`: makes DIR a root folder of one's own, a copy of the build's root
// folder whose Modules is a link to the build's Modules, so that a rebuild brings its modules
// up to date; where the system makes no link (Windows without the right to), a copy. DIR must
// be new or an empty folder; on a failure what init made is taken away again.
int Init(const std::string& dir, const std::string& buildRoot) {
    std::error_code ec;
    const fs::path target(dir);
    if (dir.empty()) {
        std::cerr << "halvorn-sim: error: init needs the folder to make (halvorn-sim init DIR)"
                  << std::endl;
        return hsim::kStatusError;
    }
    const bool existed = fs::exists(fs::symlink_status(target, ec));
    if (existed && !fs::is_directory(target, ec)) {
        std::cerr << "halvorn-sim: error: " << hsim::QuoteWord(dir)
                  << " exists and is not a folder: init makes a root folder in a new or an empty "
                     "folder"
                  << std::endl;
        return hsim::kStatusError;
    }
    if (existed && !fs::is_empty(target, ec)) {
        std::cerr << "halvorn-sim: error: " << hsim::QuoteWord(dir)
                  << " exists and is not empty: init makes a root folder in a new or an empty "
                     "folder, and changes nothing in one that holds files"
                  << std::endl;
        return hsim::kStatusError;
    }
    if (!fs::is_directory(fs::path(buildRoot) / "Modules", ec)) {
        std::cerr << "halvorn-sim: error: the build's root folder " << hsim::QuoteWord(buildRoot)
                  << " has no Modules folder: build halvorn-sim first" << std::endl;
        return hsim::kStatusError;
    }
    std::vector<std::string> entries;
    for (fs::directory_iterator it(buildRoot, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    bool ok = !ec && (existed || fs::create_directories(target, ec));
    bool linked = false;
    std::vector<std::string> copied;
    for (const std::string& entry : entries) {
        if (!ok) break;
        const fs::path from = fs::path(buildRoot) / entry;
        if (entry == "Modules") {
            // An absolute link, so that a copy of the root folder (--temp-root) finds it too.
            fs::create_directory_symlink(fs::absolute(from, ec), target / entry, ec);
            linked = !ec;
            if (linked) continue;
            ec.clear();
        }
        fs::copy(from, target / entry, fs::copy_options::recursive, ec);
        ok = !ec;
        if (entry != "Modules") copied.push_back(entry);
    }
    if (!ok) {
        std::cerr << "halvorn-sim: error: cannot make the root folder " << hsim::QuoteWord(dir)
                  << " from " << hsim::QuoteWord(buildRoot) << ": " << ec.message() << std::endl;
        std::error_code ignored;
        if (existed) {
            for (fs::directory_iterator it(target, ignored), end; !ignored && it != end;
                 it.increment(ignored)) {
                std::error_code one;
                fs::remove_all(it->path(), one);
            }
        } else {
            fs::remove_all(target, ignored);
        }
        return hsim::kStatusError;
    }
    std::string list;
    for (std::size_t i = 0; i < copied.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == copied.size() ? " and " : ", ") + copied[i];
    }
    std::cout << "made the root folder " << ShellWord(dir) << ": a copy of the build's " << list
              << ", and "
              << (linked ? "Modules as a link to the build's modules, so that a rebuild keeps "
                           "them up to date"
                         : "a copy of its Modules (this system made no link: after a rebuild, "
                           "copy the build's Modules folder over it)")
              << std::endl;
    std::cout << "use it with --root: halvorn-sim --root " << ShellWord(dir)
              << " SCRIPT, or halvorn-sim --root " << ShellWord(dir)
              << " live \"Scenarios/Halvorn crew demo.scn\"; what a session saves there stays"
              << std::endl;
    return hsim::kStatusOk;
}

// The rest of main, once the options are read: the demo, the live session, or scripts and
// standard input.
int Main(Options& options, bool demo, bool live, const std::string& startedIn) {
    std::vector<Script> scripts;
    if (demo) {
        if (!options.scripts.empty()) {
            std::cerr << "halvorn-sim: error: demo takes no scripts" << std::endl;
            return hsim::kStatusError;
        }
        options.tempRoot = true;  // the tour writes files
        options.echo = true;
        options.demo = true;
        scripts.push_back({"demo", std::make_unique<std::istringstream>(
                                       std::string(reinterpret_cast<const char*>(hsim::kDemoScript),
                                                   hsim::kDemoScriptSize))});
        return Run(options, scripts, false, startedIn);
    }
    if (live) {
        if (!options.scripts.empty()) {
            // The words after SCENARIO are most likely the rest of a path with blanks.
            std::string joined = options.liveScenario;
            for (const std::string& word : options.scripts) joined += " " + word;
            std::cerr << "halvorn-sim: error: live takes one SCENARIO and no scripts, and "
                      << hsim::QuoteWord(options.scripts[0])
                      << " follows it (a path with blanks is written in quotes: halvorn-sim live "
                      << hsim::QuoteWord(joined) << ")" << std::endl;
            return hsim::kStatusError;
        }
        options.live = true;
        return Run(options, scripts, false, startedIn);
    }
    // Open every script before the world starts, so that a missing one changes nothing.
    for (const std::string& path : options.scripts) {
        std::error_code ec;
        const bool regular = fs::is_regular_file(path, ec);
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!regular || !*in) {
            std::cerr << path << ": error: " << ScriptRefusal(path) << std::endl;
            return hsim::kStatusError;
        }
        scripts.push_back({path, std::move(in)});
    }
    return Run(options, scripts, scripts.empty(), startedIn);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{
        "halvorn-sim: flies the Halvorn's crew system on the stand-in host, from scripts or "
        "commands typed on standard input (\"help\" lists them).",
        "halvorn-sim"};
    // Options are written --name on every platform: on Windows, too, "/tmp/a.hsim" is a script.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "halvorn-sim " HALVORN_SIM_VERSION);
    app.add_option("--root", options.root,
                   "host root folder, used as it is (default: a temporary copy of the build's "
                   "root folder, removed at the end)")
        ->type_name("DIR");
    app.add_option("--seed", options.seed, "seeds the host's random numbers")->type_name("N");
    app.add_flag("--temp-root", options.tempRoot,
                 "works on a temporary copy of the root folder, removed at the end (the "
                 "default without --root)");
    app.add_flag("--echo", options.echo,
                 "prints each command before its output (not expectations and narration)");
    app.add_flag("--census-check", options.censusCheck,
                 "fails a command that changes who the crew members are or their figures "
                 "(other than create, delete, load, clear and answer), finds a member "
                 "twice or leaves one unknown, and one that leaves a member in transit for "
                 "more than 120 scan chances");
    app.add_option("--record", options.record,
                   "writes the session as a script as it runs: every command, key and step with "
                   "the expectations of its output, the seed first, so that running FILE on a "
                   "copy of the root folder the session started from replays it")
        ->type_name("FILE");
    app.add_option("SCRIPT", options.scripts, "scripts to run in order on one world");
    app.footer(
        std::string("With no SCRIPT, commands come from standard input:\n"
                    "  at a terminal, an error or a failed expectation is reported and the session "
                    "goes on;\n"
                    "  Ctrl+C interrupts the command that runs (a long step) or drops the line "
                    "being typed;\n"
                    "  piped input runs as a script does: it stops at the first error or failed\n"
                    "  expectation, with the exit status of a script.\n") +
        "A line holds at most " + std::to_string(hsim::kLineBytes) +
        " bytes. Exit status: 0 all ran and held, 1 an expectation\n"
        "failed, 2 a command could not be carried out.");
    CLI::App* demo = app.add_subcommand("demo", "a narrated tour of the crew system");
    demo->fallthrough();
    CLI::App* live = app.add_subcommand(
        "live", hsim::HaveLiveSession()
                    ? "a full-screen crew console in real time (keys go to the focused vessel)"
                    : "a full-screen crew console in real time: not in this build, which has "
                      "no ncurses");
    live->add_option("SCENARIO", options.liveScenario,
                     "a scenario file to load first: a path of the root folder "
                     "(\"Scenarios/Halvorn crew demo.scn\"), or any file, copied into the "
                     "temporary root folder's Scenarios");
    live->fallthrough();
    CLI::App* check = app.add_subcommand(
        "check",
        "reads a scenario as a load would, changing nothing, and tells which crew and "
        "transit lines a load keeps, changes or drops (exit 0: all kept, 1: not)");
    check
        ->add_option("SCENARIO", options.checkScenario,
                     "a scenario file: a path of the root folder or any file")
        ->required();
    check->fallthrough();
    std::string initFolder;
    CLI::App* init = app.add_subcommand(
        "init",
        "makes DIR a root folder of one's own (a new or an empty folder), to use with "
        "--root DIR: the build's root folder copied, its modules linked");
    init->add_option("DIR", initFolder, "the folder to make")->required();
    hsim::ExploreOptions explore;
    CLI::App* explorer = hsim::AddExploreCommand(app, explore);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const std::string unknown = UnknownOption(app, argc, argv);
        if (!unknown.empty() && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            std::cerr << "halvorn-sim: error: " << unknown << std::endl;
            return hsim::kStatusError;
        }
        const int code = app.exit(e);
        return code == 0 ? 0 : hsim::kStatusError;
    }
    options.seedGiven = app.count("--seed") > 0;
    options.rootGiven = !options.root.empty();
    if (*init) {
        if (options.rootGiven || !options.scripts.empty()) {
            std::cerr << "halvorn-sim: error: init copies the build's root folder and takes only "
                         "DIR (halvorn-sim init DIR)"
                      << std::endl;
            return hsim::kStatusError;
        }
        return Init(initFolder, DefaultRoot());
    }
    // Without a root folder named, a temporary copy of the build's: nothing a user tries
    // changes what the demo and the tests start from.
    if (options.root.empty()) {
        options.root = DefaultRoot();
        options.tempRoot = true;
    }
    std::string startedIn;
    {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (!ec) startedIn = here.string();
        if (!ec) hsim::SetOutputFolder(startedIn);
    }
    if (*explorer) {
        explore.root = options.root;
        return hsim::Explore(explore);
    }
    hsim::InstallStopSignals();
    if (*check) {
        if (!options.scripts.empty()) {
            std::cerr << "halvorn-sim: error: check takes no scripts" << std::endl;
            return hsim::kStatusError;
        }
        try {
            const int status = hsim::RunCheck(options.root, options.checkScenario, startedIn);
            hsim::EndByStopSignal();
            return status;
        } catch (const std::exception& e) {
            std::cerr << "halvorn-sim: error: " << hsim::MessageText(e.what()) << std::endl;
            hsim::EndByStopSignal();
            return hsim::kStatusError;
        }
    }
    try {
        const int status =
            Main(options, static_cast<bool>(*demo), static_cast<bool>(*live), startedIn);
        hsim::EndByStopSignal();  // after the temporary root folder is gone
        return status;
    } catch (const std::exception& e) {
        // Out of memory, or a failure of the system's: the temporary root is gone already.
        std::cerr << "halvorn-sim: error: " << hsim::MessageText(e.what()) << std::endl;
        hsim::EndByStopSignal();
        return hsim::kStatusError;
    }
}
