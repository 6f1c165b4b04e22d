// The Courier, the crew ship that follows only the crew add-on's conventions: the crew lines it
// reads and writes, its presence point, and what its E key makes of the presence points of the
// ship docked at its port 0.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "host/CrewAddOn.h"
#include "tests/support/HostFixture.h"

namespace {

constexpr double kDryMass = 18000.0;  // kg, a Courier without crew
constexpr int kSeats = 8;

std::string CourierScenario(const std::string& name, const std::vector<std::string>& lines) {
    std::ostringstream s;
    s << "BEGIN_SHIPS\n" << name << ":Courier\n";
    for (const std::string& line : lines) s << "  " << line << "\n";
    s << "END\nEND_SHIPS\n";
    return s.str();
}

class CourierTest : public testsupport::HostFixture {
  protected:
    // A dockable class without a crew system of its own (the crew vessel module makes it), for
    // presence points that a test sets by hand.
    void PrepareRoot(testsupport::TempRoot& folder) override {
        ASSERT_TRUE(testsupport::WriteDockableClass(folder, "Dock", "0 0 0 0 0 -1 0 1 0"));
    }

    std::vector<std::string> CrewLines(const std::string& name) {
        std::vector<std::string> crew;
        for (const std::string& line : SavedLines(name)) {
            if (line.compare(0, 9, "UMMUCREW ") == 0) crew.push_back(line);
        }
        return crew;
    }

    // Loads one Courier block into an empty world and returns the crew lines it then saves.
    std::vector<std::string> LoadedCrew(const std::vector<std::string>& lines) {
        world->Clear();
        EXPECT_EQ(world->LoadScenarioText(CourierScenario("Loaded", lines)), 1);
        return CrewLines("Loaded");
    }

