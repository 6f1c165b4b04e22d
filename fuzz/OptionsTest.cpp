// The options a libFuzzer target rewrites before libFuzzer reads them: every path made absolute
// against the starting folder (the World later works in its root folder), the artifact prefix
// the starting folder when none is given, and the target's input limit and -len_control=0 put
// first, so that options given on the command line still win.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

std::vector<std::string> Rewritten(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    char** p = argv.data();
    fuzz::RewriteOptions(&argc, &p, 512);
    std::vector<std::string> out(p, p + argc);
    EXPECT_EQ(p[argc], nullptr);
    EXPECT_EQ(out, fuzz::Arguments());
    return out;
}

TEST(FuzzOptionsTest, PathsBecomeAbsoluteAndTheLimitsComeFirst) {
    const std::string here = std::filesystem::current_path().string();
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> expected;  // after the program's name
    } kCases[] = {
        {{"corpus"},
         {"-artifact_prefix=" + here + "/", "-max_len=512", "-len_control=0", here + "/corpus"}},
        {{"-artifact_prefix=out/", "-dict=d.dict", "/abs/corpus", "more"},
         {"-max_len=512", "-len_control=0", "-artifact_prefix=" + here + "/out/",
          "-dict=" + here + "/d.dict", "/abs/corpus", here + "/more"}},
        {{"-max_len=64", "-exact_artifact_path=crash", "-runs=10"},
         {"-artifact_prefix=" + here + "/", "-max_len=512", "-len_control=0", "-max_len=64",
          "-exact_artifact_path=" + here + "/crash", "-runs=10"}},
        {{"-seed_inputs=a,/b,c", "-artifact_prefix=/tmp/x-"},
         {"-max_len=512", "-len_control=0", "-seed_inputs=" + here + "/a,/b," + here + "/c",
          "-artifact_prefix=/tmp/x-"}},
        {{"-seed_inputs=@list", "-features_dir=f", "-merge_control_file=m"},
         {"-artifact_prefix=" + here + "/", "-max_len=512", "-len_control=0",
          "-seed_inputs=@" + here + "/list", "-features_dir=" + here + "/f",
          "-merge_control_file=" + here + "/m"}},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args = {"Target"};
        args.insert(args.end(), c.given.begin(), c.given.end());
        std::vector<std::string> expected = {"Target"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Rewritten(args), expected) << c.given[0];
    }
}

}  // namespace
