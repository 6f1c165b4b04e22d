// halvorn-sim's script language: splitting lines into words, the session that runs commands
// against a stand-in host World, and the sources lines come from (files, standard input, the
// bundled demo).
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "census/Census.h"
#include "hostsim/World.h"

namespace hsim {

class Recorder;

// A message as the tool prints it: every byte that is not printable ASCII shown as \xNN, and
// cut after kMessageBytes bytes, so that no outside text can garble a terminal or flood it.
constexpr std::size_t kMessageBytes = 1000;
std::string MessageText(const std::string& text);

// A command that cannot be carried out: unknown command or vessel, missing or bad argument,
// unreadable file. The text is what follows "FILE:LINE: error: ", as MessageText shows it.
class CommandError : public std::runtime_error {
  public:
    explicit CommandError(const std::string& what) : std::runtime_error(MessageText(what)) {}
};

// Splits a line into words. Words are separated by blanks (spaces and tabs); a double quote
// starts a quoted part that may hold blanks and the escapes \" \\ \n (any other backslash stays
// as written). A single quote at the start of a word does the same, closed by a single quote
// and with the escapes \' \\ \n; elsewhere in a word it is a letter (O'Brien). Outside quotes,
// '#' starts a comment, except where it begins a word and is followed by a digit (a scan code
// such as #18). Throws CommandError for an unterminated quote.
std::vector<std::string> SplitWords(const std::string& line);
// When line is the command `name` (blanks before it aside) followed by a blank or by nothing,
// the rest of the line after that one blank, as written: no quotes, escapes or comments are
// read, and further blanks belong to the rest.
bool LiteralRest(const std::string& line, const char* name, std::string& rest);

// A text quoted for a message, written the way the script language writes it (\" \\ \n),
// with every other byte that is not printable ASCII (0x80-0xFF included) shown as \xNN. A text
// longer than `limit` bytes is cut there and marked with its length: "AAAA"... (5000 bytes).
constexpr std::size_t kQuotedBytes = 120;  // texts in error messages
std::string QuoteWord(const std::string& text, std::size_t limit = kQuotedBytes);

// The longest line a script may have, in bytes: a longer one is refused.
constexpr std::size_t kLineBytes = 65536;

// Where the lines of a script come from.
class LineSource {
  public:
    virtual ~LineSource() = default;
    // The next line without its line end; false at the end. A source may stop reading a line
    // that is longer than kLineBytes once it holds more: the session refuses it.
    virtual bool Next(std::string& line) = 0;
    // Whether a person types the lines (errors then do not end the session).
    virtual bool Interactive() const { return false; }
};

// Lines end at "\n", "\r\n" or a "\r" alone. A line longer than kLineBytes comes as its first
// kLineBytes + 1 bytes, the rest unread; a stop signal ends the line being read.
class StreamSource : public LineSource {
  public:
    explicit StreamSource(std::istream& in) : in(in) {}
    bool Next(std::string& line) override;

  private:
    std::istream& in;
};

// Exit statuses of a run.
constexpr int kStatusOk = 0;
constexpr int kStatusFailed = 1;  // an expectation did not hold
constexpr int kStatusError = 2;   // a command could not be carried out

// Runs commands against the current World and keeps the output that expectations look at.
class Session {
  public:
    explicit Session(hostsim::World& world) : world(world) {}

