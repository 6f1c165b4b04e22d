// The parts the command files of halvorn-sim share: the command table's entry, the reader of
// a command's arguments, and the formatting of numbers and host refusals. Each command area
// has its own file: Words.cpp (words and arguments), Commands.cpp (the command table, help and
// narration), WorldCommands.cpp (vessels, motion, docking, time, faults), KeysAndBoxes.cpp,
// Inspection.cpp (what the host holds, printed) and FilesAndExpectations.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostsim/Strings.h"
#include "hostsim/World.h"
#include "tools/Script.h"

namespace hsim {

using Lines = std::vector<std::string>;

struct Session::Command {
    const char* name;
    const char* usage;
    const char* summary;
    void (Session::*handler)(Args&, Lines&);
    bool quiet;  // an expectation or narration: keeps the output that expectations look at
};

// The arguments of one command, read in order. Every reader throws CommandError with a
// message that names what is missing or wrong.
class Session::Args {
  public:
    Args(const std::vector<std::string>& words, const Command& command, hostsim::World& world)
        : words(words), command(command), world(world) {}

    const char* CommandName() const { return command.name; }
    bool More() const { return next < words.size(); }
    std::size_t Left() const { return words.size() - next; }
    const std::string& Peek() const { return words[next]; }

    std::string Word(const char* what);
    // The rest of the line as one text, its words joined by single blanks.
    std::string Rest(const char* what);
    std::vector<std::string> RestWords();
    // A finite decimal number.
    double Number(const char* what);
    // A whole number within lo..hi.
    long long Integer(const char* what, long long lo, long long hi);
    // The name of a vessel that exists.
    std::string Vessel(const char* what);
    // "in OTHER" when it follows; empty otherwise.
    std::string InVessel();
    VECTOR3 Vector(const char* x, const char* y, const char* z);
    // Throws when words are left over; with the word nearest to the first of them among
    // `taken` (the words the command takes there) in the message.
    void End(const std::vector<std::string>& taken = {});
    // End() after a path just read: words left over are most likely the rest of a path with
    // blanks, so the message shows the command with the path quoted.
    void EndAfterPath();

  private:
    [[noreturn]] void Missing(const char* what);

    const std::vector<std::string>& words;
    const Command& command;
    hostsim::World& world;
    std::size_t next = 1;  // words[0] is the command's name
};

// The candidate nearest to a mistyped word: one equal to it but for letter case, else one
// that a single edit makes of it (two for a word of more than five bytes), an edit being a
// byte put in, left out, changed, or two neighbours swapped. Empty when none is that near, and
// for a word of one or two bytes or of more than kNearestBytes, unless letter case alone
// differs.
constexpr std::size_t kNearestBytes = 64;
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates);
// A hint in parentheses: "(did you mean X? more)" when nearest is not empty, "(more)"
// otherwise, "" when both are empty. nearest is written as QuoteWord writes it.
std::string Hint(const std::string& nearest, const std::string& more);

// "unknown vessel NAME", followed by the vessel nearest to it and a list of the vessels there
// are, or, in a world without vessels, by how to make one or load the demo.
std::string UnknownVesselText(const hostsim::World& world, const std::string& name);
// What to do in a world without vessels: "the world holds no vessel yet (create Halvorn
// Halvorn makes one; load ... loads the crew demo)", the demo named where the root has it.
std::string NoVesselYetText(const hostsim::World& world);

// What "help fail" adds to the usage: the forms and every name a fault can be armed on.
Lines FailHelp();

// The lines of a command's output joined by '\n', as expectations see them.
std::string Join(const Lines& lines);
// printf-style formatting into a string: the host's.
using hostsim::Fmt;
// A number with that many decimals (0..17); a value that rounds to zero prints without a sign.
std::string Fixed(double v, int decimals);
// "X Y Z", each with three decimals.
std::string Triple(const VECTOR3& v);

// Why the host refuses a path of the root folder, worded to follow the path: "does not lie
// inside the root folder", "is empty or holds a control character"; "" for kNone.
std::string PathRefusalText(hostsim::Refusal why);
// Throws unless the path names a file inside the root folder, by the host's rule (symbolic
// links followed): "the path PATH does not lie inside the root folder", "... names a folder,
// not a file", ...
void CheckRootPath(const hostsim::World& world, const std::string& path);
// Throws unless the name can stand as one word in the tool's outputs ("INDEX NAME CLASS") and
// in a scenario header: not empty, without blanks, ':' or control characters.
void CheckVesselName(const std::string& name);

}  // namespace hsim
