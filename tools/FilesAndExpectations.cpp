// Files of the root folder (write, delete, read) and the expectations that check outputs.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "tools/Commands.h"

namespace hsim {

namespace {
// How much of an output and an expected text a failed expectation shows: enough for the
// outputs of every inspection command, cut only for runaway texts.
constexpr std::size_t kShownOutputBytes = 20000;
// Entries of a folder looked at for the name nearest to a missing file's.
constexpr std::size_t kLookedAtEntries = 1000;

// Line `index` (from 0) of an output whose lines are joined by '\n'; false beyond its last.
bool OutputLine(const std::string& output, std::size_t index, std::string& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = output.find('\n', start);
        if (start == std::string::npos) return false;
        ++start;
    }
    const std::size_t end = output.find('\n', start);
    line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// The name in the folder of path that is nearest to the last component of path, as the path
// with that name ("Scenarios/Halvorn crew demo.scn"); empty when none is near.
std::string NearestFile(const hostsim::World& world, const std::string& path) {
    // Either slash ends the folder part. The position is kept so that the suggestion is put
    // together with the same separator the path was written with.
    const std::size_t cut = path.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const std::string where = folder.empty() ? world.Root() : world.ResolvePath(folder);
    std::vector<std::string> entries;
    std::error_code ec;
    // The error_code forms make a missing or unreadable folder end the loop instead of throwing.
    // The entries stay empty then, and the wider search below still gets its turn. Subfolders are
    // candidates here too, as no entry is tested for being a file.
    for (std::filesystem::directory_iterator it(where, ec), end;
         !ec && it != end && entries.size() < kLookedAtEntries; it.increment(ec)) {
        entries.push_back(it->path().filename().string());
    }
    const std::string nearest = Nearest(name, entries);
    if (!nearest.empty()) return folder.empty() ? nearest : folder + path[cut] + nearest;
    // Not in its folder: the file of that name (or the nearest) anywhere in the root folder,
    // for a path whose folder was left out or mistyped ("Halvorn crew demo.scn").
    std::vector<std::pair<std::string, std::string>> files;  // path in the root, name
    const std::filesystem::path top(world.Root());
    const auto skip = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(top, skip, ec), end;
         !ec && it != end && files.size() < kLookedAtEntries; it.increment(ec)) {
        // A separate code for each entry: a failed status query skips that entry, where writing it
        // to ec would end the whole walk.
        std::error_code entry;
        if (!it->is_regular_file(entry)) continue;
        files.emplace_back(it->path().lexically_relative(top).generic_string(),
                           it->path().filename().string());
    }
    std::sort(files.begin(), files.end());  // the same answer whatever order the system lists
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.second);
    // Only names are compared, so the path has to be found again from the name. With "A/x.scn" and
    // "B/x.scn" both listed, the sorted order makes the answer "A/x.scn".
    const std::string found = Nearest(name, names);
    for (const auto& f : files) {
        if (f.second == found) return f.first;
    }
    return std::string();
}

}  // namespace

std::string Session::RootNote() const {
    return rootNote.empty() ? "the root folder " + world.Root() : rootNote;
}

void Session::Written(const std::string& path) {
    // Only a session with a keepWork text gives this notice, and toldTemporary limits it to the
    // first file written.
    if (keepWork.empty() || toldTemporary) return;
    toldTemporary = true;
    notices.push_back("halvorn-sim: note: " + QuoteWord(path) +
                      " goes with this session, as every file it writes: its root folder is a "
                      "temporary copy, removed when the session ends; " +
                      keepWork);
}

std::vector<std::string> Session::TakeNotices() {
    std::vector<std::string> taken;
    // The swap empties the queue, so a notice is handed out once.
    taken.swap(notices);
    return taken;
}

std::string Session::UnreadableText(const std::string& path, const char* action) {
    const std::string head = std::string(action) + " " + QuoteWord(path);
    // The causes are tried from the most specific: a refused path, then a file that is there but
    // failed, and only then a missing file, for which the folders are searched for a near name.
    const hostsim::Refusal why = world.FileRefusal(path);
    if (why != hostsim::Refusal::kNone) return head + ": the path " + PathRefusalText(why);
    // There, but the system would not read it: the reason the read gave.
    if (world.FileExists(path)) return FileErrorText(path, action);
    const std::string nearest = NearestFile(world, path);
    return head + ": no such file in " + RootNote() +
           (nearest.empty() ? "" : "; did you mean " + QuoteWord(nearest) + "?");
}

std::string Session::FileErrorText(const std::string& path, const char* action) const {
    // The reason is whatever the world holds at this moment, so the text has to be built before
    // another read, write or removal is tried. Without a reason the head stands alone, with no
    // colon after it.
    const std::string head = std::string(action) + " " + QuoteWord(path);
    return world.FileError().empty() ? head : head + ": " + world.FileError();
}

