// The class setup record: size, masses, inertia, propellants, thrusters, groups, exhausts,
// beacons, camera, meshes and animations, as the module defines them.
#include <algorithm>

#include "hostsim/Internal.h"

namespace hostsim {
namespace {
constexpr UINT kMaxCopiedGroups = 4096;  // mesh groups copied from one transform
}

int VesselRecord::PropellantIndex(PROPELLANT_HANDLE h) const {
    for (std::size_t i = 0; i < caps.propellants.size(); ++i) {
        if (caps.propellants[i].get() == h) return static_cast<int>(i);
    }
    return -1;
}

int VesselRecord::ThrusterIndex(THRUSTER_HANDLE h) const {
    for (std::size_t i = 0; i < caps.thrusters.size(); ++i) {
        if (caps.thrusters[i].get() == h) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> World::CapsLines(const std::string& name) const {
    std::vector<std::string> out;
    const VesselRecord* v = Find(name);
    if (v == nullptr) return out;
    const ClassCaps& c = v->caps;
    out.push_back(Fmt("class %s", v->className.c_str()));
    out.push_back(Fmt("size %g", c.size));
    out.push_back(Fmt("empty_mass %g", v->emptyMass));
    out.push_back(Fmt("pmi %g %g %g", c.pmi.x, c.pmi.y, c.pmi.z));
    out.push_back(
        Fmt("cross_sections %g %g %g", c.crossSections.x, c.crossSections.y, c.crossSections.z));
    for (std::size_t i = 0; i < c.propellants.size(); ++i) {
        const PropellantRecord& p = *c.propellants[i];
        out.push_back(Fmt("propellant %u max %g mass %g efficiency %g", static_cast<unsigned>(i),
                          p.maxMass, p.mass, p.efficiency));
    }
    for (std::size_t i = 0; i < c.thrusters.size(); ++i) {
        const ThrusterRecord& t = *c.thrusters[i];
        out.push_back(
            Fmt("thruster %u pos %g %g %g dir %g %g %g thrust %g propellant %d isp %g "
                "isp_ref %g p_ref %g",
                static_cast<unsigned>(i), t.pos.x, t.pos.y, t.pos.z, t.dir.x, t.dir.y, t.dir.z,
                t.maxThrust, t.propellant, t.isp, t.ispRef, t.pRef));
    }
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
        std::string members;
        for (int m : c.groups[i]->members) members += Fmt(" %d", m);
        out.push_back(Fmt("group %u type %d members%s", static_cast<unsigned>(i), c.groups[i]->type,
                          members.c_str()));
    }
    for (std::size_t i = 0; i < c.exhausts.size(); ++i) {
        const ExhaustRecord& e = c.exhausts[i];
        out.push_back(
            Fmt("exhaust %u thruster %d length %g width %g pos %g %g %g dir %g %g %g "
                "texture %s",
                static_cast<unsigned>(i), e.thruster, e.length, e.width, e.pos.x, e.pos.y, e.pos.z,
                e.dir.x, e.dir.y, e.dir.z, e.texture == nullptr ? "default" : "own"));
    }
    for (std::size_t i = 0; i < c.beacons.size(); ++i) {
        const BEACONLIGHTSPEC* b = c.beacons[i];
        if (b == nullptr) {
            out.push_back(Fmt("beacon %u null", static_cast<unsigned>(i)));
            continue;
        }
        const std::string pos = b->pos != nullptr ? Fmt("%g %g %g", b->pos->x, b->pos->y, b->pos->z)
                                                  : std::string("null");
        const std::string col = b->col != nullptr ? Fmt("%g %g %g", b->col->x, b->col->y, b->col->z)
                                                  : std::string("null");
        out.push_back(
            Fmt("beacon %u shape %u pos %s col %s size %g falloff %g period %g "
                "duration %g tofs %g active %d",
                static_cast<unsigned>(i), static_cast<unsigned>(b->shape), pos.c_str(), col.c_str(),
                b->size, b->falloff, b->period, b->duration, b->tofs, b->active ? 1 : 0));
    }
    if (c.cameraSet) {
        out.push_back(Fmt("camera %g %g %g", c.cameraOffset.x, c.cameraOffset.y, c.cameraOffset.z));
    }
    for (std::size_t i = 0; i < c.meshes.size(); ++i) {
        const MeshRecord& m = c.meshes[i];
        out.push_back(m.hasOffset ? Fmt("mesh %u %s offset %g %g %g", static_cast<unsigned>(i),
                                        m.name.c_str(), m.offset.x, m.offset.y, m.offset.z)
                                  : Fmt("mesh %u %s", static_cast<unsigned>(i), m.name.c_str()));
    }
    for (std::size_t i = 0; i < c.animations.size(); ++i) {
        const AnimationRecord& a = *c.animations[i];
        out.push_back(Fmt("animation %u initial %.9g state %.9g components %u",
                          static_cast<unsigned>(i), a.initialState, a.state,
                          static_cast<unsigned>(a.components.size())));
        for (std::size_t k = 0; k < a.components.size(); ++k) {
            const AnimationComponentRecord& ac = *a.components[k];
            std::string groups;
            for (UINT g : ac.groups) groups += Fmt(" %u", g);
            std::string line =
                Fmt("component %u %u range %g %g mesh %u groups%s", static_cast<unsigned>(i),
                    static_cast<unsigned>(k), ac.state0, ac.state1, ac.mesh, groups.c_str());
            if (ac.transformType == MGROUP_TRANSFORM::ROTATE) {
                line +=
                    Fmt(" rotate ref %g %g %g axis %g %g %g angle %.9g", ac.ref.x, ac.ref.y,
                        ac.ref.z, ac.axis.x, ac.axis.y, ac.axis.z, static_cast<double>(ac.angle));
            }
            if (ac.parent >= 0) line += Fmt(" parent %d %d", ac.parentAnimation, ac.parent);
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> World::AnimationLines(const std::string& name) const {
    std::vector<std::string> out;
    const VesselRecord* v = Find(name);
    if (v == nullptr) return out;
    for (std::size_t i = 0; i < v->caps.animations.size(); ++i)
        out.push_back(Fmt("%u %.9g", static_cast<unsigned>(i), v->caps.animations[i]->state));
    return out;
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
    if (v == nullptr || World::Current()->Gate("SetSize", Fmt("%s, %.17g", v->name.c_str(), size)))
        return;
    v->caps.size = size;
}

void VESSEL::SetPMI(const VECTOR3& pmi) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || World::Current()->Gate("SetPMI", v->name + ", " + VecText(pmi))) return;
    v->caps.pmi = pmi;
}

void VESSEL::SetCrossSections(const VECTOR3& cs) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || World::Current()->Gate("SetCrossSections", v->name + ", " + VecText(cs)))
        return;
    v->caps.crossSections = cs;
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass,
                                                   double efficiency) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || World::Current()->Gate("CreatePropellantResource",
                                               Fmt("%s, %.17g, %.17g, %.17g", v->name.c_str(),
                                                   maxmass, mass, efficiency)))
        return nullptr;
    auto p = std::make_unique<hostsim::PropellantRecord>();
    p->maxMass = maxmass;
    p->requestedMass = mass;
    p->mass = mass < 0.0 ? maxmass : std::min(mass, maxmass);  // -1: a full tank
    p->efficiency = efficiency;
    PROPELLANT_HANDLE h = p.get();
    v->caps.propellants.push_back(std::move(p));
    return h;
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref,
                                       double p_ref) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr ||
        World::Current()->Gate("CreateThruster",
                               Fmt("%s, pos %s, dir %s, %.17g, %s, %.17g, %.17g, %.17g",
                                   v->name.c_str(), VecText(pos).c_str(), VecText(dir).c_str(),
                                   maxth0, PtrText(hp).c_str(), isp0, isp_ref, p_ref)))
        return nullptr;
    auto t = std::make_unique<hostsim::ThrusterRecord>();
    t->pos = pos;
    t->dir = dir;
    t->maxThrust = maxth0;
    t->propellantHandle = hp;
    t->propellant = v->PropellantIndex(hp);
    t->isp = isp0;
    t->ispRef = isp_ref;
    t->pRef = p_ref;
    THRUSTER_HANDLE h = t.get();
    v->caps.thrusters.push_back(std::move(t));
    return h;
}

THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    std::string members;
    auto g = std::make_unique<hostsim::ThrusterGroupRecord>();
    g->type = static_cast<int>(thgt);
    for (int i = 0; th != nullptr && i < nth; ++i) {
        const int index = v->ThrusterIndex(th[i]);
        g->members.push_back(index);
        members += Fmt(" %d", index);
    }
    if (World::Current()->Gate("CreateThrusterGroup",
                               Fmt("%s, %d, type %d, members%s", v->name.c_str(), nth,
                                   static_cast<int>(thgt), members.c_str())))
        return nullptr;
    THGROUP_HANDLE h = g.get();
    v->caps.groups.push_back(std::move(g));
    return h;
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                        const VECTOR3& dir, SURFHANDLE tex) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr ||
        World::Current()->Gate(
            "AddExhaust", Fmt("%s, thruster %d, %.17g, %.17g, pos %s, dir %s, %s", v->name.c_str(),
                              v->ThrusterIndex(th), lscale, wscale, VecText(pos).c_str(),
                              VecText(dir).c_str(), PtrText(tex).c_str())))
        return 0;
    hostsim::ExhaustRecord e;
    e.thruster = v->ThrusterIndex(th);
    e.length = lscale;
    e.width = wscale;
    e.pos = pos;
    e.dir = dir;
    e.texture = tex;
    v->caps.exhausts.push_back(e);
    return static_cast<UINT>(v->caps.exhausts.size() - 1);
}

