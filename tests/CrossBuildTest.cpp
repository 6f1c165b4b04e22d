// What the Linux and the 32-bit Windows build exchange must be the same in both: the 104-byte
// handover records and the scenario files. Both builds run this test against one set of
// reference files in tests/data/crossbuild, written once and checked in: each build must write
// exactly those bytes for the same story, and read them back to the same world. So a record or
// scenario written by either build reads back the same in the other.
//
// The story's member Tess Arno is aged 26, pulse 13, weight 10: the bytes 0x1A, 0x0D and 0x0A,
// which a file written or read in text mode on Windows would change (0x0A written as 0x0D 0x0A,
// 0x0D 0x0A read as 0x0A, 0x1A read as the end of the file).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MovementFixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HandoverView;
using testsupport::kEvaFile;
using testsupport::kTransferFile;

// A reference file of tests/data/crossbuild, whole and byte for byte; empty when missing.
std::string Reference(const std::string& name) {
    const fs::path path = fs::path(__FILE__).parent_path() / "data" / "crossbuild" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "no reference file " << path.string();
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The BEGIN_SHIPS ... END_SHIPS block of a scenario text, lines ended by "\n".
std::string ShipsBlock(const std::string& scenario) {
    std::istringstream in(scenario);
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "BEGIN_SHIPS") inside = true;
        if (inside) block += line + "\n";
        if (line == "END_SHIPS") break;
    }
    return block;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class CrossBuildTest : public testsupport::MovementFixture {
  protected:
    // Alpha and Beta of the story, Tess Arno selected aboard Alpha (slot 0).
    void LoadStory() {
        ASSERT_TRUE(root.Write("Scenarios/story.scn", Reference("story.scn")));
        ASSERT_EQ(world->LoadScenario("Scenarios/story.scn"), 2) << world->LastError();
    }
};

// The EVA: the crew vessel and both ships where the same arithmetic puts them, written with the
// same digits, and the EVA handover record byte for byte.
TEST_F(CrossBuildTest, BothBuildsWriteTheSameScenarioAndEvaRecord) {
    LoadStory();
    Step(10, 0.02);
    ASSERT_EQ(Key("Alpha", OAPI_KEY_E), 1);
    ASSERT_EQ(HudLine("Alpha"), "EVA OK - Tess Arno left the ship");
    Step(3, 0.02);

    const std::string expected = Reference("story-saved.scn");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ShipsBlock(world->ScenarioText()), expected);

    const std::string record = root.Read(kEvaFile);
    EXPECT_EQ(record.size(), 104u);
    EXPECT_TRUE(record == Reference("eva-handover.bin")) << "the EVA handover record differs";
    const HandoverView h = Handover(kEvaFile);
    EXPECT_EQ(h.crewVesselName, "UMmu_Eng-Tess Arno");
    EXPECT_EQ(h.age, 26);
    EXPECT_EQ(h.pulse, 13);
    EXPECT_EQ(h.weight, 10);
}

// A scenario that the other build wrote (the reference), with "\n" or with "\r\n" line ends as
// Windows tools write them, loads into the same world: saved again, both builds give the same
// text, the member outside included. (Not quite the loaded text: the attitude passes through
// the host's rotation matrix, which may move the angles' last digits, alike in both builds.)
TEST_F(CrossBuildTest, EitherBuildReadsTheOthersScenarioBack) {
    const std::string saved = Reference("story-saved.scn");
    const std::string reloaded = Reference("story-reloaded.scn");
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(reloaded.empty());
    for (const std::string& text : {saved, WithCrLf(saved)}) {
        SCOPED_TRACE(text.find('\r') == std::string::npos ? "LF line ends" : "CRLF line ends");
        RestartWorld();
        ASSERT_TRUE(root.Write("Scenarios/saved.scn", text));
        ASSERT_EQ(world->LoadScenario("Scenarios/saved.scn"), 3) << world->LastError();
        EXPECT_EQ(ShipsBlock(world->ScenarioText()), reloaded);
        EXPECT_EQ(Aboard("Alpha"), (std::vector<std::string>{"Ensign Vasko", "Oren Thale"}));
        ExpectIdentityPoint("UMmu_Eng-Tess_Arno", 26, 13, 10);
    }
}

// The transfer to a docked ship: the sender writes the reference record byte for byte, and
// the receiver takes the member in with the figures unchanged.
TEST_F(CrossBuildTest, BothBuildsWriteTheSameTransferRecord) {
    LoadStory();
    ASSERT_TRUE(world->Dock("Alpha", 0, "Beta", 0));
    ASSERT_EQ(Key("Alpha", OAPI_KEY_E), 1);
    ASSERT_EQ(HudLine("Alpha"), "Transfer to docked ship Ok - Tess Arno transfered");

    const std::string record = root.Read(kTransferFile);
    EXPECT_EQ(record.size(), 104u);
    EXPECT_TRUE(record == Reference("transfer-handover.bin"))
        << "the transfer handover record differs";

    Step(25, 0.02);
    EXPECT_FALSE(root.Exists(kTransferFile));
    EXPECT_EQ(CrewLines("Beta").back(), "UMMUCREW Eng-Tess_Arno-26-13-10");
}

// A transfer record that the other build wrote, read by a receiver that sent nothing itself:
// the member's name and figures can only come from the file's bytes. The transfer vessel stands
// at the receiver's airlock, moving with it, as a sender places it; its class's points carry
// another member's figures (the EVA file's), so only its place ties it to the file.
TEST_F(CrossBuildTest, EitherBuildReceivesTheOthersTransferRecord) {
    LoadStory();
    const std::string record = Reference("transfer-handover.bin");
    ASSERT_EQ(record.size(), 104u);
    ASSERT_TRUE(root.Write(kTransferFile, record));
    ASSERT_NE(Create("UMmuTBeta", "UMmu"), nullptr);
    PlaceIn("UMmuTBeta", testsupport::kCentre0, "Beta");
    ASSERT_TRUE(world->SetVelocity("UMmuTBeta", VECTOR3{0, 0, 0}, "Beta"));

    Step(25, 0.02);
    EXPECT_EQ(HudLine("Beta"), "Eng \"Tess Arno\" aged 26 was transfered to our ship");
    EXPECT_EQ(CrewLines("Beta").back(), "UMMUCREW Eng-Tess_Arno-26-13-10");
    EXPECT_FALSE(root.Exists(kTransferFile));
    EXPECT_EQ(Record("UMmuTBeta"), nullptr);
}

}  // namespace
