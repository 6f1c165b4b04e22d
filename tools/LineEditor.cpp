// The interactive prompt (see LineEditor.h).
#include "tools/LineEditor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "tools/Signals.h"

#if defined(HALVORN_SIM_EDITLINE)
#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace hsim {

namespace {

// Reads the lines of the interactive prompt, through the line editor's callbacks or with
// std::getline, and keeps the history and the completion rule. The line editor calls plain
// functions, so the name sources, the candidates and the finished line travel through variables of
// this file and are shared by all EditedSource objects. The constructor opens the history and the
// destructor closes it; with the line editor that is when the history file is read and written.
constexpr int kHistoryLines = 1000;  // kept in the history file

EditedSource::Names commandNames;
EditedSource::Names vesselNames;

#if defined(HALVORN_SIM_EDITLINE)
// The candidates of the word being completed, handed out one by one to the line editor.
std::vector<std::string> candidates;
std::size_t nextCandidate = 0;

// The line editor calls this repeatedly for one word, with state 0 the first time, until it gets
// null. nextCandidate keeps the place between calls, so a call goes on after the previous match.
char* NextCandidate(const char* text, int state) {
    if (state == 0) nextCandidate = 0;
    const std::size_t n = std::strlen(text);
    while (nextCandidate < candidates.size()) {
        const std::string& c = candidates[nextCandidate++];
        if (c.compare(0, n, text) == 0) return strdup(c.c_str());  // the editor frees it
    }
    return nullptr;
}

char** Complete(const char* text, int start, int end) {
    (void)end;
    rl_attempted_completion_over = 1;  // never fall back to file names
    // start is where the word begins in the buffer: for "help cr" it is 5 and before becomes "help
    // ", which lets the completion rule choose command names.
    const std::string before(rl_line_buffer, static_cast<std::size_t>(start < 0 ? 0 : start));
    candidates = CompletionCandidates(before, text, commandNames, vesselNames);
    return rl_completion_matches(text, NextCandidate);
}

bool lineReady = false;
char* readyLine = nullptr;

// The line is null at end of input, so lineReady, not the pointer, tells that the wait is over. A
// line that is not null belongs to Next from here on, which frees it.
void OnLine(char* line) {
    lineReady = true;
    readyLine = line;
}
#endif

#if !defined(HALVORN_SIM_EDITLINE)
std::vector<std::string> sessionHistory;  // without the line editor: this session's lines
#endif
bool historyOpen = false;

}  // namespace

// A name function that is not set counts as an empty list, and an empty word matches every name.
std::vector<std::string> CompletionCandidates(const std::string& before, const std::string& word,
                                              const EditedSource::Names& commands,
                                              const EditedSource::Names& vessels) {
    const std::size_t first = before.find_first_not_of(" \t");
    bool command = first == std::string::npos;
    if (!command) {
        const std::size_t wordEnd = before.find_first_of(" \t", first);
        const std::string head = before.substr(first, wordEnd - first);
        const std::size_t rest = before.find_first_not_of(" \t", wordEnd);
        // rest is where a second word starts. After "help " there is none, so command names are
        // offered; after "help key " it is 5, so vessel names are.
        command = (head == "help" || head == "fails") && rest == std::string::npos;
    }
    const std::vector<std::string> names =
        command ? (commands ? commands() : std::vector<std::string>())
                : (vessels ? vessels() : std::vector<std::string>());
    std::vector<std::string> out;
    for (const std::string& n : names) {
        if (n.compare(0, word.size(), word) == 0) out.push_back(n);
    }
    return out;
}

void OpenHistory() {
    // This is a flag and not a count: a second open does nothing, and the first close ends the
    // history however often it was opened.
    if (historyOpen) return;
    historyOpen = true;
#if defined(HALVORN_SIM_EDITLINE)
    // The limit is set before the file is read, so that it also holds for the lines that come from
    // the file.
    stifle_history(kHistoryLines);
    const std::string file = HistoryFile();
    if (!file.empty()) (void)read_history(file.c_str());  // none yet: a first session
#endif
}

void CloseHistory() {
    if (!historyOpen) return;
    historyOpen = false;
#if defined(HALVORN_SIM_EDITLINE)
    const std::string file = HistoryFile();
    if (!file.empty() && write_history(file.c_str()) != 0) {
        std::cerr << "halvorn-sim: warning: cannot keep the history in " << file << std::endl;
    }
#endif
}

