// The world: time and chance, vessels, scenario files, focus, frames and motion, docking, and
// the host's faults. Every refusal comes from the host; these handlers only word it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/Text.h"
#include "hostsim/ScenarioFile.h"
#include "tools/Commands.h"
#include "tools/Scene.h"
#include "tools/Signals.h"

namespace hsim {

void Session::CmdSeed(Args& a, Lines& out) {
    (void)out;
    // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing.
    const long long n = a.Integer("N", 0, 4294967295LL);
    a.End();
    world.Seed(static_cast<std::uint32_t>(n));
}

void Session::CmdClock(Args& a, Lines& out) {
    (void)out;
    // Any finite time is accepted, negative ones too; Number has refused nan and infinity.
    const double t = a.Number("T");
    a.End();
    world.SetSysTime(t);
}

// Without NAME: every setting as "NAME VALUE (CHOICES): WHAT"; with NAME: its value; with a
// VALUE: sets it.
void Session::CmdSetting(Args& a, Lines& out) {
    if (!a.More()) {
        a.End();
        for (const hostsim::Setting& s : hostsim::Settings()) {
            std::string choices;
            // The separator goes before every choice but the first: a and b become a|b.
            for (const std::string& c : s.choices) choices += (choices.empty() ? "" : "|") + c;
            out.push_back(std::string(s.name) + " " + world.SettingValue(s.name) + " (" + choices +
                          "): " + s.what);
        }
        return;
    }
    const std::string name = a.Word("NAME");
    const hostsim::Setting* s = hostsim::FindSetting(name);
    // Settles the name before the value is read or set, so the calls below deal with a setting
    // that exists, and s can supply its choices.
    if (s == nullptr) {
        std::vector<std::string> names;
        for (const hostsim::Setting& each : hostsim::Settings()) names.push_back(each.name);
        throw CommandError("no setting " + QuoteWord(name) +
                           Hint(Nearest(name, names), "\"setting\" lists them"));
    }
    if (!a.More()) {
        a.End();
        // The value stands alone on the line, without the name and choices that the full list
        // shows.
        out.push_back(world.SettingValue(name));
        return;
    }
    const std::string value = a.Word("VALUE");
    a.End();
    // A false result is worded as a value outside the choices. The arguments were closed before
    // this call, so a surplus word leaves the setting as it was.
    if (!world.SetSetting(name, value)) {
        std::string choices;
        for (const std::string& c : s->choices) choices += (choices.empty() ? "" : ", ") + c;
        throw CommandError("the setting " + name + " takes " + choices + ", not " +
                           QuoteWord(value) + Hint(Nearest(value, s->choices), ""));
    }
}

void Session::CmdStep(Args& a, Lines& out) {
    (void)out;
    // These defaults and the meaning of both words are repeated in CountSteps in Session.cpp. The
    // two must agree, or the census would count other steps and times than the World ran.
    long long n = 1;
    double dt = 0.02;
    // N may be 0: the command then succeeds without a step.
    if (a.More()) n = a.Integer("N", 0, 100000000);
    if (a.More()) {
        dt = a.Number("DT");
        // A DT of 0 is allowed, and each step then runs with no time added.
        if (dt < 0) throw CommandError("bad number for DT: it must not be negative");
    }
    a.End();
    // Ctrl+C at the prompt or in the live console, or a stop signal, ends a long run of steps
    // between two of them.
    for (long long i = 0; i < n; ++i) {
        // Read once, so that the message names the reason that ended the loop even if a signal
        // arrives in between.
        const bool stop = StopSignal() != 0;
        // TakeInterrupt clears the flag, so the Ctrl+C that ends these steps does not also act at
        // the prompt. The progress callback is optional; it gets the steps done and the total, and
        // ends the run by returning false.
        if (stop || TakeInterrupt() || (stepProgress && !stepProgress(i, n))) {
            // Here i counts finished steps, and the World keeps them: stopping when i is 3 of 10
            // reports "after 3 of 10 steps".
            throw CommandError(std::string(stop ? "stopped by a signal" : "interrupted (Ctrl+C)") +
                               " after " + std::to_string(i) + " of " + std::to_string(n) +
                               " steps");
        }
        world.Step(dt);
    }
}

void Session::CmdClear(Args& a, Lines& out) {
    (void)out;
    // Refuses any argument before the world is emptied, so clear NAME removes nothing.
    a.End();
    world.Clear();
}

// As a new process of the host: the modules load anew at the next vessel, so their module-wide
// state starts afresh; the files of the root folder stay. The pictures' notes of the vessels
// go with the vessels.
void Session::CmdRestart(Args& a, Lines& out) {
    (void)out;
    a.End();
    world.Restart();
    // Has to happen before Session::Run lets the observer look at the world after this command, or
    // notes of vessels from before the restart would still be there.
    TheObserver().Clear();
}

namespace {

// The classes of the root folder: the names of Config/Vessels/*.cfg, in order.
std::vector<std::string> ClassNames(const hostsim::World& world) {
    std::vector<std::string> names;
    // The error-code forms of the directory calls do not throw for a folder that is missing or
    // unreadable. The list then stays empty or ends early, and the message simply lacks a
    // suggestion.
    std::error_code ec;
    const std::filesystem::path folder = world.ResolvePath("Config/Vessels");
    for (std::filesystem::directory_iterator it(folder, ec), end;
         !ec && it != end && names.size() < 1000; it.increment(ec)) {
        const std::filesystem::path file = it->path();
        // The letter case of the extension does not matter: Tug.CFG gives the class name Tug.
        if (text::EqualsIgnoreCase(file.extension().string().c_str(), ".cfg")) {
            names.push_back(file.stem().string());
        }
    }
    // A folder is read in no set order. Sorting makes Nearest settle ties the same way each time.
    std::sort(names.begin(), names.end());
    return names;
}

// Words the host's refusal to create a vessel of a class. In a scenario file (file not empty)
// the message starts with the file's name and names the vessel of an unknown class.
std::string CreateRefusal(const hostsim::World& world, hostsim::Refusal why,
                          const std::string& name, const std::string& className,
                          const std::string& module, const std::string& file) {
    // Empty for the create command, so the same sentences serve both callers.
    const std::string in = file.empty() ? std::string() : QuoteWord(file) + ": ";
    // A configuration that is there but refused: a link out of the root folder, or a folder.
    const std::string config = "Config/Vessels/" + className + ".cfg";
    // A class name with a slash would make a path into another folder, so its configuration is not
    // looked up.
    const hostsim::Refusal configWhy = className.find_first_of("/\\") == std::string::npos
                                           ? world.FileRefusal(config)
                                           : hostsim::Refusal::kNone;
    const bool refusedConfig =
        configWhy == hostsim::Refusal::kThroughLink || configWhy == hostsim::Refusal::kFolderPath;
    switch (why) {
        case hostsim::Refusal::kNameTaken:
            return in + "a vessel named " + QuoteWord(name) + " exists already";
        case hostsim::Refusal::kUnknownClass:
            // Comes before the other wordings, because saying that the configuration does not
            // exist would be wrong for one that is there but refused.
            if (refusedConfig) {
                return in + "unknown vessel class " + QuoteWord(className) +
                       (file.empty() ? "" : " of " + QuoteWord(name)) + ": the path " +
                       QuoteWord(config) + " " + PathRefusalText(configWhy);
            }
            if (!file.empty()) {
                return in + "unknown vessel class " + QuoteWord(className) + " of " +
                       QuoteWord(name) + Hint(Nearest(className, ClassNames(world)), "");
            }
            // The longer message repeats the class name in full inside its hint, so a very long
            // name gets the short form.
            if (className.size() > kQuotedBytes)
                return "unknown vessel class " + QuoteWord(className);
            return "unknown vessel class " + QuoteWord(className) +
                   Hint(Nearest(className, ClassNames(world)),
                        "no Config/Vessels/" + className + ".cfg");
        case hostsim::Refusal::kNoModule:
            return in + "cannot load the module " + QuoteWord(module) + " of class " +
                   QuoteWord(className);
        // Whatever has no case above is worded as a bad name, so a further reason from CanCreate
        // or CheckScenario needs a case of its own.
        default:
            return in + "bad vessel name " + QuoteWord(name);
    }
}

// Words the host's refusal of a scenario file whose text is malformed: "FILE", line N: ...
std::string ScenarioRefusal(const hostsim::ScenarioFileBlocks& file, const hostsim::Result& r,
                            const std::string& path) {
    // A negative index turns into a huge one here, and the bounds test below then leaves the name
    // empty.
    const std::size_t i = static_cast<std::size_t>(r.which);
    const std::string at = QuoteWord(path) + ", line " + std::to_string(r.line) + ": ";
    const std::string name = i < file.ships.size() ? file.ships[i].name : std::string();
    switch (r.why) {
        case hostsim::Refusal::kMissingEnd:
            // A faultLine of 0 means that the file ran out inside the block. Otherwise it is the
            // line found where END was still due, and the message quotes that line.
            if (file.faultLine == 0) {
                return at + "the block of " + QuoteWord(name) + " has no END before the end " +
                       "of the file";
            }
            return at + "the block of " + QuoteWord(name) + " has no END before line " +
                   std::to_string(file.faultLine) + " " + QuoteWord(file.faultText);
        case hostsim::Refusal::kNotFinite:
            return at + "a number that is not finite in " + QuoteWord(file.faultText);
        case hostsim::Refusal::kNameTwice:
            // Searches the blocks before the refused one, so the line reported is that of the
            // first vessel with the name. The second bound keeps k inside the list whatever the
            // index is.
            for (std::size_t k = 0; k < i && k < file.ships.size(); ++k) {
                if (file.ships[k].name == name) {
                    return at + "the file names a second vessel " + QuoteWord(name) +
                           " (the first is on line " + std::to_string(file.ships[k].line) + ")";
                }
            }
            return at + "the file names a second vessel " + QuoteWord(name);
        default:
            return at + "the host refused the file";
    }
}

// Throws unless a scenario path names a file inside the root folder: "cannot read|write PATH:
// the path ...".
void CheckScenarioPath(const hostsim::World& world, const std::string& path, const char* action) {
    // Runs before the file is touched, so the user learns what is wrong with the path instead of
    // getting a general read or write error.
    const hostsim::Refusal why = world.FileRefusal(path);
    if (why != hostsim::Refusal::kNone) {
        throw CommandError(std::string("cannot ") + action + " " + QuoteWord(path) + ": the path " +
                           PathRefusalText(why));
    }
}

}  // namespace

void Session::CmdCreate(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Word("NAME");
    const std::string className = a.Word("CLASS");
    VECTOR3 pos{0, 0, 0};
    // The position is all or nothing: once X is given, Y and Z are required. Without it the vessel
    // is created at 0 0 0.
    if (a.More()) pos = a.Vector("X", "Y", "Z");
    a.End();
    CheckVesselName(name);
    std::string module;
    // Asks first, so that a refusal can be worded by its reason. The module name is filled in for
    // the message about a module that does not load.
    const hostsim::Refusal why = world.CanCreate(name, className, &module);
    if (why != hostsim::Refusal::kNone) {
        throw CommandError(CreateRefusal(world, why, name, className, module, std::string()));
    }
    // Creation can still fail after the check has passed; the reason is then in the host's last
    // error.
    if (world.Create(name, className, pos) == nullptr) {
        throw CommandError("the host created no vessel " + QuoteWord(name) + ": " +
                           world.LastError());
    }
}

void Session::CmdDelete(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("NAME");
    a.End();
    // Vessel has already found the name, so a failure here is not an unknown vessel.
    if (!world.Delete(name)) throw CommandError("cannot delete " + QuoteWord(name));
}

void Session::CmdLoad(Args& a, Lines& out) {
    (void)out;
    const std::string path = a.Word("FILE");
    // Must come straight after the path is read, as it takes the word before the current one for
    // the path.
    a.EndAfterPath();
    CheckScenarioPath(world, path, "read");
    std::string content;
    if (!world.ReadScenario(path, content)) throw CommandError(UnreadableText(path, "cannot read"));
    // The whole file must be well formed, and every vessel of it creatable, before the first
    // one is made.
    const hostsim::ScenarioFileBlocks file = hostsim::ParseScenarioFile(content);
    const std::vector<hostsim::ScenarioShipBlock>& ships = file.ships;
    // Names are checked when the text itself is sound. A fault in the text is left to
    // CheckScenario below, which reports it with its line.
    if (file.fault == hostsim::Refusal::kNone) {
        for (const hostsim::ScenarioShipBlock& ship : ships) {
            try {
                CheckVesselName(ship.name);
            } catch (const CommandError& e) {
                throw CommandError(QuoteWord(path) + ", line " + std::to_string(ship.line) + ": " +
                                   e.what());
            }
        }
    }
    std::string module;
    const hostsim::Result check = world.CheckScenario(file, &module);
    if (!check) {
        const std::size_t i = static_cast<std::size_t>(check.which);
        // The first three reasons concern the text and are worded with a line number. The others
        // concern one vessel, and there the index must be that of its block in ships.
        switch (check.why) {
            case hostsim::Refusal::kMissingEnd:
            case hostsim::Refusal::kNotFinite:
            case hostsim::Refusal::kNameTwice:
                throw CommandError(ScenarioRefusal(file, check, path));
            default:
                throw CommandError(CreateRefusal(world, check.why, ships[i].name,
                                                 ships[i].className, module, path));
        }
    }
    const int created = world.LoadScenarioText(content);
    // Success means one vessel for each block: 2 made from 3 blocks is an error. A negative count
    // is a failure and is shown as 0.
    if (created < 0 || static_cast<std::size_t>(created) != ships.size()) {
        throw CommandError(QuoteWord(path) + ": the host created " +
                           std::to_string(created < 0 ? 0 : created) + " of " +
                           std::to_string(ships.size()) + " vessels: " + world.LastError());
    }
}

void Session::CmdSave(Args& a, Lines& out) {
    (void)out;
    const std::string path = a.Word("FILE");
    a.EndAfterPath();
    CheckScenarioPath(world, path, "write");
    if (!world.SaveScenario(path)) throw CommandError(FileErrorText(path, "cannot write"));
    // Reached after a successful save alone, so a failed one is not noted as written.
    Written(path);
}

void Session::CmdVessels(Args& a, Lines& out) {
    a.End();
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        // A skipped entry leaves a gap in the numbers, because i is the position in the world and
        // not a count of the lines printed.
        if (v == nullptr) continue;
        out.push_back(std::to_string(i) + " " + v->name + " " + v->className);
    }
}

