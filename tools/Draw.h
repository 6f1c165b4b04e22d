// Pictures of a vessel: an SVG drawing of its scene (Scene.h) seen from the top, the side or
// the front, and halvorn-sim's `draw` command that writes one.
#pragma once

#include <string>
#include <vector>

#include "hostsim/World.h"
#include "tools/Scene.h"

namespace hsim {

// top: z to the right, x up; side: z to the right, y up; front: x to the right, y up.
enum class View { kTop, kSide, kFront };

bool ParseView(const std::string& word, View& view);
const char* ViewName(View view);

// Size of a drawing, px. A status or debug line too long for the width wraps onto further rows,
// and the drawing grows by them.
constexpr int kDrawingWidth = 960;
constexpr int kDrawingHeight = 760;

// The SVG drawing of a scene. `standalone` adds the XML declaration for a file of its own;
// without it the text can be placed inside an HTML page. idPrefix starts every identifier, so
// that several drawings can share a page.
std::string SvgDrawing(const ShipScene& scene, View view, bool standalone,
                       const std::string& idPrefix = "");

// The folder that relative output paths of `draw` and `report` start from: where halvorn-sim
// was started, not the (temporary) root folder, so that pictures outlive the session.
void SetOutputFolder(const std::string& folder);
std::string OutputPath(const std::string& path);
// Throws unless an output path names one file as written: no control characters.
void CheckOutputPath(const std::string& path);
// Writes text to an output path; false when it cannot be written.
bool WriteOutput(const std::string& path, const std::string& text);

// `draw NAME FILE.svg [top|side|front]`: args are the words after the command's name. Prints
// "wrote PATH". Throws CommandError for a bad argument or a file that cannot be written.
void DrawCommand(hostsim::World& world, const std::vector<std::string>& args,
                 std::vector<std::string>& out);

}  // namespace hsim
