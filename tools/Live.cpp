// The live session (see Live.h). Built only where ncurses is found.
#include "tools/Live.h"

#include <iostream>

#if defined(HALVORN_SIM_LIVE)
#include <curses.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tools/Commands.h"
#include "tools/LineEditor.h"
#include "tools/Platform.h"
#include "tools/Scene.h"
#include "tools/Signals.h"
#endif

namespace hsim {

#if !defined(HALVORN_SIM_LIVE)

// Runs the full-screen console on the world, or reports that the build has none. RunLive fills the
// world and opens the history before Live::Run takes the terminal. Each pass of Run draws, waits
// briefly for a key, acts on it and steps the simulation by the real time that passed. A key goes
// to the help view if open, else to the ':' line, else to the input box; with none of them open it
// controls the console or goes to the focused vessel. The ':' line and the box share the buffer
// typed, which is cleared on leaving either.
bool HaveLiveSession() {
    return false;
}

int RunLive(hostsim::World& world, Session& session, const std::string& scenario,
            const char* rootNote, EditedSource::Names commands) {
    (void)commands;
    (void)world;
    (void)session;
    (void)scenario;
    (void)rootNote;
    std::cerr << "halvorn-sim: error: this build has no live session (it needs ncurses, "
                 "which the build did not find)"
              << std::endl;
    return kStatusError;
}

#else

bool HaveLiveSession() {
    return true;
}

namespace {

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;
constexpr int kFrameMs = 50;           // one look at the keys and the clock
constexpr double kStepSeconds = 0.02;  // simulated time of one host step
constexpr int kMaxStepsPerFrame = 400;
constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};
constexpr int kNormalSpeed = 2;  // index of 1x
constexpr std::size_t kMessagesKept = 8;
constexpr int kStatusRows = 3;  // the status line wraps onto further rows
constexpr int kKeyTab = '\t';
constexpr int kKeyEscape = 27;
constexpr int kKeyCtrlC = 3;
constexpr int kKeyCtrlU = 21;
constexpr int kEscapeDelayMs = 25;        // Esc alone, not the start of a key's sequence
constexpr std::size_t kTypedLimit = 400;  // characters of the ':' line or an answer
// The crew system's input boxes take answers of 2 to 38 characters; the console says so
// when the vessel refuses one of another length.
constexpr std::size_t kAnswerMin = 2;
constexpr std::size_t kAnswerMax = 38;
// A command that runs longer than this shows its progress, redrawn as often (ms).
constexpr int kProgressAfterMs = 200;
constexpr int kProgressEveryMs = 100;

// The keys line, the long form where it fits; both end with the help and quit keys, and the
// short one fits 80 columns.
constexpr const char* kKeysLong =
    "keys: 1 2 e s k m, ! @ = Shift+1/2, w/s/a/d/r/f walk | Tab focus | + - speed | "
    "space pause | : command | ? help | q quit";
constexpr const char* kKeysShort =
    "1 2 e s k m ! @ | Tab focus | +- speed | space pause | : cmd | ? help | q quit";

// What the help view shows above the command list.
constexpr const char* kKeyHelp[] = {
    "Keys of the live session (they go to the vessel that has the focus):",
    "  1 2              previous / next crew member",
    "  ! @ (or \")       Shift+1 / Shift+2: previous / next airlock",
    "  e                EVA, or transfer to a ship docked at the selected airlock",
    "  s                head count",
    "  k                start or stop the habitat wheel",
    "  m                enrol a new member: name, age and function, one box each",
    "  w s a d r f      walk the focused crew vessel 1 m (capitals: 0.1 m)",
    "  other letters and digits go to the focused vessel too; capitals with Shift",
    "",
    "Keys of the console:",
    "  Tab              move the focus to the next vessel",
    "  + -              faster / slower (0.25x to 16x)",
    "  space            pause",
    "  :                a halvorn-sim command: Enter runs it, Up/Down recall",
    "                   earlier ones, Tab completes, Esc drops the line",
    "  ?                this help: Up/Down, PgUp/PgDn, Home/End scroll it,",
    "                   q or Esc closes it",
    "  q, Ctrl+C        quit, giving the terminal back",
    "  Ctrl+C while a long :step runs interrupts it; the console goes on",
    "",
    "In an input box (M): type the answer, Enter answers, Esc closes the box.",
    "An answer takes 2 to 38 characters: type a one-digit age as 07.",
    "",
    "A command's output longer than the message lines opens here too.",
    "",
};

// The terminal in curses mode for the life of this object, given back on every way out.
class Screen {
  public:
    Screen() {
        // This comes first, because the calls below act on the screen it sets up.
        initscr();
        raw();  // Ctrl+C arrives as a key and quits cleanly
        noecho();
        // Arrow and paging keys then arrive as single KEY_ codes. Without it their sequences would
        // start with a plain Esc, which closes views and drops lines here.
        keypad(stdscr, TRUE);
        // getch gives up after one frame and returns ERR, so the simulation goes on while no key
        // is pressed.
        timeout(kFrameMs);
        set_escdelay(kEscapeDelayMs);
        curs_set(0);
    }
    ~Screen() {
        curs_set(1);
        endwin();
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
};

// A text as the screen shows it: control characters and bytes from 0x80 as '?'.
std::string Printable(const std::string& text) {
    // One byte gives one shown character, so lengths measured on the text stay true for its shown
    // form; a character of several bytes becomes several '?'. A newline or an escape in a vessel's
    // text cannot move the cursor this way.
    std::string shown;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u == 0x7f || u >= 0x80) ? '?' : c;
    }
    return shown;
}

