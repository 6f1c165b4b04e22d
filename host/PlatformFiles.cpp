// The platform file layer (see PlatformFiles.h).
#include "host/PlatformFiles.h"

#include <cstdio>
#include <cstring>

#include "host/Text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

constexpr std::size_t kPathSize = 1024;

FILE* AsFile(File* f) {
    return reinterpret_cast<FILE*>(f);
}

// Case-insensitive wildcard match of a name against a pattern of '*' and '?'. Backtracks only
// to the latest '*', so the time stays within pattern length x name length whatever the
// pattern holds.
bool WildcardMatch(const char* pattern, const char* name) {
    const char* star = nullptr;    // the latest '*' seen in the pattern
    const char* resume = nullptr;  // where in the name that '*' stopped matching
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern != '\0' &&
                   (*pattern == '?' || text::LowerAscii(*pattern) == text::LowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

#if !defined(_WIN32)
// Finds the entry of folder whose name equals component ignoring letter case; the exact name
// wins over other spellings. Writes the entry's name; false when there is none.
bool MatchComponent(const char* folder, const char* component, char* out, std::size_t outSize) {
    DIR* dir = opendir(folder[0] != '\0' ? folder : ".");
    if (dir == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, component) == 0) {
            text::Copy(out, outSize, entry->d_name);
            found = true;
            break;
        }
        if (!found && text::EqualsIgnoreCase(entry->d_name, component)) {
            text::Copy(out, outSize, entry->d_name);
            found = true;
        }
    }
    closedir(dir);
    return found;
}

// Maps a Windows path onto the file system: '\' becomes '/', and each existing component is
// matched ignoring letter case. Components after the first missing one are kept as given, so a
// new file is created under the matched folders. False when the result does not fit.
bool MapPath(const char* path, char* out, std::size_t outSize) {
    if (path == nullptr || outSize == 0) return false;
    out[0] = '\0';
    bool matching = true;
    const char* p = path;
    while (*p != '\0') {
        char component[256];
        std::size_t n = 0;
        while (*p != '\0' && *p != '\\' && *p != '/') {
            if (n + 1 >= sizeof component) return false;
            component[n++] = *p++;
        }
        component[n] = '\0';
        const bool last = (*p == '\0');
        if (*p != '\0') ++p;
        if (n == 0) {
            if (out[0] == '\0' && path[0] != '\0' && (path[0] == '/' || path[0] == '\\')) {
                text::Copy(out, outSize, "/");
            }
            continue;
        }
        char matched[256];
        if (!matching || !MatchComponent(out, component, matched, sizeof matched)) {
            matching = false;
            text::Copy(matched, component);
        }
        std::size_t len = std::strlen(out);
        if (len > 0 && out[len - 1] != '/') {
            if (text::Append(out, outSize, "/") != len + 1) return false;
            ++len;
        }
        if (text::Append(out, outSize, matched) != len + std::strlen(matched)) return false;
        (void)last;
    }
    return out[0] != '\0';
}
#endif

// Splits a search pattern into its folder and its last component. False when either does
// not fit its field: a cut folder or pattern would list another folder or other names.
bool SplitPattern(const char* pattern, FileSearch& search) {
    const char* lastSep = nullptr;
    std::size_t length = 0;
    for (const char* p = pattern; *p != '\0'; ++p, ++length) {
        if (*p == '\\' || *p == '/') lastSep = p;
    }
    const char* name = lastSep == nullptr ? pattern : lastSep + 1;
    const std::size_t folderLength =
        lastSep == nullptr ? 0 : static_cast<std::size_t>(lastSep - pattern);
    const std::size_t nameLength = length - static_cast<std::size_t>(name - pattern);
    search.folder[0] = '\0';
    search.pattern[0] = '\0';
    if (folderLength >= sizeof search.folder || nameLength >= sizeof search.pattern) return false;
    text::Copy(search.folder, pattern, folderLength);
    text::Copy(search.pattern, name);
    return true;
}

}  // namespace

File* FileOpen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<File*>(std::fopen(path, mode));
#else
    char mapped[kPathSize];
    if (!MapPath(path, mapped, sizeof mapped)) return nullptr;
    return reinterpret_cast<File*>(std::fopen(mapped, mode));
