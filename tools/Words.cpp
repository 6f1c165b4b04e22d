// Words and arguments: splitting script lines into words, writing a text back as a quoted
// word, reading a command's arguments, and the number formats of the outputs.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/Commands.h"
#include "tools/Signals.h"

namespace hsim {

namespace {
// A fixed set, so splitting does not depend on the locale. A newline is not in it and would be
// kept as part of a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

// Returns no words for a blank or comment line, which Session::Run then skips. Quoted and plain
// parts that touch join into one word: say "a b"c #x gives the two words say and a bc.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && IsBlank(line[i])) ++i;
        // Blanks at the end of the line lead here; without this test they would add an empty last
        // word.
        if (i >= n) break;
        // A '#' at the start of a word is a comment unless it writes a scan code (#18).
        if (line[i] == '#' && !(i + 1 < n && IsDigit(line[i + 1]))) break;
        std::string word;
        bool comment = false;
        const std::size_t wordStart = i;
        while (i < n && !IsBlank(line[i])) {
            const char c = line[i];
            // A double quote anywhere, and a single quote at the start of a word, open a
            // quoted part; a single quote inside a word is a letter (O'Brien).
            if (c == '"' || (c == '\'' && i == wordStart)) {
                // The quote that opened the part is the one that closes it, so the other kind is
                // plain text inside: "it's" gives it's.
                const char close = c;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char q = line[i];
                    if (q == close) {
                        closed = true;
                        ++i;
                        break;
                    }
                    // A backslash is an escape before the closing quote, another backslash or n. A
                    // file name such as "new\north.cfg" therefore needs its backslash doubled, or
                    // it gets a newline. The test on i + 1 keeps a backslash that ends the line as
                    // itself.
                    if (q == '\\' && i + 1 < n) {
                        const char e = line[i + 1];
                        if (e == close || e == '\\') {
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
                if (!closed && close == '\'') {
                    // When no blank follows, end is npos and the subtraction gives a huge length,
                    // which substr cuts at the end of the line. For 'tis here the message suggests
                    // "'tis".
                    const std::size_t end = line.find_first_of(" \t", wordStart);
                    const std::string written = line.substr(wordStart, end - wordStart);
                    throw CommandError(
                        "unterminated quote: a ' at the start of a word opens a "
                        "quote that another ' closes (to keep the ' as a letter, "
                        "write the word in double quotes: " +
                        QuoteWord(written) + ")");
                }
                if (!closed) throw CommandError("unterminated quote");
                // The word goes on after the closing quote, so text right behind it is appended to
                // the same word.
                continue;
            }
            // An empty word lets the # of #18 through as a letter. Later in a word a digit makes
            // no difference: a#18 gives the word a and ends the line.
            if (c == '#' && !word.empty()) {
                comment = true;  // a comment right after a word ends the line
                break;
            }
            word += c;
            ++i;
        }
        // An empty word is added too, so "" passes an empty argument on purpose.
        words.push_back(word);
        if (comment) break;
    }
    return words;
}

// The quotes, backslashes and newlines written here read back through SplitWords as the same text.
// The \x codes are for the eye alone: SplitWords keeps them as written. The limit counts bytes of
// text, before any escape lengthens them.
std::string QuoteWord(const std::string& text, std::size_t limit) {
    const std::size_t shown = text.size() < limit ? text.size() : limit;
    std::string q = "\"";
    for (std::size_t i = 0; i < shown; ++i) {
        const char c = text[i];
        // Where char is signed, a byte from 0x80 up is negative and would print as a long run of F
        // digits; the cast makes 0xE9 come out as \xE9.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (c == '\n') {
            q += "\\n";
        } else if (u < 0x20 || u >= 0x7f) {
            // Bytes that a script cannot write plainly, or that a terminal would take for
            // control sequences or characters of its own: their code.
            char code[8];
            const int len = std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(u));
            if (len > 0) q.append(code, static_cast<std::size_t>(len));
        } else {
            q += c;
        }
    }
    q += '"';
    // The mark stands outside the closing quote, so it cannot be taken for the text. With limit 4,
    // abcdefgh becomes "abcd"... (8 bytes).
    if (shown < text.size()) q += "... (" + std::to_string(text.size()) + " bytes)";
    return q;
}

