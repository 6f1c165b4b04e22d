// Handover files that cannot be written: every write, flush and close of a handover file is
// checked, and when one fails the EVA or transfer is refused, the partial file is deleted and
// the member stays aboard. A full disk is a handover file that is a link to /dev/full.
#include <unistd.h>

#include "tests/support/MovementFixture.h"

namespace {

class HandoverFileTest : public testsupport::MovementFixture {};

#if !defined(_WIN32)
TEST_F(HandoverFileTest, FullDiskRefusesTheDepartureAndLeavesNoFile) {
    struct Case {
        const char* file;
        bool docked;  // a transfer, else an EVA
    };
    const Case cases[] = {{testsupport::kEvaFile, false}, {testsupport::kTransferFile, true}};
    for (const Case& c : cases) {
        RestartWorld();
        root.Remove(testsupport::kEvaFile);
        root.Remove(testsupport::kTransferFile);
        Create("Ship");
        Create("Habitat", "Halvorn", VECTOR3{0, 0, 5000});
        if (c.docked) {
            ASSERT_TRUE(world->Dock("Ship", 0, "Habitat", 0));
        }
        const std::string full = root.Path() + "/" + c.file;
        ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0) << full;

        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), "Misc error with UMMU install it again") << c.file;
        EXPECT_EQ(Aboard("Ship").size(), 4u) << c.file;
        EXPECT_TRUE(CrewVessels().empty()) << c.file;
        EXPECT_FALSE(root.Exists(c.file)) << "the partial file is deleted: " << c.file;
        Step(25);
        // Both ships have the default crew: each member once on each, nobody elsewhere.
        const auto census = Census({});
        EXPECT_EQ(census.size(), 4u);
        for (const auto& entry : census) {
            EXPECT_EQ(entry.second, (std::vector<std::string>{"Ship", "Habitat"})) << entry.first;
        }

        // With room on the disk again the same departure goes.
        ASSERT_EQ(Key("Ship", OAPI_KEY_E), 1);
        EXPECT_EQ(HudLine("Ship"), c.docked ? "Transfer to docked ship Ok - Oren Thale transfered"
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
