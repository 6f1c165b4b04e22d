// Profile file names in Config/UMMUIdConfig/: the first vessel of a module load lists them and
// builds its identity profiles from the names; a member with a function code from the input
// then goes on EVA and the mesh chosen lands in the handover record.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

constexpr const char* kProfileFolder = "Config/UMMUIdConfig/";

std::vector<std::string> Names(const std::string& input) {
    std::vector<std::string> names;
    std::string name;
    for (char c : input) {
        if (c == '\n') {
            names.push_back(name);
            name.clear();
        } else if (c != '/' && c != '\\' && c != '\0') {
            name += c;
        }
    }
    names.push_back(name);
    return names;
}

void Run(fuzz::Session& session, const std::string& input) {
    hostsim::World& world0 = session.World();
    world0.Clear();
    // The names from the input, each a file of the profile folder: the first line is the
    // function code of the member who leaves.
    const std::vector<std::string> names = Names(input);
    std::vector<std::string> written;
    for (std::size_t i = 1; i < names.size() && written.size() < 300; ++i) {
        const std::string& n = names[i];
        if (n.empty() || n == "." || n == ".." || n.size() > 200) continue;
        if (world0.WriteFile(kProfileFolder + n, "")) written.push_back(n);
    }
    session.Restart();  // the profiles are read once per module load
    hostsim::World& world = session.World();
    fuzz::Checker check(session, input);
    std::string function = names[0].substr(0, 12);
    for (char& c : function) {
        if (c == '\r' || c == '\n') c = '_';
    }
    const std::string block = "BEGIN_SHIPS\nShip:Halvorn\n  UMMUCREW " + function +
                              "-Fuzz_Member-30-70-70\nEND\nEND_SHIPS\n";
    const int made = world.LoadScenarioText(block);
    session.CountShip(made > 0 ? made : 0);
    if (made == 1) {
        (void)world.KeyDown("Ship", OAPI_KEY_E);
        std::string record;
        if (world.ReadFile("Config/UMmutmp.cfg", record) && record.size() >= 80) {
            if (std::memchr(record.data() + 40, '\0', 40) == nullptr) {
                check.Fail("mesh name of the handover record not terminated");
            }
            if (record.compare(40, 5, "ummu/") != 0) check.Fail("mesh name outside ummu/");
        }
        world.Steps(3, 0.02);
    }
    check.AllShips();
    check.RoundTrip(false);
    for (const std::string& n : written) (void)world.RemoveFile(kProfileFolder + n);
}

constexpr std::size_t kMaxLength = 6000;  // bytes

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
