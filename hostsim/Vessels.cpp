// The vessel list: creation through the module protocol, names, focus, deletion, empty mass,
// and the VESSEL / VESSEL2 base parts that belong to no other area.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/Text.h"
#include "hostsim/Internal.h"

namespace hostsim {
namespace {

// Not const, because GetName and GetClassName return a plain char*.
char emptyText[1] = "";  // handed out where a vessel has no text to give

// A name that a scenario file can hold and read back: not empty, no blank at either end, no
// control characters and no ':' (the header separator). Blanks inside are allowed.
bool ValidName(const std::string& name) {
    // A tab at either end is not tested here; the control character test below refuses it anywhere
    // in the name.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        // Where char is signed, a byte from 0x80 up would be negative and count as a control
        // character; the cast lets names with such bytes pass.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ' || u == 0x7f || c == ':') return false;
    }
    return true;
}

}  // namespace

VesselRecord* World::Create(const std::string& name, const std::string& className,
                            const VECTOR3& pos) {
    VESSELSTATUS status{};
    status.rpos = pos;
    status.rbody = BodyHandle();
    status.fuel = -1.0;  // the tanks stay as class setup fills them
    return CreateInternal(name, className, &status, nullptr);
}

VesselRecord* World::Create(const std::string& name, const std::string& className,
                            const VESSELSTATUS& status) {
    return CreateInternal(name, className, &status, nullptr);
}

// The checks run in a fixed order and the first failure is the answer. moduleName stays empty when
// the name or the class is refused, and names the module that was tried on kNoModule.
Refusal World::CheckCreate(const std::string& name, const std::string& className, ClassConfig& cfg,
                           std::string& moduleName, ModuleRecord*& module) {
    module = nullptr;
    moduleName.clear();
    if (!ValidName(name)) return Refusal::kBadName;
    if (Find(name) != nullptr) return Refusal::kNameTaken;
    if (!ReadClassConfig(className, cfg)) return Refusal::kUnknownClass;
    moduleName = cfg.Value("Module");
    // A class whose config has no Module entry uses the module that bears the class name.
    if (moduleName.empty()) moduleName = className;
    module = LoadModule(moduleName);
    return module != nullptr ? Refusal::kNone : Refusal::kNoModule;
}

// Runs the same checks as a real creation but adds no vessel. It does go through LoadModule when
// the name and class pass. The module argument may be null; otherwise it gets the module name even
// when the answer is a refusal.
Refusal World::CanCreate(const std::string& name, const std::string& className,
                         std::string* module) {
    ClassConfig cfg;
    std::string moduleName;
    ModuleRecord* record = nullptr;
    const Refusal why = CheckCreate(name, className, cfg, moduleName, record);
    if (module != nullptr) *module = moduleName;
    return why;
}

