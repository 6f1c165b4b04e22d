// The platform file layer (see PlatformFiles.h).
#include "host/PlatformFiles.h"

#include <cstring>

#include "host/Text.h"

namespace platform {

// An open file: a record of the layer's fixed table.
struct File {
    bool used = false;
    bool canRead = false;
    bool canWrite = false;
    bool text = false;         // "\r\n" translation (Windows text mode only)
    bool unbuffered = false;   // read one byte at a time, so writes never pass unread data
    bool writeFailed = false;  // a write on the file fell short: its close reports it
    FileHandle handle = kNoFileHandle;
    std::size_t next = 0;  // the next unread byte of buffer
    std::size_t end = 0;   // bytes held in buffer
    unsigned char buffer[512] = {};
};

namespace {

constexpr std::size_t kPathSize = 1024;

File files[kMaxOpenFiles];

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

unsigned char UpperAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The order of listed names: bytes compared with ASCII letters upper-cased, as NTFS orders a
// folder; names equal that way follow in plain byte order. Negative, 0 or positive.
int CompareNames(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    std::size_t i = 0;
    for (; x[i] != '\0' && UpperAscii(x[i]) == UpperAscii(y[i]); ++i) {
    }
    if (UpperAscii(x[i]) != UpperAscii(y[i])) return UpperAscii(x[i]) < UpperAscii(y[i]) ? -1 : 1;
    return std::strcmp(a, b);
}

#if !defined(_WIN32)
// What a listing looks for when it matches one path component.
struct ComponentMatch {
    const char* component;
    char* out;
    std::size_t outSize;
    bool found;
};

bool VisitComponent(void* context, const char* name) {
    ComponentMatch& m = *static_cast<ComponentMatch*>(context);
    if (std::strcmp(name, m.component) == 0) {
        text::Copy(m.out, m.outSize, name);
        m.found = true;
        return false;  // the exact spelling wins: nothing better can follow
    }
    if (!m.found && text::EqualsIgnoreCase(name, m.component)) {
        text::Copy(m.out, m.outSize, name);
        m.found = true;
    }
    return true;
}

// Finds the entry of folder whose name equals component ignoring letter case; the exact name
// wins over other spellings. Writes the entry's name; false when there is none.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the folder, then the component sought
bool MatchComponent(const char* folder, const char* component, char* out, std::size_t outSize) {
    ComponentMatch m{component, out, outSize, false};
    (void)CallListFolder(folder, VisitComponent, &m);  // an unreadable folder matches nothing
    return m.found;
}
#endif

// Maps a Windows path onto the file system: on Linux '\' becomes '/', and each existing
// component is matched ignoring letter case. Components after the first missing one are kept
// as given, so a new file is created under the matched folders. On Windows the path is taken
// as it is. False when the result does not fit.
bool MapPath(const char* path, char* out, std::size_t outSize) {
    if (path == nullptr || outSize == 0) return false;
#if defined(_WIN32)
    return text::Copy(out, outSize, path) == std::strlen(path) && path[0] != '\0';
#else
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
        if (*p != '\0') ++p;
        if (n == 0) {
            if (out[0] == '\0' && (path[0] == '/' || path[0] == '\\')) {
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
    }
    return out[0] != '\0';
#endif
}

// Reads a mode text into the open bits; false for a mode fopen would not take.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the mode text, then what it reads into
bool ParseMode(const char* mode, unsigned& how, bool& binary) {
    binary = false;
    bool plus = false;
    switch (mode[0]) {
        case 'r':
            how = kOpenRead;
            break;
        case 'w':
            how = kOpenWrite | kOpenCreate | kOpenTruncate;
            break;
        case 'a':
            how = kOpenWrite | kOpenCreate | kOpenAppend;
            break;
        default:
            return false;
    }
    for (const char* m = mode + 1; *m != '\0'; ++m) {
        if (*m == 'b') {
            binary = true;
        } else if (*m == '+') {
            plus = true;
        } else if (*m != 't') {
            return false;
        }
    }
    if (plus) how |= kOpenRead | kOpenWrite;
    return true;
}

// The next byte of the file: 0..255, -1 at the end, -2 on a read error.
int NextByte(File& f) {
    if (f.next == f.end) {
        const std::size_t want = f.unbuffered ? 1 : sizeof f.buffer;
        const std::ptrdiff_t got = CallRead(f.handle, f.buffer, want);
        if (got < 0) return -2;
        if (got == 0) return -1;
        f.next = 0;
        f.end = static_cast<std::size_t>(got);
    }
    return f.buffer[f.next++];
}

// The next character as the mode reads it: in text mode "\r\n" comes as "\n".
int NextChar(File& f) {
    const int c = NextByte(f);
    if (c != '\r' || !f.text) return c;
    const int following = NextByte(f);
    if (following == '\n') return '\n';
    if (following >= 0) --f.next;  // not a line end: keep the byte for the next read
    return c;
}

// Writes size bytes, going on after a short write; returns the number written. Fewer than
// size is a failure, which the file remembers.
std::size_t WriteAll(File& f, const unsigned char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::ptrdiff_t put = CallWrite(f.handle, bytes + done, size - done);
        if (put <= 0) {
            f.writeFailed = true;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    return done;
}

}  // namespace

File* FileOpen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    unsigned how = 0;
    bool binary = false;
    if (!ParseMode(mode, how, binary)) return nullptr;
    File* slot = nullptr;
    for (File& f : files) {
        if (!f.used) {
            slot = &f;
            break;
        }
    }
    if (slot == nullptr) return nullptr;
    char mapped[kPathSize];
    if (!MapPath(path, mapped, sizeof mapped)) return nullptr;
    const FileHandle handle = CallOpen(mapped, how);
    if (handle == kNoFileHandle) return nullptr;
    *slot = File{};
    slot->used = true;
    slot->handle = handle;
    slot->canRead = (how & kOpenRead) != 0;
    slot->canWrite = (how & kOpenWrite) != 0;
    slot->unbuffered = slot->canRead && slot->canWrite;
#if defined(_WIN32)
    slot->text = !binary;
#else
    (void)binary;  // the same bytes either way
#endif
    return slot;
}

std::size_t FileRead(File* f, void* buffer, std::size_t size) {
    if (f == nullptr || !f->used || !f->canRead || buffer == nullptr) return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::size_t n = 0;
    while (n < size) {
        if (!f->text && f->next == f->end && size - n >= sizeof f->buffer) {
            // A large binary read goes straight into the caller's buffer.
            const std::ptrdiff_t got = CallRead(f->handle, out + n, size - n);
            if (got <= 0) break;
            n += static_cast<std::size_t>(got);
            continue;
        }
        const int c = NextChar(*f);
        if (c < 0) break;
        out[n++] = static_cast<unsigned char>(c);
    }
    return n;
}

std::size_t FileWrite(File* f, const void* buffer, std::size_t size) {
    if (f == nullptr || !f->used || !f->canWrite || buffer == nullptr) return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    if (!f->text) return WriteAll(*f, bytes, size);
    // Text mode: "\n" goes out as "\r\n", a chunk at a time. A failed chunk counts as unwritten.
    unsigned char chunk[256];
    std::size_t done = 0;
    while (done < size) {
        std::size_t used = 0;
        std::size_t taken = 0;
        while (done + taken < size && used + 2 <= sizeof chunk) {
            const unsigned char c = bytes[done + taken++];
            if (c == '\n') chunk[used++] = '\r';
            chunk[used++] = c;
        }
        if (WriteAll(*f, chunk, used) != used) return done;
        done += taken;
    }
    return done;
}

bool FileReadLine(File* f, char* buffer, int size) {
    if (f == nullptr || !f->used || !f->canRead || buffer == nullptr || size <= 0) return false;
    int n = 0;
    while (n + 1 < size) {
        const int c = NextChar(*f);
        if (c == -2) return false;  // as fgets: a read error gives no line
        if (c == -1) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n > 0 || size == 1;
}

bool FileFlush(File* f) {
    // Writes go to the system as they are made: nothing waits in the layer, so flushing only
    // tells whether every write so far went through.
    return f != nullptr && f->used && !f->writeFailed;
}

bool FileClose(File* f) {
    if (f == nullptr || !f->used) return false;
    const bool closed = CallClose(f->handle);
    const bool ok = closed && !f->writeFailed;
    *f = File{};
    return ok;
}

bool FileReadRecord(const char* path, void* buffer, std::size_t size) {
    File* f = FileOpen(path, "rb");
    if (f == nullptr) return false;
    const std::size_t got = FileRead(f, buffer, size);
    (void)FileClose(f);  // only read: a failed close loses nothing
    return got == size;
}

bool FileDelete(const char* path) {
    char mapped[kPathSize];
    if (!MapPath(path, mapped, sizeof mapped)) return false;
    return CallRemove(mapped);
}

namespace {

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

// What one step of a search looks for: the least matching name after the one listed last.
struct NextName {
    const FileSearch* search;
    bool first;  // no name listed yet
    bool found;
    char best[sizeof(FileSearch::last)];
};

bool VisitSearch(void* context, const char* name) {
    NextName& step = *static_cast<NextName*>(context);
    if (std::strlen(name) >= sizeof step.best) return true;  // no file system makes these
    if (!WildcardMatch(step.search->pattern, name)) return true;
    if (!step.first && CompareNames(name, step.search->last) <= 0) return true;
    if (!step.found || CompareNames(name, step.best) < 0) {
        text::Copy(step.best, name);
        step.found = true;
    }
    return true;
}

// Lists the folder once for the next name; false at the end, or when the folder cannot be
// listed, which also ends the search.
bool Step(FileSearch& search, bool first, char* name, std::size_t nameSize) {
    NextName step{&search, first, false, {}};
    if (!CallListFolder(search.native, VisitSearch, &step) || !step.found) {
        search.active = false;
        return false;
    }
    text::Copy(search.last, step.best);
    text::Copy(name, nameSize, step.best);
    return true;
}

}  // namespace

bool FileFindFirst(const char* pattern, FileSearch& search, char* name, std::size_t nameSize) {
    search.active = false;
    search.last[0] = '\0';
    if (pattern == nullptr) return false;
    if (!SplitPattern(pattern, search)) return false;
    if (search.folder[0] == '\0') {
        search.native[0] = '\0';  // the working folder
    } else if (!MapPath(search.folder, search.native, sizeof search.native)) {
        return false;
    }
    search.active = true;
    return Step(search, true, name, nameSize);
}

bool FileFindNext(FileSearch& search, char* name, std::size_t nameSize) {
    if (!search.active) return false;
    return Step(search, false, name, nameSize);
}

void FileFindClose(FileSearch& search) {
    search.active = false;
}

}  // namespace platform
