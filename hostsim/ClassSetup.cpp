// The class setup record: size, masses, inertia, propellants, thrusters, groups, exhausts,
// beacons, camera, meshes and animations, as the module defines them.
#include <algorithm>

#include "hostsim/Internal.h"

namespace hostsim {
namespace {
// Stores what a module says about its vessel class in the caps of the vessel's record. Each setter
// or creator finds the record, passes the Gate and only then changes caps, so a call made to fail
// leaves the setup as it was. Propellants, thrusters, groups and animation components are handed
// out as record addresses, while exhausts, meshes and animations are known by their position in a
// list. The two index lookups turn handles back into positions, which is how thrusters refer to
// propellants, and groups and exhausts to thrusters.
constexpr UINT kMaxCopiedGroups = 4096;  // mesh groups copied from one transform
}

// Finds the position by comparing addresses, without reading through the handle. A null handle or
// one from another vessel matches no resource made by CreatePropellantResource and gives -1.
int VesselRecord::PropellantIndex(PROPELLANT_HANDLE h) const {
    for (std::size_t i = 0; i < caps.propellants.size(); ++i) {
        if (caps.propellants[i].get() == h) return static_cast<int>(i);
    }
    return -1;
}

// Works like PropellantIndex. The position is the order of creation, and callers store a -1 as it
// is instead of refusing the handle.
int VesselRecord::ThrusterIndex(THRUSTER_HANDLE h) const {
    for (std::size_t i = 0; i < caps.thrusters.size(); ++i) {
        if (caps.thrusters[i].get() == h) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace hostsim

using hostsim::Fmt;
using hostsim::PtrText;
using hostsim::RecordOf;
using hostsim::VecText;
using hostsim::VesselRecord;
using hostsim::World;

void VESSEL::SetSize(double size) const {
    VesselRecord* v = RecordOf(hVessel);
    // The null test must stand first: it keeps the Gate from being passed without a vessel, and
    // the text made for the call record reads v->name.
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("SetSize"), [&] {
            // Seventeen significant digits are enough to tell any two different doubles apart in
            // the call record.
            return Fmt("%s, %.17g", v->name.c_str(), size);
        }))
        return;
    v->caps.size = size;
}

void VESSEL::SetPMI(const VECTOR3& pmi) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("SetPMI"), [&] {
            return v->name + ", " + VecText(pmi);
        }))
        return;
    v->caps.pmi = pmi;
}

void VESSEL::SetCrossSections(const VECTOR3& cs) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("SetCrossSections"), [&] {
            return v->name + ", " + VecText(cs);
        }))
        return;
    v->caps.crossSections = cs;
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass,
                                                   double efficiency) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr ||
        hostsim::Host(World::Current()).Gate(HOST_CALL("CreatePropellantResource"), [&] {
            return Fmt("%s, %.17g, %.17g, %.17g", v->name.c_str(), maxmass, mass, efficiency);
        }))
        return nullptr;
    auto p = std::make_unique<hostsim::PropellantRecord>();
    p->maxMass = maxmass;
    // The argument is kept as given beside the resulting mass, so that a request for a full tank
    // can still be told from an explicit amount.
    p->requestedMass = mass;
    // Any negative mass fills the tank, not just -1, and a larger mass is cut to the maximum. With
    // maxmass 500, a mass of -1 gives 500, 800 gives 500 and 200 gives 200.
    p->mass = mass < 0.0 ? maxmass : std::min(mass, maxmass);  // -1: a full tank
    p->efficiency = efficiency;
    // The address is taken before the move, which leaves p empty; the list then owns the record.
    PROPELLANT_HANDLE h = p.get();
    v->caps.propellants.push_back(std::move(p));
    return h;
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref,
                                       double p_ref) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("CreateThruster"), [&] {
            return Fmt("%s, pos %s, dir %s, %.17g, %s, %.17g, %.17g, %.17g", v->name.c_str(),
                       VecText(pos).c_str(), VecText(dir).c_str(), maxth0, PtrText(hp).c_str(),
                       isp0, isp_ref, p_ref);
        }))
        return nullptr;
    auto t = std::make_unique<hostsim::ThrusterRecord>();
    t->pos = pos;
    t->dir = dir;
    t->maxThrust = maxth0;
    t->propellantHandle = hp;
    // The handle is resolved once, here, so the propellant must have been created before the
    // thruster. A null or foreign handle gives -1, and the thruster is still made, with the raw
    // handle kept beside the index.
    t->propellant = v->PropellantIndex(hp);
    t->isp = isp0;
    t->ispRef = isp_ref;
    t->pRef = p_ref;
    THRUSTER_HANDLE h = t.get();
    v->caps.thrusters.push_back(std::move(t));
    return h;
}

// The group is built before the Gate because the recorded text lists its members as indices. When
// the call is made to fail, the unfinished group is freed on return and the vessel is unchanged.
THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    auto g = std::make_unique<hostsim::ThrusterGroupRecord>();
    g->type = static_cast<int>(thgt);
    // A null array or a count of zero or less gives an empty group. An unknown thruster is kept as
    // -1, so members stay in step with the caller's array: handles of thrusters 2 and 0 with a
    // foreign one between them give 2, -1, 0.
    for (int i = 0; th != nullptr && i < nth; ++i) g->members.push_back(v->ThrusterIndex(th[i]));
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("CreateThrusterGroup"), [&] {
            std::string members;
            for (int index : g->members) members += Fmt(" %d", index);
            return Fmt("%s, %d, type %d, members%s", v->name.c_str(), nth, static_cast<int>(thgt),
                       members.c_str());
        }))
        return nullptr;
    THGROUP_HANDLE h = g.get();
    v->caps.groups.push_back(std::move(g));
    return h;
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                        const VECTOR3& dir, SURFHANDLE tex) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("AddExhaust"), [&] {
            return Fmt("%s, thruster %d, %.17g, %.17g, pos %s, dir %s, %s", v->name.c_str(),
                       v->ThrusterIndex(th), lscale, wscale, VecText(pos).c_str(),
                       VecText(dir).c_str(), PtrText(tex).c_str());
        }))
        return 0;
    hostsim::ExhaustRecord e;
    // An exhaust whose thruster is not found is still added, with -1 as its thruster.
    e.thruster = v->ThrusterIndex(th);
    e.length = lscale;
    e.width = wscale;
    e.pos = pos;
    e.dir = dir;
    e.texture = tex;
    v->caps.exhausts.push_back(e);
    // The new entry is the last one, so the first exhaust has index 0. A call that fails returns 0
    // too, so the value alone does not show that an exhaust was added.
    return static_cast<UINT>(v->caps.exhausts.size() - 1);
}