// Creation runs in the order that modules rely on: checks, record, status, listing, ovcInit,
// clbkSetClassCaps, fuel, scenario lines, clbkPostCreation, focus. A callback may delete the new
// vessel, so v->deleted is tested again between the steps. On failure the result is null and the
// reason is in lastError. status and scn may each be null; with a scn the vessel counts as loaded
// from a scenario.
VesselRecord* World::CreateInternal(const std::string& name, const std::string& className,
                                    const VESSELSTATUS* status, ScenarioBlock* scn) {
    lastError.clear();
    if (!started) {
        lastError = "the World is not started";
        return nullptr;
    }
    ClassConfig cfg;
    std::string moduleName;
    ModuleRecord* module = nullptr;
    switch (CheckCreate(name, className, cfg, moduleName, module)) {
        case Refusal::kNone:
            break;
        case Refusal::kBadName:
            lastError = "invalid vessel name \"" + name + "\"";
            return nullptr;
        case Refusal::kNameTaken:
            lastError = "vessel name taken: " + name;
            return nullptr;
        case Refusal::kUnknownClass:
            lastError = "unknown vessel class: " + className;
            return nullptr;
        default:
            return nullptr;  // LoadModule said why
    }

    // The record is held by a unique_ptr, so its address stays the same while records grows;
    // byHandle, byName, the vessel list and the focus keep plain pointers to it.
    records.push_back(std::make_unique<VesselRecord>());
    VesselRecord* v = records.back().get();
    byHandle.emplace(v->Handle(), v);
    v->name = name;
    v->className = className;
    // GetName and GetClassName hand out writable pointers into these copies. name itself must stay
    // unchanged while the vessel is listed, because the key in byName is a view of its characters.
    v->nameText = name;
    v->classText = className;
    v->module = module;
    v->serial = nextSerial++;
    v->fromScenario = scn != nullptr;
    for (const DockPortRecord& p : cfg.ports)
        v->ports.push_back(std::make_unique<DockPortRecord>(p));
    // The status is applied before ovcInit, so the module's constructor already finds the vessel
    // in its place. The fuel has to wait until class setup has defined the tanks.
    if (status != nullptr) ApplyStatus(*v, *status);
    // Listed and named before ovcInit runs, so that a module which looks its own vessel up by name
    // or index during construction finds it.
    List(v);
    byName.emplace(std::string_view(v->name), v);

    {
        CallbackScope scope(*this, v, true);
        // The interface is stored while the callback scope is still open. Until then iface is null
        // although the vessel can already be found.
        v->iface = module->ovcInit(v->Handle(), v->flightModel);
        if (v->iface != nullptr) v->interfaceVersion = v->iface->Version();
    }
    // Without an interface there is nothing for ovcExit to take, so the vessel is marked destroyed
    // at once instead of being queued. Its name is free again, while the record stays in records
    // and its handle is not given to another vessel.
    if (v->iface == nullptr) {
        Unlist(v);
        byName.erase(std::string_view(v->name));
        v->deleted = true;
        v->destroyed = true;
        lastError = "the module created no vessel of class " + className;
        return nullptr;
    }
    VESSEL2* cb = Callbacks(*v);
    if (cb != nullptr && !v->deleted) {
        CallbackScope scope(*this, v);
        // cfg is a local of this function, so the handle is good only until the creation returns;
        // a module must read what it needs during the callback.
        cb->clbkSetClassCaps(static_cast<FILEHANDLE>(&cfg));
    }
    // The fuel is a fraction of the first tank, held to at most 1: 0.5 with a maxMass of 2000
    // gives 1000, and 1.5 gives 2000. A negative or not finite value leaves the tank as
    // clbkSetClassCaps set it. Other tanks are not touched.
    if (status != nullptr && !v->caps.propellants.empty() && std::isfinite(status->fuel) &&
        status->fuel >= 0.0) {
        PropellantRecord& p = *v->caps.propellants[0];
        p.mass = p.maxMass * std::min(1.0, std::max(0.0, status->fuel));
    }
    if (scn != nullptr && !v->deleted) {
        // The block is registered in activeBlocks just for the time in which its lines are read.
        activeBlocks.push_back(scn);
        if (cb != nullptr) {
            CallbackScope scope(*this, v);
            cb->clbkLoadStateEx(static_cast<FILEHANDLE>(scn), &scn->status);
        } else {
            // A vessel without VESSEL2 callbacks has no clbkLoadStateEx to read the block, so the
            // lines go to its parser one by one. The parser gets a copy in scn->buffer, which
            // leaves scn->lines unchanged.
            for (const std::string& line : scn->lines) {
                text::Copy(scn->buffer, line.c_str());
                (void)v->iface->ParseScenarioLineEx(scn->buffer, &scn->status);  // all lines
            }
        }
        activeBlocks.erase(std::remove(activeBlocks.begin(), activeBlocks.end(), scn),
                           activeBlocks.end());
        // Reading the block gathers the state in scn->status; it reaches the vessel in one go once
        // the lines are through.
        ApplyScenarioStatus(*v, scn->status);
    }
    if (cb != nullptr && !v->deleted) {
        CallbackScope scope(*this, v);
        cb->clbkPostCreation();
    }
    // The record still exists at this point, but the caller must not get a vessel that one of its
    // own callbacks has deleted.
    if (v->deleted) {
        lastError = "the vessel was deleted while it was being created";
        return nullptr;
    }
    // Comes last, so that a first vessel gets its focus callback after clbkPostCreation.
    if (focus == nullptr) SetFocus(v);
    return v;
}