// A line cut to the screen's width.
void Line(int row, const std::string& text, int width) {
    // Rows outside the screen are dropped, so a caller may count past the bottom.
    if (row < 0 || row >= LINES) return;
    const std::string shown = Printable(text).substr(0, static_cast<std::size_t>(width));
    mvaddstr(row, 0, shown.c_str());
    clrtoeol();
}

// A text broken into rows of `width` characters, at most `rows` of them, continuation rows
// indented by `indent`; the last row ends in "..." when text is left over.
std::vector<std::string> Wrap(const std::string& text, int width, int rows, int indent) {
    // With width 10 and indent 2, "hello world foo" becomes "hello", "  world" and "  foo"; with
    // rows 2 the second row becomes "  world..." instead. rows must be at least 1, since the code
    // after the loop edits the last row.
    std::vector<std::string> out;
    const std::string shown = Printable(text);
    const std::size_t w = static_cast<std::size_t>(std::max(width, 4));
    // The indent is held to half the width, so that a continuation row has room for text and the
    // loop moves forward.
    const std::string pad(std::min(static_cast<std::size_t>(std::max(indent, 0)), w / 2), ' ');
    std::size_t at = 0;
    while (static_cast<int>(out.size()) < rows) {
        const std::string lead = out.empty() ? std::string() : pad;
        const std::size_t room = w - lead.size();  // at least w / 2
        if (shown.size() - at <= room) {
            out.push_back(lead + shown.substr(at));
            return out;
        }
        // Break at the last blank that fits, else in the middle of a word.
        std::size_t cut = shown.rfind(' ', at + room);
        // The search starts one past the last character that fits, so a word that ends exactly at
        // the edge stays whole. A cut at or before the start would give an empty row and no
        // progress, hence the break within the word.
        if (cut == std::string::npos || cut <= at) cut = at + room;
        out.push_back(lead + shown.substr(at, cut - at));
        at = cut;
        while (at < shown.size() && shown[at] == ' ') ++at;
        // Blanks at the end do not count as text left over, so they cause no "...".
        if (at >= shown.size()) return out;
    }
    std::string& last = out.back();
    // The row gives up characters only as far as the three dots need to stay within the width.
    last = last.substr(0, std::min(last.size(), w - 3)) + "...";
    return out;
}

// The rows of a message or a help line: continuation rows start under its text (two columns
// in from its own indentation).
std::vector<std::string> WrapMessage(const std::string& text, int width, int rows) {
    const std::size_t lead = std::min<std::size_t>(text.find_first_not_of(' '), 20);
    const int indent = lead == std::string::npos ? 2 : static_cast<int>(lead) + 2;
    return Wrap(text, width, rows, indent);
}

class Live {
  public:
    Live(hostsim::World& world, Session& session, EditedSource::Names commands)
        : world(world), session(session), commands(std::move(commands)) {}
    int Run();
    // The notices that commands brought (a file saved into a temporary root folder).
    const std::vector<std::string>& Notices() const { return notices; }

  private:
    void Advance(double realSeconds);
    void Draw();
    void DrawHelp();
    std::vector<std::string> HelpView() const;  // the help's lines wrapped to the screen
    void OnKey(int ch);
    void OnHelpKey(int ch);
    void OnPromptKey(int ch);
    void OnBoxKey(int ch);
    void Complete();
    void SendKey(const std::string& key, unsigned modifiers);
    void RunCommand(const std::string& line);
    // Between the steps of a long command: shows how far it is and reads Ctrl+C (false: stop).
    bool StepProgress(long long done, long long total);
    void ShowHelp(const std::string& title, const std::vector<std::string>& lines);
    void Message(const std::string& text);
    int MessageRows() const { return LINES >= 40 ? 6 : 4; }
    int HelpRows() const { return LINES - 2; }
    std::string SceneShip() const;  // the ship whose airlock and roster are shown
    void CycleFocus();

