// Text helpers of the stand-in host that its users share: printf-style formatting, trimming
// and splitting a path into its components.
#pragma once

#include <string>
#include <vector>

namespace hostsim {

// printf-style formatting into a string (bounded, result checked): "?" when the format fails.
std::string Fmt(const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 1, 2)))  // MinGW's C99 printf, not the msvcrt one
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// s without the blanks, tabs, carriage returns and line feeds at its two ends.
std::string Trim(const std::string& s);

// The components of a path, split at any of the characters of separators; empty components
// (a leading separator, doubled separators) are left out.
std::vector<std::string> SplitPath(const std::string& path, const char* separators);

}  // namespace hostsim
