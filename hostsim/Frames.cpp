// Frames and motion: global positions, velocities, attitudes and spins of the vessels, the
// vessel-frame conversions, and the motion of one step (docked vessels move as one body).
#include <algorithm>
#include <cmath>

#include "hostsim/Internal.h"

namespace hostsim {

// Overwrites this one record and nothing docked to it. The next Move measures the offsets within a
// cluster afresh, so a pose changed here becomes the one it then keeps rigid.
void World::ApplyStatus(VesselRecord& v, const VESSELSTATUS& status) {
    v.pos = status.rpos;
    v.vel = status.rvel;
    v.angVel = status.vrot;
    v.rot = MatrixFromAngles(status.arot);
}

void World::FillStatus(const VesselRecord& v, VESSELSTATUS& status) const {
    status = VESSELSTATUS{};
    status.rpos = v.pos;
    status.rvel = v.vel;
    status.vrot = v.angVel;
    status.arot = AnglesFromMatrix(v.rot);
    if (!v.caps.propellants.empty()) {
        const PropellantRecord& p = *v.caps.propellants[0];
        // The filled fraction of the first propellant alone: 250 of 1000 gives 0.25. A maximum of
        // zero gives 0 instead of a division by zero.
        status.fuel = p.maxMass > 0.0 ? p.mass / p.maxMass : 0.0;
    }
    status.rbody = const_cast<World*>(this)->BodyHandle();
    status.status = 0;
}

// Collects v and whatever is reachable over docking ports, v first. The vector serves as its own
// work queue: mates found are appended and later visited by the same loop, and the search for
// duplicates keeps a ring of docked vessels from looping forever.
std::vector<VesselRecord*> World::Cluster(VesselRecord& v) const {
    std::vector<VesselRecord*> cluster{&v};
    // An index, since push_back may move the vector's storage and invalidate iterators. The size
    // is read anew on each turn to reach the mates just added.
    for (std::size_t i = 0; i < cluster.size(); ++i) {
        for (const auto& port : cluster[i]->ports) {
            VesselRecord* mate = port->mate;
            if (mate != nullptr && !mate->deleted &&
                std::find(cluster.begin(), cluster.end(), mate) == cluster.end())
                cluster.push_back(mate);
        }
    }
    return cluster;
}

// Moves v to newPos / newRot and every vessel docked to it by the same rigid motion.
void World::MoveCluster(VesselRecord& v, const VECTOR3& newPos, const MATRIX3& newRot) {
    const MATRIX3 turn = MatMul(newRot, Transpose(v.rot));  // old global -> new global
    const VECTOR3 oldPos = v.pos;
    for (VesselRecord* m : Cluster(v)) {
        // v is left out and set last, so that it gets newPos and newRot exactly and not through a
        // rounded product.
        if (m == &v) continue;
        // With an unchanged attitude, turn is the identity and the mates just shift: v going from
        // (0, 0, 0) to (5, 0, 0) takes a mate at (0, 0, 10) to (5, 0, 10). Velocities and spins
        // stay as they were.
        m->pos = Add(newPos, Mul(turn, Sub(m->pos, oldPos)));
        m->rot = MatMul(turn, m->rot);
    }
    v.pos = newPos;
    v.rot = newRot;
}

namespace {

// Turns R by the body-frame angular velocity w over dt: the exact rotation by |w| dt about w.
MATRIX3 Turned(const MATRIX3& R, const VECTOR3& w, double dt) {
    const double rate = Length(w);
    // Without a usable rate there is no axis to normalise. The negated test also catches NaN, so R
    // comes back unchanged for zero, NaN and infinite spins.
    if (!(rate > 0.0) || !std::isfinite(rate)) return R;
    // The turn stands on the right because w is given in body axes. A w of (0, 0, 0.5) over a dt
    // of 2 gives an angle of 1 about the body's z axis.
    return MatMul(R, AxisRotation(Scale(w, 1.0 / rate), rate * dt));
}

bool Docked(const VesselRecord& v) {
    for (const auto& port : v.ports) {
        if (port->mate != nullptr && !port->mate->deleted) return true;
    }
    return false;
}

}  // namespace

// One pass over the vessels: each is marked with the step's number when it moves (alone or
// with its cluster), so that no vessel moves twice and none is searched for.
void World::Move(double dt) {
    // Counting up before use makes this number differ from the marks of earlier steps, so those
    // need no clearing.
    const std::uint64_t step = ++moveSteps;
    const auto moveAlone = [dt](VesselRecord& m) {
        m.pos = Add(m.pos, Scale(m.vel, dt));
        m.rot = Turned(m.rot, m.angVel, dt);
    };
    for (VesselRecord* v : Listed()) {
        if (v->movedInStep == step) continue;
        if (!Docked(*v)) {
            v->movedInStep = step;
            moveAlone(*v);
            continue;
        }
        std::vector<VesselRecord*> cluster = Cluster(*v);
        for (VesselRecord* m : cluster) m->movedInStep = step;
        // The member with the lowest serial leads, whichever one the pass meets first, and its
        // velocity and spin decide the motion of the whole cluster.
        VesselRecord* leader = *std::min_element(
            cluster.begin(), cluster.end(),
            [](const VesselRecord* a, const VesselRecord* b) { return a->serial < b->serial; });
        // The members' poses in the leader's frame, kept through the step.
        struct Pose {
            VECTOR3 pos;
            MATRIX3 rot;
        };
        // Filled before the leader moves, because the offsets must come from poses of the same
        // moment.
        std::vector<Pose> rel;
        for (VesselRecord* m : cluster) {
            rel.push_back({TMul(leader->rot, Sub(m->pos, leader->pos)),
                           MatMul(Transpose(leader->rot), m->rot)});
        }
        leader->pos = Add(leader->pos, Scale(leader->vel, dt));
        leader->rot = Turned(leader->rot, leader->angVel, dt);
        // The leader has just turned about this very axis, so the global spin is the same before
        // and after the turn.
        const VECTOR3 omega = Mul(leader->rot, leader->angVel);  // global frame
        for (std::size_t i = 0; i < cluster.size(); ++i) {
            VesselRecord* m = cluster[i];
            if (m == leader) continue;
            const VECTOR3 offset = Mul(leader->rot, rel[i].pos);
            m->pos = Add(leader->pos, offset);
            m->rot = MatMul(leader->rot, rel[i].rot);
            // Adds the speed of swinging around the leader: a spin of 0.1 with an offset of 10 at
            // right angles to it gives 1. The mate's previous velocity is discarded.
            m->vel = Add(leader->vel, Cross(omega, offset));
            // Spins are kept in each vessel's own axes, so the shared global one is converted with
            // the member's new attitude.
            m->angVel = TMul(m->rot, omega);
        }
    }
}

// An empty in means that pos is global; otherwise pos is measured from that vessel, along its
// axes. The number in a refusal tells which name was not found, 0 for name and 1 for in. Docked
// vessels come along, and nothing moves on a refusal.
Result World::Place(const std::string& name, const VECTOR3& pos, const std::string& in) {
    VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    VECTOR3 global = pos;
    if (!in.empty()) {
        const VesselRecord* other = Find(in);
        if (other == nullptr) return {Refusal::kUnknownVessel, 1};
        // With the other vessel at (100, 0, 0) and unrotated, a pos of (0, 0, 5) becomes (100, 0,
        // 5).
        global = Add(other->pos, Mul(other->rot, pos));
    }
    MoveCluster(*v, global, v->rot);
    return {};
}

// Reverses the conversion of Place by subtracting first and then rotating back. On a refusal pos
// is left untouched.
Result World::Where(const std::string& name, VECTOR3& pos, const std::string& in) const {
    const VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    if (in.empty()) {
        pos = v->pos;
        return {};
    }
    const VesselRecord* other = Find(in);
    if (other == nullptr) return {Refusal::kUnknownVessel, 1};
    pos = TMul(other->rot, Sub(v->pos, other->pos));
    return {};
}

Result World::SetVelocity(const std::string& name, const VECTOR3& vel, const std::string& in) {
    VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    VECTOR3 global = vel;
    if (!in.empty()) {
        const VesselRecord* other = Find(in);
        if (other == nullptr) return {Refusal::kUnknownVessel, 1};
        // The other vessel's attitude and velocity enter, but not its spin. This is computed
        // before the loop below because the other vessel may be docked to v and change there.
        global = Add(other->vel, Mul(other->rot, vel));
    }
    for (VesselRecord* m : Cluster(*v)) m->vel = global;
    return {};
}

Result World::Velocity(const std::string& name, VECTOR3& vel, const std::string& in) const {
    const VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    if (in.empty()) {
        vel = v->vel;
        return {};
    }
    const VesselRecord* other = Find(in);
    if (other == nullptr) return {Refusal::kUnknownVessel, 1};
    vel = TMul(other->rot, Sub(v->vel, other->vel));
    return {};
}

Result World::Spin(const std::string& name, const VECTOR3& angVel) {
    VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    const VECTOR3 omega = Mul(v->rot, angVel);  // the cluster turns as one body
    // Only spins change here; velocities that match the turning come from the next Move, which
    // derives them from the leader.
    for (VesselRecord* m : Cluster(*v)) m->angVel = TMul(m->rot, omega);
    v->angVel = angVel;
    return {};
}

// Turns v about its own position and swings docked vessels around it. R must be a pure rotation:
// it is stored as given, and Where, Global2Local and Move use the transpose as its inverse.
Result World::SetRotation(const std::string& name, const MATRIX3& R) {
    VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    MoveCluster(*v, v->pos, R);
    return {};
}

Result World::Rotation(const std::string& name, MATRIX3& R) const {
    const VesselRecord* v = Find(name);
    if (v == nullptr) return {Refusal::kUnknownVessel, 0};
    R = v->rot;
    return {};
}

}  // namespace hostsim

