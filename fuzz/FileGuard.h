// A watch on every file the process creates, writes, renames or deletes, for fuzz targets whose
// input names paths (the halvorn-sim command language). While the guard is armed, each such
// call (open and fopen for writing, creat, mkdir, unlink, remove, rmdir, rename, truncate, link,
// symlink, and their *at and 64-bit forms) has its path resolved (the folders that exist by
// their real path, the rest as written) and must lie inside the allowed folder. A call outside
// it is not carried out: the guard reports the call, the resolved path and what the target was
// doing, and aborts, so that libFuzzer keeps the input as a crash and a CTest run fails.
//
// The calls are caught by interposition: the fuzz program defines the C library's functions
// itself and passes each call on to the next definition (RTLD_NEXT). The program's definitions
// come first in the dynamic symbol lookup, so the calls of the shared libraries (the stand-in
// host, the module libraries, the C++ library's streams and std::filesystem) reach them too.
// Calls the C library makes inside itself are not seen; the guard watches the entry points.
//
// Linux only (a Windows executable has no such interposition).
#pragma once

#include <string>
#include <vector>

namespace fuzz::fileguard {

// Arms the guard: from now on every file change must lie inside `folder` (an existing folder).
void Arm(const std::string& folder);
void Disarm();
// What the target is doing, for the report of a call outside the folder.
void SetContext(const std::string& what);
// Files libFuzzer writes when an input crashes (crash-, timeout-, leak-, oom-, slow-unit-
// followed by the input's hash) in this folder or as this exact path are its own, not the
// input's; the target passes libFuzzer's options (the last of each option counts).
void AllowArtifacts(const std::vector<std::string>& options);

// A path as the guard resolves it: absolute, the longest existing leading part by its real
// path, the rest appended as written with "." and ".." taken lexically.
std::string Resolve(const std::string& path);

}  // namespace fuzz::fileguard
