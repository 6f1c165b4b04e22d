// The file layer's table of system calls, and faults on demand through it.
//
// Every operating-system call of the platform file layer (PlatformFiles.h) goes through one
// table of six operations, each known by a name:
//   "open"    opening a file (never a folder)
//   "read"    one read from an open file
//   "write"   one write to an open file
//   "close"   closing an open file
//   "delete"  deleting a file
//   "search"  one listing of a folder's entries: each step of a wildcard search, and on Linux
//             each path component matched ignoring letter case
// A test can replace entries of the table (to write short, say), or make a named operation
// fail: exactly at its N-th call from now, or for the next N calls. A failed operation acts as
// the system call failing: no file opened, a read or write error, a close reported as failed
// (the file is released all the same), no file deleted, a folder that cannot be listed.
//
// One table serves the whole process. The module, the stand-in add-ons and the test program
// each hold their own copy of the file layer; when the host offers the shared table (the
// stand-in host does, through the export kHostFileCallHubName), every copy uses that one, so
// a fault armed by a test or by halvorn-sim reaches the module's file calls. A host that
// offers none (the real simulator) leaves each copy its own table with the system's calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Operations of the table, in the order of kFileCallNames.
enum class FileCall : int { kOpen, kRead, kWrite, kClose, kDelete, kSearch };
constexpr int kFileCallCount = 6;
constexpr const char* kFileCallNames[kFileCallCount] = {"open",  "read",   "write",
                                                        "close", "delete", "search"};

// A system handle of an open file (a descriptor on Linux, a HANDLE on Windows).
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFileHandle = -1;

// How a file is opened; combined as bits.
constexpr unsigned kOpenRead = 1u;      // reading allowed
constexpr unsigned kOpenWrite = 2u;     // writing allowed
constexpr unsigned kOpenCreate = 4u;    // made when missing
constexpr unsigned kOpenTruncate = 8u;  // emptied when it exists
constexpr unsigned kOpenAppend = 16u;   // every write goes to the end

// Called for each entry of a listed folder ("." and ".." left out); false stops the listing.
using FolderVisitor = bool (*)(void* context, const char* name);

// The system calls. Paths are native (already mapped onto the file system on Linux).
struct FileSystemCalls {
    // An open file, or kNoFileHandle.
    FileHandle (*open)(const char* path, unsigned how);
    // Bytes read (0 at the end), or -1 on an error.
    std::ptrdiff_t (*read)(FileHandle file, void* buffer, std::size_t size);
    // Bytes written, possibly fewer than size; -1 on an error.
    std::ptrdiff_t (*write)(FileHandle file, const void* buffer, std::size_t size);
    // True when the file was closed without error; the handle is gone either way.
    bool (*close)(FileHandle file);
    // True when the file was deleted.
    bool (*remove)(const char* path);
    // Lists a folder ("" is the working folder); false when it cannot be read.
    bool (*listFolder)(const char* folder, FolderVisitor visit, void* context);
};

// The operating system's own calls, as this copy of the layer makes them.
const FileSystemCalls& SystemFileCalls();
// The table in use now.
FileSystemCalls CurrentFileCalls();
// Replaces the table; a null entry stands for the system's own call.
void ReplaceFileCalls(const FileSystemCalls& calls);
// Puts the system's own calls back.
void RestoreFileCalls();

// Results of the fault controls.
constexpr int kFileFaultOk = 0;
constexpr int kFileFaultUnknownName = -1;  // no operation has that name
constexpr int kFileFaultBadCount = -2;     // N out of range

// Whether an operation of that name exists (names are matched exactly).
bool IsFileCallName(const char* name);
// Arms a fault: the n-th call of the operation from now fails, once (n >= 1). Replaces any
// fault armed on it before and sets its fired count to 0.
int FailFileCallAt(const char* name, int n);
// Arms a fault: the next count calls fail (count >= 1), or every call from now on
// (count < 0); count 0 disarms it. Sets the fired count to 0.
int FailFileCalls(const char* name, int count);
// How often the fault armed on that operation has fired since it was armed; -1 for an
// unknown name. With a null or empty name: the total over all operations.
int FileFaultsFired(const char* name);
// Calls of the operation since the latest ClearFileFaults (failed ones included); -1 for an
// unknown name.
long FileCallsMade(const char* name);
// Disarms every fault and sets every count to 0.
void ClearFileFaults();

// The layer's way into the table: each counts the call, fails it when an armed fault fires,
// and otherwise makes the table's call.
FileHandle CallOpen(const char* path, unsigned how);
std::ptrdiff_t CallRead(FileHandle file, void* buffer, std::size_t size);
std::ptrdiff_t CallWrite(FileHandle file, const void* buffer, std::size_t size);
bool CallClose(FileHandle file);
bool CallRemove(const char* path);
bool CallListFolder(const char* folder, FolderVisitor visit, void* context);

// What the stand-in host shares: the replaced calls and the fault state of every operation.
// Plain data, so that every copy of the layer reads the same layout.
struct FileFaultState {
    std::int32_t skip;       // calls still to pass before the fault fires
    std::int32_t remaining;  // calls to fail once it fires (< 0: every one)
    std::int32_t fired;      // failures since armed
    std::int32_t calls;      // calls since cleared
};
// Counts one call against its fault state; true when the armed fault makes this call fail (after
// the calls it lets pass, for as many calls as it is armed for). The one rule for every copy of
// the file layer and for the host's own file writes.
inline bool CountCall(FileFaultState& f) {
    if (f.calls < INT32_MAX) ++f.calls;
    if (f.remaining == 0) return false;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    if (f.remaining > 0) --f.remaining;
    if (f.fired < INT32_MAX) ++f.fired;
    return true;
}
struct FileCallHub {
    std::uint32_t size;  // sizeof(FileCallHub) of the host that made it
    FileSystemCalls replaced;
    FileFaultState faults[kFileCallCount];
};
// The C name under which a host exports `FileCallHub* Hub()` to share its table.
constexpr const char* kHostFileCallHubName = "HostFileCallHub";

}  // namespace platform
