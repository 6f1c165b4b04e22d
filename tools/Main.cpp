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
#include "tools/Draw.h"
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

// A script to run: its name in messages and its lines.
struct Script {
    std::string name;
    std::string text;
};

int Run(const Options& options, const std::vector<Script>& scripts, bool useStdin) {
    std::error_code ec;
    if (!fs::is_directory(options.root, ec)) {
        std::cerr << "halvorn-sim: error: no root folder " << hsim::QuoteWord(options.root)
                  << std::endl;
        return hsim::kStatusError;
    }
    TempRoot temp;
    std::string root = fs::absolute(options.root, ec).string();
    if (options.tempRoot) {
        if (!temp.Make(root)) {
            std::cerr << "halvorn-sim: error: cannot copy the root folder " << hsim::QuoteWord(root)
                      << " to a temporary folder" << std::endl;
            return hsim::kStatusError;
        }
        root = temp.Folder();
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
        session.SetEcho(options.echo);
        session.SetCensusCheck(options.censusCheck);
        if (options.live) {
            status = hsim::RunLive(world, session, options.liveScenario,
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
            }
        }
        for (const Script& script : scripts) {
            if (hsim::StopSignal() != 0) break;
            std::istringstream in(script.text);
            hsim::StreamSource source(in);
            status = session.Run(source, script.name);
            if (status != hsim::kStatusOk) break;
        }
    }
    return status;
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
    CLI::App* demo = app.add_subcommand("demo", "a narrated tour of the crew system");
    demo->fallthrough();
    CLI::App* live = app.add_subcommand(
        "live", hsim::HaveLiveSession()
                    ? "a full-screen session in real time (keys fly the focused vessel)"
                    : "a full-screen session in real time: not in this build, which has no "
                      "ncurses");
    live->add_option("SCENARIO", options.liveScenario, "a scenario file to load first");
    live->fallthrough();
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
    {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (!ec) hsim::SetOutputFolder(here.string());
    }
    hsim::InstallStopSignals();

    std::vector<Script> scripts;
    if (*demo) {
        if (!options.scripts.empty()) {
            std::cerr << "halvorn-sim: error: demo takes no scripts" << std::endl;
            return hsim::kStatusError;
        }
        options.tempRoot = true;  // the tour writes files
        options.echo = true;
        scripts.push_back({"demo", std::string(reinterpret_cast<const char*>(hsim::kDemoScript),
                                               hsim::kDemoScriptSize)});
        const int status = Run(options, scripts, false);
        hsim::EndByStopSignal();
        return status;
    }
    if (*live) {
        if (!options.scripts.empty()) {
            std::cerr << "halvorn-sim: error: live takes no scripts" << std::endl;
            return hsim::kStatusError;
        }
        options.live = true;
        const int status = Run(options, scripts, false);
        hsim::EndByStopSignal();
        return status;
    }
    // Read every script before the world starts, so that a missing one changes nothing.
    for (const std::string& path : options.scripts) {
        std::error_code ec;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        const bool regular = fs::is_regular_file(path, ec);
        if (regular && in) text << in.rdbuf();
        if (!regular || !in || in.bad()) {
            std::cerr << path << ": error: cannot read the script" << std::endl;
            return hsim::kStatusError;
        }
        scripts.push_back({path, text.str()});
    }
    const int status = Run(options, scripts, scripts.empty());
    hsim::EndByStopSignal();  // after the temporary root folder is gone
    return status;
}