bool World::Delete(const std::string& name) {
    return Delete(Find(name), nullptr);
}

bool World::Delete(VesselRecord* vessel) {
    return Delete(vessel, nullptr);
}

// Deletion has two stages. Here the vessel leaves the list, the names, its docks and the focus at
// once, so its name can be reused straight away. The module's object goes later, in Destroy, which
// waits while a callback is running. False means a null or already deleted vessel.
bool World::Delete(VesselRecord* v, VesselRecord* alternative) {
    if (v == nullptr || v->deleted) return false;
    // Set before anything else: the focus change below runs module callbacks, and a second Delete
    // of the same vessel from there must return false instead of queueing it twice.
    v->deleted = true;
    Unlist(v);
    byName.erase(std::string_view(v->name));
    for (std::size_t i = 0; i < v->ports.size(); ++i) {
        DockPortRecord& p = *v->ports[i];
        // Both sides of a dock point at each other, so the partner's port is freed as well;
        // otherwise it would go on naming a deleted vessel.
        if (p.mate != nullptr && p.matePort >= 0 &&
            static_cast<std::size_t>(p.matePort) < p.mate->ports.size()) {
            DockPortRecord& q = *p.mate->ports[static_cast<std::size_t>(p.matePort)];
            q.mate = nullptr;
            q.matePort = -1;
        }
        p.mate = nullptr;
        p.matePort = -1;
    }
    if (focus == v) {
        // With focus cleared first, SetFocus sees no old vessel and sends no clbkFocusChanged to
        // the deleted one. v is already unlisted, so FirstListed cannot return it, and an
        // alternative that is v itself fails the deleted test.
        focus = nullptr;
        VesselRecord* next =
            (alternative != nullptr && !alternative->deleted) ? alternative : FirstListed();
        if (next != nullptr) SetFocus(next);
    }
    pending.push_back(v);
    // Inside a callback the vessel's own code may still be on the stack, and ovcExit would pull
    // the object away under it. The queue then waits for the LeaveCallback that brings the depth
    // back to 0.
    if (callbackDepth == 0) DestroyPending();
    return true;
}

void World::Clear() {
    focus = nullptr;  // no focus hand-over from vessel to vessel while all of them go
    // A copy, because Listed returns a reference to the list that each Delete changes.
    const std::vector<VesselRecord*> all = Listed();
    for (VesselRecord* v : all) (void)Delete(v, nullptr);  // each was live: always true
    DestroyPending();
}

void World::DestroyPending() {
    if (destroying) return;  // an ovcExit that deletes further vessels: the loop takes them
    destroying = true;
    while (!pending.empty()) {
        VesselRecord* v = pending.front();
        // Taken off the queue before Destroy runs, since ovcExit may append further vessels to it.
        pending.pop_front();
        Destroy(v);
    }
    destroying = false;
}

// Calls ovcExit at most once for a vessel. exiting is set before that call, so from then on
// FromHandleIncludingDeleted no longer finds the vessel, even while its module is still taking it
// down.
void World::Destroy(VesselRecord* v) {
    if (v->destroyed) return;
    v->exiting = true;
    if (v->iface != nullptr && v->module != nullptr && v->module->ovcExit != nullptr) {
        CallbackScope scope(*this, v);
        v->module->ovcExit(v->iface);
    }
    // The module has disposed of its object in ovcExit, so the pointer must not be used again.
    v->iface = nullptr;
    v->destroyed = true;
    // The record and its attachment points stay until the World ends, so that a stale
    // handle of either never matches a later vessel or point; the rest goes.
    v->caps = ClassCaps();
    v->ports.clear();
}

// Finds a record in any state, deleted and destroyed ones included; the two lookups below filter
// by state.
VesselRecord* World::RecordAt(OBJHANDLE h) const {
    const auto found = byHandle.find(h);
    return found != byHandle.end() ? found->second : nullptr;
}

// Live vessels are the records not deleted; deleted ones waiting for destruction are those
// not yet destroyed whose ovcExit has not begun.
VesselRecord* World::FromHandle(OBJHANDLE h) const {
    VesselRecord* v = RecordAt(h);
    return v != nullptr && !v->deleted ? v : nullptr;
}

