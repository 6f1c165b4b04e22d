// The stand-in crew vessel class "UMmu": identity from the handover file (read bounded), its
// seat point and then the identity point as its last point to a parent, its identity through a
// scenario save and reload, and walking with keys.
#include <cstring>

#include "tests/support/MovementFixture.h"

namespace {

using testsupport::kEvaFile;
using testsupport::kTransferFile;

// A 104-byte record as a file holds it.
std::string RecordBytes(const std::string& name, const std::string& mesh, int age, int pulse,
                        int evaParameter, int weight) {
    std::string bytes(104, '\0');
    std::memcpy(&bytes[0], name.data(), std::min<std::size_t>(name.size(), 40));
    std::memcpy(&bytes[40], mesh.data(), std::min<std::size_t>(mesh.size(), 40));
    const int figures[4] = {age, pulse, evaParameter, weight};
    for (int f = 0; f < 4; ++f) {
        const auto u = static_cast<std::uint32_t>(figures[f]);
        for (int i = 0; i < 4; ++i)
            bytes[80 + 4 * f + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return bytes;
}

class CrewVesselTest : public testsupport::MovementFixture {
  protected:
    // The identity point's figures, and whether the point is the last of two to a parent.
    void ExpectIdentity(const std::string& name, double age, double pulse, double weight) {
        const hostsim::VesselRecord* v = Record(name);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->parentPoints.size(), 2u);
        EXPECT_NE(v->parentPoints[0]->id, "U-Mm");
        const hostsim::AttachmentRecord& id = *v->parentPoints[1];
        EXPECT_EQ(id.id, "U-Mm");
        EXPECT_EQ(id.pos.x, age);
        EXPECT_EQ(id.pos.y, pulse);
        EXPECT_EQ(id.pos.z, weight);
        EXPECT_EQ(id.dir.x, 0);
        EXPECT_EQ(id.rot.z, 0);
    }
};

TEST_F(CrewVesselTest, NewCrewVesselTakesItsIdentityFromTheHandoverFile) {
    ASSERT_TRUE(
        root.Write(kEvaFile, RecordBytes("UMmu_Sci-Ana Berg", "ummu/ummuSCI", 33, 72, 100, 61)));
    Create("UMmu_Sci-Ana_Berg", "UMmu");
    ExpectIdentity("UMmu_Sci-Ana_Berg", 33, 72, 61);
    const hostsim::VesselRecord* v = Record("UMmu_Sci-Ana_Berg");
    ASSERT_EQ(v->caps.meshes.size(), 1u);
    EXPECT_EQ(v->caps.meshes[0].name, "ummu/ummuSCI");
    EXPECT_EQ(EmptyMass("UMmu_Sci-Ana_Berg"), 61);

    // A transfer vessel too takes its class's identity from the EVA file as it is now: the class
    // never reads the transfer file (the member is on the point its sender adds).
    ASSERT_TRUE(root.Write(kTransferFile, RecordBytes("UMmu_Doc-Ivo Rask", "", 50, 66, 100, 80)));
    Create("UMmuTHabitat", "UMmu");
    ExpectIdentity("UMmuTHabitat", 33, 72, 61);
}

// Points that others add to a crew vessel are not saved: after a reload it carries its class's
// points only. With the host's setting "crew-vessels" at "no-identity", a transfer vessel loaded
// from a scenario carries no identity point at all; an EVA crew vessel keeps its own.
TEST_F(CrewVesselTest, AddedPointsAreNotSavedAndTheSettingTakesALoadedTransferVesselsIdentity) {
    const struct {
        const char* setting;
        std::size_t transferPoints;  // points to a parent of the reloaded transfer vessel
    } cases[] = {{"strict", 2}, {"no-identity", 1}};
    for (const auto& c : cases) {
        RestartWorld();
        ASSERT_TRUE(world->SetSetting("crew-vessels", c.setting));
        ASSERT_TRUE(root.Write(kEvaFile, RecordBytes("UMmu_Sci-Ana Berg", "", 33, 72, 100, 61)));
        Create("UMmu_Sci-Ana_Berg", "UMmu");
        Create("UMmuTHabitat", "UMmu", VECTOR3{0, 0, 50});
        // The sender's point, last.
        ASSERT_NE(world->Interface("UMmuTHabitat")
                      ->CreateAttachment(true, VECTOR3{50, 66, 80}, VECTOR3{0, 0, 0},
                                         VECTOR3{0, 0, 0}, "U-Mm", false),
                  nullptr);
        ASSERT_EQ(Record("UMmuTHabitat")->parentPoints.size(), 3u);
        const std::string text = world->ScenarioText();
        RestartWorld();  // the modules loaded anew, as in a new session
        ASSERT_TRUE(world->SetSetting("crew-vessels", c.setting));
        ASSERT_EQ(LoadText(text), 2) << text;
        ExpectIdentity("UMmu_Sci-Ana_Berg", 33, 72, 61);
        ASSERT_EQ(Record("UMmuTHabitat")->parentPoints.size(), c.transferPoints) << c.setting;
        if (c.transferPoints == 2) ExpectIdentity("UMmuTHabitat", 33, 72, 61);
    }
}

// A file too short for a record, or missing, gives the usual figures; texts without a
// terminator are cut to the field.
TEST_F(CrewVesselTest, ShortOrUnterminatedRecordsAreReadBounded) {
    struct Case {
        std::string bytes;  // empty: no file
        double age, pulse, weight;
        std::string mesh;
    };
    std::string unterminated = RecordBytes("", "", 30, 60, 100, 90);
    for (int i = 0; i < 80; ++i) unterminated[i] = 'M';
    const Case cases[] = {
        {"", 41, 65, 70, "ummu/ummu"},
        {RecordBytes("UMmu_X", "ummu/ummup", 30, 60, 100, 90).substr(0, 103), 41, 65, 70,
         "ummu/ummu"},
        {unterminated, 30, 60, 90, std::string(39, 'M')},
    };
    int n = 0;
    for (const Case& c : cases) {
        root.Remove(kEvaFile);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(root.Write(kEvaFile, c.bytes));
        }
        const std::string name = "UMmu_Case" + std::to_string(++n);
        Create(name, "UMmu");
        ExpectIdentity(name, c.age, c.pulse, c.weight);
        EXPECT_EQ(Record(name)->caps.meshes[0].name, c.mesh) << n;
    }
}

TEST_F(CrewVesselTest, IdentityAndPointsSurviveASaveAndReload) {
    ASSERT_TRUE(
        root.Write(kEvaFile, RecordBytes("UMmu_Eng-Tor Lind", "ummu/ummuTECH", 44, 75, 100, 88)));
    Create("UMmu_Eng-Tor_Lind", "UMmu", VECTOR3{10, 20, 30});
    // Another member's file must not change who a reloaded crew vessel is.
    ASSERT_TRUE(root.Write(kEvaFile, RecordBytes("UMmu_Other", "ummu/ummu", 20, 50, 100, 55)));
    SaveAndReload();
    ExpectIdentity("UMmu_Eng-Tor_Lind", 44, 75, 88);
    EXPECT_EQ(Record("UMmu_Eng-Tor_Lind")->caps.meshes[0].name, "ummu/ummuTECH");
    const VECTOR3 p = In("UMmu_Eng-Tor_Lind", "");
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.z, 30, 1e-6);
}

