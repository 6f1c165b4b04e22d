// The boarding scan: transfer vessels addressed to the Courier, and crew vessels that stand in
// its airlock box, come aboard. A vessel that cannot be taken whole stays where it is.
#include <cmath>
#include <cstring>
#include <limits>

#include "hostsim/addon/VesselModule.h"
#include "hostsim/courier/Courier.h"

namespace courier {

namespace {

constexpr std::size_t kPrefixChars = 5;           // "UMmu_" and "UMmuT"
constexpr std::size_t kTagChars = 32;             // characters of a crew tag taken from a name
constexpr std::size_t kCrewVesselNameChars = 39;  // characters of a crew vessel's name looked at

bool StartsWith(const char* s, const char* prefix) {
    return s != nullptr && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The crew tag after the five-character prefix of a name, at most 32 characters; empty when
// the name is no longer than its prefix.
void TagOf(const char* name, char (&tag)[kTagChars + 1]) {
    tag[0] = '\0';
    if (text::BoundedLength(name, kPrefixChars + 1) > kPrefixChars) {
        text::Copy(tag, name + kPrefixChars, kTagChars);
    }
}

// The figures on the last point to a parent of a crew vessel with k such points, when it is the
// identity point and they are numbers.
bool IdentityFigures(const VESSEL& vi, DWORD k, VECTOR3& figures) {
    ATTACHMENTHANDLE identity = k >= 2 ? vi.GetAttachmentHandle(true, k - 1) : nullptr;
    if (identity == nullptr) return false;
    const char* id = vi.GetAttachmentId(identity);
    if (id == nullptr || std::strcmp(id, crewaddon::kIdentityPointId) != 0) return false;
    VECTOR3 dir = {}, rot = {};
    figures = VECTOR3{};
    vi.GetAttachmentParams(identity, figures, dir, rot);
    return std::isfinite(figures.x) && std::isfinite(figures.y) && std::isfinite(figures.z);
}

}  // namespace

Courier::Care Courier::ScanCare() {
    char value[32];
    if (hostsimSetting(hostsim::kCourierSetting, value, sizeof value) != 1) return Care::kCareless;
    if (std::strcmp(value, "careful") == 0) return Care::kCareful;
    if (std::strcmp(value, "slow") == 0) return Care::kSlow;
    return Care::kCareless;
}

// At most every scan period of simulated time (0.25 s; 10 s for a slow Courier), and so at most
// once a step: walks the host's vessels and takes the first one that may come aboard.
void Courier::ScanForBoarders() {
    const Care care = ScanCare();
    scanTimer += oapiGetSimStep();
    if (!(scanTimer > (care == Care::kSlow ? kSlowScanPeriod : kScanPeriod))) return;
    scanTimer = 0.0;
    OBJHANDLE self = GetHandle();
    // The name a transfer vessel addressed to this ship bears: "UMmuT" and the own name, blanks
    // as underscores. A name that does not fit is addressed by no sender.
    char addressed[kObjectNameSize] = {};
    const char* own = GetName();
    if (own != nullptr && std::strlen(own) <= kMaxAddresseeChars) {
        text::Copy(addressed, crewaddon::kTransferNamePrefix);
        text::Append(addressed, own);
        for (char* c = addressed; *c != '\0'; ++c) {
            if (*c == ' ') *c = '_';
        }
    }
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE v = oapiGetVesselByIndex(static_cast<int>(i));
        if (v == nullptr || v == self) continue;
        VESSEL* vi = oapiGetVesselInterface(v);
        if (vi == nullptr || !StartsWith(vi->GetClassName(), crewaddon::kCrewClassPrefix)) continue;
        const DWORD parentPoints = vi->AttachmentCount(true);
        if (parentPoints < 2) continue;
        char name[kObjectNameSize];
        name[0] = '\0';
        oapiGetObjectName(v, name, static_cast<int>(sizeof name));
        name[sizeof name - 1] = '\0';
        if (StartsWith(name, crewaddon::kTransferNamePrefix)) {
            // Transfer vessels addressed to other ships are left to them.
            if (addressed[0] != '\0' && std::strcmp(name, addressed) == 0 &&
                TakeTransferVessel(v, *vi, parentPoints, care == Care::kCareful)) {
                return;
            }
            continue;
        }
        if (TakeCrewVessel(v, *vi, parentPoints)) return;
    }
}

// A transfer vessel addressed to this ship: the member named by the transfer file's record,
// whoever that is (a careful Courier takes the record only when the vessel's identity point
// carries its figures). The vessel stays, and the file with it, while every seat is taken, while
// the file cannot be read or names nobody, or while either cannot be deleted.
bool Courier::TakeTransferVessel(OBJHANDLE v, const VESSEL& vi, DWORD parentPoints, bool careful) {
    if (memberCount >= kSeats) return false;
    unsigned char bytes[crewaddon::kHandoverRecordBytes] = {};
    if (!platform::FileReadRecord(crewaddon::kTransferHandoverFile, bytes, sizeof bytes)) {
        return false;
    }
    crewaddon::HandoverFields record = {};
    crewaddon::DecodeHandover(bytes, record);
    if (careful) {
        VECTOR3 figures = {};
        if (!IdentityFigures(vi, parentPoints, figures) ||
            text::TruncToInt32(figures.x) != record.age ||
            text::TruncToInt32(figures.y) != record.pulse ||
            text::TruncToInt32(figures.z) != record.weight) {
            return false;
        }
    }
    char recordName[crewaddon::kHandoverTextBytes];
    crewaddon::HandoverText(record.crewVesselName, recordName);
    char tag[kTagChars + 1];
    TagOf(recordName, tag);
    Member m = {};
    if (!MemberFromTag(tag, record.age, record.pulse, record.weight, m)) return false;
    // The file and the vessel go together: a vessel that cannot be deleted gets its file back.
    if (!platform::FileDelete(crewaddon::kTransferHandoverFile)) return false;
    if (!oapiDeleteVessel(v)) {
        platform::File* f = platform::FileOpen(crewaddon::kTransferHandoverFile, "wb");
        if (f != nullptr) {
            (void)platform::FileWrite(f, bytes, sizeof bytes);
            (void)platform::FileClose(f);  // nothing more to do if this fails too
        }
        return false;
    }
    (void)AddMember(m);  // a seat was free above
    Post("Courier: %s came aboard", m.name);
    return true;
}

// A crew vessel whose last point to a parent is the identity point "U-Mm" and that stands
// strictly inside the airlock box: the member its name carries, with the point's figures. The
// focus passes to this ship, as it does when a member walks in.
bool Courier::TakeCrewVessel(OBJHANDLE v, VESSEL& vi, DWORD parentPoints) {
    VECTOR3 figures = {};
    if (!IdentityFigures(vi, parentPoints, figures)) return false;  // nobody's figures

    // Positions the host does not give stay not-a-number, which no box holds.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    VECTOR3 g0 = {unknown, unknown, unknown}, g1 = g0, l0 = g0, l1 = g0;
    oapiGetGlobalPos(GetHandle(), &g0);
    oapiGetGlobalPos(v, &g1);
    Global2Local(g0, l0);
    Global2Local(g1, l1);
    const VECTOR3 d = {l1.x - l0.x, l1.y - l0.y, l1.z - l0.z};
    const bool inside = double(kAirlockBox[4]) < d.z && d.z < double(kAirlockBox[5]) &&
                        double(kAirlockBox[2]) < d.y && d.y < double(kAirlockBox[3]) &&
                        double(kAirlockBox[0]) < d.x && d.x < double(kAirlockBox[1]);
    if (!inside || memberCount >= kSeats) return false;

    char name[kCrewVesselNameChars + 1];
    text::Copy(name, vi.GetName());
    for (char* c = name; *c != '\0'; ++c) {
        if (*c == '_') *c = ' ';
    }
    char tag[kTagChars + 1];
    TagOf(name, tag);
    Member m = {};
    if (!MemberFromTag(tag, text::TruncToInt32(figures.x), text::TruncToInt32(figures.y),
                       text::TruncToInt32(figures.z), m)) {
        return false;
    }
    (void)oapiSetFocusObject(GetHandle());
    if (!oapiDeleteVessel(v)) return false;
    (void)AddMember(m);  // a seat was free above
    Post("Courier: %s walked in", m.name);
    return true;
}

}  // namespace courier