// Keeps a message on one line of printable ASCII: a newline becomes \x0A. Quotes and backslashes
// pass unchanged, so text already quoted by QuoteWord is not escaped twice.
std::string MessageText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Tested before a byte is added, so a four-character code begun just under the bound may
        // pass it by up to three, and the dots come on top.
        if (out.size() >= kMessageBytes) {
            out += "...";
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out += c;
            continue;
        }
        char code[8];
        const int len = std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(u));
        if (len > 0) out.append(code, static_cast<std::size_t>(len));
    }
    return out;
}

namespace {

// ASCII letters alone change; other bytes compare as they are, whatever the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualButCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// The edits (see Nearest) that make b of a, letter case aside, when at most `limit`; limit + 1
// when more. Both are at most kNearestBytes long.
std::size_t Edits(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // The difference in length is the least number of edits possible, so a larger one needs no
    // table. The sizes are unsigned, hence the smaller is taken from the larger.
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    // Three rows of the table of distances between the prefixes.
    std::size_t rows[3][kNearestBytes + 1];
    // While row i is filled, last holds row i - 1 and before holds row i - 2. Nothing is in before
    // until i is 2, which the test i > 1 below respects.
    std::size_t* before = rows[0];
    std::size_t* last = rows[1];
    std::size_t* row = rows[2];
    // Row 0: making the first j letters of b from nothing takes j insertions.
    for (std::size_t j = 0; j <= m; ++j) last[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = i;
        std::size_t best = row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
            // In order: drop a letter of a, insert a letter of b, or keep or replace the letter.
            std::size_t d = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
            // laod against load costs one edit this way instead of two replacements, which is what
            // brings it within the limit of 1 that Nearest gives a four-letter word.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
                Lower(a[i - 2]) == Lower(b[j - 1])) {
                d = std::min(d, before[j - 2] + 1);  // two neighbours swapped
            }
            row[j] = d;
            best = std::min(best, d);
        }
        // Later rows cannot come back under the limit. A swap reaches back two rows, but a cell is
        // at most one more than the cell above it, so a low value there would show in this row as
        // well.
        if (best > limit) return limit + 1;
        // The rows change roles without copying. The finished one becomes last, which is why the
        // result is read from last after the loop, also when a is empty.
        std::size_t* const oldest = before;
        before = last;
        last = row;
        row = oldest;
    }
    return std::min(last[m], limit + 1);
}

}  // namespace

// Returns the candidate in its own spelling, or an empty string when none is close. A match that
// differs in letter case alone wins first, at any length, so IN finds in.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates) {
    for (const std::string& c : candidates) {
        if (EqualButCase(word, c)) return c;
    }
    // Within one or two letters a single edit fits too many words to be a useful guess. The upper
    // bound, like the one on the candidates below, keeps Edits inside its rows.
    if (word.size() < 3 || word.size() > kNearestBytes) return std::string();
    const std::size_t limit = word.size() > 5 ? 2 : 1;
    std::string best;
    std::size_t bestEdits = limit + 1;
    for (const std::string& c : candidates) {
        if (c.size() > kNearestBytes) continue;
        const std::size_t e = Edits(word, c, limit);
        // A tie keeps the earlier candidate, so the order of the list matters. Edits returns limit
        // + 1 for anything too far, which never beats the starting value.
        if (e < bestEdits) {
            best = c;
            bestEdits = e;
        }
    }
    return best;
}

// The text starts with its own blank, so callers append it directly, and it is empty when both
// parts are. With load and usage: X it reads (did you mean "load"? usage: X).
std::string Hint(const std::string& nearest, const std::string& more) {
    if (nearest.empty()) return more.empty() ? std::string() : " (" + more + ")";
    return " (did you mean " + QuoteWord(nearest) + "?" + (more.empty() ? "" : " " + more) + ")";
}

namespace {
constexpr const char* kDemoScenario = "Scenarios/Halvorn crew demo.scn";
constexpr std::size_t kListedVessels = 8;  // named in a message; "vessels" lists them all
}  // namespace

std::string NoVesselYetText(const hostsim::World& world) {
    std::string text = "the world holds no vessel yet (create Halvorn Halvorn makes one";
    if (world.FileExists(kDemoScenario)) {
        text += std::string("; load \"") + kDemoScenario + "\" loads the crew demo";
    }
    return text + ")";
}

