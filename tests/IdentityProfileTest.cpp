// Identity profiles: the mesh a member's crew vessel gets for the member's function code, from
// the built-in profiles and the names of the crew add-on's profile files. Read from the mesh
// name that an EVA writes into the handover record.
#include <string>
#include <vector>

#include "tests/support/MovementFixture.h"

namespace {

using testsupport::MovementFixture;

class IdentityProfileTest : public MovementFixture {
  protected:
    // Puts profile files into the profile folder and restarts the world, so that the module
    // builds its table from them.
    void UseProfileFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            ASSERT_TRUE(world->WriteFile("Config/UMMUIdConfig/" + name, "")) << name;
        }
        RestartWorld();
    }
    // The mesh that a member with this function code leaves with on EVA.
    std::string MeshFor(const std::string& function) {
        // One member aboard a ship of its own, read from a scenario.
        const std::string member = "Member" + std::to_string(++members);
        const std::string line = "UMMUCREW " + function + "-" + member + "-30-70-70";
        const std::string vessel = "Ship" + std::to_string(members);
        EXPECT_EQ(LoadText(testsupport::ShipScenario(vessel, {line})), 1) << line;
        EXPECT_EQ(Key(vessel, OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine(vessel), "EVA OK - " + member + " left the ship") << function;
        return Handover(testsupport::kEvaFile).meshName;
    }
    int members = 0;
};

TEST_F(IdentityProfileTest, BuiltInProfilesWithoutProfileFiles) {
    struct Case {
        const char* function;
        const char* mesh;
    };
    const Case cases[] = {{"Capt", "ummu/ummup"},    {"doc", "ummu/ummuMED"},
                          {"Tech", "ummu/ummuTECH"}, {"SCI", "ummu/ummuSCI"},
                          {"Spe", "ummu/ummuTECH"},  {"Crew", "ummu/ummu"},
                          {"Pax", "ummu/ummu"},      {"", "ummu/ummu"}};
    for (const Case& c : cases) EXPECT_EQ(MeshFor(c.function), c.mesh) << c.function;
}

TEST_F(IdentityProfileTest, ProfileFileDecidesItsCodeAndBadNamesAddNothing) {
    UseProfileFiles({"myDoc-doctor-Doc.cfg", "ummuPILOT-pilot-Pil.cfg",
                     "abcdefghijklmnopqr-word-Mx.cfg",   // 18-character mesh part: taken
                     "abcdefghijklmnopqrs-word-Ny.cfg",  // 19 characters: skipped
                     "one-X.cfg", "m-w-Q.cfg", "m-w-Abcde.cfg", "nodot-w-Zz", "readme.txt"});
    EXPECT_EQ(MeshFor("Doc"), "ummu/myDoc");
    EXPECT_EQ(MeshFor("pil"), "ummu/ummuPILOT");
    EXPECT_EQ(MeshFor("Mx"), "ummu/abcdefghijklmnopqr");
    EXPECT_EQ(MeshFor("Ny"), "ummu/ummu");
    EXPECT_EQ(MeshFor("Q"), "ummu/ummu");
    EXPECT_EQ(MeshFor("Zz"), "ummu/ummu");
    EXPECT_EQ(MeshFor("Capt"), "ummu/ummup");  // fewer than 14 file rows: built-ins follow
}

TEST_F(IdentityProfileTest, FourteenProfileFilesReplaceTheBuiltInProfiles) {
    std::vector<std::string> files;
    for (int i = 0; i < 14; ++i) {
        files.push_back("mesh" + std::to_string(i) + "-word-C" + std::string(1, 'a' + i) + ".cfg");
    }
    files.push_back("bad-w-Abcde.cfg");  // skipped, so it does not count
    UseProfileFiles(files);
    EXPECT_EQ(MeshFor("Sci"), "ummu/ummu");
    EXPECT_EQ(MeshFor("Capt"), "ummu/ummu");
    EXPECT_EQ(MeshFor("Ca"), "ummu/mesh0");
    EXPECT_EQ(MeshFor("cn"), "ummu/mesh13");
}

TEST_F(IdentityProfileTest, ThirteenProfileFilesKeepTheBuiltInProfiles) {
    std::vector<std::string> files;
    for (int i = 0; i < 13; ++i) {
        files.push_back("mesh" + std::to_string(i) + "-word-C" + std::string(1, 'a' + i) + ".cfg");
    }
    UseProfileFiles(files);
    EXPECT_EQ(MeshFor("Sci"), "ummu/ummuSCI");
    EXPECT_EQ(MeshFor("Cm"), "ummu/mesh12");
}

TEST_F(IdentityProfileTest, TableIsBuiltOncePerLibraryLoad) {
    EXPECT_EQ(MeshFor("Doc"), "ummu/ummuMED");
    ASSERT_TRUE(world->WriteFile("Config/UMMUIdConfig/late-doctor-Doc.cfg", ""));
    EXPECT_EQ(MeshFor("Doc"), "ummu/ummuMED");  // a later vessel does not search again
}

// Two profile files of one code: the first in the order of a Windows search on NTFS (names
// compared with letters upper-cased) decides, on every platform and whatever order the files
// were made in. Neither byte order nor lower-cased order gives these results.
TEST_F(IdentityProfileTest, TwoProfilesOfOneCodeChooseOneMeshEverywhere) {
    struct Case {
        const char* first;   // the file that decides
        const char* second;  // the one that comes after it
        const char* mesh;
    };
    const Case cases[] = {
        {"alpha-doctor-Doc.cfg", "Beta-doctor-Doc.cfg", "ummu/alpha"},  // 'B' < 'a' in bytes
        {"medA-doctor-Doc.cfg", "med_-doctor-Doc.cfg", "ummu/medA"},    // '_' < 'a' lower-cased
    };
    for (const Case& c : cases) {
        for (const bool firstMadeFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.first) + (firstMadeFirst ? " made first" : " made last"));
            for (const Case& other : cases) {  // only this case's two files in the folder
                for (const char* name : {other.first, other.second}) {
                    (void)world->RemoveFile(std::string("Config/UMMUIdConfig/") +
                                            name);  // may be absent
                }
            }
            if (firstMadeFirst) {
                UseProfileFiles({c.first, c.second});
            } else {
                UseProfileFiles({c.second, c.first});
            }
            EXPECT_EQ(MeshFor("Doc"), c.mesh);
        }
    }
}

}  // namespace
