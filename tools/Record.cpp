// The session recorder (see Record.h).
#include "tools/Record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/Script.h"

namespace hsim {

namespace {

constexpr double kDefaultStep = 0.02;       // the step command's DT when none is given
constexpr std::size_t kCommentBytes = 200;  // of a refused line, in its comment

// The name the key command takes for a scan code: a digit or letter where one has it, #N else.
std::string KeyWord(DWORD key) {
    for (char c = '0'; c <= '9'; ++c) {
        if (hostsim::KeyCodeFromName(std::string(1, c)) == static_cast<int>(key)) {
            return std::string(1, c);
        }
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (hostsim::KeyCodeFromName(std::string(1, c)) == static_cast<int>(key)) {
            return std::string(1, c);
        }
    }
    return "#" + std::to_string(key);
}

std::string ModifierWords(unsigned modifiers) {
    std::string words;
    for (const char* name : {"shift", "rshift", "ctrl", "rctrl"}) {
        if ((modifiers & hostsim::ModifierFromName(name)) != 0) words += std::string(" ") + name;
    }
    return words;
}

// A number as the script language reads it back to the same double.
std::string ExactNumber(double v) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return n > 0 && static_cast<std::size_t>(n) < sizeof buffer ? std::string(buffer) : "0";
}

// A text cut for a comment line.
std::string Cut(const std::string& text) {
    return text.size() > kCommentBytes ? text.substr(0, kCommentBytes) + "..." : text;
}

// The command line for words, as the script language reads it back.
std::string LineOf(const std::vector<std::string>& words) {
    if (words.empty()) return std::string();
    // expect-output takes the rest of its line as written.
    if (words[0] == "expect-output")
        return words.size() > 1 ? "expect-output " + words[1] : words[0];
    std::string line = words[0];
    for (std::size_t i = 1; i < words.size(); ++i) line += " " + ScriptWord(words[i]);
    return line;
}

}  // namespace

std::string ScriptWord(const std::string& word) {
    bool plain = !word.empty() && word[0] != '\'';
    for (const char c : word) {
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#' ||
            static_cast<unsigned char>(c) < 0x20) {
            plain = false;
        }
    }
    if (plain) return word;
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool Recorder::Open(const std::string& path, std::string& why) {
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        why = "cannot write the recording " + QuoteWord(path);
        return false;
    }
    return true;
}

void Recorder::Write(const std::string& line) {
    if (!file.is_open()) return;
    file << line << '\n';
    file.flush();  // a session ended by a signal or a crash keeps what it did
    if (!file) failed = true;
}

void Recorder::Comment(const std::string& text) {
    Write("# " + text);
}

void Recorder::Seed(std::uint32_t seed) {
    Write("seed " + std::to_string(seed));
}

void Recorder::SetVarying(std::vector<std::string> texts) {
    // Longest first, so that a text that holds another (the root note holds the root's path)
    // is taken whole; a text of one byte would cut every line.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const std::string& t) { return t.size() < 2; }),
                texts.end());
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    varying = std::move(texts);
}

void Recorder::WriteSteps(long long count, double dt) {
    if (count <= 0) return;
    Write(dt == kDefaultStep ? "step " + std::to_string(count)
                             : "step " + std::to_string(count) + " " + ExactNumber(dt));
}

void Recorder::Flush() {
    WriteSteps(pendingSteps, pendingDt);
    pendingSteps = 0;
}

void Recorder::Expect(const std::string& line) {
    // The parts between the varying texts (and the CRs, which end a script's line).
    std::vector<std::string> parts = {line};
    bool cut = line.find('\r') != std::string::npos;
    for (const std::string& v : varying) {
        std::vector<std::string> next;
        for (const std::string& p : parts) {
            std::size_t start = 0;
            for (std::size_t at = p.find(v); at != std::string::npos; at = p.find(v, start)) {
                next.push_back(p.substr(start, at - start));
                start = at + v.size();
                cut = true;
            }
            next.push_back(p.substr(start));
        }
        parts.swap(next);
    }
    if (!cut) {
        Write("expect-output " + line);
        return;
    }
    for (const std::string& p : parts) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = p.find('\r', start);
            const std::string piece = p.substr(start, end == std::string::npos ? end : end - start);
            if (piece.find_first_not_of(" ") != std::string::npos) {
                Write("expect-contains " + ScriptWord(piece));
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
}

void Recorder::Begin() {
    if (depth++ > 0) return;
    Flush();
    commandSteps = 0;
    commandDt = kDefaultStep;
}

void Recorder::End(const std::vector<std::string>& words, const std::vector<std::string>& out,
                   const std::string& error, bool held, bool quiet) {
    if (depth > 0) --depth;
    if (depth > 0 || words.empty()) return;
    const std::string line = LineOf(words);
    if (words[0] == "step" && !error.empty()) {
        // Interrupted: the steps that ran, as a step that a replay runs whole.
        WriteSteps(commandSteps, commandDt);
        if (commandSteps > 0 || error.compare(0, 11, "interrupted") == 0 ||
            error.compare(0, 7, "stopped") == 0) {
            Comment(Cut(line) + " ended: " + error);
            return;
        }
    }
    if (!error.empty()) {
        if (quiet) {
            Comment(Cut(line) + " failed: " + error);
            return;
        }
        Write("fails " + line);
        Expect(error);
        return;
    }
    if (quiet) {
        if (!held) {
            WriteSteps(commandSteps, commandDt);  // fails step N that ran: its steps did
            Comment(Cut(line) + " did not hold");
        } else if (words[0] == "expect-output") {
            // The lines written after the command check its output already, line by line.
            Comment(Cut(line) + " held");
        } else {
            Write(line);
        }
        return;
    }
    Write(line);
    for (const std::string& l : out) Expect(l);
}

void Recorder::Refused(const std::string& line, const std::string& error) {
    if (depth > 0) return;
    Flush();
    Comment(Cut(line) + " refused: " + error);
}

void Recorder::Key(const std::string& vessel, DWORD key, bool down, unsigned modifiers,
                   int result) {
    if (depth > 0) return;
    Flush();
    const std::string line = std::string(down ? "key " : "keyup ") + ScriptWord(vessel) + " " +
                             KeyWord(key) + ModifierWords(modifiers);
    if (result < 0) {
        Comment(line + " reached no vessel");
        return;
    }
    Write(line);
    Expect(std::to_string(result));
}

void Recorder::Focus(const std::string& vessel) {
    if (depth > 0) return;
    Flush();
    Write("focus " + ScriptWord(vessel));
}

void Recorder::Answer(const std::string& text, hostsim::BoxAnswer result) {
    if (depth > 0) return;
    Flush();
    if (result == hostsim::BoxAnswer::kNoBox) {
        Comment("answer " + ScriptWord(text) + " found no box open");
        return;
    }
    Write("answer " + ScriptWord(text));
    Expect(result == hostsim::BoxAnswer::kAccepted ? "accepted" : "refused");
}

void Recorder::Escape() {
    if (depth > 0) return;
    Flush();
    Write("escape");
}

void Recorder::Stepped(double dt) {
    if (depth > 0) {
        ++commandSteps;
        commandDt = dt;
        return;
    }
    if (pendingSteps > 0 && dt != pendingDt) Flush();
    pendingDt = dt;
    ++pendingSteps;
}

}  // namespace hsim
