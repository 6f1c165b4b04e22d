// The crew enrolment dialog, driven as a user drives it: M, then the host's input boxes in
// turn, read back through the boxes the host shows, the status line, the saved crew lines and
// the vessel's empty mass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace {

const std::string kNameTitle = "Enter new crew's name (or escape)";
const std::string kAgeTitle = "Enter crew's age";
const std::string kFunctionTitle = "Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)";
const std::string kNotAdded = "ERROR: Crew not added (vessel full?)";

using hostsim::BoxAnswer;

class EnrolmentTest : public testsupport::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        Create("A");
    }

    BoxAnswer Answer(const std::string& text) { return world->AnswerBox(text); }
    std::string Box() const { return world->BoxTitle(); }
    std::size_t OpenBoxes() const { return world->InputBoxes().size(); }

    // Walks one whole dialog on a vessel: M, then each box answered at the step that opens it.
    void Enrol(const std::string& vessel, const std::string& name, const std::string& age,
               const std::string& function) {
        ASSERT_EQ(Key(vessel, OAPI_KEY_M), 1);
        Step();
        ASSERT_EQ(Box(), kNameTitle);
        ASSERT_EQ(Answer(name), BoxAnswer::kAccepted);
        Step();
        ASSERT_EQ(Box(), kAgeTitle);
        ASSERT_EQ(Answer(age), BoxAnswer::kAccepted);
        Step();
        ASSERT_EQ(Box(), kFunctionTitle);
        ASSERT_EQ(Answer(function), BoxAnswer::kAccepted);
        Step();
    }

    std::vector<std::string> CrewValues(const std::string& vessel) {
        std::vector<std::string> values;
        for (const std::string& line : SavedLines(vessel)) {
            if (line.rfind("UMMUCREW", 0) != 0) continue;
            std::size_t start = line.find_first_not_of(' ', 8);
            values.push_back(start == std::string::npos ? "" : line.substr(start));
        }
        return values;
    }
    bool HasCrewValue(const std::string& vessel, const std::string& value) {
        for (const std::string& v : CrewValues(vessel)) {
            if (v == value) return true;
        }
        return false;
    }
    double Mass(const std::string& vessel) {
        double mass = 0.0;
        EXPECT_TRUE(world->EmptyMass(vessel, mass));
        return mass;
    }
};

TEST_F(EnrolmentTest, EachBoxOpensInTurnAndTheMemberIsEnrolled) {
    const double massBefore = Mass("A");
    const std::size_t crewBefore = CrewValues("A").size();
    EXPECT_EQ(Key("A", OAPI_KEY_M), 1);
    EXPECT_EQ(OpenBoxes(), 0u) << "the name box opens at the next step, not on the key";
    Step();
    ASSERT_EQ(OpenBoxes(), 1u);
    const hostsim::InputBoxRecord& box = world->InputBoxes().front();
    EXPECT_EQ(box.title, kNameTitle);
    EXPECT_FALSE(box.hasInitialText);
    EXPECT_EQ(box.width, 30);
    // No further box opens while the name is awaited.
    Step(3);
    EXPECT_EQ(OpenBoxes(), 1u);
    EXPECT_EQ(Answer("Ann-Lee"), BoxAnswer::kAccepted);
    EXPECT_EQ(OpenBoxes(), 0u);
    Step();
    EXPECT_EQ(Box(), kAgeTitle);
    EXPECT_EQ(Answer("42"), BoxAnswer::kAccepted);
    Step();
    EXPECT_EQ(Box(), kFunctionTitle);
    EXPECT_EQ(Answer("Captain"), BoxAnswer::kAccepted);
    EXPECT_NE(HudLine("A").rfind("Crew \"", 0), 0u) << "enrolled only at the next step";
    Step();
    EXPECT_EQ(OpenBoxes(), 0u);
    // The message shows the name as typed; the roster keeps it sanitised, the function cut.
    EXPECT_EQ(HudLine("A"), "Crew \"Ann-Lee\" aged 42 added to vessel");
    EXPECT_EQ(CrewValues("A").size(), crewBefore + 1);
    EXPECT_TRUE(HasCrewValue("A", "Capt-Ann_Lee-42-70-70"));
    EXPECT_EQ(Mass("A"), massBefore + 70.0);
    // The dialog is over: nothing opens later.
    Step(3);
    EXPECT_EQ(OpenBoxes(), 0u);
}

