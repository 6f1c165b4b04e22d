// Loading vessel modules by the module protocol (once per World), the host functions of the
// protocol (InitLib, Date2Int), unloading at teardown, and the sound add-on plug-in.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/Text.h"
#include "hostsim/Internal.h"

namespace hostsim {
namespace {
// Vessel modules are opened as libraries by name and kept in load order, with their entry points
// looked up once, so that later calls go through the ModuleRecord. Loading can run module code
// that calls back into the host: InitLib and Date2Int then find the World through
// World::Current(). The sound add-on is a separate, optional library; its functions are reached
// through pointers that stay null when it is absent.
constexpr const char* kSoundAddOnFile = "Modules/Plugin/OrbiterSound.dll";
constexpr int kSoundLogLineSize = 1024;
}  // namespace

ModuleRecord* World::FindModule(const std::string& name) const {
    for (const auto& m : modules) {
        if (text::EqualsIgnoreCase(m->name.c_str(), name.c_str())) return m.get();
    }
    return nullptr;
}

// Loading is idempotent: a name already listed, in whatever case, returns its existing record. On
// null, lastError holds the reason.
ModuleRecord* World::LoadModule(const std::string& name) {
    if (ModuleRecord* m = FindModule(name)) return m;
    // With separators refused, the name can only add a file name to "Modules/": "a/b" would
    // otherwise reach into a subfolder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "..") {
        lastError = "invalid module name: " + name;
        return nullptr;
    }
    const std::string path = ResolvePath("Modules/" + name + ".dll");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        lastError = "module not found: Modules/" + name + ".dll";
        return nullptr;
    }
    auto m = std::make_unique<ModuleRecord>();
    m->name = name;
    m->path = path;
    m->library = os::LibraryOpen(path);  // the module's load glue calls InitLib now
    if (m->library == nullptr) {
        lastError = "cannot load " + path + ": " + os::LibraryError();
        return nullptr;
    }
    m->instance = static_cast<HINSTANCE>(m->library);
    m->initModule =
        reinterpret_cast<void (*)(HINSTANCE)>(os::LibrarySymbol(m->library, "InitModule"));
    m->moduleDate =
        reinterpret_cast<const char* (*)()>(os::LibrarySymbol(m->library, "ModuleDate"));
    m->getModuleVersion =
        reinterpret_cast<int (*)()>(os::LibrarySymbol(m->library, "GetModuleVersion"));
    m->ovcInit =
        reinterpret_cast<VESSEL* (*)(OBJHANDLE, int)>(os::LibrarySymbol(m->library, "ovcInit"));
    m->ovcExit = reinterpret_cast<void (*)(VESSEL*)>(os::LibrarySymbol(m->library, "ovcExit"));
    // Only these two entry points are required; the other three may be null and are tested before
    // each call. The library is closed here because the record is not yet listed, so UnloadModules
    // would not reach it.
    if (m->ovcInit == nullptr || m->ovcExit == nullptr) {
        lastError = "module " + name + " lacks ovcInit or ovcExit";
        os::LibraryClose(m->library);
        return nullptr;
    }
    // Taken before the move empties m. The record itself stays at this address when the vector
    // grows, since the vector holds only the owning pointer.
    ModuleRecord* record = m.get();
    // Listed before its code runs, so a look-up during initialisation finds this record instead of
    // loading the library again.
    modules.push_back(std::move(m));
    // As a simulator does at load: ask the interface version and build date once, then let
    // the module initialise itself.
    CallbackScope scope(*this, nullptr, true);
    if (record->getModuleVersion != nullptr) record->version = record->getModuleVersion();
    if (record->moduleDate != nullptr) {
        const char* date = record->moduleDate();
        record->date = date != nullptr ? date : "";
    }
    if (record->initModule != nullptr) record->initModule(record->instance);
    record->initialised = true;
    return record;
}

// Closing a library can unmap its code, so no vessel may still need its module's ovcExit or
// callbacks by now.
void World::UnloadModules() {
    // Unloaded in reverse order of loading; the module's unload glue runs in LibraryClose.
    while (!modules.empty()) {
        os::LibraryClose(modules.back()->library);
        modules.pop_back();
    }
}

