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
//   named as the boarding scan names them (the crew tag after the prefix "UMmu_", or the whole
//   name without it, split at its first hyphen into function and name), with the figures of its
//   identity point;
// - a transfer vessel (class beginning "UMmu", name beginning "UMmuT") that no transit line
//   names: one member in transit with the figures of its identity point, named by the transfer
//   handover file when its record carries those figures, else unknown ("?").
// A transit line holds its member while a vessel of the crew vessel class bears the name it
// gives, whatever figures that vessel carries (one loaded from a scenario carries its class's
// points only); of several lines naming one vessel, the first whose figures it carries, else the
// first. A member in flight to a ship of another library in the vessel that such a ship takes,
// while the transfer file holds another record, carries a problem of its own (kPeerRisk): only
// a careless ship of another library can lose them then.
//
// Printed form, one line per member (Line): "NAME aboard SHIP", "NAME outside VESSEL",
// "NAME in transit to SHIP" (SHIP the exact addressee; for a transfer vessel that no transit line
// names, the rest of its name after "UMmuT"). FiguresLine adds the vessel and the figures.
#pragma once

#include <map>
#include <set>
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
// Transit lines the Halvorns file in all, in host order: the module's table of members in
// flight (100 ships, 24 each); later ones are refused when a save is loaded.
constexpr int kTransitRecords = 2400;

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
        kPeerRisk,  // only a careless ship of another library can lose the member now
    };
    Kind kind = Kind::kTwice;
    std::string name;  // the member it is about ("?" for an unknown member)
    std::string text;  // a sentence that says what is wrong
};
// Names that appear more than once (each once), unknown members ("?") and members at a careless
// peer's mercy: empty for a world where every member is in exactly one place and safe.
std::vector<Problem> FindProblems(const std::vector<Entry>& entries);
// The names of FindProblems, each once, sorted.
std::vector<std::string> Problems(const std::vector<Entry>& entries);

// The census across the commands of a story (halvorn-sim's --census-check): a judge of who is
// where. Every member is in exactly one place, and a command moves a member only as the crew
// system can: from aboard a ship to outside (EVA) or in transit from it (transfer); from outside
// to aboard a ship (boarding); from in transit to aboard the addressee, the sender or a ship that
// kept the record since (arrival or bring-back), or on in transit in the same vessel (the record
// handed over). Identical members are matched copy by copy, so a lost copy and a clone never
// cancel out. Nothing else changes: no unknown member, no name found more often than before (the
// default crews of two new ships share their names), and no member stays in transit for more than
// kTransitChanceLimit scan chances. A scan chance: the crew system scans at most once per step and
// at most every kScanPeriod seconds of simulated time, so each step counts one chance when the
// simulated time since the last counted chance reaches kScanPeriod. Undelivered transfers end
// after 20 checks and, while the addressee waits with its door open, 20 s: the limit covers both.
class Check {
  public:
    static constexpr int kTransitChanceLimit = 120;
    static constexpr double kScanPeriod = 0.25;  // s of simulated time

    // What a command may do to the crew.
    enum class Change {
        kNone,      // move members only, as the crew system does
        kEnrolOne,  // also enrol one member (the step after an enrolment's last answer)
        kDelete,    // delete one vessel (After's vessel): exactly the members it held go
        kEdit,      // edit a file by hand: what changes is the edit's, named as its cause
        kAny,       // make vessels: anything (not compared)
        kReload,    // load or clear the world: anything, and counts in transit start anew
    };
    struct Verdict {
        std::vector<std::string> failures;  // one line each; empty when the check held
        std::vector<std::string> notes;     // what an edit changed, or a peer may still lose
        bool enrolled = false;              // kEnrolOne: a member was enrolled
    };

    // Takes the census before a command.
    void Before(hostsim::World& world);
    // One step the command ran, with the simulated time after it.
    void Stepped(double simTime);
    // Takes the census after the command and checks it against the one before. For kDelete,
    // vessel names the vessel deleted; for kEdit, it names the edit.
    Verdict After(hostsim::World& world, Change change, const std::string& vessel = "");
    // Scan chances counted so far.
    long Chances() const { return chances; }

  private:
    void Follow(const std::vector<Entry>& entries, bool restart);
    bool Moves(const Entry& b, const Entry& a) const;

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
    // The ships that have kept the record of the member in each transfer vessel, by its name.
    std::map<std::string, std::set<std::string>> keepers;
};

}  // namespace census
