// The temporary root folder of a test.
#include "tests/support/TempRoot.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace testsupport {
namespace fs = std::filesystem;

namespace {

// Makes a randomly named folder in the system's temporary directory, copies the build's root into
// it on request and deletes it on destruction. The path member is the only state: it stays empty
// when setup fails, and Write, Exists and Remove then return false. Relative names pass through
// Join, which turns backslashes into slashes so that both spellings reach the same file.
fs::path Join(const std::string& base, const std::string& relative) {
    std::string r = relative;
    for (char& c : r) {
        if (c == '\\') c = '/';
    }
    return fs::path(base) / fs::path(r);
}

}  // namespace

TempRoot::TempRoot(bool copyBuildRoot) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    std::random_device rd;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined; the two draws fill
    // both halves of the seed.
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "halvorn-root-" << std::hex << gen();
        const fs::path candidate = base / name.str();
        // An existing folder gives false without an error, so a name already taken leads to
        // another attempt and no folder is shared.
        if (fs::create_directory(candidate, ec) && !ec) {
            path = candidate.string();
            break;
        }
    }
    if (path.empty() || !copyBuildRoot) return;
    fs::copy(HALVORN_BUILD_ROOT, path, fs::copy_options::recursive, ec);
    // A partial copy is deleted and path cleared, so Ok() reports the failure.
    if (ec) {
        fs::remove_all(path, ec);
        path.clear();
    }
}

TempRoot::~TempRoot() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string TempRoot::Abs(const std::string& relative) const {
    return Join(path, relative).string();
}

bool TempRoot::Write(const std::string& relative, const std::string& content) const {
    if (path.empty()) return false;
    const fs::path target = Join(path, relative);
    std::error_code ec;
    // The error is left unread: if the folders cannot be made, opening the file fails and the
    // check below returns false.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    return static_cast<bool>(out);
}

std::string TempRoot::Read(const std::string& relative) const {
    std::ifstream in(Join(path, relative), std::ios::binary);
    if (!in) return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempRoot::Exists(const std::string& relative) const {
    std::error_code ec;
    return !path.empty() && fs::exists(Join(path, relative), ec);
}

bool TempRoot::Remove(const std::string& relative) const {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::remove_all(Join(path, relative), ec) > 0;
}

}  // namespace testsupport