    hostsim::World& world;
    Session& session;
    EditedSource::Names commands;
    int speed = kNormalSpeed;
    // The command running now: when its progress shows next, and what the prompt row says.
    std::chrono::steady_clock::time_point progressAt;
    std::string progress;
    bool commandRan = false;  // the time it took is not the simulation's to catch up
    bool paused = false;
    bool quit = false;
    bool prompting = false;  // the ':' line is open
    std::string typed;       // the ':' line or the input box's text
    std::deque<std::string> messages;
    std::vector<std::string> notices;  // for standard error, after the screen is given back
    double pending = 0.0;              // simulated seconds still to run
    // The ':' line's history, the entry shown (history.size() for the line being typed), and
    // that line, kept while earlier entries are shown.
    std::vector<std::string> history;
    std::size_t historyAt = 0;
    std::string draft;
    // The help view: open when it has lines; the first line shown.
    std::string helpTitle;
    std::vector<std::string> helpLines;
    int helpTop = 0;
    // The first roster slot shown: it moves only as far as keeps the selection in view.
    int rosterTop = 0;
    // The wheel's rate, from its animation state between frames.
    std::string wheelShip;
    double wheelState = 0.0;
    // A negative time means that no sample has been taken yet.
    double wheelTime = -1.0;
    double wheelRpm = 0.0;
};

void Live::Message(const std::string& text) {
    messages.push_back(text);
    while (messages.size() > kMessagesKept) messages.pop_front();
}

// A ship is a vessel with a child point whose id is "UMmu". The focused vessel wins if it is one,
// even when another was noted earlier in the loop. Without a focus the first ship is taken,
// otherwise the one nearest to the focus. The name is empty when there is no ship or none can be
// located.
std::string Live::SceneShip() const {
    const hostsim::VesselRecord* focus = world.Focus();
    const hostsim::VesselRecord* best = nullptr;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        bool ship = false;
        for (const auto& p : v->childPoints) ship = ship || (p && p->id == "UMmu");
        if (!ship) continue;
        if (v == focus) return v->name;
        if (focus == nullptr) return v->name;
        VECTOR3 d{};
        // A ship that cannot be located is passed over. Its distance would otherwise be worked out
        // from the zeros in d and could make it the nearest.
        if (!world.Where(focus->name, d, v->name)) continue;
        const double dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (best == nullptr || dist < bestDistance) {
            best = v;
            bestDistance = dist;
        }
    }
    return best != nullptr ? best->name : std::string();
}

void Live::CycleFocus() {
    const std::size_t n = world.VesselCount();
    if (n == 0) return;
    // The first vessel is the choice when nothing has the focus; the modulo leads from the last
    // vessel back to the first.
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (world.VesselAt(i) == world.Focus()) next = (i + 1) % n;
    }
    (void)world.SetFocus(world.VesselAt(next));
}

void Live::Advance(double realSeconds) {
    if (paused || !std::isfinite(realSeconds) || realSeconds <= 0) return;
    // At 0.25x a 50 ms frame adds 0.0125 s, less than one step: the first frame runs nothing, the
    // second reaches 0.025 s, runs one step and carries 0.005 s over.
    pending += realSeconds * kSpeeds[speed];
    int steps = 0;
    while (pending >= kStepSeconds && steps < kMaxStepsPerFrame) {
        world.Step(kStepSeconds);
        pending -= kStepSeconds;
        ++steps;
    }
    // If the backlog were kept, it would grow from frame to frame and go on running after the
    // speed was lowered.
    if (steps == kMaxStepsPerFrame) pending = 0.0;  // too fast for this machine: drop behind
    // The observer looks once after the whole batch, not after each step, and not at all when no
    // step ran.
    if (steps > 0) TheObserver().Look(world);
}

void Live::SendKey(const std::string& key, unsigned modifiers) {
    const hostsim::VesselRecord* focus = world.Focus();
    if (focus == nullptr) {
        Message("no vessel has the focus");
        return;
    }
    const int code = hostsim::KeyCodeFromName(key);
    if (code < 0) return;
    // The name is copied because handling the key may remove the vessel, and its record with it.
    // For the same reason the vessel is looked up again before the key is released.
    const std::string name = focus->name;
    (void)world.KeyDown(name, static_cast<DWORD>(code), modifiers);  // consumed or not
    if (world.Find(name) != nullptr) (void)world.KeyUp(name, static_cast<DWORD>(code), modifiers);
    TheObserver().Look(world);
}

