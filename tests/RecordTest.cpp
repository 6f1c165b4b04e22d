// halvorn-sim's --record: a session written down as it runs replays on a fresh copy of the root
// folder and passes, reaching the same crew. The session here is driven as the live console
// and the prompt drive one: key presses and releases, a focus change, input box answers and an
// escape sent to the World between runs of steps; commands typed at a prompt, with errors, an
// expectation that fails and a line that is refused; and a long step interrupted by Ctrl+C.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "census/Census.h"
#include "hostsim/World.h"
#include "tests/support/TempRoot.h"
#include "tools/Record.h"
#include "tools/Script.h"
#include "tools/Signals.h"

namespace {

// Lines typed at a prompt: errors and failed expectations do not end the session.
class Typed : public hsim::LineSource {
  public:
    explicit Typed(std::vector<std::string> lines) : lines(std::move(lines)) {}
    bool Next(std::string& line) override {
        if (at >= lines.size()) return false;
        line = lines[at++];
        return true;
    }
    bool Interactive() const override { return true; }

  private:
    std::vector<std::string> lines;
    std::size_t at = 0;
};

// A recorder that presses Ctrl+C at the given step of the session, as a person at the
// prompt would during a long step.
class InterruptingRecorder : public hsim::Recorder {
  public:
    long long interruptAt = -1;
    void Stepped(double dt) override {
        hsim::Recorder::Stepped(dt);
        if (--interruptAt == 0) (void)std::raise(SIGINT);
    }
};

std::vector<std::string> Census(hostsim::World& world) {
    std::vector<std::string> lines;
    for (const census::Entry& e : census::Take(world)) lines.push_back(census::FiguresLine(e));
    return lines;
}

#if defined(_WIN32)
constexpr bool kSignals = false;  // Ctrl+C comes as a console event, not as SIGINT
#else
constexpr bool kSignals = true;
#endif

int Key(const char* name) {
    return hostsim::KeyCodeFromName(name);
}

// What the live console does for a key: a press and a release to the focused vessel.
void Press(hostsim::World& world, const char* key, unsigned modifiers = hostsim::kModNone) {
    const std::string focus = world.FocusName();
    (void)world.KeyDown(focus, static_cast<DWORD>(Key(key)), modifiers);
    (void)world.KeyUp(focus, static_cast<DWORD>(Key(key)), modifiers);
}

// Real time passing in the live console: steps of 0.02 s.
void RunSteps(hostsim::World& world, int steps) {
    for (int i = 0; i < steps; ++i) world.Step(0.02);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordTest, LiveInputPromptErrorsAndAnInterruptedStepReplay) {
    testsupport::TempRoot work(false);
    ASSERT_TRUE(work.Ok());
    const std::string file = work.Abs("session.hsim");
    std::vector<std::string> recordedCensus;
    {
        testsupport::TempRoot root;
        ASSERT_TRUE(root.Ok());
        hostsim::World world(root.Path());
        ASSERT_TRUE(world.Started());
        hsim::Session session(world);
        InterruptingRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.Open(file, why)) << why;
        world.Seed(0);
        recorder.Seed(0);
        recorder.SetVarying({world.Root()});
        world.SetInputObserver(&recorder);
        session.SetRecorder(&recorder);

        // The live console's start, then its keys between frames of steps.
        std::vector<std::string> out;
        std::vector<std::string> failure;
        ASSERT_TRUE(session.Execute({"create", "Halvorn", "Halvorn"}, out, failure));
        RunSteps(world, 13);
        Press(world, "2");
        Press(world, "E");  // Ensign Vasko goes on EVA
        RunSteps(world, 7);
        ASSERT_EQ(world.VesselCount(), 2u);
        ASSERT_TRUE(world.SetFocus(world.VesselAt(1)));  // Tab to the crew vessel
        for (int i = 0; i < 12; ++i) Press(world, "S");  // walks back, out of the box
        RunSteps(world, 30);
        ASSERT_TRUE(world.SetFocus("Halvorn"));
        Press(world, "M");  // enrols: three boxes, one of them first refused
        RunSteps(world, 1);
        ASSERT_EQ(world.AnswerBox("Ann O'Neil"), hostsim::BoxAnswer::kAccepted);
        RunSteps(world, 1);
        ASSERT_EQ(world.AnswerBox("7"), hostsim::BoxAnswer::kRefused);
        ASSERT_EQ(world.AnswerBox("29"), hostsim::BoxAnswer::kAccepted);
        RunSteps(world, 1);
        ASSERT_EQ(world.AnswerBox("Doc"), hostsim::BoxAnswer::kAccepted);
        RunSteps(world, 3);
        Press(world, "M");  // and closed without an answer
        RunSteps(world, 1);
        ASSERT_TRUE(world.EscapeBox());
        RunSteps(world, 2);

        // Commands at a prompt: the errors and the failed expectation are reported and the
        // session goes on; the long step is interrupted after 37 steps by Ctrl+C, where the
        // system delivers it as a signal (on Windows it runs whole).
        if (kSignals) {
            hsim::InstallStopSignals();
            hsim::SetInterruptDropsLine(true);
            recorder.interruptAt = 37;
        }
        Typed typed({"vessels", "frobnicate", "where Nobody", "expect nothing like it",
                     "load Scenarios/missing.scn", "say 'unterminated", "step 100000",
                     "census figures", "key Halvorn 2 shift", "hud Halvorn"});
        EXPECT_NE(session.Run(typed, "<stdin>"), hsim::kStatusOk);
        hsim::SetInterruptDropsLine(false);
        EXPECT_FALSE(hsim::TakeInterrupt());  // the step took it
        RunSteps(world, 5);
        recorder.Flush();
        EXPECT_FALSE(recorder.Failed());
        world.SetInputObserver(nullptr);
        recordedCensus = Census(world);
    }

