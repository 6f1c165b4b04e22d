// The platform file layer: every file the module opens, writes, deletes or lists. Paths are
// the module's Windows paths relative to the host's working folder ("config\\UMmutmp.cfg"),
// with '\' or '/' between components. On Windows the layer uses the Win32 file calls; on
// Linux each existing path component is matched ignoring letter case, as the Windows file
// system does (the exact spelling wins where the disk holds several), and a new file is
// created under the matched folders.
//
// The layer allocates no heap memory: open files live in a fixed table of kMaxOpenFiles
// records, folders are read into fixed buffers. Its system calls go through the replaceable
// table of FileSystemCalls.h, so tests can make any of them fail.
//
// Writing contract: the layer keeps no write buffer. When FileWrite returns size, all bytes
// have been handed to the operating system; anything less is a failure (a full disk, a file
// size limit, an error), and the file remembers it. FileClose reports that failure as well as
// a failed close, so a caller that checks the FileWrite result and the FileClose result has
// checked everything: there is nothing left to flush.
#pragma once

#include <cstddef>

#include "host/FileSystemCalls.h"

namespace platform {

// Files open at once, per copy of the layer; FileOpen gives null beyond this.
constexpr int kMaxOpenFiles = 8;

struct File;  // an open file, a record of the layer's fixed table

// mode as for fopen: "r", "w" or "a", followed by any of "b", "t" and "+" ("rb", "wb", "a+").
// "w" empties or creates, "a" creates and writes every byte at the end, "+" adds reading or
// writing. Text mode (no "b") on Windows reads "\r\n" as "\n" and writes "\n" as "\r\n", as
// the C runtime does; on Linux both modes are the same. Null when the file cannot be opened,
// the mode is none of these, or kMaxOpenFiles files are open.
File* FileOpen(const char* path, const char* mode);
// Reads up to size bytes; returns the number read, fewer at the end of the file or on an
// error.
std::size_t FileRead(File* f, void* buffer, std::size_t size);
// Writes size bytes; returns the number written. Fewer than size means the write failed;
// FileClose will report it too. 0 for a file not opened for writing.
std::size_t FileWrite(File* f, const void* buffer, std::size_t size);
// Reads one line (as fgets: at most size - 1 characters, newline kept, always terminated);
// false at the end of the file or on a read error.
bool FileReadLine(File* f, char* buffer, int size);
// True when every write on the file so far went through (writes are not buffered by the layer,
// so there is nothing to hand on); false after a failed or short write, or for a null file.
bool FileFlush(File* f);
// Closes the file and gives its record back. True only when the close succeeded and no write
// on the file failed; false for a null file. The file is closed either way.
bool FileClose(File* f);
// Reads the first size bytes of a file as a byte stream, for fixed-size records. False when the
// file cannot be opened or holds fewer bytes; whatever follows them is ignored.
bool FileReadRecord(const char* path, void* buffer, std::size_t size);
// Deletes a file; true when it was deleted.
bool FileDelete(const char* path);

// A directory search by wildcard pattern ("config\\UMMUIdConfig\\*.cfg"): '*' and '?' match
// ignoring letter case, on the entry's own name only; "." and ".." are never listed. Names come
// in one order on every platform and file system, the order of a Windows search on NTFS:
// compared byte by byte with ASCII letters upper-cased (names that differ only in case, which
// only Linux can hold, follow each other in byte order). Each step lists the folder anew and
// takes the next name in that order, so a search holds no system handle and files added or
// deleted meanwhile never make a name come twice. The caller owns the record.
struct FileSearch {
    bool active = false;     // between a successful FileFindFirst and the end or the close
    char folder[260] = {};   // the pattern's folder as given
    char pattern[64] = {};   // the pattern's last component
    char native[1024] = {};  // the folder as found on the file system
    char last[260] = {};     // the whole name listed last
};
// First matching entry's name into name (cut to nameSize, terminated); false when nothing
// matches, the folder does not exist, or the folder or pattern does not fit the record.
bool FileFindFirst(const char* pattern, FileSearch& search, char* name, std::size_t nameSize);
// Next matching entry; false at the end (or when the folder can no longer be listed).
bool FileFindNext(FileSearch& search, char* name, std::size_t nameSize);
void FileFindClose(FileSearch& search);

}  // namespace platform