void Session::CmdFocus(Args& a, Lines& out) {
    if (!a.More()) {
        const std::string name = world.FocusName();
        // An empty name means that no vessel has the focus; the word none keeps the output line
        // from being blank.
        out.push_back(name.empty() ? "none" : name);
        return;
    }
    const std::string name = a.Vessel("NAME");
    a.End();
    if (!world.SetFocus(name)) throw CommandError("cannot focus " + QuoteWord(name));
}

// --- Frames and motion ------------------------------------------------------------------------

void Session::CmdPlace(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("NAME");
    const VECTOR3 pos = a.Vector("X", "Y", "Z");
    // Read after the three numbers, in the order of the usage. When left out it is empty, and the
    // world gets that empty name as the frame.
    const std::string in = a.InVessel();
    a.End();
    if (!world.Place(name, pos, in)) throw CommandError("cannot place " + QuoteWord(name));
}

void Session::CmdWhere(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    const std::string in = a.InVessel();
    a.End();
    VECTOR3 pos{};
    if (!world.Where(name, pos, in)) throw CommandError("no position of " + QuoteWord(name));
    // Three decimals per component, with no negative zero: 1, -0.0002 and 2.5 print as 1.000 0.000
    // 2.500.
    out.push_back(Triple(pos));
}

void Session::CmdVelocity(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    const std::string in = a.InVessel();
    a.End();
    VECTOR3 vel{};
    // Both vessels were found while the arguments were read, so a failure here means that the host
    // has no velocity to give.
    if (!world.Velocity(name, vel, in)) throw CommandError("no velocity of " + QuoteWord(name));
    out.push_back(Triple(vel));
}

