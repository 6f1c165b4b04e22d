// EVA: sending a member out as a crew vessel, and the creation steps shared with transfers.
#include <cmath>

#include "crew_movement/Internal.h"

namespace {

// The figures a crew vessel carries, each held to its range by falling back to a usual value.
constexpr int kMaxCrewVesselAge = 120;  // years
constexpr int kUsualAge = 41;
constexpr int kMaxEvaParameter = 4000;
constexpr int kUsualEvaParameter = 100;
constexpr int kMaxCrewVesselPulse = 140;
constexpr int kUsualPulse = 60;
constexpr double kPushPerTurnRate = 5.0;  // m/s of push per rad/s of pitch and yaw rate

int HeldOr(int value, int maxValue, int usual) {
    return (value < 0 || value > maxValue) ? usual : value;
}

// Whether the own vessel is docked at the given port: true when the port exists and holds a
// vessel.
bool DockedAt(const VESSEL& own, int dock) {
    if (dock < 0) return false;
    DOCKHANDLE port = own.GetDockHandle(static_cast<UINT>(dock));
    return port != nullptr && own.GetDockStatus(port) != nullptr;
}

// Remembers a crew vessel that has just left through this link's airlock, so that the scan
// passes it over until it has been outside the box (Boarding.cpp). A full table first drops
// vessels that no longer exist, then the oldest entry.
void RememberLeaver(CrewLink& link, OBJHANDLE h) {
    if (link.recentLeavers.Full()) {
        link.recentLeavers.EraseIf(
            [](OBJHANDLE v) { return oapiGetVesselInterface(v) == nullptr; });
    }
    if (link.recentLeavers.Full()) (void)link.recentLeavers.EraseAt(0);
    (void)link.recentLeavers.PushBack(h);  // room was made above
}

// Where an EVA crew vessel appears: at the EVA position, moving with the vessel, pushed along
// +z when the vessel pitches or yaws, in free flight.
VESSELSTATUS EvaStatus(const VESSEL& own, const VECTOR3& evaPosition) {
    VECTOR3 spin = {0.0, 0.0, 0.0};
    own.GetAngularVel(spin);
    const double push = kPushPerTurnRate * (std::fabs(spin.x) + std::fabs(spin.y));
    VESSELSTATUS status = {};
    own.GetStatus(status);
    status.fuel = 1.0;
    status.eng_main = 0.0;
    status.eng_hovr = 0.0;
    VECTOR3 pushGlobal = {0.0, 0.0, 0.0};
    own.GlobalRot(VECTOR3{0.0, 0.0, push}, pushGlobal);
    status.rvel.x += pushGlobal.x;
    status.rvel.y += pushGlobal.y;
    status.rvel.z += pushGlobal.z;
    own.Local2Rel(evaPosition, status.rpos);
    status.status = 0;  // free flight
    return status;
}

}  // namespace

// Sends the named member out: on EVA as a crew vessel, or to the vessel docked at the selected
// airlock's port. Returns 2 transferred, 1 on EVA, 0 nobody aboard, -1 own door closed, -2
// docked door closed, -3 docked vessel full, -4 no such member, -5 docked vessel without the
// crew system, -6 not ready or no vessel made. Only 1 and 2 change the roster.
EvaResult CrewMovement::EvaOrTransfer(const char* name) {
    CrewLink* link = Link();
    if (!crew.IsReady() || link == nullptr) return EvaResult::kNotReadyOrNotMade;
    if (name == nullptr || text::BoundedLength(name, kNameFieldSize) >= kNameFieldSize) {
        return EvaResult::kNoSuchMember;
    }
    if (crew.memberCount < 1) return EvaResult::kNobodyAboard;
    crew.ClearDeparture();
    if (crew.doorState == 0)
        return EvaResult::kAirlockClosed;  // -1 (nothing published) lets it go on

    VESSEL* own = oapiGetVesselInterface(crew.vesselHandle);
    if (own != nullptr && DockedAt(*own, link->dockIndex)) {
        const int free = link->DockedFreeSeats(link->dockIndex);
        if (free == 0) return EvaResult::kDockedFull;
        if (free < 0) return EvaResult::kDockedNoCrewSystem;
    }

    const int index = crew.IndexOf(name);
    if (index < 0) return EvaResult::kNoSuchMember;
    const CrewMember& member = crew.members[index];

    char tag[kNameFieldSize];
    CrewTag(member.function, member.name, tag);
    CrewManager::ChooseCrewMesh(member.function);
    const SpawnResult r = link->SpawnCrewVessel(tag, member.age, crew.evaParameter, member.pulse,
                                                text::TruncToInt32(member.weight), crewMeshText,
                                                crew.evaPosition, crew.evaRotation);
    if (r == SpawnResult::kSpawnedEva || r == SpawnResult::kSpawnedTransfer) {
        char leaving[sizeof member.name];
        text::Copy(leaving, member.name);  // RemoveMember moves another member into the entry
        crew.NoteDeparture(leaving);
        (void)crew.RemoveMember(leaving);  // the member was just found aboard
        return r == SpawnResult::kSpawnedEva ? EvaResult::kEvaDone : EvaResult::kTransferDone;
    }
    switch (r) {
        case SpawnResult::kSpawnDockedDoorClosed:
            return EvaResult::kDockedDoorClosed;
        case SpawnResult::kSpawnDockedNoCrewSystem:
            return EvaResult::kDockedNoCrewSystem;
        case SpawnResult::kSpawnDockedFull:
            return EvaResult::kDockedFull;
        default:
            return EvaResult::kNotReadyOrNotMade;  // no interface, or no vessel made
    }
}

