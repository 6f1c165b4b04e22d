// Files of the root folder (write, delete, read) and the expectations that check outputs.
#include "tools/Commands.h"

namespace hsim {

namespace {
// How much of an output and an expected text a failed expectation shows: enough for the
// outputs of every inspection command, cut only for runaway texts.
constexpr std::size_t kShownOutputBytes = 20000;
}  // namespace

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
        if (!world.ReadFile(path, content)) {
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

void Session::Expectation(bool held, const std::string& what, const std::string& expected) {
    if (held) {
        ++passed;
        return;
    }
    ++failed;
    pendingFailure.push_back(what + QuoteWord(expected, kShownOutputBytes));
    pendingFailure.push_back(
        std::string("actual:   ") +
        (haveOutput ? QuoteWord(lastOutput, kShownOutputBytes) : "(no command has run)"));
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
    pendingFailure.push_back("output:   " + QuoteWord(lastOutput, kShownOutputBytes));
}

}  // namespace hsim