VesselRecord* World::FromHandleIncludingDeleted(OBJHANDLE h) const {
    VesselRecord* v = RecordAt(h);
    return v != nullptr && !v->destroyed && !v->exiting ? v : nullptr;
}

// callbackVessels is a stack that runs in step with callbackDepth: its last entry is the vessel
// whose callback is running innermost. Each call needs its matching LeaveCallback.
void World::EnterCallback(VesselRecord* vessel) {
    ++callbackDepth;
    callbackVessels.push_back(vessel);
}

void World::LeaveCallback() {
    if (callbackDepth > 0) --callbackDepth;
    if (!callbackVessels.empty()) callbackVessels.pop_back();
    // The outermost callback has returned, so no module code is on the stack and the deletions
    // queued meanwhile can be carried out.
    if (callbackDepth == 0 && !pending.empty()) DestroyPending();
}

void World::List(VesselRecord* v) {
    // The vessel remembers its place, which lets Unlist find it without a search.
    v->listIndex = vessels.size();
    vessels.push_back(v);
    ++listedCount;
}

// The place becomes a hole: the others keep theirs, so taking a vessel out costs the same
// however long the list is.
void World::Unlist(VesselRecord* v) {
    // A vessel that was taken out keeps its old listIndex, and after CloseHoles another vessel may
    // stand there. Comparing the pointer makes a second Unlist do nothing instead of removing that
    // other vessel.
    if (v->listIndex >= vessels.size() || vessels[v->listIndex] != v) return;
    vessels[v->listIndex] = nullptr;
    --listedCount;
    // With no holes, firstHole is left over from before the last closing and means nothing, so it
    // is overwritten whatever its value.
    if (holes == 0 || v->listIndex < firstHole) firstHole = v->listIndex;
    ++holes;
    // A list that is mostly holes is closed up, so that it never grows beyond twice the live
    // vessels; the pass is paid for by the deletions that made the holes.
    if (holes * 2 > vessels.size()) CloseHoles();
}

// Moves the live vessels after the first hole down over the holes, in their order.
void World::CloseHoles() const {
    if (holes == 0) return;
    std::size_t to = firstHole;
    for (std::size_t from = firstHole; from < vessels.size(); ++from) {
        VesselRecord* v = vessels[from];
        if (v == nullptr) continue;
        // The vessel's own index must follow each move, or a later Unlist would not find it at its
        // place.
        v->listIndex = to;
        vessels[to++] = v;
    }
    vessels.resize(to);
    holes = 0;
    leadingHoles = 0;
}

// The reference is to the list itself and free of holes only until the next deletion. A caller
// that deletes vessels or runs callbacks while walking must copy it first, as Clear and Step do.
const std::vector<VesselRecord*>& World::Listed() const {
    CloseHoles();
    return vessels;
}

// The first live vessel, or null; without closing the holes, so that deleting the vessels one
// by one in host order, each the focus in turn, walks past each hole once.
VesselRecord* World::FirstListed() const {
    // Without holes the front is the answer. Otherwise leadingHoles keeps its count between calls,
    // which stays right because a hole is not filled before CloseHoles, and that resets the count.
    if (holes == 0) return vessels.empty() ? nullptr : vessels.front();
    while (leadingHoles < vessels.size() && vessels[leadingHoles] == nullptr) ++leadingHoles;
    return leadingHoles < vessels.size() ? vessels[leadingHoles] : nullptr;
}

// Holes that all lie before the first live vessel (the vessels deleted from the front of the
// list) are counted past without closing them.
VesselRecord* World::VesselAt(std::size_t index) const {
    if (index >= listedCount) return nullptr;
    if (holes > 0 && index >= firstHole) {
        (void)FirstListed();  // counts the leading holes
        // For hole, hole, A, B both holes lead, so index 1 is place 2 + 1, which is B. For A,
        // hole, B none leads, so the list is closed up and index 1 then finds B directly.
        if (holes == leadingHoles) return vessels[leadingHoles + index];
        CloseHoles();
    }
    return vessels[index];
}

