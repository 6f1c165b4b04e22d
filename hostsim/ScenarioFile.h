// The text of a scenario file taken apart into its vessel blocks, without creating anything:
// what the World loads, and what a tool can check before it asks the World to load a file.
#pragma once

#include <string>
#include <vector>

namespace hostsim {

// One vessel block: its "NAME:CLASS" header and the lines up to its END.
struct ScenarioShipBlock {
    std::string name;
    std::string className;
    std::vector<std::string> lines;  // blanks around each line removed, empty lines left out
};

struct ScenarioFileBlocks {
    std::vector<ScenarioShipBlock> ships;  // in the file's order
    std::string focus;                     // the FOCUS section's "Ship NAME", "" when none
};

// The vessel blocks of a scenario text, read the way the host reads a scenario file: the
// blocks of the BEGIN_SHIPS section (section names in any case), or, in a file without one,
// the blocks outside every section. A block ends at END, or at END_SHIPS in a file with a
// ships section; a header is any line with a colon where a block may start.
ScenarioFileBlocks ParseScenarioFile(const std::string& text);

}  // namespace hostsim