void Session::CmdSetVelocity(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("NAME");
    const VECTOR3 vel = a.Vector("VX", "VY", "VZ");
    const std::string in = a.InVessel();
    a.End();
    if (!world.SetVelocity(name, vel, in)) {
        throw CommandError("cannot set the velocity of " + QuoteWord(name));
    }
}

void Session::CmdSpin(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("NAME");
    // Takes no frame: the words in OTHER after the numbers are refused as surplus arguments.
    const VECTOR3 w = a.Vector("WX", "WY", "WZ");
    a.End();
    if (!world.Spin(name, w)) throw CommandError("cannot spin " + QuoteWord(name));
}

// --- Docking ----------------------------------------------------------------------------------

namespace {

// Words the host's refusal to dock or undock. names and ports are the operation's two vessels
// and ports (one of each for undocking), as the refusal's `which` picks them.
std::string DockRefusal(const hostsim::World& world, const hostsim::Result& r,
                        const std::string (&names)[2], const long long (&ports)[2],
                        const char* action) {
    // Anything but 1 counts as the first vessel, so the index stays inside the two-element arrays.
    const std::size_t which = r.which == 1 ? 1 : 0;
    const std::string& name = names[which];
    const std::string port = std::to_string(ports[which]);
    switch (r.why) {
        case hostsim::Refusal::kSameVessel:
            return "a vessel cannot dock to itself";
        case hostsim::Refusal::kNoPort: {
            // The ports are looked up again for the message alone. A vessel that is not found
            // counts as having none.
            const hostsim::VesselRecord* v = world.Find(name);
            const std::size_t count = v != nullptr ? v->ports.size() : 0;
            // Ports count from 0, as the host numbers them.
            if (count == 0) return QuoteWord(name) + " has no port " + port + " (it has none)";
            if (count == 1) return QuoteWord(name) + " has no port " + port + " (its port is 0)";
            // With three ports the text says 0 to 2, since the highest number is one less than the
            // count.
            return QuoteWord(name) + " has no port " + port + " (its ports are 0 to " +
                   std::to_string(count - 1) + ")";
        }
        case hostsim::Refusal::kPortInUse:
            return "port " + port + " of " + QuoteWord(name) + " is in use";
        case hostsim::Refusal::kJoined:
            return QuoteWord(names[0]) + " and " + QuoteWord(names[1]) +
                   " are docked together already";
        case hostsim::Refusal::kNotDocked:
            return "nothing is docked at port " + port + " of " + QuoteWord(name);
        default:
            // Undocking passes an empty second name, and the sentence then mentions one vessel.
            return std::string("the host refused to ") + action + " " +
                   (names[1].empty() ? QuoteWord(names[0])
                                     : QuoteWord(names[0]) + " and " + QuoteWord(names[1]));
    }
}

}  // namespace