    // The vectors of the vessel's one presence point; fails the test when it has not exactly one.
    const hostsim::AttachmentRecord* Presence(const std::string& name) {
        const hostsim::VesselRecord* v = Record(name);
        if (v == nullptr) return nullptr;
        const hostsim::AttachmentRecord* found = nullptr;
        int count = 0;
        for (const auto& p : v->childPoints) {
            if (p->id == crewaddon::kPresencePointId) {
                found = p.get();
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << name;
        return found;
    }

    double FreeSeats(const std::string& name) {
        const hostsim::AttachmentRecord* p = Presence(name);
        return p != nullptr ? p->rot.z : -1.0;
    }
};

TEST_F(CourierTest, NewCourierCarriesItsDefaultCrewAndPublishesItsAirlock) {
    Create("C", "Courier");
    EXPECT_EQ(CrewLines("C"), (std::vector<std::string>{"UMMUCREW Pilo-Mira_Kestane-34-68-61",
                                                        "UMMUCREW Eng-Tomas_Orrel-45-72-80"}));
    EXPECT_EQ(Vessel("C")->GetEmptyMass(), kDryMass + 61.0 + 80.0);
    const hostsim::AttachmentRecord* p = Presence("C");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->toParent);
    EXPECT_FALSE(p->loose);
    // The airlock box (x, y, z bounds), the open door, the second figure and the free seats.
    const double box[6] = {p->pos.x, p->pos.y, p->pos.z, p->dir.x, p->dir.y, p->dir.z};
    const double expectedBox[6] = {-1.5, 1.5, -1.5, 1.5, 10.0, 14.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expectedBox[i]) << i;
    EXPECT_EQ(p->rot.x, 1.0);
    EXPECT_EQ(p->rot.y, 1000.0);
    EXPECT_EQ(p->rot.z, 6.0);
}

TEST_F(CourierTest, CrewLinesAreReadAsEveryShipOfTheAddOnReadsThem) {
    struct Case {
        const char* line;
        const char* savedAs;  // "" when the line is refused
        double weight;        // kg of the member read
    };
    const std::string longValue = "UMMUCREW -" + std::string(490, 'A') + "-30-70-70";
    const Case cases[] = {
        {"UMMUCREW Capt-Oren_Thale-41-65-74", "UMMUCREW Capt-Oren_Thale-41-65-74", 74},
        {"ummucrew -Ensign_Vasko-27-67-55", "UMMUCREW -Ensign_Vasko-27-67-55", 55},
        {"UMMUCREW\t  Doc-Ann-30-70-70 and more", "UMMUCREW Doc-Ann-30-70-70", 70},
        {"UMMUCREW Pilot-Oren_Thale-41-65-74", "UMMUCREW Pilo-Oren_Thale-41-65-74", 74},
        {"UMMUCREW Capt-Oren_Thale-41abc-65-74", "UMMUCREW Capt-Oren_Thale-41-65-74", 74},
        {"UMMUCREW -Abcdefghijklmnopqrstuvwxyz_Long-30-70-70",
         "UMMUCREW -Abcdefghijklmnopqrstuvwxy-30-70-70", 70},
        {"UMMUCREW Sec-O'Brien.Jr-30-70-70", "UMMUCREW Sec-O_Brien_Jr-30-70-70", 70},
        {"UMMUCREW Doc-Zo\xc3\xab-30-70-70", "UMMUCREW Doc-Zo__-30-70-70", 70},
        {"UMMUCREW Doc-Ann-1-1-5", "UMMUCREW Doc-Ann-1-1-5", 5},
        {"UMMUCREW Doc-Ann-140-180-300", "UMMUCREW Doc-Ann-140-180-300", 300},
        {"UMMUCREW CaptOrenThale", "", 0},
        {"UMMUCREW Capt--41-65-74", "", 0},
        {"UMMUCREW Doc-Ann-0-70-70", "", 0},
        {"UMMUCREW Doc-Ann-141-70-70", "", 0},
        {"UMMUCREW Doc-Ann-30-0-70", "", 0},
        {"UMMUCREW Doc-Ann-30-181-70", "", 0},
        {"UMMUCREW Doc-Ann-30-70-4", "", 0},
        {"UMMUCREW Doc-Ann-30-70-301", "", 0},
        {"UMMUCREW Doc-Ann-30-70", "", 0},
        {"UMMUCREW Doc-Ann-99999999999-70-70", "", 0},
        {"UMMUCREW Doc-Ann-nan-70-70", "", 0},
        {"UMMUCREW", "", 0},
        {"UMMUCRE Doc-Ann-30-70-70", "", 0},
        {longValue.c_str(), "", 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> crew = LoadedCrew({"STATUS Orbiting Earth", c.line});
        if (c.savedAs[0] == '\0') {
            EXPECT_TRUE(crew.empty()) << c.line;
            EXPECT_EQ(FreeSeats("Loaded"), kSeats) << c.line;
        } else {
            EXPECT_EQ(crew, std::vector<std::string>{c.savedAs}) << c.line;
            EXPECT_EQ(FreeSeats("Loaded"), kSeats - 1) << c.line;
        }
        EXPECT_EQ(Vessel("Loaded")->GetEmptyMass(), kDryMass + c.weight) << c.line;
    }
}

TEST_F(CourierTest, ScenarioBlockReplacesTheDefaultCrewWithAtMostEightMembers) {
    // A block without crew lines leaves nobody aboard; the point's second figure drops to 0.
    EXPECT_TRUE(LoadedCrew({"STATUS Orbiting Earth"}).empty());
    const hostsim::AttachmentRecord* p = Presence("Loaded");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rot.y, 0.0);
    EXPECT_EQ(p->rot.z, kSeats);
    // Nine valid lines: the ninth finds every seat taken.
    std::vector<std::string> lines = {"STATUS Orbiting Earth"};
    std::vector<std::string> expected;
    for (int i = 0; i < kSeats + 1; ++i) {
        lines.push_back("UMMUCREW -Crew_" + std::to_string(i) + "-30-70-70");
        if (i < kSeats) expected.push_back(lines.back());
    }
    EXPECT_EQ(LoadedCrew(lines), expected);
    EXPECT_EQ(FreeSeats("Loaded"), 0.0);
    EXPECT_EQ(Vessel("Loaded")->GetEmptyMass(), kDryMass + kSeats * 70.0);
}

// E reads the presence points of the ship docked at port 0: the free seats of the first, the
// box of the first open one. Refused, the member stays aboard and nothing is left behind.
TEST_F(CourierTest, SendReadsTheDockedShipsPresencePoints) {
    struct Point {
        double door, freeSeats, zMin;  // zMin places the box: its centre is zMin + 1
    };
    struct Case {
        const char* what;
        std::vector<Point> points;
        const char* hud;
        double centreZ;  // the transfer vessel's z in the docked ship's frame, when one is made
    };
    const Case cases[] = {
        {"no point", {}, "Courier: Dock takes no crew", 0},
        {"negative seats", {{1, -1, 0}}, "Courier: Dock takes no crew", 0},
        {"seats not a number", {{1, std::nan(""), 0}}, "Courier: Dock takes no crew", 0},
        {"full", {{1, 0.9, 0}}, "Courier: Dock has no free seat", 0},
        {"full and closed", {{0, 0, 0}}, "Courier: Dock has no free seat", 0},
        {"closed", {{0, 3, 0}}, "Courier: the airlock of Dock is closed", 0},
        {"open", {{1, 2.9, 4}}, "Courier: Mira Kestane sent to Dock", 5},
        {"first closed, second open",
         {{0, 3, 4}, {1, 0, 20}},
         "Courier: Mira Kestane sent to Dock",
         21},
    };
    for (const Case& c : cases) {
        world->Clear();
        Create("C", "Courier");
        Create("Dock", "Dock", VECTOR3{0, 0, 100});
        for (const Point& p : c.points) {
            (void)Vessel("Dock")->CreateAttachment(
                false, VECTOR3{-1, 1, -1}, VECTOR3{1, p.zMin, p.zMin + 2},
                VECTOR3{p.door, 0, p.freeSeats}, crewaddon::kPresencePointId, false);
        }
        ASSERT_TRUE(world->Dock("C", 0, "Dock", 0)) << c.what;
        EXPECT_EQ(Key("C", OAPI_KEY_E), 1) << c.what;
        EXPECT_EQ(HudLine("C"), c.hud) << c.what;
        const bool sent = c.centreZ != 0;
        EXPECT_EQ(CrewLines("C").size(), sent ? 1u : 2u) << c.what;
        EXPECT_EQ(world->FileExists(crewaddon::kTransferHandoverFile), sent) << c.what;
        const VESSEL* t = Vessel("UMmuTDock");
        ASSERT_EQ(t != nullptr, sent) << c.what;
        if (!sent) continue;
        VECTOR3 g = {}, local = {};
        t->GetGlobalPos(g);
        Vessel("Dock")->Global2Local(g, local);
        EXPECT_NEAR(local.x, 0.0, 1e-9) << c.what;
        EXPECT_NEAR(local.y, 0.0, 1e-9) << c.what;
        EXPECT_NEAR(local.z, c.centreZ, 1e-9) << c.what;
        EXPECT_TRUE(root.Remove("Config/UMmutmpT.cfg")) << c.what;
    }
}

}  // namespace
