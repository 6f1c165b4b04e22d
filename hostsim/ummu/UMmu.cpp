// The stand-in crew vessel class "UMmu": the vessel that stands for one crew member outside a
// ship. It does what the crew conventions promise of the class and no more: every new crew
// vessel, a transfer vessel too, takes its identity (age, pulse, weight, mesh) from the EVA
// handover file as it is at that moment (never from the transfer file); it carries one
// attachment point to a parent of its own and then the identity point "U-Mm" as its last point
// to a parent; it keeps the identity it took in its scenario block, and points that others
// added to it (a sender's identity point on a transfer vessel) are not saved. With the host's
// setting "crew-vessels" at "no-identity", a transfer vessel loaded from a scenario has no
// identity point at all. In an interactive session a crew vessel can be walked with keys.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/Host.h"
#include "hostsim/addon/VesselModule.h"

namespace {

constexpr std::size_t kTextBytes = crewaddon::kHandoverTextBytes;

// A member whose identity could not be read.
constexpr int kDefaultAge = 41;  // years
constexpr int kDefaultPulse = 65;
constexpr int kDefaultWeight = 70;  // kg
constexpr int kDefaultEvaParameter = 100;
constexpr const char* kDefaultMesh = "ummu/ummu";

constexpr double kStepLength = 1.0;               // m per walking key press
constexpr double kShortStepLength = 0.1;          // m with Shift held
constexpr const char* kSeatPointId = "UMmuSeat";  // the crew vessel's own point to a parent

struct Identity {
    std::int32_t age = kDefaultAge;
    std::int32_t pulse = kDefaultPulse;
    std::int32_t weight = kDefaultWeight;
    std::int32_t evaParameter = kDefaultEvaParameter;
    char mesh[kTextBytes] = {};
};

// Reads the figures and the mesh name of a handover file. False, with identity unchanged, when
// the file cannot be opened or holds fewer than 104 bytes. The mesh text is taken bounded, so
// an unterminated one is cut at 39 characters.
bool ReadHandover(const char* path, Identity& identity) {
    unsigned char bytes[crewaddon::kHandoverRecordBytes] = {};
    if (!platform::FileReadRecord(path, bytes, sizeof bytes)) return false;
    crewaddon::HandoverFields fields;
    crewaddon::DecodeHandover(bytes, fields);
    identity.age = fields.age;
    identity.pulse = fields.pulse;
    identity.evaParameter = fields.evaParameter;
    identity.weight = fields.weight;
    crewaddon::HandoverText(fields.meshName, identity.mesh);
    return true;
}

// Scenario items of a crew vessel's block.
constexpr const char* kAgeItem = "UMMUAGE";
constexpr const char* kPulseItem = "UMMUPULSE";
constexpr const char* kWeightItem = "UMMUWEIGHT";
constexpr const char* kEvaParameterItem = "UMMUEVAPARAM";
constexpr const char* kMeshItem = "UMMUMESH";

// The value after an item name at the start of a line ("ITEM value"), or null.
const char* ItemValue(const char* line, const char* item) {
    const std::size_t n = std::strlen(item);
    if (!text::PrefixEqualsIgnoreCase(line, item, n)) return nullptr;
    const char* v = line + n;
    if (*v != ' ' && *v != '\t') return nullptr;
    while (*v == ' ' || *v == '\t') ++v;
    return v;
}

class UMmu : public VESSEL3 {
  public:
    UMmu(OBJHANDLE hVessel, int flightmodel) : VESSEL3(hVessel, flightmodel) {}

    // A crew member's size and mass, and the identity from the EVA handover file as it stands
    // now, whatever the vessel is made for (a transfer vessel's creator adds the member's own
    // point after these); then the seat point. The identity point follows in clbkPostCreation,
    // once it is known whether the vessel came from a scenario.
    void clbkSetClassCaps(FILEHANDLE cfg) override {
        (void)cfg;
        (void)ReadHandover(crewaddon::kEvaHandoverFile, identity);
        if (identity.mesh[0] == '\0') text::Copy(identity.mesh, kDefaultMesh);
        SetSize(1.0);
        SetEmptyMass(static_cast<double>(identity.weight));
        const VECTOR3 zero = {0.0, 0.0, 0.0};
        seatPoint = CreateAttachment(true, zero, VECTOR3{0.0, 0.0, 1.0}, VECTOR3{0.0, 1.0, 0.0},
                                     kSeatPointId, false);
    }

    // The identity point as the last point to a parent, before anyone else can add one, unless
    // this is a transfer vessel loaded from a scenario and the host's setting says that such a
    // vessel has none; then the mesh, from the handover file or from the scenario.
    void clbkPostCreation() override {
        if (!(loaded && TransferVessel() && LoadedTransferHasNoIdentity())) {
            const VECTOR3 zero = {0.0, 0.0, 0.0};
            identityPoint = CreateAttachment(true, IdentityVector(), zero, zero,
                                             crewaddon::kIdentityPointId, false);
        }
        (void)AddMesh(identity.mesh);
    }