    // Echo every command (other than expectations and narration) before its output.
    void SetEcho(bool on) { echo = on; }
    // Checks the crew census after every command: a command that neither makes, deletes or
    // loads vessels nor enrols a member (create, delete, load, clear, answer, and the step that
    // completes an enrolment) must leave the same members with the same figures and bring
    // about no problem in the census (census::Check), and no member may stay in transit for
    // more than 120 scan chances; otherwise the command fails like an expectation.
    void SetCensusCheck(bool on) { censusCheck = on; }
    // What messages call the root folder, where they say a file was looked for ("the
    // temporary root folder /tmp/x (a copy of ...)"); "the root folder ROOT" when not set.
    void SetRootNote(const std::string& note) { rootNote = note; }
    // Called before each step of a `step` command with the steps done so far and the steps
    // asked for, so that a console can show how far it is and read its keys; returning false
    // interrupts the command as Ctrl+C does. None when empty.
    using StepProgress = std::function<bool(long long done, long long total)>;
    void SetStepProgress(StepProgress hook) { stepProgress = std::move(hook); }
    // In a session on a temporary root folder: the first file that save or file write puts
    // there brings a notice (TakeNotices) that it goes with the session, and `keep` says how
    // to keep work instead.
    void SetTemporaryRoot(const std::string& keep) { keepWork = keep; }
    // The notices for standard error since the last call (Run prints them after each
    // command's output; the live session's caller after the screen is given back).
    std::vector<std::string> TakeNotices();
    // Writes every command that runs, with its output, to the recorder (null: none). `help`
    // that the tool itself runs (for completion, the live help view) is left out.
    void SetRecorder(Recorder* r) { recorder = r; }

    // Runs every line of a source. A script stops at its first error or failed expectation;
    // an interactive session reports it and goes on. Prints "N passed, M failed" at the end
    // when the source held expectations. Returns the worst status seen.
    int Run(LineSource& source, const std::string& sourceName);

    int Passed() const { return passed; }
    int Failed() const { return failed; }

    // Runs one command given as words; its printed lines go to out. Throws CommandError.
    // Returns false when the command was an expectation that did not hold; failure then
    // holds the explanation, one line each.
    bool Execute(const std::vector<std::string>& words, std::vector<std::string>& out,
                 std::vector<std::string>& failure);

  private:
    struct Command;
    class Args;
    static const Command* FindCommand(const std::string& name);
    // "unknown command NAME", with the nearest command and `more` in a hint.
    static std::string UnknownCommand(const std::string& name, const char* more);
    // Expectations and narration: not echoed, and they keep the output expectations look at.
    static bool Quiet(const std::string& name);
    static const std::vector<Command>& Commands();
    // Execute without the recorder.
    bool ExecuteCommand(const std::vector<std::string>& words, std::vector<std::string>& out,
                        std::vector<std::string>& failure);

