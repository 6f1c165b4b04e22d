// Docking ports (from the class config's dock list) and docking two vessels port to port.
#include <cmath>

#include "hostsim/Internal.h"

namespace hostsim {

// Joins and parts vessels at their docking ports and answers queries about them. World::Dock
// checks everything first, then turns and moves B's whole cluster so that the two ports meet face
// to face, links the ports to each other and gives the joined vessels one common motion. Undock
// removes a link from both ends, and DockedAt and GetDockStatus read it. A link is held twice, as
// vessel and port number on each side, and the two halves must change together. The handle lookup
// here compares addresses and gives -1 for null or foreign handles.
int VesselRecord::PortIndex(DOCKHANDLE h) const {
    if (h == nullptr) return -1;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].get() == h) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// An orthonormal frame (approach, reference, approach x reference) from a port's two
// directions; a reference along the approach is replaced by any perpendicular.
bool PortFrame(const VECTOR3& dir, const VECTOR3& ref, VECTOR3& d, VECTOR3& r) {
    const double dl = Length(dir);
    // Written as a negated comparison so that NaN is refused along with zero length.
    if (!(dl > 0.0) || !std::isfinite(dl)) return false;
    d = Scale(dir, 1.0 / dl);
    // Removes the part of ref that lies along d: with d = (0, 0, 1) and ref = (0, 1, 1), (0, 1, 0)
    // remains.
    VECTOR3 rr = Sub(ref, Scale(d, Dot(ref, d)));
    double rl = Length(rr);
    if (!(rl > 1e-12) || !std::isfinite(rl)) {
        // The x axis serves unless d lies close to it, where the cross product would nearly
        // vanish; then y is used. As d has unit length, the result is never shorter than about
        // 0.43.
        rr = std::fabs(d.x) < 0.9 ? Cross(d, VECTOR3{1, 0, 0}) : Cross(d, VECTOR3{0, 1, 0});
        rl = Length(rr);
    }
    r = Scale(rr, 1.0 / rl);
    return true;
}

}  // namespace

// The number in a refusal tells which side is at fault, 0 for a and 1 for b. All refusals come
// before the first change, so a refused docking leaves both vessels as they were.
Result World::Dock(const std::string& a, int pa, const std::string& b, int pb) {
    VesselRecord* va = Find(a);
    VesselRecord* vb = Find(b);
    if (va == nullptr) return {Refusal::kUnknownVessel, 0};
    if (vb == nullptr) return {Refusal::kUnknownVessel, 1};
    if (va == vb) return {Refusal::kSameVessel, 0};
    if (pa < 0 || static_cast<std::size_t>(pa) >= va->ports.size()) return {Refusal::kNoPort, 0};
    if (pb < 0 || static_cast<std::size_t>(pb) >= vb->ports.size()) return {Refusal::kNoPort, 1};
    DockPortRecord& portA = *va->ports[static_cast<std::size_t>(pa)];
    DockPortRecord& portB = *vb->ports[static_cast<std::size_t>(pb)];
    if (portA.mate != nullptr) return {Refusal::kPortInUse, 0};
    if (portB.mate != nullptr) return {Refusal::kPortInUse, 1};
    for (VesselRecord* m : Cluster(*va)) {
        if (m == vb) return {Refusal::kJoined, 0};  // already joined through other ports
    }
    VECTOR3 da, ra, db, rb;
    if (!PortFrame(portA.dir, portA.rot, da, ra)) return {Refusal::kBadPortFrame, 0};
    if (!PortFrame(portB.dir, portB.rot, db, rb)) return {Refusal::kBadPortFrame, 1};
    // B's port faces A's (approach directions opposite), reference directions agree.
    const VECTOR3 gd = Mul(va->rot, da);
    const VECTOR3 gr = Mul(va->rot, ra);
    // The third column is the cross product of the first two, as it is in local. Both frames thus
    // have the same handedness and newRot is a pure rotation without mirroring.
    const MATRIX3 target = FromColumns(Scale(gd, -1.0), gr, Scale(Cross(gd, gr), -1.0));
    const MATRIX3 local = FromColumns(db, rb, Cross(db, rb));
    // For an orthonormal frame the transpose is the inverse, so newRot takes db to -gd and rb to
    // gr.
    const MATRIX3 newRot = MatMul(target, Transpose(local));
    const VECTOR3 meet = Add(va->pos, Mul(va->rot, portA.pos));
    // Puts B's port on the meeting point. With A unrotated at the origin, its port at (0, 0, 10)
    // facing +z, and B's port at (0, 0, 5) facing +z, B is turned round and lands at (0, 0, 15).
    const VECTOR3 newPos = Sub(meet, Mul(newRot, portB.pos));
    // Must come before the ports are linked, while B's cluster is still separate from A's.
    MoveCluster(*vb, newPos, newRot);
    portA.mate = vb;
    portA.matePort = pb;
    portB.mate = va;
    portB.matePort = pa;
    // The joined vessels move as one body from now on: B's side takes A's motion.
    const VECTOR3 omega = Mul(va->rot, va->angVel);
    for (VesselRecord* m : Cluster(*va)) {
        if (m == va) continue;
        // Velocity of a point on a rigid body: with omega (0, 0, 0.1) and an offset of (10, 0, 0)
        // from A, the vessel gets A's velocity plus (0, 1, 0).
        m->vel = Add(va->vel, Cross(omega, Sub(m->pos, va->pos)));
        // Angular velocity is kept in each vessel's own axes, so the shared global omega is turned
        // back into m's frame.
        m->angVel = TMul(m->rot, omega);
    }
    return {};
}