// Calls the module afresh instead of returning the date stored at load. The text is copied while
// the library is still loaded.
std::string World::ModuleDate(const std::string& module) {
    ModuleRecord* m = FindModule(module);
    if (m == nullptr || m->moduleDate == nullptr) return std::string();
    CallbackScope scope(*this);
    const char* date = m->moduleDate();
    return date != nullptr ? std::string(date) : std::string();
}

// 0 stands both for a module that is not loaded and for one without GetModuleVersion.
int World::ModuleVersion(const std::string& module) {
    ModuleRecord* m = FindModule(module);
    if (m == nullptr || m->getModuleVersion == nullptr) return 0;
    CallbackScope scope(*this);
    return m->getModuleVersion();
}

void World::LoadSoundAddOn() {
    std::error_code ec;
    const std::string path = ResolvePath(kSoundAddOnFile);
    // A missing add-on is no error: the World runs without sound and lastError is left alone.
    if (!std::filesystem::is_regular_file(path, ec)) return;
    soundLibrary = os::LibraryOpen(path);
    if (soundLibrary == nullptr) return;
    soundLogLine = reinterpret_cast<int (*)(int, char*, int)>(
        os::LibrarySymbol(soundLibrary, "StandInSoundLogLine"));
    soundReset = reinterpret_cast<void (*)()>(os::LibrarySymbol(soundLibrary, "StandInSoundReset"));
    // A library still held from an earlier World keeps its log: start it afresh.
    if (soundReset != nullptr) soundReset();
}

void World::UnloadSoundAddOn() {
    // LibraryClose accepts null, so this also works when no add-on was loaded. The pointers are
    // cleared because they would otherwise lead into unloaded code; SoundLog and ResetSound test
    // them.
    os::LibraryClose(soundLibrary);
    soundLibrary = nullptr;
    soundLogLine = nullptr;
    soundReset = nullptr;
}

std::vector<std::string> World::SoundLog() const {
    std::vector<std::string> log;
    if (soundLogLine == nullptr) return log;
    char line[kSoundLogLineSize];
    // The log ends at the first index that returns 0; the bound stops the loop if the add-on never
    // does.
    for (int i = 0; i < 1000000; ++i) {
        // Emptied first so that a call that writes nothing cannot repeat the previous line.
        line[0] = '\0';
        if (soundLogLine(i, line, kSoundLogLineSize) == 0) break;
        line[kSoundLogLineSize - 1] = '\0';
        log.emplace_back(line);
    }
    return log;
}

void World::ResetSound() {
    if (soundReset != nullptr) soundReset();
}

}  // namespace hostsim

using hostsim::World;

OAPIFUNC void InitLib(HINSTANCE hModule) {
    World* w = World::Current();
    if (w == nullptr) return;
    hostsim::Host(w).Record(HOST_CALL("InitLib"), [&] { return hostsim::PtrText(hModule); });
    hostsim::Host(w).RecordInitLib(hModule);
}

// "Mmm dd yyyy" (as the compiler's __DATE__ writes it) as the number yyyymmdd; 0 for a text
// of another form.
OAPIFUNC int Date2Int(char* date) {
    World* w = World::Current();
    if (w != nullptr) {
        hostsim::Host(w).Record(HOST_CALL("Date2Int"), [&] { return hostsim::QuoteText(date); });
        hostsim::Host(w).CountDate2Int();
    }
    if (date == nullptr) return 0;
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (text::PrefixEqualsIgnoreCase(date, kMonths[i], 3)) month = i + 1;
    }
    // A matched month means three characters are present, so date[3] is at worst the terminator.
    if (month == 0 || date[3] != ' ') return 0;
    // __DATE__ pads a one-digit day with a second blank, as in "Mar  7 2021".
    const char* p = date + 4;
    while (*p == ' ') ++p;
    int day = 0, digits = 0;
    // Stops after two digits, so "123" leaves '3' where a blank must follow and is refused.
    for (; *p >= '0' && *p <= '9' && digits < 2; ++p, ++digits) day = day * 10 + (*p - '0');
    if (digits == 0 || day < 1 || day > 31 || *p != ' ') return 0;
    ++p;
    int year = 0;
    digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits) year = year * 10 + (*p - '0');
    if (digits != 4) return 0;
    // "Mar  7 2021" gives 20210000 + 300 + 7 = 20210307.
    return year * 10000 + month * 100 + day;
}
