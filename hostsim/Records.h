// The records the stand-in host keeps: per vessel (frames, class setup, attachment points,
// docking ports), per loaded module, per open input box, and per host call. Tests and tools
// read them through the World; the host functions fill them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/OrbiterApi.h"

namespace hostsim {

// Records the host keeps per vessel. Handles given to the module are the addresses of these
// records; they stay valid for the owning vessel's life. Indices are 0-based, in creation
// order; -1 stands for "no such record" (an unknown or null handle was passed).

struct PropellantRecord {
    double maxMass = 0.0;        // kg
    double mass = 0.0;           // kg, current (the -1 of creation means full: maxMass)
    double efficiency = 1.0;     // 0..1
    double requestedMass = 0.0;  // the mass argument exactly as passed (may be -1)
};

struct ThrusterRecord {
    VECTOR3 pos{};                                 // vessel frame, m
    VECTOR3 dir{};                                 // thrust direction, vessel frame
    double maxThrust = 0.0;                        // N
    int propellant = -1;                           // index into ClassCaps::propellants, -1 none
    PROPELLANT_HANDLE propellantHandle = nullptr;  // exactly as passed
    double isp = 0.0;                              // m/s
    double ispRef = 0.0;                           // m/s at reference pressure
    double pRef = 0.0;                             // Pa
    double level = 0.0;                            // 0..1, not driven by the stand-in
};

struct ThrusterGroupRecord {
    int type = 0;              // THGROUP_TYPE code as passed
    std::vector<int> members;  // thruster indices in the order handed over (-1 unknown)
};

struct ExhaustRecord {
    int thruster = -1;             // thruster index
    double length = 0.0;           // m
    double width = 0.0;            // m
    VECTOR3 pos{};                 // vessel frame, m
    VECTOR3 dir{};                 // vessel frame
    SURFHANDLE texture = nullptr;  // null = the host's default flame texture
};

struct MeshRecord {
    std::string name;
    bool hasOffset = false;
    VECTOR3 offset{};  // vessel frame, m
};

struct AnimationComponentRecord {
    double state0 = 0.0;                    // start of the component's state range
    double state1 = 0.0;                    // end of it
    MGROUP_TRANSFORM* transform = nullptr;  // the address as passed; the module keeps it alive
    // A copy of the transform's values at the time the component was added.
    int transformType = MGROUP_TRANSFORM::NULLTRANSFORM;
    UINT mesh = 0;
    std::vector<UINT> groups;  // copied from grp[0..ngrp)
    VECTOR3 ref{};             // rotation only
    VECTOR3 axis{};            // rotation only
    float angle = 0.0f;        // rotation only, rad
    int parentAnimation = -1;  // the parent component: its animation and index there
    int parent = -1;
    ANIMATIONCOMPONENT_HANDLE parentHandle = nullptr;  // as passed
};

struct AnimationRecord {
    double initialState = 0.0;
    double state = 0.0;  // the latest SetAnimation value (starts at initialState)
    int setCount = 0;    // SetAnimation calls that changed or kept the state
    std::vector<std::unique_ptr<AnimationComponentRecord>> components;
};

// Everything the module defined in class setup (and later).
struct ClassCaps {
    double size = 0.0;        // m
    VECTOR3 pmi{};            // m^2
    VECTOR3 crossSections{};  // m^2
    bool cameraSet = false;
    VECTOR3 cameraOffset{};  // vessel frame, m
    std::vector<std::unique_ptr<PropellantRecord>> propellants;
    std::vector<std::unique_ptr<ThrusterRecord>> thrusters;
    std::vector<std::unique_ptr<ThrusterGroupRecord>> groups;
    std::vector<ExhaustRecord> exhausts;
    std::vector<BEACONLIGHTSPEC*> beacons;  // the addresses, as the host keeps them
    std::vector<MeshRecord> meshes;
    std::vector<std::unique_ptr<AnimationRecord>> animations;  // identifier = index
};

// A cache line holds the identifier and the position of a point, which another vessel's
// scan reads together.
struct alignas(64) AttachmentRecord {
    bool toParent = false;
    std::string id;  // as given (null id: empty)
    VECTOR3 pos{};   // stored bit for bit
    VECTOR3 dir{};
    VECTOR3 rot{};
    bool loose = false;
};

// The attachment points of a World are made in blocks that live as long as the World (see
// World::NewPoint), one after the other, so that a vessel's points lie together and after the
// previous vessel's. A vessel's lists own none of them: dropping a list entry frees nothing.
struct PointInBlock {
    void operator()(AttachmentRecord*) const {}
};

// A vessel's points of one direction, in creation order, used as a vector of them. The first
// two are kept inside the list itself (a crew vessel has two points to a parent), so that the
// look-ups another vessel makes of them read nothing outside the vessel's record; a longer
// list moves into a vector of its own.
class PointList {
  public:
    using Element = std::unique_ptr<AttachmentRecord, PointInBlock>;

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Element* begin() const { return data(); }
    const Element* end() const { return data() + count; }
    const Element& operator[](std::size_t i) const { return data()[i]; }
    const Element& back() const { return data()[count - 1]; }
    void emplace_back(AttachmentRecord* a) {
        if (count < kInside && more.empty()) {
            inside[count].reset(a);
        } else {
            if (more.empty()) {
                more.reserve(2 * kInside);
                for (std::size_t i = 0; i < count; ++i) more.emplace_back(std::move(inside[i]));
            }
            more.emplace_back(a);
        }
        ++count;
    }
    void clear() {
        for (Element& e : inside) e.reset();
        more.clear();
        count = 0;
    }

