// The stand-in add-ons' settings: where the crew conventions leave a stand-in's behaviour open,
// the World chooses it, so that tests and scripts run the module against each plausible peer.
#include <algorithm>
#include <cstring>

#include "hostsim/Internal.h"
#include "hostsim/addon/VesselModule.h"

namespace hostsim {

// The table is built on the first call and then stays for the rest of the program, so FindSetting
// can hand out pointers into it. The order of the choices matters: the first one is the value
// SettingValue gives until another is set.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        {kCrewVesselsSetting,
         {"strict", "no-identity"},
         "the crew vessel class: strict (every crew vessel takes its points from the EVA file of "
         "its creation; a sender's added point is not saved), no-identity (as strict, and a "
         "transfer vessel loaded from a scenario has no identity point at all)"},
        {kCourierSetting,
         {"careless", "careful", "slow"},
         "the Courier's scan: careless (takes whatever the transfer file holds), careful (only a "
         "record whose figures the transfer vessel carries), slow (careless, every 10 s of "
         "simulated time)"},
    };
    return settings;
}

const Setting* FindSetting(const std::string& name) {
    for (const Setting& s : Settings()) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// Takes a listed choice of a known setting, compared exactly: "Slow" is refused where "slow" is
// listed. A refused call leaves the earlier value in place.
bool World::SetSetting(const std::string& name, const std::string& value) {
    const Setting* s = FindSetting(name);
    if (s == nullptr) return false;
    if (std::find(s->choices.begin(), s->choices.end(), value) == s->choices.end()) return false;
    settings[name] = value;
    return true;
}

// A setting that was not set gives its first choice, "strict" for kCrewVesselsSetting; an unknown
// name gives "".
std::string World::SettingValue(const std::string& name) const {
    const auto it = settings.find(name);
    if (it != settings.end()) return it->second;
    const Setting* s = FindSetting(name);
    return s != nullptr ? s->choices.front() : std::string();
}

}  // namespace hostsim

int hostsimSetting(const char* name, char* value, int size) {
    if (value == nullptr || size <= 0) return 0;
    value[0] = '\0';
    hostsim::World* world = hostsim::World::Current();
    if (name == nullptr || world == nullptr || hostsim::FindSetting(name) == nullptr) return 0;
    const std::string v = world->SettingValue(name);
    // The terminator needs a place too: "careless" has 8 characters, so a size of 9 holds it and a
    // size of 8 returns 0 with value left as "".
    if (v.size() >= static_cast<std::size_t>(size)) return 0;
    std::memcpy(value, v.c_str(), v.size() + 1);
    return 1;
}
