// Scenario text of a Halvorn block: crew lines and standard lines of any bytes and length, read
// by the World's scenario loading, then saved and read back.
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

void Run(fuzz::Session& session, const std::string& input) {
    session.Fresh(4);
    const std::string text = "BEGIN_SHIPS\nFuzz:Halvorn\n" + input + "\nEND\nEND_SHIPS\n";
    const int made = session.World().LoadScenarioText(text);
    session.CountShip(made > 0 ? made : 0);
    fuzz::Checker check(session, input);
    check.AllShips();
    check.RoundTrip(false);
    // Every few inputs the reload happens in a new World, the module loaded anew.
    if (input.size() % 8 == 0) check.RoundTrip(true);
}

constexpr std::size_t kMaxLength = 8192;  // bytes

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