  private:
    static constexpr std::size_t kInside = 2;
    const Element* data() const { return more.empty() ? inside : more.data(); }
    std::uint32_t count = 0;
    Element inside[kInside];
    std::vector<Element> more;  // every point, once there are more than kInside
};

struct VesselRecord;

struct DockPortRecord {
    VECTOR3 pos{};                 // vessel frame, m
    VECTOR3 dir{};                 // approach direction (out of the port)
    VECTOR3 rot{};                 // reference direction
    VesselRecord* mate = nullptr;  // the docked vessel, or null
    int matePort = -1;             // port index on the mate
};

// A class configuration file: `key = value` lines and the dock list.
struct ClassConfig {
    std::string className;  // as asked for
    std::string path;       // the file found, relative to the root folder
    std::vector<std::pair<std::string, std::string>> items;  // in file order
    std::vector<DockPortRecord> ports;
    // The value of the first item whose key equals key ignoring case; empty when absent.
    std::string Value(const std::string& key) const;
};

struct ModuleRecord;

// A text kept inside the record that holds it when it fits (the common case), on the heap
// when it does not: reading it then touches no memory beyond the record. The host hands some
// out as writable char* (GetName, GetClassName), as the simulator's are.
template <std::size_t kInlineSize>
class InlineText {
  public:
    void Set(const std::string& text) {
        if (text.size() < kInlineSize) {
            std::memcpy(inlineChars, text.c_str(), text.size() + 1);
            spill.reset();
        } else {
            spill = std::make_unique<char[]>(text.size() + 1);
            std::memcpy(spill.get(), text.c_str(), text.size() + 1);
        }
        size = static_cast<std::uint32_t>(text.size());
    }
    char* Data() { return spill ? spill.get() : inlineChars; }
    const char* Data() const { return spill ? spill.get() : inlineChars; }
    std::size_t Size() const { return size; }  // as set (a module may write a zero into it)

