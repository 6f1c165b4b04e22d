// Crew and transfer vessel names: the crew tag they carry, and a name that no object of the
// host holds yet.
#include <cstdio>

#include "crew_movement/Internal.h"

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): function, then name, as the tag reads
void CrewTag(const char* function, const char* name, char (&tag)[kNameFieldSize]) {
    tag[0] = '\0';
    if (function != nullptr && function[0] != '\0') {
        text::Copy(tag, function, kMemberFunctionChars);
        text::Append(tag, "-");
    }
    char cut[kMemberNameChars + 1];
    text::Copy(cut, name, kMemberNameChars);
    text::Append(tag, cut);
}

void CrewVesselName(const char* crewTag, char* name, std::size_t nameSize) {
    text::Copy(name, nameSize, crewaddon::kEvaNamePrefix);
    text::Append(name, nameSize, crewTag);
}

namespace vesselnames {

bool MakeFreeName(char* name, std::size_t nameSize, bool (*usable)(const char* candidate)) {
    if (name == nullptr || nameSize == 0) return false;
    if (oapiGetObjectByName(name) == nullptr) return true;
    char candidate[kCrewVesselNameSize + 8];
    for (int n = 1; n <= kNameSuffixLimit; ++n) {
        char digits[8];
        const int len = std::snprintf(digits, sizeof digits, "%d", n);
        if (len <= 0 || static_cast<std::size_t>(len) >= sizeof digits) return false;
        text::Copy(candidate, name);
        text::Append(candidate, digits);
        // A candidate that does not fit the caller's field whole cannot be used.
        if (text::BoundedLength(candidate, sizeof candidate) + 1 > nameSize) return false;
        if (oapiGetObjectByName(candidate) == nullptr && (usable == nullptr || usable(candidate))) {
            text::Copy(name, nameSize, candidate);
            return true;
        }
    }
    return false;
}

}  // namespace vesselnames