    // The host's lines, then the identity.
    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL3::clbkSaveState(scn);
        WriteInt(scn, kAgeItem, identity.age);
        WriteInt(scn, kPulseItem, identity.pulse);
        WriteInt(scn, kWeightItem, identity.weight);
        WriteInt(scn, kEvaParameterItem, identity.evaParameter);
        oapiWriteScenario_string(scn, kMeshItem, identity.mesh);
    }

    // Identity lines restore the member; every other line goes to the host's parser. A crew
    // vessel from a scenario is not the member of the latest handover file: what its block
    // does not say takes the defaults.
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        identity = Identity{};
        text::Copy(identity.mesh, kDefaultMesh);
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            if (line == nullptr) continue;
            const char* v = nullptr;
            if ((v = ItemValue(line, kAgeItem)) != nullptr) {
                identity.age = text::LeadingInt32(v);
            } else if ((v = ItemValue(line, kPulseItem)) != nullptr) {
                identity.pulse = text::LeadingInt32(v);
            } else if ((v = ItemValue(line, kWeightItem)) != nullptr) {
                identity.weight = text::LeadingInt32(v);
            } else if ((v = ItemValue(line, kEvaParameterItem)) != nullptr) {
                identity.evaParameter = text::LeadingInt32(v);
            } else if ((v = ItemValue(line, kMeshItem)) != nullptr) {
                text::Copy(identity.mesh, v);
            } else {
                (void)ParseScenarioLineEx(line, status);
            }
        }
        SetEmptyMass(static_cast<double>(identity.weight));
        loaded = true;
    }

    // Walking: W and S forward and back, D and A right and left, R and F up and down, one
    // metre a press (a tenth with Shift), in the crew vessel's own frame.
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
        if (!down) return 0;
        VECTOR3 step = {0.0, 0.0, 0.0};
        switch (key) {
            case kKeyW:
                step.z = 1.0;
                break;
            case kKeyS:
                step.z = -1.0;
                break;
            case kKeyD:
                step.x = 1.0;
                break;
            case kKeyA:
                step.x = -1.0;
                break;
            case kKeyR:
                step.y = 1.0;
                break;
            case kKeyF:
                step.y = -1.0;
                break;
            default:
                return 0;
        }
        const bool shift = kstate != nullptr &&
                           (KEYDOWN(kstate, OAPI_KEY_LSHIFT) || KEYDOWN(kstate, OAPI_KEY_RSHIFT));
        const double len = shift ? kShortStepLength : kStepLength;
        Walk(VECTOR3{step.x * len, step.y * len, step.z * len});
        return 1;
    }

  private:
    static constexpr DWORD kKeyW = 17;
    static constexpr DWORD kKeyS = 31;
    static constexpr DWORD kKeyD = 32;
    static constexpr DWORD kKeyA = 30;
    static constexpr DWORD kKeyR = 19;
    static constexpr DWORD kKeyF = 33;

    bool TransferVessel() const {
        const char* name = GetName();
        return name != nullptr && std::strncmp(name, crewaddon::kTransferNamePrefix,
                                               std::strlen(crewaddon::kTransferNamePrefix)) == 0;
    }

    static bool LoadedTransferHasNoIdentity() {
        char value[32];
        return hostsimSetting(hostsim::kCrewVesselsSetting, value, sizeof value) == 1 &&
               std::strcmp(value, "no-identity") == 0;
    }

    VECTOR3 IdentityVector() const {
        return VECTOR3{static_cast<double>(identity.age), static_cast<double>(identity.pulse),
                       static_cast<double>(identity.weight)};
    }

    static void WriteInt(FILEHANDLE scn, const char* item, std::int32_t value) {
        char buf[16];
        const int n = std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
        if (n > 0 && static_cast<std::size_t>(n) < sizeof buf)
            oapiWriteScenario_string(scn, item, buf);
    }

    // Moves the crew vessel by a step given in its own frame.
    void Walk(const VECTOR3& local) {
        VESSELSTATUS status = {};
        GetStatus(status);
        VECTOR3 g = {0.0, 0.0, 0.0};
        GlobalRot(local, g);
        status.rpos.x += g.x;
        status.rpos.y += g.y;
        status.rpos.z += g.z;
        DefSetState(&status);
    }

    Identity identity;
    ATTACHMENTHANDLE seatPoint = nullptr;
    ATTACHMENTHANDLE identityPoint = nullptr;
    bool loaded = false;  // the vessel came from a scenario block
};

}  // namespace

HOSTSIM_VESSEL_MODULE(UMmu, "Oct 13 2011", 20100830)
