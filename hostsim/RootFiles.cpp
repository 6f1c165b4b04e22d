// Files of the root folder that the host writes, reads and deletes for its users (halvorn-sim's
// save and file commands, the class configurations): never torn, never emptied by a failed
// write, and never reached outside the root folder.
//
// A write goes to a new file beside the target, with a name of its own, and is renamed over the
// target only once every write and the close succeeded: a reader sees the old file or the new
// one whole, a failure (a full disk) leaves the old file as it was, and of two writers racing
// for one file one wins whole.
//
// On Linux the check that a path stays inside the root folder and the open are one step: the
// root folder is opened once and the path is walked from it component by component with openat
// and O_NOFOLLOW, so that no component is looked up by its name twice. A symbolic link on the
// way is read and followed here, by hand, only while it stays inside the root folder; a link
// swapped in after the check therefore cannot lead the write anywhere else. The Windows build
// keeps the checks of FileRefusal before the open (Files.cpp).
//
// The open, each write and the close of a written file count as the file layer's "file.open",
// "file.write" and "file.close" and fail when a fault is armed on them, as the module's own file
// calls do; replaced write and close calls of the layer's table are used as well.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "host/Text.h"
#include "hostsim/Internal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

extern "C" OAPIFUNC platform::FileCallHub* HostFileCallHub();

namespace hostsim {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPathSeparators = "/\\";
constexpr int kMaxLinks = 40;  // links followed on one path, as Linux follows at most

// A name for the new file beside `name` that no other writer picks: the process, a counter and
// a random number. It begins with '.' so that listings of the folder pass over it.
std::string TemporaryName(const std::string& name) {
    static std::mt19937 gen{std::random_device{}()};
    static unsigned counter = 0;
#if defined(_WIN32)
    const unsigned long pid = static_cast<unsigned long>(GetCurrentProcessId());
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    return "." + name + Fmt(".%lu-%u-%08x.tmp", pid, ++counter, static_cast<unsigned>(gen()));
}

// Writes through the file layer's table when a test replaced the call, else the system's.
std::ptrdiff_t LayerWrite(platform::FileHandle file, const void* data, std::size_t size) {
    const platform::FileSystemCalls& replaced = HostFileCallHub()->replaced;
    if (replaced.write != nullptr) return replaced.write(file, data, size);
#if defined(_WIN32)
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(file), data, want, &put, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(put);
#else
    ssize_t put;
    do {
        put = ::write(static_cast<int>(file), data, size);
    } while (put < 0 && errno == EINTR);
    return put < 0 ? -1 : static_cast<std::ptrdiff_t>(put);
#endif
}

bool LayerClose(platform::FileHandle file) {
    const platform::FileSystemCalls& replaced = HostFileCallHub()->replaced;
    if (replaced.close != nullptr) return replaced.close(file);
#if defined(_WIN32)
    return CloseHandle(reinterpret_cast<HANDLE>(file)) != 0;
#else
    return ::close(static_cast<int>(file)) == 0;  // not retried: the descriptor is gone
#endif
}

// Writes all of content to an open file and closes it: false, with errno's reason in *error
// (0 when the system gave none), when a write (a fault on "file.write") or the close failed.
// The file is closed either way.
bool WriteAllAndClose(platform::FileHandle file, const std::string& content, int* error) {
    *error = 0;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        errno = 0;
        if (FileCallFails(platform::FileCall::kWrite)) {
            *error = EIO;
            ok = false;
            break;
        }
        const std::ptrdiff_t put = LayerWrite(file, content.data() + done, content.size() - done);
        if (put <= 0) {
            *error = errno != 0 ? errno : EIO;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
#if !defined(_WIN32)
    // On the disk before it takes the old file's place, so that a crash leaves one of the two.
    if (ok && ::fsync(static_cast<int>(file)) != 0 && errno != EINVAL) {
        *error = errno;
        ok = false;
    }
#endif
    errno = 0;
    const bool closeFails = FileCallFails(platform::FileCall::kClose);
    const bool closed = LayerClose(file) && !closeFails;
    if (ok && !closed) {
        *error = closeFails ? EIO : (errno != 0 ? errno : EIO);
        ok = false;
    }
    return ok;
}

#if !defined(_WIN32)

// An open descriptor, closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    void Reset() {
        if (fd >= 0) (void)::close(fd);  // a folder or a file only read
        fd = -1;
    }

  private:
    int fd;
};

