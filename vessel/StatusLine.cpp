// The status line: posting messages and drawing them on the HUD.
#include "module/Halvorn.h"

void Halvorn::PostStatus(const char* text) { (void)text; }
void Halvorn::PostStatusFormat(const char* format, ...) { (void)format; }
void Halvorn::DrawStatusLine(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) const {
    (void)hps;
    (void)skp;
}
