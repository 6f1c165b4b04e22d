// The crew census: where every crew member of a stand-in host World is, computed only from
// what the host can see, so that tests, fuzz targets and halvorn-sim can check after any action
// that nobody is lost or cloned.
//
// Sources, in host vessel order:
// - a vessel whose class does not begin with "UMmu" (a ship): its save, run into memory, gives
//   one member aboard per "UMMUCREW" line and one member in transit per "HALVORN_TRANSIT" line
//   (a member it has sent and nobody has taken in yet);
// - a crew vessel (class beginning "UMmu", name not beginning "UMmuT"): one member outside,
//   named as the boarding scan would name them (the name after the first five characters and
//   the function, underscores as blanks);
// - a transfer vessel (class beginning "UMmu", name beginning "UMmuT") that no transit line
//   names: one member in transit, named by the transfer handover file when its record carries
//   the figures of the vessel's identity point, else unknown ("?").
//
// Printed form, one line per member (Line): "NAME aboard SHIP", "NAME outside VESSEL",
// "NAME in transit to SHIP" (SHIP the exact addressee; for a transfer vessel that no transit line
// names, the rest of its name after "UMmuT").
#pragma once

#include <string>
#include <vector>

#include "hostsim/World.h"

namespace census {

enum class Place { kAboard, kOutside, kInTransit };

struct Entry {
    std::string name;  // the member's name as a roster stores it; "?" when unknown
    Place place = Place::kAboard;
    std::string where;   // aboard: the ship; outside: the crew vessel; in transit: the addressee
    std::string vessel;  // the vessel that holds the member: ship, crew vessel or transfer vessel
    std::string sender;  // in transit: the ship whose transit line names the member, else ""
};

// Every crew member in the world. Runs each ship's save callback into memory (as the host's
// scenario save does), so call it between actions, not from inside a callback.
std::vector<Entry> Take(hostsim::World& world);

// "NAME aboard SHIP" / "NAME outside VESSEL" / "NAME in transit to SHIP".
std::string Line(const Entry& entry);
// Take, one Line each, in census order.
std::vector<std::string> Lines(hostsim::World& world);

// A crew value "function-name-age-pulse-weight" cut into its pieces as the module's crew line
// reader cuts it: the function before the first hyphen (at most 4 characters), the name between
// the first and the second (at most 25 characters, underscores as blanks, every character other
// than an ASCII letter or digit a blank), and the leading integer of the piece after the second,
// third and fourth hyphen. The figures' ranges are not checked.
struct CrewValue {
    std::string function;
    std::string name;  // empty when the value has no hyphen
    int age = 0, pulse = 0, weight = 0;
};
// The pieces of value (the first word after "UMMUCREW"); false when a piece is missing (the
// pieces found are set all the same).
bool ParseCrewValue(const std::string& value, CrewValue& out);

// The member a crew vessel's name carries, as the module's boarding scan names them: the crew tag
// after the five-character prefix ("UMmu_", "UMmuT"), at most 32 characters, split at its first
// hyphen into function and name (without a hyphen the tag is the name), underscores as blanks,
// every character other than an ASCII letter or digit a blank, at most 25 characters.
std::string MemberOfCrewVessel(const std::string& vesselName);

// Names that appear more than once (each once, sorted), and "?" when a member in transit is
// unknown: empty for a world where every member is in exactly one place.
std::vector<std::string> Problems(const std::vector<Entry>& entries);

}  // namespace census
