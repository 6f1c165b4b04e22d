// Scenario text of a Halvorn block: crew lines and standard lines of any bytes and length, read
// by the World's scenario loading, then saved and read back.
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

void Run(fuzz::Session& session, const std::string& input) {
    session.Fresh(4);
    const std::string text = "BEGIN_SHIPS\nFuzz:Halvorn\n" + input + "\nEND\nEND_SHIPS\n";
    const int made = session.World().LoadScenarioText(text);
    session.CountShip(made > 0 ? made : 0);
    fuzz::Checker check(session, input);
    check.AllShips();
    check.RoundTrip(false);
    // Every few inputs the reload happens in a new World, the module loaded anew.
    if (input.size() % 8 == 0) check.RoundTrip(true);
}

fuzz::Target MakeTarget() {
    return {"ScenarioFuzz",
            {
                "  STATUS Orbiting Earth\n  UMMUCREW Capt-Oren_Thale-41-65-74\n"
                "  UMMUCREW -Ensign_Vasko-27-67-55",
                "UMMUCREW Doc-Doctor_Lissen-36-70-45\nUMMUCREW Sci-A_B_C-140-180-300",
                "UMMUCREW Capt-Abcdefghijklmnopqrstuvwxy-1-1-5\nUMMUCREW Tech-Z_9-140-180-300\n"
                "UMMUCREW Pax-A_-30-0-70\nUMMUCREW -__-30-70-70\nUMMUCREW Doc-N-141-181-301\n"
                "UMMUCREW Sci-M-0-0-4\nUMMUCREW X_Y-Q-30-70-70\nUMMUCREW Crew-R-30-70-70",
                "UMMUCREW nan-nan-nan-nan-nan\nUMMUCREW X-Y-1e308-1e308-1e308",
                "UMMUCREW Pax-Name_That_Is_Far_Too_Long_For_Its_Field-99999999999-"
                "-99999999999-99999999999",
                "STATUS Landed Earth\nPOS 1e308 nan -inf\nAROT nan 1 2\nVROT 1 2 3\n"
                "UMMUCREW --0-0-0\nUMMUCREW -----\nUMMUCREW ",
                "UMMUCREW \xff\xfe-\x01\x02-30-70-70\nFUEL nan\nPRPLEVEL 0:nan\nDOCKINFO 0:0,Fuzz",
            },
            {"UMMUCREW ",
             "\nUMMUCREW ",
             "-",
             "_",
             " ",
             "\n",
             "\r\n",
             "\t",
             "nan",
             "-nan",
             "inf",
             "1e308",
             "-1e308",
             "2147483648",
             "-2147483649",
             "99999999999999999999",
             "0x7f",
             "0",
             "-1",
             "STATUS ",
             "Orbiting Earth",
             "POS ",
             "VEL ",
             "AROT ",
             "DOCKINFO ",
             "\nEND\n",
             "\nFuzz2:Halvorn\n",
             "END_SHIPS",
             "\nX:UMmu\n",
             std::string(1, '\0'),
             "\xc3\xa9",
             "%s%n%x"},
            8192,
            Run,
            150};
}

}  // namespace

HALVORN_FUZZ_MAIN(MakeTarget)
