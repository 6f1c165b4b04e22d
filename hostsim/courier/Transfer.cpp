// Sending a member to the ship docked at port 0, as the crew add-on's ships do it: a transfer
// vessel of the crew vessel class, addressed to the docked ship by its name and standing at the
// centre of its airlock box, and the member's record in the transfer handover file.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hostsim/courier/Courier.h"

namespace courier {

namespace {

constexpr UINT kTransferPort = 0;
constexpr std::int32_t kEvaParameter = 100;

// What a docked ship's presence points say: the free seats of the first "UMmu" point, and the
// airlock box of the first whose door is open.
struct DockedPresence {
    bool found = false;  // any "UMmu" point
    std::int32_t freeSeats = -1;
    bool open = false;  // one of them shows the door open
    VECTOR3 pos = {0.0, 0.0, 0.0};
    VECTOR3 dir = {0.0, 0.0, 0.0};
};

DockedPresence ReadPresence(const VESSEL& mate) {
    DockedPresence p;
    const DWORD n = mate.AttachmentCount(false);
    for (DWORD i = 0; i < n && !p.open; ++i) {
        ATTACHMENTHANDLE h = mate.GetAttachmentHandle(false, i);
        if (h == nullptr) continue;
        const char* id = mate.GetAttachmentId(h);
        if (id == nullptr || std::strcmp(id, crewaddon::kPresencePointId) != 0) continue;
        VECTOR3 pos = {}, dir = {}, rot = {};
        mate.GetAttachmentParams(h, pos, dir, rot);
        if (!p.found) {
            p.found = true;
            p.freeSeats = text::TruncToInt32(rot.z, -1);  // not a number: no crew system
        }
        if (rot.x != 0.0) {
            p.open = true;
            p.pos = pos;
            p.dir = dir;
        }
    }
    return p;
}

// The middle of the box a presence point carries, in its ship's frame; a box that is not a
// number anywhere gives the ship's origin.
VECTOR3 BoxCentre(const VECTOR3& pos, const VECTOR3& dir) {
    const VECTOR3 c = {(pos.x + pos.y) / 2.0, (pos.z + dir.x) / 2.0, (dir.y + dir.z) / 2.0};
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
        return VECTOR3{0.0, 0.0, 0.0};
    }
    return c;
}

// "UMmuT" and the addressee's name with blanks as underscores, numbered 1..399 when the name is
// taken; false when the addressee's name is too long or every numbered name is taken too.
bool TransferVesselName(const char* addressee, char (&name)[kObjectNameSize]) {
    if (text::BoundedLength(addressee, kMaxAddresseeChars + 1) > kMaxAddresseeChars) return false;
    text::Copy(name, crewaddon::kTransferNamePrefix);
    text::Append(name, addressee);
    for (char* c = name; *c != '\0'; ++c) {
        if (*c == ' ') *c = '_';
    }
    if (oapiGetObjectByName(name) == nullptr) return true;
    char candidate[kObjectNameSize];
    for (int n = 1; n <= kNameSuffixLimit; ++n) {
        const int len = std::snprintf(candidate, sizeof candidate, "%s%d", name, n);
        if (len < 0 || static_cast<std::size_t>(len) >= sizeof candidate) return false;
        if (oapiGetObjectByName(candidate) == nullptr) {
            text::Copy(name, candidate);
            return true;
        }
    }
    return false;
}

// Writes the record whole; a record that could not be written whole is deleted again.
bool WriteTransferFile(const crewaddon::HandoverFields& record) {
    unsigned char bytes[crewaddon::kHandoverRecordBytes];
    crewaddon::EncodeHandover(record, bytes);
    platform::File* f = platform::FileOpen(crewaddon::kTransferHandoverFile, "wb");
    if (f == nullptr) return false;
    const bool written = platform::FileWrite(f, bytes, sizeof bytes) == sizeof bytes;
    const bool closed = platform::FileClose(f);
    if (written && closed) return true;
    (void)platform::FileDelete(crewaddon::kTransferHandoverFile);  // no partial record
    return false;
}

}  // namespace

