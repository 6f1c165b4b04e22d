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
        check.Fail("no ships: " + world.LastError());  // says what the host refused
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

constexpr std::size_t kMaxLength = 1024;  // bytes

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
