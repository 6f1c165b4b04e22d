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
    // Throws when words are left over.
    void End();

  private:
    [[noreturn]] void Missing(const char* what);

    const std::vector<std::string>& words;
    const Command& command;
    hostsim::World& world;
    std::size_t next = 1;  // words[0] is the command's name
};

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
// Throws unless the path lies inside the root folder, by the host's rule.
void CheckRootPath(const std::string& path);
// Throws unless the name can stand as one word in the tool's outputs ("INDEX NAME CLASS") and
// in a scenario header: not empty, without blanks, ':' or control characters.
void CheckVesselName(const std::string& name);

}  // namespace hsim
