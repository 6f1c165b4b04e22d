// Why the World refuses an operation: each refusal of docking, undocking, creating a vessel
// and checking a scenario file is named, says which vessel it is about, and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/ScenarioFile.h"
#include "tests/support/ProbeFixture.h"

namespace {

using hostsim::Refusal;

// HostProbe, a class whose module cannot be loaded, and a probe whose only port has no
// approach direction.
class HostRefusalTest : public testsupport::ProbeFixture {
  protected:
    // Both classes are added after the base has prepared the root. The port line of Flat holds
    // three triples, position (0, 0, 5), direction (0, 0, 0) and reference (0, 1, 0); the zero
    // direction is what gives kBadPortFrame.
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ProbeFixture::PrepareRoot(folder);
        ASSERT_TRUE(folder.Write("Config/Vessels/Broken.cfg", "Module = NoSuchModule\n"));
        ASSERT_TRUE(folder.Write("Config/Vessels/Flat.cfg",
                                 "Module = HostProbe\nBEGIN_DOCKLIST\n0 0 5 0 0 0 0 1 0\n"
                                 "END_DOCKLIST\n"));
    }
};

TEST_F(HostRefusalTest, DockAndUndockSayWhyAndAboutWhichVessel) {
    Probe("A");
    Probe("B", {100, 0, 0});
    Probe("C", {200, 0, 0});
    Create("F", "Flat", {300, 0, 0});
    // This one joint sets up the refusals for a port in use and for two vessels already joined.
    ASSERT_TRUE(world->Dock("A", 0, "B", 0));
    const VECTOR3 cBefore = Record("C")->pos;
    struct Case {
        const char* a;
        int pa;
        const char* b;
        int pb;
        Refusal why;
        int which;
    };
    // Each row breaks a single rule, so the expected reason does not hang on the order of the
    // checks. The last number is the side at fault: 0 for the vessel named first, 1 for the
    // second. Port 1 is free on both A and B, so their row can fail only because they are joined
    // at port 0.
    const Case cases[] = {
        {"Nobody", 0, "C", 0, Refusal::kUnknownVessel, 0},
        {"C", 0, "Nobody", 0, Refusal::kUnknownVessel, 1},
        {"C", 0, "C", 1, Refusal::kSameVessel, 0},
        {"C", 2, "A", 1, Refusal::kNoPort, 0},
        {"C", -1, "A", 1, Refusal::kNoPort, 0},
        {"C", 0, "A", 2, Refusal::kNoPort, 1},
        {"A", 0, "C", 0, Refusal::kPortInUse, 0},
        {"C", 0, "B", 0, Refusal::kPortInUse, 1},
        {"A", 1, "B", 1, Refusal::kJoined, 0},
        {"C", 0, "F", 0, Refusal::kBadPortFrame, 1},
        {"F", 0, "C", 0, Refusal::kBadPortFrame, 0},
    };
    for (const Case& c : cases) {
        const hostsim::Result r = world->Dock(c.a, c.pa, c.b, c.pb);
        EXPECT_FALSE(r) << c.a << " " << c.pa << " " << c.b << " " << c.pb;
        EXPECT_EQ(r.why, c.why) << c.a << " " << c.pa << " " << c.b << " " << c.pb;
        EXPECT_EQ(r.which, c.which) << c.a << " " << c.pa << " " << c.b << " " << c.pb;
    }
    // Nothing moved and nothing joined.
    EXPECT_EQ(Record("C")->pos.x, cBefore.x);
    EXPECT_EQ(world->DockedAt("C", 0), nullptr);
    EXPECT_EQ(world->DockedAt("F", 0), nullptr);

    EXPECT_EQ(world->Undock("Nobody", 0).why, Refusal::kUnknownVessel);
    EXPECT_EQ(world->Undock("A", 2).why, Refusal::kNoPort);
    EXPECT_EQ(world->Undock("A", 1).why, Refusal::kNotDocked);
    EXPECT_TRUE(world->Undock("B", 0));
    EXPECT_EQ(world->Undock("A", 0).why, Refusal::kNotDocked);  // both sides came apart
}

