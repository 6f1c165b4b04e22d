// The prompt of an interactive halvorn-sim session: line editing, history kept across
// sessions and Tab completion of command and vessel names where the build has the BSD line
// editor (libedit); a plain prompt elsewhere. Ctrl+C drops the line being typed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/Script.h"

namespace hsim {

class EditedSource : public LineSource {
  public:
    using Names = std::function<std::vector<std::string>()>;
    // commands and vessels give the names that Tab completes: the first word of a line is a
    // command, later words are vessel names (or, after "help", command names).
    EditedSource(const char* prompt, Names commands, Names vessels);
    ~EditedSource() override;
    EditedSource(const EditedSource&) = delete;
    EditedSource& operator=(const EditedSource&) = delete;

    bool Next(std::string& line) override;
    bool Interactive() const override { return true; }

  private:
    const char* prompt;
};

// The rule of Tab completion, shared by the prompt and the live session's ':' line: the first
// word of a line, and the word after "help" or "fails", completes to a command; later words to
// vessel names. `before` is the line up to the word being completed; the candidates returned
// begin with `word`.
std::vector<std::string> CompletionCandidates(const std::string& before, const std::string& word,
                                              const EditedSource::Names& commands,
                                              const EditedSource::Names& vessels);

// The history of commands typed, shared by the prompt and the live session's ':' line. Open
// reads the history file (where the build has line editing), Close writes it back; without
// line editing it lasts for the session. Lines are oldest first.
void OpenHistory();
void CloseHistory();
void RememberLine(const std::string& line);
std::vector<std::string> HistoryLines();

// Where the history is kept: $HALVORN_SIM_HISTORY, else ~/.halvorn-sim_history; empty when
// neither can be found.
std::string HistoryFile();

// Whether the build has line editing (for the banner and `help`).
bool HaveLineEditing();

}  // namespace hsim
