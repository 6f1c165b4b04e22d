// The commands of halvorn-sim. Every handler reads and checks all of its arguments before it
// acts, so a command that fails leaves every vessel and file as it was.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "host/Text.h"
#include "hostsim/ScenarioFile.h"
#include "tools/Script.h"

namespace hsim {

using Lines = std::vector<std::string>;

struct Session::Command {
    const char* name;
    const char* usage;
    const char* summary;
    void (Session::*handler)(Args&, Lines&);
    bool quiet;  // an expectation or narration: keeps the output that expectations look at
};

// The arguments of one command, read in order. Every reader throws CommandError with a
// message that names what is missing or wrong.
class Session::Args {
  public:
    Args(const std::vector<std::string>& words, const Command& command, hostsim::World& world)
        : words(words), command(command), world(world) {}

    bool More() const { return next < words.size(); }
    std::size_t Left() const { return words.size() - next; }
    const std::string& Peek() const { return words[next]; }

    std::string Word(const char* what) {
        if (!More()) Missing(what);
        return words[next++];
    }

    // The rest of the line as one text, its words joined by single blanks.
    std::string Rest(const char* what) {
        if (!More()) Missing(what);
        std::string text = words[next++];
        while (More()) text += " " + words[next++];
        return text;
    }

    std::vector<std::string> RestWords() {
        std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(next),
                                      words.end());
        next = words.size();
        return rest;
    }

    // A finite decimal number.
    double Number(const char* what) {
        const std::string w = Word(what);
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (w.empty() || end != w.c_str() + w.size() || !std::isfinite(v)) {
            throw CommandError("bad number " + QuoteWord(w) + " for " + what);
        }
        return v;
    }

    // A whole number within lo..hi.
    long long Integer(const char* what, long long lo, long long hi) {
        const std::string w = Word(what);
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(w.c_str(), &end, 10);
        if (w.empty() || end != w.c_str() + w.size() || errno == ERANGE) {
            throw CommandError("bad number " + QuoteWord(w) + " for " + what);
        }
        if (v < lo || v > hi) {
            throw CommandError("bad number " + QuoteWord(w) + " for " + what + " (" +
                               std::to_string(lo) + ".." + std::to_string(hi) + ")");
        }
        return v;
    }

    // The name of a vessel that exists.
    std::string Vessel(const char* what) {
        const std::string name = Word(what);
        if (world.Find(name) == nullptr) throw CommandError("unknown vessel " + QuoteWord(name));
        return name;
    }

    // "in OTHER" when it follows; empty otherwise.
    std::string InVessel() {
        if (!More()) return std::string();
        if (Peek() != "in") {
            throw CommandError("expected \"in OTHER\" instead of " + QuoteWord(Peek()) +
                               " (usage: " + command.usage + ")");
        }
        ++next;
        return Vessel("OTHER");
    }

    VECTOR3 Vector(const char* x, const char* y, const char* z) {
        VECTOR3 v{};
        v.x = Number(x);
        v.y = Number(y);
        v.z = Number(z);
        return v;
    }

    void End() {
        if (More()) {
            throw CommandError("too many arguments from " + QuoteWord(Peek()) +
                               " (usage: " + command.usage + ")");
        }
    }

  private:
    [[noreturn]] void Missing(const char* what) {
        throw CommandError(std::string("missing argument ") + what + " (usage: " + command.usage +
                           ")");
    }

    const std::vector<std::string>& words;
    const Command& command;
    hostsim::World& world;
    std::size_t next = 1;  // words[0] is the command's name
};