// Where a walk of a path from the root folder ended.
struct Walk {
    Refusal why = Refusal::kNone;
    int error = 0;  // errno of a system call that failed on the way, 0 when none did
    // The open folders from the root folder down to the one that holds the file.
    std::vector<Descriptor> folders;
    std::string name;     // the file's entry in folders.back()
    bool exists = false;  // the entry is there (a file, or with follow false a link)
    struct stat st = {};  // its status when it exists (a link's own with follow false)
};

// The entry of folder dir that part names: part itself when it exists, else an entry equal to
// it ignoring letter case (the first the listing gives, as ResolvePath takes it); st receives
// its status, links not followed. False when there is none; *error is set when the folder
// could not be read.
bool MatchEntry(int dir, const std::string& part, std::string& entry, struct stat& st, int* error) {
    if (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry = part;
        return true;
    }
    if (errno != ENOENT) {
        *error = errno;
        return false;
    }
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        *error = errno;
        return false;
    }
    DIR* folder = ::fdopendir(listing);
    if (folder == nullptr) {
        *error = errno;
        (void)::close(listing);
        return false;
    }
    bool found = false;
    for (const dirent* e = ::readdir(folder); e != nullptr && !found; e = ::readdir(folder)) {
        if (text::EqualsIgnoreCase(e->d_name, part.c_str()) &&
            ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry = e->d_name;
            found = true;
        }
    }
    (void)::closedir(folder);  // only read
    return found;
}

// Whether path lies in folder or is the folder itself, compared component by component; the
// rest of path below folder goes to rest.
bool LexicallyWithin(const fs::path& path, const fs::path& folder, std::vector<std::string>& rest) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator of folder
        if (p == path.end() || *p != *f) return false;
    }
    rest.clear();
    for (; p != path.end(); ++p) {
        if (!p->empty()) rest.push_back(p->string());
    }
    return true;
}

// Walks a path of the root folder from the root folder down, each component opened in the
// folder before it. Links are read and followed by hand while they stay inside the root folder
// (an absolute target must name a place inside it); the last component's link too when follow
// is set. makeFolders creates the folders that do not exist yet. The walk ends:
// - at the file: why kNone, error 0, folders.back() holds the entry name (exists or not);
// - refused: why kThroughLink (a link leads out of the root folder or to nothing), kLinkLoop
//   (more than kMaxLinks links, or the system found a loop), kFolderPath (the path names a
//   folder);
// - failed: why kNone and error set (a folder that cannot be read, a component that is a file,
//   a folder missing without makeFolders: ENOENT).
void WalkRoot(const std::string& root, const std::string& path, bool makeFolders, bool follow,
              Walk& w) {
    std::error_code ec;
    const fs::path rootGiven = fs::absolute(root, ec).lexically_normal();
    const fs::path rootReal = fs::canonical(root, ec);
    if (ec) {
        w.why = Refusal::kThroughLink;  // no root folder to stay inside
        return;
    }
    const auto openRoot = [&w, &root]() {
        w.folders.clear();
        Descriptor top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (top.Get() < 0) {
            w.error = errno;
            return false;
        }
        w.folders.push_back(std::move(top));
        return true;
    };
    if (!openRoot()) return;
    // The components still to walk, first at the back, each marked when it came from a link.
    struct Part {
        std::string name;
        bool fromLink;
    };
    std::vector<Part> parts;
    const std::vector<std::string> given = SplitPath(path, kPathSeparators);
    for (auto it = given.rbegin(); it != given.rend(); ++it) parts.push_back({*it, false});
    int links = 0;
    while (!parts.empty()) {
        const Part part = parts.back();
        parts.pop_back();
        const bool last = parts.empty();
        if (part.name == ".") {
            if (last) w.why = Refusal::kFolderPath;
            continue;
        }
        if (part.name == "..") {  // only a link's target holds one: the path itself may not
            if (w.folders.size() < 2) {
                w.why = Refusal::kThroughLink;
                return;
            }
            w.folders.pop_back();
            if (last) w.why = Refusal::kFolderPath;
            continue;
        }
        const int dir = w.folders.back().Get();
        std::string entry;
        struct stat st = {};
        if (!MatchEntry(dir, part.name, entry, st, &w.error)) {
            if (w.error != 0) return;
            if (part.fromLink) {  // a link to nothing
                w.why = Refusal::kThroughLink;
                return;
            }
            if (last) {
                w.name = part.name;
                return;
            }
            if (!makeFolders) {
                w.error = ENOENT;
                return;
            }
            if (::mkdirat(dir, part.name.c_str(), 0777) != 0 && errno != EEXIST) {
                w.error = errno;
                return;
            }
            entry = part.name;
            if (::fstatat(dir, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                w.error = errno;
                return;
            }
        }
        if (S_ISLNK(st.st_mode) && (follow || !last)) {
            if (++links > kMaxLinks) {
                w.why = Refusal::kLinkLoop;
                return;
            }
            std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) +
                                     2);
            const ssize_t n = ::readlinkat(dir, entry.c_str(), target.data(), target.size() - 1);
            if (n < 0 || static_cast<std::size_t>(n) >= target.size() - 1) {
                w.error = n < 0 ? errno : ENAMETOOLONG;
                return;
            }
            const std::string to(target.data(), static_cast<std::size_t>(n));
            if (to.empty()) {
                w.why = Refusal::kThroughLink;
                return;
            }
            std::vector<std::string> inside;
            if (to[0] == '/') {
                const fs::path absolute = fs::path(to).lexically_normal();
                if (!LexicallyWithin(absolute, rootReal, inside) &&
                    !LexicallyWithin(absolute, rootGiven, inside)) {
                    w.why = Refusal::kThroughLink;
                    return;
                }
                if (!openRoot()) return;
            } else {
                inside = SplitPath(to, "/");
            }
            if (inside.empty()) inside.push_back(".");  // the root folder itself
            for (auto it = inside.rbegin(); it != inside.rend(); ++it) parts.push_back({*it, true});
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (last) {
                w.why = Refusal::kFolderPath;
                return;
            }
            Descriptor next(
                ::openat(dir, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.Get() < 0) {
                w.error = errno;  // swapped for a link since: ELOOP, and nothing is followed
                return;
            }
            w.folders.push_back(std::move(next));
            continue;
        }
        if (!last) {
            w.error = ENOTDIR;
            return;
        }
        w.name = entry;
        w.exists = true;
        w.st = st;
    }
}