// Finds live vessels only, since Delete takes the name out of byName at once.
VesselRecord* World::Find(const std::string& name) const {
    auto it = byName.find(std::string_view(name));
    return it != byName.end() ? it->second : nullptr;
}

// Null for an unknown name, and also for a vessel whose ovcInit has not returned yet.
VESSEL* World::Interface(const std::string& name) const {
    VesselRecord* v = Find(name);
    return v != nullptr ? v->iface : nullptr;
}

std::vector<std::string> World::VesselNames() const {
    std::vector<std::string> names;
    for (const VesselRecord* v : Listed()) names.push_back(v->name);
    return names;
}

std::string World::FocusName() const {
    return focus != nullptr ? focus->name : std::string();
}

bool World::SetFocus(const std::string& name) {
    return SetFocus(Find(name));
}

// The old vessel is told first, then the new one. Setting the focus to the vessel that already has
// it succeeds without callbacks or a report to the observer.
bool World::SetFocus(VesselRecord* v) {
    if (v == nullptr || v->deleted) return false;
    if (v == focus) return true;
    // A focus that a module hands on in its callback is its own change, not input.
    const bool fromOutside = callbackDepth == 0;
    VesselRecord* old = focus;
    // Changed before the callbacks, so that a module asking for the focus object inside
    // clbkFocusChanged already gets the new vessel.
    focus = v;
    OBJHANDLE oldHandle = old != nullptr ? old->Handle() : nullptr;
    if (old != nullptr) {
        if (VESSEL2* cb = Callbacks(*old)) {
            CallbackScope scope(*this, old);
            cb->clbkFocusChanged(false, v->Handle(), oldHandle);
        }
    }
    // Tested again, because the old vessel's callback may have deleted v.
    if (!v->deleted) {
        if (VESSEL2* cb = Callbacks(*v)) {
            CallbackScope scope(*this, v);
            cb->clbkFocusChanged(true, v->Handle(), oldHandle);
        }
    }
    if (fromOutside && inputObserver != nullptr) inputObserver->Focus(v->name);
    return true;
}

// Reads the record directly, without the Gate that VESSEL::GetEmptyMass passes through. For an
// unknown name mass is left as it was.
bool World::EmptyMass(const std::string& name, double& mass) const {
    const VesselRecord* v = Find(name);
    if (v == nullptr) return false;
    mass = v->emptyMass;
    return true;
}

}  // namespace hostsim

using hostsim::Fmt;
using hostsim::PtrText;
using hostsim::QuoteText;
using hostsim::RecordOf;
using hostsim::VesselRecord;
using hostsim::World;

// --- VESSEL ------------------------------------------------------------------------------

VESSEL::VESSEL(OBJHANDLE hVessel_, int fmodel)
    : hVessel(hVessel_), flightmodel(static_cast<short>(fmodel)) {}

VESSEL::~VESSEL() = default;

int VESSEL::Version() const {
    return 0;
}

OBJHANDLE VESSEL::GetHandle() const {
    return hVessel;
}

// The text belongs to the vessel's record, so the caller must not free it.
char* VESSEL::GetName() const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return hostsim::emptyText;
    hostsim::Host(World::Current()).Record(HOST_CALL("GetName"), v->name);
    return &v->nameText[0];
}

char* VESSEL::GetClassName() const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return hostsim::emptyText;
    hostsim::Host(World::Current()).Record(HOST_CALL("GetClassName"), v->name);
    return &v->classText[0];
}

void VESSEL::SetEmptyMass(double emass) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return;
    // A true result from Gate ends the call before it has an effect, so the old mass stays.
    // Seventeen significant digits are enough to tell any two doubles apart in the text.
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("SetEmptyMass"), [&] {
            return Fmt("%s, %.17g", v->name.c_str(), emass);
        }))
        return;
    v->emptyMass = emass;
}

double VESSEL::GetSize() const {
    const VesselRecord* v = RecordOf(hVessel);
    return v != nullptr ? v->caps.size : 0.0;
}

double VESSEL::GetEmptyMass() const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return 0.0;
    // A call stopped by Gate gives 0.0, the same as a handle without a record.
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("GetEmptyMass"), v->name)) return 0.0;
    return v->emptyMass;
}

// --- VESSEL2 / VESSEL3: the host's default callbacks --------------------------------------

