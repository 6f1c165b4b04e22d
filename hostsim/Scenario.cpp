// Scenario files: reading and writing whole worlds, the vessel blocks handed to modules, the
// host's standard vessel lines (STATUS, RPOS, RVEL, AROT, VROT, PRPLEVEL, DOCKINFO) and the
// base VESSEL2 save and load.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "host/Text.h"
#include "hostsim/Internal.h"
#include "hostsim/ScenarioFile.h"

namespace hostsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 180.0 / kPi;
constexpr long kMaxIndex = 100000;  // propellant and port indices read from a file

// A non-negative index as strtol reads it, within kMaxIndex; false otherwise.
bool ReadIndex(const char*& p, int& index) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno != 0 || v < 0 || v > kMaxIndex) return false;
    index = static_cast<int>(v);
    p = end;
    return true;
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// How a number of a scenario line reads.
enum class NumberRead { kNone, kFinite, kNotFinite };

// Reads one number at p as strtod does and moves p past it. NaN and infinities are told
// apart from text that is no number by their spelling as well, so that the rule does not hang
// on whether the C library's strtod reads "nan" and "inf".
NumberRead ReadNumber(const char*& p) {
    const char* q = SkipBlanks(p);
    const char* word = (*q == '+' || *q == '-') ? q + 1 : q;
    if (text::PrefixEqualsIgnoreCase(word, "nan", 3) ||
        text::PrefixEqualsIgnoreCase(word, "inf", 3)) {
        p = word + 3;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != ':') ++p;
        return NumberRead::kNotFinite;
    }
    char* end = nullptr;
    const double v = std::strtod(q, &end);
    if (end == q) return NumberRead::kNone;
    p = end;
    return std::isfinite(v) ? NumberRead::kFinite : NumberRead::kNotFinite;  // 1e999
}

// "i:level i:level ...": each pair read on its own; a bad pair ends the list.
void ParsePropellantLevels(const char* p, ScenarioStatus& st) {
    for (p = SkipBlanks(p); *p != '\0'; p = SkipBlanks(p)) {
        int index = 0;
        if (!ReadIndex(p, index) || *p != ':') return;
        ++p;
        char* end = nullptr;
        const double level = std::strtod(p, &end);
        if (end == p || !std::isfinite(level)) return;
        p = end;
        st.propellantLevels.emplace_back(index, std::min(1.0, std::max(0.0, level)));
    }
}

// Whether blanks, then "digits:digits," start at p.
bool StartsPair(const char* p) {
    p = SkipBlanks(p);
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p++ != ':') return false;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    return *p == ',';
}

// "port:remote_port,remote_name ...".
void ParseDockInfo(const char* p, ScenarioStatus& st) {
    for (p = SkipBlanks(p); *p != '\0'; p = SkipBlanks(p)) {
        ScenarioStatus::DockInfo d{};
        if (!ReadIndex(p, d.port) || *p != ':') return;
        ++p;
        if (!ReadIndex(p, d.remotePort) || *p != ',') return;
        ++p;
        // The name runs to the end of the line or to the blank before the next pair, so that
        // names with blanks read back.
        while (*p != '\0' && !((*p == ' ' || *p == '\t') && StartsPair(p)))
            d.remoteName.push_back(*p++);
        d.remoteName = Trim(d.remoteName);
        if (d.remoteName.empty()) return;
        st.docks.push_back(d);
    }
}

// The keyword of a line and the text after it.
std::string Keyword(const char* line, const char** rest) {
    const char* p = SkipBlanks(line);
    const char* word = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    *rest = SkipBlanks(p);
    return std::string(word, static_cast<std::size_t>(p - word));
}

