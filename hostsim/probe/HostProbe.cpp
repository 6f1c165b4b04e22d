// HostProbe: a vessel module that acts on the host from inside its callbacks, so that the
// host's tests can see what a module sees: creation order, module-wide state, deletion and
// creation during callbacks, scenario lines, keys, input boxes, HUD text and the debug line.
#include <cstring>
#include <new>

#include "host/Host.h"
#include "hostsim/addon/VesselModule.h"

namespace {

int vesselsMade = 0;  // module-wide: counts ovcInit calls since the library was loaded
UINT probeGroups[2] = {0, 1};
MGROUP_ROTATE probeRotation(0, probeGroups, 2, VECTOR3{1, 2, 3}, VECTOR3{0, 0, 1}, 1.5f);
BEACONLIGHTSPEC probeBeacon;
VECTOR3 probeBeaconPos{0, 5, 0};
VECTOR3 probeBeaconCol{1, 0, 0};

// What the probe's scenario line "PROBE" says to do.
enum class Mode { kNone, kDeleteOnStep, kDeleteNextOnStep, kSpawnOnStep };

class Probe : public VESSEL3 {
  public:
    Probe(OBJHANDLE h, int fmodel) : VESSEL3(h, fmodel) { ++vesselsMade; }
    ~Probe() override { text::Copy(oapiDebugString(), kHostDebugStringSize, "destroyed"); }

    void clbkSetClassCaps(FILEHANDLE cfg) override {
        (void)cfg;
        SetSize(10.0);
        SetEmptyMass(static_cast<double>(vesselsMade));  // shows whether the module was reloaded
        PROPELLANT_HANDLE tank = CreatePropellantResource(100.0, 50.0);
        THRUSTER_HANDLE th =
            CreateThruster(VECTOR3{0, 0, -5}, VECTOR3{0, 0, 1}, 1000.0, tank, 3000.0);
        CreateThrusterGroup(&th, 1, THGROUP_MAIN);
        AddExhaust(th, 2.0, 0.5, VECTOR3{0, 0, -6}, VECTOR3{0, 0, -1});
        probeBeacon = BEACONLIGHTSPEC{
            BEACONSHAPE_STAR, &probeBeaconPos, &probeBeaconCol, 1.0, 0.4, 2.0, 0.1, 0.5, true};
        AddBeacon(&probeBeacon);
        SetCameraOffset(VECTOR3{0, 1, 2});
        AddMesh("Probe");
        stepAnim = CreateAnimation(0.0);
        AddAnimationComponent(stepAnim, 0.0, 1.0, &probeRotation);
        (void)CreateAttachment(false, VECTOR3{1, 2, 3}, VECTOR3{0, 0, 1}, VECTOR3{0, 1, 0},
                               "PROBE");
    }

    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            if (std::strncmp(line, "PROBE ", 6) == 0) {
                text::Copy(note, line + 6);
                if (std::strcmp(note, "delete-on-step") == 0) mode = Mode::kDeleteOnStep;
                if (std::strcmp(note, "spawn-on-step") == 0) mode = Mode::kSpawnOnStep;
                if (std::strcmp(note, "delete-next-on-step") == 0) mode = Mode::kDeleteNextOnStep;
            } else {
                (void)ParseScenarioLineEx(line, status);
            }
        }
    }

    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL3::clbkSaveState(scn);
        if (note[0] != '\0') oapiWriteScenario_string(scn, "PROBE", note);
    }

    // The step counter runs as animation 0: pre-steps count whole, post-steps by 1000.
    void clbkPreStep(double simt, double simdt, double mjd) override {
        (void)simt;
        (void)simdt;
        (void)mjd;
        steps += 1;
        SetAnimation(stepAnim, steps);
    }

    void clbkPostStep(double simt, double simdt, double mjd) override {
        (void)simt;
        (void)simdt;
        (void)mjd;
        steps += 1000;
        SetAnimation(stepAnim, steps);
        if (mode == Mode::kDeleteOnStep) {
            mode = Mode::kNone;
            (void)oapiDeleteVessel(GetHandle());
            // Still inside the callback: the vessel must be usable until it returns.
            text::Copy(oapiDebugString(), kHostDebugStringSize, GetName());
        } else if (mode == Mode::kDeleteNextOnStep) {
            // The vessel after this one in the host's list, whose post-step is still to come.
            mode = Mode::kNone;
            const int count = static_cast<int>(oapiGetVesselCount());
            for (int i = 0; i + 1 < count; ++i) {
                if (oapiGetVesselByIndex(i) == GetHandle()) {
                    (void)oapiDeleteVessel(oapiGetVesselByIndex(i + 1));
                    break;
                }
            }
        } else if (mode == Mode::kSpawnOnStep) {
            mode = Mode::kNone;
            Spawn();
        }
    }

    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
        if (!down) return 0;
        const bool shift = KEYDOWN(kstate, OAPI_KEY_LSHIFT) || KEYDOWN(kstate, OAPI_KEY_RSHIFT);
        const bool ctrl = KEYDOWN(kstate, OAPI_KEY_LCONTROL) || KEYDOWN(kstate, OAPI_KEY_RCONTROL);
        switch (key) {
            case 32:  // D: delete this vessel, then use it once more
                if (!oapiDeleteVessel(GetHandle())) return 0;
                text::Copy(oapiDebugString(), kHostDebugStringSize, GetName());
                return 1;
            case 46:  // C: create another probe
                return Spawn() ? 1 : 0;
            case 48:  // B: ask for a text
                oapiOpenInputBox("Probe box", BoxAnswered, "initial", 12, this);
                return 1;
            case OAPI_KEY_S:  // S: report the modifiers held
                return 10 + (shift ? 1 : 0) + (ctrl ? 2 : 0);
            default:
                return 0;
        }
    }

    bool clbkDrawHUD(int mode_, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override {
        (void)VESSEL3::clbkDrawHUD(mode_, hps, skp);
        char line[64];
        text::Copy(line, "probe ");
        text::Append(line, note);
        skp->Text(hps->CX, hps->CY, line, static_cast<int>(std::strlen(line)));
        skp->Text(hps->W, hps->H, "WxH-and-more", 3);
        return true;
    }

  private:
    // Accepts only "yes"; every text seen is kept as the probe's note.
    static bool BoxAnswered(void* box, char* text, void* context) {
        (void)box;
        Probe* self = static_cast<Probe*>(context);
        text::Copy(self->note, text);
        return std::strcmp(text, "yes") == 0;
    }

    bool Spawn() {
        VESSELSTATUS vs;
        GetStatus(vs);
        vs.rpos.x += 10.0;
        char name[64];
        text::Copy(name, GetName());
        text::Append(name, "_child");
        return oapiCreateVessel(name, "HostProbe", vs) != nullptr;
    }

    UINT stepAnim = 0;
    double steps = 0.0;
    Mode mode = Mode::kNone;
    char note[64] = {};
};

}  // namespace

HOSTSIM_VESSEL_MODULE(Probe, "Jan 02 2020", 20200102)
