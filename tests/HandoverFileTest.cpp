// Handover files that cannot be written: every write, flush and close of a handover file is
// checked, and when one fails the EVA, or a transfer to a ship of another library (which knows
// the member by the file alone), is refused, the partial file is deleted and the member stays
// aboard. A transfer to a Halvorn goes on: its receiver finds the member by the sender's record.
// A full disk is a handover file that is a link to /dev/full.
#include <unistd.h>

#include "tests/support/MovementFixture.h"

namespace {

class HandoverFileTest : public testsupport::MovementFixture {};

#if !defined(_WIN32)
TEST_F(HandoverFileTest, FullDiskRefusesTheDepartureAndLeavesNoFile) {
    struct Case {
        const char* file;
        const char* dockedClass;  // the ship docked at the airlock (a transfer), or null (EVA)
    };
    const Case cases[] = {{testsupport::kEvaFile, nullptr},
                          {testsupport::kTransferFile, "Courier"},
                          {testsupport::kTransferFile, "Halvorn"}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.file) + " " + (c.dockedClass ? c.dockedClass : "");
        RestartWorld();
        root.Remove(testsupport::kEvaFile);
        root.Remove(testsupport::kTransferFile);
        Create("Ship");
        if (c.dockedClass != nullptr) {
            Create("Habitat", c.dockedClass, VECTOR3{0, 0, 5000});
            ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
        }
        const std::string full = root.Path() + "/" + c.file;
        ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0) << full;

        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_FALSE(root.Exists(c.file)) << "the partial file is deleted: " << what;
        if (c.dockedClass != nullptr && std::string(c.dockedClass) == "Halvorn") {
            EXPECT_EQ(HudLine("Ship"), "Transfer to docked ship Ok - Oren Thale transfered");
            Step(25);
            EXPECT_EQ(Aboard("Ship").size(), 3u);
            EXPECT_EQ(Aboard("Habitat").size(), 5u);
            EXPECT_TRUE(CrewVessels().empty());
            continue;
        }
        EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again") << what;
        EXPECT_EQ(Aboard("Ship").size(), 4u) << what;
        EXPECT_TRUE(CrewVessels().empty()) << what;
        Step(25);
        EXPECT_EQ(Aboard("Ship").size(), 4u) << what;
        EXPECT_TRUE(CrewVessels().empty()) << what;

        // With room on the disk again the same departure goes.
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), c.dockedClass != nullptr
                                       ? "Transfer to docked ship Ok - Oren Thale transfered"
                                       : "EVA OK - Oren Thale left the ship");
    }
}
#endif

// An EVA handover file that cannot even be created (a folder stands in its place): the EVA is
// refused and the member stays aboard, so no crew vessel walks out with another's figures.
TEST_F(HandoverFileTest, UnwritableEvaFileKeepsTheMemberAboard) {
    Create("Ship");
    ASSERT_TRUE(root.Write(std::string(testsupport::kEvaFile) + "/x", ""));
    ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
    EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again");
    EXPECT_EQ(Aboard("Ship").size(), 4u);
    EXPECT_TRUE(CrewVessels().empty());
}

}  // namespace
