// halvorn-sim: the command-line host. Runs scripts or an interactive session against a host
// root folder, so that a person can fly the ship's crew system without the simulator.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/World.h"
#include "tools/Commands.h"
#include "tools/Draw.h"
#include "tools/Explore.h"
#include "tools/LineEditor.h"
#include "tools/Live.h"
#include "tools/Platform.h"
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
    bool Make(const std::string& from) {
        folder = hsim::MakeTempFolder("halvorn-sim-");
        if (folder.empty()) return false;
        std::error_code ec;
        fs::copy(from, folder, fs::copy_options::recursive, ec);
        return !ec;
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
    std::uint32_t seed = 0;
    bool seedGiven = false;
    bool tempRoot = false;
    bool echo = false;
    bool censusCheck = false;
    std::vector<std::string> scripts;
    bool live = false;
    std::string liveScenario;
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
        if (!temp.Make(root)) {
            std::cerr << "halvorn-sim: error: cannot copy the root folder " << hsim::QuoteWord(root)
                      << " to a temporary folder" << std::endl;
            return hsim::kStatusError;
        }
        root = temp.Folder();
    }
    std::string liveScenario;
    if (options.live && !options.liveScenario.empty() &&
        !LiveScenario(options, root, startedIn, liveScenario))
        return hsim::kStatusError;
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
        session.SetEcho(options.echo);
        session.SetCensusCheck(options.censusCheck);
        session.SetRootNote(RootNote(options, root, from));
        if (options.live) {
            status = hsim::RunLive(world, session, liveScenario,
                                   options.tempRoot ? "a temporary copy, removed at the end"
                                                    : "the root folder itself",
                                   [&session]() { return CommandNames(session); });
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
    }
    return status;
}

// Why a script cannot be run: "cannot read the script", with what the path names instead. A
// word near one of the tool's own ("dmeo") is more likely that than a script.
std::string ScriptRefusal(const std::string& path) {
    std::error_code ec;
    const std::string head = "cannot read the script";
    if (fs::is_directory(path, ec)) return head + ": it is a folder";
    if (fs::exists(path, ec)) return head;
    const std::string nearest = path.find_first_of("/\\.") == std::string::npos
                                    ? hsim::Nearest(path, {"demo", "live"})
                                    : std::string();
    if (!nearest.empty()) {
        return head + ": no such file (did you mean \"halvorn-sim " + nearest + "\"?)";
    }
    return head + ": no such file";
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
        scripts.push_back({"demo", std::make_unique<std::istringstream>(
                                       std::string(reinterpret_cast<const char*>(hsim::kDemoScript),
                                                   hsim::kDemoScriptSize))});
        return Run(options, scripts, false, startedIn);
    }
    if (live) {
        if (!options.scripts.empty()) {
            std::cerr << "halvorn-sim: error: live takes no scripts" << std::endl;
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
                 "more than 60 scan chances");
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
    hsim::ExploreOptions explore;
    CLI::App* explorer = hsim::AddExploreCommand(app, explore);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : hsim::kStatusError;
    }
    options.seedGiven = app.count("--seed") > 0;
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
