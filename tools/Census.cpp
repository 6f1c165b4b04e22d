// halvorn-sim's census command: where every crew member of the world is, one line each.
#include "census/Census.h"

#include "tools/Script.h"

namespace hsim {

// "NAME aboard SHIP", "NAME outside VESSEL" or "NAME in transit to SHIP" per member, in host
// vessel order; "nobody" when the world holds no crew.
void Session::CmdCensus(Args& a, std::vector<std::string>& out) {
    EndOfArgs(a);
    const std::vector<std::string> lines = census::Lines(world);
    out.insert(out.end(), lines.begin(), lines.end());
    if (lines.empty()) out.push_back("nobody");
}

}  // namespace hsim