void VESSEL::AddBeacon(BEACONLIGHTSPEC* bs) {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || World::Current()->Gate("AddBeacon", v->name + ", " + PtrText(bs))) return;
    v->caps.beacons.push_back(bs);
}

void VESSEL::SetCameraOffset(const VECTOR3& co) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || World::Current()->Gate("SetCameraOffset", v->name + ", " + VecText(co)))
        return;
    v->caps.cameraSet = true;
    v->caps.cameraOffset = co;
}

UINT VESSEL::AddMesh(const char* meshname, const VECTOR3* ofs) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr ||
        World::Current()->Gate("AddMesh", v->name + ", " + hostsim::QuoteText(meshname) +
                                              (ofs != nullptr ? ", " + VecText(*ofs) : "")))
        return 0;
    hostsim::MeshRecord m;
    m.name = meshname != nullptr ? meshname : "";
    m.hasOffset = ofs != nullptr;
    if (ofs != nullptr) m.offset = *ofs;
    v->caps.meshes.push_back(m);
    return static_cast<UINT>(v->caps.meshes.size() - 1);
}

UINT VESSEL::CreateAnimation(double initial_state) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return 0;
    if (World::Current()->Gate("CreateAnimation", Fmt("%s, %.17g", v->name.c_str(), initial_state)))
        return 0;
    auto a = std::make_unique<hostsim::AnimationRecord>();
    a->initialState = initial_state;
    a->state = initial_state;
    v->caps.animations.push_back(std::move(a));
    return static_cast<UINT>(v->caps.animations.size() - 1);
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    if (World::Current()->Gate("AddAnimationComponent",
                               Fmt("%s, %u, %.17g, %.17g, %s, %s", v->name.c_str(), anim, state0,
                                   state1, PtrText(trans).c_str(), PtrText(parent).c_str())))
        return nullptr;
    if (anim >= v->caps.animations.size() || trans == nullptr) return nullptr;
    auto c = std::make_unique<hostsim::AnimationComponentRecord>();
    c->state0 = state0;
    c->state1 = state1;
    c->transform = trans;
    c->transformType = static_cast<int>(trans->type);
    c->mesh = trans->mesh;
    for (UINT i = 0; trans->grp != nullptr && i < trans->ngrp && i < hostsim::kMaxCopiedGroups; ++i)
        c->groups.push_back(trans->grp[i]);
    if (trans->type == MGROUP_TRANSFORM::ROTATE) {
        const MGROUP_ROTATE* r = static_cast<const MGROUP_ROTATE*>(trans);
        c->ref = r->ref;
        c->axis = r->axis;
        c->angle = r->angle;
    }
    c->parentHandle = parent;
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

bool VESSEL::SetAnimation(UINT anim, double state) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return false;
    if (World::Current()->Gate("SetAnimation", Fmt("%s, %u, %.17g", v->name.c_str(), anim, state)))
        return false;
    if (anim >= v->caps.animations.size()) return false;
    v->caps.animations[anim]->state = state;
    ++v->caps.animations[anim]->setCount;
    return true;
}