using hostsim::Add;
using hostsim::Fmt;
using hostsim::Mul;
using hostsim::RecordOf;
using hostsim::Sub;
using hostsim::TMul;
using hostsim::VecText;
using hostsim::VesselRecord;
using hostsim::World;

// --- VESSEL: frames ----------------------------------------------------------------------
// A failing call leaves a defined result: zero vectors, the identity matrix.

void VESSEL::GetStatus(VESSELSTATUS& status) const {
    VesselRecord* v = RecordOf(hVessel);
    // The null test comes first because the Gate call reads v->name. When Gate returns true, the
    // call ends with the same cleared result.
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("GetStatus"), v->name)) {
        status = VESSELSTATUS{};
        return;
    }
    hostsim::Host(World::Current()).FillStatus(*v, status);
}

void VESSEL::DefSetState(const VESSELSTATUS* status) const {
    VesselRecord* v = RecordOf(hVessel);
    // status is checked here because the text for Gate already reads status->rpos.
    if (v == nullptr || status == nullptr) return;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("DefSetState"), [&] {
            return v->name + ", rpos " + VecText(status->rpos);
        }))
        return;
    hostsim::Host(World::Current()).ApplyStatus(*v, *status);
}

void VESSEL::GetRotationMatrix(MATRIX3& R) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr ||
        hostsim::Host(World::Current()).Gate(HOST_CALL("GetRotationMatrix"), v->name)) {
        R = hostsim::Identity();
        return;
    }
    R = v->rot;
}

