// The command table of halvorn-sim: one entry per command, naming its handler, and the
// running of one command (help and narration live here too). A new command gets an entry in
// the table, a declaration in Script.h and its handler in the file of its area (Commands.h).
#include "tools/Commands.h"

#include <cstddef>
#include <iterator>

#include "tools/Record.h"

namespace hsim {

// Keeps every session command in one table and runs a command by looking its first word up there.
// Execute is the outer step: with a recorder set it brackets the run in Begin and End, and leaves
// the work to ExecuteCommand, which calls the entry's handler through its member pointer and
// stores what it printed as the latest output. A handler fails either by throwing or by leaving
// lines in pendingFailure, which turns the result into false. The help list and the suggestions
// for a mistyped name are built from the same table, so a new entry shows up in both.
const std::vector<Session::Command>& Session::Commands() {
    // Each entry is name, usage, summary, handler and the quiet flag. Quiet entries (say, the
    // expect commands, fails) do not have their printed lines stored as the latest output by
    // ExecuteCommand, so a say between a command and its expect leaves the checked text alone. The
    // table is static, built at the first call, so pointers into it stay good between calls.
    static const std::vector<Command> commands = {
        {"help", "help [COMMAND]", "lists the commands, or shows one", &Session::CmdHelp, false},
        {"say", "say TEXT", "prints a line of narration", &Session::CmdSay, true},
        {"seed", "seed N", "seeds the host's random numbers", &Session::CmdSeed, false},
        {"clock", "clock T", "sets the host's system time to T seconds", &Session::CmdClock, false},
        {"setting", "setting [NAME [VALUE]]",
         "sets or prints how the stand-in crew vessel class and Courier behave",
         &Session::CmdSetting, false},
        {"step", "step [N [DT]]", "runs N steps (1) of DT seconds (0.02)", &Session::CmdStep,
         false},
        {"clear", "clear", "deletes every vessel", &Session::CmdClear, false},
        {"restart", "restart",
         "starts the host anew on the same root folder, as a new process would",
         &Session::CmdRestart, false},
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
        {"draw", "draw NAME FILE.svg [top|side|front]",
         "writes an SVG drawing of the vessel and what stands around it", &Session::CmdDraw, false},
        {"report", "report FILE.html", "writes an HTML page of the world", &Session::CmdReport,
         false},
        {"census", "census [figures]",
         "prints where every crew member is, one line each; with figures, who they are too",
         &Session::CmdCensus, false},
        {"fail", "fail CALL [N] | fail CALL at N | fail clear",
         "makes a host call or file operation fail N times (until cleared without N), or at its "
         "N-th call",
         &Session::CmdFail, false},
        {"fired", "fired CALL", "prints how often the fault armed on CALL has fired",
         &Session::CmdFired, false},
        {"expect", "expect TEXT", "the latest output must equal TEXT", &Session::CmdExpect, true},
        {"expect-contains", "expect-contains TEXT", "the latest output must contain TEXT",
         &Session::CmdExpectContains, true},
        {"expect-output", "expect-output LINE",
         "the latest output's next line must be LINE, taken as printed", &Session::CmdExpectOutput,
         true},
        {"fails", "fails COMMAND ...", "the command must fail; its error becomes the output",
         &Session::CmdFails, true},
    };
    return commands;
}

// The match is exact, case included, and the first entry of that name wins. The result points into
// the static table, so callers may keep it but do not own it; null means there is no such command.
const Session::Command* Session::FindCommand(const std::string& name) {
    for (const Command& c : Commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

std::string Session::UnknownCommand(const std::string& name, const char* more) {
    // quit and exit have no entry in the table, so they are put in by hand; otherwise a slip in
    // typing them could not be matched to them.
    std::vector<std::string> names = {"quit", "exit"};
    for (const Command& c : Commands()) names.push_back(c.name);
    return "unknown command " + QuoteWord(name) + Hint(Nearest(name, names), more);
}

// An unknown name counts as not quiet, which lets Execute ask before ExecuteCommand has had the
// chance to refuse the name.
bool Session::Quiet(const std::string& name) {
    const Command* c = FindCommand(name);
    return c != nullptr && c->quiet;
}

// Returns true when the command held and false when it ran but failed, with the reasons in
// failure; errors such as an unknown command leave as exceptions. All three outcomes are the same
// with and without a recorder.
bool Session::Execute(const std::vector<std::string>& words, Lines& out, Lines& failure) {
    // The tool's own help (completion, the live help view) is no command of the session's.
    if (recorder == nullptr || words.empty() || (words[0] == "help" && rawLine.empty())) {
        return ExecuteCommand(words, out, failure);
    }
    const bool quiet = Quiet(words[0]);
    // The caller's list may already hold lines of earlier commands. With 3 lines in it and a
    // command that prints 2, before is 3 and the record gets only elements 3 and 4.
    const std::size_t before = out.size();
    // Each Begin needs its End, so End is called both after a normal return and in the handler for
    // exceptions.
    recorder->Begin();
    bool held = true;
    try {
        held = ExecuteCommand(words, out, failure);
    } catch (const std::exception& e) {
        // ExecuteCommand adds to out only after the handler has returned, so a handler that throws
        // has its lines discarded; the record shows none, just the error's message.
        const Lines none;
        recorder->End(words, none, MessageText(e.what()), true, quiet);
        // A bare throw passes on the same object, so a caller catching CommandError still gets
        // one; throwing e would cut it down to std::exception.
        throw;
    }
    const Lines printed(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    // A command that ran but did not hold is recorded with its lines, an empty error text and held
    // as false; the failure lines themselves go only to the caller.
    recorder->End(words, printed, std::string(), held, quiet);
    return held;
}

bool Session::ExecuteCommand(const std::vector<std::string>& words, Lines& out, Lines& failure) {
    // An empty command succeeds without touching out or the latest output, and the check keeps
    // words[0] below valid.
    if (words.empty()) return true;
    const Command* command = FindCommand(words[0]);
    if (command == nullptr) {
        throw CommandError(UnknownCommand(words[0], "\"help\" lists the commands"));
    }
    Args args(words, *command, world);
    // A handler that set a failure and then threw never reached the clearing further down; without
    // this line its leftover would make the next command fail.
    pendingFailure.clear();
    // The handler writes to a list of its own, so the latest output holds this command's lines
    // alone and an exception leaves the caller's list as it was.
    Lines produced;
    (this->*command->handler)(args, produced);
    // This comes before the failure check, so the lines of a failed command still become the
    // latest output. A command that prints nothing also replaces the earlier output.
    if (!command->quiet) SetOutput(Join(produced));
    out.insert(out.end(), produced.begin(), produced.end());
    if (!pendingFailure.empty()) {
        // Assigned, not appended: whatever the caller had in failure is replaced, while on success
        // it is left alone.
        failure = pendingFailure;
        pendingFailure.clear();
        return false;
    }
    return true;
}

void Session::CmdHelp(Args& a, Lines& out) {
    if (a.More()) {
        const std::string name = a.Word("COMMAND");
        a.End();
        // These two are answered before the lookup, which would report them as unknown because the
        // table does not hold them.
        if (name == "quit" || name == "exit") {
            out.push_back("quit | exit");
            out.push_back("  ends the session (so does the end of the input)");
            return;
        }
        const Command* c = FindCommand(name);
        if (c == nullptr) throw CommandError(UnknownCommand(name, ""));
        out.push_back(std::string(c->usage));
        out.push_back(std::string("  ") + c->summary);
        // The extra help is chosen by handler, not by name, so it stays with a command that is
        // renamed in the table.
        if (c->handler == &Session::CmdExpect || c->handler == &Session::CmdExpectContains ||
            c->handler == &Session::CmdExpectOutput) {
            static const char* const kExpectHelp[] = {
                "  expect and expect-contains read TEXT as words: quotes group words and are",
                "  taken away, \\\" \\\\ \\n are escapes, # starts a comment; an output of several",
                "  lines is TEXT with \\n between them.",
                "  expect-output takes the rest of its line after one blank as printed: blanks,",
                "  quotes and all. It checks the next line of the latest output, so the output",
                "  of a command pasted under it, each line after expect-output, checks line by",
                "  line (a hud line with its quotes, for one).",
            };
            out.insert(out.end(), std::begin(kExpectHelp), std::end(kExpectHelp));
        }
        if (c->handler == &Session::CmdCensus) {
            out.push_back("  NAME aboard SHIP          a member on a ship's roster");
            out.push_back("  NAME outside VESSEL       a member on EVA, as that crew vessel");
            out.push_back("  NAME in transit to SHIP   a member handed over and not yet taken in");
            out.push_back("  nobody                    when the world holds no crew");
            out.push_back(
                "  with figures, a member in transit's line names the transfer vessel too,");
            out.push_back("  \"NAME in transit to SHIP by VESSEL\", and every line ends in");
            out.push_back(
                "  \": function F, age A, pulse P, weight W\" (F \"-\" for none, \"?\" for what");
            out.push_back("  cannot be read)");
        }
        if (c->handler == &Session::CmdDock || c->handler == &Session::CmdUndock ||
            c->handler == &Session::CmdKey || c->handler == &Session::CmdKeyUp) {
            // The host counts from 0, the ship's user from 1: say which is which.
            out.push_back("  Docking ports and roster slots count from 0, airlocks from 1: port i");
            // For example, port 4 is airlock 5. The port and airlock counts in this text are
            // written out by hand and follow no constant.
            out.push_back("  is airlock i + 1. Shift+1 and Shift+2 select the airlock, and the");
            out.push_back("  ship says \"Active dock number changed to: 1\" for airlock 1, the");
            out.push_back("  one at port 0. A Halvorn has ports 0 to 23, airlocks 1 to 24.");
        }
        if (c->handler == &Session::CmdFail || c->handler == &Session::CmdFired) {
            // fired takes the same CALL names as fail, so both show the one list.
            const Lines calls = FailHelp();
            out.insert(out.end(), calls.begin(), calls.end());
        }
        // Without this return the help for one command would run on into the whole table.
        return;
    }
    a.End();
    for (const Command& c : Commands()) {
        std::string line = c.usage;
        // Summaries start after 40 characters where the usage leaves room: "step [N [DT]]" has 13
        // and gets 27 blanks. A usage of 40 or more gets a single blank, so the file command's 56
        // characters push its summary out of the column but never touch it.
        if (line.size() < 40)
            line.resize(40, ' ');
        else
            line += ' ';
        out.push_back(line + c.summary);
    }
    // Padded by hand to the same column, so a change of the width above has to be made here too.
    out.push_back("quit | exit                             ends the session");
}

// Splits the text at its newlines so that each element of out is one printed line: "a\nb" gives
// "a" and "b", and an empty text gives one empty line.
void Session::CmdSay(Args& a, Lines& out) {
    const std::string text = a.Rest("TEXT");
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        // After a newline at the very end start equals the text's length, which substr still
        // accepts; "a\n" therefore prints "a" and an empty line.
        start = end + 1;
    }
}

}  // namespace hsim
