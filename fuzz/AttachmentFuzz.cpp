// Figures read from other vessels' attachment points, NaN, infinite or huge: the presence point
// "UMmu" of a docked foreign vessel (its box, door and free seats) read by E, and the identity
// point "U-Mm" of a crew vessel (age, pulse, weight) read when it walks into an airlock.
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

const VECTOR3 kInsideAirlock0 = {81, -64, 1230};  // airlock 0's box centre, ship frame

VECTOR3 Vector(fuzz::Reader& in) {
    VECTOR3 v;
    v.x = in.Number();
    v.y = in.Number();
    v.z = in.Number();
    return v;
}

void Run(fuzz::Session& session, const std::string& input) {
    static bool prepared = false;
    if (!prepared) {
        // A foreign dockable class without a crew system of its own.
        if (!session.Root().Write("Config/Vessels/Dockee.cfg",
                                  "ClassName = Dockee\nModule = UMmu\nBEGIN_DOCKLIST\n"
                                  "0 0 0 0 1 0 0 0 1\nEND_DOCKLIST\n")) {
            return;
        }
        session.Restart();
        prepared = true;
    }
    session.Fresh(1);
    hostsim::World& world = session.World();
    fuzz::Checker check(session, input);
    fuzz::Reader in(input);
    if (world.Create("Ship", "Halvorn") == nullptr) check.Fail("no ship");
    session.CountShip();
    const VECTOR3 zero = {0, 0, 0};
    const std::uint8_t mode = in.Byte();
    if (mode % 2 == 0) {
        if (world.Create("Mate", "Dockee", VECTOR3{0, 0, 5000}) == nullptr) check.Fail("no mate");
        VESSEL* mate = world.Interface("Mate");
        const char* const ids[] = {"UMmu", "UMmu", "UMmuX", "U-Mm"};
        for (int n = 1 + in.Byte() % 3; n > 0; --n) {
            const char* id = ids[in.Byte() % 4];
            const VECTOR3 pos = Vector(in);
            const VECTOR3 dir = Vector(in);
            const VECTOR3 rot = Vector(in);
            (void)mate->CreateAttachment(false, pos, dir, rot, id);
        }
        if (!world.Dock("Ship", 0, "Mate", 0)) check.Fail("no dock");
    } else {
        const std::string name = "UMmu_Pax-Fuzz_Walker";
        if (world.Create(name, "UMmu") == nullptr) check.Fail("no crew vessel");
        VESSEL* v = world.Interface(name);
        if (in.Byte() % 2 == 0) (void)v->CreateAttachment(true, zero, zero, zero, "walk");
        const VECTOR3 figures = Vector(in);
        (void)v->CreateAttachment(true, figures, Vector(in), Vector(in), "U-Mm");
        (void)world.Place(name, kInsideAirlock0, "Ship");
    }
    // E and a few steps, then E again and a scan's worth of steps.
    int ops = 0;
    while (in.More() && ++ops < 8) {
        const std::uint8_t op = in.Byte();
        if (op % 3 == 0) (void)world.KeyDown("Ship", OAPI_KEY_E);
        if (op % 3 == 1) (void)world.KeyDown("Ship", OAPI_KEY_2);
        world.Steps(1 + op % 8, 0.1);
        check.Ship("Ship");
    }
    (void)world.KeyDown("Ship", OAPI_KEY_E);
    world.Steps(25, 0.02);
    check.AllShips();
    check.RoundTrip(false);
}

constexpr std::size_t kMaxLength = 512;  // bytes

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