std::string UnknownVesselText(const hostsim::World& world, const std::string& name) {
    const std::string unknown = "unknown vessel " + QuoteWord(name);
    const std::vector<std::string> names = world.VesselNames();
    if (names.empty()) return unknown + ": " + NoVesselYetText(world);
    const std::string nearest = Nearest(name, names);
    std::string more;
    // For halvorn in a world that holds Halvorn, the message suggests "Halvorn" and adds why the
    // typed name did not match.
    if (!nearest.empty() && EqualButCase(name, nearest)) more = "names keep their letter case; ";
    more += names.size() == 1 ? "the vessel: " : "the vessels: ";
    for (std::size_t i = 0; i < names.size() && i < kListedVessels; ++i) {
        more += (i == 0 ? "" : ", ") + names[i];
    }
    if (names.size() > kListedVessels) {
        more += ", ... (" + std::to_string(names.size()) + " in all; \"vessels\" lists them)";
    }
    return unknown + Hint(nearest, more);
}

// Leaves rest untouched when the line is another command; Session::Run then splits the line into
// words instead.
bool LiteralRest(const std::string& line, const char* name, std::string& rest) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const std::string command(name);
    if (line.compare(start, command.size(), command) != 0) return false;
    const std::size_t end = start + command.size();
    // The name must end at a blank or at the end of the line, so expect-outputs is not taken for
    // expect-output.
    if (end < line.size() && !IsBlank(line[end])) return false;
    // Drops exactly one blank after the name; further blanks belong to the text. The name alone
    // gives an empty rest.
    rest = end < line.size() ? line.substr(end + 1) : std::string();
    return true;
}

// Missing throws, so the index below is within the words. Each call moves next on, so handlers
// must read arguments in the order of the usage.
std::string Session::Args::Word(const char* what) {
    if (!More()) Missing(what);
    return words[next++];
}

// Joins the words with single blanks: the quotes and the spacing of the line are already gone,
// unlike in LiteralRest.
std::string Session::Args::Rest(const char* what) {
    if (!More()) Missing(what);
    std::string text = words[next++];
    while (More()) text += " " + words[next++];
    return text;
}

// Accepts an empty remainder, where Word and Rest refuse it. Moving next to the end lets End pass
// afterwards.
std::vector<std::string> Session::Args::RestWords() {
    std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
    next = words.size();
    return rest;
}

double Session::Args::Number(const char* what) {
    const std::string w = Word(what);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    // An empty word needs its own test, since strtod then stops at the start, which is also the
    // end. Text after the number (1.5m), nan, inf and an overflow such as 1e999 are refused.
    if (w.empty() || end != w.c_str() + w.size() || !std::isfinite(v)) {
        throw CommandError("bad number " + QuoteWord(w) + " for " + what);
    }
    return v;
}

