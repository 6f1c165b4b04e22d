// The text of a scenario file taken apart into its vessel blocks, without creating anything:
// what the World loads, and what a tool can check before it asks the World to load a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostsim/World.h"

namespace hostsim {

// One vessel block: its "NAME:CLASS" header and the lines up to its END.
struct ScenarioShipBlock {
    std::string name;
    std::string className;
    int line = 0;                    // the header's line, counted from 1
    std::vector<std::string> lines;  // blanks around each line removed, empty lines left out
    std::vector<int> lineNumbers;    // the file's line of each entry of lines
};

struct ScenarioFileBlocks {
    std::vector<ScenarioShipBlock> ships;  // in the file's order
    std::string focus;                     // the FOCUS section's "Ship NAME", "" when none
    // The first fault in the form of the text, kNone when it has none: kMissingEnd for a
    // block that another header, END_SHIPS or the end of the text closes instead of END;
    // kNotFinite for a standard line with a NaN or infinite number.
    Refusal fault = Refusal::kNone;
    std::size_t faultShip = 0;  // the block the fault is in
    // kMissingEnd: the line that came instead of END (0: the end of the text) and its text;
    // kNotFinite: the line with the number and its text.
    int faultLine = 0;
    std::string faultText;
};

// The vessel blocks of a scenario text, read the way the host reads a scenario file: the
// blocks of the BEGIN_SHIPS section (section names in any case), or, in a file without one,
// the blocks outside every section. Lines end at "\n", "\r\n" or a "\r" alone. A block ends
// at END; a header is any line with a colon where a block may start. Inside a block, END_SHIPS
// (in a file with a ships section) and a line that can only be a header (a name without
// blanks, a colon, a class: "Tarsis:Halvorn") close the block too, and so does the end of the
// text: that block has no END, and the file is malformed (fault).
ScenarioFileBlocks ParseScenarioFile(const std::string& text);

}  // namespace hostsim
