// Splitting script lines into words, and writing a text back as a quoted word.
#include <cstdio>

#include "tools/Script.h"

namespace hsim {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i >= n) break;
        // A '#' at the start of a word is a comment unless it writes a scan code (#18).
        if (line[i] == '#' && !(i + 1 < n && IsDigit(line[i + 1]))) break;
        std::string word;
        bool comment = false;
        while (i < n && !IsBlank(line[i])) {
            const char c = line[i];
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    const char q = line[i];
                    if (q == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    if (q == '\\' && i + 1 < n) {
                        const char e = line[i + 1];
                        if (e == '"' || e == '\\') {
                            word += e;
                            i += 2;
                            continue;
                        }
                        if (e == 'n') {
                            word += '\n';
                            i += 2;
                            continue;
                        }
                    }
                    word += q;  // other backslashes stay as written ("config\UMmutmp.cfg")
                    ++i;
                }
                if (!closed) throw CommandError("unterminated quote");
                continue;
            }
            if (c == '#' && !word.empty()) {
                comment = true;  // a comment right after a word ends the line
                break;
            }
            word += c;
            ++i;
        }
        words.push_back(word);
        if (comment) break;
    }
    return words;
}

std::string QuoteWord(const std::string& text) {
    std::string q = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (c == '\n') {
            q += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // Other control characters cannot be written in a script; show their code.
            char code[8];
            const int len = std::snprintf(code, sizeof code, "\\x%02X",
                                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            if (len > 0) q.append(code, static_cast<std::size_t>(len));
        } else {
            q += c;
        }
    }
    q += '"';
    return q;
}

bool StreamSource::Next(std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file written on Windows
    return true;
}

}  // namespace hsim