// Writes content as the file `name` of the open folder dir: a new file beside it, renamed over
// it. *error receives errno's reason on failure.
bool WriteInFolder(int dir, const std::string& name, const struct stat* old,
                   const std::string& content, int* error) {
    const std::string temporary = TemporaryName(name);
    if (FileCallFails(platform::FileCall::kOpen)) {
        *error = EIO;
        return false;
    }
    const int fd = ::openat(dir, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    // The new file keeps the old one's permissions (the umask applies to a file made anew).
    if (old != nullptr) (void)::fchmod(fd, old->st_mode & 07777);  // the default mode else
    bool ok = WriteAllAndClose(fd, content, error);
    if (ok && ::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
        *error = errno;
        ok = false;
    }
    if (!ok) (void)::unlinkat(dir, temporary.c_str(), 0);  // gone already when renamed
    return ok;
}

#endif  // !_WIN32

}  // namespace

bool FileCallFails(platform::FileCall op) {
    return platform::CountCall(HostFileCallHub()->faults[static_cast<int>(op)]);
}

std::string FileErrorText(int error) {
    switch (error) {
        case 0:
            return std::string();
        case EACCES:
        case EPERM:
            return "permission denied";
        case ELOOP:
            return "a loop of symbolic links";
        case ENOSPC:
            return "no space left on the disk";
#if defined(EDQUOT)
        case EDQUOT:
            return "the disk quota is used up";
#endif
        case EROFS:
            return "the file system is read-only";
        case ENOTDIR:
            return "a part of the path is a file, not a folder";
        case ENOENT:
            return "no such file or folder";
        case EISDIR:
            return "it is a folder";
        case ENAMETOOLONG:
            return "the name is too long";
        case EIO:
            return "an input/output error";
        default:
            return std::strerror(error);
    }
}

#if !defined(_WIN32)

Refusal World::FileRefusal(const std::string& path, std::string* resolved) const {
    const Refusal lexical = RootPathRefusal(path);
    if (lexical != Refusal::kNone) return lexical;
    if (resolved != nullptr) *resolved = ResolvePath(path);
    if (std::string(kPathSeparators).find(path.back()) != std::string::npos) {
        return Refusal::kFolderPath;
    }
    Walk w;
    WalkRoot(root, path, false, true, w);
    if (w.why == Refusal::kNone && w.error == ELOOP) return Refusal::kLinkLoop;
    return w.why;  // a walk that failed otherwise: the open says why
}