// Answers of 2 to 38 characters are taken in every box; 1 and 39 are refused and keep the box.
TEST_F(EnrolmentTest, AnswerLengthsInEveryBox) {
    const std::string one = "X";
    const std::string two = "Xy";
    const std::string len38(38, 'N');
    const std::string len39(39, 'N');
    ASSERT_EQ(Key("A", OAPI_KEY_M), 1);
    Step();
    const std::string titles[] = {kNameTitle, kAgeTitle, kFunctionTitle};
    const std::string accepted[] = {len38, two, len38};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        ASSERT_EQ(Box(), titles[i]);
        EXPECT_EQ(Answer(""), BoxAnswer::kRefused);
        EXPECT_EQ(Answer(one), BoxAnswer::kRefused);
        EXPECT_EQ(Answer(len39), BoxAnswer::kRefused);
        EXPECT_EQ(Answer(std::string(500, 'Q')), BoxAnswer::kRefused);
        EXPECT_EQ(Box(), titles[i]) << "a refused answer keeps the box open";
        Step(2);
        EXPECT_EQ(OpenBoxes(), 1u) << "and the dialog waits";
        EXPECT_EQ(Answer(accepted[i]), BoxAnswer::kAccepted);
        Step();
    }
    // The 38-character name is shown whole; the roster keeps 25 characters of it, and the
    // age "Xy" has no number: 5.
    EXPECT_EQ(HudLine("A"), "Crew \"" + len38 + "\" aged 5 added to vessel");
    EXPECT_TRUE(HasCrewValue("A", "NNNN-" + std::string(25, 'N') + "-5-70-70"));
}