void Live::ShowHelp(const std::string& title, const std::vector<std::string>& lines) {
    helpTitle = title;
    helpLines = lines;
    // Having lines is what marks the view as open, so an empty output needs a line to be shown at
    // all.
    if (helpLines.empty()) helpLines.push_back("(nothing)");
    helpTop = 0;
}

bool Live::StepProgress(long long done, long long total) {
    const auto now = std::chrono::steady_clock::now();
    if (now < progressAt) return true;
    progressAt = now + std::chrono::milliseconds(kProgressEveryMs);
    // The keys typed meanwhile: Ctrl+C interrupts, the others are dropped (they were meant for
    // a console that did not answer).
    bool interrupt = false;
    timeout(0);
    for (int ch = getch(); ch != ERR; ch = getch()) interrupt = interrupt || ch == kKeyCtrlC;
    timeout(kFrameMs);
    if (interrupt) return false;
    const long long percent = total > 0 ? done * 100 / total : 100;
    progress = "step " + std::to_string(done) + " of " + std::to_string(total) + " (" +
               std::to_string(percent) + "%, time " + Fixed(world.SimTime(), 1) +
               " s) | Ctrl+C interrupts";
    Draw();
    return true;
}

void Live::RunCommand(const std::string& line) {
    std::vector<std::string> out;
    std::vector<std::string> failure;
    RememberLine(line);
    history = HistoryLines();
    commandRan = true;
    progressAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProgressAfterMs);
    try {
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty()) return;
        if (words.size() == 1 && (words[0] == "quit" || words[0] == "exit")) {
            quit = true;
            return;
        }
        const bool held = session.Execute(words, out, failure);
        if (!held) out.insert(out.end(), failure.begin(), failure.end());
    } catch (const std::exception& e) {
        out.push_back(std::string("error: ") + e.what());
    }
    progress.clear();
    TheObserver().Look(world);
    // The notice of a temporary root folder (the first file a save writes there): shown with
    // the output now, and on standard error again once the screen is given back.
    for (const std::string& note : session.TakeNotices()) {
        out.push_back(note);
        notices.push_back(note);
    }
    Message(": " + line);
    // What does not fit into the message lines, wrapped at the screen's width, opens in the
    // scrolling view.
    std::size_t rows = WrapMessage(": " + line, COLS, 1000).size();
    for (const std::string& l : out) rows += WrapMessage("  " + l, COLS, 1000).size();
    if (static_cast<int>(rows) > MessageRows()) {
        ShowHelp("output of :" + line, out);
        Message("  (" + std::to_string(out.size()) + " lines, shown in full)");
        return;
    }
    for (const std::string& l : out) Message("  " + l);
}

void Live::Complete() {
    // The word being completed starts after the last blank, or at 0 when there is none. After a
    // trailing blank it is empty, and the whole list of names is offered.
    const std::size_t wordStart =
        typed.find_last_of(" \t") == std::string::npos ? 0 : typed.find_last_of(" \t") + 1;
    const std::string before = typed.substr(0, wordStart);
    const std::string word = typed.substr(wordStart);
    const std::vector<std::string> found =
        CompletionCandidates(before, word, commands, [this]() { return world.VesselNames(); });
    if (found.empty()) return;
    if (found.size() == 1) {
        typed = before + found[0] + " ";
        return;
    }
    // Several: as far as they agree, and the choices in the message lines.
    std::string common = found[0];
    // common shrinks to what the candidates share: "dock1" and "dock2" leave "dock". Since the
    // candidates begin with the typed word, the result is never shorter than that word.
    for (const std::string& f : found) {
        std::size_t n = 0;
        while (n < common.size() && n < f.size() && common[n] == f[n]) ++n;
        common.resize(n);
    }
    typed = before + common;
    std::string choices;
    for (const std::string& f : found) choices += (choices.empty() ? "" : " ") + f;
    Message("  Tab: " + choices);
}

void Live::OnPromptKey(int ch) {
    if (ch == kKeyEscape) {
        prompting = false;
        typed.clear();
    } else if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) {
        prompting = false;
        // The line is copied first, because typed has to be empty by the time the command runs: a
        // box that the command opens uses the same buffer.
        const std::string line = typed;
        typed.clear();
        RunCommand(line);
    } else if (ch == KEY_UP) {
        // The draft is saved only on leaving the newest position; saving it on later presses would
        // overwrite it with a recalled entry. At the oldest entry Up changes nothing.
        if (historyAt == history.size()) draft = typed;
        if (historyAt > 0) typed = history[--historyAt];
    } else if (ch == KEY_DOWN) {
        if (historyAt < history.size()) ++historyAt;
        typed = historyAt < history.size() ? history[historyAt] : draft;
    } else if (ch == kKeyTab) {
        Complete();
    } else if (ch == kKeyCtrlU) {
        typed.clear();
    } else if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
        // Terminals differ in what the backspace key sends: the KEY_ code, 127 or 8.
        if (!typed.empty()) typed.pop_back();
    } else if (ch >= 0x20 && ch < 0x7f && typed.size() < kTypedLimit) {
        typed += static_cast<char>(ch);
    }
}

