// The corpus runner: the program a fuzz target becomes without libFuzzer. It feeds every file
// named on the command line (every file of a folder, in name order) to the target, and with
// --mutate N it then feeds N inputs made from those files by a seeded mutator, so that a plain
// g++ build, sanitized or not, runs the same checks on the seed corpus and a little beyond it.
//
//   ScenarioFuzz [--mutate N [--seed S] [--dict FILE]] FILE|FOLDER ...
//
// The dictionary is libFuzzer's format: one "word" per line, with \\, \" and \xNN escapes.
// Exits 0 when every input passed (a broken invariant aborts), 2 on bad arguments or files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

bool ReadWhole(const fs::path& path, std::string& out) {
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (f == nullptr) return false;
    out.clear();
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of a libFuzzer dictionary; false when a line is not a quoted word.
bool ReadDictionary(const fs::path& path, std::vector<std::string>& words) {
    std::string text;
    if (!ReadWhole(path, text)) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t open = line.find('"');
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (open == std::string::npos || line.size() < open + 2 || line.back() != '"') {
            return false;
        }
        std::string word;
        for (std::size_t i = open + 1; i + 1 < line.size(); ++i) {
            if (line[i] != '\\' || i + 2 >= line.size()) {
                word += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
                       HexDigit(line[i + 3]) >= 0) {
                word += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
                i += 3;
            } else {
                word += line[++i];
            }
        }
        words.push_back(word);
    }
    return true;
}

int Usage(const char* program, const char* why) {
    std::fprintf(stderr,
                 "%s: %s\nusage: %s [--mutate N [--seed S] [--dict FILE]] FILE|FOLDER ...\n",
                 program, why, program);
    return 2;
}

void Feed(const std::string& input) {
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                 input.size());  // always 0; a broken invariant aborts
}

}  // namespace

int main(int argc, char** argv) {
    long mutations = 0;
    std::uint64_t seed = 1;
    std::vector<std::string> dictionary;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--mutate" || arg == "--seed" || arg == "--dict") && i + 1 < argc) {
            const char* value = argv[++i];
            char* end = nullptr;
            if (arg == "--dict") {
                if (!ReadDictionary(value, dictionary)) return Usage(argv[0], "bad dictionary");
                continue;
            }
            const unsigned long long n = std::strtoull(value, &end, 10);
            if (end == value || *end != '\0' || n > 100000000ull) {
                return Usage(argv[0], "bad number");
            }
            if (arg == "--mutate") mutations = static_cast<long>(n);
            if (arg == "--seed") seed = n;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(argv[0], "unknown option");
        } else {
            std::error_code error;
            if (fs::is_directory(arg, error)) {
                std::vector<fs::path> inside;
                for (const fs::directory_entry& e : fs::directory_iterator(arg, error)) {
                    if (e.is_regular_file(error)) inside.push_back(e.path());
                }
                std::sort(inside.begin(), inside.end());
                files.insert(files.end(), inside.begin(), inside.end());
            } else {
                files.emplace_back(arg);
            }
        }
    }
    if (files.empty()) return Usage(argv[0], "no inputs");

    // Every file read before the first input: the World works in its own root folder.
    std::vector<std::string> seeds;
    for (const fs::path& f : files) {
        std::string input;
        if (!ReadWhole(f, input)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.string().c_str());
            return 2;
        }
        seeds.push_back(std::move(input));
    }
    for (const std::string& input : seeds) Feed(input);

    // Mutated inputs: each made from one of the seeds or an earlier mutated input.
    fuzz::Rng rng(seed);
    std::vector<std::string> pool = seeds;
    constexpr std::size_t kPool = 64;
    for (long i = 0; i < mutations; ++i) {
        const std::string& base = pool[rng.Below(pool.size())];
        std::string input = fuzz::Mutate(base, rng, seeds, dictionary, fuzz::targetMaxLength);
        Feed(input);
        if (pool.size() < kPool) {
            pool.push_back(std::move(input));
        } else if (rng.OneIn(4) && kPool > seeds.size()) {
            pool[seeds.size() + rng.Below(kPool - seeds.size())] = std::move(input);
        }
    }
    std::printf("%s: %zu corpus files and %ld mutated inputs (seed %llu) passed\n", argv[0],
                files.size(), mutations, static_cast<unsigned long long>(seed));
    return 0;
}