// A value written into a scenario line may not break the file into further lines.
std::string OneLine(const char* s) {
    std::string out = s != nullptr ? s : "";
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// The host's standard lines of a vessel, as the base clbkSaveState writes them.
void StandardLines(const World& world, const VesselRecord& v, std::vector<std::string>& out) {
    (void)world;
    // A value that is not finite (a vessel flung off to infinity) is left out: the file
    // must load again, and the loader refuses such numbers.
    const auto vector = [&out](const char* item, const VECTOR3& x) {
        if (std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z))
            out.push_back(std::string(item) + " " + VecText(x));
    };
    out.push_back("STATUS Orbiting Earth");
    vector("RPOS", v.pos);
    vector("RVEL", v.vel);
    vector("AROT", Scale(AnglesFromMatrix(v.rot), kDegPerRad));
    vector("VROT", Scale(v.angVel, kDegPerRad));
    std::string levels;
    for (std::size_t i = 0; i < v.caps.propellants.size(); ++i) {
        const PropellantRecord& p = *v.caps.propellants[i];
        const double level = p.maxMass > 0.0 ? p.mass / p.maxMass : 0.0;
        if (std::isfinite(level)) levels += Fmt(" %u:%.17g", static_cast<unsigned>(i), level);
    }
    if (!levels.empty()) out.push_back("PRPLEVEL" + levels);
    std::string dock;
    for (std::size_t i = 0; i < v.ports.size(); ++i) {
        const DockPortRecord& p = *v.ports[i];
        if (p.mate != nullptr && !p.mate->deleted)
            dock += Fmt(" %u:%d,%s", static_cast<unsigned>(i), p.matePort, p.mate->name.c_str());
    }
    if (!dock.empty()) out.push_back("DOCKINFO" + dock);
}

// Why a scenario file is refused, for LastError.
std::string RefusalText(const ScenarioFileBlocks& file, const Result& r) {
    const std::size_t i = static_cast<std::size_t>(r.which);
    const std::string name = i < file.ships.size() ? file.ships[i].name : std::string();
    const std::string className = i < file.ships.size() ? file.ships[i].className : std::string();
    switch (r.why) {
        case Refusal::kMissingEnd:
            return "the block of \"" + name + "\" has no END";
        case Refusal::kNotFinite:
            return "a number that is not finite: " + file.faultText;
        case Refusal::kNameTwice:
            return "a second vessel named \"" + name + "\"";
        case Refusal::kNameTaken:
            return "vessel name taken: " + name;
        case Refusal::kUnknownClass:
            return "unknown vessel class: " + className;
        case Refusal::kNoModule:
            return "cannot load the module of class " + className;
        default:
            return "invalid vessel name \"" + name + "\"";
    }
}

}  // namespace

bool HasNotFiniteNumber(const std::string& line) {
    const char* rest = nullptr;
    const std::string keyword = Keyword(line.c_str(), &rest);
    const auto is = [&keyword](const char* k) {
        return text::EqualsIgnoreCase(keyword.c_str(), k);
    };
    const char* p = rest;
    if (is("RPOS") || is("RVEL") || is("AROT") || is("VROT")) {
        for (int i = 0; i < 3; ++i) {
            const NumberRead r = ReadNumber(p);
            if (r != NumberRead::kFinite) return r == NumberRead::kNotFinite;
        }
        return false;
    }
    if (is("PRPLEVEL")) {  // "i:level ...", read as ParsePropellantLevels reads it
        for (p = SkipBlanks(p); *p != '\0'; p = SkipBlanks(p)) {
            int index = 0;
            if (!ReadIndex(p, index) || *p != ':') return false;
            ++p;
            const NumberRead r = ReadNumber(p);
            if (r != NumberRead::kFinite) return r == NumberRead::kNotFinite;
        }
    }
    return false;
}

ScenarioBlock* World::ActiveBlock(FILEHANDLE scn) const {
    for (ScenarioBlock* b : activeBlocks) {
        if (b == scn) return b;
    }
    return nullptr;
}

ScenarioStatus* World::ActiveStatus(void* status) const {
    for (ScenarioBlock* b : activeBlocks) {
        if (&b->status == status) return &b->status;
    }
    return nullptr;
}