void Live::OnBoxKey(int ch) {
    if (ch == kKeyEscape) {
        (void)world.EscapeBox();
        typed.clear();
    } else if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) {
        // The world decides, and the length is used afterwards to explain a refusal. An accepted
        // answer is reported as accepted whatever its length.
        const hostsim::BoxAnswer a = world.AnswerBox(typed);
        // An answer of 25 characters or more is cut to 21 and three dots, 24 in all, to keep the
        // message short.
        const std::string quoted = typed.size() > 24 ? typed.substr(0, 21) + "..." : typed;
        std::string said = "answer \"" + quoted + "\": ";
        if (a == hostsim::BoxAnswer::kAccepted) {
            said += "accepted";
        } else if (typed.size() < kAnswerMin) {
            said += "refused, too short (2 to 38 characters)";
            const bool digit = typed.size() == 1 && typed[0] >= '0' && typed[0] <= '9';
            // A lone "7" gets the hint ": type 07", which meets the minimum of two characters.
            if (digit) said += ": type 0" + typed;
        } else if (typed.size() > kAnswerMax) {
            said +=
                "refused, too long (" + std::to_string(typed.size()) + " of 2 to 38 characters)";
        } else {
            said += "refused by the vessel";
        }
        Message(said);
        // The text is dropped after a refusal too, so the next try starts from an empty line.
        typed.clear();
        TheObserver().Look(world);
    } else if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
        if (!typed.empty()) typed.pop_back();
    } else if (ch >= 0x20 && ch < 0x7f && typed.size() < kTypedLimit) {
        typed += static_cast<char>(ch);
    }
}

std::vector<std::string> Live::HelpView() const {
    std::vector<std::string> rows;
    for (const std::string& line : helpLines) {
        for (const std::string& r : WrapMessage(line, COLS, 1000)) rows.push_back(r);
    }
    return rows;
}

void Live::OnHelpKey(int ch) {
    // A page is one row less than the view, so that one row stays in sight for orientation: with
    // 24 screen rows, 22 are shown and a page moves by 21.
    const int page = std::max(1, HelpRows() - 1);
    // The lines are wrapped anew for the key, since the number of rows depends on the current
    // width of the screen.
    const int last = std::max(0, static_cast<int>(HelpView().size()) - HelpRows());
    switch (ch) {
        case 'q':
        case '?':
        case kKeyEscape:
            // Dropping the lines closes the view, because OnKey and Draw test for them.
            helpLines.clear();
            return;
        case KEY_UP:
        case 'k':
            --helpTop;
            break;
        case KEY_DOWN:
        case 'j':
        case '\n':
        case '\r':
        case KEY_ENTER:
            ++helpTop;
            break;
        case KEY_PPAGE:
        case 'b':
            helpTop -= page;
            break;
        case KEY_NPAGE:
        case ' ':
            helpTop += page;
            break;
        case KEY_HOME:
        case 'g':
            helpTop = 0;
            break;
        case KEY_END:
        case 'G':
            helpTop = last;
            break;
        default:
            return;
    }
    // The cases above move without looking at the ends; this one clamp keeps them within the text.
    // A text shorter than the view stays at 0.
    helpTop = std::max(0, std::min(helpTop, last));
}

