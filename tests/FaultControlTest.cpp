// The host's fault controls: the N-th call of a name, names that no call has, the file
// layer's operations under the same controls, held faults, and a new World starting clean.
#include <string>

#include "census/Census.h"
#include "tests/support/MovementFixture.h"

namespace {

using testsupport::kEvaFile;

class FaultControlTest : public testsupport::MovementFixture {
  protected:
    ATTACHMENTHANDLE Handle() { return Vessel("Halvorn")->GetAttachmentHandle(false, 0); }
};

TEST_F(FaultControlTest, OnlyTheNthCallFailsAndHeldCallsDoNotCount) {
    Create("Halvorn");
    ASSERT_NE(Handle(), nullptr);
    ASSERT_TRUE(world->FailCallAt("GetAttachmentHandle", 3));
    world->HoldFaults(true);  // what an observer asks meanwhile is not the story's call
    for (int i = 0; i < 5; ++i) EXPECT_NE(Handle(), nullptr);
    world->HoldFaults(false);
    EXPECT_NE(Handle(), nullptr);
    EXPECT_NE(Handle(), nullptr);
    EXPECT_EQ(world->FaultsFired("GetAttachmentHandle"), 0);
    EXPECT_EQ(Handle(), nullptr);  // the third
    EXPECT_NE(Handle(), nullptr);  // once
    EXPECT_EQ(world->FaultsFired("GetAttachmentHandle"), 1);
    // Arming again starts the count of what fired anew; clearing keeps it readable.
    ASSERT_TRUE(world->FailCall("GetAttachmentHandle", 2));
    EXPECT_EQ(world->FaultsFired("GetAttachmentHandle"), 0);
    EXPECT_EQ(Handle(), nullptr);
    world->ClearFaults();
    EXPECT_NE(Handle(), nullptr);
    EXPECT_EQ(world->FaultsFired("GetAttachmentHandle"), 1);
}

TEST_F(FaultControlTest, NamesThatNoCallHasAreRefused) {
    Create("Halvorn");
    for (const char* name :
         {"GetAttachmentHandel", "", "file.rename", "open", "file.", "oapiGetSimTime"}) {
        EXPECT_FALSE(hostsim::IsFallibleCall(name)) << name;
        EXPECT_FALSE(world->FailCall(name, 1)) << name;
        EXPECT_FALSE(world->FailCallAt(name, 1)) << name;
    }
    EXPECT_FALSE(world->FailCallAt("GetAttachmentHandle", 0));
    EXPECT_NE(Handle(), nullptr);
    EXPECT_EQ(world->FaultsFired(), 0);
    for (const std::string& name : hostsim::FallibleCalls()) {
        EXPECT_TRUE(world->FailCallAt(name, 1000000)) << name;
    }
    world->ClearFaults();
}

// The file operations are failed through the same controls and reach the module's files.
TEST_F(FaultControlTest, FileOperationsFailByName) {
    Create("Halvorn");
    world->ClearCalls();
    ASSERT_TRUE(world->FailCallAt("file.write", 1));
    EXPECT_EQ(Key("Halvorn", OAPI_KEY_E), 1);
    EXPECT_EQ(world->FaultsFired("file.write"), 1);
    EXPECT_EQ(world->FaultsFired(), 1);
    EXPECT_EQ(world->CallCount("file.write"), 1u);
    EXPECT_TRUE(CrewVessels().empty());
    EXPECT_FALSE(root.Exists(kEvaFile));  // no partial record left
    EXPECT_EQ(Aboard("Halvorn").size(), 4u);
    // Once fired, the next EVA writes its record.
    EXPECT_EQ(Key("Halvorn", OAPI_KEY_E), 1);
    EXPECT_EQ(CrewVessels().size(), 1u);
    EXPECT_EQ(world->CallCount("file.write"), 2u);
    world->ClearCalls();
    EXPECT_EQ(world->CallCount("file.write"), 0u);
}

// While held, a file operation neither fires nor counts: the census looks without using up
// the story's fault.
TEST_F(FaultControlTest, HeldFileOperationsLeaveTheFaultArmed) {
    Create("Halvorn");
    world->ClearCalls();
    ASSERT_TRUE(world->FailCallAt("file.write", 1));
    world->HoldFaults(true);
    EXPECT_EQ(Key("Halvorn", OAPI_KEY_E), 1);  // an EVA during the hold goes out
    world->HoldFaults(false);
    EXPECT_EQ(CrewVessels().size(), 1u);
    EXPECT_EQ(world->CallCount("file.write"), 0u);
    EXPECT_EQ(world->FaultsFired("file.write"), 0);
    (void)census::Take(*world);
    EXPECT_EQ(Key("Halvorn", OAPI_KEY_E), 1);
    EXPECT_EQ(world->FaultsFired("file.write"), 1);
    EXPECT_EQ(CrewVessels().size(), 1u);
}

// File faults live in state the whole process shares; a new World starts with none armed.
TEST_F(FaultControlTest, ANewWorldStartsWithNoFileFault) {
    ASSERT_TRUE(world->FailCall("file.open"));
    RestartWorld();
    EXPECT_EQ(world->FaultsFired(), 0);
    Create("Halvorn");
    EXPECT_EQ(Key("Halvorn", OAPI_KEY_E), 1);
    EXPECT_EQ(CrewVessels().size(), 1u);
    EXPECT_EQ(world->FaultsFired(), 0);
    EXPECT_GT(world->CallCount("file.open"), 0u);
}

}  // namespace