// W/S, D/A and R/F walk one metre along the crew vessel's own z, x and y axes; Shift takes a
// tenth of a step; other keys and key-ups are left to the host.
TEST_F(CrewVesselTest, WalkingKeysMoveTheCrewVesselInItsOwnFrame) {
    Create("UMmu_Walker", "UMmu");
    ASSERT_TRUE(world->SetRotation("UMmu_Walker", MATRIX3{0, 0, 1, 0, 1, 0, -1, 0, 0}));
    struct Press {
        char key;
        unsigned mods;
        VECTOR3 local;  // expected step in its own frame
    };
    const Press presses[] = {
        {'W', hostsim::kModNone, {0, 0, 1}},    {'S', hostsim::kModNone, {0, 0, -1}},
        {'D', hostsim::kModNone, {1, 0, 0}},    {'A', hostsim::kModNone, {-1, 0, 0}},
        {'R', hostsim::kModNone, {0, 1, 0}},    {'F', hostsim::kModNone, {0, -1, 0}},
        {'W', hostsim::kModShift, {0, 0, 0.1}},
    };
    for (const Press& p : presses) {
        const VECTOR3 before = In("UMmu_Walker", "");
        const DWORD code = static_cast<DWORD>(hostsim::KeyCodeFromName(std::string(1, p.key)));
        EXPECT_EQ(KeyUp("UMmu_Walker", code, p.mods), 0);
        EXPECT_EQ(Key("UMmu_Walker", code, p.mods), 1) << p.key;
        const VECTOR3 after = In("UMmu_Walker", "");
        // Own frame -> global: x -> -z, z -> x with this rotation.
        EXPECT_NEAR(after.x - before.x, p.local.z, 1e-9) << p.key;
        EXPECT_NEAR(after.y - before.y, p.local.y, 1e-9) << p.key;
        EXPECT_NEAR(after.z - before.z, -p.local.x, 1e-9) << p.key;
    }
    EXPECT_EQ(Key("UMmu_Walker", OAPI_KEY_E), 0);
}

}  // namespace