void Live::OnKey(int ch) {
    // This test comes before the views, so Ctrl+C quits from the help, the ':' line and an input
    // box alike.
    if (ch == kKeyCtrlC) {
        quit = true;
        return;
    }
    if (COLS < kMinColumns || LINES < kMinRows) {
        quit = ch == 'q';  // nothing else can be seen to act on
        return;
    }
    // The order matters and Draw follows the same one. The ':' line comes before the box, so a
    // command can be finished although a box has opened meanwhile, and the keys go to the line
    // that is visible.
    if (!helpLines.empty()) return OnHelpKey(ch);
    if (prompting) return OnPromptKey(ch);
    if (world.BoxOpen()) return OnBoxKey(ch);
    switch (ch) {
        case 'q':
            quit = true;
            return;
        case kKeyTab:
            CycleFocus();
            return;
        case ':':
            prompting = true;
            typed.clear();
            // The history is read afresh on each opening, and the position starts one past the
            // last entry, which stands for the line being typed.
            history = HistoryLines();
            historyAt = history.size();
            return;
        case '?': {
            // The fixed list of keys comes first and the output of the session's own help command
            // follows, so a new command appears here without a change.
            std::vector<std::string> lines(std::begin(kKeyHelp), std::end(kKeyHelp));
            std::vector<std::string> out;
            std::vector<std::string> failure;
            try {
                (void)session.Execute({"help"}, out, failure);
            } catch (const std::exception& e) {
                out.push_back(std::string("error: ") + e.what());
            }
            lines.push_back("Commands for ':' (\":help COMMAND\" shows one in full):");
            for (const std::string& l : out) lines.push_back("  " + l);
            ShowHelp("help", lines);
            return;
        }
        case '+':
            // The speed stops at both ends of kSpeeds, which keeps it a valid index for Advance
            // and Draw.
            speed = std::min(speed + 1, static_cast<int>(std::size(kSpeeds)) - 1);
            return;
        case '-':
            speed = std::max(speed - 1, 0);
            return;
        case ' ':
            paused = !paused;
            return;
        case '!':
            // The terminal sends just the shifted character, so it is turned back into the digit
            // key with the Shift modifier for the vessel.
            SendKey("1", hostsim::kModShift);
            return;  // Shift+1
        case '@':
        case '"':
            SendKey("2", hostsim::kModShift);
            return;  // Shift+2 (US and UK layouts)
        default:
            break;
    }
    // The console's own keys have returned above, so a lower-case q does not reach a vessel from
    // here, while a capital Q goes out as q with Shift.
    if (ch >= '0' && ch <= '9') return SendKey(std::string(1, static_cast<char>(ch)), 0);
    if (ch >= 'a' && ch <= 'z') return SendKey(std::string(1, static_cast<char>(ch)), 0);
    if (ch >= 'A' && ch <= 'Z') {
        return SendKey(std::string(1, static_cast<char>(ch)), hostsim::kModShift);
    }
}

void Live::DrawHelp() {
    const std::vector<std::string> view = HelpView();
    const int rows = HelpRows();
    const int total = static_cast<int>(view.size());
    // The position is clamped again when drawing, because a change of the window size alters the
    // wrapping without passing through OnHelpKey.
    helpTop = std::max(0, std::min(helpTop, total - rows));
    const int first = helpTop + 1;
    const int lastShown = std::min(total, helpTop + rows);
    Line(0,
         "halvorn-sim live | " + helpTitle + " | lines " + std::to_string(first) + "-" +
             std::to_string(lastShown) + " of " + std::to_string(total),
         COLS);
    for (int r = 0; r < rows; ++r) {
        const int i = helpTop + r;
        // Rows past the end of the text are written empty.
        Line(1 + r, i < total ? view[static_cast<std::size_t>(i)] : std::string(), COLS);
    }
    Line(LINES - 1,
         COLS >= 100 ? "Up/Down (j/k) line | PgUp/PgDn (b/space) page | Home/End (g/G) | "
                       "q, Esc or ? closes the help | Ctrl+C quits"
                     : "Up/Down line | PgUp/PgDn page | Home/End | q or Esc closes | Ctrl+C quits",
         COLS);
}

