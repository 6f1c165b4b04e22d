// The stand-in host with many vessels: handles and names found directly stay exact through
// the growth of the host's tables and through deletions, calls are counted and faults fire
// while nothing records, and one step moves every vessel exactly once.
#include <string>
#include <vector>

#include "tests/support/ProbeFixture.h"

namespace {

using testsupport::ProbeFixture;

std::string ProbeName(int i) {
    return "P" + std::to_string(i);
}

// Enough vessels for the host's tables to grow several times; every third is deleted. Live vessels
// are found by handle and by exact name; deleted ones by neither, and a vessel made again under a
// deleted name gets a handle of its own while the stale one names nothing.
TEST_F(ProbeFixture, HandlesAndNamesStayExactThroughGrowthAndDeletion) {
    constexpr int kCount = 699;  // a multiple of 3
    std::vector<OBJHANDLE> handles;
    for (int i = 0; i < kCount; ++i) handles.push_back(Probe(ProbeName(i))->Handle());
    for (int i = 0; i < kCount; i += 3) ASSERT_TRUE(oapiDeleteVessel(handles[i]));
    ASSERT_EQ(world->VesselCount(), static_cast<std::size_t>(kCount - kCount / 3));

    for (int i = 0; i < kCount; ++i) {
        const std::string name = ProbeName(i);
        const bool live = i % 3 != 0;
        EXPECT_EQ(world->FromHandle(handles[i]) != nullptr, live) << name;
        EXPECT_EQ(oapiGetVesselInterface(handles[i]) != nullptr, live) << name;
        EXPECT_EQ(oapiGetVesselByName(name.c_str()), live ? handles[i] : nullptr) << name;
        // The name rule is exact: another letter case names another vessel.
        EXPECT_EQ(oapiGetVesselByName(("p" + std::to_string(i)).c_str()), nullptr) << name;
    }
    // Host order is creation order without the deleted ones.
    EXPECT_EQ(oapiGetVesselByIndex(0), handles[1]);
    EXPECT_EQ(oapiGetVesselByIndex(1), handles[2]);
    EXPECT_EQ(oapiGetVesselByIndex(2), handles[4]);

    const OBJHANDLE renewed = Probe(ProbeName(0))->Handle();
    EXPECT_NE(renewed, handles[0]);
    EXPECT_EQ(oapiGetVesselByName("P0"), renewed);
    EXPECT_EQ(oapiGetVesselInterface(handles[0]), nullptr);
    EXPECT_FALSE(oapiDeleteVessel(handles[0]));

    // Addresses that are no vessel of the World name none, and are not read through: also
    // those inside a record or just past the last one.
    for (int i = 1; i < kCount; i += 50) {
        const char* inside = static_cast<const char*>(handles[i]);
        EXPECT_EQ(world->FromHandle(const_cast<char*>(inside + 8)), nullptr) << i;
        EXPECT_EQ(world->FromHandle(const_cast<char*>(inside - 64)), nullptr) << i;
    }
    const char* last = static_cast<const char*>(renewed);
    EXPECT_EQ(world->FromHandle(const_cast<char*>(last + sizeof(hostsim::VesselRecord))), nullptr);
    int local = 0;
    EXPECT_EQ(world->FromHandle(&local), nullptr);
    EXPECT_EQ(world->FromHandle(world->BodyHandle()), nullptr);
    char name[16] = "x";
    oapiGetObjectName(world->BodyHandle(), name, static_cast<int>(sizeof name));
    EXPECT_STREQ(name, "Earth");
}

// The host's order (oapiGetVesselByIndex) and the focus stay exact through every way of taking
// vessels out: from the front, from the back, from the middle outwards, every other one, and
// one at a time while the list is walked by index; after each deletion every place is asked.
TEST_F(ProbeFixture, HostOrderAndFocusStayExactThroughDeletions) {
    constexpr int kCount = 40;
    enum class Pattern { kFront, kBack, kMiddle, kEveryOther, kWhileWalking };
    for (const Pattern pattern : {Pattern::kFront, Pattern::kBack, Pattern::kMiddle,
                                  Pattern::kEveryOther, Pattern::kWhileWalking}) {
        RestartWorld();
        std::vector<OBJHANDLE> order;  // what the host's order must be
        for (int i = 0; i < kCount; ++i) order.push_back(Probe(ProbeName(i))->Handle());
        ASSERT_TRUE(world->SetFocus(ProbeName(0)));
        int round = 0;
        while (!order.empty()) {
            std::size_t at = 0;
            switch (pattern) {
                case Pattern::kFront:
                    break;
                case Pattern::kBack:
                    at = order.size() - 1;
                    break;
                case Pattern::kMiddle:
                    at = order.size() / 2;
                    break;
                case Pattern::kEveryOther:
                    at = (2 * static_cast<std::size_t>(round)) % order.size();
                    break;
                case Pattern::kWhileWalking:
                    // A walk by index that deletes the vessel it stands on and goes on.
                    at = static_cast<std::size_t>(round) % order.size();
                    ASSERT_EQ(oapiGetVesselByIndex(static_cast<int>(at)), order[at]);
                    break;
            }
            const bool hadFocus =
                world->Focus() != nullptr && world->Focus()->Handle() == order[at];
            ASSERT_TRUE(oapiDeleteVessel(order[at]));
            order.erase(order.begin() + static_cast<std::ptrdiff_t>(at));
            ++round;
            ASSERT_EQ(oapiGetVesselCount(), order.size());
            if (hadFocus && !order.empty()) {
                ASSERT_NE(world->Focus(), nullptr);
                EXPECT_EQ(world->Focus()->Handle(), order.front()) << "round " << round;
            }
            for (std::size_t i = 0; i < order.size(); ++i) {
                ASSERT_EQ(oapiGetVesselByIndex(static_cast<int>(i)), order[i])
                    << "pattern " << static_cast<int>(pattern) << ", round " << round << ", place "
                    << i;
            }
            EXPECT_EQ(oapiGetVesselByIndex(static_cast<int>(order.size())), nullptr);
        }
        EXPECT_EQ(world->Focus(), nullptr);
        // A vessel made after all of them is the only one, at place 0.
        const OBJHANDLE late = Probe("Late")->Handle();
        EXPECT_EQ(oapiGetVesselByIndex(0), late);
        EXPECT_EQ(world->VesselNames(), std::vector<std::string>{"Late"});
    }
}

// What tests count on holds with the call records off: every call is counted, faults fire
// for the next N calls, nothing is kept. With records on again, argument texts read as before.
TEST_F(ProbeFixture, CallsAreCountedAndFaultsFireWhileNothingRecords) {
    Probe("A");
    const OBJHANDLE a = Record("A")->Handle();
    world->ClearCalls();
    world->SetRecording(false);
    world->FailCall("oapiGetVesselInterface", 1);
    EXPECT_EQ(oapiGetVesselInterface(a), nullptr);
    EXPECT_EQ(oapiGetVesselInterface(a), Vessel("A"));
    Vessel("A")->SetEmptyMass(5.25);
    EXPECT_EQ(world->FaultsFired("oapiGetVesselInterface"), 1);
    EXPECT_EQ(world->CallCount("oapiGetVesselInterface"), 2u);
    EXPECT_EQ(world->CallCount("SetEmptyMass"), 1u);
    EXPECT_EQ(world->CallCount("NoSuchCall"), 0u);
    EXPECT_TRUE(world->Calls().empty());

    world->SetRecording(true);
    world->FailCall("GetAttachmentHandle", 1);
    EXPECT_EQ(Vessel("A")->GetAttachmentHandle(false, 7), nullptr);
    Vessel("A")->SetEmptyMass(0.1);
    ASSERT_EQ(world->Calls().size(), 2u);
    EXPECT_EQ(world->Calls()[0].name, "GetAttachmentHandle");
    EXPECT_EQ(world->Calls()[0].args, "A, tochild, 7");
    EXPECT_TRUE(world->Calls()[0].failed);
    EXPECT_EQ(world->Calls()[1].args, "A, 0.10000000000000001");  // full precision
    EXPECT_FALSE(world->Calls()[1].failed);
    EXPECT_EQ(world->CallCount("SetEmptyMass"), 2u);
    world->ClearCalls();
    EXPECT_EQ(world->CallCount("SetEmptyMass"), 0u);
}

// A docked pair moves as one body and a free vessel by itself, each by exactly one step's
// motion, step after step: none is moved twice or left out.
TEST_F(ProbeFixture, EveryVesselMovesExactlyOncePerStep) {
    Probe("Free1", {0, 100, 0});
    Probe("A");
    Probe("B", {0, 0, 50});
    Probe("Free2", {0, -100, 0});
    ASSERT_TRUE(world->Dock("A", 0, "B", 1));  // A's nose to B's tail: B sits at z = 10
    ASSERT_TRUE(world->SetVelocity("A", {1, 0, 0}));
    ASSERT_TRUE(world->SetVelocity("Free1", {0, 2, 0}));
    ASSERT_TRUE(world->SetVelocity("Free2", {0, 0, -4}));
    for (int step = 1; step <= 3; ++step) {
        Step(1, 0.5);
        const double t = 0.5 * step;
        struct Expected {
            const char* name;
            VECTOR3 pos;
        };
        const Expected expected[] = {{"A", {t, 0, 0}},
                                     {"B", {t, 0, 10}},
                                     {"Free1", {0, 100 + 2 * t, 0}},
                                     {"Free2", {0, -100, -4 * t}}};
        for (const Expected& e : expected) {
            VECTOR3 p{};
            ASSERT_TRUE(world->Where(e.name, p));
            EXPECT_NEAR(p.x, e.pos.x, 1e-9) << e.name << " step " << step;
            EXPECT_NEAR(p.y, e.pos.y, 1e-9) << e.name << " step " << step;
            EXPECT_NEAR(p.z, e.pos.z, 1e-9) << e.name << " step " << step;
        }
    }
}

}  // namespace
