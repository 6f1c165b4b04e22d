// The platform file layer: every file the module opens, writes, deletes or lists. Paths are
// the module's Windows paths relative to the host's working folder ("config\\UMmutmp.cfg").
// On Windows this is the C runtime and FindFirstFileA/FindNextFileA/FindClose; on Linux the
// path's backslashes become slashes and each existing component is matched ignoring letter
// case, as the Windows file system does; a new file is created under the matched folders.
#pragma once

#include <cstddef>

namespace platform {

struct File;  // an open file

// mode as for fopen: "r", "rb", "w", "wb". Null when the file cannot be opened.
File* FileOpen(const char* path, const char* mode);
// Reads up to size bytes; returns the number read.
std::size_t FileRead(File* f, void* buffer, std::size_t size);
// Writes size bytes; returns the number written. A buffered write may count bytes that never
// reach the file: a caller that must know writes them, then checks FileFlush and FileClose.
std::size_t FileWrite(File* f, const void* buffer, std::size_t size);
// Hands buffered bytes to the system; false when that fails (a full disk, a write error) or
// f is null.
bool FileFlush(File* f);
// Reads one line (as fgets: at most size - 1 characters, newline kept); false at end of file.
bool FileReadLine(File* f, char* buffer, int size);
// Closes the file, flushing what is still buffered; false when that or closing fails (the
// file is closed all the same) or f is null.
bool FileClose(File* f);
// Reads the first size bytes of a file as a byte stream, for fixed-size records. False when the
// file cannot be opened or holds fewer bytes; whatever follows them is ignored.
bool FileReadRecord(const char* path, void* buffer, std::size_t size);
// Deletes a file; true when it was deleted.
bool FileDelete(const char* path);

// A directory search by wildcard pattern ("config\\UMMUIdConfig\\*.cfg"). The caller owns the
// record; the layer keeps its system handle in it.
struct FileSearch {
    void* handle = nullptr;
    char folder[260] = {};
    char pattern[64] = {};
};
// First matching entry's name into name (bounded); false when nothing matches or the folder
// does not exist.
bool FileFindFirst(const char* pattern, FileSearch& search, char* name, std::size_t nameSize);
// Next matching entry; false at the end.
bool FileFindNext(FileSearch& search, char* name, std::size_t nameSize);
void FileFindClose(FileSearch& search);

}  // namespace platform