void VESSEL::AddBeacon(BEACONLIGHTSPEC* bs) {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("AddBeacon"), [&] {
            return v->name + ", " + PtrText(bs);
        }))
        return;
    // The pointer goes into the list as given, without a null check and without copying the spec
    // here.
    v->caps.beacons.push_back(bs);
}

void VESSEL::SetCameraOffset(const VECTOR3& co) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("SetCameraOffset"), [&] {
            return v->name + ", " + VecText(co);
        }))
        return;
    // The flag tells an offset set to zero from one that was never set.
    v->caps.cameraSet = true;
    v->caps.cameraOffset = co;
}

UINT VESSEL::AddMesh(const char* meshname, const VECTOR3* ofs) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || hostsim::Host(World::Current()).Gate(HOST_CALL("AddMesh"), [&] {
            return v->name + ", " + hostsim::QuoteText(meshname) +
                   (ofs != nullptr ? ", " + VecText(*ofs) : "");
        }))
        return 0;
    hostsim::MeshRecord m;
    m.name = meshname != nullptr ? meshname : "";
    // Keeps "no offset given" apart from an explicit zero offset; m.offset is assigned only in the
    // second case.
    m.hasOffset = ofs != nullptr;
    if (ofs != nullptr) m.offset = *ofs;
    v->caps.meshes.push_back(m);
    return static_cast<UINT>(v->caps.meshes.size() - 1);
}

UINT VESSEL::CreateAnimation(double initial_state) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return 0;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("CreateAnimation"), [&] {
            return Fmt("%s, %.17g", v->name.c_str(), initial_state);
        }))
        return 0;
    auto a = std::make_unique<hostsim::AnimationRecord>();
    a->initialState = initial_state;
    // The current state starts at the initial one. SetAnimation later changes only the current
    // state, so the initial one stays available.
    a->state = initial_state;
    v->caps.animations.push_back(std::move(a));
    return static_cast<UINT>(v->caps.animations.size() - 1);
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("AddAnimationComponent"), [&] {
            return Fmt("%s, %u, %.17g, %.17g, %s, %s", v->name.c_str(), anim, state0, state1,
                       PtrText(trans).c_str(), PtrText(parent).c_str());
        }))
        return nullptr;
    // Checked after the Gate, so a call with a bad index or no transform is still counted. The
    // index must come from an earlier CreateAnimation on this vessel.
    if (anim >= v->caps.animations.size() || trans == nullptr) return nullptr;
    auto c = std::make_unique<hostsim::AnimationComponentRecord>();
    c->state0 = state0;
    c->state1 = state1;
    // The pointer is kept, and the type, mesh and groups are also copied, so those copies show the
    // transform as it was at this call.
    c->transform = trans;
    c->transformType = static_cast<int>(trans->type);
    c->mesh = trans->mesh;
    // A null group list leaves groups empty whatever ngrp says. The cap bounds the copy: an ngrp
    // of 5000 copies the first 4096 entries.
    for (UINT i = 0; trans->grp != nullptr && i < trans->ngrp && i < hostsim::kMaxCopiedGroups; ++i)
        c->groups.push_back(trans->grp[i]);
    // The type field decides whether the downcast is valid, so the rotation fields may be read
    // only for ROTATE. For other types ref, axis and angle keep the record's defaults.
    if (trans->type == MGROUP_TRANSFORM::ROTATE) {
        const MGROUP_ROTATE* r = static_cast<const MGROUP_ROTATE*>(trans);
        c->ref = r->ref;
        c->axis = r->axis;
        c->angle = r->angle;
    }
    c->parentHandle = parent;
    // The parent may belong to any animation of this vessel, so all are searched, and the match is
    // stored as animation index and component index. The new component is not in a list yet and
    // cannot match itself. If nothing matches, only parentHandle tells which parent was asked for.
    for (std::size_t ai = 0; parent != nullptr && ai < v->caps.animations.size(); ++ai) {
        const auto& comps = v->caps.animations[ai]->components;
        for (std::size_t k = 0; k < comps.size(); ++k) {
            if (comps[k].get() == parent) {
                c->parentAnimation = static_cast<int>(ai);
                c->parent = static_cast<int>(k);
            }
        }
    }
    ANIMATIONCOMPONENT_HANDLE h = c.get();
    v->caps.animations[anim]->components.push_back(std::move(c));
    return h;
}

// Stores the state as given, without limiting its range. Only calls that take effect raise
// setCount, and setting the same state again counts too.
bool VESSEL::SetAnimation(UINT anim, double state) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return false;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("SetAnimation"), [&] {
            return Fmt("%s, %u, %.17g", v->name.c_str(), anim, state);
        }))
        return false;
    if (anim >= v->caps.animations.size()) return false;
    v->caps.animations[anim]->state = state;
    ++v->caps.animations[anim]->setCount;
    return true;
}
