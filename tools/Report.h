// One self-contained HTML page of the world: for each Halvorn its three views and its roster,
// then where every crew member is (the crew census), the list of vessels and the sound add-on's
// log. The page loads nothing from elsewhere.
#pragma once

#include <string>
#include <vector>

#include "hostsim/World.h"

namespace hsim {

// Layout of the page, px, fixed so that a drawing's place on the screen is known: the page's
// header, then per ship its heading and its three drawings (top, side, front) in a row that
// wraps where the window is narrower, so that the page never scrolls sideways.
constexpr int kReportHeaderHeight = 40;
constexpr int kReportShipHeadingHeight = 32;

std::string ReportPage(hostsim::World& world);

// `report FILE.html`: args are the words after the command's name. Prints "wrote PATH".
void ReportCommand(hostsim::World& world, const std::vector<std::string>& args,
                   std::vector<std::string>& out);

}  // namespace hsim
