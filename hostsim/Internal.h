// Shared pieces of the stand-in host's implementation: text formatting, vector arithmetic,
// the platform wrappers, the scenario block handed to modules, and the guard around calls
// into module code.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/ModuleMarks.h"
#include "hostsim/Strings.h"
#include "hostsim/World.h"

namespace hostsim {

// "x y z" with each number in %.17g: the form used in call records and scenario lines.
std::string VecText(const VECTOR3& v);
std::string PtrText(const void* p);
std::string QuoteText(const char* s);  // "text" or null

// Vector and matrix arithmetic; the small ones inline, as every frame conversion uses them.
inline VECTOR3 Add(const VECTOR3& a, const VECTOR3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline VECTOR3 Sub(const VECTOR3& a, const VECTOR3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline VECTOR3 Scale(const VECTOR3& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
inline double Dot(const VECTOR3& a, const VECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// m * v
inline VECTOR3 Mul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}
// transpose(m) * v
inline VECTOR3 TMul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
            m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}
inline MATRIX3 MatMul(const MATRIX3& a, const MATRIX3& b) {
    MATRIX3 r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32;
    r.m13 = a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32;
    r.m23 = a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33;
    r.m31 = a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31;
    r.m32 = a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32;
    r.m33 = a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33;
    return r;
}
inline MATRIX3 Transpose(const MATRIX3& m) {
    return {m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33};
}
double Length(const VECTOR3& a);
MATRIX3 Identity();
// Rotation by angle (rad) about a unit axis.
MATRIX3 AxisRotation(const VECTOR3& axis, double angle);
// Matrix whose columns are a, b, c.
MATRIX3 FromColumns(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c);

// Platform wrappers (Platform.cpp): the only place with operating-system calls.
namespace os {
void* LibraryOpen(const std::string& path);
void* LibrarySymbol(void* library, const char* name);
void LibraryClose(void* library);
std::string LibraryError();
}  // namespace os

// The standard vessel state read from scenario lines; ParseScenarioLineEx fills it and the
// host applies it after clbkLoadStateEx.
struct ScenarioStatus {
    bool hasPos = false, hasVel = false, hasArot = false, hasVrot = false;
    VECTOR3 pos{}, vel{}, arot{}, vrot{};  // m, m/s, rad, rad/s
    int status = 0;
    std::vector<std::pair<int, double>> propellantLevels;  // index, level 0..1
    struct DockInfo {
        int port;
        int remotePort;
        std::string remoteName;
    };
    std::vector<DockInfo> docks;
};

// Size of the line buffer handed out by oapiReadScenario_nextline, terminator included.
constexpr int kScenarioLineSize = 1024;
// Size of the text buffer handed to input box callbacks, terminator included.
constexpr int kInputBoxTextSize = 256;

// A vessel's block of a scenario file as the module sees it (FILEHANDLE).
struct ScenarioBlock {
    std::vector<std::string> lines;  // read: the block's lines, leading blanks removed
    std::size_t next = 0;
    char buffer[kScenarioLineSize] = {};
    std::vector<std::string> written;  // write: "ITEM value"
    ScenarioStatus status;             // what ParseScenarioLineEx read
};

// The argument text of a host call as its record shows it. It is built only when the World
// keeps call records, so that a host call costs no formatting while nothing records: a
// ready text (a vessel's name) is taken as it stands, and anything that needs formatting is
// passed as a function that returns the text, called at most once:
//     Host(w).Gate(HOST_CALL("SetEmptyMass"), [&] { return Fmt("%s, %.17g", name, mass); })
// A CallArgs refers to what it was made from; it lives only for the host call it describes.
class CallArgs {
  public:
    CallArgs(const std::string& ready) : ready(&ready) {}  // NOLINT: implicit by design
    CallArgs(const char* ready) : readyChars(ready) {}     // NOLINT: implicit by design
    template <typename Make, typename = decltype(std::string(std::declval<const Make&>()()))>
    CallArgs(const Make& make)  // NOLINT: implicit by design
        : maker(&make), build([](const void* m) { return (*static_cast<const Make*>(m))(); }) {}

    std::string Text() const {
        if (ready != nullptr) return *ready;
        if (build != nullptr) return build(maker);
        return readyChars != nullptr ? std::string(readyChars) : std::string();
    }

  private:
    const std::string* ready = nullptr;
    const char* readyChars = nullptr;
    const void* maker = nullptr;
    std::string (*build)(const void*) = nullptr;
};

// A place in the host that makes a host call, with its own count of the calls made there
// (HOST_CALL makes one per call site). A count belongs to the count epoch it was made in: a
// new World and ClearCalls start a new epoch, so that every count starts again from 0
// without visiting the sites. The same name may stand at more than one site;
// World::CallCount adds them up.
struct CallSite {
    const char* name;     // the call's name, a literal
    std::uint64_t epoch;  // the epoch of count; 0: never used
    std::size_t count;    // calls made here in that epoch
    CallSite* next;       // the sites used so far, in a list the World walks to count by name
};

// The call site of a host call named by a literal: a counter of its own, made once, with no
// guard and no look-up (a constant-initialised static), so that counting a call costs one
// increment.
#define HOST_CALL(literal)                                       \
    ([]() -> ::hostsim::CallSite& {                              \
        static ::hostsim::CallSite site{literal, 0, 0, nullptr}; \
        return site;                                             \
    }())

// The World's side that only the host functions (the oapi functions and the VESSEL members)
// use: call records and faults, the reference body, input boxes opened by a module, status
// records, clusters of docked vessels and the scenario blocks handed out. Tests and tools
// cannot reach it; they see World.h only.
class HostSide {
  public:
    explicit HostSide(World& world) : w(world) {}
    // Records a call and tells whether a fault fires for it.
    // The call is named by its call site (HOST_CALL); its arguments are built only when the
    // World records calls.
    bool Gate(CallSite& call, const CallArgs& args) { return w.Gate(call, args); }
    void Record(CallSite& call, const CallArgs& args) { w.Record(call, args); }
    bool IsBody(OBJHANDLE h) const { return w.IsBody(h); }
    VesselRecord* LiveRecord(OBJHANDLE h) const { return w.FromHandle(h); }
    VesselRecord* FromHandleIncludingDeleted(OBJHANDLE h) const {
        return w.FromHandleIncludingDeleted(h);
    }
    void OpenInputBox(const char* title, InputBoxCallback clbk, const char* buf, int vislen,
                      void* usrdata) {
        w.OpenInputBox(title, clbk, buf, vislen, usrdata);
    }
    void CountDate2Int() { ++w.date2IntCalls; }
    void RecordInitLib(HINSTANCE h) { w.initLibCalls.push_back(h); }
    void ApplyStatus(VesselRecord& v, const VESSELSTATUS& status) { w.ApplyStatus(v, status); }
    void FillStatus(const VesselRecord& v, VESSELSTATUS& status) const { w.FillStatus(v, status); }
    void MoveCluster(VesselRecord& v, const VECTOR3& newPos, const MATRIX3& newRot) {
        w.MoveCluster(v, newPos, newRot);
    }
    std::vector<VesselRecord*> Cluster(VesselRecord& v) const { return w.Cluster(v); }
    ScenarioBlock* ActiveBlock(FILEHANDLE scn) const { return w.ActiveBlock(scn); }
    ScenarioStatus* ActiveStatus(void* status) const { return w.ActiveStatus(status); }
    bool Delete(VesselRecord* vessel, VesselRecord* alternative) {
        return w.Delete(vessel, alternative);
    }

  private:
    World& w;
};

// The host side of the current World (which must exist).
inline HostSide Host(World* world) {
    return HostSide(*world);
}

// Marks a call into module code: vessels deleted meanwhile are destroyed when the outermost
// call returns.
// The vessel whose code runs (null for module-wide entry points) owns what it opens meanwhile.
// construction: a module's load or a vessel's ovcInit, rather than a callback.
struct CallbackScope {
    explicit CallbackScope(World& w, VesselRecord* vessel = nullptr, bool construction = false)
        : world(w), mark(construction) {
        world.EnterCallback(vessel);
    }
    ~CallbackScope() { world.LeaveCallback(); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
    World& world;
    ModuleCodeMark mark;
};

// The record behind a VESSEL's handle in the current World (deleted vessels not yet destroyed
// included), or null.
inline VesselRecord* RecordOf(OBJHANDLE h) {
    World* w = World::Current();
    return w != nullptr ? Host(w).FromHandleIncludingDeleted(h) : nullptr;
}
// The callbacks of a vessel, or null when its interface is older than VESSEL2 (VESSEL3).
inline VESSEL2* Callbacks(VesselRecord& v) {
    if (v.iface == nullptr || v.destroyed || v.interfaceVersion < 1) return nullptr;
    return static_cast<VESSEL2*>(v.iface);
}
inline VESSEL3* Callbacks3(VesselRecord& v) {
    if (v.iface == nullptr || v.destroyed || v.interfaceVersion < 2) return nullptr;
    return static_cast<VESSEL3*>(v.iface);
}

// Parses three numbers; false unless all three are finite.
bool ParseVector(const char* text, VECTOR3& v, const char** end = nullptr);
// Splits text into lines (without line ends). A line ends at "\r\n", at "\n" or at a "\r"
// alone, so that files written on any system read the same.
std::vector<std::string> SplitLines(const std::string& text);
// An absolute path ("/x", "\\x" or "C:...").
bool IsAbsolutePath(const std::string& path);
// A path that names one file as written: not empty, without control characters.
bool PlainPath(const std::string& path);
// Reads a whole regular file (a path of the system, already resolved); false for a folder, a
// file that cannot be opened or a failed read (Files.cpp).
bool ReadWholeFile(const std::string& file, std::string& content);
// Writes a whole file at a path of the system (already resolved, or absolute) as
// World::WriteFile writes one: beside it, then renamed over it; false with the reason in *why
// (RootFiles.cpp).
bool WriteWholeFile(const std::string& file, const std::string& content, std::string* why);
// Counts a call of a file operation on the file layer's shared table and tells whether a fault
// armed on it fails this call, as the layer does for the module's calls (RootFiles.cpp).
bool FileCallFails(platform::FileCall op);
// Whether a line is one of the host's standard lines with numbers (RPOS, RVEL, AROT, VROT,
// PRPLEVEL) holding a number that reads as NaN or infinite.
bool HasNotFiniteNumber(const std::string& line);

}  // namespace hostsim
