// The stand-in host's vessel list and module protocol: loading by class config, one load per
// World, creation order and names, focus, deletion during callbacks, faults on demand.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ProbeFixture.h"

namespace {

using testsupport::ProbeFixture;

TEST_F(ProbeFixture, LoadsTheModuleOncePerWorldThroughItsProtocol) {
    Probe("P1");
    Probe("P2");
    const hostsim::ModuleRecord* m = world->FindModule("HostProbe");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, 20200102);
    EXPECT_EQ(m->date, "Jan 02 2020");
    EXPECT_EQ(world->ModuleDate("HostProbe"), "Jan 02 2020");
    // The load glue called InitLib once, with the library's instance handle.
    ASSERT_EQ(world->InitLibCalls().size(), 1u);
    EXPECT_EQ(world->InitLibCalls()[0], m->instance);
    // Module-wide state counts vessels made since the library was loaded; the empty mass
    // shows it. A new World loads the library afresh, so the count starts over.
    EXPECT_EQ(Record("P2")->emptyMass, 2.0);
    RestartWorld();
    Probe("Q1");
    EXPECT_EQ(Record("Q1")->emptyMass, 1.0);
}

TEST_F(ProbeFixture, LoadsHalvornByItsClassConfig) {
    Create("H1", "Halvorn");
    const hostsim::ModuleRecord* m = world->FindModule("Halvorn");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->path.find("Halvorn.dll"), std::string::npos);
    EXPECT_EQ(Record("H1")->ports.size(), 24u);
    // The interface version the module was built for, Aug 30 2010, in the host's own form.
    EXPECT_EQ(world->ModuleVersion("Halvorn"), 20100830);
}

TEST_F(ProbeFixture, RefusesBadNamesAndUnknownClasses) {
    Probe("P1");
    const char* const bad[] = {"", "P1", " lead", "trail ", "a:b", "tab\there"};
    for (const char* name : bad) {
        EXPECT_EQ(world->Create(name, "HostProbe"), nullptr) << name;
    }
    EXPECT_EQ(world->Create("X", "NoSuchClass"), nullptr);
    EXPECT_EQ(world->Create("Y", "../Vessels/HostProbe"), nullptr);
    ASSERT_TRUE(root.Write("Config/Vessels/Ghost.cfg", "Module = Ghost\n"));
    EXPECT_EQ(world->Create("Z", "Ghost"), nullptr);  // no Modules/Ghost.dll
    EXPECT_EQ(world->VesselCount(), 1u);
}

