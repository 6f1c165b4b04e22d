// The operating-system side of halvorn-sim (see Platform.h).
#include "tools/Platform.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace hsim {

// On Windows _isatty is true of character devices in general, so NUL counts as a terminal there as
// well as a console.
bool StdinIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool StdoutIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

std::string ExecutableFolder() {
    std::error_code ec;
#if defined(_WIN32)
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH characters, so n equal to MAX_PATH
    // means a wrong path, not a long one; it gives the empty result, as a failure does.
    if (n == 0 || n >= MAX_PATH) return std::string();
    const std::filesystem::path exe(std::string(path, n));
#else
    // The link /proc/self/exe is Linux's; where it cannot be read, ec is set and the result is
    // empty instead of an exception.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
#endif
    return exe.parent_path().string();
}

std::string MakeTempFolder(const char* prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return std::string();
#if !defined(_WIN32)
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy; the
    // folder's final name is then read back from the buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return std::string();
    return std::string(buffer.data());
#else
    std::random_device seed;
    std::mt19937 gen(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        const int len = std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(gen()));
        if (len <= 0) continue;
        const std::filesystem::path candidate = base / (std::string(prefix) + suffix);
        // create_directory returns false without an error when the folder exists already, so a
        // name clash leads to another suffix. Other errors are retried too, and after 100 attempts
        // the result is empty.
        if (std::filesystem::create_directory(candidate, ec) && !ec) return candidate.string();
    }
    return std::string();
#endif
}

}  // namespace hsim