void VESSEL::SetRotationMatrix(const MATRIX3& R) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("SetRotationMatrix"), [&] {
            // Seventeen significant digits tell any two doubles apart, so the text holds the
            // matrix without loss.
            return Fmt("%s, %.17g %.17g %.17g / %.17g %.17g %.17g / %.17g %.17g %.17g",
                       v->name.c_str(), R.m11, R.m12, R.m13, R.m21, R.m22, R.m23, R.m31, R.m32,
                       R.m33);
        }))
        return;
    hostsim::Host(World::Current()).MoveCluster(*v, v->pos, R);
}

void VESSEL::GetAngularVel(VECTOR3& avel) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("GetAngularVel"), v->name)) {
        avel = VECTOR3{0, 0, 0};
        return;
    }
    avel = v->angVel;
}

void VESSEL::SetAngularVel(const VECTOR3& avel) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("SetAngularVel"), [&] {
            return v->name + ", " + VecText(avel);
        }))
        return;
    v->angVel = avel;
}

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("GetGlobalPos"), v->name)) {
        pos = VECTOR3{0, 0, 0};
        return;
    }
    pos = v->pos;
}

void VESSEL::GetGlobalVel(VECTOR3& vel) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("GetGlobalVel"), v->name)) {
        vel = VECTOR3{0, 0, 0};
        return;
    }
    vel = v->vel;
}

void VESSEL::GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("GlobalRot"), [&] {
            return v->name + ", " + VecText(rloc);
        })) {
        rglob = VECTOR3{0, 0, 0};
        return;
    }
    // Meant for directions: the position is left out, so only the axes change.
    rglob = Mul(v->rot, rloc);
}

void VESSEL::Local2Global(const VECTOR3& local, VECTOR3& global) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("Local2Global"), [&] {
            return v->name + ", " + VecText(local);
        })) {
        global = VECTOR3{0, 0, 0};
        return;
    }
    global = Add(v->pos, Mul(v->rot, local));
}

void VESSEL::Global2Local(const VECTOR3& global, VECTOR3& local) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("Global2Local"), [&] {
            return v->name + ", " + VecText(global);
        })) {
        local = VECTOR3{0, 0, 0};
        return;
    }
    // Undoes Local2Global in reverse order: the position comes off first, then the transpose turns
    // the offset into the vessel's axes.
    local = TMul(v->rot, Sub(global, v->pos));
}

// The reference body sits at the global origin, so a position relative to it is global.
void VESSEL::Local2Rel(const VECTOR3& local, VECTOR3& rel) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("Local2Rel"), [&] {
            return v->name + ", " + VecText(local);
        })) {
        rel = VECTOR3{0, 0, 0};
        return;
    }
    rel = Add(v->pos, Mul(v->rot, local));
}

OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
    if (pos == nullptr) return;
    *pos = VECTOR3{0, 0, 0};
    World* w = World::Current();
    if (w == nullptr) return;
    // Looked up before Gate so that its text can give the vessel's name, or the bare handle when
    // there is no record.
    VesselRecord* v = hostsim::Host(w).LiveRecord(hObj);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiGetGlobalPos"),
                              [&] { return v != nullptr ? v->name : hostsim::PtrText(hObj); }))
        return;
    if (v != nullptr) *pos = v->pos;  // the body (and anything unknown) stays at the origin
}
