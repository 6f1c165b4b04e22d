// `--record FILE`: a session written down as a script that replays it. Every command that runs
// (typed, from a script, at the live console's ':' line), each key, focus change, box answer and
// run of steps the live console sends, and the steps that actually ran of an interrupted step,
// in order, each followed by the expectations of its output; the seed first. Replayed on a copy
// of the root folder the session started from, the script does what the session did and
// passes.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/World.h"

namespace hsim {

class Recorder : public hostsim::InputObserver {
  public:
    // Opens FILE (creating or emptying it); false, with the reason in `why`, when it cannot.
    bool Open(const std::string& path, std::string& why);
    // A comment line ("# TEXT"), for what a replay needs to know.
    void Comment(const std::string& text);
    // The seed line, written before the first command.
    void Seed(std::uint32_t seed);
    // Texts of the outputs that differ from run to run (the root folder's path, the folder the
    // session started in, how messages call the root): a line holding one is checked by
    // expect-contains of the parts around it.
    void SetVarying(std::vector<std::string> texts);

    // A command runs: the input it makes of its own (keys of `key`, steps of `step`) is the
    // command's, not written again. Between Begin and End, the steps that run are counted.
    void Begin();
    // The command ran (error empty) or failed with error; out its printed lines; held false
    // when it was an expectation that did not hold; quiet for expectations and narration.
    void End(const std::vector<std::string>& words, const std::vector<std::string>& out,
             const std::string& error, bool held, bool quiet);
    // A line that ran no command (an unterminated quote, a line too long): a comment.
    void Refused(const std::string& line, const std::string& error);
    // Writes the steps not yet written; the recording is complete after it.
    void Flush();
    // Whether a write failed (the recording is then incomplete).
    bool Failed() const { return failed; }

    // hostsim::InputObserver: the live console's input, outside commands.
    void Key(const std::string& vessel, DWORD key, bool down, unsigned modifiers,
             int result) override;
    void Focus(const std::string& vessel) override;
    void Answer(const std::string& text, hostsim::BoxAnswer result) override;
    void Escape() override;
    void Stepped(double dt) override;

  private:
    void Write(const std::string& line);
    void WriteSteps(long long count, double dt);
    // The expectation lines of a command's output: expect-output LINE, or expect-contains of
    // the parts of a line that holds a varying text.
    void Expect(const std::string& line);

    std::ofstream file;
    bool failed = false;
    std::vector<std::string> varying;
    int depth = 0;               // commands running (fails runs one inside another)
    long long pendingSteps = 0;  // live steps not yet written
    double pendingDt = 0.0;
    long long commandSteps = 0;  // steps run by the command that runs
    double commandDt = 0.0;
};

// A word written as the script language reads it back: as it is when it can be, else in
// double quotes with the escapes \" \\ \n.
std::string ScriptWord(const std::string& word);

}  // namespace hsim
