// The crew census: who every crew member of a stand-in host World is and where they are,
// computed only from what the host can see, so that tests, fuzz targets and halvorn-sim can
// check after any action that nobody is lost, cloned or changed.
//
// Each entry identifies its member (name, function, age, pulse, weight) and their place.
// Sources, in host vessel order:
// - a vessel whose class does not begin with "UMmu" (a ship): its save, run into memory, gives
//   one member aboard per crew line and one member in transit per transit line
//   ("HALVORN_TRANSIT TRANSFER_VESSEL CREW_VALUE ADDRESSEE": a member it has sent and nobody
//   has taken in yet). Only lines that the Halvorn's scenario reader would take when the save
//   is loaded count: what a ship will hold, not lines it will refuse (see Take);
// - a crew vessel (class beginning "UMmu", name not beginning "UMmuT"): one member outside,
//   named as the boarding scan names them (the crew tag after the five-character prefix, split
//   at its first hyphen into function and name), with the figures of its identity point;
// - a transfer vessel (class beginning "UMmu", name beginning "UMmuT") that no transit line
//   names: one member in transit with the figures of its identity point, named by the transfer
//   handover file when its record carries those figures, else unknown ("?").
// A transit line whose transfer vessel exists is checked against it: when the vessel's
// identity figures are not the line's, the entry carries a problem.
//
// Printed form, one line per member (Line): "NAME aboard SHIP", "NAME outside VESSEL",
// "NAME in transit to SHIP" (SHIP the exact addressee; for a transfer vessel that no transit line
// names, the rest of its name after "UMmuT"). FiguresLine adds the vessel and the figures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hostsim/World.h"