bool World::WriteFile(const std::string& path, const std::string& content) {
    fileError.clear();
    if (RootPathRefusal(path) != Refusal::kNone ||
        std::string(kPathSeparators).find(path.back()) != std::string::npos) {
        return false;
    }
    Walk w;
    WalkRoot(root, path, true, true, w);
    if (w.why != Refusal::kNone) return false;
    int error = w.error;
    if (error == 0 && w.exists && !S_ISREG(w.st.st_mode)) error = EINVAL;
    if (error == 0 &&
        WriteInFolder(w.folders.back().Get(), w.name, w.exists ? &w.st : nullptr, content, &error))
        return true;
    fileError = error == EINVAL ? "it is not a regular file" : FileErrorText(error);
    return false;
}

bool World::ReadFile(const std::string& path, std::string& content) const {
    fileError.clear();
    if (RootPathRefusal(path) != Refusal::kNone) return false;
    Walk w;
    WalkRoot(root, path, false, true, w);
    if (w.why != Refusal::kNone) return false;
    int error = w.error;
    if (error == 0 && !w.exists) error = ENOENT;
    if (error == 0 && !S_ISREG(w.st.st_mode)) error = EINVAL;
    Descriptor file(error == 0 ? ::openat(w.folders.back().Get(), w.name.c_str(),
                                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                               : -1);
    if (error == 0 && file.Get() < 0) error = errno;
    struct stat st = {};
    if (error == 0 && (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))) error = EINVAL;
    std::string text;
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (error != 0) {
        fileError = error == EINVAL ? "it is not a regular file" : FileErrorText(error);
        return false;
    }
    content = std::move(text);
    return true;
}

bool World::RemoveFile(const std::string& path) {
    fileError.clear();
    if (FileRefusal(path) != Refusal::kNone) return false;
    // The entry itself goes, a link too: walked again, without following the last link.
    Walk w;
    WalkRoot(root, path, false, false, w);
    if (w.why != Refusal::kNone) return false;
    int error = w.error;
    if (error == 0 && !w.exists) return false;
    if (error == 0 && S_ISDIR(w.st.st_mode)) return false;
    if (error == 0 && ::unlinkat(w.folders.back().Get(), w.name.c_str(), 0) != 0) error = errno;
    if (error == 0) return true;
    fileError = FileErrorText(error);
    return false;
}

bool WriteWholeFile(const std::string& file, const std::string& content, std::string* why) {
    const fs::path target(file);
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    int error = 0;
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) error = errno;
    struct stat old = {};
    const std::string name = target.filename().string();
    const bool had = error == 0 && ::fstatat(dir.Get(), name.c_str(), &old, 0) == 0;
    if (error == 0 && WriteInFolder(dir.Get(), name, had ? &old : nullptr, content, &error))
        return true;
    if (why != nullptr) *why = FileErrorText(error);
    return false;
}

#else  // _WIN32: the checks of FileRefusal, then the open

namespace {

int WindowsError() {
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        default:
            return EIO;
    }
}

}  // namespace

bool WriteWholeFile(const std::string& file, const std::string& content, std::string* why) {
    const fs::path target(file);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string temporary =
        (target.parent_path() / TemporaryName(target.filename().string())).string();
    int error = 0;
    bool ok = false;
    if (FileCallFails(platform::FileCall::kOpen)) {
        error = EIO;
    } else {
        const HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = WindowsError();
        } else {
            ok = WriteAllAndClose(reinterpret_cast<platform::FileHandle>(h), content, &error);
            if (ok && MoveFileExA(temporary.c_str(), file.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
                error = WindowsError();
                ok = false;
            }
            if (!ok) (void)DeleteFileA(temporary.c_str());  // what is left of the new file
        }
    }
    if (!ok && why != nullptr) *why = FileErrorText(error);
    return ok;
}

bool World::WriteFile(const std::string& path, const std::string& content) {
    fileError.clear();
    std::string resolved;
    if (FileRefusal(path, &resolved) != Refusal::kNone) return false;
    return WriteWholeFile(resolved, content, &fileError);
}

bool World::ReadFile(const std::string& path, std::string& content) const {
    fileError.clear();
    std::string target;
    if (FileRefusal(path, &target) != Refusal::kNone) return false;
    if (ReadWholeFile(target, content)) return true;
    std::error_code ec;
    fileError = fs::exists(target, ec) ? "the system would not read it" : FileErrorText(ENOENT);
    return false;
}

bool World::RemoveFile(const std::string& path) {
    fileError.clear();
    std::string resolved;
    if (FileRefusal(path, &resolved) != Refusal::kNone) return false;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(resolved), ec)) return false;
    if (DeleteFileA(resolved.c_str()) != 0) return true;
    fileError = FileErrorText(WindowsError());  // in the words the Linux build uses
    return false;
}

#endif

}  // namespace hostsim
