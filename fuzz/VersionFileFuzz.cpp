// The crew add-on's version file (Meshes/UMmu/ver.dtf) of any bytes and length, or none (the
// empty input): read by the first vessel of a module load, which decides from its first line
// whether the 20-second setup notice runs. The debug line is then followed through the whole
// notice and after it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "host/Text.h"

namespace {

constexpr const char* kVersionFile = "Meshes/UMmu/ver.dtf";
constexpr const char* kUntouched = "untouched";
constexpr int kFirstLineChars = 13;  // the module reads this much of the first line
constexpr double kStart = 1000.5;    // s of system time; mod 15 is above 10: the outdated text

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// " (N)" at the end with N the whole seconds left, 0 to 20.
bool EndsWithSeconds(const std::string& s) {
    const std::size_t open = s.rfind(" (");
    if (open == std::string::npos || s.back() != ')') return false;
    const std::string digits = s.substr(open + 2, s.size() - open - 3);
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    return std::atoi(digits.c_str()) <= 20;
}

// Whether the notice must run for this file, when the standard conversion of its first line
// gives a plain number; -1 when the text leaves it to the module's rules for odd values.
int MustBeOutdated(const std::string& input) {
    if (input.empty()) return 1;  // no file: outdated
    std::string line = input.substr(0, input.find('\n'));
    if (line.size() > static_cast<std::size_t>(kFirstLineChars)) line.resize(kFirstLineChars);
    const double v = std::strtod(line.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return -1;
    return static_cast<float>(v) < 2.0f ? 1 : 0;
}

void Run(fuzz::Session& session, const std::string& input) {
    hostsim::World& world0 = session.World();
    world0.Clear();
    if (input.empty()) {
        (void)world0.RemoveFile(kVersionFile);
    } else if (!world0.WriteFile(kVersionFile, input)) {
        return;
    }
    session.Restart();  // the version is read once per module load
    hostsim::World& world = session.World();
    fuzz::Checker check(session, input);
    world.SetSysTime(kStart);
    if (world.Create("Ship", "Halvorn") == nullptr) check.Fail("no ship");
    session.CountShip();
    text::Copy(world.DebugBuffer(), kHostDebugStringSize, kUntouched);

    // Through the notice and past its end, in steps that visit every branch.
    bool shown = false;
    for (double dt : {0.1, 4.4, 5.0, 5.0, 1.0, 0.9, 2.3, 1.0, 1.5, 2.0, 5.0}) {
        world.Step(dt);
        check.DebugLine();
        const std::string line = world.DebugLine();
        const double now = world.SysTime();
        if (line == kUntouched) continue;
        if (now > kStart + 20.0 + 1.0) {
            if (!line.empty()) check.Fail("the notice goes on after its end: " + line);
            continue;
        }
        shown = true;
        const bool known =
            line.empty() ||
            (EndsWithSeconds(line) && (StartsWith(line, "Your version of UMMU is outdated (") ||
                                       StartsWith(line,
                                                  "Halvorn require \"Universal MMU\" ver 2.0 or "
                                                  "higher. Download at ")));
        if (!known) check.Fail("unknown notice text: " + line);
    }
    const int outdated = MustBeOutdated(input);
    if (outdated == 1 && !shown) check.Fail("an outdated version shows no notice");
    if (outdated == 0 && shown) check.Fail("a current version shows a notice");

    // After the notice the line belongs to others again.
    text::Copy(world.DebugBuffer(), kHostDebugStringSize, kUntouched);
    world.Steps(3, 1.0);
    if (world.DebugLine() != kUntouched) check.Fail("the line is written after the notice");
    check.AllShips();
}

constexpr std::size_t kMaxLength = 256;  // bytes

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