TEST_F(ProbeFixture, KeepsCreationOrderAndFocusThroughDeletion) {
    Probe("A");
    Probe("B");
    Probe("C");
    EXPECT_EQ(world->FocusName(), "A");  // the first vessel takes the focus
    EXPECT_EQ(oapiGetVesselCount(), 3u);
    EXPECT_EQ(oapiGetVesselByIndex(1), Record("B")->Handle());
    EXPECT_EQ(oapiGetVesselByIndex(3), nullptr);
    EXPECT_EQ(oapiGetVesselByIndex(-1), nullptr);
    EXPECT_EQ(oapiGetVesselByName("C"), Record("C")->Handle());
    EXPECT_EQ(oapiGetObjectByName("Earth"), world->BodyHandle());
    EXPECT_EQ(oapiGetVesselInterface(Record("B")->Handle()), Vessel("B"));

    OBJHANDLE a = Record("A")->Handle();
    EXPECT_TRUE(oapiDeleteVessel(a, Record("C")->Handle()));
    EXPECT_EQ(world->VesselNames(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(world->FocusName(), "C");  // the alternative named in the deletion
    EXPECT_EQ(Debug(), "destroyed");     // outside a callback: destroyed at once
    // A stale handle matches nothing, even after new vessels are made.
    Probe("D");
    EXPECT_EQ(oapiGetVesselInterface(a), nullptr);
    EXPECT_FALSE(oapiDeleteVessel(a));
}

TEST_F(ProbeFixture, NamesAreCopiedBounded) {
    Probe("LongerName");
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    oapiGetObjectName(Record("LongerName")->Handle(), buf, 5);
    EXPECT_STREQ(buf, "Long");
    EXPECT_EQ(buf[5], 'x');  // nothing written past n
    oapiGetObjectName(nullptr, buf, 8);
    EXPECT_STREQ(buf, "");
}

TEST_F(ProbeFixture, DeletionInsideACallbackWaitsUntilItReturns) {
    Probe("A");
    Probe("B");
    EXPECT_EQ(Key("A", 32), 1);  // D: deletes itself, then reads its own name
    EXPECT_EQ(world->VesselNames(), (std::vector<std::string>{"B"}));
    // The name was written during the callback, "destroyed" once ovcExit ran after it.
    EXPECT_EQ(Debug(), "destroyed");
    EXPECT_EQ(world->FocusName(), "B");
}

TEST_F(ProbeFixture, StepsSurviveVesselsDeletedAndCreatedDuringCallbacks) {
    ASSERT_EQ(world->LoadScenarioText("BEGIN_SHIPS\n"
                                      "A:HostProbe\nEND\n"
                                      "B:HostProbe\n  PROBE delete-on-step\nEND\n"
                                      "C:HostProbe\n  PROBE spawn-on-step\nEND\n"
                                      "D:HostProbe\nEND\n"
                                      "END_SHIPS\n"),
              4);
    Step();
    EXPECT_EQ(world->VesselNames(), (std::vector<std::string>{"A", "C", "D", "C_child"}));
    for (const char* name : {"A", "C", "D"}) EXPECT_EQ(ProbeSteps(name), 1001.0) << name;
    EXPECT_EQ(ProbeSteps("C_child"), 0.0);  // joins from the next step
    Step();
    EXPECT_EQ(ProbeSteps("A"), 2002.0);
    EXPECT_EQ(ProbeSteps("C_child"), 1001.0);
}

// A vessel deleted by another one's callback misses its own callback of that phase, which
// still calls every other vessel: each probe's step calls SetAnimation once.
TEST_F(ProbeFixture, AVesselDeletedDuringAPhaseMissesItsCallbackThere) {
    ASSERT_EQ(world->LoadScenarioText("BEGIN_SHIPS\n"
                                      "A:HostProbe\n  PROBE delete-next-on-step\nEND\n"
                                      "B:HostProbe\nEND\n"
                                      "C:HostProbe\nEND\n"
                                      "END_SHIPS\n"),
              3);
    const auto before = world->CallCount("SetAnimation");
    Step();
    EXPECT_EQ(world->VesselNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(world->CallCount("SetAnimation") - before, 3u + 2u);  // pre-steps A B C, posts A C
    for (const char* name : {"A", "C"}) EXPECT_EQ(ProbeSteps(name), 1001.0) << name;
    Step();
    EXPECT_EQ(ProbeSteps("C"), 2002.0);
}

TEST_F(ProbeFixture, FaultsFailTheNamedCallForTheNextNCalls) {
    Probe("A");
    world->FailCall("oapiCreateVessel", 2);
    EXPECT_EQ(Key("A", 46), 0);  // C: creation refused
    EXPECT_EQ(Key("A", 46), 0);
    EXPECT_EQ(Key("A", 46), 1);
    EXPECT_EQ(world->FaultsFired("oapiCreateVessel"), 2);
    EXPECT_NE(world->Find("A_child"), nullptr);

    world->FailCall("GetAttachmentHandle");  // until cleared
    VESSEL* a = Vessel("A");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->GetAttachmentHandle(false, 0), nullptr);
    world->ClearFault("GetAttachmentHandle");
    EXPECT_NE(a->GetAttachmentHandle(false, 0), nullptr);
    EXPECT_EQ(world->FaultsFired(), 5);

    // Calls are recorded by name with their arguments, failed ones marked.
    const std::vector<hostsim::CallRecord> creates = world->CallsNamed("oapiCreateVessel");
    ASSERT_EQ(creates.size(), 3u);
    EXPECT_TRUE(creates[0].failed);
    EXPECT_FALSE(creates[2].failed);
    EXPECT_EQ(creates[2].args.rfind("\"A_child\", \"HostProbe\"", 0), 0u) << creates[2].args;
}

TEST_F(ProbeFixture, FaultsCoverInterfaceDeletionAndAttachments) {
    Probe("A");
    Probe("B");
    world->FailCall("oapiGetVesselInterface", 1);
    EXPECT_EQ(oapiGetVesselInterface(Record("A")->Handle()), nullptr);
    EXPECT_EQ(oapiGetVesselInterface(Record("A")->Handle()), Vessel("A"));
    world->FailCall("oapiDeleteVessel", 1);
    EXPECT_FALSE(oapiDeleteVessel(Record("B")->Handle()));
    EXPECT_EQ(world->VesselCount(), 2u);
    world->FailCall("CreateAttachment", 1);
    EXPECT_EQ(Vessel("A")->CreateAttachment(true, {}, {}, {}, "X"), nullptr);
    EXPECT_EQ(Vessel("A")->AttachmentCount(true), 0u);
}

TEST_F(ProbeFixture, OnlyOneWorldAtATime) {
    hostsim::World second(root.Path());
    EXPECT_FALSE(second.Started());
    EXPECT_EQ(hostsim::World::Current(), world.get());
}

TEST_F(ProbeFixture, AttachmentPointsKeepTheirVectorsBitForBit) {
    Probe("A");
    Probe("B");
    VESSEL* a = Vessel("A");
    const VECTOR3 pos{std::nan(""), -0.0, 1e308};
    const VECTOR3 dir{4.9e-324, 0.1, -1e-300};
    const VECTOR3 rot{1.0, 1000.0, -7.5};
    ATTACHMENTHANDLE h = a->CreateAttachment(false, pos, dir, rot, "UMmu");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(a->AttachmentCount(false), 2u);  // after the probe's own point
    EXPECT_EQ(a->GetAttachmentHandle(false, 1), h);
    EXPECT_EQ(a->GetAttachmentHandle(false, 2), nullptr);
    EXPECT_EQ(a->GetAttachmentHandle(true, 0), nullptr);
    EXPECT_STREQ(a->GetAttachmentId(h), "UMmu");
    VECTOR3 p{}, d{}, r{};
    a->GetAttachmentParams(h, p, d, r);
    EXPECT_EQ(std::memcmp(&p, &pos, sizeof p), 0);
    EXPECT_EQ(std::memcmp(&d, &dir, sizeof d), 0);
    EXPECT_EQ(std::memcmp(&r, &rot, sizeof r), 0);
    // Another vessel's handle is not this vessel's point.
    VESSEL* b = Vessel("B");
    EXPECT_EQ(b->GetAttachmentId(h), nullptr);
    b->GetAttachmentParams(h, p, d, r);
    EXPECT_EQ(p.x, 0.0);
    b->SetAttachmentParams(h, rot, rot, rot);
    a->GetAttachmentParams(h, p, d, r);
    EXPECT_EQ(std::memcmp(&d, &dir, sizeof d), 0);
    // B's own point, untouched by the attempt through A's handle.
    const hostsim::VesselRecord* rb = Record("B");
    ASSERT_EQ(rb->childPoints.size(), 1u);
    EXPECT_EQ(rb->childPoints[0]->id, "PROBE");
    EXPECT_EQ(rb->childPoints[0]->dir.z, 1.0);
    EXPECT_EQ(rb->childPoints[0]->rot.y, 1.0);
}

// A list of points keeps its first two inside the vessel's record and moves into a list of
// its own from the third on: handles, order and identifiers stay as made across that move,
// for both directions, and a handle of one list is not a point of the other vessel.
TEST_F(ProbeFixture, PointListsKeepOrderWhenTheyGrowPastTheRecord) {
    Probe("A");
    Probe("B");
    VESSEL* a = Vessel("A");
    std::vector<ATTACHMENTHANDLE> parents;
    std::vector<ATTACHMENTHANDLE> children{a->GetAttachmentHandle(false, 0)};  // the probe's
    for (int i = 0; i < 5; ++i) {
        const std::string id = "P" + std::to_string(i);
        parents.push_back(a->CreateAttachment(true, VECTOR3{1.0 * i, 0, 0}, {}, {}, id.c_str()));
        children.push_back(a->CreateAttachment(false, {}, {}, {}, ("C" + id).c_str()));
        ASSERT_EQ(a->AttachmentCount(true), parents.size());
        ASSERT_EQ(a->AttachmentCount(false), children.size());
        for (std::size_t k = 0; k < parents.size(); ++k) {
            EXPECT_EQ(a->GetAttachmentHandle(true, static_cast<DWORD>(k)), parents[k]) << i;
            EXPECT_STREQ(a->GetAttachmentId(parents[k]), ("P" + std::to_string(k)).c_str());
        }
        for (std::size_t k = 0; k < children.size(); ++k) {
            EXPECT_EQ(a->GetAttachmentHandle(false, static_cast<DWORD>(k)), children[k]) << i;
        }
        EXPECT_EQ(a->GetAttachmentHandle(true, static_cast<DWORD>(parents.size())), nullptr);
    }
    const hostsim::VesselRecord* ra = Record("A");
    std::vector<ATTACHMENTHANDLE> listed;
    for (const auto& p : ra->parentPoints) listed.push_back(p.get());
    EXPECT_EQ(listed, parents);
    EXPECT_EQ(ra->parentPoints.back().get(), parents.back());
    VECTOR3 pos{}, dir{}, rot{};
    a->GetAttachmentParams(parents[4], pos, dir, rot);
    EXPECT_EQ(pos.x, 4.0);
    EXPECT_EQ(Vessel("B")->GetAttachmentId(parents[3]), nullptr);
    EXPECT_EQ(Vessel("B")->GetAttachmentId(children[4]), nullptr);
}

TEST_F(ProbeFixture, ClassSetupRecordHoldsWhatTheModuleDefined) {
    Probe("A");
    Probe("B");
    const hostsim::ClassCaps& caps = Record("A")->caps;
    ASSERT_EQ(caps.thrusters.size(), 1u);
    EXPECT_EQ(caps.thrusters[0]->propellant, 0);
    EXPECT_EQ(caps.thrusters[0]->pRef, 101.4e3);  // the default reference pressure
    ASSERT_EQ(caps.groups.size(), 1u);
    EXPECT_EQ(caps.groups[0]->members, std::vector<int>{0});
    EXPECT_EQ(caps.exhausts[0].texture, nullptr);
    // Both vessels point at the module's one beacon record.
    ASSERT_EQ(caps.beacons.size(), 1u);
    EXPECT_EQ(caps.beacons[0], Record("B")->caps.beacons[0]);
    ASSERT_EQ(caps.animations.size(), 1u);
    const hostsim::AnimationComponentRecord& c = *caps.animations[0]->components[0];
    EXPECT_EQ(c.transformType, MGROUP_TRANSFORM::ROTATE);
    EXPECT_EQ(c.groups, (std::vector<UINT>{0, 1}));
    EXPECT_EQ(c.ref.z, 3.0);
    EXPECT_EQ(c.angle, 1.5f);
    EXPECT_EQ(Vessel("A")->SetAnimation(1, 0.5), false);  // no such animation

    EXPECT_EQ(caps.animations[0]->state, 0.0);
}

}  // namespace
