// Handover file contents of any length: the transfer record (Config/UMmutmpT.cfg) read by the
// receiving ship of a transfer, its own or a foreign transfer vessel's, and the EVA record
// (Config/UMmutmp.cfg) read by a new crew vessel that then walks into an airlock.
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

constexpr const char* kEvaFile = "Config/UMmutmp.cfg";
constexpr const char* kTransferFile = "Config/UMmutmpT.cfg";
const VECTOR3 kInsideAirlock0 = {81, -64, 1230};  // airlock 0's box centre, ship frame

void Scan(hostsim::World& world) {
    world.Steps(25, 0.02);
}

void Run(fuzz::Session& session, const std::string& input) {
    session.Fresh(2);
    hostsim::World& world = session.World();
    (void)world.RemoveFile(kEvaFile);
    (void)world.RemoveFile(kTransferFile);
    fuzz::Checker check(session, input);
    const std::uint8_t mode = input.empty() ? 0 : static_cast<std::uint8_t>(input[0]);
    const std::string content = input.empty() ? input : input.substr(1);
    if (world.Create("Ship", "Halvorn") == nullptr ||
        world.Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000}) == nullptr) {
        check.Fail("no ships");
    }
    session.CountShip(2);
    switch (mode % 3) {
        case 0:  // a transfer this library sent, its record replaced on disk
            if (!world.Dock("Ship", 0, "Habitat", 0)) check.Fail("no dock");
            (void)world.KeyDown("Ship", OAPI_KEY_E);
            (void)world.WriteFile(kTransferFile, content);
            break;
        case 1:  // a foreign transfer vessel and its record
            (void)world.WriteFile(kTransferFile, content);
            (void)world.Create("UMmuTHabitat", "UMmu", VECTOR3{0, 9000, 0});
            break;
        default:  // an EVA record read by a new crew vessel standing in the airlock
            (void)world.WriteFile(kEvaFile, content);
            if (world.Create("UMmu_Pax-Fuzz_Walker", "UMmu") != nullptr) {
                (void)world.Place("UMmu_Pax-Fuzz_Walker", kInsideAirlock0, "Ship");
            }
            break;
    }
    Scan(world);
    check.AllShips();
    Scan(world);
    check.AllShips();
    check.RoundTrip(false);
}

std::string Record(const std::string& name, const std::string& mesh, int age, int pulse,
                   int weight) {
    std::string b(104, '\0');
    b.replace(0, std::min<std::size_t>(name.size(), 40), name.substr(0, 40));
    b.replace(40, std::min<std::size_t>(mesh.size(), 40), mesh.substr(0, 40));
    const int figures[4] = {age, pulse, 100, weight};
    for (int f = 0; f < 4; ++f) {
        const std::uint32_t u = static_cast<std::uint32_t>(figures[f]);
        for (int i = 0; i < 4; ++i) b[80 + 4 * f + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return b;
}

fuzz::Target MakeTarget() {
    const std::string good = Record("UMmu_Capt-Oren Thale", "ummu/ummup", 41, 65, 74);
    const std::string wild =
        Record(std::string(40, 'Z'), std::string(40, '\xff'), -1, 2147483647, -2147483647 - 1);
    return {"HandoverFuzz",
            {
                std::string(1, '\0') + good,
                std::string(1, '\1') + good,
                std::string(1, '\2') + good,
                std::string(1, '\0') + wild,
                std::string(1, '\1') + wild + wild,
                std::string(1, '\2') + wild.substr(0, 103),
                std::string(1, '\1'),
                std::string(1, '\2') + Record("UMmu_-A-B", "", 0, 0, 0),
            },
            {std::string(4, '\xff'), std::string(4, '\0'), std::string("\x7f\xff\xff\xff", 4),
             std::string("\0\0\0\x80", 4), "UMmu_", "UMmuT", "Capt-", "-", "_", " ", "ummu/",
             std::string(40, 'A'), std::string(104, '\0')},
            1024,
            Run,
            100};
}

}  // namespace

HALVORN_FUZZ_MAIN(MakeTarget)
