// Coverage of the module libraries for libFuzzer.
//
// libFuzzer learns about the coverage counters of each library when the library is loaded and
// keeps reading them for the rest of the process. The module libraries do not live that long:
// every fresh World loads them anew and unloads them again, so a counter area libFuzzer knew
// would vanish under it. In the libFuzzer build the module libraries therefore carry bool flags
// (-fsanitize-coverage=inline-bool-flag) that libFuzzer knows nothing of; this part registers
// them as each library loads, gives each library (by file name) a fixed range of counters of
// its own that libFuzzer reads as extra counters, and copies the flags there before every
// unload and at the end of every input. The same edge of a library reloaded lands on the same
// counter, so coverage stays meaningful across reloads.
//
// Without libFuzzer the calls do nothing.
#pragma once

namespace fuzz::coverage {

#if defined(HALVORN_LIBFUZZER)
// Clears the flags of the loaded libraries, so that what follows belongs to this input.
void BeginInput();
// Copies the flags of every loaded library into its counters and forgets the libraries: call
// before the World that loaded them goes.
void BeforeUnload();
// Copies the flags of the loaded libraries into their counters.
void EndInput();
#else
inline void BeginInput() {}
inline void BeforeUnload() {}
inline void EndInput() {}
#endif

}  // namespace fuzz::coverage
