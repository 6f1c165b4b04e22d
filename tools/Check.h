// halvorn-sim check SCENARIO: what a load would make of a scenario's crew, told line by line.
#pragma once

#include <string>

namespace hsim {

// Loads the scenario into a scratch world on a temporary copy of the root folder `root` and
// prints, for each vessel of the file, every crew line (UMMUCREW) and transit line
// (HALVORN_TRANSIT) as a load keeps, changes or drops it, "FILE:LINE: SHIP: ...", with the
// reason; the crew lines a load gives a vessel that the file does not hold; the members a load
// leaves nameless or loses in flight without their vessel; and the census the loaded scenario
// holds. What is kept, changed and dropped is what the module wrote back when the vessel was
// saved right after the load; who is lost is what the crew census finds after the module had
// its chances to tie its records. Nothing outside the temporary copy is changed.
//
// scenario is a file anywhere (relative to startedIn, or absolute) or a path of the root folder.
// Returns 0 when a load keeps every line as written, 1 when it changes, drops or adds any or
// loses a member, 2 when the file cannot be read or a load refuses it.
int RunCheck(const std::string& root, const std::string& scenario, const std::string& startedIn);

}  // namespace hsim