TEST_F(HostRefusalTest, FramesNameTheVesselThatIsUnknown) {
    Probe("A", {1, 2, 3});
    VECTOR3 v{};
    MATRIX3 R{};
    // The calls run while the table is being built, and the loop only looks at the stored results.
    // 0 marks an unknown vessel in the first argument, 1 an unknown reference vessel.
    const struct {
        hostsim::Result r;
        int which;
    } cases[] = {
        {world->Place("Nobody", {0, 0, 0}), 0},
        {world->Place("A", {0, 0, 0}, "Nobody"), 1},
        {world->Where("Nobody", v), 0},
        {world->Where("A", v, "Nobody"), 1},
        {world->SetVelocity("A", {1, 0, 0}, "Nobody"), 1},
        {world->Velocity("A", v, "Nobody"), 1},
        {world->Spin("Nobody", {0, 1, 0}), 0},
        {world->SetRotation("Nobody", hostsim::MatrixFromAngles({0, 0, 1})), 0},
        {world->Rotation("Nobody", R), 0},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].r.why, Refusal::kUnknownVessel) << i;
        EXPECT_EQ(cases[i].r.which, cases[i].which) << i;
    }
    // None of them moved A.
    ASSERT_TRUE(world->Where("A", v));
    EXPECT_EQ(v.x, 1.0);
    ASSERT_TRUE(world->Velocity("A", v));
    EXPECT_EQ(v.x, 0.0);
}

TEST_F(HostRefusalTest, CreateChecksNameClassAndModuleOnceForEveryCaller) {
    Probe("Taken");
    struct Case {
        const char* name;
        const char* className;
        Refusal why;
        const char* module;
    };
    // A name may not be empty, start with a space, or contain a control character or a colon,
    // which parts name and class in a scenario's ship header; a space inside is fine. The class
    // with '../' is refused although the path leads back to an existing class file.
    const Case cases[] = {
        {"", "HostProbe", Refusal::kBadName, ""},
        {" Lead", "HostProbe", Refusal::kBadName, ""},
        {"Co:lon", "HostProbe", Refusal::kBadName, ""},
        {"Tab\tbed", "HostProbe", Refusal::kBadName, ""},
        {"Taken", "HostProbe", Refusal::kNameTaken, ""},
        {"New", "NoSuchClass", Refusal::kUnknownClass, ""},
        {"New", "../Vessels/HostProbe", Refusal::kUnknownClass, ""},
        {"New", "Broken", Refusal::kNoModule, "NoSuchModule"},
        {"Two words", "HostProbe", Refusal::kNone, "HostProbe"},
    };
    for (const Case& c : cases) {
        // The old text must be replaced even on a refusal: by the module's name once the check
        // gets as far as the module, else by nothing.
        std::string module = "stale";
        EXPECT_EQ(world->CanCreate(c.name, c.className, &module), c.why) << c.name;
        EXPECT_EQ(module, c.module) << c.name;
        // Create refuses exactly what CanCreate refuses.
        const std::size_t before = world->VesselCount();
        hostsim::VesselRecord* made = world->Create(c.name, c.className);
        EXPECT_EQ(made != nullptr, c.why == Refusal::kNone) << c.name;
        EXPECT_EQ(world->VesselCount(), before + (made != nullptr ? 1 : 0));
    }
}

TEST_F(HostRefusalTest, EveryShipOfAFileIsCheckedBeforeLoading) {
    Probe("Here");
    const hostsim::ScenarioFileBlocks file = hostsim::ParseScenarioFile(
        "BEGIN_SHIPS\nOne:HostProbe\nEND\nHere:HostProbe\nEND\nOne:HostProbe\nEND\n"
        "Odd:Broken\nEND\nTwo:Nothing\nEND\nEND_SHIPS\n");
    ASSERT_EQ(file.ships.size(), 5u);
    // The first One is accepted and only its repeat is refused as kNameTwice, while Here clashes
    // with the vessel already in the world.
    const Refusal expected[] = {Refusal::kNone, Refusal::kNameTaken, Refusal::kNameTwice,
                                Refusal::kNoModule, Refusal::kUnknownClass};
    for (std::size_t i = 0; i < file.ships.size(); ++i) {
        EXPECT_EQ(world->CanLoadShip(file, i), expected[i]) << i;
    }
    EXPECT_EQ(world->CanLoadShip(file, 5), Refusal::kUnknownVessel);
    // The whole file: its first refusal, at the header of the ship it is about.
    const hostsim::Result whole = world->CheckScenario(file);
    EXPECT_EQ(whole.why, Refusal::kNameTaken);
    EXPECT_EQ(whole.which, 1);
    EXPECT_EQ(whole.line, 4);
    EXPECT_EQ(world->VesselCount(), 1u);  // checking creates nothing
}