void World::ApplyScenarioStatus(VesselRecord& v, const ScenarioStatus& st) {
    if (st.hasPos) v.pos = st.pos;
    if (st.hasVel) v.vel = st.vel;
    if (st.hasArot) v.rot = MatrixFromAngles(st.arot);
    if (st.hasVrot) v.angVel = st.vrot;
    for (const auto& level : st.propellantLevels) {
        if (level.first >= 0 && static_cast<std::size_t>(level.first) < v.caps.propellants.size()) {
            PropellantRecord& p = *v.caps.propellants[static_cast<std::size_t>(level.first)];
            p.mass = p.maxMass * level.second;
        }
    }
}

bool World::ReadScenario(const std::string& path, std::string& text) const {
    if (!PlainPath(path)) return false;
    if (!IsAbsolutePath(path)) return ReadFile(path, text);  // inside the root folder only
    return ReadWholeFile(path, text);
}

int World::LoadScenario(const std::string& path) {
    std::string text;
    if (!ReadScenario(path, text)) {
        lastError = "cannot read scenario " + path;
        return -1;
    }
    return LoadScenarioText(text);
}

Refusal World::CanLoadShip(const ScenarioFileBlocks& file, std::size_t index, std::string* module) {
    if (module != nullptr) module->clear();
    if (index >= file.ships.size()) return Refusal::kUnknownVessel;
    const ScenarioShipBlock& ship = file.ships[index];
    for (std::size_t i = 0; i < index; ++i) {
        if (file.ships[i].name == ship.name) return Refusal::kNameTwice;
    }
    return CanCreate(ship.name, ship.className, module);
}

Result World::CheckScenario(const ScenarioFileBlocks& file, std::string* module) {
    if (module != nullptr) module->clear();
    if (file.fault != Refusal::kNone) {
        const int which = static_cast<int>(file.faultShip);
        const int line = file.fault == Refusal::kMissingEnd && file.faultShip < file.ships.size()
                             ? file.ships[file.faultShip].line
                             : file.faultLine;
        return {file.fault, which, line};
    }
    // CanLoadShip for each ship in turn, with the names of the ships before it in a set, so
    // that a file of many ships is checked in one pass.
    std::unordered_set<std::string_view> earlier;
    for (std::size_t i = 0; i < file.ships.size(); ++i) {
        const ScenarioShipBlock& ship = file.ships[i];
        Refusal why = Refusal::kNameTwice;
        if (earlier.insert(ship.name).second) {
            why = CanCreate(ship.name, ship.className, module);
        } else if (module != nullptr) {
            module->clear();
        }
        if (why != Refusal::kNone) return {why, static_cast<int>(i), ship.line};
    }
    return {};
}

int World::LoadScenarioText(const std::string& content) {
    ScenarioFileBlocks file = ParseScenarioFile(content);
    const Result check = CheckScenario(file);
    if (!check) {
        lastError = Fmt("line %d: ", check.line) + RefusalText(file, check);
        return -1;
    }
    {
        // The description, kept for the next save (a refused file changes nothing).
        std::string description;
        bool inDesc = false;
        for (const std::string& raw : SplitLines(content)) {
            const std::string line = Trim(raw);
            if (!inDesc && text::EqualsIgnoreCase(line.c_str(), "BEGIN_DESC")) {
                inDesc = true;
            } else if (inDesc && text::EqualsIgnoreCase(line.c_str(), "END_DESC")) {
                break;
            } else if (inDesc) {
                description += raw + "\n";
            }
        }
        if (!description.empty()) loadedDescription = description;
    }
    int created = 0;
    std::string errors;
    std::vector<std::unique_ptr<ScenarioBlock>> blocks;
    std::vector<std::pair<VesselRecord*, ScenarioBlock*>> made;
    for (ScenarioShipBlock& ship : file.ships) {
        blocks.push_back(std::make_unique<ScenarioBlock>());
        ScenarioBlock* block = blocks.back().get();
        block->lines = std::move(ship.lines);
        VesselRecord* v = CreateInternal(ship.name, ship.className, nullptr, block);
        if (v == nullptr) {
            if (!errors.empty()) errors += "; ";
            errors += lastError;
            continue;
        }
        ++created;
        made.emplace_back(v, block);
    }
    // Docking once every vessel of the file exists; each side names the other, so a pair
    // already joined from the other side is left as it is.
    for (auto& entry : made) {
        VesselRecord* v = entry.first;
        if (v->deleted) continue;
        for (const ScenarioStatus::DockInfo& d : entry.second->status.docks) {
            VesselRecord* mate = Find(d.remoteName);
            if (mate == nullptr || mate == v) continue;
            if (static_cast<std::size_t>(d.port) >= v->ports.size() ||
                static_cast<std::size_t>(d.remotePort) >= mate->ports.size())
                continue;
            DockPortRecord& p = *v->ports[static_cast<std::size_t>(d.port)];
            DockPortRecord& q = *mate->ports[static_cast<std::size_t>(d.remotePort)];
            if (p.mate != nullptr || q.mate != nullptr) continue;
            p.mate = mate;
            p.matePort = d.remotePort;
            q.mate = v;
            q.matePort = d.port;
        }
    }
    if (!file.focus.empty()) (void)SetFocus(file.focus);  // an unknown name keeps the focus
    lastError = errors;
    return created;
}

