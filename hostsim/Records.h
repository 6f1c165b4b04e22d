// The records the stand-in host keeps: per vessel (frames, class setup, attachment points,
// docking ports), per loaded module, per open input box, and per host call. Tests and tools
// read them through the World; the host functions fill them.
#pragma once

#include <cstddef>
#include <cstdint>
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

// An attachment point. Its address is the point's ATTACHMENTHANDLE.
struct AttachmentRecord {
    bool toParent = false;
    std::string id;  // as given (null id: empty)
    VECTOR3 pos{};   // stored bit for bit
    VECTOR3 dir{};
    VECTOR3 rot{};
    bool loose = false;
};

// A vessel's points of one direction, in creation order.
using PointList = std::vector<std::unique_ptr<AttachmentRecord>>;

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

// One vessel as the host holds it. Its address is the vessel's OBJHANDLE.
struct VesselRecord {
    std::string name;
    std::string className;
    // The texts GetName and GetClassName hand out, writable as the simulator's are: copies,
    // so that what a module writes into them changes neither the name nor the class.
    std::string nameText;
    std::string classText;
    VESSEL* iface = nullptr;   // what ovcInit returned
    int interfaceVersion = 0;  // iface->Version(), asked once: 1 VESSEL2, 2 VESSEL3
    ModuleRecord* module = nullptr;
    int flightModel = 1;
    std::uint64_t serial = 0;  // creation order within the World
    bool deleted = false;      // taken out of the list, destroyed after the current callback
    bool destroyed = false;    // ovcExit done; the record stays so stale handles match nothing
    bool exiting = false;      // its ovcExit runs: no handle reaches it any more
    bool fromScenario = false;
    // The motion: global, non-rotating frame, reference body at the origin.
    VECTOR3 pos{};                                       // m
    VECTOR3 vel{};                                       // m/s
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};              // vessel frame -> global frame
    VECTOR3 angVel{};                                    // rad/s, vessel frame
    double emptyMass = 0.0;                              // kg
    PointList parentPoints;                              // to a parent, in order
    PointList childPoints;                               // for children, in order
    std::vector<std::unique_ptr<DockPortRecord>> ports;  // from the class config
    ClassCaps caps;
    // The host's bookkeeping: the vessel's place in the host's list, and the step that moved
    // it last.
    std::size_t listIndex = 0;
    std::uint64_t movedInStep = 0;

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