long long Session::Args::Integer(const char* what, long long lo, long long hi) {
    const std::string w = Word(what);
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed: 010 is ten, and 0x10 is refused because reading stops at the x.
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

std::string Session::Args::Vessel(const char* what) {
    // In an empty world the user has no name to give, so the message says how to get a vessel
    // instead of the usage alone.
    if (!More() && world.VesselCount() == 0) {
        throw CommandError(std::string("missing argument ") + what + " (usage: " + command.usage +
                           "): " + NoVesselYetText(world));
    }
    const std::string name = Word(what);
    if (world.Find(name) == nullptr) throw CommandError(UnknownVesselText(world, name));
    return name;
}

// An empty result means that no frame was named. Once in is read, the vessel after it is required.
std::string Session::Args::InVessel() {
    if (!More()) return std::string();
    if (Peek() != "in") {
        throw CommandError("expected \"in OTHER\" instead of " + QuoteWord(Peek()) +
                           Hint(Nearest(Peek(), {"in"}), std::string("usage: ") + command.usage));
    }
    ++next;
    return Vessel("OTHER");
}

VECTOR3 Session::Args::Vector(const char* x, const char* y, const char* z) {
    VECTOR3 v{};
    v.x = Number(x);
    v.y = Number(y);
    v.z = Number(z);
    return v;
}

// Handlers that change the world call this or EndAfterPath first, so a line with a word too many
// changes nothing. The taken words serve for the suggestion.
void Session::Args::End(const std::vector<std::string>& taken) {
    if (More()) {
        throw CommandError("too many arguments from " + QuoteWord(Peek()) +
                           Hint(Nearest(Peek(), taken), std::string("usage: ") + command.usage));
    }
}

// Must follow directly on the Word that read the path, since the path is taken to be the word
// before next. For load my file.scn the message offers load "my file.scn".
void Session::Args::EndAfterPath() {
    if (!More()) return;
    const std::size_t pathAt = next - 1;
    std::string typed;  // the command's words before the path
    for (std::size_t i = 0; i < pathAt; ++i) typed += words[i] + " ";
    std::string joined = words[pathAt];
    for (std::size_t i = next; i < words.size(); ++i) joined += " " + words[i];
    throw CommandError(
        "too many arguments from " + QuoteWord(Peek()) + " (usage: " + command.usage +
        "; a path with blanks is written in quotes: " + typed + QuoteWord(joined) + ")");
}

void Session::Args::Missing(const char* what) {
    throw CommandError(std::string("missing argument ") + what + " (usage: " + command.usage + ")");
}

std::string Join(const Lines& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

std::string Fixed(double v, int decimals) {
    // Seventeen decimals, the 309 digits, a sign and the point make 328 characters, which fit the
    // buffer.
    decimals = std::max(0, std::min(17, decimals));
    char buffer[400];  // the largest double has 309 digits before the point
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    if (n < 0) return std::string();
    std::string s(buffer);
    // A small negative value rounds to a signed zero: -0.0004 with three decimals prints as -0.000
    // and becomes 0.000. Text with another digit or a letter keeps its sign.
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    return s;
}

std::string Triple(const VECTOR3& v) {
    return Fixed(v.x, 3) + " " + Fixed(v.y, 3) + " " + Fixed(v.z, 3);
}

// The phrases continue "the path X", as the callers write it. A reason without a phrase gives an
// empty string.
std::string PathRefusalText(hostsim::Refusal why) {
    switch (why) {
        case hostsim::Refusal::kOutsideRoot:
            return "does not lie inside the root folder";
        case hostsim::Refusal::kBadPath:
            return "is empty or holds a control character";
        case hostsim::Refusal::kThroughLink:
            return "leads out of the root folder through a symbolic link";
        case hostsim::Refusal::kFolderPath:
            return "names a folder, not a file";
        case hostsim::Refusal::kLinkLoop:
            return "leads into a loop of symbolic links";
        default:
            return std::string();
    }
}

void CheckRootPath(const hostsim::World& world, const std::string& path) {
    const hostsim::Refusal why = world.FileRefusal(path);
    if (why != hostsim::Refusal::kNone) {
        throw CommandError("the path " + QuoteWord(path) + " " + PathRefusalText(why));
    }
}

void CheckVesselName(const std::string& name) {
    bool bad = name.empty();
    for (const char c : name) {
        // The cast lets bytes from 0x80 up, as in UTF-8 names, pass; as negative chars they would
        // count as control characters.
        if (c == ':' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) bad = true;
    }
    if (bad) {
        throw CommandError("bad vessel name " + QuoteWord(name) +
                           " (not empty, without blanks, ':' or control characters)");
    }
}

bool StreamSource::Next(std::string& line) {
    line.clear();
    std::istream::int_type c = in.get();
    // False means that nothing was left to read. An empty line returns true, and so does a last
    // line without a newline.
    if (c == std::istream::traits_type::eof()) return false;
    for (; c != std::istream::traits_type::eof(); c = in.get()) {
        if (c == '\n') break;
        if (c == '\r') {
            if (in.peek() == '\n') (void)in.get();  // "\r\n", a file written on Windows
            break;
        }
        // Added before the bound is tested, so an overlong line comes back one byte over
        // kLineBytes, which is how Session::Run knows to refuse it.
        line.push_back(std::istream::traits_type::to_char_type(c));
        // An endless line (a device read as a file) ends at the bound, or at a stop signal.
        if (line.size() > kLineBytes || StopSignal() != 0) break;
    }
    return true;
}

}  // namespace hsim
