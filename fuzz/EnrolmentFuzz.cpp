// The enrolment dialog: the M key, steps and answers of any bytes and length to whatever box is
// open, in any order, with the other crew keys and Escape in between.
#include <initializer_list>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

void Run(fuzz::Session& session, const std::string& input) {
    session.Fresh(2);
    hostsim::World& world = session.World();
    if (world.Create("Ship", "Halvorn") == nullptr) return;
    session.CountShip();
    fuzz::Checker check(session, input);
    fuzz::Reader in(input);
    int ops = 0;
    while (in.More() && ++ops < 200) {
        const std::uint8_t op = in.Byte();
        switch (op % 10) {
            case 0:
            case 1:
                (void)world.KeyDown("Ship", OAPI_KEY_M);
                break;
            case 2:
                world.Step(0.02);
                break;
            case 3:
            case 4:
            case 5: {  // an answer: a length, then that many bytes
                std::size_t length = in.Byte();
                if (length == 255) length = 300 + in.Byte() * 4u;
                (void)world.AnswerBox(in.Bytes(length));
                break;
            }
            case 6:
                (void)world.EscapeBox();
                break;
            case 7: {
                const DWORD keys[] = {OAPI_KEY_1, OAPI_KEY_2, OAPI_KEY_E, OAPI_KEY_S};
                (void)world.KeyDown("Ship", keys[in.Byte() % 4]);
                break;
            }
            case 8:
                world.Step(0.5 + in.Byte());
                break;
            default:  // the vessel goes away with its box open, and a new one comes
                if (in.Byte() % 4 == 0 && world.Delete("Ship") &&
                    world.Create("Ship", "Halvorn") != nullptr) {
                    session.CountShip();
                    if (ops > 40) ops = 200;  // keeps the link entries of one input bounded
                }
                break;
        }
        check.Ship("Ship");
    }
    world.Step(0.02);
    check.AllShips();
    check.RoundTrip(false);
}

constexpr std::size_t kMaxLength = 4096;  // bytes

}  // namespace

HALVORN_FUZZ_TARGET(kMaxLength, Run)
