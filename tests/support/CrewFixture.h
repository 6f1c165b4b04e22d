// A fixture for the crew system's tests: the host fixture plus readers for what a vessel's
// crew shows to the outside (its crew lines, its presence point, its empty mass) and drivers
// for the ways members come aboard (scenario crew lines, the enrolment dialog).
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace testsupport {

// The presence point as other vessels read it.
struct PresenceView {
    bool present = false;
    int count = 0;       // "UMmu" points for children on the vessel
    double box[6] = {};  // x min, x max, y min, y max, z min, z max
    double door = 0.0;
    double secondFigure = 0.0;
    double freeSeats = 0.0;
};

// The default crew of a new Halvorn as its crew lines.
inline std::vector<std::string> DefaultCrewLines() {
    return {"UMMUCREW Capt-Oren_Thale-41-65-74", "UMMUCREW -Ensign_Vasko-27-67-55",
            "UMMUCREW Doc-Doctor_Lissen-36-70-45", "UMMUCREW -Lieutenant_Dorran-39-70-45"};
}

// Seats of a Halvorn: a ship with this many members aboard is full.
constexpr int kShipSeats = 100;

// Crew lines of count members "Crew N" (N from 0) without a function, aged 30, pulse 70,
// 70 kg: by default a full ship.
inline std::vector<std::string> CrewOfCount(int count = kShipSeats) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back("UMMUCREW -Crew_" + std::to_string(i) + "-30-70-70");
    }
    return lines;
}

// A scenario holding one Halvorn block with the given lines.
inline std::string ShipScenario(const std::string& name, const std::vector<std::string>& lines) {
    std::ostringstream s;
    s << "BEGIN_SHIPS\n" << name << ":Halvorn\n";
    for (const std::string& line : lines) s << "  " << line << "\n";
    s << "END\nEND_SHIPS\n";
    return s.str();
}

class CrewFixture : public HostFixture {
  protected:
    // The vessel's crew lines as its save writes them.
    std::vector<std::string> CrewLines(const std::string& name) {
        std::vector<std::string> crew;
        for (const std::string& line : SavedLines(name)) {
            if (line.compare(0, 9, "UMMUCREW ") == 0) crew.push_back(line);
        }
        return crew;
    }

    PresenceView Presence(const std::string& name) const {
        PresenceView view;
        const hostsim::VesselRecord* v = Record(name);
        if (v == nullptr) return view;
        for (const auto& point : v->childPoints) {
            if (point->id != "UMmu") continue;
            if (++view.count > 1) continue;
            view.present = true;
            const double box[6] = {point->pos.x, point->pos.y, point->pos.z,
                                   point->dir.x, point->dir.y, point->dir.z};
            for (int i = 0; i < 6; ++i) view.box[i] = box[i];
            view.door = point->rot.x;
            view.secondFigure = point->rot.y;
            view.freeSeats = point->rot.z;
        }
        return view;
    }

    double EmptyMass(const std::string& name) const {
        double mass = std::nan("");
        if (world) (void)world->EmptyMass(name, mass);
        return mass;
    }

    // Loads a scenario text into the world; returns the number of vessels created.
    int LoadText(const std::string& text) { return world->LoadScenarioText(text); }

    // Enrols a member through the M key and its three input boxes.
    void Enrol(const std::string& vessel, const std::string& memberName, const std::string& age,
               const std::string& function) {
        ASSERT_EQ(Key(vessel, OAPI_KEY_M), 1);
        const std::string answers[3] = {memberName, age, function};
        for (const std::string& answer : answers) {
            Step();
            ASSERT_TRUE(world->BoxOpen());
            ASSERT_EQ(world->AnswerBox(answer), hostsim::BoxAnswer::kAccepted) << answer;
        }
        Step();
    }

    // Saves the whole world, starts a fresh world (the modules loaded anew) and loads it back.
    void SaveAndReload() {
        const std::string text = world->ScenarioText();
        RestartWorld();
        ASSERT_GE(LoadText(text), 1) << text;
    }
};

}  // namespace testsupport
