// Files of the root folder: paths matched ignoring letter case (as the simulator's file
// system does), reading and writing, and the class configuration files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/Text.h"
#include "hostsim/Internal.h"

namespace hostsim {
namespace fs = std::filesystem;

namespace {

// Separators of a root-relative path: the module writes "\", the tools "/".
constexpr const char* kPathSeparators = "/\\";

}  // namespace

bool PlainPath(const std::string& path) {
    if (path.empty()) return false;
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

Refusal RootPathRefusal(const std::string& path) {
    if (!PlainPath(path)) return Refusal::kBadPath;
    if (IsAbsolutePath(path)) return Refusal::kOutsideRoot;
    for (const std::string& part : SplitPath(path, kPathSeparators)) {
        if (part == "..") return Refusal::kOutsideRoot;
    }
    return Refusal::kNone;
}

bool InsideRoot(const std::string& path) {
    return RootPathRefusal(path) == Refusal::kNone;
}

bool IsAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    return path.size() > 1 && path[1] == ':';  // a drive letter
}

namespace {

// The name of the entry of folder that part names: part itself when it exists (a link to
// nothing too), else an entry equal to it ignoring letter case; empty when there is none.
std::string MatchedEntry(const fs::path& folder, const std::string& part) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / part, ec))) return part;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (text::EqualsIgnoreCase(entry.c_str(), part.c_str())) return entry;
    }
    return std::string();
}

}  // namespace

std::string World::ResolvePath(const std::string& path) const {
    fs::path out;
    std::vector<std::string> parts;
    if (IsAbsolutePath(path)) {
        fs::path given(path);
        out = given.root_path();
        parts = SplitPath(given.relative_path().string(), kPathSeparators);
    } else {
        out = fs::path(root);
        parts = SplitPath(path, kPathSeparators);
    }
    bool matching = true;
    for (const std::string& part : parts) {
        if (matching) {
            const std::string entry = MatchedEntry(out, part);
            if (!entry.empty()) {
                out /= entry;
                continue;
            }
            matching = false;  // the rest is new: kept as given
        }
        out /= part;
    }
    return out.string();
}

#if defined(_WIN32)
namespace {

// Whether path lies in folder or is the folder itself; both are canonical.
bool Within(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

// Linux walks the path from the root folder instead (RootFiles.cpp).
Refusal World::FileRefusal(const std::string& path, std::string* resolved) const {
    const Refusal lexical = RootPathRefusal(path);
    if (lexical != Refusal::kNone) return lexical;
    if (resolved != nullptr) *resolved = ResolvePath(path);
    if (std::string(kPathSeparators).find(path.back()) != std::string::npos) {
        return Refusal::kFolderPath;
    }
    // The components that exist, followed as the file system follows them: a symbolic link
    // must lead to something that exists inside the root folder.
    std::error_code ec;
    const fs::path top = fs::canonical(root, ec);
    if (ec) return Refusal::kThroughLink;  // no root folder to stay inside
    fs::path real = top;
    for (const std::string& part : SplitPath(path, kPathSeparators)) {
        if (part == ".") continue;
        const std::string entry = MatchedEntry(real, part);
        if (entry.empty()) return Refusal::kNone;  // the rest is new
        real /= entry;
        if (fs::is_symlink(fs::symlink_status(real, ec))) {
            real = fs::canonical(real, ec);
            if (ec || !Within(real, top)) return Refusal::kThroughLink;
        }
    }
    if (fs::is_directory(real, ec)) return Refusal::kFolderPath;
    return Refusal::kNone;
}
#endif

bool World::FileExists(const std::string& path) const {
    std::string target;
    if (FileRefusal(path, &target) != Refusal::kNone) return false;
    std::error_code ec;
    return fs::is_regular_file(target, ec);
}

bool ReadWholeFile(const std::string& file, std::string& content) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;  // a folder is no file to read
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    content = s.str();
    return true;
}

std::string ClassConfig::Value(const std::string& key) const {
    for (const auto& item : items) {
        if (text::EqualsIgnoreCase(item.first.c_str(), key.c_str())) return item.second;
    }
    return std::string();
}

// `key = value` lines, ';' comments, and one port per line between BEGIN_DOCKLIST and
// END_DOCKLIST: nine numbers x y z dx dy dz rx ry rz. Lines that say nothing usable are
// skipped.
bool World::ReadClassConfig(const std::string& className, ClassConfig& cfg) {
    cfg = ClassConfig();
    cfg.className = className;
    if (className.empty() || !InsideRoot(className) ||
        className.find_first_of("/\\") != std::string::npos)
        return false;
    const std::string relative = "Config/Vessels/" + className + ".cfg";
    std::string content;
    if (!ReadFile(relative, content)) return false;
    cfg.path = relative;
    bool inDockList = false;
    for (std::string line : SplitLines(content)) {
        const std::size_t comment = line.find(';');
        if (comment != std::string::npos) line.erase(comment);
        line = Trim(line);
        if (line.empty()) continue;
        if (text::EqualsIgnoreCase(line.c_str(), "BEGIN_DOCKLIST")) {
            inDockList = true;
            continue;
        }
        if (text::EqualsIgnoreCase(line.c_str(), "END_DOCKLIST")) {
            inDockList = false;
            continue;
        }
        if (inDockList) {
            DockPortRecord port;
            const char* p = line.c_str();
            if (ParseVector(p, port.pos, &p) && ParseVector(p, port.dir, &p) &&
                ParseVector(p, port.rot, &p))
                cfg.ports.push_back(port);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        if (!key.empty()) cfg.items.emplace_back(key, Trim(line.substr(eq + 1)));
    }
    return true;
}

}  // namespace hostsim