void Session::CmdFile(Args& a, Lines& out) {
    const std::string action = a.Word("write|delete|read");
    if (action == "write") {
        const std::string path = a.Word("PATH");
        const std::string content = a.Rest("TEXT");
        // In all three actions the path is checked before the world is asked to touch the file.
        CheckRootPath(world, path);
        if (!world.WriteFile(path, content))
            throw CommandError(FileErrorText(path, "cannot write"));
        // Reached only after a successful write, so a failed one does not use up the session's
        // single notice.
        Written(path);
        return;
    }
    if (action == "delete") {
        const std::string path = a.Word("PATH");
        a.EndAfterPath();
        CheckRootPath(world, path);
        // Asked before the removal so that a missing file is answered with a near name, while a
        // file that cannot be removed is answered with the world's reason.
        if (!world.FileExists(path)) throw CommandError(UnreadableText(path, "cannot delete"));
        if (!world.RemoveFile(path)) throw CommandError(FileErrorText(path, "cannot delete"));
        return;
    }
    if (action == "read") {
        const std::string path = a.Word("PATH");
        a.EndAfterPath();
        CheckRootPath(world, path);
        std::string content;
        if (!world.ReadFile(path, content)) throw CommandError(UnreadableText(path, "cannot read"));
        std::size_t start = 0;
        // Unlike OutputLine, a final newline adds no empty line here: "a\r\nb\n" gives "a" and
        // "b", and an empty file gives nothing. Blank lines in between are kept.
        while (start < content.size()) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string line = content.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            // For a last line without a newline, end is the content's size, so start passes it and
            // the loop ends.
            start = end + 1;
        }
        return;
    }
    throw CommandError("unknown file action " + QuoteWord(action) +
                       Hint(Nearest(action, {"write", "delete", "read"}), "write, delete or read"));
}

void Session::SetOutput(const std::string& text) {
    lastOutput = text;
    haveOutput = true;
    // New output is checked from its first line again, whatever expect-output had reached in the
    // old one.
    linesChecked = 0;
}

void Session::Expectation(bool held, const std::string& what, const std::string& expected) {
    // A failed expectation does not throw: it is counted and its lines wait in pendingFailure, to
    // which the caller may still add.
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
    // Testing haveOutput first keeps an expectation from holding by accident before any command
    // has run, when there is no output to compare.
    const bool held = haveOutput && lastOutput == text;
    Expectation(held, "expected: ", text);
    // Output pasted after expect loses its quotes to the reading of words: say what holds.
    std::string asWritten;
    std::string first;
    if (held || !haveOutput || !LiteralRest(rawLine, "expect", asWritten)) return;
    // The whole output is tried before its first line, since for an output of one line both would
    // match.
    if (asWritten == lastOutput) {
        pendingFailure.push_back(
            "the line as written is the output: expect-output takes it as printed");
    } else if (OutputLine(lastOutput, 0, first) && asWritten == first) {
        pendingFailure.push_back(
            "the line as written is the output's first line: expect-output takes the lines as "
            "printed, one by one");
    }
}

void Session::CmdExpectContains(Args& a, Lines& out) {
    (void)out;
    const std::string text = a.Rest("TEXT");
    Expectation(haveOutput && lastOutput.find(text) != std::string::npos,
                "expected to contain: ", text);
}

void Session::CmdExpectOutput(Args& a, Lines& out) {
    (void)out;
    const std::string line = a.More() ? a.Rest("LINE") : std::string();
    // The position moves on whether or not the line matches, so one wrong line does not shift the
    // comparison of those after it. With no words after the command, an empty line is expected.
    const std::size_t index = linesChecked++;
    std::string actual;
    const bool there = haveOutput && OutputLine(lastOutput, index, actual);
    if (there && actual == line) {
        ++passed;
        return;
    }
    ++failed;
    const std::string number = std::to_string(index + 1);
    pendingFailure.push_back("expected line " + number + ": " + QuoteWord(line, kShownOutputBytes));
    if (!haveOutput) {
        pendingFailure.push_back("actual:   (no command has run)");
    } else if (!there) {
        pendingFailure.push_back("actual:   (the output has " + std::to_string(index) +
                                 (index == 1 ? " line)" : " lines)"));
    } else {
        pendingFailure.push_back("actual line " + number + ":   " +
                                 QuoteWord(actual, kShownOutputBytes));
    }
}

void Session::CmdFails(Args& a, Lines& out) {
    const std::vector<std::string> inner = a.RestWords();
    if (inner.empty()) throw CommandError("missing argument COMMAND (usage: fails COMMAND ...)");
    const Command* c = FindCommand(inner[0]);
    // Quiet commands are refused, but an unknown name passes this test and goes on to Execute.
    if (c != nullptr && c->quiet) {
        throw CommandError("fails takes a command that is not an expectation or narration");
    }
    // The inner command's lines are collected apart from out: if it fails, they are dropped and
    // only the error line is printed.
    Lines produced;
    Lines unused;
    std::string error;
    try {
        (void)Execute(inner, produced, unused);
    } catch (const CommandError& e) {
        error = e.what();
    }
    if (!error.empty()) {
        // The error text becomes the current output, so that the expectations after a fails line
        // can check the message itself.
        SetOutput(error);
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
