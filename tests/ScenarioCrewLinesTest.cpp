// The crew lines of the scenario file: what a save writes, which lines a load takes, and that
// a save and reload gives back exactly the roster, also for awkward members.
#include <string>
#include <vector>

#include "tests/support/CrewFixture.h"

namespace {

using testsupport::CrewFixture;
using testsupport::DefaultCrewLines;
using testsupport::ShipScenario;

class ScenarioCrewLinesTest : public CrewFixture {
  protected:
    // Loads one block with the lines and returns the crew lines its vessel then saves.
    std::vector<std::string> LoadedCrew(const std::vector<std::string>& lines) {
        world->Clear();
        EXPECT_EQ(LoadText(ShipScenario("Loaded", lines)), 1);
        return CrewLines("Loaded");
    }
};

TEST_F(ScenarioCrewLinesTest, SaveWritesOneCrewLinePerMemberAfterTheHostLines) {
    Create("H");
    const std::vector<std::string> lines = SavedLines("H");
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, DefaultCrewLines());
    EXPECT_NE(lines.front().compare(0, 8, "UMMUCREW"), 0);  // the host's own lines come first
}

TEST_F(ScenarioCrewLinesTest, ReaderTakesValidLinesAndRefusesTheRest) {
    struct Case {
        const char* line;
        const char* savedAs;  // "" when the line is refused
    };
    const std::string longValue = "UMMUCREW -" + std::string(490, 'A') + "-30-70-70";
    const Case cases[] = {
        {"UMMUCREW Capt-Oren_Thale-41-65-74", "UMMUCREW Capt-Oren_Thale-41-65-74"},
        {"ummucrew Capt-Oren_Thale-41-65-74", "UMMUCREW Capt-Oren_Thale-41-65-74"},
        {"UMMUCREW\t  Doc-Ann-30-70-70 and more", "UMMUCREW Doc-Ann-30-70-70"},
        {"UMMUCREW Pilot-Oren_Thale-41-65-74", "UMMUCREW Pilo-Oren_Thale-41-65-74"},
        {"UMMUCREW Capt-Oren_Thale-41abc-65-74", "UMMUCREW Capt-Oren_Thale-41-65-74"},
        {"UMMUCREW Doc-Ann-30-70-74.9", "UMMUCREW Doc-Ann-30-70-74"},
        {"UMMUCREW -Abcdefghijklmnopqrstuvwxyz_Long-30-70-70",
         "UMMUCREW -Abcdefghijklmnopqrstuvwxy-30-70-70"},
        {"UMMUCREW Sec-O'Brien.Jr-30-70-70", "UMMUCREW Sec-O_Brien_Jr-30-70-70"},
        {"UMMUCREW Doc-Zo\xc3\xab-30-70-70", "UMMUCREW Doc-Zo__-30-70-70"},
        {"UMMUCREW Doc-Ann-1-1-5", "UMMUCREW Doc-Ann-1-1-5"},
        {"UMMUCREW Doc-Ann-140-180-300", "UMMUCREW Doc-Ann-140-180-300"},
        {"UMMUCREW CaptOrenThale", ""},
        {"UMMUCREW Capt--41-65-74", ""},
        {"UMMUCREW Capt-___-41-65-74x", "UMMUCREW Capt-___-41-65-74"},
        {"UMMUCREW Doc-Ann-0-70-70", ""},
        {"UMMUCREW Doc-Ann-141-70-70", ""},
        {"UMMUCREW Doc-Ann-30-0-70", ""},
        {"UMMUCREW Doc-Ann-30-181-70", ""},
        {"UMMUCREW Doc-Ann-30-70-4", ""},
        {"UMMUCREW Doc-Ann-30-70-301", ""},
        {"UMMUCREW Doc-Ann-30-70", ""},
        {"UMMUCREW Doc-Ann-99999999999-70-70", ""},
        {"UMMUCREW Doc-Ann--2147483649-70-70", ""},
        {"UMMUCREW Doc-Ann-nan-70-70", ""},
        {"UMMUCREW", ""},
        {"UMMUCRE Doc-Ann-30-70-70", ""},
        {longValue.c_str(), ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> crew = LoadedCrew({"STATUS Orbiting Earth", c.line});
        if (c.savedAs[0] == '\0') {
            EXPECT_TRUE(crew.empty()) << c.line;
        } else {
            EXPECT_EQ(crew, std::vector<std::string>{c.savedAs}) << c.line;
        }
    }
}

TEST_F(ScenarioCrewLinesTest, FirstLineReplacesTheDefaultCrewWhateverItHolds) {
    // A block whose only line is a crew line: the default crew goes, the member comes.
    EXPECT_EQ(LoadedCrew({"UMMUCREW -Solo-30-70-80"}),
              std::vector<std::string>{"UMMUCREW -Solo-30-70-80"});
    EXPECT_EQ(EmptyMass("Loaded"), 1e8 - 219.0 + 80.0);
    // A block without crew lines leaves nobody aboard, and so does its own save and reload.
    EXPECT_TRUE(LoadedCrew({"STATUS Orbiting Earth"}).empty());
    SaveAndReload();
    EXPECT_TRUE(CrewLines("Loaded").empty());
    EXPECT_EQ(Presence("Loaded").freeSeats, 100.0);
}

TEST_F(ScenarioCrewLinesTest, ReaderFillsAtMostTheSeats) {
    std::vector<std::string> lines = testsupport::CrewOfCount(testsupport::kShipSeats + 1);
    const std::vector<std::string> expected(lines.begin(), lines.end() - 1);
    lines.insert(lines.begin(), "STATUS Orbiting Earth");
    EXPECT_EQ(LoadedCrew(lines), expected);
    EXPECT_EQ(Presence("Loaded").freeSeats, 0.0);
    EXPECT_EQ(EmptyMass("Loaded"), 1e8 - 219.0 + 100 * 70.0);
    SaveAndReload();
    EXPECT_EQ(CrewLines("Loaded"), expected);
}

// Every member a vessel holds comes back from its own scenario: members enrolled with names
// and function codes of every awkward kind, and members read at every range limit.
TEST_F(ScenarioCrewLinesTest, SaveAndReloadGivesBackExactlyTheRoster) {
    Create("Ark");
    struct Enrolee {
        const char* name;
        const char* age;
        const char* function;
        const char* savedAs;
    };
    const Enrolee enrolees[] = {
        {"Kel-Ran O'Vey", "33", "Pilot", "UMMUCREW Pilo-Kel_Ran_O_Vey-33-70-70"},
        {"Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m", "200", "Doc",
         "UMMUCREW Doc-Zo_____ngstr__m-100-70-70"},
        {"A very long name that goes on and on", "00", "Tech",
         "UMMUCREW Tech-A_very_long_name_that_goe-5-70-70"},
        {"Dash", "40", "A-B", "UMMUCREW A_B-Dash-40-70-70"},
        {"Blank", "40", "C D", "UMMUCREW C_D-Blank-40-70-70"},
        {"Control", "40", "\t\n", "UMMUCREW __-Control-40-70-70"},
        {"Under_score", "41", "x_y", "UMMUCREW x_y-Under_score-41-70-70"},
        {"!!", "41", "Ok", "UMMUCREW Ok-__-41-70-70"},
        {"Percent", "41", "%s%n", "UMMUCREW %s%n-Percent-41-70-70"},
        {"Umlaut", "41", "\xc3\x84rz", "UMMUCREW \xc3\x84rz-Umlaut-41-70-70"},
        {"Hyphens", "41", "----", "UMMUCREW ____-Hyphens-41-70-70"},
    };
    std::vector<std::string> expected = DefaultCrewLines();
    for (const Enrolee& e : enrolees) {
        Enrol("Ark", e.name, e.age, e.function);
        expected.push_back(e.savedAs);
    }
    ASSERT_EQ(CrewLines("Ark"), expected);

    SaveAndReload();
    EXPECT_EQ(CrewLines("Ark"), expected);
    EXPECT_EQ(Presence("Ark").freeSeats, 100.0 - static_cast<double>(expected.size()));
    SaveAndReload();  // and again, from the file the reloaded vessel wrote
    EXPECT_EQ(CrewLines("Ark"), expected);
}

}  // namespace
