// Running a script: reading its lines, carrying out each command, checking expectations and
// reporting errors as FILE:LINE: error: ... on standard error.
#include <iostream>

#include "tools/Scene.h"
#include "tools/Script.h"
#include "tools/Signals.h"

namespace hsim {

namespace {

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const std::size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::cout << line << '\n';
}

}  // namespace

int Session::Run(LineSource& source, const std::string& sourceName) {
    const int passedBefore = passed;
    const int failedBefore = failed;
    int status = kStatusOk;
    int lineNumber = 0;
    std::string line;
    // A stop signal (SIGINT outside the prompt, SIGTERM, SIGHUP) ends the run between commands.
    while (StopSignal() == 0 && source.Next(line)) {
        ++lineNumber;
        std::vector<std::string> out;
        std::vector<std::string> failure;
        bool held = true;
        std::string error;
        try {
            const std::vector<std::string> words = SplitWords(line);
            if (words.empty()) continue;
            if (words.size() == 1 && (words[0] == "quit" || words[0] == "exit")) break;
            if (echo && !Quiet(words[0])) std::cout << "> " << Trim(line) << '\n';
            held = Execute(words, out, failure);
        } catch (const CommandError& e) {
            error = e.what();
        } catch (const std::exception& e) {
            error = std::string("the host failed: ") + e.what();
        }
        TheObserver().Look(world);
        PrintLines(out);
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
    std::cout << (passed - passedBefore) << " passed, " << (failed - failedBefore) << " failed"
              << std::endl;
    return status;
}

}  // namespace hsim
