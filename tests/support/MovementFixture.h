// A fixture for the crew movement tests: the crew fixture plus readers for crew vessels,
// transfer vessels and the handover files, and a census of where every member is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "census/Census.h"
#include "host/HandoverRecord.h"
#include "host/Text.h"
#include "tests/support/CrewFixture.h"

namespace testsupport {

// Airlock 0 of a Halvorn: its box and EVA position in the ship's frame, metres.
constexpr double kBox0[6] = {79, 83, -66, -62, 1228, 1232};
constexpr VECTOR3 kEva0 = {81, -64, 1231};
constexpr VECTOR3 kCentre0 = {81, -64, 1230};

constexpr const char* kEvaFile = "Config/UMmutmp.cfg";
constexpr const char* kTransferFile = "Config/UMmutmpT.cfg";

// A handover record as its 104 bytes give it.
struct HandoverView {
    bool present = false;
    std::size_t size = 0;
    std::string crewVesselName;
    std::string meshName;
    std::int32_t age = 0, pulse = 0, evaParameter = 0, weight = 0, reserved1 = 0, reserved2 = 0;
};

// A record text up to its terminator, or all 40 bytes when it has none.
inline std::string FieldText(const char (&field)[crewaddon::kHandoverTextBytes]) {
    return std::string(field, text::BoundedLength(field, sizeof field));
}

// A member as a crew line "UMMUCREW function-name-age-pulse-weight" gives it.
inline census::CrewValue ParseCrewLine(const std::string& line) {
    census::CrewValue m;
    const std::size_t blank = line.find(' ');
    (void)census::ParseCrewValue(blank == std::string::npos ? "" : line.substr(blank + 1), m);
    return m;  // the pieces found; a line without them gives an empty member
}

// The 104 bytes of a handover record for a crew vessel name and its identity figures.
inline std::string HandoverBytes(const std::string& crewVesselName, int age, int pulse,
                                 int weight) {
    crewaddon::HandoverFields f = {};
    text::Copy(f.crewVesselName, crewVesselName.c_str());
    f.age = age;
    f.pulse = pulse;
    f.evaParameter = 100;
    f.weight = weight;
    unsigned char bytes[crewaddon::kHandoverRecordBytes];
    crewaddon::EncodeHandover(f, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class MovementFixture : public CrewFixture {
  protected:
    HandoverView Handover(const std::string& path) const {
        HandoverView h;
        if (!root.Exists(path)) return h;
        const std::string bytes = root.Read(path);
        h.present = true;
        h.size = bytes.size();
        crewaddon::HandoverFields f;
        if (!crewaddon::DecodeHandover(bytes.data(), bytes.size(), f)) return h;
        h.crewVesselName = FieldText(f.crewVesselName);
        h.meshName = FieldText(f.meshName);
        h.age = f.age;
        h.pulse = f.pulse;
        h.evaParameter = f.evaParameter;
        h.weight = f.weight;
        h.reserved1 = f.reserved1;
        h.reserved2 = f.reserved2;
        return h;
    }

    // Names of the vessels of the crew vessel class, in host order.
    std::vector<std::string> CrewVessels() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < world->VesselCount(); ++i) {
            const hostsim::VesselRecord* v = world->VesselAt(i);
            if (v != nullptr && v->className == "UMmu") names.push_back(v->name);
        }
        return names;
    }

    // How often a crew line is aboard the ships of the given names that are there.
    int TimesAboard(const std::string& line, const std::vector<std::string>& ships) {
        int n = 0;
        for (const std::string& ship : ships) {
            if (Record(ship) == nullptr) continue;
            for (const std::string& l : CrewLines(ship)) n += l == line ? 1 : 0;
        }
        return n;
    }

    // The names aboard a ship, from its crew lines.
    std::vector<std::string> Aboard(const std::string& ship) {
        std::vector<std::string> names;
        for (const std::string& line : CrewLines(ship)) names.push_back(ParseCrewLine(line).name);
        return names;
    }

    // Where a vessel is in another vessel's frame.
    VECTOR3 In(const std::string& name, const std::string& frame) const {
        VECTOR3 p = {0, 0, 0};
        EXPECT_TRUE(world->Where(name, p, frame)) << name;
        return p;
    }

    void PlaceIn(const std::string& name, const VECTOR3& p, const std::string& frame) {
        ASSERT_TRUE(world->Place(name, p, frame)) << name;
    }

    // The last point to a parent of a vessel (the identity point of a crew vessel).
    const hostsim::AttachmentRecord* LastParentPoint(const std::string& name) const {
        const hostsim::VesselRecord* v = Record(name);
        if (v == nullptr || v->parentPoints.empty()) return nullptr;
        return v->parentPoints.back().get();
    }

    // Checks that a crew or transfer vessel carries the identity point "U-Mm" with the
    // member's figures as the last of its points to a parent.
    void ExpectIdentityPoint(const std::string& vessel, double age, double pulse,
                             double weight) const {
        const hostsim::AttachmentRecord* id = LastParentPoint(vessel);
        ASSERT_NE(id, nullptr) << vessel;
        EXPECT_EQ(id->id, "U-Mm") << vessel;
        EXPECT_EQ(id->pos.x, age) << vessel;
        EXPECT_EQ(id->pos.y, pulse) << vessel;
        EXPECT_EQ(id->pos.z, weight) << vessel;
    }

    // Every member's whereabouts, from the crew census: the ship for members aboard,
    // "outside VESSEL" for crew vessels, "transit VESSEL" for members in flight. Ships not
    // listed are left out (all are counted when the list is empty).
    std::map<std::string, std::vector<std::string>> Census(const std::vector<std::string>& ships) {
        std::map<std::string, std::vector<std::string>> where;
        for (const census::Entry& e : census::Take(*world)) {
            switch (e.place) {
                case census::Place::kAboard:
                    if (ships.empty() ||
                        std::find(ships.begin(), ships.end(), e.where) != ships.end()) {
                        where[e.name].push_back(e.where);
                    }
                    break;
                case census::Place::kOutside:
                    where[e.name].push_back("outside " + e.vessel);
                    break;
                case census::Place::kInTransit:
                    where[e.name].push_back("transit " + e.vessel);
                    break;
            }
        }
        return where;
    }

    // Loads ships from one scenario text of blocks "NAME" with their crew lines.
    void LoadShips(const std::vector<std::pair<std::string, std::vector<std::string>>>& ships) {
        std::ostringstream s;
        s << "BEGIN_SHIPS\n";
        for (const auto& ship : ships) {
            s << ship.first << ":Halvorn\n  STATUS Orbiting Earth\n";
            for (const std::string& line : ship.second) s << "  " << line << "\n";
            s << "END\n";
        }
        s << "END_SHIPS\n";
        ASSERT_EQ(LoadText(s.str()), static_cast<int>(ships.size()));
    }
};

}  // namespace testsupport