void Session::CmdDock(Args& a, Lines& out) {
    (void)out;
    const std::string nameA = a.Vessel("A");
    // The range is there to keep the cast to int exact. Whether the vessel has such a port is for
    // the host to decide, and DockRefusal words its answer.
    const long long pa = a.Integer("PA", 0, 1000000);
    const std::string nameB = a.Vessel("B");
    const long long pb = a.Integer("PB", 0, 1000000);
    a.End();
    const hostsim::Result r = world.Dock(nameA, static_cast<int>(pa), nameB, static_cast<int>(pb));
    if (!r) throw CommandError(DockRefusal(world, r, {nameA, nameB}, {pa, pb}, "dock"));
}

void Session::CmdUndock(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("A");
    const long long pa = a.Integer("PA", 0, 1000000);
    a.End();
    const hostsim::Result r = world.Undock(name, static_cast<int>(pa));
    // The empty name and the 0 fill the second place, as undocking involves one vessel and one
    // port here.
    if (!r) throw CommandError(DockRefusal(world, r, {name, std::string()}, {pa, 0}, "undock"));
}

void Session::CmdFail(Args& a, Lines& out) {
    (void)out;
    const std::string call = a.Word("CALL");
    // Tested before the call names, since clear is a word of this command and not a call. It is
    // added to the candidates below so that claer still finds it.
    if (call == "clear") {
        a.End();
        world.ClearFaults();
        return;
    }
    if (!hostsim::IsFallibleCall(call)) {
        std::vector<std::string> words = hostsim::FallibleCalls();
        words.push_back("clear");
        throw CommandError("no host call or file operation can fail as " + QuoteWord(call) +
                           Hint(Nearest(call, words), "\"help fail\" lists the names"));
    }
    if (a.More() && a.Peek() == "at") {
        (void)a.Word("at");
        // Unlike in the plain form, N is required after at.
        const long long n = a.Integer("N", 1, 1000000000);
        a.End();
        (void)world.FailCallAt(call, static_cast<int>(n));  // a known name and n >= 1
        return;
    }
    // Without N the count stays -1, which stands for every call until fail clear. A typed count is
    // at least 1, so it cannot be mistaken for that.
    int count = -1;
    if (a.More()) count = static_cast<int>(a.Integer("N", 1, 1000000000));
    a.End();
    (void)world.FailCall(call, count);  // a known name
}