namespace {

std::string Join(const Lines& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// A number with three decimals; a value that rounds to zero prints without a sign.
std::string Fixed3(double v) {
    char buffer[400];  // the largest double has 309 digits before the point
    const int n = std::snprintf(buffer, sizeof buffer, "%.3f", v);
    if (n < 0) return std::string();
    std::string s(buffer);
    if (s == "-0.000") s = "0.000";
    return s;
}

std::string Triple(const VECTOR3& v) {
    return Fixed3(v.x) + " " + Fixed3(v.y) + " " + Fixed3(v.z);
}

// The scan code of a key name: a digit or a letter of the standard PC keyboard (set 1), or
// "#N" for the scan code N (0..255). -1 when the name is not a key.
int ScanCode(const std::string& key) {
    if (key.size() >= 2 && key[0] == '#') {
        int code = 0;
        for (std::size_t i = 1; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9') return -1;
            code = code * 10 + (key[i] - '0');
            if (code > 255) return -1;
        }
        return code;
    }
    if (key.size() != 1) return -1;
    const char c = key[0];
    if (c >= '1' && c <= '9') return c - '1' + 2;
    if (c == '0') return 11;
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int rowStart[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        const char* p = std::strchr(rows[r], upper);
        if (p != nullptr && upper != '\0') return rowStart[r] + static_cast<int>(p - rows[r]);
    }
    return -1;
}

unsigned ModifierBit(const std::string& name) {
    if (text::EqualsIgnoreCase(name.c_str(), "shift")) return hostsim::kModShift;
    if (text::EqualsIgnoreCase(name.c_str(), "rshift")) return hostsim::kModRShift;
    if (text::EqualsIgnoreCase(name.c_str(), "ctrl")) return hostsim::kModCtrl;
    if (text::EqualsIgnoreCase(name.c_str(), "rctrl")) return hostsim::kModRCtrl;
    return 0;
}

// A path that names a file inside the root folder: relative, without "..".
void CheckRootPath(const std::string& path) {
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                                            (path.size() >= 2 && path[1] == ':'));
    bool up = false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) up = true;
        start = end + 1;
    }
    if (path.empty() || absolute || up) {
        throw CommandError("the path " + QuoteWord(path) + " does not lie inside the root folder");
    }
}

// A vessel name that a scenario file can hold as its NAME:CLASS header: not empty, without
// blanks, ':' or control characters.
void CheckVesselName(const std::string& name) {
    bool bad = name.empty();
    for (const char c : name) {
        if (c == ':' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) bad = true;
    }
    if (bad) {
        throw CommandError("bad vessel name " + QuoteWord(name) +
                           " (not empty, without blanks, ':' or control characters)");
    }
}

// A text field of the handover record: the bytes up to its terminator, or all of them when it
// has none; bytes that are not printable ASCII are shown as \xNN, the backslash as \\.
std::string RecordText(const unsigned char* field, std::size_t size) {
    std::string text;
    std::size_t n = 0;
    for (; n < size && field[n] != 0; ++n) {
        const unsigned char c = field[n];
        if (c == '\\') {
            text += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            char code[8];
            const int len = std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
            if (len > 0) text.append(code, static_cast<std::size_t>(len));
        }
    }
    if (n == size) text += " (no terminator)";
    return text;
}

std::int32_t LittleEndianInt32(const unsigned char* p) {
    const std::uint32_t u =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    std::int32_t v = 0;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Reads a whole file of the root folder (a regular file, not a folder); false when it cannot.
bool ReadRootFile(const hostsim::World& world, const std::string& path, std::string& content) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(world.ResolvePath(path), ec)) return false;
    return world.ReadFile(path, content);
}

constexpr std::size_t kHandoverRecordSize = 104;  // bytes: two texts of 40, six int32

}  // namespace

