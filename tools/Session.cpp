// Running a script: reading its lines, carrying out each command, checking expectations and
// reporting errors as FILE:LINE: error: ... on standard error.
#include <cstdlib>
#include <iostream>

#include "census/Census.h"
#include "hostsim/Strings.h"
#include "tools/Record.h"
#include "tools/Scene.h"
#include "tools/Script.h"
#include "tools/Signals.h"

namespace hsim {

namespace {

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::cout << line << '\n';
}

// Counts the steps a step command ran ("step [N [DT]]", already carried out, so its words are
// valid) at the simulated times the World reached after each of them.
void CountSteps(const std::vector<std::string>& words, double startTime, census::Check& check) {
    const long long n = words.size() > 1 ? std::strtoll(words[1].c_str(), nullptr, 10) : 1;
    const double dt = words.size() > 2 ? std::strtod(words[2].c_str(), nullptr) : 0.02;
    double t = startTime;
    for (long long i = 0; i < n; ++i) {
        t += dt;  // as the World advances its time
        check.Stepped(t);
    }
}

}  // namespace

// Commands that may change how many crew members the world holds.
bool MayChangeCrew(const std::string& command) {
    // A file written or deleted by hand edits the world from outside, as a load does.
    return command == "create" || command == "delete" || command == "load" || command == "clear" ||
           command == "answer" || command == "file";
}

int Session::Run(LineSource& source, const std::string& sourceName) {
    const int passedBefore = passed;
    const int failedBefore = failed;
    int status = kStatusOk;
    int lineNumber = 0;
    std::string line;
    // A stop signal (SIGINT outside the prompt, SIGTERM, SIGHUP) ends the run between commands,
    // and a line that it cut short does not run.
    while (StopSignal() == 0 && source.Next(line) && StopSignal() == 0) {
        ++lineNumber;
        std::vector<std::string> out;
        std::vector<std::string> failure;
        std::vector<std::string> notes;
        bool held = true;
        bool ran = false;  // the line reached Execute, which records it
        std::string error;
        try {
            if (line.size() > kLineBytes) {
                throw CommandError("the line is longer than " + std::to_string(kLineBytes) +
                                   " bytes");
            }
            // expect-output takes the rest of its line as written, quotes and all.
            std::string literal;
            const std::vector<std::string> words =
                LiteralRest(line, "expect-output", literal)
                    ? std::vector<std::string>{"expect-output", literal}
                    : SplitWords(line);
            if (words.empty()) continue;
            rawLine = line;
            if (words[0] == "quit" || words[0] == "exit") {
                if (words.size() == 1) break;
                throw CommandError(words[0] + " takes no argument");
            }
            if (echo && !Quiet(words[0])) std::cout << "> " << hostsim::Trim(line) << '\n';
            const bool checked = censusCheck && !Quiet(words[0]);
            const double startTime = world.SimTime();
            if (checked) crewCensus.Before(world);
            ran = true;
            held = Execute(words, out, failure);
            if (words[0] == "answer") enrolmentPending = true;
            if (checked && held) {
                if (words[0] == "step") CountSteps(words, startTime, crewCensus);
                using Change = census::Check::Change;
                Change change = Change::kNone;
                std::string about;
                if (words[0] == "load" || words[0] == "clear" || words[0] == "restart") {
                    change = Change::kReload;
                } else if (words[0] == "delete" && words.size() > 1) {
                    change = Change::kDelete;
                    about = words[1];
                } else if (words[0] == "file") {
                    change = Change::kEdit;
                    about = hostsim::Trim(line);
                } else if (MayChangeCrew(words[0])) {
                    change = Change::kAny;
                } else if (words[0] == "step" && enrolmentPending) {
                    change = Change::kEnrolOne;  // the step after the last answer enrols
                }
                const census::Check::Verdict verdict = crewCensus.After(world, change, about);
                for (const std::string& note : verdict.notes) notes.push_back(note);
                if (verdict.enrolled) enrolmentPending = false;
                if (!verdict.failures.empty()) {
                    held = false;
                    failure.insert(failure.end(), verdict.failures.begin(), verdict.failures.end());
                }
            }
        } catch (const CommandError& e) {
            error = e.what();
        } catch (const std::exception& e) {
            error = MessageText(std::string("the host failed: ") + e.what());
        }
        rawLine.clear();
        if (!ran && !error.empty() && recorder != nullptr) recorder->Refused(line, error);
        TheObserver().Look(world);
        PrintLines(out);
        if (!notes.empty()) {
            std::cout.flush();
            for (const std::string& note : notes) {
                std::cerr << sourceName << ':' << lineNumber << ": census: " << note << '\n';
            }
            std::cerr.flush();
            notes.clear();
        }
        const std::vector<std::string> toldOnce = TakeNotices();
        if (!toldOnce.empty()) {
            std::cout.flush();
            for (const std::string& notice : toldOnce) std::cerr << notice << '\n';
            std::cerr.flush();
        }
        if (!error.empty()) {
            std::cout.flush();
            std::cerr << sourceName << ':' << lineNumber << ": error: " << error << std::endl;
            status = kStatusError;
            if (!source.Interactive()) break;
        } else if (!held) {
            std::cout.flush();
            std::cerr << sourceName << ':' << lineNumber << ": expectation failed\n";
            for (const std::string& f : failure) std::cerr << "  " << f << '\n';
            std::cerr.flush();
            if (status == kStatusOk) status = kStatusFailed;
            if (!source.Interactive()) break;
        }
    }
    if (passed != passedBefore || failed != failedBefore) {
        std::cout << (passed - passedBefore) << " passed, " << (failed - failedBefore) << " failed"
                  << std::endl;
    }
    std::cout.flush();
    return status;
}

}  // namespace hsim
