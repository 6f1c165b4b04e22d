// Shared parts of the fuzz targets: a World on a temporary copy of the build's root folder, the
// invariants every Halvorn must keep whatever came from outside, and the entry point that
// libFuzzer (or the corpus runner, fuzz/CorpusMain.cpp) calls with each input.
//
// A target is one function that feeds one input to the real module through the stand-in host
// and checks the invariants after it. A broken invariant prints the input (escaped) and aborts,
// so that libFuzzer keeps the input as a crash, and a CTest run fails. Declare it with
// HALVORN_FUZZ_TARGET(maximum input length, function).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/World.h"
#include "tests/support/TempRoot.h"

namespace fuzz {

// The limits that every Halvorn keeps, whatever came from outside, as its interface shows them.
constexpr std::size_t kCrewCapacity = 100;        // members and seats of a ship
constexpr std::size_t kMemberNameChars = 25;      // characters of a member's name
constexpr std::size_t kMemberFunctionChars = 4;   // characters of a function code
constexpr long kMinAge = 1, kMaxAge = 140;        // years
constexpr long kMaxPulse = 180;                   // beats a minute, from 0
constexpr long kMinWeight = 5, kMaxWeight = 300;  // kg
constexpr std::size_t kStatusLineSize = 256;      // bytes of the status line, with its end
constexpr std::size_t kDialogTextSize = 40;       // bytes of a dialog answer, with its end
constexpr double kNewPointFigure = 1000.0;        // free seats of a presence point not set yet
// Crew link entries shared by the Halvorns of one module load: every ship takes one for good.
constexpr int kCrewLinkCapacity = 100;

// A small deterministic generator (splitmix64): the same seed gives the same run everywhere.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next();
    // 0..n-1; 0 when n is 0.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }

  private:
    std::uint64_t state;
};

// Changes an input a few times: byte flips, inserted and deleted runs, dictionary words, long
// runs of one byte, splices of another seed. The result holds at most maxLength bytes.
std::string Mutate(const std::string& input, Rng& rng, const std::vector<std::string>& seeds,
                   const std::vector<std::string>& dictionary, std::size_t maxLength);

// Reads little pieces of an input in turn; past its end every read gives zero.
class Reader {
  public:
    explicit Reader(const std::string& bytes) : data(bytes) {}
    bool More() const { return at < data.size(); }
    std::uint8_t Byte() { return More() ? static_cast<std::uint8_t>(data[at++]) : 0; }
    // Up to n bytes (fewer at the end).
    std::string Bytes(std::size_t n);
    // A number from outside: a special value (NaN, infinities, huge, tiny, limits of the
    // integer types, negative zero) or any 64-bit pattern.
    double Number();

  private:
    const std::string& data;
    std::size_t at = 0;
};

// The input in printable form for a failure report.
std::string Escape(const std::string& bytes);

// A World on a temporary copy of the build's root folder, started anew when asked. Every
// Halvorn a module load makes takes one of its 100 shared crew link entries for good, so the
// targets restart the World (which loads the module anew) before the entries run out.
class Session {
  public:
    Session();
    ~Session();
    hostsim::World& World() { return *world; }
    testsupport::TempRoot& Root() { return root; }
    // Starts a fresh World on the same root folder (the modules loaded anew).
    void Restart();
    // Called before each input: restarts the World when the next input may need more than
    // `ships` of the remaining link entries, then deletes every vessel.
    void Fresh(int ships);
    // Counts a Halvorn made in this World.
    void CountShip(int n = 1) { shipsMade += n; }

  private:
    testsupport::TempRoot root;
    std::unique_ptr<hostsim::World> world;
    int shipsMade = 0;
};

// The crew lines that a vessel's save writes ("UMMUCREW ..."), in order.
std::vector<std::string> CrewLines(hostsim::World& world, const std::string& name);

// The checks after each input; a broken one reports the input and aborts.
class Checker {
  public:
    Checker(Session& s, const std::string& in) : session(s), input(in) {}
    // The roster and texts of one Halvorn, as its saved lines, its presence point, its HUD and
    // its input boxes give them: at most 100 members, each crew line well formed (a name of at
    // most 25 letters, digits and blanks, a function code of at most 4 characters, the figures
    // in range), free seats that leave room for the members, every text within its field.
    void Ship(const std::string& name);
    // The host's debug line is terminated within its size.
    void DebugLine();
    // Every Halvorn of the World (counted in the session).
    void AllShips();
    // Saves the World, deletes every vessel and loads the saved text again (in a new World
    // when `anew`): each Halvorn gives back the same crew lines, the crew census (everyone
    // aboard, outside or in flight) gives back every member exactly as often, and the
    // invariants hold.
    void RoundTrip(bool anew);
    [[noreturn]] void Fail(const std::string& why);

  private:
    Session& session;
    const std::string& input;
};

// The function of a target: feeds one input to the module and checks the invariants.
using TargetFunction = void (*)(Session&, const std::string&);

// Runs one input through a target on the process's one Session; inputs longer than maxLength
// are skipped (libFuzzer is told the same limit by scripts/run-fuzz.sh).
int RunInput(const std::uint8_t* data, std::size_t size, std::size_t maxLength,
             TargetFunction target);

// The longest input of the target linked into this program (for the corpus runner's mutator).
extern const std::size_t targetMaxLength;

// libFuzzer's options as the program was started, rewritten before libFuzzer reads them:
// - every path (a corpus folder, -artifact_prefix, -exact_artifact_path, -dict, ...) made
//   absolute against the starting folder, since the World works in its root folder and a
//   relative path would then name a place inside it; a missing -artifact_prefix becomes the
//   starting folder, so that a crashing input is kept there and not in the temporary root;
// - -max_len set to the target's longest input and -len_control=0 put first, so that long
//   fields are tried from the start (options given on the command line still win).
// Arguments() gives the options after the rewrite.
void RewriteOptions(int* argc, char*** argv, std::size_t maxLength);
const std::vector<std::string>& Arguments();

}  // namespace fuzz

// The entry points of a target, the same for libFuzzer and for the corpus runner (which calls
// only the first).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
#define HALVORN_FUZZ_TARGET(maxLength, function)                                        \
    const std::size_t fuzz::targetMaxLength = (maxLength);                              \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return fuzz::RunInput(data, size, (maxLength), (function));                     \
    }                                                                                   \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                      \
        fuzz::RewriteOptions(argc, argv, (maxLength));                                  \
        return 0;                                                                       \
    }