const std::vector<Session::Command>& Session::Commands() {
    static const std::vector<Command> commands = {
        {"help", "help [COMMAND]", "lists the commands, or shows one", &Session::CmdHelp, false},
        {"say", "say TEXT", "prints a line of narration", &Session::CmdSay, true},
        {"seed", "seed N", "seeds the host's random numbers", &Session::CmdSeed, false},
        {"clock", "clock T", "sets the host's system time to T seconds", &Session::CmdClock, false},
        {"step", "step [N [DT]]", "runs N steps (1) of DT seconds (0.02)", &Session::CmdStep,
         false},
        {"clear", "clear", "deletes every vessel", &Session::CmdClear, false},
        {"create", "create NAME CLASS [X Y Z]", "creates a vessel at a global position",
         &Session::CmdCreate, false},
        {"delete", "delete NAME", "deletes a vessel", &Session::CmdDelete, false},
        {"load", "load FILE", "adds the vessels of a scenario file", &Session::CmdLoad, false},
        {"save", "save FILE", "writes the whole world as a scenario file", &Session::CmdSave,
         false},
        {"vessels", "vessels", "lists the vessels: INDEX NAME CLASS", &Session::CmdVessels, false},
        {"focus", "focus [NAME]", "sets the focus, or prints the focus vessel", &Session::CmdFocus,
         false},
        {"place", "place NAME X Y Z [in OTHER]", "sets a position, global or in OTHER's frame",
         &Session::CmdPlace, false},
        {"where", "where NAME [in OTHER]", "prints a position", &Session::CmdWhere, false},
        {"velocity", "velocity NAME [in OTHER]", "prints a velocity", &Session::CmdVelocity, false},
        {"set-velocity", "set-velocity NAME VX VY VZ [in OTHER]",
         "sets a velocity, global or relative to OTHER in its frame", &Session::CmdSetVelocity,
         false},
        {"spin", "spin NAME WX WY WZ", "sets the angular velocity (rad/s, vessel frame)",
         &Session::CmdSpin, false},
        {"dock", "dock A PA B PB", "docks port PA of A to port PB of B", &Session::CmdDock, false},
        {"undock", "undock A PA", "undocks port PA of A", &Session::CmdUndock, false},
        {"key", "key NAME KEY [MOD ...]",
         "a key press (KEY: 1, E, S, ... or #N; MOD: shift rshift ctrl rctrl)", &Session::CmdKey,
         false},
        {"keyup", "keyup NAME KEY [MOD ...]", "a key release", &Session::CmdKeyUp, false},
        {"box", "box", "prints the oldest open input box's title, or none", &Session::CmdBox,
         false},
        {"answer", "answer TEXT", "enters TEXT in that box", &Session::CmdAnswer, false},
        {"escape", "escape", "closes that box without text", &Session::CmdEscape, false},
        {"hud", "hud NAME [W H]", "draws the HUD (1280x720) and prints its texts", &Session::CmdHud,
         false},
        {"debug", "debug", "prints the debug line", &Session::CmdDebug, false},
        {"crew", "crew NAME", "prints the vessel's crew line values", &Session::CmdCrew, false},
        {"scenario", "scenario NAME", "prints the lines the vessel's save writes",
         &Session::CmdScenario, false},
        {"mass", "mass NAME", "prints the empty mass", &Session::CmdMass, false},
        {"points", "points NAME", "prints the attachment points", &Session::CmdPoints, false},
        {"caps", "caps NAME", "prints the class setup record", &Session::CmdCaps, false},
        {"anim", "anim NAME", "prints the animation states", &Session::CmdAnim, false},
        {"sounds", "sounds", "prints the sound add-on's log", &Session::CmdSounds, false},
        {"handover", "handover PATH", "prints the handover record in a file", &Session::CmdHandover,
         false},
        {"file", "file write PATH TEXT | file delete PATH | file read PATH",
         "writes, deletes or reads a file of the root folder", &Session::CmdFile, false},
        {"census", "census", "prints where every crew member is", &Session::CmdCensus, false},
        {"fail", "fail CALL [N] | fail clear",
         "makes a host call fail N times (until cleared without N)", &Session::CmdFail, false},
        {"expect", "expect TEXT", "the latest output must equal TEXT", &Session::CmdExpect, true},
        {"expect-contains", "expect-contains TEXT", "the latest output must contain TEXT",
         &Session::CmdExpectContains, true},
        {"fails", "fails COMMAND ...", "the command must fail; its error becomes the output",
         &Session::CmdFails, true},
    };
    return commands;
}

void Session::EndOfArgs(Args& a) {
    a.End();
}

