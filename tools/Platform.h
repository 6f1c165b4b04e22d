// What halvorn-sim needs of the operating system: whether standard input and output are a
// terminal, the folder of its own executable, and fresh temporary folders.
#pragma once

#include <string>

namespace hsim {

bool StdinIsTerminal();
bool StdoutIsTerminal();
// The folder holding the running executable; empty when it cannot be found.
std::string ExecutableFolder();
// Creates a new, empty folder under the system's temporary folder; empty on failure.
std::string MakeTempFolder(const char* prefix);

}  // namespace hsim
