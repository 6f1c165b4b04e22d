// User interaction with the stand-in host: keys with modifiers, input boxes, HUD drawing and
// the debug line, time and chance, the sound add-on's log.
#include "tests/support/ProbeFixture.h"

namespace {

using testsupport::ProbeFixture;

// The result of a key press tells which modifiers the probe saw: left and right Shift both give
// 11, and right Ctrl with Shift gives 13. A key for an unknown vessel gives -1.
TEST_F(ProbeFixture, KeysCarryTheHeldModifiers) {
    Probe("P");
    struct Case {
        unsigned modifiers;
        int result;
    };
    const Case cases[] = {{hostsim::kModNone, 10},
                          {hostsim::kModShift, 11},
                          {hostsim::kModRShift, 11},
                          {hostsim::kModCtrl, 12},
                          {hostsim::kModRCtrl | hostsim::kModShift, 13}};
    for (const Case& c : cases) EXPECT_EQ(Key("P", OAPI_KEY_S, c.modifiers), c.result);
    EXPECT_EQ(KeyUp("P", OAPI_KEY_S, hostsim::kModShift), 0);
    EXPECT_EQ(Key("Nobody", OAPI_KEY_S), -1);
    // A '#' introduces a raw key code; 256 does not fit a byte and gives -1, as an unknown name
    // does.
    EXPECT_EQ(hostsim::KeyCodeFromName("e"), 18);
    EXPECT_EQ(hostsim::KeyCodeFromName("#157"), 157);
    EXPECT_EQ(hostsim::KeyCodeFromName("#256"), -1);
    EXPECT_EQ(hostsim::KeyCodeFromName("?"), -1);
    EXPECT_EQ(hostsim::ModifierFromName("RCTRL"), hostsim::kModRCtrl);
}

TEST_F(ProbeFixture, InputBoxesRefuseAcceptAndEscape) {
    Probe("P");
    EXPECT_EQ(world->AnswerBox("x"), hostsim::BoxAnswer::kNoBox);
    EXPECT_EQ(Key("P", 48), 1);  // B: opens a box
    ASSERT_EQ(world->InputBoxes().size(), 1u);
    const hostsim::InputBoxRecord& box = world->InputBoxes().front();
    EXPECT_EQ(box.title, "Probe box");
    EXPECT_EQ(box.initialText, "initial");
    EXPECT_EQ(box.width, 12);
    // A refused answer leaves the box open, so the next answer goes to the same box.
    EXPECT_EQ(world->AnswerBox("no"), hostsim::BoxAnswer::kRefused);
    EXPECT_EQ(world->BoxTitle(), "Probe box");  // still open
    EXPECT_EQ(world->AnswerBox("yes"), hostsim::BoxAnswer::kAccepted);
    EXPECT_FALSE(world->BoxOpen());
    // The callback saw each text; the probe shows the last one on its HUD.
    EXPECT_EQ(Hud("P").front().text, "probe yes");

    EXPECT_EQ(Key("P", 48), 1);
    EXPECT_TRUE(world->EscapeBox());
    EXPECT_FALSE(world->BoxOpen());
    EXPECT_EQ(Hud("P").front().text, "probe yes");  // escape called nothing back
    EXPECT_FALSE(world->EscapeBox());
}

// Boxes are kept in the order they were opened, Q's first. Deleting Q marks its record destroyed
// but keeps it at the same address, so the owner pointer of its box stays usable.
TEST_F(ProbeFixture, InputBoxesKnowTheVesselThatOpenedThemAndOutliveIt) {
    Probe("P");
    Probe("Q");
    EXPECT_EQ(Key("Q", 48), 1);
    EXPECT_EQ(Key("P", 48), 1);
    ASSERT_EQ(world->InputBoxes().size(), 2u);
    EXPECT_EQ(world->InputBoxes()[0].owner, Record("Q"));
    // Fetched before the deletion, to compare the owner with afterwards.
    const hostsim::VesselRecord* q = Record("Q");
    ASSERT_TRUE(world->Delete("Q"));
    ASSERT_EQ(world->InputBoxes().size(), 2u);
    EXPECT_TRUE(world->InputBoxes()[0].owner->destroyed);
    EXPECT_EQ(world->InputBoxes()[0].owner, q);
    EXPECT_TRUE(world->EscapeBox());  // the probe itself would not survive an answer
    // With Q's box gone, the answer goes to P's, whose vessel still exists.
    EXPECT_EQ(world->AnswerBox("yes"), hostsim::BoxAnswer::kAccepted);
}

TEST_F(ProbeFixture, HudRecordsEveryTextWithItsLength) {
    Probe("P");
    bool drawn = false;
    // Half of 800 is 400, and half of 601, rounded down, is 300: the odd height shows the integer
    // division.
    const std::vector<hostsim::HudText> texts = world->DrawHud("P", 800, 601, 2, &drawn);
    EXPECT_TRUE(drawn);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, 400);
    EXPECT_EQ(texts[0].y, 300);
    EXPECT_EQ(texts[0].text, "probe ");
    EXPECT_EQ(texts[1].x, 800);
    EXPECT_EQ(texts[1].y, 601);
    EXPECT_EQ(texts[1].text, "WxH");  // exactly len characters
    EXPECT_TRUE(world->DrawHud("Nobody").empty());
}