const Session::Command* Session::FindCommand(const std::string& name) {
    for (const Command& c : Commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

bool Session::Quiet(const std::string& name) {
    const Command* c = FindCommand(name);
    return c != nullptr && c->quiet;
}

bool Session::Execute(const std::vector<std::string>& words, Lines& out, Lines& failure) {
    if (words.empty()) return true;
    const Command* command = FindCommand(words[0]);
    if (command == nullptr) {
        throw CommandError("unknown command " + QuoteWord(words[0]) +
                           " (\"help\" lists the commands)");
    }
    Args args(words, *command, world);
    pendingFailure.clear();
    Lines produced;
    (this->*command->handler)(args, produced);
    if (!command->quiet) {
        lastOutput = Join(produced);
        haveOutput = true;
    }
    out.insert(out.end(), produced.begin(), produced.end());
    if (!pendingFailure.empty()) {
        failure = pendingFailure;
        pendingFailure.clear();
        return false;
    }
    return true;
}

void Session::Expectation(bool held, const std::string& what, const std::string& expected) {
    if (held) {
        ++passed;
        return;
    }
    ++failed;
    pendingFailure.push_back(what + QuoteWord(expected));
    pendingFailure.push_back(std::string("actual:   ") +
                             (haveOutput ? QuoteWord(lastOutput) : "(no command has run)"));
}

// --- Language -------------------------------------------------------------------------------

void Session::CmdHelp(Args& a, Lines& out) {
    if (a.More()) {
        const std::string name = a.Word("COMMAND");
        a.End();
        const Command* c = FindCommand(name);
        if (c == nullptr) throw CommandError("unknown command " + QuoteWord(name));
        out.push_back(std::string(c->usage));
        out.push_back(std::string("  ") + c->summary);
        return;
    }
    a.End();
    for (const Command& c : Commands()) {
        std::string line = c.usage;
        if (line.size() < 40)
            line.resize(40, ' ');
        else
            line += ' ';
        out.push_back(line + c.summary);
    }
    out.push_back("quit                                    ends the session");
}

void Session::CmdSay(Args& a, Lines& out) {
    const std::string text = a.Rest("TEXT");
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void Session::CmdExpect(Args& a, Lines& out) {
    (void)out;
    const std::string text = a.Rest("TEXT");
    Expectation(haveOutput && lastOutput == text, "expected: ", text);
}

void Session::CmdExpectContains(Args& a, Lines& out) {
    (void)out;
    const std::string text = a.Rest("TEXT");
    Expectation(haveOutput && lastOutput.find(text) != std::string::npos,
                "expected to contain: ", text);
}

void Session::CmdFails(Args& a, Lines& out) {
    const std::vector<std::string> inner = a.RestWords();
    if (inner.empty()) throw CommandError("missing argument COMMAND (usage: fails COMMAND ...)");
    const Command* c = FindCommand(inner[0]);
    if (c != nullptr && c->quiet) {
        throw CommandError("fails takes a command that is not an expectation or narration");
    }
    Lines produced;
    Lines unused;
    std::string error;
    try {
        (void)Execute(inner, produced, unused);
    } catch (const CommandError& e) {
        error = e.what();
    }
    if (!error.empty()) {
        lastOutput = error;
        haveOutput = true;
        out.push_back("error: " + error);
        ++passed;
        return;
    }
    out.insert(out.end(), produced.begin(), produced.end());
    ++failed;
    pendingFailure.push_back("expected " + QuoteWord(inner[0]) + " to fail, but it ran");
    pendingFailure.push_back("output:   " + QuoteWord(lastOutput));
}

// --- Time and chance --------------------------------------------------------------------------

void Session::CmdSeed(Args& a, Lines& out) {
    (void)out;
    const long long n = a.Integer("N", 0, 4294967295LL);
    a.End();
    world.Seed(static_cast<std::uint32_t>(n));
}

void Session::CmdClock(Args& a, Lines& out) {
    (void)out;
    const double t = a.Number("T");
    a.End();
    world.SetSysTime(t);
}

void Session::CmdStep(Args& a, Lines& out) {
    (void)out;
    long long n = 1;
    double dt = 0.02;
    if (a.More()) n = a.Integer("N", 0, 100000000);
    if (a.More()) {
        dt = a.Number("DT");
        if (dt < 0) throw CommandError("bad number for DT: it must not be negative");
    }
    a.End();
    world.Steps(static_cast<int>(n), dt);
}

// --- Vessels ----------------------------------------------------------------------------------

void Session::CmdClear(Args& a, Lines& out) {
    (void)out;
    a.End();
    world.Clear();
}

void Session::CmdCreate(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Word("NAME");
    const std::string className = a.Word("CLASS");
    VECTOR3 pos{0, 0, 0};
    if (a.More()) pos = a.Vector("X", "Y", "Z");
    a.End();
    CheckVesselName(name);
    if (world.Find(name) != nullptr) {
        throw CommandError("a vessel named " + QuoteWord(name) + " exists already");
    }
    hostsim::ClassConfig cfg;
    if (!world.ReadClassConfig(className, cfg)) {
        throw CommandError("unknown vessel class " + QuoteWord(className) + " (no Config/Vessels/" +
                           className + ".cfg)");
    }
    const std::string module = cfg.Value("Module");
    if (module.empty() || world.LoadModule(module) == nullptr) {
        throw CommandError("cannot load the module " + QuoteWord(module) + " of class " +
                           QuoteWord(className));
    }
    if (world.Create(name, className, pos) == nullptr) {
        throw CommandError("the host created no vessel " + QuoteWord(name) + ": " +
                           world.LastError());
    }
}

void Session::CmdDelete(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("NAME");
    a.End();
    if (!world.Delete(name)) throw CommandError("cannot delete " + QuoteWord(name));
}

void Session::CmdLoad(Args& a, Lines& out) {
    (void)out;
    const std::string path = a.Word("FILE");
    a.End();
    std::string content;
    bool read = false;
    if (!path.empty() && (path[0] == '/' || (path.size() >= 2 && path[1] == ':'))) {
        std::error_code ec;
        std::ifstream in(path, std::ios::binary);
        if (std::filesystem::is_regular_file(path, ec) && in) {
            std::ostringstream all;
            all << in.rdbuf();
            content = all.str();
            read = !in.bad();
        }
    } else if (!path.empty()) {
        read = ReadRootFile(world, path, content);
    }
    if (!read) throw CommandError("cannot read " + QuoteWord(path));
    // Every vessel of the file must be creatable before the first one is made.
    std::set<std::string> names;
    const std::vector<hostsim::ScenarioShipBlock> ships = hostsim::ParseScenarioFile(content).ships;
    for (const hostsim::ScenarioShipBlock& ship : ships) {
        CheckVesselName(ship.name);
        if (world.Find(ship.name) != nullptr || !names.insert(ship.name).second) {
            throw CommandError(QuoteWord(path) + ": a vessel named " + QuoteWord(ship.name) +
                               " exists already");
        }
        hostsim::ClassConfig cfg;
        if (!world.ReadClassConfig(ship.className, cfg)) {
            throw CommandError(QuoteWord(path) + ": unknown vessel class " +
                               QuoteWord(ship.className) + " of " + QuoteWord(ship.name));
        }
        const std::string module = cfg.Value("Module");
        if (module.empty() || world.LoadModule(module) == nullptr) {
            throw CommandError(QuoteWord(path) + ": cannot load the module " + QuoteWord(module) +
                               " of class " + QuoteWord(ship.className));
        }
    }
    const int created = world.LoadScenarioText(content);
    if (created < 0 || static_cast<std::size_t>(created) != ships.size()) {
        throw CommandError(QuoteWord(path) + ": the host created " +
                           std::to_string(created < 0 ? 0 : created) + " of " +
                           std::to_string(ships.size()) + " vessels: " + world.LastError());
    }
}

void Session::CmdSave(Args& a, Lines& out) {
    (void)out;
    const std::string path = a.Word("FILE");
    a.End();
    if (path.empty() || !world.SaveScenario(path)) {
        throw CommandError("cannot write " + QuoteWord(path));
    }
}

void Session::CmdVessels(Args& a, Lines& out) {
    a.End();
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        if (v == nullptr) continue;
        out.push_back(std::to_string(i) + " " + v->name + " " + v->className);
    }
}

void Session::CmdFocus(Args& a, Lines& out) {
    if (!a.More()) {
        const std::string name = world.FocusName();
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
    out.push_back(Triple(pos));
}

void Session::CmdVelocity(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    const std::string in = a.InVessel();
    a.End();
    VECTOR3 vel{};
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
    const VECTOR3 w = a.Vector("WX", "WY", "WZ");
    a.End();
    if (!world.Spin(name, w)) throw CommandError("cannot spin " + QuoteWord(name));
}

// --- Docking ----------------------------------------------------------------------------------

void Session::CmdDock(Args& a, Lines& out) {
    (void)out;
    const std::string nameA = a.Vessel("A");
    const long long pa = a.Integer("PA", 0, 1000000);
    const std::string nameB = a.Vessel("B");
    const long long pb = a.Integer("PB", 0, 1000000);
    a.End();
    hostsim::VesselRecord* va = world.Find(nameA);
    hostsim::VesselRecord* vb = world.Find(nameB);
    if (va == vb) throw CommandError("a vessel cannot dock to itself");
    if (static_cast<std::size_t>(pa) >= va->ports.size()) {
        throw CommandError(QuoteWord(nameA) + " has no port " + std::to_string(pa) + " (it has " +
                           std::to_string(va->ports.size()) + ")");
    }
    if (static_cast<std::size_t>(pb) >= vb->ports.size()) {
        throw CommandError(QuoteWord(nameB) + " has no port " + std::to_string(pb) + " (it has " +
                           std::to_string(vb->ports.size()) + ")");
    }
    if (va->ports[static_cast<std::size_t>(pa)]->mate != nullptr) {
        throw CommandError("port " + std::to_string(pa) + " of " + QuoteWord(nameA) + " is in use");
    }
    if (vb->ports[static_cast<std::size_t>(pb)]->mate != nullptr) {
        throw CommandError("port " + std::to_string(pb) + " of " + QuoteWord(nameB) + " is in use");
    }
    for (const hostsim::VesselRecord* v : world.Cluster(*va)) {
        if (v == vb)
            throw CommandError(QuoteWord(nameA) + " and " + QuoteWord(nameB) +
                               " are docked together already");
    }
    if (!world.Dock(nameA, static_cast<int>(pa), nameB, static_cast<int>(pb))) {
        throw CommandError("the host refused to dock " + QuoteWord(nameA) + " and " +
                           QuoteWord(nameB));
    }
}

void Session::CmdUndock(Args& a, Lines& out) {
    (void)out;
    const std::string name = a.Vessel("A");
    const long long pa = a.Integer("PA", 0, 1000000);
    a.End();
    const hostsim::VesselRecord* v = world.Find(name);
    if (static_cast<std::size_t>(pa) >= v->ports.size()) {
        throw CommandError(QuoteWord(name) + " has no port " + std::to_string(pa) + " (it has " +
                           std::to_string(v->ports.size()) + ")");
    }
    if (v->ports[static_cast<std::size_t>(pa)]->mate == nullptr) {
        throw CommandError("nothing is docked at port " + std::to_string(pa) + " of " +
                           QuoteWord(name));
    }
    if (!world.Undock(name, static_cast<int>(pa))) {
        throw CommandError("the host refused to undock " + QuoteWord(name));
    }
}

// --- User interaction -------------------------------------------------------------------------

void Session::KeyEvent(Args& a, Lines& out, bool down) {
    const std::string name = a.Vessel("NAME");
    const std::string key = a.Word("KEY");
    const int code = ScanCode(key);
    if (code < 0) {
        throw CommandError("bad key " + QuoteWord(key) + " (a digit, a letter or #N, N 0..255)");
    }
    unsigned modifiers = hostsim::kModNone;
    while (a.More()) {
        const std::string mod = a.Word("MOD");
        const unsigned bit = ModifierBit(mod);
        if (bit == 0) {
            throw CommandError("bad modifier " + QuoteWord(mod) + " (shift, rshift, ctrl, rctrl)");
        }
        modifiers |= bit;
    }
    const DWORD scan = static_cast<DWORD>(code);
    const int result =
        down ? world.KeyDown(name, scan, modifiers) : world.KeyUp(name, scan, modifiers);
    out.push_back(std::to_string(result));
}

void Session::CmdKey(Args& a, Lines& out) {
    KeyEvent(a, out, true);
}
void Session::CmdKeyUp(Args& a, Lines& out) {
    KeyEvent(a, out, false);
}

void Session::CmdBox(Args& a, Lines& out) {
    a.End();
    out.push_back(world.BoxOpen() ? world.BoxTitle() : "none");
}

void Session::CmdAnswer(Args& a, Lines& out) {
    const std::string text = a.Rest("TEXT");
    if (!world.BoxOpen()) throw CommandError("no input box is open");
    const hostsim::BoxAnswer answer = world.AnswerBox(text);
    if (answer == hostsim::BoxAnswer::kNoBox) throw CommandError("no input box is open");
    out.push_back(answer == hostsim::BoxAnswer::kAccepted ? "accepted" : "refused");
}

void Session::CmdEscape(Args& a, Lines& out) {
    (void)out;
    a.End();
    if (!world.BoxOpen() || !world.EscapeBox()) throw CommandError("no input box is open");
}

void Session::CmdHud(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    int w = 1280;
    int h = 720;
    if (a.More()) {
        w = static_cast<int>(a.Integer("W", 1, 100000));
        h = static_cast<int>(a.Integer("H", 1, 100000));
    }
    a.End();
    const std::vector<hostsim::HudText> texts = world.DrawHud(name, w, h);
    for (const hostsim::HudText& t : texts) {
        out.push_back("text " + std::to_string(t.x) + " " + std::to_string(t.y) + " \"" + t.text +
                      "\"");
    }
    if (texts.empty()) out.push_back("nothing drawn");
}

void Session::CmdDebug(Args& a, Lines& out) {
    a.End();
    out.push_back(world.DebugLine());
}

// --- Inspection -------------------------------------------------------------------------------

std::vector<std::string> Session::SavedLines(const std::string& name) {
    std::vector<std::string> lines;
    if (!world.SaveVesselLines(name, lines)) throw CommandError("cannot save " + QuoteWord(name));
    return lines;
}

void Session::CmdCrew(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    for (const std::string& line : SavedLines(name)) {
        const std::size_t item = line.find_first_not_of(" \t");
        if (item == std::string::npos) continue;
        const std::size_t itemEnd = line.find_first_of(" \t", item);
        const std::string itemName =
            line.substr(item, itemEnd == std::string::npos ? std::string::npos : itemEnd - item);
        if (!text::EqualsIgnoreCase(itemName.c_str(), "UMMUCREW")) continue;
        const std::size_t value = itemEnd == std::string::npos
                                      ? std::string::npos
                                      : line.find_first_not_of(" \t", itemEnd);
        out.push_back(value == std::string::npos ? std::string() : line.substr(value));
    }
    if (out.empty()) out.push_back("no crew lines");
}

void Session::CmdScenario(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = SavedLines(name);
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdMass(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    double mass = 0.0;
    if (!world.EmptyMass(name, mass)) throw CommandError("no mass of " + QuoteWord(name));
    out.push_back(Fixed3(mass));
}

void Session::CmdPoints(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = world.PointLines(name);
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdCaps(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = world.CapsLines(name);
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdAnim(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = world.AnimationLines(name);
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdSounds(Args& a, Lines& out) {
    a.End();
    const Lines lines = world.SoundLog();
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdHandover(Args& a, Lines& out) {
    const std::string path = a.Word("PATH");
    a.End();
    CheckRootPath(path);
    std::string content;
    if (!ReadRootFile(world, path, content)) {
        throw CommandError("cannot read " + QuoteWord(path));
    }
    if (content.size() < kHandoverRecordSize) {
        throw CommandError(QuoteWord(path) + " holds " + std::to_string(content.size()) +
                           " bytes, not a " + std::to_string(kHandoverRecordSize) +
                           "-byte handover record");
    }
    const auto* r = reinterpret_cast<const unsigned char*>(content.data());
    out.push_back("crewVesselName " + RecordText(r, 40));
    out.push_back("meshName " + RecordText(r + 40, 40));
    static const char* const numbers[] = {"age",    "pulse",     "evaParameter",
                                          "weight", "reserved1", "reserved2"};
    for (std::size_t i = 0; i < 6; ++i) {
        out.push_back(std::string(numbers[i]) + " " +
                      std::to_string(LittleEndianInt32(r + 80 + 4 * i)));
    }
}

// --- Files and faults -------------------------------------------------------------------------

void Session::CmdFile(Args& a, Lines& out) {
    const std::string action = a.Word("write|delete|read");
    if (action == "write") {
        const std::string path = a.Word("PATH");
        const std::string content = a.Rest("TEXT");
        CheckRootPath(path);
        if (!world.WriteFile(path, content)) throw CommandError("cannot write " + QuoteWord(path));
        return;
    }
    if (action == "delete") {
        const std::string path = a.Word("PATH");
        a.End();
        CheckRootPath(path);
        if (!world.FileExists(path)) throw CommandError("no file " + QuoteWord(path));
        if (!world.RemoveFile(path)) throw CommandError("cannot delete " + QuoteWord(path));
        return;
    }
    if (action == "read") {
        const std::string path = a.Word("PATH");
        a.End();
        CheckRootPath(path);
        std::string content;
        if (!ReadRootFile(world, path, content)) {
            throw CommandError("cannot read " + QuoteWord(path));
        }
        std::size_t start = 0;
        while (start < content.size()) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string line = content.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            start = end + 1;
        }
        return;
    }
    throw CommandError("unknown file action " + QuoteWord(action) + " (write, delete or read)");
}

void Session::CmdFail(Args& a, Lines& out) {
    (void)out;
    const std::string call = a.Word("CALL");
    if (call == "clear") {
        a.End();
        world.ClearFaults();
        return;
    }
    int count = -1;
    if (a.More()) count = static_cast<int>(a.Integer("N", 1, 1000000000));
    a.End();
    world.FailCall(call, count);
}

}  // namespace hsim