namespace census {

enum class Place { kAboard, kOutside, kInTransit };

// A figure that cannot be read (not a number, or outside the range every member's figure lies
// in): a value no member holds, so that it never matches a member's own figure.
constexpr int kUnknownFigure = -1;

// Who a member is: what a roster stores of them.
struct Member {
    std::string name;             // at most 25 characters; "?" when unknown
    std::string function;         // at most 4 characters, "" for none; "?" when unknown
    int age = kUnknownFigure;     // years, 1..140
    int pulse = kUnknownFigure;   // 1..180
    int weight = kUnknownFigure;  // kg, 5..300
};
bool operator==(const Member& a, const Member& b);
bool operator!=(const Member& a, const Member& b);
bool operator<(const Member& a, const Member& b);
// "NAME (FUNCTION, AGE, PULSE, WEIGHT)", "-" for no function, "?" for what is unknown.
std::string Describe(const Member& m);

struct Entry {
    std::string name;  // the member's name as a roster stores it; "?" when unknown
    Place place = Place::kAboard;
    std::string where;     // aboard: the ship; outside: the crew vessel; in transit: the addressee
    std::string vessel;    // the vessel that holds the member: ship, crew vessel or transfer vessel
    std::string sender;    // in transit: the ship whose transit line names the member, else ""
    std::string function;  // "" for none; "?" when unknown
    int age = kUnknownFigure;
    int pulse = kUnknownFigure;
    int weight = kUnknownFigure;  // kg
    std::string problem;          // what is wrong with this entry's records, "" when nothing
};
Member Identity(const Entry& e);

// The Halvorn's seats: crew lines beyond them are refused when a save is loaded.
constexpr int kShipSeats = 100;
// Transit lines a ship files; later ones are refused when a save is loaded.
constexpr int kTransitLinesPerShip = 24;

// Every crew member in the world. Runs each ship's save callback into memory (as the host's
// scenario save does), so call it between actions, not from inside a callback.
std::vector<Entry> Take(hostsim::World& world);

// "NAME aboard SHIP" / "NAME outside VESSEL" / "NAME in transit to SHIP".
std::string Line(const Entry& entry);
// Take, one Line each, in census order.
std::vector<std::string> Lines(hostsim::World& world);
// Line, then the vessel that carries a member in transit, then the figures:
// "NAME aboard SHIP: function F, age A, pulse P, weight W" and
// "NAME in transit to SHIP by VESSEL: function F, ...". "-" for no function, "?" for unknown.
std::string FiguresLine(const Entry& entry);

// A crew value "function-name-age-pulse-weight" cut into its pieces as the Halvorn's crew line
// reader cuts it: the function before the first hyphen (at most 4 characters, control
// characters as underscores), the name between the first and the second (at most 25
// characters, underscores as blanks, every character other than an ASCII letter or digit a
// blank), and the leading integer of the piece after the second, third and fourth hyphen.
// The figures' ranges are not checked.
struct CrewValue {
    std::string function;
    std::string name;  // empty when the value has no hyphen
    int age = 0, pulse = 0, weight = 0;
};
// The pieces of value (the first word after "UMMUCREW"); false when a piece is missing (the
// pieces found are set all the same).
bool ParseCrewValue(const std::string& value, CrewValue& out);
// Whether the crew line reader takes the value: every piece there, a name, and the figures
// within age 1..140, pulse 1..180, weight 5..300.
bool AcceptedCrewValue(const std::string& value, CrewValue& out);

// The member a crew vessel's name carries, as the module's boarding scan names them: the crew tag
// after the five-character prefix ("UMmu_", "UMmuT"), at most 32 characters, split at its first
// hyphen into function and name (without a hyphen the tag is the name), underscores as blanks,
// every character other than an ASCII letter or digit a blank, at most 25 characters.
std::string MemberOfCrewVessel(const std::string& vesselName);
// The function the same name carries: the tag before its first hyphen, at most 4 characters,
// blanks and control characters as underscores; "" without a hyphen.
std::string FunctionOfCrewVessel(const std::string& vesselName);

// What is wrong with a census, one item each.
struct Problem {
    enum class Kind {
        kTwice,     // a name found more than once
        kUnknown,   // a member in transit whom nothing names
        kDisagree,  // a transit line and its transfer vessel disagree
    };
    Kind kind = Kind::kTwice;
    std::string name;  // the member it is about ("?" for an unknown member)
    std::string text;  // a sentence that says what is wrong
};
// Names that appear more than once (each once), unknown members ("?") and entries whose
// records disagree: empty for a world where every member is in exactly one place.
std::vector<Problem> FindProblems(const std::vector<Entry>& entries);
// The names of FindProblems, each once, sorted.
std::vector<std::string> Problems(const std::vector<Entry>& entries);

// The census across the commands of a story (halvorn-sim's --census-check): a command that
// may move members must leave the same members with the same figures, no unknown member, no
// transit line that its transfer vessel contradicts, and no name found more often than before
// (the default crews of two new ships share their names); and no member stays in transit for
// more than kTransitChanceLimit scan chances. A scan chance: the
// crew system scans at most once per step and at most every kScanPeriod seconds of simulated
// time, so each step counts one chance when the simulated time since the last counted chance
// reaches kScanPeriod. A member in transit is followed by identity from command to command.
class Check {
  public:
    static constexpr int kTransitChanceLimit = 60;
    static constexpr double kScanPeriod = 0.25;  // s of simulated time

    // What a command may do to the crew.
    enum class Change {
        kNone,      // move members only: the same members, the same figures
        kEnrolOne,  // also enrol one member (the step after an enrolment's last answer)
        kAny,       // make or delete vessels: anything (not compared)
        kReload,    // load or clear the world: anything, and counts in transit start anew
    };
    struct Verdict {
        std::vector<std::string> failures;  // one line each; empty when the check held
        bool enrolled = false;              // kEnrolOne: a member was enrolled
    };

    // Takes the census before a command.
    void Before(hostsim::World& world);
    // One step the command ran, with the simulated time after it.
    void Stepped(double simTime);
    // Takes the census after the command and checks it against the one before.
    Verdict After(hostsim::World& world, Change change);
    // Scan chances counted so far.
    long Chances() const { return chances; }

  private:
    void Follow(const std::vector<Entry>& entries, bool restart);

    std::vector<Entry> before;
    bool started = false;
    double lastChance = 0.0;  // simulated time of the last counted chance, s
    long chances = 0;
    // Members in transit, by identity: the chance count when each was first seen in transit
    // (one count per copy), and the addressee they were last seen on the way to.
    struct InTransit {
        std::vector<long> since;
        std::string where;
    };
    std::map<Member, InTransit> inTransit;
};

}  // namespace census
