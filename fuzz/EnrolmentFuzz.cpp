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

// Op bytes as written.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

fuzz::Target MakeTarget() {
    // Ops: 0 M, 2 step, 3 answer (length, bytes), 6 Escape, 9 delete and create the vessel.
    return {
        "EnrolmentFuzz",
        {
            B({0, 2, 3, 10}) + "Mara Quell" + B({2, 3, 2}) + "29" + B({2, 3, 3}) + "Sci" + B({2}),
            B({0, 2, 3, 255, 32}) + std::string(420, 'N') + B({2, 3, 2}) + "29",
            B({0, 2, 3, 5}) + "Ab Cd" + B({2, 3, 20}) + "99999999999999999999" + B({2, 3, 4}) +
                "nan" + B({2}),
            B({0, 2, 0, 2, 3, 3}) + "Bob" + B({3, 2}) + "-5" + B({6, 3, 1, 0, 2}),
            B({0, 2, 3, 4, 255, 1, 2, 3, 9, 0, 2, 3, 2}) + "30",
        },
        {std::string("\x03\x0a", 2), std::string("\x03\xff", 2), std::string("\x00\x02", 2),
         std::string("\x02", 1), std::string("\x06", 1), std::string("\x09\x00", 2), "nan",
         "2147483648", "-2147483649", "0x10", "  ", "-", "_", "%s"},
        4096,
        Run,
        150};
}

}  // namespace

HALVORN_FUZZ_MAIN(MakeTarget)