VESSEL2::VESSEL2(OBJHANDLE hVessel_, int fmodel) : VESSEL(hVessel_, fmodel) {}
// The version tells the interface generations apart: 0 for VESSEL, 1 for VESSEL2, 2 for VESSEL3.
// CreateInternal reads it right after ovcInit and keeps it in the record.
int VESSEL2::Version() const {
    return 1;
}
void VESSEL2::clbkSetClassCaps(FILEHANDLE cfg) {
    (void)cfg;
}
// The default applies the status to the vessel. A module that overrides this callback has to call
// it, or set the state itself. The pointer is cast without a check and must point to a
// VESSELSTATUS.
void VESSEL2::clbkSetStateEx(const void* status) {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr || status == nullptr) return;
    hostsim::Host(World::Current()).ApplyStatus(*v, *static_cast<const VESSELSTATUS*>(status));
}
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel) {
    (void)getfocus;
    (void)hNewVessel;
    (void)hOldVessel;
}
void VESSEL2::clbkPreStep(double simt, double simdt, double mjd) {
    (void)simt;
    (void)simdt;
    (void)mjd;
}
void VESSEL2::clbkPostStep(double simt, double simdt, double mjd) {
    (void)simt;
    (void)simdt;
    (void)mjd;
}
int VESSEL2::clbkConsumeDirectKey(char* kstate) {
    (void)kstate;
    // 0 means that the key was not consumed.
    return 0;
}
int VESSEL2::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    (void)key;
    (void)down;
    (void)kstate;
    return 0;
}

VESSEL3::VESSEL3(OBJHANDLE hVessel_, int fmodel) : VESSEL2(hVessel_, fmodel) {}
int VESSEL3::Version() const {
    return 2;
}

// --- oapi vessel functions -------------------------------------------------------------------

OAPIFUNC VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    // Looked up before Gate, so that its text can give the vessel's name; a handle without a live
    // vessel appears as a pointer value.
    VesselRecord* v = hostsim::Host(w).LiveRecord(hVessel);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiGetVesselInterface"),
                              [&] { return v != nullptr ? v->name : PtrText(hVessel); }))
        return nullptr;
    return v != nullptr ? v->iface : nullptr;
}

OAPIFUNC DWORD oapiGetVesselCount() {
    World* w = World::Current();
    if (w == nullptr) return 0;
    hostsim::Host(w).Record(HOST_CALL("oapiGetVesselCount"), "");
    return static_cast<DWORD>(w->VesselCount());
}

// Indexes run from 0 in order of creation and move down when an earlier vessel goes: after
// deleting A from A, B, C, index 0 is B. A module that deletes while it counts upwards would skip
// vessels.
OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    if (hostsim::Host(w).Gate(HOST_CALL("oapiGetVesselByIndex"), [&] { return Fmt("%d", index); }))
        return nullptr;
    if (index < 0) return nullptr;
    VesselRecord* v = w->VesselAt(static_cast<std::size_t>(index));
    return v != nullptr ? v->Handle() : nullptr;
}

OAPIFUNC OBJHANDLE oapiGetVesselByName(const char* name) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    if (hostsim::Host(w).Gate(HOST_CALL("oapiGetVesselByName"), [&] { return QuoteText(name); }))
        return nullptr;
    // Tested before Find, which takes a std::string, and that cannot be built from null. It comes
    // after Gate, so a call with a null name passes through there too.
    if (name == nullptr) return nullptr;
    VesselRecord* v = w->Find(name);
    return v != nullptr ? v->Handle() : nullptr;
}

OAPIFUNC OBJHANDLE oapiGetObjectByName(const char* name) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    if (hostsim::Host(w).Gate(HOST_CALL("oapiGetObjectByName"), [&] { return QuoteText(name); }))
        return nullptr;
    if (name == nullptr) return nullptr;
    // Vessels come first, so one that bears the body's name hides the body here.
    if (VesselRecord* v = w->Find(name)) return v->Handle();
    if (text::EqualsIgnoreCase(name, World::kBodyName)) return w->BodyHandle();
    return nullptr;
}

OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char* name, int n) {
    World* w = World::Current();
    if (name == nullptr || n <= 0) return;
    // Emptied before the other tests, so the caller gets a terminated string even without a World
    // or for an unknown handle.
    name[0] = '\0';
    if (w == nullptr) return;
    hostsim::Host(w).Record(HOST_CALL("oapiGetObjectName"),
                            [&] { return Fmt("%s, %d", PtrText(hObj).c_str(), n); });
    if (VesselRecord* v = hostsim::Host(w).LiveRecord(hObj)) {
        text::Copy(name, static_cast<std::size_t>(n), v->name.c_str());
    } else if (hostsim::Host(w).IsBody(hObj)) {
        text::Copy(name, static_cast<std::size_t>(n), World::kBodyName);
    }
}

OAPIFUNC OBJHANDLE oapiCreateVessel(const char* name, const char* classname,
                                    const VESSELSTATUS& status) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    if (hostsim::Host(w).Gate(HOST_CALL("oapiCreateVessel"), [&] {
            return Fmt("%s, %s, rpos %s, rvel %s", QuoteText(name).c_str(),
                       QuoteText(classname).c_str(), hostsim::VecText(status.rpos).c_str(),
                       hostsim::VecText(status.rvel).c_str());
        }))
        return nullptr;
    if (name == nullptr || classname == nullptr) return nullptr;
    // The fuel comes from the caller's status: a status left at zero empties the first tank, and a
    // negative value keeps the filling from class setup.
    VesselRecord* v = w->Create(name, classname, status);
    return v != nullptr ? v->Handle() : nullptr;
}

OAPIFUNC bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget) {
    World* w = World::Current();
    if (w == nullptr) return false;
    VesselRecord* v = hostsim::Host(w).LiveRecord(hVessel);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiDeleteVessel"),
                              [&] { return v != nullptr ? v->name : PtrText(hVessel); }))
        return false;
    // An alternative that is null or not live is allowed; the focus, if v had it, then goes to the
    // first listed vessel. Called from the vessel's own callback, this returns true while the
    // object lives on until the callbacks have ended.
    return hostsim::Host(w).Delete(v, hostsim::Host(w).LiveRecord(hAlternativeCameraTarget));
}

OAPIFUNC OBJHANDLE oapiGetFocusObject() {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    hostsim::Host(w).Record(HOST_CALL("oapiGetFocusObject"), "");
    return w->Focus() != nullptr ? w->Focus()->Handle() : nullptr;
}

// Returns the vessel that had the focus before. Null can mean a refused call or that no vessel had
// it.
OAPIFUNC OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    VesselRecord* v = hostsim::Host(w).LiveRecord(hVessel);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiSetFocusObject"),
                              [&] { return v != nullptr ? v->name : PtrText(hVessel); }))
        return nullptr;
    if (v == nullptr) return nullptr;
    // Read before SetFocus, which replaces it.
    VesselRecord* old = w->Focus();
    OBJHANDLE oldHandle = old != nullptr ? old->Handle() : nullptr;
    (void)w->SetFocus(v);  // v is live: always set
    return oldHandle;
}

OAPIFUNC double oapiGetEmptyMass(OBJHANDLE hVessel) {
    World* w = World::Current();
    if (w == nullptr) return 0.0;
    VesselRecord* v = hostsim::Host(w).LiveRecord(hVessel);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiGetEmptyMass"),
                              [&] { return v != nullptr ? v->name : PtrText(hVessel); }))
        return 0.0;
    return v != nullptr ? v->emptyMass : 0.0;
}

OAPIFUNC void oapiSetEmptyMass(OBJHANDLE hVessel, double mass) {
    World* w = World::Current();
    if (w == nullptr) return;
    VesselRecord* v = hostsim::Host(w).LiveRecord(hVessel);
    if (hostsim::Host(w).Gate(HOST_CALL("oapiSetEmptyMass"), [&] {
            return Fmt("%s, %.17g", v != nullptr ? v->name.c_str() : PtrText(hVessel).c_str(),
                       mass);
        }))
        return;
    // Writes the same field as VESSEL::SetEmptyMass; a handle without a live vessel is ignored.
    if (v != nullptr) v->emptyMass = mass;
}
