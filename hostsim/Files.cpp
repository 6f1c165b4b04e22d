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
        std::error_code ec;
        if (matching && !fs::exists(out / part, ec)) {
            bool found = false;
            for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string entry = it->path().filename().string();
                if (text::EqualsIgnoreCase(entry.c_str(), part.c_str())) {
                    out /= entry;
                    found = true;
                    break;
                }
            }
            if (found) continue;
            matching = false;  // the rest is new: kept as given
        }
        out /= part;
    }
    return out.string();
}

bool World::FileExists(const std::string& path) const {
    if (!InsideRoot(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(path), ec);
}

bool World::WriteFile(const std::string& path, const std::string& content) {
    if (!InsideRoot(path)) return false;
    const fs::path target(ResolvePath(path));
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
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

bool World::ReadFile(const std::string& path, std::string& content) const {
    if (!InsideRoot(path)) return false;
    return ReadWholeFile(ResolvePath(path), content);
}

bool World::RemoveFile(const std::string& path) {
    if (!InsideRoot(path)) return false;
    std::error_code ec;
    const fs::path target(ResolvePath(path));
    if (!fs::is_regular_file(target, ec)) return false;
    return fs::remove(target, ec);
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