#endif
}

std::size_t FileRead(File* f, void* buffer, std::size_t size) {
    if (f == nullptr || buffer == nullptr) return 0;
    return std::fread(buffer, 1, size, AsFile(f));
}

std::size_t FileWrite(File* f, const void* buffer, std::size_t size) {
    if (f == nullptr || buffer == nullptr) return 0;
    return std::fwrite(buffer, 1, size, AsFile(f));
}

bool FileReadLine(File* f, char* buffer, int size) {
    if (f == nullptr || buffer == nullptr || size <= 0) return false;
    return std::fgets(buffer, size, AsFile(f)) != nullptr;
}

bool FileFlush(File* f) {
    return f != nullptr && std::fflush(AsFile(f)) == 0;
}

bool FileClose(File* f) {
    return f != nullptr && std::fclose(AsFile(f)) == 0;
}

bool FileReadRecord(const char* path, void* buffer, std::size_t size) {
    File* f = FileOpen(path, "rb");
    if (f == nullptr) return false;
    const std::size_t got = FileRead(f, buffer, size);
    (void)FileClose(f);  // read only: what was read is what counts
    return got == size;
}

bool FileDelete(const char* path) {
    if (path == nullptr) return false;
#if defined(_WIN32)
    return std::remove(path) == 0;
#else
    char mapped[kPathSize];
    if (!MapPath(path, mapped, sizeof mapped)) return false;
    return std::remove(mapped) == 0;
#endif
}

#if defined(_WIN32)

namespace {
// FindFirstFileA also reports "." and "..", and matches short 8.3 aliases of long names; an
// entry is listed only when its own name matches, as on Linux.
bool Listed(const WIN32_FIND_DATAA& data, const char* pattern) {
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) {
        return false;
    }
    return WildcardMatch(pattern, data.cFileName);
}
}  // namespace

bool FileFindFirst(const char* pattern, FileSearch& search, char* name, std::size_t nameSize) {
    search.handle = nullptr;
    if (pattern == nullptr) return false;
    if (!SplitPattern(pattern, search)) return false;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    search.handle = h;
    if (Listed(data, search.pattern)) {
        text::Copy(name, nameSize, data.cFileName);
        return true;
    }
    if (FileFindNext(search, name, nameSize)) return true;
    FileFindClose(search);
    return false;
}

bool FileFindNext(FileSearch& search, char* name, std::size_t nameSize) {
    if (search.handle == nullptr) return false;
    WIN32_FIND_DATAA data;
    while (FindNextFileA(static_cast<HANDLE>(search.handle), &data)) {
        if (Listed(data, search.pattern)) {
            text::Copy(name, nameSize, data.cFileName);
            return true;
        }
    }
    return false;
}

void FileFindClose(FileSearch& search) {
    if (search.handle != nullptr) FindClose(static_cast<HANDLE>(search.handle));
    search.handle = nullptr;
}

#else

bool FileFindFirst(const char* pattern, FileSearch& search, char* name, std::size_t nameSize) {
    search.handle = nullptr;
    if (pattern == nullptr) return false;
    if (!SplitPattern(pattern, search)) return false;
    char folder[kPathSize];
    if (search.folder[0] == '\0') {
        text::Copy(folder, ".");
    } else if (!MapPath(search.folder, folder, sizeof folder)) {
        return false;
    }
    DIR* dir = opendir(folder);
    if (dir == nullptr) return false;
    search.handle = dir;
    if (FileFindNext(search, name, nameSize)) return true;
    FileFindClose(search);
    return false;
}

bool FileFindNext(FileSearch& search, char* name, std::size_t nameSize) {
    DIR* dir = static_cast<DIR*>(search.handle);
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        if (WildcardMatch(search.pattern, entry->d_name)) {
            text::Copy(name, nameSize, entry->d_name);
            return true;
        }
    }
    return false;
}

void FileFindClose(FileSearch& search) {
    if (search.handle != nullptr) closedir(static_cast<DIR*>(search.handle));
    search.handle = nullptr;
}

#endif

}  // namespace platform