// Breaks this one link and leaves positions and velocities alone, so the vessels part with the
// motion they had.
Result World::Undock(const std::string& a, int pa) {
    VesselRecord* va = Find(a);
    if (va == nullptr) return {Refusal::kUnknownVessel, 0};
    if (pa < 0 || static_cast<std::size_t>(pa) >= va->ports.size()) return {Refusal::kNoPort, 0};
    DockPortRecord& port = *va->ports[static_cast<std::size_t>(pa)];
    if (port.mate == nullptr) return {Refusal::kNotDocked, 0};
    VesselRecord* mate = port.mate;
    if (port.matePort >= 0 && static_cast<std::size_t>(port.matePort) < mate->ports.size()) {
        DockPortRecord& other = *mate->ports[static_cast<std::size_t>(port.matePort)];
        other.mate = nullptr;
        other.matePort = -1;
    }
    port.mate = nullptr;
    port.matePort = -1;
    return {};
}

// A free port and an unknown vessel or port all give null; matePort is written only when the port
// exists.
VesselRecord* World::DockedAt(const std::string& name, int port, int* matePort) const {
    const VesselRecord* v = Find(name);
    if (v == nullptr || port < 0 || static_cast<std::size_t>(port) >= v->ports.size())
        return nullptr;
    const DockPortRecord& p = *v->ports[static_cast<std::size_t>(port)];
    if (matePort != nullptr) *matePort = p.matePort;
    return p.mate;
}

}  // namespace hostsim

using hostsim::Fmt;
using hostsim::RecordOf;
using hostsim::VesselRecord;
using hostsim::World;

UINT VESSEL::DockCount() const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("DockCount"), v->name))
        return 0;
    return static_cast<UINT>(v->ports.size());
}

DOCKHANDLE VESSEL::GetDockHandle(UINT n) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("GetDockHandle"), [&] {
            return Fmt("%s, %u", v->name.c_str(), n);
        }))
        return nullptr;
    return n < v->ports.size() ? v->ports[n].get() : nullptr;
}

OBJHANDLE VESSEL::GetDockStatus(DOCKHANDLE hDock) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    // Resolved before the Gate because the recorded text names the port; a foreign handle is
    // recorded as port -1.
    const int port = v->PortIndex(hDock);
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("GetDockStatus"), [&] {
            return Fmt("%s, port %d", v->name.c_str(), port);
        }))
        return nullptr;
    if (port < 0) return nullptr;
    VesselRecord* mate = v->ports[static_cast<std::size_t>(port)]->mate;
    return mate != nullptr ? mate->Handle() : nullptr;
}