// How often the fault armed on a call has fired since it was armed (0 when it never did), so
// that a story can show its fault really happened.
void Session::CmdFired(Args& a, Lines& out) {
    const std::string call = a.Word("CALL");
    a.End();
    // An unknown name is an error and not a 0, so a misspelled call does not pass for a fault that
    // never fired.
    if (!hostsim::IsFallibleCall(call)) {
        throw CommandError(
            "no host call or file operation can fail as " + QuoteWord(call) +
            Hint(Nearest(call, hostsim::FallibleCalls()), "\"help fail\" lists the names"));
    }
    out.push_back(std::to_string(world.FaultsFired(call)));
}

Lines FailHelp() {
    Lines out;
    out.push_back("  fail CALL N: the next N calls fail; fail CALL: every call until fail clear;");
    out.push_back("  fail CALL at N: only the N-th call from now fails, once");
    out.push_back("  CALL is a host call:");
    std::string line = " ";
    std::string files = "  or a file operation:";
    for (const std::string& name : hostsim::FallibleCalls()) {
        // Names that start with file. go to a line of their own, which is not wrapped; the rest
        // fill lines of limited width.
        if (name.compare(0, 5, "file.") == 0) {
            files += " " + name;
            continue;
        }
        // The 1 is the blank before the name. A line of 90 characters takes a name of 5 and
        // reaches 96; a name of 6 starts the next line.
        if (line.size() + 1 + name.size() > 96) {
            out.push_back(line);
            // One blank here and the one before the name give the two-blank indent of the other
            // help lines.
            line = " ";
        }
        line += " " + name;
    }
    // The loop adds a line when the next name does not fit, so the last one is still waiting here.
    out.push_back(line);
    out.push_back(files);
    return out;
}

}  // namespace hsim