  private:
    char inlineChars[kInlineSize] = {};
    std::uint32_t size = 0;
    std::unique_ptr<char[]> spill;  // a longer text
};

// One vessel as the host holds it. Its address is the vessel's OBJHANDLE.
struct alignas(64) VesselRecord {
    // The record starts with what the host's step reads (the interface, the state and the
    // motion of a vessel that moves alone: cache lines 0 to 2), then what the look-ups of
    // another vessel read besides (the points to a parent and the texts, with the texts
    // inside: lines 3 to 5). Walking many vessels thus touches few lines of each, and the
    // same ones of every record (the World makes records one after the other in blocks, and
    // reads the next ones ahead of a walk).
    VESSEL* iface = nullptr;   // what ovcInit returned
    int interfaceVersion = 0;  // iface->Version(), asked once: 1 VESSEL2, 2 VESSEL3
    bool deleted = false;      // taken out of the list, destroyed after the current callback
    bool destroyed = false;    // ovcExit done; the record stays so stale handles match nothing
    bool exiting = false;      // its ovcExit runs: no handle reaches it any more
    bool fromScenario = false;
    bool hasPorts = false;  // ports is not empty (without, the vessel is never docked)
    // The motion: global, non-rotating frame, reference body at the origin.
    VECTOR3 pos{};                           // m
    VECTOR3 vel{};                           // m/s
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  // vessel frame -> global frame
    VECTOR3 angVel{};                        // rad/s, vessel frame

    alignas(64) PointList parentPoints;  // to a parent, in order
    // The texts GetClassName and GetName hand out (writable, as the host's are), and the
    // name again for oapiGetObjectName.
    InlineText<16> classText;
    InlineText<40> nameText;
    InlineText<40> nameCopy;

    std::uint64_t movedInStep = 0;  // the host's bookkeeping: the step that moved it last
    std::vector<std::unique_ptr<DockPortRecord>> ports;  // from the class config
    PointList childPoints;                               // for children, in order
    std::string name;
    int flightModel = 1;
    std::string className;
    ModuleRecord* module = nullptr;
    std::uint64_t serial = 0;  // creation order within the World
    double emptyMass = 0.0;    // kg
    ClassCaps caps;

    OBJHANDLE Handle() { return static_cast<OBJHANDLE>(this); }
    int AttachmentIndex(ATTACHMENTHANDLE h, bool* toParent = nullptr) const;
    int PortIndex(DOCKHANDLE h) const;
    int PropellantIndex(PROPELLANT_HANDLE h) const;
    int ThrusterIndex(THRUSTER_HANDLE h) const;
};

// A vessel module library loaded once per World.
struct ModuleRecord {
    std::string name;         // as named by the class config ("Halvorn")
    std::string path;         // the file loaded
    void* library = nullptr;  // system handle
    HINSTANCE instance = nullptr;
    void (*initModule)(HINSTANCE) = nullptr;
    const char* (*moduleDate)() = nullptr;
    int (*getModuleVersion)() = nullptr;
    VESSEL* (*ovcInit)(OBJHANDLE, int) = nullptr;
    void (*ovcExit)(VESSEL*) = nullptr;
    bool initialised = false;  // InitModule called
    int version = 0;           // GetModuleVersion as asked once at load
    std::string date;          // ModuleDate as read at load
};

// An open input box.
struct InputBoxRecord {
    std::string title;
    std::string initialText;  // empty when none was given
    bool hasInitialText = false;
    int width = 0;
    InputBoxCallback callback = nullptr;
    void* context = nullptr;
    // The vessel whose callback opened it. The box outlives it, as the simulator's dialogs do:
    // a module must not let an answer reach a vessel that is gone.
    VesselRecord* owner = nullptr;
    std::uint64_t serial = 0;
};

// One Text call on the recording sketchpad: the text of exactly len characters.
struct HudText {
    int x = 0;
    int y = 0;
    std::string text;
};

// One host call as the module made it: its name and its arguments written as text.
struct CallRecord {
    std::string name;
    std::string args;
    bool failed = false;  // a fault fired for it
};

}  // namespace hostsim