TEST_F(EnrolmentTest, AgeAnswers) {
    struct Case {
        const char* answer;
        int age;
    };
    const Case cases[] = {
        {"42", 42},           {"150", 100}, {"abc", 5}, {"-20", 5},   {" 42 years", 42},
        {"99999999999", 100}, {"07", 7},    {" 7", 7},  {"+64", 64},  {"-99999999999", 5},
        {"100", 100},         {"05", 5},    {"04", 5},  {"101", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Enrol("A", "Tam Ro", c.answer, "Crew");
        EXPECT_EQ(HudLine("A"),
                  "Crew \"Tam Ro\" aged " + std::to_string(c.age) + " added to vessel");
        EXPECT_TRUE(HasCrewValue("A", "Crew-Tam_Ro-" + std::to_string(c.age) + "-70-70"));
    }
}

TEST_F(EnrolmentTest, FullRosterEndsTheDialogWithTheError) {
    const std::size_t start = CrewValues("A").size();
    ASSERT_GT(start, 0u) << "the default crew is aboard";
    for (std::size_t i = start; i < 100; ++i) {
        Enrol("A", "Crew " + std::to_string(i), "30", "Pax");
        ASSERT_EQ(HudLine("A"), "Crew \"Crew " + std::to_string(i) + "\" aged 30 added to vessel");
    }
    ASSERT_EQ(CrewValues("A").size(), 100u);
    const double massFull = Mass("A");
    Enrol("A", "One Too Many", "30", "Pax");
    EXPECT_EQ(HudLine("A"), kNotAdded);
    EXPECT_EQ(CrewValues("A").size(), 100u);
    EXPECT_EQ(Mass("A"), massFull);
    Step(3);
    EXPECT_EQ(OpenBoxes(), 0u) << "the dialog is over";
}

TEST_F(EnrolmentTest, EscapingABoxLeavesTheDialogWaiting) {
    ASSERT_EQ(Key("A", OAPI_KEY_M), 1);
    Step();
    ASSERT_EQ(Answer("Kira Vell"), BoxAnswer::kAccepted);
    Step();
    ASSERT_EQ(Box(), kAgeTitle);
    ASSERT_TRUE(world->EscapeBox());
    const std::string line = HudLine("A");
    Step(10);
    EXPECT_EQ(OpenBoxes(), 0u) << "no further box opens";
    EXPECT_EQ(HudLine("A"), line) << "and nothing is enrolled";
    // A later M starts again from the name, with the earlier answers gone.
    Enrol("A", "Bo Sten", "51", "Doc");
    EXPECT_EQ(HudLine("A"), "Crew \"Bo Sten\" aged 51 added to vessel");
    EXPECT_FALSE(HasCrewValue("A", "Doc-Kira_Vell-51-70-70"));
}

TEST_F(EnrolmentTest, MInTheMiddleStartsOverAndTheOldBoxIsLeftBehind) {
    ASSERT_EQ(Key("A", OAPI_KEY_M), 1);
    Step();
    ASSERT_EQ(Answer("First Name"), BoxAnswer::kAccepted);
    Step();
    ASSERT_EQ(Box(), kAgeTitle);
    // M while the age box is awaited: the name box opens at the next step.
    ASSERT_EQ(Key("A", OAPI_KEY_M), 1);
    Step();
    ASSERT_EQ(OpenBoxes(), 2u);
    EXPECT_EQ(world->InputBoxes().back().title, kNameTitle);
    // The age box left open from before takes its answer without effect: the dialog waits
    // for a name and gets none from it.
    ASSERT_EQ(Box(), kAgeTitle);
    EXPECT_EQ(Answer("33"), BoxAnswer::kAccepted);
    ASSERT_EQ(Box(), kNameTitle);
    Step(2);
    EXPECT_EQ(OpenBoxes(), 1u);
    ASSERT_EQ(Answer("Second Name"), BoxAnswer::kAccepted);
    Step();
    ASSERT_EQ(Answer("28"), BoxAnswer::kAccepted);
    Step();
    ASSERT_EQ(Answer("Sci"), BoxAnswer::kAccepted);
    Step();
    EXPECT_EQ(HudLine("A"), "Crew \"Second Name\" aged 28 added to vessel");
    EXPECT_TRUE(HasCrewValue("A", "Sci-Second_Name-28-70-70"));
    for (const std::string& v : CrewValues("A")) EXPECT_EQ(v.find("First"), std::string::npos);
    // M with a modifier is not the dialog's.
    EXPECT_EQ(Key("A", OAPI_KEY_M, hostsim::kModShift), 0);
    EXPECT_EQ(Key("A", OAPI_KEY_M, hostsim::kModCtrl), 0);
    Step();
    EXPECT_EQ(OpenBoxes(), 0u);
}

TEST_F(EnrolmentTest, TwoShipsDialogsAreKeptApart) {
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    ASSERT_EQ(Key("A", OAPI_KEY_M), 1);
    Step();  // A's name box
    ASSERT_EQ(Key("B", OAPI_KEY_M), 1);
    Step();  // B's name box
    ASSERT_EQ(OpenBoxes(), 2u);
    ASSERT_EQ(Answer("Ada North"), BoxAnswer::kAccepted);  // A's box is the oldest
    Step();                                                // A's age box opens after B's name box
    ASSERT_EQ(Box(), kNameTitle);
    ASSERT_EQ(Answer("Ben South"), BoxAnswer::kAccepted);
    Step();                                         // B's age box
    ASSERT_EQ(Answer("61"), BoxAnswer::kAccepted);  // A's age
    ASSERT_EQ(Answer("19"), BoxAnswer::kAccepted);  // B's age
    Step();
    ASSERT_EQ(OpenBoxes(), 2u);
    ASSERT_EQ(Answer("Capt"), BoxAnswer::kAccepted);
    ASSERT_EQ(Answer("Tech"), BoxAnswer::kAccepted);
    Step();
    EXPECT_EQ(HudLine("A"), "Crew \"Ada North\" aged 61 added to vessel");
    EXPECT_EQ(HudLine("B"), "Crew \"Ben South\" aged 19 added to vessel");
    EXPECT_TRUE(HasCrewValue("A", "Capt-Ada_North-61-70-70"));
    EXPECT_TRUE(HasCrewValue("B", "Tech-Ben_South-19-70-70"));
    EXPECT_FALSE(HasCrewValue("A", "Tech-Ben_South-19-70-70"));
}

TEST_F(EnrolmentTest, AnswerAfterTheVesselIsGoneReachesNothing) {
    Create("B", "Halvorn", VECTOR3{5000, 0, 0});
    ASSERT_EQ(Key("A", OAPI_KEY_M), 1);
    ASSERT_EQ(Key("B", OAPI_KEY_M), 1);
    Step();
    ASSERT_EQ(OpenBoxes(), 2u);
    ASSERT_TRUE(world->Delete("A"));
    // A's box is still open in the host; its answer is taken and dropped.
    EXPECT_EQ(Answer("Lost Soul"), BoxAnswer::kAccepted);
    // A vessel built now may take the old one's place in memory; it has no dialog.
    Create("C", "Halvorn", VECTOR3{-5000, 0, 0});
    ASSERT_EQ(Answer("Cy Dorn"), BoxAnswer::kAccepted);  // B's box
    Step();
    ASSERT_EQ(OpenBoxes(), 1u);
    ASSERT_EQ(Answer("44"), BoxAnswer::kAccepted);
    Step();
    ASSERT_EQ(Answer("Vip"), BoxAnswer::kAccepted);
    Step();
    EXPECT_EQ(HudLine("B"), "Crew \"Cy Dorn\" aged 44 added to vessel");
    for (const std::string& v : CrewValues("C")) EXPECT_EQ(v.find("Lost"), std::string::npos);
}

}  // namespace
