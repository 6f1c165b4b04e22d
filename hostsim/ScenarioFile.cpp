// Scenario file blocks: the BEGIN_x / END_x section walk, the ships section, the focus and the
// NAME:CLASS blocks of a scenario text.
#include "hostsim/ScenarioFile.h"

#include <string>
#include <utility>
#include <vector>

#include "host/Text.h"
#include "hostsim/Internal.h"

namespace hostsim {
namespace {

bool IsLine(const std::string& line, const char* word) {
    return text::EqualsIgnoreCase(Trim(line).c_str(), word);
}

bool StartsWithWord(const std::string& line, const char* word, std::string* rest) {
    const std::string t = Trim(line);
    const std::size_t n = std::char_traits<char>::length(word);
    if (t.size() < n || !text::PrefixEqualsIgnoreCase(t.c_str(), word, n)) return false;
    if (t.size() > n && t[n] != ' ' && t[n] != '\t') return false;
    if (rest != nullptr) *rest = Trim(t.substr(n));
    return true;
}

bool HasBlank(const std::string& s) {
    return s.find_first_of(" \t") != std::string::npos;
}

// A line inside a block that can only be the header of the next block: a name without
// blanks, a colon, and a class without blanks or colons, nothing else. Vessel lines start with
// an item word and a blank ("PRPLEVEL 0:1", "DOCKINFO 0:0,Tarsis", "UMMUMESH a:b"), so they
// never take this form: the blank stands before the first colon.
bool LooksLikeHeader(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::string name = line.substr(0, colon);
    const std::string className = line.substr(colon + 1);
    return !name.empty() && !className.empty() && !HasBlank(name) && !HasBlank(className) &&
           className.find(':') == std::string::npos;
}

}  // namespace

ScenarioFileBlocks ParseScenarioFile(const std::string& content) {
    const std::vector<std::string> lines = SplitLines(content);
    bool hasShipsSection = false;
    for (const std::string& l : lines) {
        if (IsLine(l, "BEGIN_SHIPS")) hasShipsSection = true;
    }
    ScenarioFileBlocks file;
    const auto fault = [&file](Refusal why, int line, const std::string& text) {
        if (file.fault != Refusal::kNone) return;  // the first one is reported
        file.fault = why;
        file.faultShip = file.ships.size() - 1;
        file.faultLine = line;
        file.faultText = text;
    };
    std::string section;  // the BEGIN_x section we are in, "" outside
    ScenarioShipBlock* open = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string line = Trim(lines[i]);
        std::string rest;
        if (open != nullptr) {
            if (IsLine(line, "END")) {
                open = nullptr;
                continue;
            }
            const bool shipsEnd = hasShipsSection && IsLine(line, "END_SHIPS");
            if (!shipsEnd && !LooksLikeHeader(line)) {
                if (HasNotFiniteNumber(line)) fault(Refusal::kNotFinite, number, line);
                if (!line.empty()) {
                    open->lines.push_back(line);
                    open->lineNumbers.push_back(number);
                }
                continue;
            }
            // The block ends without its END: read on as if it had one, so that the blocks
            // after it are still found.
            fault(Refusal::kMissingEnd, number, line);
            open = nullptr;
        }
        if (section.empty() && StartsWithWord(line, "BEGIN_SHIPS", nullptr)) {
            section = "SHIPS";
            continue;
        }
        if (section.empty() && line.size() > 6 &&
            text::PrefixEqualsIgnoreCase(line.c_str(), "BEGIN_", 6)) {
            section = line.substr(6);
            continue;
        }
        if (!section.empty() && line.size() > 4 &&
            text::PrefixEqualsIgnoreCase(line.c_str(), "END_", 4) &&
            text::EqualsIgnoreCase(line.substr(4).c_str(), section.c_str())) {
            section.clear();
            continue;
        }
        if (text::EqualsIgnoreCase(section.c_str(), "FOCUS") &&
            StartsWithWord(line, "Ship", &rest)) {
            file.focus = rest;
            continue;
        }
        const bool inShips =
            hasShipsSection ? text::EqualsIgnoreCase(section.c_str(), "SHIPS") : section.empty();
        if (!inShips || line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        ScenarioShipBlock b;
        b.name = Trim(line.substr(0, colon));
        b.className = Trim(line.substr(colon + 1));
        b.line = number;
        file.ships.push_back(std::move(b));
        open = &file.ships.back();
    }
    if (open != nullptr) fault(Refusal::kMissingEnd, 0, std::string());
    return file;
}

}  // namespace hostsim
