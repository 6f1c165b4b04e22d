// Copying a root folder (see RootCopy.h).
#include "tools/RootCopy.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace hsim {

namespace fs = std::filesystem;

namespace {

// The components of path below folder when path lies in folder or is folder itself.
bool Below(const fs::path& path, const fs::path& folder, fs::path& rest) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator of folder
        if (p == path.end() || *p != *f) return false;
    }
    rest.clear();
    for (; p != path.end(); ++p) rest /= *p;
    return true;
}

// Copies one link: as a link, retargeted into `to` when it names a place inside `from`.
bool CopyLink(const fs::path& link, const fs::path& dest, const std::vector<fs::path>& tops,
              const fs::path& to, std::string& why) {
    std::error_code ec;
    fs::path target = fs::read_symlink(link, ec);
    if (ec) {
        why = "cannot read the link " + link.string() + ": " + ec.message();
        return false;
    }
    if (target.is_absolute()) {
        fs::path rest;
        for (const fs::path& top : tops) {
            if (Below(target.lexically_normal(), top, rest)) {
                target = rest.empty() ? to : to / rest;
                break;
            }
        }
    }
    const bool folder = fs::is_directory(link, ec);  // followed: what the link leads to
    if (folder) {
        fs::create_directory_symlink(target, dest, ec);
    } else {
        fs::create_symlink(target, dest, ec);
    }
    if (!ec) return true;
#if defined(_WIN32)
    // No right to make links: what the link leads to, as a copy without links had it.
    std::error_code exists;
    if (!fs::exists(link, exists)) return true;
    ec.clear();
    fs::copy(link, dest, fs::copy_options::recursive, ec);
    if (!ec) return true;
#endif
    why = "cannot make the link " + dest.string() + ": " + ec.message();
    return false;
}

}  // namespace

bool CopyRootFolder(const std::string& from, const std::string& to, std::string& why) {
    std::error_code ec;
    const fs::path source(from);
    const fs::path into(to);
    std::vector<fs::path> tops = {fs::absolute(source, ec).lexically_normal()};
    const fs::path real = fs::canonical(source, ec);
    if (!ec) tops.push_back(real);
    ec.clear();
    // Links to folders are not entered: they are copied as links.
    for (fs::recursive_directory_iterator it(source, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path rel = it->path().lexically_relative(source);
        const fs::path dest = into / rel;
        std::error_code e;
        const fs::file_status st = it->symlink_status(e);
        if (fs::is_symlink(st)) {
            if (!CopyLink(it->path(), dest, tops, into, why)) return false;
        } else if (fs::is_directory(st)) {
            fs::create_directory(dest, e);
        } else if (fs::is_regular_file(st)) {
            fs::copy_file(it->path(), dest, e);
        }
        if (e) {
            why = "cannot copy " + it->path().string() + ": " + e.message();
            return false;
        }
    }
    if (ec) {
        why = "cannot read " + from + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace hsim
