// The file layer's table of system calls and its faults (see FileSystemCalls.h).
#include "host/FileSystemCalls.h"

#include <cstring>

#include "host/OrbiterApi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#if !defined(_WIN32)
// Offered by a host that shares its table (the stand-in host); null where none does.
extern "C" __attribute__((weak, visibility("default"))) platform::FileCallHub* HostFileCallHub();
#endif

namespace platform {
namespace {

#if defined(_WIN32)

HANDLE AsHandle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

// Translates the kOpen bits into the access and creation values of Windows. For example, write,
// create and append together (2 + 4 + 16 = 22) give append access with OPEN_ALWAYS, so a missing
// file is made and an existing one keeps its content.
FileHandle SystemOpen(const char* path, unsigned how) {
    DWORD access = 0;
    if ((how & kOpenRead) != 0) access |= GENERIC_READ;
    if ((how & kOpenWrite) != 0) {
        // Append access comes without general write access, because that is what makes Windows put
        // every write at the end of the file. With GENERIC_WRITE the writes would land at the file
        // position instead.
        access |= (how & kOpenAppend) != 0 ? (FILE_APPEND_DATA | SYNCHRONIZE) : GENERIC_WRITE;
    }
    DWORD creation = OPEN_EXISTING;
    if ((how & kOpenCreate) != 0) {
        creation = (how & kOpenTruncate) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
    } else if ((how & kOpenTruncate) != 0) {
        creation = TRUNCATE_EXISTING;
    }
    // Shared for reading and writing, as the C runtime opens files.
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNoFileHandle;
    return reinterpret_cast<FileHandle>(h);
}

std::ptrdiff_t SystemRead(FileHandle file, void* buffer, std::size_t size) {
    // The Windows call takes a 32-bit count, so one read asks for at most 1 GiB. Without the cap a
    // size of exactly 4 GiB would be cast to 0, and the read would return 0 and look like the end
    // of the file.
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(AsHandle(file), buffer, want, &got, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t SystemWrite(FileHandle file, const void* buffer, std::size_t size) {
    // Capped as in SystemRead, so a larger buffer comes back as a short write and the caller has
    // to go on with the rest.
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!WriteFile(AsHandle(file), buffer, want, &put, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(put);
}

bool SystemClose(FileHandle file) {
    return CloseHandle(AsHandle(file)) != 0;
}

bool SystemRemove(const char* path) {
    return DeleteFileA(path) != 0;
}

bool SystemListFolder(const char* folder, FolderVisitor visit, void* context) {
    char pattern[MAX_PATH];
    const std::size_t length = std::strlen(folder);
    if (length + 3 > sizeof pattern) return false;  // "\\*" and the terminator
    std::memcpy(pattern, folder, length);
    std::size_t n = length;
    // A separator is added only where the folder does not end in one. An empty folder gets none,
    // so the pattern is just "*" and lists the working folder, not the root of the drive.
    if (n > 0 && pattern[n - 1] != '\\' && pattern[n - 1] != '/') pattern[n++] = '\\';
    pattern[n++] = '*';
    pattern[n] = '\0';
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    // A pattern without a match counts as a listing that succeeded with no entries. Another error,
    // such as a folder that does not exist, is a failure.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // empty
    bool more = true;
    while (more) {
        data.cFileName[sizeof data.cFileName - 1] = '\0';
        const bool dots =
            std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0;
        // A visitor that stops the listing early leaves the loop here, and the result is still
        // true.
        if (!dots && !visit(context, data.cFileName)) break;
        more = FindNextFileA(h, &data) != 0;
    }
    (void)FindClose(h);  // a listing already read in full
    return true;
}

#else

FileHandle SystemOpen(const char* path, unsigned how) {
    int flags = O_CLOEXEC;
    const bool reading = (how & kOpenRead) != 0;
    const bool writing = (how & kOpenWrite) != 0;
    // The access modes are distinct values, not bits to be combined: O_RDONLY is 0 on Linux, so
    // read and write together need O_RDWR. With neither bit set the file is opened for reading.
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    if ((how & kOpenCreate) != 0) flags |= O_CREAT;
    if ((how & kOpenTruncate) != 0) flags |= O_TRUNC;
    if ((how & kOpenAppend) != 0) flags |= O_APPEND;
    int fd;
    // A signal can interrupt the call before it has done anything; that is no failure of the file,
    // so the call is made again. Reads and writes below do the same.
    do {
        fd = ::open(path, flags, 0666);  // the umask applies, as for fopen
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kNoFileHandle : static_cast<FileHandle>(fd);
}

std::ptrdiff_t SystemRead(FileHandle file, void* buffer, std::size_t size) {
    ssize_t got;
    do {
        got = ::read(static_cast<int>(file), buffer, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t SystemWrite(FileHandle file, const void* buffer, std::size_t size) {
    ssize_t put;
    do {
        put = ::write(static_cast<int>(file), buffer, size);
    } while (put < 0 && errno == EINTR);
    return put < 0 ? -1 : static_cast<std::ptrdiff_t>(put);
}

bool SystemClose(FileHandle file) {
    // Not retried on EINTR: the descriptor is gone on Linux whatever close returns.
    return ::close(static_cast<int>(file)) == 0;
}

bool SystemRemove(const char* path) {
    return ::unlink(path) == 0;
}

bool SystemListFolder(const char* folder, FolderVisitor visit, void* context) {
    // opendir fails on an empty path, so the working folder is named explicitly.
    DIR* dir = ::opendir(folder[0] != '\0' ? folder : ".");
    if (dir == nullptr) return false;
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared before each step because the visitor's own calls may have left a value in
        // it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0;  // the end of the folder, or an error reading it
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (!visit(context, name)) break;
    }
    (void)::closedir(dir);  // a folder only read
    return ok;
}

#endif

// The entries stand in the order of the struct's members. None is null, so Pick can always fall
// back on this table.
constexpr FileSystemCalls kSystemCalls = {SystemOpen,  SystemRead,   SystemWrite,
                                          SystemClose, SystemRemove, SystemListFolder};

FileCallHub ownHub = {sizeof(FileCallHub), {}, {}};  // used where the host shares none
FileCallHub* hub = nullptr;                          // the table in use, found at first use

// The host's shared table when it offers one of this layout, else this copy's own.
FileCallHub& Hub() {
    // The choice is made once and kept, so faults and replaced calls stay in one table for as long
    // as this copy runs.
    if (hub != nullptr) return *hub;
    FileCallHub* shared = nullptr;
#if defined(_WIN32)
    // The host library is the one that holds the host functions this module imports.
    HMODULE host = nullptr;
    // The address of an imported host function identifies the library to search. The reference
    // count is left unchanged, so there is nothing to release afterwards.
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&oapiGetSimTime), &host)) {
        using HubFn = FileCallHub* (*)();
        const HubFn offer = reinterpret_cast<HubFn>(
            reinterpret_cast<void*>(GetProcAddress(host, kHostFileCallHubName)));
        if (offer != nullptr) shared = offer();
    }
#else
    // A weak function that nobody defines has a null address, so it is tested before the call.
    if (HostFileCallHub != nullptr) shared = HostFileCallHub();
#endif
    // A table of another size has another layout, and indexing its faults would touch the wrong
    // memory, so it is passed over for this copy's own.
    hub = (shared != nullptr && shared->size == sizeof(FileCallHub)) ? shared : &ownHub;
    return *hub;
}

// The position found here also indexes the fault states, which Fails reaches through the FileCall
// value. The names and the enum must therefore keep the same order: "close" is 3, as is kClose.
int IndexOf(const char* name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < kFileCallCount; ++i) {
        if (std::strcmp(kFileCallNames[i], name) == 0) return i;
    }
    return -1;
}

// Counts a call of op; true when an armed fault makes it fail.
bool Fails(FileCall op) {
    return CountCall(Hub().faults[static_cast<int>(op)]);
}

template <typename Fn>
Fn Pick(Fn replaced, Fn system) {
    return replaced != nullptr ? replaced : system;
}

}  // namespace

const FileSystemCalls& SystemFileCalls() {
    return kSystemCalls;
}

FileSystemCalls CurrentFileCalls() {
    // The result is a copy with every null entry filled in. A test can keep it and call through it
    // from its replacement, even after the table has changed.
    const FileSystemCalls& r = Hub().replaced;
    return FileSystemCalls{
        Pick(r.open, kSystemCalls.open),     Pick(r.read, kSystemCalls.read),
        Pick(r.write, kSystemCalls.write),   Pick(r.close, kSystemCalls.close),
        Pick(r.remove, kSystemCalls.remove), Pick(r.listFolder, kSystemCalls.listFolder)};
}

void ReplaceFileCalls(const FileSystemCalls& calls) {
    // The whole table is overwritten, so an entry left null drops an earlier replacement. Armed
    // faults and counts stay as they are.
    Hub().replaced = calls;
}

void RestoreFileCalls() {
    Hub().replaced = FileSystemCalls{};
}

bool IsFileCallName(const char* name) {
    return IndexOf(name) >= 0;
}

int FailFileCallAt(const char* name, int n) {
    const int i = IndexOf(name);
    if (i < 0) return kFileFaultUnknownName;
    if (n < 1) return kFileFaultBadCount;
    FileFaultState& f = Hub().faults[i];
    // With n = 3, skip is 2 and remaining is 1: two calls pass and bring skip to 0, the third
    // fails and brings remaining to 0, and the fourth passes again.
    f.skip = n - 1;
    f.remaining = 1;
    f.fired = 0;
    return kFileFaultOk;
}

int FailFileCalls(const char* name, int count) {
    const int i = IndexOf(name);
    if (i < 0) return kFileFaultUnknownName;
    FileFaultState& f = Hub().faults[i];
    f.skip = 0;
    // CountCall lowers only a positive remaining, so -1 never runs out.
    f.remaining = count < 0 ? -1 : count;
    f.fired = 0;
    return kFileFaultOk;
}

int FileFaultsFired(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        int total = 0;
        for (const FileFaultState& f : Hub().faults) total += f.fired;
        return total;
    }
    const int i = IndexOf(name);
    return i < 0 ? -1 : Hub().faults[i].fired;
}

long FileCallsMade(const char* name) {
    const int i = IndexOf(name);
    return i < 0 ? -1L : static_cast<long>(Hub().faults[i].calls);
}

void ClearFileFaults() {
    // Unlike arming a fault, this also resets the number of calls made. Replaced calls stay in
    // place.
    for (FileFaultState& f : Hub().faults) f = FileFaultState{};
}

FileHandle CallOpen(const char* path, unsigned how) {
    // The fault is decided before the table's call, so a failed open neither creates nor empties a
    // file.
    if (Fails(FileCall::kOpen)) return kNoFileHandle;
    return Pick(Hub().replaced.open, kSystemCalls.open)(path, how);
}

std::ptrdiff_t CallRead(FileHandle file, void* buffer, std::size_t size) {
    if (Fails(FileCall::kRead)) return -1;
    return Pick(Hub().replaced.read, kSystemCalls.read)(file, buffer, size);
}

std::ptrdiff_t CallWrite(FileHandle file, const void* buffer, std::size_t size) {
    // Nothing reaches the file when the fault fires, not even part of the buffer.
    if (Fails(FileCall::kWrite)) return -1;
    return Pick(Hub().replaced.write, kSystemCalls.write)(file, buffer, size);
}

bool CallClose(FileHandle file) {
    const bool failed = Fails(FileCall::kClose);
    // The file is released even when its close is made to fail: a fault must not leak it.
    const bool closed = Pick(Hub().replaced.close, kSystemCalls.close)(file);
    return closed && !failed;
}

bool CallRemove(const char* path) {
    if (Fails(FileCall::kDelete)) return false;
    return Pick(Hub().replaced.remove, kSystemCalls.remove)(path);
}

bool CallListFolder(const char* folder, FolderVisitor visit, void* context) {
    // A listing counts as one call however many entries it visits, and a fault fires before the
    // first visit.
    if (Fails(FileCall::kSearch)) return false;
    return Pick(Hub().replaced.listFolder, kSystemCalls.listFolder)(folder, visit, context);
}

}  // namespace platform
