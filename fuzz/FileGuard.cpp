// The file guard (see FileGuard.h): the interposed C library entry points and the path check.
#undef _FORTIFY_SOURCE  // the guard defines open() itself, not the header's checked inline form
#include "fuzz/FileGuard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "hostsim/Strings.h"

namespace fuzz::fileguard {

namespace {

// Stops the process at the first call that would change a file outside one folder. An interposed
// entry point looks up the real function, hands its path to Check and calls on only if Check
// returns. Check resolves the path in the same way as Arm resolved the folder, so the two compare
// as plain text. These variables are the state they share; only the flag is atomic, so the strings
// must be set while no other thread can be inside Check.
std::atomic<bool> armed{false};
std::string allowed;  // the resolved folder
std::string context;  // what the target is doing
std::string artifactPrefix = "./";
std::string exactArtifact;

// The real path of a folder an *at call names by its descriptor; empty when unknown.
std::string FolderOf(int dirfd) {
    // The working folder is read at the time of the call, not when the guard was armed, so a later
    // change of folder is followed.
    if (dirfd == AT_FDCWD) {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
    }
    char link[64];
    (void)std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);  // always fits
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    // readlink writes no ending NUL, so the string is built from the returned length.
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Neither this nor FolderOf uses a call that is interposed below, so resolving a path cannot lead
// back into Check. A null path gives an empty string, which lies in no folder. An unknown folder
// gives an empty prefix, so "x" is judged as "/x".
std::string ResolveAt(int dirfd, const char* path) {
    if (path == nullptr) return std::string();
    std::string p(path);
    if (p.empty() || p[0] != '/') p = FolderOf(dirfd) + "/" + p;
    // The longest leading part that exists, by its real path (symbolic links followed). These
    // are the system's paths: only "/" separates, a backslash belongs to a file name.
    std::vector<std::string> parts = hostsim::SplitPath(p, "/");
    // Drops one part at a time from the end until realpath succeeds. With only /tmp/r existing,
    // "/tmp/r/new/../a" fails at four lengths or fewer until the prefix is /tmp/r; then "new" is
    // pushed, ".." pops it and "a" is pushed, which gives /tmp/r/a.
    std::size_t existing = parts.size();
    std::string base = "/";
    for (;;) {
        std::string prefix;
        for (std::size_t i = 0; i < existing; ++i) prefix += "/" + parts[i];
        if (prefix.empty()) prefix = "/";
        char real[PATH_MAX];
        if (realpath(prefix.c_str(), real) != nullptr) {
            base = real;
            break;
        }
        // With no parts left the prefix was "/" itself; stopping here keeps the unsigned count
        // from wrapping round.
        if (existing == 0) break;
        --existing;
    }
    // The rest as written.
    std::vector<std::string> out = hostsim::SplitPath(base, "/");
    for (std::size_t i = existing; i < parts.size(); ++i) {
        if (parts[i] == ".") continue;
        if (parts[i] == "..") {
            // At the top there is nothing to pop: ".." of "/" stays "/", as in the file system.
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(parts[i]);
    }
    std::string resolved;
    for (const std::string& part : out) resolved += "/" + part;
    return resolved.empty() ? std::string("/") : resolved;
}

// Compares the path as the caller wrote it, not resolved. With the default prefix "./",
// "./crash-0a1b" matches and "crash-0a1b" does not.
bool IsArtifact(const char* path) {
    if (path == nullptr) return false;
    // The emptiness test keeps an option that was not given from matching an empty path.
    if (!exactArtifact.empty() && exactArtifact == path) return true;
    if (std::strncmp(path, artifactPrefix.c_str(), artifactPrefix.size()) != 0) return false;
    const char* rest = path + artifactPrefix.size();
    for (const char* kind : {"crash-", "timeout-", "leak-", "oom-", "slow-unit-"}) {
        const std::size_t n = std::strlen(kind);
        if (std::strncmp(rest, kind, n) != 0) continue;
        const char* hash = rest + n;
        if (*hash == '\0') return false;
        for (; *hash != '\0'; ++hash) {
            // Only lower-case hex digits may follow the kind. A dot or slash therefore ends the
            // match, and "crash-../x" goes on to the normal check.
            const bool hex = (*hash >= '0' && *hash <= '9') || (*hash >= 'a' && *hash <= 'f');
            if (!hex) return false;
        }
        return true;
    }
    return false;
}

// The character after the folder name must be a slash: for /tmp/r, "/tmp/r/a" is inside and
// "/tmp/rx" is not. The size test comes first so that this character exists.
bool Inside(const std::string& resolved) {
    return resolved == allowed ||
           (resolved.size() > allowed.size() && resolved.compare(0, allowed.size(), allowed) == 0 &&
            resolved[allowed.size()] == '/');
}

// Checks one path of a call that changes files; returns only when the call may go on.
void Check(const char* call, int dirfd, const char* path) {
    // The flag is tested first. It is initialised at compile time, so a library that opens files
    // before this file's strings are constructed gets past here without touching them.
    if (!armed.load() || IsArtifact(path)) return;
    const std::string resolved = ResolveAt(dirfd, path);
    if (Inside(resolved)) return;
    armed.store(false);  // what follows (the crash report) writes files of its own
    std::fprintf(stderr,
                 "fuzz: invariant broken: a file outside the root folder %s\n"
                 "  call: %s(\"%s\") -> %s (not carried out)\n  while: %s\n",
                 allowed.c_str(), call, path == nullptr ? "(null)" : path, resolved.c_str(),
                 context.c_str());
    std::fflush(stderr);
    // Aborting here, before the entry point reaches the real function, is what keeps the call from
    // being carried out.
    std::abort();
}

// O_CREAT and O_TRUNC change files even together with O_RDONLY, so the access mode alone is not
// enough. O_TMPFILE includes the O_DIRECTORY bit and must match in full; otherwise simply opening
// a folder for reading would count as writing.
bool OpensForWriting(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0 ||
           (flags & O_TMPFILE) == O_TMPFILE;
}

// "r" and "rb" only read, while "r+" writes because of its plus sign.
bool ModeWrites(const char* mode) {
    return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr;
}

// Must agree with the cases in which the C library reads a third argument. Fetching one the caller
// did not pass would be undefined behaviour.
bool TakesMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// RTLD_NEXT finds the definition after the program's own; a plain lookup by name could return the
// interposed function and recurse. Without a next definition the call cannot be passed on, so the
// process stops.
template <typename F>
F Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr) {
        std::fprintf(stderr, "fuzz: no %s in the C library\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

}  // namespace

// The folder is stored before the flag is raised, so a thread that sees the guard armed also sees
// the folder. Resolving it here means that a folder reached through a symbolic link still matches
// the real paths found later.
void Arm(const std::string& folder) {
    allowed = ResolveAt(AT_FDCWD, folder.c_str());
    armed.store(true);
}

void Disarm() {
    armed.store(false);
}

void SetContext(const std::string& what) {
    context = what;
}

// Matching is by the text of the option, and a later option overwrites an earlier one. Options
// that are absent leave the current values in place.
void AllowArtifacts(const std::vector<std::string>& options) {
    for (const std::string& arg : options) {
        if (arg.compare(0, 17, "-artifact_prefix=") == 0) artifactPrefix = arg.substr(17);
        if (arg.compare(0, 21, "-exact_artifact_path=") == 0) exactArtifact = arg.substr(21);
    }
}

std::string Resolve(const std::string& path) {
    return ResolveAt(AT_FDCWD, path.c_str());
}

}  // namespace fuzz::fileguard

// ---------------------------------------------------------------------------------------------
// The interposed entry points. Each checks its paths, then passes the call on unchanged.

using fuzz::fileguard::Check;

// The static local makes the lookup happen once per function, at its first call, and its
// initialisation is thread-safe. The name is turned into a string, so the symbol looked up is the
// one being defined.
#define HALVORN_NEXT(name, type) static const auto next = fuzz::fileguard::Next<type>(#name)
// The mode an open call carries after its flags, read only when the flags say it is there;
// a macro, since only the variadic function itself can walk its arguments.
#define HALVORN_OPEN_MODE(flags)                            \
    mode_t mode = 0;                                        \
    if (fuzz::fileguard::TakesMode(flags)) {                \
        va_list args;                                       \
        va_start(args, flags);                              \
        mode = static_cast<mode_t>(va_arg(args, unsigned)); \
        va_end(args);                                       \
    }

extern "C" {

// The mode is passed on even when the caller gave none. It is then 0, and the real function does
// not read it for such flags.
int open(const char* path, int flags, ...) {
    HALVORN_NEXT(open, int (*)(const char*, int, ...));
    HALVORN_OPEN_MODE(flags);
    if (fuzz::fileguard::OpensForWriting(flags)) Check("open", AT_FDCWD, path);
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    HALVORN_NEXT(open64, int (*)(const char*, int, ...));
    HALVORN_OPEN_MODE(flags);
    if (fuzz::fileguard::OpensForWriting(flags)) Check("open64", AT_FDCWD, path);
    return next(path, flags, mode);
}

// The descriptor goes to Check as well, since a relative path here starts at that folder and not
// at the working folder.
int openat(int dirfd, const char* path, int flags, ...) {
    HALVORN_NEXT(openat, int (*)(int, const char*, int, ...));
    HALVORN_OPEN_MODE(flags);
    if (fuzz::fileguard::OpensForWriting(flags)) Check("openat", dirfd, path);
    return next(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    HALVORN_NEXT(openat64, int (*)(int, const char*, int, ...));
    HALVORN_OPEN_MODE(flags);
    if (fuzz::fileguard::OpensForWriting(flags)) Check("openat64", dirfd, path);
    return next(dirfd, path, flags, mode);
}

// There are no flags to look at: creat creates or empties the file, so it is checked each time.
int creat(const char* path, mode_t mode) {
    HALVORN_NEXT(creat, int (*)(const char*, mode_t));
    Check("creat", AT_FDCWD, path);
    return next(path, mode);
}

int creat64(const char* path, mode_t mode) {
    HALVORN_NEXT(creat64, int (*)(const char*, mode_t));
    Check("creat64", AT_FDCWD, path);
    return next(path, mode);
}

// Needs its own check, because the open that the C library makes inside fopen does not come
// through the definition above.
FILE* fopen(const char* path, const char* mode) {
    HALVORN_NEXT(fopen, FILE * (*)(const char*, const char*));
    if (fuzz::fileguard::ModeWrites(mode)) Check("fopen", AT_FDCWD, path);
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    HALVORN_NEXT(fopen64, FILE * (*)(const char*, const char*));
    if (fuzz::fileguard::ModeWrites(mode)) Check("fopen64", AT_FDCWD, path);
    return next(path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
    HALVORN_NEXT(freopen, FILE * (*)(const char*, const char*, FILE*));
    // A null path asks to change the mode of the file already open on the stream, so there is no
    // path to judge.
    if (path != nullptr && fuzz::fileguard::ModeWrites(mode)) Check("freopen", AT_FDCWD, path);
    return next(path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    HALVORN_NEXT(freopen64, FILE * (*)(const char*, const char*, FILE*));
    if (path != nullptr && fuzz::fileguard::ModeWrites(mode)) Check("freopen64", AT_FDCWD, path);
    return next(path, mode, stream);
}

int mkdir(const char* path, mode_t mode) {
    HALVORN_NEXT(mkdir, int (*)(const char*, mode_t));
    Check("mkdir", AT_FDCWD, path);
    return next(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    HALVORN_NEXT(mkdirat, int (*)(int, const char*, mode_t));
    Check("mkdirat", dirfd, path);
    return next(dirfd, path, mode);
}

int unlink(const char* path) {
    HALVORN_NEXT(unlink, int (*)(const char*));
    Check("unlink", AT_FDCWD, path);
    return next(path);
}

// Removes a file or a folder depending on the flags; both need the same check of the path.
int unlinkat(int dirfd, const char* path, int flags) {
    HALVORN_NEXT(unlinkat, int (*)(int, const char*, int));
    Check("unlinkat", dirfd, path);
    return next(dirfd, path, flags);
}

int rmdir(const char* path) {
    HALVORN_NEXT(rmdir, int (*)(const char*));
    Check("rmdir", AT_FDCWD, path);
    return next(path);
}

int remove(const char* path) {
    HALVORN_NEXT(remove, int (*)(const char*));
    Check("remove", AT_FDCWD, path);
    return next(path);
}

// The old name disappears and the new one appears, so both must lie inside. Both are checked
// before the call, so a refusal leaves nothing half done.
int rename(const char* from, const char* to) {
    HALVORN_NEXT(rename, int (*)(const char*, const char*));
    Check("rename", AT_FDCWD, from);
    Check("rename", AT_FDCWD, to);
    return next(from, to);
}

// Each path is resolved against its own descriptor; swapping the two would judge relative paths by
// the wrong folder.
int renameat(int fromfd, const char* from, int tofd, const char* to) {
    HALVORN_NEXT(renameat, int (*)(int, const char*, int, const char*));
    Check("renameat", fromfd, from);
    Check("renameat", tofd, to);
    return next(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned flags) {
    HALVORN_NEXT(renameat2, int (*)(int, const char*, int, const char*, unsigned));
    Check("renameat2", fromfd, from);
    Check("renameat2", tofd, to);
    return next(fromfd, from, tofd, to, flags);
}

// Changes a file by its path without an open call, so the checks on opening would not notice it.
int truncate(const char* path, off_t length) {
    HALVORN_NEXT(truncate, int (*)(const char*, off_t));
    Check("truncate", AT_FDCWD, path);
    return next(path, length);
}

int truncate64(const char* path, off64_t length) {
    HALVORN_NEXT(truncate64, int (*)(const char*, off64_t));
    Check("truncate64", AT_FDCWD, path);
    return next(path, length);
}

// Only the new name is checked, since the entry at the old one is neither moved nor removed.
int link(const char* from, const char* to) {
    HALVORN_NEXT(link, int (*)(const char*, const char*));
    Check("link", AT_FDCWD, to);
    return next(from, to);
}

int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
    HALVORN_NEXT(linkat, int (*)(int, const char*, int, const char*, int));
    Check("linkat", tofd, to);
    return next(fromfd, from, tofd, to, flags);
}

// The target is only text stored in the link and need not exist, so the path being created is the
// one to check.
int symlink(const char* target, const char* path) {
    HALVORN_NEXT(symlink, int (*)(const char*, const char*));
    Check("symlink", AT_FDCWD, path);
    return next(target, path);
}

int symlinkat(const char* target, int dirfd, const char* path) {
    HALVORN_NEXT(symlinkat, int (*)(const char*, int, const char*));
    Check("symlinkat", dirfd, path);
    return next(target, dirfd, path);
}

}  // extern "C"
