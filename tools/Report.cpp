// The HTML report of the world, and the `report` command.
#include "tools/Report.h"

#include <string>
#include <vector>

#include "census/Census.h"
#include "tools/Draw.h"
#include "tools/Scene.h"
#include "tools/Script.h"

namespace hsim {

namespace {

// Matched exactly against a vessel's className: only these vessels get drawings and a roster,
// while the others still appear in the vessel table.
constexpr const char* kShipClass = "Halvorn";

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its entities
// on the page.
std::string Cell(const std::string& text) {
    return "<td>" + EscapeMarkup(text) + "</td>";
}

// Slots count from 0, in the order of s.roster. A negative selectedSlot means no selection is
// known: the caption says so, and no row can match it. With selectedSlot 1, the second row gets
// the class and the word "selected".
void RosterTable(std::string& html, const ShipScene& s) {
    html += "<table class=\"roster\" data-vessel=\"" + EscapeMarkup(s.name) + "\">\n";
    html += "<caption>Roster of " + EscapeMarkup(s.name) + ": " + std::to_string(s.roster.size()) +
            " aboard" + (s.selectedSlot < 0 ? ", selection not announced yet (keys 1 and 2)" : "") +
            "</caption>\n";
    html +=
        "<tr><th>slot</th><th>name</th><th>age</th><th>pulse</th><th>weight (kg)</th>"
        "<th>function</th><th>selected</th></tr>\n";
    for (std::size_t i = 0; i < s.roster.size(); ++i) {
        const RosterRow& r = s.roster[i];
        const bool selected = static_cast<int>(i) == s.selectedSlot;
        html += std::string("<tr") + (selected ? " class=\"selected\"" : "") + ">" +
                Cell(std::to_string(i)) + Cell(r.name) + Cell(std::to_string(r.age)) +
                Cell(std::to_string(r.pulse)) + Cell(std::to_string(r.weight)) + Cell(r.function) +
                Cell(selected ? "selected" : "") + "</tr>\n";
    }
    html += "</table>\n";
}

// The place of a member as the page's data names it, and as its "where" column says it.
const char* PlaceName(census::Place place) {
    switch (place) {
        case census::Place::kAboard:
            return "aboard";
        case census::Place::kOutside:
            return "outside";
        case census::Place::kInTransit:
            return "in-transit";
    }
    // Reached only by a value outside the three enumerators; the switch has no default, so a
    // compiler can warn when a new one is not handled.
    return "aboard";
}

// Worded to be read together with the next column, as in "outside in" followed by a vessel's name;
// PlaceName gives the fixed token for data-place instead.
const char* PlaceText(census::Place place) {
    switch (place) {
        case census::Place::kAboard:
            return "aboard";
        case census::Place::kOutside:
            return "outside in";
        case census::Place::kInTransit:
            return "in transit to";
    }
    return "aboard";
}

// The census marks a figure it does not know with kUnknownFigure, which must not be printed as if
// it were an age, pulse or weight.
std::string Figure(int figure) {
    return figure == census::kUnknownFigure ? "?" : std::to_string(figure);
}

// Where every crew member of the world is, from the crew census: aboard which ship (the
// Courier's crew too), outside in which crew vessel, or in flight to whom, by which transfer
// vessel and from which sender; then what the census finds wrong, if anything.
void CrewSection(std::string& html, hostsim::World& world) {
    // The counts, the rows and the problems below all come from this one result, so they agree
    // with each other.
    const std::vector<census::Entry> entries = census::Take(world);
    std::size_t counts[3] = {0, 0, 0};
    // The place serves as the array index, and the caption reads the counts by position: Place
    // must number aboard 0, outside 1 and in transit 2. A fourth enumerator needs a larger array.
    for (const census::Entry& e : entries) ++counts[static_cast<int>(e.place)];
    html += "<section class=\"list\"><h2>Crew</h2>\n<table id=\"crew\">\n<caption>" +
            std::to_string(entries.size()) + (entries.size() == 1 ? " member: " : " members: ") +
            std::to_string(counts[0]) + " aboard, " + std::to_string(counts[1]) + " outside, " +
            std::to_string(counts[2]) + " in transit</caption>\n";
    html +=
        "<tr><th>name</th><th>function</th><th>age</th><th>pulse</th><th>weight (kg)</th>"
        "<th>where</th><th>vessel or addressee</th><th>transfer vessel</th><th>sender</th></tr>\n";
    for (const census::Entry& e : entries) {
        // The transfer vessel and sender columns are filled only for a member in flight; for the
        // others they stay blank, whatever the entry holds.
        const bool inTransit = e.place == census::Place::kInTransit;
        html += std::string("<tr data-place=\"") + PlaceName(e.place) + "\">" + Cell(e.name) +
                Cell(e.function) + Cell(Figure(e.age)) + Cell(Figure(e.pulse)) +
                Cell(Figure(e.weight)) + Cell(PlaceText(e.place)) + Cell(e.where) +
                Cell(inTransit ? e.vessel : "") + Cell(inTransit ? e.sender : "") + "</tr>\n";
    }
    // The colspan equals the nine headings above and has to change with them.
    if (entries.empty()) html += "<tr><td colspan=\"9\">nobody</td></tr>\n";
    html += "</table>\n";
    const std::vector<census::Problem> problems = census::FindProblems(entries);
    // The list is left out altogether when there are no problems, so the presence of crew-problems
    // in the page tells that the census found some.
    if (!problems.empty()) {
        html += "<ul id=\"crew-problems\">\n";
        for (const census::Problem& p : problems) html += "<li>" + EscapeMarkup(p.text) + "</li>\n";
        html += "</ul>\n";
    }
    html += "</section>\n";
}

}  // namespace

// Builds the whole page in memory, in reading order: style, header, one section per ship, crew,
// vessels, sound log. Nothing is written to disk here; ReportCommand does that with the returned
// text.
std::string ReportPage(hostsim::World& world) {
    // The fixed heights hold only because vertical padding and margins are zero and overflow is
    // hidden, so a long name is clipped instead of pushing the drawings down. The line-height
    // values 40px and 32px repeat the two constants as literals and need changing with them.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<title>halvorn-sim report</title>\n<style>\n"
        "body{margin:0;background:#ffffff;color:#111111;font-family:sans-serif}\n"
        "header{height:" +
        std::to_string(kReportHeaderHeight) +
        "px;margin:0;padding:0 8px;overflow:hidden;line-height:40px;font-size:20px}\n"
        ".ship h2{height:" +
        std::to_string(kReportShipHeadingHeight) +
        "px;margin:0;padding:0 8px;overflow:hidden;line-height:32px;font-size:18px}\n"
        ".views{display:flex;flex-wrap:wrap;margin:0;padding:0}\n"
        ".views svg{flex:none;display:block}\n"
        "table{border-collapse:collapse;margin:8px}\n"
        "td,th{border:1px solid #999999;padding:2px 8px;text-align:left}\n"
        "tr.selected{background:#ffe0ff}\n"
        "section.list{margin:8px}\n"
        "pre{margin:8px}\n"
        "</style>\n</head>\n<body>\n";
    html += "<header>halvorn-sim report: " + std::to_string(world.VesselCount()) +
            " vessels, simulation time " + Num(world.SimTime()) + " s</header>\n";
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        // A null record is passed over, here and in the vessel table, so the loop index stays the
        // vessel's index in the world.
        if (v == nullptr || v->className != kShipClass) continue;
        ShipScene scene;
        // A ship whose scene cannot be gathered loses its section, but the rest of the page is
        // still made.
        if (!GatherScene(world, v->name, scene)) continue;
        html += "<section class=\"ship\" data-vessel=\"" + EscapeMarkup(v->name) + "\">\n";
        html += "<h2>" + EscapeMarkup(v->name) + "</h2>\n<div class=\"views\">\n";
        for (const View view : {View::kTop, View::kSide, View::kFront}) {
            // All drawings share one HTML document, so each gets its own prefix from vessel index
            // and view; those of vessel 2 start with "v2-". The index is used because it is unique
            // and needs no escaping.
            html += SvgDrawing(scene, view, false,
                               "v" + std::to_string(i) + "-" + ViewName(view) + "-");
        }
        html += "</div>\n";
        RosterTable(html, scene);
        html += "</section>\n";
    }
    CrewSection(html, world);
    html +=
        "<section class=\"list\"><h2>Vessels</h2>\n<table id=\"vessels\">\n"
        "<tr><th>index</th><th>name</th><th>class</th><th>position (m, global)</th>"
        "<th>focus</th></tr>\n";
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        if (v == nullptr) continue;
        // Focus is compared by record, not by name, so two vessels of the same name are not both
        // marked.
        html += "<tr>" + Cell(std::to_string(i)) + Cell(v->name) + Cell(v->className) +
                Cell(Num(v->pos.x) + " " + Num(v->pos.y) + " " + Num(v->pos.z)) +
                Cell(world.Focus() == v ? "focus" : "") + "</tr>\n";
    }
    html += "</table></section>\n";
    html += "<section class=\"list\"><h2>Sound log</h2>\n<pre id=\"sounds\">";
    const std::vector<std::string> sounds = world.SoundLog();
    if (sounds.empty()) html += "(nothing logged)";
    // Inside pre the newline alone separates the entries.
    for (const std::string& line : sounds) html += EscapeMarkup(line) + "\n";
    html += "</pre></section>\n</body>\n</html>\n";
    return html;
}

// Every failure is thrown as a CommandError, and `out` gets its line only after the write
// succeeded. The checks on the arguments come first, so a mistyped command does not build a page.
void ReportCommand(hostsim::World& world, const std::vector<std::string>& args,
                   std::vector<std::string>& out) {
    const char* usage = " (usage: report FILE.html)";
    if (args.empty()) throw CommandError(std::string("missing argument FILE") + usage);
    if (args.size() > 1)
        throw CommandError("too many arguments from " + QuoteWord(args[1]) + usage);
    if (args[0].empty()) throw CommandError("cannot write " + QuoteWord(args[0]));
    CheckOutputPath(args[0]);
    const std::string path = OutputPath(args[0]);
    // The page is complete before WriteOutput starts, so an exception while building it comes
    // before any writing. The message names the path from OutputPath, which may differ from the
    // word typed.
    if (!WriteOutput(path, ReportPage(world)))
        throw CommandError("cannot write " + QuoteWord(path));
    out.push_back("wrote " + path);
}

}  // namespace hsim