    // Command handlers, one per entry of the command table, each in the file of its area.
    // Each reads every argument first (throwing on bad ones), then acts.
    // --- the language (Commands.cpp)
    void CmdHelp(Args& a, std::vector<std::string>& out);
    void CmdSay(Args& a, std::vector<std::string>& out);
    // --- the world (WorldCommands.cpp)
    void CmdSeed(Args& a, std::vector<std::string>& out);
    void CmdClock(Args& a, std::vector<std::string>& out);
    void CmdSetting(Args& a, std::vector<std::string>& out);
    void CmdStep(Args& a, std::vector<std::string>& out);
    void CmdClear(Args& a, std::vector<std::string>& out);
    void CmdRestart(Args& a, std::vector<std::string>& out);
    void CmdCreate(Args& a, std::vector<std::string>& out);
    void CmdDelete(Args& a, std::vector<std::string>& out);
    void CmdLoad(Args& a, std::vector<std::string>& out);
    void CmdSave(Args& a, std::vector<std::string>& out);
    void CmdVessels(Args& a, std::vector<std::string>& out);
    void CmdFocus(Args& a, std::vector<std::string>& out);
    void CmdPlace(Args& a, std::vector<std::string>& out);
    void CmdWhere(Args& a, std::vector<std::string>& out);
    void CmdVelocity(Args& a, std::vector<std::string>& out);
    void CmdSetVelocity(Args& a, std::vector<std::string>& out);
    void CmdSpin(Args& a, std::vector<std::string>& out);
    void CmdDock(Args& a, std::vector<std::string>& out);
    void CmdUndock(Args& a, std::vector<std::string>& out);
    void CmdFail(Args& a, std::vector<std::string>& out);
    void CmdFired(Args& a, std::vector<std::string>& out);
    // --- keys and boxes (KeysAndBoxes.cpp)
    void CmdKey(Args& a, std::vector<std::string>& out);
    void CmdKeyUp(Args& a, std::vector<std::string>& out);
    void CmdBox(Args& a, std::vector<std::string>& out);
    void CmdAnswer(Args& a, std::vector<std::string>& out);
    void CmdEscape(Args& a, std::vector<std::string>& out);
    // --- inspection (Inspection.cpp)
    void CmdHud(Args& a, std::vector<std::string>& out);
    void CmdDebug(Args& a, std::vector<std::string>& out);
    void CmdCrew(Args& a, std::vector<std::string>& out);
    void CmdScenario(Args& a, std::vector<std::string>& out);
    void CmdMass(Args& a, std::vector<std::string>& out);
    void CmdPoints(Args& a, std::vector<std::string>& out);
    void CmdCaps(Args& a, std::vector<std::string>& out);
    void CmdAnim(Args& a, std::vector<std::string>& out);
    void CmdSounds(Args& a, std::vector<std::string>& out);
    void CmdHandover(Args& a, std::vector<std::string>& out);
    // --- files and expectations (FilesAndExpectations.cpp)
    void CmdFile(Args& a, std::vector<std::string>& out);
    void CmdExpect(Args& a, std::vector<std::string>& out);
    void CmdExpectContains(Args& a, std::vector<std::string>& out);
    void CmdExpectOutput(Args& a, std::vector<std::string>& out);
    void CmdFails(Args& a, std::vector<std::string>& out);
    // --- pictures (Pictures.cpp; the drawing itself in Draw.cpp and Report.cpp)
    void CmdDraw(Args& a, std::vector<std::string>& out);
    void CmdReport(Args& a, std::vector<std::string>& out);
    // --- census (Inspection.cpp)
    void CmdCensus(Args& a, std::vector<std::string>& out);

    void KeyEvent(Args& a, std::vector<std::string>& out, bool down);
    // The lines of a vessel's in-memory save.
    std::vector<std::string> SavedLines(const std::string& name);
    // Counts an expectation; when it did not hold, explains it in pendingFailure.
    void Expectation(bool held, const std::string& what, const std::string& expected);
    // Makes text the output that expectations look at.
    void SetOutput(const std::string& text);
    // Why a file of the root folder cannot be read: it names a folder, it is missing (where
    // it was looked for, and the nearest name in its folder), or it cannot be read.
    std::string UnreadableText(const std::string& path, const char* action);
    // "ACTION PATH: REASON", the reason the host gave for the latest failed file operation
    // ("permission denied", "no space left on the disk"), or "ACTION PATH" when it gave none.
    std::string FileErrorText(const std::string& path, const char* action) const;
    std::string RootNote() const;
    // A file written into the root folder: the notice of a temporary root, once a session.
    void Written(const std::string& path);

    hostsim::World& world;
    bool echo = false;
    bool censusCheck = false;
    census::Check crewCensus;       // the census across commands, while censusCheck is on
    bool enrolmentPending = false;  // an answer was given; a step may enrol its member
    bool haveOutput = false;        // some command has produced the output below
    std::string lastOutput;         // output of the latest command that is not an expectation
    std::size_t linesChecked = 0;   // lines of it that expect-output has looked at
    std::string rawLine;            // the line being run, as written (empty outside Run)
    std::string rootNote;
    StepProgress stepProgress;
    std::string keepWork;  // how to keep work, in a session on a temporary root folder
    bool toldTemporary = false;
    std::vector<std::string> notices;
    Recorder* recorder = nullptr;
    int passed = 0;
    int failed = 0;
    std::vector<std::string> pendingFailure;  // set by a failed expectation
};

// The bundled demo script (tools/demo.hsim), embedded at build time.
extern const unsigned char kDemoScript[];
extern const std::size_t kDemoScriptSize;

}  // namespace hsim
