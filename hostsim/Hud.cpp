// The HUD: drawing a vessel's HUD on a recording sketchpad; the standard HUD; the debug line.
#include "host/Text.h"
#include "hostsim/Internal.h"

namespace hostsim {
namespace {

// A sketchpad that keeps every Text call.
class RecordingSketchpad : public oapi::Sketchpad {
  public:
    explicit RecordingSketchpad(std::vector<HudText>& out) : texts(out) {}
    bool Text(int x, int y, const char* str, int len) override {
        HudText t;
        t.x = x;
        t.y = y;
        if (str != nullptr && len > 0) t.text.assign(str, static_cast<std::size_t>(len));
        texts.push_back(t);
        return true;
    }

  private:
    std::vector<HudText>& texts;
};

}  // namespace

std::vector<HudText> World::DrawHud(const std::string& name, int w, int h, int mode, bool* drawn) {
    std::vector<HudText> texts;
    if (drawn != nullptr) *drawn = false;
    VesselRecord* v = Find(name);
    if (v == nullptr) return texts;
    VESSEL3* cb = Callbacks3(*v);
    if (cb == nullptr) return texts;
    HUDPAINTSPEC spec;
    spec.W = w;
    spec.H = h;
    spec.CX = w / 2;
    spec.CY = h / 2;
    spec.Scale = h / 40.0;  // pixels per degree of a 40-degree field of view
    spec.Markersize = h / 30;
    RecordingSketchpad pad(texts);
    CallbackScope scope(*this, v);
    const bool result = cb->clbkDrawHUD(mode, &spec, &pad);
    if (drawn != nullptr) *drawn = result;
    return texts;
}

std::string World::DebugLine() const {
    return std::string(debugLine, text::BoundedLength(debugLine, sizeof debugLine));
}

void World::ClearDebugLine() {
    debugLine[0] = '\0';
}

}  // namespace hostsim

namespace oapi {
Sketchpad::Sketchpad() = default;
Sketchpad::~Sketchpad() = default;
// A sketchpad without a surface draws nothing.
bool Sketchpad::Text(int x, int y, const char* str, int len) {
    (void)x;
    (void)y;
    (void)str;
    (void)len;
    return false;
}
}  // namespace oapi

// The standard HUD of the stand-in draws no text of its own.
bool VESSEL3::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    (void)mode;
    (void)hps;
    (void)skp;
    return true;
}

OAPIFUNC char* oapiDebugString() {
    hostsim::World* w = hostsim::World::Current();
    static char detached[kHostDebugStringSize];  // no World: a line nobody reads
    if (w == nullptr) return detached;
    hostsim::Host(w).Record(HOST_CALL("oapiDebugString"), "");
    return w->DebugBuffer();
}