void RememberLine(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
#if defined(HALVORN_SIM_EDITLINE)
    add_history(line.c_str());
#else
    sessionHistory.push_back(line);
    if (sessionHistory.size() > static_cast<std::size_t>(kHistoryLines))
        sessionHistory.erase(sessionHistory.begin());
#endif
}

std::vector<std::string> HistoryLines() {
#if defined(HALVORN_SIM_EDITLINE)
    std::vector<std::string> out;
    for (int i = 0; i < history_length; ++i) {
        // Entries are numbered from history_base, not from zero.
        const HIST_ENTRY* e = history_get(history_base + i);
        if (e != nullptr && e->line != nullptr) out.push_back(e->line);
    }
    return out;
#else
    return sessionHistory;
#endif
}

std::string HistoryFile() {
    if (const char* file = std::getenv("HALVORN_SIM_HISTORY")) {
        // A variable that is set but empty counts as unset, and the home folder is used.
        if (*file != '\0') return file;
    }
#if defined(_WIN32)
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    if (home == nullptr || *home == '\0') return std::string();
    return std::string(home) + "/.halvorn-sim_history";
}

bool HaveLineEditing() {
#if defined(HALVORN_SIM_EDITLINE)
    return true;
#else
    return false;
#endif
}

// The prompt is kept as a pointer, so its text must outlive this object. The name functions
// replace those of an earlier EditedSource, and whatever they refer to must be alive whenever Tab
// can be pressed.
EditedSource::EditedSource(const char* prompt, Names commands, Names vessels) : prompt(prompt) {
    commandNames = std::move(commands);
    vesselNames = std::move(vessels);
    SetInterruptDropsLine(true);
#if defined(HALVORN_SIM_EDITLINE)
    rl_catch_signals = 0;  // our handlers: Ctrl+C drops the line, SIGTERM/SIGHUP end cleanly
    rl_attempted_completion_function = Complete;
    rl_readline_name = const_cast<char*>("halvorn-sim");
#endif
    OpenHistory();
}

EditedSource::~EditedSource() {
    SetInterruptDropsLine(false);
    CloseHistory();
}

bool EditedSource::Next(std::string& line) {
    // A Ctrl+C pressed while the last command ran is over with: it drops no line typed later.
    (void)TakeInterrupt();
#if defined(HALVORN_SIM_EDITLINE)
    lineReady = false;
    readyLine = nullptr;
    // The handler is installed for one line and removed before returning, so that a command runs
    // with the terminal in its usual mode.
    rl_callback_handler_install(prompt, OnLine);
    while (!lineReady) {
        // A stop signal interrupts poll; the EINTR branch then finds no Ctrl+C and continues, and
        // the loop ends here.
        if (StopSignal() != 0) break;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int r = poll(&in, 1, -1);
        if (r < 0 && errno == EINTR) {
            if (TakeInterrupt()) {
                // Ctrl+C: the line typed so far is dropped, a fresh prompt follows.
                rl_replace_line("", 0);
                // Installing the handler again is what draws the prompt. The newline goes out in
                // between, so that the prompt starts on a row of its own.
                rl_callback_handler_remove();
                std::fputs("\n", stdout);
                std::fflush(stdout);
                rl_callback_handler_install(prompt, OnLine);
            }
            continue;
        }
        if (r < 0) break;
        rl_callback_read_char();
    }
    rl_callback_handler_remove();
    if (!lineReady || readyLine == nullptr) {
        std::cout << '\n';
        return false;  // end of input, or a stop signal
    }
    line = readyLine;
    std::free(readyLine);
    RememberLine(line);
    return true;
#else
    for (;;) {
        std::cout << prompt << std::flush;
        if (std::getline(std::cin, line)) break;
        // An interrupted read leaves std::cin failed just as end of input does, so its state must
        // be cleared before the next read can work. A stop signal takes precedence over Ctrl+C and
        // ends the input.
        if (StopSignal() == 0 && TakeInterrupt()) {
            std::cin.clear();  // Ctrl+C: drop the line, prompt again
            std::cout << '\n';
            continue;
        }
        std::cout << '\n';
        return false;
    }
    // Input with CRLF line ends would otherwise leave a '\r' on the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
#endif
}

}  // namespace hsim
