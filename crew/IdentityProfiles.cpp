// Identity profiles: which mesh a crew vessel gets for its member's function code. Built once
// per library load from the default profile, the names of the crew add-on's profile files and
// the built-in profiles.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "crew/CrewManager.h"

IdentityProfile identityProfiles[kProfileCapacity] = {};
std::int32_t profileCount = 0;
char crewMeshText[200] = {};

namespace {

constexpr const char* kDefaultMesh = "ummu/ummu";
constexpr const char* kMeshFolder = "ummu/";
constexpr int kFileRowLimit = 253;        // rows are taken from files while fewer are filled
constexpr int kBuiltInRowLimit = 14;      // the built-in rows follow when at most this many are
constexpr std::size_t kMaxMeshPart = 18;  // characters before the first hyphen
constexpr std::size_t kMinCode = 2;       // characters of a file's code
constexpr std::size_t kMaxCode = 4;
constexpr std::size_t kMaxWord = 24;

struct BuiltInProfile {
    const char* code;
    const char* word;
    const char* mesh;
};

constexpr BuiltInProfile kBuiltInProfiles[] = {
    {"Capt", "pilot", "ummu/ummup"},
    {"Ast", "astronaut", "ummu/ummu"},
    {"Sec", "security", "ummu/ummuSEC"},
    {"Vip", "vip", "ummu/ummuVIP"},
    {"Sci", "scientist", "ummu/ummuSCI"},
    {"Bio", "biologist", "ummu/ummuSCI"},
    {"Doc", "doctor", "ummu/ummuMED"},
    {"Geo", "geologist", "ummu/ummuSCI"},
    {"Exo", "exobiologist", "ummu/ummuSCI"},
    {"Clim", "climatologist", "ummu/ummuSCI"},
    {"APhy", "astrophysicist", "ummu/ummuSCI"},
    {"Chem", "chemist", "ummu/ummuSCI"},
    {"Eng", "engineer", "ummu/ummuTECH"},
    {"Min", "miner", "ummu/ummuTECH"},
    {"Tech", "technician", "ummu/ummuTECH"},
    {"Spe", "mission specialist", "ummu/ummuTECH"},
};
constexpr int kBuiltInCount =
    static_cast<int>(sizeof kBuiltInProfiles / sizeof kBuiltInProfiles[0]);
static_assert(kBuiltInCount == 16, "sixteen built-in profiles");
static_assert(kFileRowLimit < kProfileCapacity, "an empty row always ends the table");

// Splits a profile file name "mesh-word-code.ext" into a row; false when it does not fit.
bool ProfileFromFileName(const char* name, IdentityProfile& row) {
    const char* firstHyphen = std::strchr(name, '-');
    if (firstHyphen == nullptr) return false;
    const char* secondHyphen = std::strchr(firstHyphen + 1, '-');
    if (secondHyphen == nullptr) return false;
    const char* dot = std::strchr(secondHyphen + 1, '.');
    if (dot == nullptr) return false;
    const std::size_t meshLength = static_cast<std::size_t>(firstHyphen - name);
    const std::size_t codeLength = static_cast<std::size_t>(dot - (secondHyphen + 1));
    if (meshLength > kMaxMeshPart || codeLength < kMinCode || codeLength > kMaxCode) return false;

    text::Copy(row.code, secondHyphen + 1, codeLength);
    const std::size_t wordLength = static_cast<std::size_t>(secondHyphen - (firstHyphen + 1));
    text::Copy(row.word, firstHyphen + 1, wordLength < kMaxWord ? wordLength : kMaxWord);
    text::Copy(row.mesh, kMeshFolder);
    char meshPart[kMaxMeshPart + 1];
    text::Copy(meshPart, name, meshLength);
    text::Append(row.mesh, meshPart);
    return true;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a row's texts in the order of its columns
void SetRow(IdentityProfile& row, const char* code, const char* word, const char* mesh) {
    text::Copy(row.code, code);
    text::Copy(row.word, word);
    text::Copy(row.mesh, mesh);
}

}  // namespace

// Row 0 is the default passenger; file rows follow in the order the search reports them
// (at most 252); the built-in rows are appended when at most 13 came from files.
void CrewManager::BuildIdentityProfiles() {
    std::fill(std::begin(identityProfiles), std::end(identityProfiles), IdentityProfile{});
    SetRow(identityProfiles[0], "", "passenger", kDefaultMesh);
    profileCount = 1;

    platform::FileSearch search;
    char fileName[260];
    if (platform::FileFindFirst(crewaddon::kProfileSearch, search, fileName, sizeof fileName)) {
        bool more = true;
        while (more && profileCount < kFileRowLimit) {
            IdentityProfile row = {};
            if (ProfileFromFileName(fileName, row)) identityProfiles[profileCount++] = row;
            more = platform::FileFindNext(search, fileName, sizeof fileName);
        }
        platform::FileFindClose(search);
    }

    if (profileCount <= kBuiltInRowLimit) {
        for (const BuiltInProfile& p : kBuiltInProfiles) {
            SetRow(identityProfiles[profileCount++], p.code, p.word, p.mesh);
        }
    }
}

// Leaves the mesh for the function code in crewMeshText: the first row whose code equals it
// ignoring ASCII case, else the default mesh. No ready test.
void CrewManager::ChooseCrewMesh(const char* functionCode) {
    text::Copy(crewMeshText, kDefaultMesh);
    if (functionCode == nullptr || functionCode[0] == '\0') return;
    for (const IdentityProfile& row : identityProfiles) {
        if (row.mesh[0] == '\0') return;
        if (text::EqualsIgnoreCase(row.code, functionCode)) {
            text::Copy(crewMeshText, row.mesh);
            return;
        }
    }
}
