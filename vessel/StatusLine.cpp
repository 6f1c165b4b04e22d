// The status line: posting messages and drawing the latest one on the HUD.
#include <cstdarg>

#include "vessel/Ship.h"

namespace {
constexpr double kMessageTime = 15.0;  // s; nothing lowers it, so the line always shows
constexpr int kLineX = 5;              // pixels from the HUD surface's left edge
constexpr int kLineRowHeight = 15;     // pixels: the line stands at 15 * (H div 60)
constexpr int kLineRows = 60;
}  // namespace

// Replaces the whole line; a null text posts an empty line. A text longer than the line is cut.
void Ship::PostStatus(const char* text) {
    text::Copy(messageText, text);
    messageTimer = kMessageTime;
}

// Formats the message, cutting a text that does not fit the line (the head count carries the
// vessel's name, which may be of any length); a formatting error posts an empty line. The
// text is formatted aside first, so an argument may be the line's own text.
void Ship::PostStatusFormat(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    text::FormatList(messageText, format, args);
    va_end(args);
    messageTimer = kMessageTime;
}

// Draws the line at x = 5, y = 15 * (H div 60) in every HUD mode while the timer is positive.
void Ship::DrawStatusLine(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) const {
    if (hps == nullptr || skp == nullptr || !(messageTimer > 0.0)) return;
    const int y = kLineRowHeight * (hps->H / kLineRows);
    const int length = static_cast<int>(text::BoundedLength(messageText, sizeof messageText));
    (void)skp->Text(kLineX, y, messageText, length);  // drawing reports nothing worth acting on
}