bool World::SaveVesselLines(const std::string& name, std::vector<std::string>& lines) {
    lines.clear();
    VesselRecord* v = Find(name);
    if (v == nullptr) return false;
    ScenarioBlock block;
    activeBlocks.push_back(&block);
    if (VESSEL2* cb = Callbacks(*v)) {
        CallbackScope scope(*this, v);
        cb->clbkSaveState(static_cast<FILEHANDLE>(&block));
    } else {
        StandardLines(*this, *v, block.written);
    }
    activeBlocks.erase(std::remove(activeBlocks.begin(), activeBlocks.end(), &block),
                       activeBlocks.end());
    lines = block.written;
    return true;
}

std::string World::ScenarioText(const std::string& description) {
    std::string out = "BEGIN_DESC\n";
    for (const std::string& l : SplitLines(description.empty() ? loadedDescription : description))
        out += l + "\n";
    out += "END_DESC\n\nBEGIN_ENVIRONMENT\n  System Sol\n";
    out += Fmt("  Date MJD %.17g\n", Mjd());
    out += "END_ENVIRONMENT\n\n";
    if (focus != nullptr) out += "BEGIN_FOCUS\n  Ship " + focus->name + "\nEND_FOCUS\n\n";
    out += "BEGIN_SHIPS\n";
    const std::vector<VesselRecord*> all = Listed();
    for (VesselRecord* v : all) {
        if (v->deleted) continue;
        std::vector<std::string> lines;
        if (!SaveVesselLines(v->name, lines)) continue;
        out += v->name + ":" + v->className + "\n";
        for (const std::string& l : lines) out += "  " + l + "\n";
        out += "END\n";
    }
    out += "END_SHIPS\n";
    return out;
}

bool World::SaveScenario(const std::string& path, const std::string& description) {
    fileError.clear();
    if (!PlainPath(path)) {
        lastError = "cannot write scenario " + path;
        return false;
    }
    if (!IsAbsolutePath(path) && FileRefusal(path) != Refusal::kNone) {
        lastError = "cannot write scenario " + path;
        return false;
    }
    const std::string text = ScenarioText(description);
    const bool written =
        IsAbsolutePath(path) ? WriteWholeFile(path, text, &fileError) : WriteFile(path, text);
    if (!written) {
        lastError = "cannot write scenario " + path +
                    (fileError.empty() ? std::string() : ": " + fileError);
    }
    return written;
}

}  // namespace hostsim

using hostsim::RecordOf;
using hostsim::ScenarioStatus;
using hostsim::VesselRecord;
using hostsim::World;