// Creates the vessel that carries the member out: kSpawnedEva, kSpawnedTransfer, one of the
// docked vessel's refusals, kSpawnNoInterface, or kSpawnNothingMade (the host made none, no
// free name, or the handover file could not be written).
// NOLINTBEGIN(bugprone-easily-swappable-parameters): the crew add-on's call, as it is
SpawnResult CrewLink::SpawnCrewVessel(const char* crewTag, int age, int evaParameter, int pulse,
                                      int weight, const char* meshName, const VECTOR3& evaPosition,
                                      const VECTOR3& evaRotation) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    age = HeldOr(age, kMaxCrewVesselAge, kUsualAge);
    evaParameter = HeldOr(evaParameter, kMaxEvaParameter, kUsualEvaParameter);
    pulse = HeldOr(pulse, kMaxCrewVesselPulse, kUsualPulse);
    const Figures figures = {age, pulse, weight};
    if (vesselInterface == nullptr) return SpawnResult::kSpawnNoInterface;
    if (vesselInterface->DockCount() >= 1 && DockedAt(*vesselInterface, dockIndex)) {
        // No room to keep the member in flight: no transfer.
        if (transitRecords.Full()) return SpawnResult::kSpawnNothingMade;
        return SpawnTransferVessel(*this, crewTag, figures, evaParameter, evaRotation);
    }

    const VESSELSTATUS status = EvaStatus(*vesselInterface, evaPosition);

    char name[kCrewVesselNameSize];
    CrewVesselName(crewTag, name);
    char vesselName[kCrewVesselNameSize];
    text::Copy(vesselName, name);
    crewlines::ReplaceChar(vesselName, ' ', '_');
    // When every numbered name is taken too, no vessel is made rather than one whose name
    // exists already.
    if (!vesselnames::MakeFreeName(vesselName, sizeof vesselName))
        return SpawnResult::kSpawnNothingMade;

    // The record keeps the tag's blanks and carries no number.
    const CrewHandoverRecord record =
        handover::DepartureRecord(name, meshName, figures, evaParameter);
    // The crew vessel takes its identity from this file when it is created; without it the
    // vessel would carry whatever member left before, so the member stays aboard instead.
    if (!handover::WriteFile(crewaddon::kEvaHandoverFile, record)) {
        return SpawnResult::kSpawnNothingMade;
    }

    OBJHANDLE h = oapiCreateVessel(vesselName, crewaddon::kCrewVesselClass, status);
    if (h == nullptr) return SpawnResult::kSpawnNothingMade;
    // A crew vessel that does not carry the member's figures on its identity point (a host call
    // failed while it was made) could never be taken aboard again, or would bring the member
    // back with other figures: it is taken back at once and the member stays aboard. Should the
    // host keep it, the member is outside in it.
    VESSEL* made = oapiGetVesselInterface(h);
    if ((made == nullptr || !transit::CarriesFigures(*made, figures)) && oapiDeleteVessel(h)) {
        return SpawnResult::kSpawnNothingMade;
    }
    OrientCrewVessel(evaRotation, h);
    RememberLeaver(*this, h);
    return SpawnResult::kSpawnedEva;
}

// Turns a crew vessel from its current orientation by the angles ax, ay, az (radians about
// its x, y and z axes, in that order).
void OrientCrewVessel(const VECTOR3& angles, OBJHANDLE h) {
    VESSEL* v = oapiGetVesselInterface(h);
    if (v == nullptr) return;
    MATRIX3 R = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    v->GetRotationMatrix(R);
    const double cx = std::cos(angles.x), sx = std::sin(angles.x);
    const double cy = std::cos(angles.y), sy = std::sin(angles.y);
    const double cz = std::cos(angles.z), sz = std::sin(angles.z);
    const MATRIX3 Rx = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
    const MATRIX3 Ry = {cy, 0, sy, 0, 1, 0, -sy, 0, cy};
    const MATRIX3 Rz = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
    v->SetRotationMatrix(MatrixProduct(MatrixProduct(MatrixProduct(R, Rx), Ry), Rz));
}

// The ordinary product A.B of two 3x3 matrices stored row by row.
MATRIX3 MatrixProduct(const MATRIX3& A, const MATRIX3& B) {
    const double a[3][3] = {{A.m11, A.m12, A.m13}, {A.m21, A.m22, A.m23}, {A.m31, A.m32, A.m33}};
    const double b[3][3] = {{B.m11, B.m12, B.m13}, {B.m21, B.m22, B.m23}, {B.m31, B.m32, B.m33}};
    double c[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
        }
    }
    return MATRIX3{c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]};
}