TEST_F(ProbeFixture, DebugLineIsTheHostsWritableBuffer) {
    char* line = oapiDebugString();
    // On char pointers this compares the addresses, not the texts, so a copy with the same content
    // would fail.
    ASSERT_EQ(line, world->DebugBuffer());
    // With the whole buffer filled, reading it must stop at its size rather than look for a
    // terminator.
    for (int i = 0; i < kHostDebugStringSize; ++i) line[i] = 'z';  // no terminator at all
    EXPECT_EQ(Debug(), std::string(kHostDebugStringSize, 'z'));
    world->ClearDebugLine();
    EXPECT_EQ(Debug(), "");
}

TEST_F(ProbeFixture, TimeAndChanceAreTheTestsToSet) {
    EXPECT_EQ(oapiGetSimStep(), 0.0);  // before any step
    world->SetSysTime(100.0);
    // Two steps of 0.5 advance both clocks by one second: system time from the 100 set above,
    // simulation time from zero.
    Step(2, 0.5);
    EXPECT_DOUBLE_EQ(oapiGetSysTime(), 101.0);
    EXPECT_DOUBLE_EQ(oapiGetSimTime(), 1.0);
    world->Seed(7);
    const double a = oapiRand(), b = oapiRand();
    world->Seed(7);
    EXPECT_EQ(oapiRand(), a);
    EXPECT_EQ(oapiRand(), b);
    EXPECT_NE(a, b);
    for (int i = 0; i < 1000; ++i) {
        const double r = oapiRand();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

class NoSoundFixture : public ProbeFixture {
  protected:
    // The removal comes after the base has prepared the root, so that nothing the base puts in the
    // folder remains.
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ProbeFixture::PrepareRoot(folder);
        folder.Remove("Modules/Plugin");
    }
};

TEST_F(ProbeFixture, SoundAddOnIsLoadedAtStartWithAFreshLog) {
    EXPECT_TRUE(world->SoundLoaded());
    EXPECT_TRUE(world->SoundLog().empty());
}

TEST_F(NoSoundFixture, SoundLogIsEmptyWithoutTheAddOn) {
    EXPECT_FALSE(world->SoundLoaded());
    EXPECT_TRUE(world->SoundLog().empty());
}

TEST_F(ProbeFixture, FilesOfTheRootAreMatchedIgnoringCase) {
    ASSERT_TRUE(world->WriteFile("Config/New/File.txt", "one\n"));
    std::string content;
    // The lookup takes backslashes and other letter case, though the file was written as
    // Config/New/File.txt.
    ASSERT_TRUE(world->ReadFile("config\\new\\FILE.TXT", content));
    EXPECT_EQ(content, "one\n");
    EXPECT_TRUE(world->FileExists("CONFIG/VESSELS/hostprobe.cfg"));
    // Climbing out of the root and starting from the file system's own root are both refused.
    EXPECT_FALSE(world->WriteFile("../outside.txt", "x"));
    EXPECT_FALSE(world->ReadFile("/etc/hostname", content));
    EXPECT_TRUE(world->RemoveFile("config/new/file.txt"));
    EXPECT_FALSE(world->FileExists("Config/New/File.txt"));
}

}  // namespace