void Live::Draw() {
    erase();
    const int width = COLS;
    if (COLS < kMinColumns || LINES < kMinRows) {
        // Wrapped at whatever width there is, as far as there are rows.
        int row = 0;
        for (const std::string& text :
             {"The terminal is too small for the live session: " + std::to_string(COLS) + "x" +
                  std::to_string(LINES) + ", it needs " + std::to_string(kMinColumns) + "x" +
                  std::to_string(kMinRows) + ".",
              std::string("Enlarge the window, or press q to quit.")}) {
            if (row >= LINES) break;
            for (const std::string& l : Wrap(text, width, LINES - row, 2)) Line(row++, l, width);
        }
        refresh();
        return;
    }
    if (!helpLines.empty()) {
        DrawHelp();
        refresh();
        return;
    }
    const hostsim::VesselRecord* focus = world.Focus();
    const std::string focusName = focus != nullptr ? focus->name : std::string("none");
    int row = 0;
    Line(row++,
         "halvorn-sim live | focus " + focusName + " | time " + Fixed(world.SimTime(), 1) +
             " s | speed x" + Fixed(kSpeeds[speed], 2) + (paused ? " | PAUSED" : ""),
         width);
    std::string status;
    if (focus != nullptr) {
        for (const hostsim::HudText& t : world.DrawHud(focus->name)) {
            if (!status.empty()) status += " | ";
            status += t.text;
        }
    }
    // The status rows stay reserved, so that the screen does not jump as messages change.
    const int statusRow = row;
    for (const std::string& l : Wrap("status: " + status, width, kStatusRows, 8)) {
        Line(row++, l, width);
    }
    row = statusRow + kStatusRows;
    Line(row++, "debug:  " + world.DebugLine(), width);

    // Bottom up: the keys, the prompt or box line, the messages.
    const int messageRows = MessageRows();
    const int bottom = LINES - 2 - messageRows;  // the first message row
    const std::string shipName = SceneShip();
    ShipScene scene;
    if (!shipName.empty() && GatherScene(world, shipName, scene)) {
        // The wheel's rate from its animation state between looks (turns per second).
        const hostsim::VesselRecord* ship = world.Find(shipName);
        if (ship != nullptr && !ship->caps.animations.empty() && ship->caps.animations[0]) {
            const double state = ship->caps.animations[0]->state;
            const double now = world.SimTime();
            if (wheelShip == shipName && wheelTime >= 0 && now > wheelTime + 0.2) {
                double delta = state - wheelState;
                delta -= std::floor(delta + 0.5);  // the state wraps at 1: one turn
                wheelRpm = delta / (now - wheelTime) * 60.0;
                wheelState = state;
                wheelTime = now;
            } else if (wheelShip != shipName || wheelTime < 0 || now < wheelTime) {
                wheelShip = shipName;
                wheelState = state;
                wheelTime = now;
                wheelRpm = 0.0;
            }
        }
        Line(row++,
             shipName + ": airlock " +
                 (scene.hasBox ? std::to_string(scene.selectedAirlock) : std::string("-")) +
                 ", door " + (scene.doorOpen ? "open" : "closed") + ", free seats " +
                 std::to_string(scene.freeSeats) + " | wheel " + Fixed(wheelRpm, 2) + " rpm",
             width);
        // The rows between here and the messages: two headings, the roster and the vessels
        // nearby. Each gets what it needs when both fit; else the vessels nearby a third.
        const int free = std::max(2, bottom - row - 2);
        const int rosterCount = static_cast<int>(scene.roster.size());
        const int nearbyCount = static_cast<int>(scene.nearby.size());
        const int rosterWant = std::max(1, rosterCount);
        const int nearbyWant = std::max(1, nearbyCount);
        int nearbyRows = nearbyWant;
        int rosterRows = rosterWant;
        if (rosterWant + nearbyWant > free) {
            nearbyRows = std::min(nearbyWant, std::max(1, free / 3));
            rosterRows = std::min(rosterWant, free - nearbyRows);
            nearbyRows = std::min(nearbyWant, free - rosterRows);
        }
        // The roster scrolls with the selection.
        const int selected = scene.selectedSlot;
        if (selected >= 0 && selected < rosterCount) {
            if (selected < rosterTop) rosterTop = selected;
            if (selected >= rosterTop + rosterRows) rosterTop = selected - rosterRows + 1;
        }
        rosterTop = std::max(0, std::min(rosterTop, rosterCount - rosterRows));
        std::string heading = "roster (" + std::to_string(rosterCount) + " aboard";
        if (rosterCount > rosterRows) {
            heading += ", slots " + std::to_string(rosterTop) + "-" +
                       std::to_string(rosterTop + rosterRows - 1) + " shown, 1 and 2 scroll";
        }
        Line(row++, heading + "):", width);
        for (int i = rosterTop; i < rosterTop + rosterRows && i < rosterCount; ++i) {
            const RosterRow& r = scene.roster[static_cast<std::size_t>(i)];
            Line(row++,
                 std::string(i == selected ? " > " : "   ") +
                     (rosterCount > 10 ? Fmt("%2d", i) : std::to_string(i)) + " " +
                     (r.function.empty() ? "" : r.function + " ") + r.name + ", age " +
                     std::to_string(r.age),
                 width);
        }
        if (rosterCount == 0) Line(row++, "   (nobody aboard)", width);
        std::string near = "nearby (";
        if (nearbyCount > nearbyRows) {
            near +=
                std::to_string(nearbyRows) + " nearest of " + std::to_string(nearbyCount) + "; ";
        }
        Line(row++, near + "to the airlock box; a docked ship from its port):", width);
        for (int i = 0; i < nearbyRows && i < nearbyCount; ++i) {
            const NearbyVessel& n = scene.nearby[static_cast<std::size_t>(i)];
            Line(row++,
                 "   " + n.label + "  " +
                     (n.boxDistance >= 0 ? Fixed(n.boxDistance, 1) + " m" : "-"),
                 width);
        }
        if (nearbyCount == 0) Line(row++, "   (none)", width);
    } else {
        Line(row++, "no ship with a crew system in the world", width);
    }

    // An open box whose title and answer do not share a row takes the last message row.
    const std::string boxTitle = world.BoxOpen() ? world.BoxTitle() + ": " : std::string();
    const std::string answer = typed + "_   (Enter answers, Esc closes)";
    const bool boxTwoRows =
        !prompting && world.BoxOpen() && static_cast<int>(boxTitle.size() + answer.size()) > width;
    // The newest messages, wrapped at the screen's width, as many rows as there are: a
    // message too long for all of them shows its start and "...".
    const int shownRows = messageRows - (boxTwoRows ? 1 : 0);
    std::deque<std::string> rows;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const int room = shownRows - static_cast<int>(rows.size());
        if (room <= 0) break;
        const std::vector<std::string> wrapped = WrapMessage(*it, width, 1000);
        if (static_cast<int>(wrapped.size()) > room) {
            if (rows.empty()) {
                for (const std::string& r : WrapMessage(*it, width, room)) rows.push_back(r);
            }
            break;
        }
        rows.insert(rows.begin(), wrapped.begin(), wrapped.end());
    }
    int m = bottom;
    for (const std::string& r : rows) Line(m++, r, width);
    if (!progress.empty()) {
        Line(LINES - 2, progress, width);
    } else if (prompting) {
        // The end of a long line stays in view.
        const std::string shown = ":" + typed + "_";
        const std::size_t w = static_cast<std::size_t>(width);
        Line(LINES - 2, shown.size() > w ? shown.substr(shown.size() - w) : shown, width);
    } else if (boxTwoRows) {
        Line(LINES - 3, boxTitle, width);
        Line(LINES - 2, "> " + answer, width);
    } else if (world.BoxOpen()) {
        Line(LINES - 2, boxTitle + answer, width);
    } else {
        Line(LINES - 2, "", width);
    }
    Line(LINES - 1, width >= static_cast<int>(std::strlen(kKeysLong)) ? kKeysLong : kKeysShort,
         width);
    refresh();
}