bool VESSEL::ParseScenarioLineEx(char* line, void* status) const {
    World* w = World::Current();
    if (w == nullptr || line == nullptr) return false;
    hostsim::Host(w).Record(HOST_CALL("ParseScenarioLineEx"),
                            [&] { return hostsim::QuoteText(line); });
    ScenarioStatus* st = hostsim::Host(w).ActiveStatus(status);
    ScenarioStatus ignored;  // a status the host did not hand out: read, not kept
    if (st == nullptr) st = &ignored;
    const char* p = hostsim::SkipBlanks(line);
    const char* word = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    const std::string keyword(word, static_cast<std::size_t>(p - word));
    const char* rest = hostsim::SkipBlanks(p);
    const auto is = [&keyword](const char* k) {
        return text::EqualsIgnoreCase(keyword.c_str(), k);
    };
    VECTOR3 v{};
    // A standard line with numbers that do not read (or are not finite) is taken and ignored.
    if (is("STATUS")) {
        st->status = text::PrefixEqualsIgnoreCase(rest, "Landed", 6) ? 1 : 0;
    } else if (is("RPOS")) {
        st->hasPos = hostsim::ParseVector(rest, v) || st->hasPos;
        if (hostsim::ParseVector(rest, v)) st->pos = v;
    } else if (is("RVEL")) {
        st->hasVel = hostsim::ParseVector(rest, v) || st->hasVel;
        if (hostsim::ParseVector(rest, v)) st->vel = v;
    } else if (is("AROT")) {
        st->hasArot = hostsim::ParseVector(rest, v) || st->hasArot;
        if (hostsim::ParseVector(rest, v)) st->arot = hostsim::Scale(v, 1.0 / hostsim::kDegPerRad);
    } else if (is("VROT")) {
        st->hasVrot = hostsim::ParseVector(rest, v) || st->hasVrot;
        if (hostsim::ParseVector(rest, v)) st->vrot = hostsim::Scale(v, 1.0 / hostsim::kDegPerRad);
    } else if (is("PRPLEVEL")) {
        hostsim::ParsePropellantLevels(rest, *st);
    } else if (is("DOCKINFO")) {
        hostsim::ParseDockInfo(rest, *st);
    } else {
        return false;
    }
    return true;
}

void VESSEL2::clbkSaveState(FILEHANDLE scn) {
    World* w = World::Current();
    VesselRecord* v = RecordOf(hVessel);
    if (w == nullptr || v == nullptr) return;
    hostsim::ScenarioBlock* block = hostsim::Host(w).ActiveBlock(scn);
    if (block == nullptr) return;
    hostsim::StandardLines(*w, *v, block->written);
}

void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    World* w = World::Current();
    if (w == nullptr) return;
    hostsim::ScenarioBlock* block = hostsim::Host(w).ActiveBlock(scn);
    if (block == nullptr) return;
    while (block->next < block->lines.size()) {
        text::Copy(block->buffer, block->lines[block->next++].c_str());
        (void)ParseScenarioLineEx(block->buffer, status);  // other lines: nothing to keep
    }
}

OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
    World* w = World::Current();
    if (w == nullptr) return false;
    hostsim::ScenarioBlock* block = hostsim::Host(w).ActiveBlock(scn);
    if (block == nullptr || block->next >= block->lines.size()) return false;
    // A failing read loses its line: the reader is handed an empty line in its place and goes
    // on with the next one.
    if (hostsim::Host(w).Gate(HOST_CALL("oapiReadScenario_nextline"),
                              [&] { return hostsim::PtrText(scn); })) {
        ++block->next;
        block->buffer[0] = '\0';
        line = block->buffer;
        return true;
    }
    text::Copy(block->buffer, block->lines[block->next++].c_str());  // cut to the buffer
    line = block->buffer;
    return true;
}

OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string) {
    World* w = World::Current();
    if (w == nullptr) return;
    hostsim::ScenarioBlock* block = hostsim::Host(w).ActiveBlock(scn);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiWriteScenario_string"), [&] {
            return hostsim::QuoteText(item) + ", " + hostsim::QuoteText(string);
        }))
        return;
    if (block == nullptr) return;
    std::string line = hostsim::OneLine(item);
    if (string != nullptr) line += " " + hostsim::OneLine(string);
    block->written.push_back(line);
}