// E: the selected member goes to the ship docked at port 0 when that ship shows an open
// presence point with a free seat. Without a ship docked there nothing happens. The member
// leaves the roster once the transfer vessel stands with its identity point.
void Courier::SendSelected() {
    if (memberCount == 0) {
        Post("Courier: nobody aboard");
        return;
    }
    OBJHANDLE mate =
        DockCount() > kTransferPort ? GetDockStatus(GetDockHandle(kTransferPort)) : nullptr;
    if (mate == nullptr) {
        Post("Courier: no ship docked at port 0");
        return;
    }
    VESSEL* mi = oapiGetVesselInterface(mate);
    if (mi == nullptr || mi->GetName() == nullptr) {
        Post("Courier: the docked ship takes no crew");
        return;
    }
    // The host's text may not outlive the vessel made below.
    char mateName[kObjectNameSize];
    text::Copy(mateName, mi->GetName());
    const DockedPresence presence = ReadPresence(*mi);
    if (!presence.found || presence.freeSeats < 0) {
        Post("Courier: %s takes no crew", mateName);
        return;
    }
    if (presence.freeSeats == 0) {
        Post("Courier: %s has no free seat", mateName);
        return;
    }
    if (!presence.open) {
        Post("Courier: the airlock of %s is closed", mateName);
        return;
    }
    char vesselName[kObjectNameSize];
    if (!TransferVesselName(mateName, vesselName)) {
        Post("Courier: no transfer vessel name for %s", mateName);
        return;
    }

    const Member m = members[selected];
    // The crew vessel class's ranges for a member's figures.
    const std::int32_t age = (m.age < 0 || m.age > 120) ? 41 : m.age;
    const std::int32_t pulse = (m.pulse < 0 || m.pulse > 140) ? 60 : m.pulse;
    crewaddon::HandoverFields record = {};
    text::Copy(record.crewVesselName, crewaddon::kEvaNamePrefix);
    if (m.function[0] != '\0') {
        text::Append(record.crewVesselName, m.function);
        text::Append(record.crewVesselName, "-");
    }
    text::Append(record.crewVesselName, m.name);
    record.age = age;
    record.pulse = pulse;
    record.evaParameter = kEvaParameter;
    record.weight = m.weight;
    if (!WriteTransferFile(record)) {
        Post("Courier: the transfer file cannot be written, %s stays aboard", m.name);
        return;
    }

    VESSELSTATUS status = {};
    mi->GetStatus(status);
    status.fuel = 1.0;
    status.eng_main = 0.0;
    status.eng_hovr = 0.0;
    mi->Local2Rel(BoxCentre(presence.pos, presence.dir), status.rpos);
    status.status = 0;  // free flight, moving with the docked ship
    OBJHANDLE h = oapiCreateVessel(vesselName, crewaddon::kCrewVesselClass, status);
    if (h == nullptr) {
        (void)platform::FileDelete(crewaddon::kTransferHandoverFile);  // no record of nobody
        Post("Courier: no transfer vessel made, %s stays aboard", m.name);
        return;
    }
    VESSEL* t = oapiGetVesselInterface(h);
    ATTACHMENTHANDLE identity = nullptr;
    if (t != nullptr) {
        identity = t->CreateAttachment(true, VECTOR3{double(age), double(pulse), double(m.weight)},
                                       VECTOR3{0.0, 0.0, 0.0}, VECTOR3{0.0, 0.0, 0.0},
                                       crewaddon::kIdentityPointId, false);
    }
    const DWORD k = t != nullptr ? t->AttachmentCount(true) : 0;
    const bool last =
        identity != nullptr && k >= 2 && t->GetAttachmentHandle(true, k - 1) == identity;
    // A transfer vessel whose last point to a parent is not its identity point cannot be
    // taken in: it is taken back, and the member stays. One that cannot be deleted carries
    // the member from now on, so the member leaves the roster all the same.
    if (!last && oapiDeleteVessel(h)) {
        (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
        Post("Courier: no transfer vessel made, %s stays aboard", m.name);
        return;
    }
    (void)RemoveAt(selected);  // selected is a roster slot, so the member is there
    selected = 0;
    Post("Courier: %s sent to %s", m.name, mateName);
}

}  // namespace courier