TEST_F(HostRefusalTest, FilesAreReadInsideTheRootAndOnlyWhenRegular) {
    ASSERT_TRUE(world->WriteFile("Scenarios/a.scn", "One:HostProbe\nEND\n"));
    std::string text;
    EXPECT_TRUE(world->ReadScenario("scenarios\\A.SCN", text));
    EXPECT_EQ(text, "One:HostProbe\nEND\n");
    EXPECT_TRUE(world->ReadScenario(world->ResolvePath("Scenarios/a.scn"), text));  // absolute
    // The marker shows that a failed read leaves the caller's text as it was.
    text = "kept";
    EXPECT_FALSE(world->ReadScenario("Scenarios", text));  // a folder
    // Refused for its '..' although the path would end at an existing file inside the root.
    EXPECT_FALSE(world->ReadScenario("Config/../Scenarios/a.scn", text));
    EXPECT_FALSE(world->ReadScenario("", text));
    EXPECT_FALSE(world->ReadFile("Config", text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(world->LoadScenario("Scenarios"), -1);
    // Besides '..', a leading slash of either kind and a drive letter take a path out of the root;
    // a/../../x goes down one folder and up two.
    for (const char* outside : {"../x", "a/../../x", "/tmp/x", "\\x", "C:x"}) {
        EXPECT_FALSE(hostsim::InsideRoot(outside)) << outside;
        EXPECT_EQ(hostsim::RootPathRefusal(outside), Refusal::kOutsideRoot) << outside;
    }
    // A NUL would cut the path short, so that it names another file; other control
    // characters name files no user can type.
    ASSERT_TRUE(world->WriteFile("Scenarios/a", "short"));
    // The explicit length is needed because a string built from the bare literal would end at the
    // NUL.
    const std::string withNul("Scenarios/a\0.scn", 17);
    for (const std::string& bad :
         {std::string(), withNul, std::string("a\tb"), std::string("a\x1b[2Jb"),
          std::string("a\rb"), std::string("a\x7f")}) {
        EXPECT_EQ(hostsim::RootPathRefusal(bad), Refusal::kBadPath) << bad;
        EXPECT_FALSE(world->WriteFile(bad, "x")) << bad;
        EXPECT_FALSE(world->FileExists(bad)) << bad;
        EXPECT_FALSE(world->ReadFile(bad, text)) << bad;
        EXPECT_FALSE(world->RemoveFile(bad)) << bad;
        EXPECT_FALSE(world->ReadScenario(bad, text)) << bad;
        EXPECT_FALSE(world->SaveScenario(bad)) << bad;
    }
    EXPECT_FALSE(world->ReadScenario("/tmp/a\x01b", text));  // absolute ones too
    EXPECT_TRUE(world->ReadFile("Scenarios/a", text));
    EXPECT_EQ(text, "short");  // untouched
    // A two-byte UTF-8 letter and a lone 0xe9, which is not valid UTF-8, are both accepted. Where
    // char is signed such bytes are negative, so a control check that compares plain char values
    // with 0x20 would refuse them.
    EXPECT_TRUE(
        hostsim::InsideRoot("Sc\xc3\xa9narios/caf\xe9"));  // bytes above 0x7f are no control
    // Only a part that is exactly '..' is refused: '..x' and 'x..' are ordinary names, and '.'
    // stays in place.
    for (const char* inside : {"x", "a/b", "a\\b", "a/./b", "..x/y", "x.."}) {
        EXPECT_TRUE(hostsim::InsideRoot(inside)) << inside;
    }
}

}  // namespace