int Live::Run() {
    Screen screen;
    auto last = std::chrono::steady_clock::now();
    // The session shows a long step's progress here while the console runs, and only then.
    struct ProgressHook {
        Session& session;
        ProgressHook(Session& s, Live& live) : session(s) {
            session.SetStepProgress([&live](long long done, long long total) {
                return live.StepProgress(done, total);
            });
        }
        ~ProgressHook() { session.SetStepProgress(nullptr); }
        ProgressHook(const ProgressHook&) = delete;
        ProgressHook& operator=(const ProgressHook&) = delete;
    } hook(session, *this);
    while (!quit && StopSignal() == 0) {
        Draw();
        const int ch = getch();  // waits at most one frame
        if (ch != ERR && ch != KEY_RESIZE) OnKey(ch);
        const auto now = std::chrono::steady_clock::now();
        // The time a command took is not made up for by running steps after it.
        const double real = commandRan ? 0.0 : std::chrono::duration<double>(now - last).count();
        commandRan = false;
        last = now;
        if (COLS >= kMinColumns && LINES >= kMinRows) Advance(real);
    }
    return kStatusOk;
}

}  // namespace

int RunLive(hostsim::World& world, Session& session, const std::string& scenario,
            const char* rootNote, EditedSource::Names commands) {
    std::vector<std::string> out;
    std::vector<std::string> failure;
    try {
        if (!scenario.empty()) {
            (void)session.Execute({"load", scenario}, out, failure);
        } else if (world.VesselCount() == 0) {
            (void)session.Execute({"create", "Halvorn", "Halvorn"}, out, failure);
        }
    } catch (const std::exception& e) {
        std::cerr << "halvorn-sim: error: " << e.what() << std::endl;
        return kStatusError;
    }
    TheObserver().Look(world);
    // Without a terminal on both sides nothing could be seen or typed: refuse before taking it.
    if (!StdinIsTerminal() || !StdoutIsTerminal()) {
        std::cerr << "halvorn-sim: error: live needs a terminal: its standard input or output "
                     "is not one (to run commands from a file or a pipe, give them to "
                     "halvorn-sim as a script or on its standard input)"
                  << std::endl;
        return kStatusError;
    }
    OpenHistory();
    std::vector<std::string> notices;
    {
        Live live(world, session, std::move(commands));
        live.Run();
        notices = live.Notices();
    }
    CloseHistory();
    std::cout << "halvorn-sim live ended (root folder: " << rootNote << ")." << std::endl;
    for (const std::string& note : notices) std::cerr << note << std::endl;
    return kStatusOk;
}

#endif

}  // namespace hsim
