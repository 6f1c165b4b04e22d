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

}  // namespace

ScenarioFileBlocks ParseScenarioFile(const std::string& content) {
    const std::vector<std::string> lines = SplitLines(content);
    bool hasShipsSection = false;
    for (const std::string& l : lines) {
        if (IsLine(l, "BEGIN_SHIPS")) hasShipsSection = true;
    }
    ScenarioFileBlocks file;
    std::string section;  // the BEGIN_x section we are in, "" outside
    ScenarioShipBlock* open = nullptr;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        std::string rest;
        if (open != nullptr) {
            if (IsLine(line, "END")) {
                open = nullptr;
                continue;
            }
            if (!(hasShipsSection && IsLine(line, "END_SHIPS"))) {
                if (!line.empty()) open->lines.push_back(line);
                continue;
            }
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
        file.ships.push_back(std::move(b));
        open = &file.ships.back();
    }
    return file;
}

}  // namespace hostsim