    const std::string text = ReadAll(file);
    const char* const stepped =
        kSignals ? "\nstep 37\n# step 100000 ended: interrupted (Ctrl+C) after 37 of 100000 steps\n"
                 : "\nstep 100000\ncensus figures\n";
    for (const char* line :
         {stepped,
          "seed 0\ncreate Halvorn Halvorn\nstep 13\nkey Halvorn 2\nexpect-output 1\n"
          "keyup Halvorn 2\nexpect-output 0\nkey Halvorn E\nexpect-output 1\n",
          "\nfocus UMmu_Ensign_Vasko\nkey UMmu_Ensign_Vasko S\n",
          "\nanswer \"Ann O'Neil\"\nexpect-output accepted\nstep 1\nanswer 7\n"
          "expect-output refused\nanswer 29\nexpect-output accepted\n",
          "\nescape\nstep 2\n", "\nfails frobnicate\nexpect-output unknown command \"frobnicate\"",
          "\n# expect nothing like it did not hold\n",
          "\nfails load Scenarios/missing.scn\nexpect-contains \"cannot read "
          "\\\"Scenarios/missing.scn\\\": no such file in the root folder \"\n",
          "\n# say 'unterminated refused: unterminated quote",
          "\nkey Halvorn 2 shift\nexpect-output 1\nhud Halvorn\nexpect-output text 5 180 "
          "\"Active dock number changed to: 2\"\nstep 5\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << "the recording lacks:\n"
                                                      << line << "\n--- it holds:\n"
                                                      << text;
    }

    // The replay, on a fresh copy of the same root folder.
    testsupport::TempRoot root;
    ASSERT_TRUE(root.Ok());
    hostsim::World world(root.Path());
    ASSERT_TRUE(world.Started());
    hsim::Session session(world);
    std::ifstream in(file, std::ios::binary);
    hsim::StreamSource source(in);
    EXPECT_EQ(session.Run(source, file), hsim::kStatusOk);
    EXPECT_GT(session.Passed(), 20);
    EXPECT_EQ(session.Failed(), 0);
    EXPECT_EQ(Census(world), recordedCensus);
    EXPECT_EQ(recordedCensus.size(), 5u);  // Ann O'Neil enrolled
}

// A word the recording writes reads back as the same word.
TEST(RecordTest, WordsReadBackAsWritten) {
    for (const std::string& word :
         {std::string("plain"), std::string("two words"), std::string(""), std::string("'quoted'"),
          std::string("O'Brien"), std::string("say \"hi\""), std::string("back\\slash"),
          std::string("line\nbreak"), std::string("#18"), std::string("a#b"),
          std::string("tab\there")}) {
        const std::vector<std::string> words = hsim::SplitWords("x " + hsim::ScriptWord(word));
        ASSERT_EQ(words.size(), 2u) << word;
        EXPECT_EQ(words[1], word);
    }
}

}  // namespace
