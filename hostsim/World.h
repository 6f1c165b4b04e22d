// The stand-in host: a headless simulation that loads vessel modules by their module protocol,
// owns the vessels and answers every host call declared in host/OrbiterApi.h. One World exists
// at a time; the oapi functions and the VESSEL member functions act on the current one.
//
// The World is what tests and halvorn-sim drive: it creates and deletes vessels, steps the
// simulation, delivers keys, answers input boxes, draws the HUD, reads and writes scenario
// files, and lets a test inspect everything the module handed to the host (the class setup
// record, attachment points, docking ports, animations) and every call it made. It can also
// make chosen host calls fail on demand. The records it keeps are declared in Records.h; what
// only the host functions use stays behind HostSide (Internal.h).
//
// The model is deliberately plain: one reference body ("Earth") at the origin of a
// non-rotating global frame, no gravity, no atmosphere, no forces. A step moves every free
// vessel by velocity * dt and turns it by its angular velocity; docked vessels keep their pose
// relative to each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "host/FileSystemCalls.h"
#include "host/OrbiterApi.h"
#include "hostsim/Records.h"
#include "hostsim/WorldState.h"

namespace hostsim {

class World;
class CallArgs;
struct CallSite;

struct ScenarioStatus;
struct ScenarioBlock;
struct ScenarioFileBlocks;

// Why a World operation refused; kNone when it was carried out.
enum class Refusal {
    kNone = 0,
    kBadName,       // empty, a blank at either end, a control character or ':'
    kNameTaken,     // a live vessel has the name
    kNameTwice,     // an earlier block of the same scenario file has the name
    kUnknownClass,  // no Config/Vessels/<class>.cfg
    kNoModule,      // the class's module cannot be loaded (LastError says why)
    kUnknownVessel,
    kSameVessel,    // a vessel docked to itself
    kNoPort,        // the port number lies beyond the vessel's dock list
    kPortInUse,     // something is docked at the port already
    kJoined,        // the two vessels are docked together already, through other ports
    kBadPortFrame,  // a port's directions give no frame (zero length or not finite)
    kNotDocked,     // nothing is docked at the port
    kBadPath,       // a path that is empty or holds a control character
    kOutsideRoot,   // a path that is absolute or has a ".." component
    kThroughLink,   // a path that a symbolic link inside the root folder leads out of it
    kFolderPath,    // a path that names a folder where a file is meant
    kLinkLoop,      // a path whose symbolic links lead round in a loop
    kMissingEnd,    // a scenario block that the file does not close with END
    kNotFinite,     // a number of a scenario's standard line that is NaN or infinite
};

// An errno value in words, as FileError gives the reason of a failed file operation:
// "permission denied", "a loop of symbolic links", "no space left on the disk", ...
std::string FileErrorText(int error);

// The outcome of a World operation: true when it was carried out; otherwise why not and, for
// an operation on two vessels, which of them the refusal is about (0 the first, 1 the second).
// For a scenario file, which is the index of the ship block and line the file's line (counted
// from 1) that the refusal is about.
struct Result {
    Refusal why = Refusal::kNone;
    int which = 0;
    int line = 0;
    explicit operator bool() const { return why == Refusal::kNone; }
};

// Outcome of answering an input box.
enum class BoxAnswer { kNoBox = -1, kRefused = 0, kAccepted = 1 };

// Modifier keys for key events.
enum KeyModifier : unsigned {
    kModNone = 0,
    kModShift = 1u << 0,   // left Shift (42)
    kModRShift = 1u << 1,  // right Shift (54)
    kModCtrl = 1u << 2,    // left Control (29)
    kModRCtrl = 1u << 3,   // right Control (157)
};

// The scan code of a key name: a digit or a letter ("1", "E", "e"), or "#N" for scan code N
// (0..255, one to three digits: "#31", "#031"). -1 when the name is not a key.
int KeyCodeFromName(const std::string& name);
// The scan code of a modifier name ("shift", "rshift", "ctrl", "rctrl"), or 0 when unknown.
unsigned ModifierFromName(const std::string& name);

// Why a path of the root folder is refused: kBadPath when it is empty or holds a control
// character (the file system would cut it at a NUL and act on another file), kOutsideRoot when
// it is absolute (a leading '/' or '\', or a drive letter) or has a ".." component; kNone for a
// path that lies inside the root folder.
Refusal RootPathRefusal(const std::string& path);
// A path that lies inside the root folder: RootPathRefusal finds nothing to refuse.
bool InsideRoot(const std::string& path);

// The names a fault can be armed on (World::FailCall), in one list: the host calls that can
// fail, then the platform file layer's operations ("file.open", ...). halvorn-sim's fail
// command and its help use the same list.
const std::vector<std::string>& FallibleCalls();
bool IsFallibleCall(const std::string& name);
// The file layer's operations as fault names, in the order of the layer's table.
constexpr const char* kFileFaultNames[platform::kFileCallCount] = {
    "file.open", "file.read", "file.write", "file.close", "file.delete", "file.search"};

// A choice the World makes for the stand-in add-ons where the crew conventions leave their
// behaviour open (hostsimSetting, hostsim/addon/VesselModule.h): its name, its choices (the
// first is the default) and what it chooses.
struct Setting {
    const char* name;
    std::vector<std::string> choices;
    const char* what;
};
const std::vector<Setting>& Settings();
const Setting* FindSetting(const std::string& name);  // null for an unknown name

// Converts between a rotation matrix (vessel -> global) and the three attitude angles used in
// VESSELSTATUS::arot and the scenario AROT line (radians): R = Rx(a) * Ry(b) * Rz(c).
MATRIX3 MatrixFromAngles(const VECTOR3& arot);
VECTOR3 AnglesFromMatrix(const MATRIX3& R);

// Told of the input that reaches a World from outside the modules' code: key events, focus
// changes, answers and closings of input boxes, steps. Changes that modules make in their
// callbacks (a focus handed to a crew vessel) are theirs and are not told. halvorn-sim's
// --record writes a session down from these.
class InputObserver {
  public:
    virtual ~InputObserver() = default;
    virtual void Key(const std::string& vessel, DWORD key, bool down, unsigned modifiers,
                     int result) = 0;
    virtual void Focus(const std::string& vessel) = 0;
    virtual void Answer(const std::string& text, BoxAnswer result) = 0;
    virtual void Escape() = 0;
    virtual void Stepped(double dt) = 0;
};

// ---------------------------------------------------------------------------------------------
class World : private WorldState {
  public:
    // Starts a World on a root folder: makes it the working directory (remembering the old
    // one), and loads the sound add-on from Modules/Plugin/OrbiterSound.dll when present.
    // Only one World may exist at a time; check Started() (false when the root folder cannot
    // be entered or another World exists).
    explicit World(const std::string& rootFolder);
    // Destroys every vessel (ovcExit), unloads the modules and the sound add-on, and goes
    // back to the previous working directory.
    ~World();
    // Ends the World and starts it anew on the same root folder, as a new process of the host
    // would: every vessel is destroyed, the module libraries and the sound add-on are unloaded
    // (the modules load again, with their module-wide state afresh, when a vessel next needs
    // them), and random numbers, faults, calls and input boxes start from nothing. The files of
    // the root folder stay, and so do the settings (they stand for how the add-ons are made),
    // whether calls are recorded, and the time, which goes on as a scenario's date does.
    void Restart();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    bool Started() const { return started; }
    const std::string& Root() const { return root; }
    // The latest error text (unknown class, unreadable file, ...), for messages.
    const std::string& LastError() const { return lastError; }

    // --- Vessels -------------------------------------------------------------------------
    // Whether a vessel of a class could be created under a name now: kBadName, kNameTaken,
    // kUnknownClass, or kNoModule (the module is loaded here when it can be). *module
    // receives the module the class names (its class name when the file names none).
    Refusal CanCreate(const std::string& name, const std::string& className,
                      std::string* module = nullptr);
    // Creates a vessel of a class at a global position, at rest, without scenario lines.
    // Null when CanCreate refuses, or when ovcInit gives no vessel (LastError says which).
    VesselRecord* Create(const std::string& name, const std::string& className,
                         const VECTOR3& pos = VECTOR3{0, 0, 0});
    // The same with a full status record (what oapiCreateVessel does): position, velocity,
    // attitude and spin, and the fuel level (0..1) of the first propellant when it is not
    // negative.
    VesselRecord* Create(const std::string& name, const std::string& className,
                         const VESSELSTATUS& status);
    // Takes the vessel out of the list and destroys it; inside a callback the destruction
    // waits until the callback returns. False for an unknown name.
    bool Delete(const std::string& name);
    bool Delete(VesselRecord* vessel);
    // Deletes every vessel (the modules stay loaded).
    void Clear();

    std::size_t VesselCount() const { return listedCount; }
    VesselRecord* VesselAt(std::size_t index) const;    // host order; null out of range
    VesselRecord* Find(const std::string& name) const;  // exact name; null when absent
    // The record behind a handle, or null when it is no live vessel of this World.
    VesselRecord* FromHandle(OBJHANDLE h) const;
    VESSEL* Interface(const std::string& name) const;  // null when absent
    std::vector<std::string> VesselNames() const;

    VesselRecord* Focus() const { return focus; }
    std::string FocusName() const;
    bool SetFocus(const std::string& name);
    bool SetFocus(VesselRecord* vessel);

    // --- Frames and motion -------------------------------------------------------------
    // Positions and velocities are global, or in OTHER's vessel frame when `in` names a
    // vessel (position: OTHER's local coordinates; velocity: relative to OTHER, turned into
    // OTHER's frame). Refuse kUnknownVessel (which: the vessel 0, OTHER 1). Moving a docked
    // vessel moves its cluster.
    Result Place(const std::string& name, const VECTOR3& pos, const std::string& in = "");
    Result Where(const std::string& name, VECTOR3& pos, const std::string& in = "") const;
    Result SetVelocity(const std::string& name, const VECTOR3& vel, const std::string& in = "");
    Result Velocity(const std::string& name, VECTOR3& vel, const std::string& in = "") const;
    Result Spin(const std::string& name, const VECTOR3& angVel);  // rad/s, vessel frame
    Result SetRotation(const std::string& name, const MATRIX3& R);
    Result Rotation(const std::string& name, MATRIX3& R) const;

    // --- Docking -----------------------------------------------------------------------
    // Docks port pa of a to port pb of b: b (and what is docked to it) is moved and turned
    // so that the ports meet facing each other, and takes a's velocity and spin. Refuses, in
    // this order: kUnknownVessel, kSameVessel, kNoPort, kPortInUse (which: a 0, b 1), kJoined,
    // kBadPortFrame.
    Result Dock(const std::string& a, int pa, const std::string& b, int pb);
    // Undocks port pa of a. Refuses kUnknownVessel, kNoPort or kNotDocked.
    Result Undock(const std::string& a, int pa);
    // The vessel docked at a port and its port, or null.
    VesselRecord* DockedAt(const std::string& name, int port, int* matePort = nullptr) const;

    // --- Scenario files ----------------------------------------------------------------
    // Reads a scenario file (a path inside the root folder that FileRefusal allows, or
    // absolute) as LoadScenario does; false when it is no regular file, cannot be read, or the
    // path is empty or holds a control character.
    bool ReadScenario(const std::string& path, std::string& text) const;
    // Whether ship `index` of a scenario file (as ParseScenarioFile gives it) could be
    // created after the ships before it: kNameTwice when an earlier block of the file has its
    // name, then CanCreate.
    Refusal CanLoadShip(const ScenarioFileBlocks& file, std::size_t index,
                        std::string* module = nullptr);
    // Whether a scenario file (as ParseScenarioFile gives it) can be loaded whole. First the
    // form of its text: kMissingEnd (line: the block's header) or kNotFinite (line: the line
    // with the number); then each ship in the file's order as CanLoadShip checks it (line: its
    // header). `which` is the ship block; *module as CanCreate gives it. Creates nothing.
    Result CheckScenario(const ScenarioFileBlocks& file, std::string* module = nullptr);
    // Adds the vessels of a scenario file (path relative to the root folder, or absolute) in
    // the file's order; DOCKINFO is resolved after all of them exist. Returns the number of
    // vessels created; -1, with nothing created, when the file cannot be read or
    // CheckScenario refuses it (LastError says why).
    int LoadScenario(const std::string& path);
    // The same from text in memory.
    int LoadScenarioText(const std::string& text);
    // Writes the whole world as a scenario file (a path inside the root folder that
    // FileRefusal allows, or absolute); false when it cannot be written or the path is empty
    // or holds a control character.
    // Without a description of its own, the file keeps the one of the latest scenario loaded.
    bool SaveScenario(const std::string& path, const std::string& description = "");
    std::string ScenarioText(const std::string& description = "");
    // Runs one vessel's clbkSaveState into memory and returns the lines it wrote (each
    // "ITEM value" as it stands in the file). False for an unknown name.
    bool SaveVesselLines(const std::string& name, std::vector<std::string>& lines);

    // --- Time and chance ---------------------------------------------------------------
    void Seed(std::uint32_t seed);
    double Rand();  // 0..1, deterministic for a seed
    void SetSysTime(double seconds) { sysTime = seconds; }
    double SysTime() const { return sysTime; }
    double SimTime() const { return simTime; }
    double SimStep() const { return simStep; }
    double Mjd() const;
    // One step: advance simulation and system time by dt, clbkPreStep of every vessel, the
    // motion, clbkPostStep of every vessel. Vessels created in a callback join from the next
    // step; vessels deleted are skipped and destroyed after the callback.
    void Step(double dt);
    void Steps(int count, double dt);

    // --- User interaction --------------------------------------------------------------
    // The observer of the input from outside (null: none); it must outlive its setting.
    void SetInputObserver(InputObserver* observer) { inputObserver = observer; }
    // A buffered key event to a named vessel: the key-state array holds the modifiers as held
    // (bit 0x80) and, for a key-down, the key itself. Returns the callback's result, or -1
    // when there is no such vessel (or it has no callbacks).
    int KeyDown(const std::string& name, DWORD key, unsigned modifiers = kModNone);
    int KeyUp(const std::string& name, DWORD key, unsigned modifiers = kModNone);
    // With a full key-state array of 256 bytes.
    int KeyEvent(const std::string& name, DWORD key, bool down, const char* keyState256);

    const std::deque<InputBoxRecord>& InputBoxes() const { return boxes; }
    bool BoxOpen() const { return !boxes.empty(); }
    std::string BoxTitle() const;  // the oldest open box's title, "" when none
    // Enters text in the oldest open box: the callback's true closes the box (accepted),
    // false keeps it open (refused).
    BoxAnswer AnswerBox(const std::string& text);
    // Closes the oldest open box without calling back; false when none is open.
    bool EscapeBox();

    // The debug line (kHostDebugStringSize bytes, always terminated when read here).
    std::string DebugLine() const;
    // The buffer itself, as oapiDebugString hands it to the module (tests write to it).
    char* DebugBuffer() { return debugLine; }
    void ClearDebugLine();

    // Draws a vessel's HUD on a w x h surface (CX = w/2, CY = h/2) with a recording
    // sketchpad and returns every Text call. *drawn receives clbkDrawHUD's result.
    std::vector<HudText> DrawHud(const std::string& name, int w = 1280, int h = 720, int mode = 1,
                                 bool* drawn = nullptr);

    // --- Class setup -----------------------------------------------------------------
    bool EmptyMass(const std::string& name, double& mass) const;

    // --- Modules -----------------------------------------------------------------------
    // Loads a module library Modules/<name>.dll once (InitModule called once); null when it
    // cannot be loaded or lacks an entry point.
    ModuleRecord* LoadModule(const std::string& name);
    ModuleRecord* FindModule(const std::string& name) const;  // loaded modules only
    // Reads Config/Vessels/<class>.cfg; false when it does not exist.
    bool ReadClassConfig(const std::string& className, ClassConfig& cfg);
    // Module protocol figures as the module answers them; "" / 0 for an unknown module.
    std::string ModuleDate(const std::string& module);
    int ModuleVersion(const std::string& module);
    int Date2IntCalls() const { return date2IntCalls; }
    const std::vector<HINSTANCE>& InitLibCalls() const { return initLibCalls; }

    // --- Settings of the stand-in add-ons (Settings()) ----------------------------------
    // Sets a setting to one of its choices; false for an unknown name or choice.
    bool SetSetting(const std::string& name, const std::string& value);
    // The setting's choice (its default until set); "" for an unknown name.
    std::string SettingValue(const std::string& name) const;

    // --- Faults and records ------------------------------------------------------------
    // Faults are armed on the names of FallibleCalls(): the host calls by their own names
    // ("oapiCreateVessel", "GetAttachmentHandle", ...) and the platform file layer's
    // operations as "file.open", "file.read", "file.write", "file.close", "file.delete" and
    // "file.search" (the module's and the stand-in add-ons' file calls alike). A failing host
    // call returns its null / false / zero result and has no effect; a failing file operation
    // acts as the system call failing. Other names are refused: nothing is armed.
    //
    // Makes the next `count` calls of a name fail, or every call until cleared when
    // count < 0; count 0 clears the fault. False for an unknown name.
    bool FailCall(const std::string& call, int count = -1);
    // Makes exactly the n-th call of a name from now fail, once (n >= 1). False for an
    // unknown name or n < 1. Calls made while the faults are held do not count.
    bool FailCallAt(const std::string& call, int n);
    // Disarms a fault (or every fault); what it fired stays readable.
    void ClearFault(const std::string& call);
    void ClearFaults();
    // How often the fault armed on a name fired since it was armed (arming starts again at
    // 0); all names together when empty; 0 for a name never armed or unknown.
    int FaultsFired(const std::string& call = "") const;
    // While held (the calls nest), host calls and file operations neither fire an armed fault
    // nor count or record: what an observer such as the crew census asks of the vessels
    // leaves the faults armed for the story exactly as they were. Arm faults outside a hold:
    // the file operations' state is put back as it was when the outermost hold began.
    void HoldFaults(bool hold);
    bool FaultsHeld() const { return faultHolds > 0; }

    const std::deque<CallRecord>& Calls() const { return calls; }
    // Calls of a name since the World started or the last ClearCalls: any recorded host
    // call, and the file operations ("file.write", ...), failed ones included.
    std::size_t CallCount(const std::string& call) const;
    std::vector<CallRecord> CallsNamed(const std::string& call) const;
    void ClearCalls();
    void SetRecording(bool on) { recording = on; }

    // --- Files in the root folder ------------------------------------------------------
    // Paths are relative to the root folder, '/' or '\' separated, matched ignoring case;
    // paths that FileRefusal refuses are refused. ReadFile reads regular files only.
    std::string ResolvePath(const std::string& path) const;  // the existing file's path
    // Why a file of the root folder cannot be read, written or deleted at this path:
    // RootPathRefusal's reasons; kThroughLink when a symbolic link on the way leads out of the
    // root folder or to nothing (a write through it would land outside); kLinkLoop when its
    // links lead round in a loop; kFolderPath when the path ends in a separator or names a
    // folder that exists. kNone for a file inside, whether it exists or not. When given,
    // *resolved receives the path as ResolvePath gives it.
    Refusal FileRefusal(const std::string& path, std::string* resolved = nullptr) const;
    bool FileExists(const std::string& path) const;
    // Writes a whole file: a new file beside the target, renamed over it once every write and
    // the close succeeded, so that a failure leaves the old file as it was and two writers
    // never mix. On Linux the path is checked while it is opened, component by component from
    // the root folder (RootFiles.cpp). Missing folders are made. A link that stays inside is
    // followed: the new file goes beside its target and the link stays.
    bool WriteFile(const std::string& path, const std::string& content);
    bool ReadFile(const std::string& path, std::string& content) const;
    bool RemoveFile(const std::string& path);
    // Why the latest WriteFile, ReadFile, RemoveFile or SaveScenario failed once its path was
    // allowed, in words ("permission denied", "no space left on the disk"); "" when it
    // succeeded, or when FileRefusal refused its path (which says why).
    const std::string& FileError() const { return fileError; }

    // --- Sound add-on ------------------------------------------------------------------
    bool SoundLoaded() const { return soundLibrary != nullptr; }
    std::vector<std::string> SoundLog() const;  // empty when the add-on is absent
    void ResetSound();

    // The one reference body; its handle is the address of `body`.
    static constexpr const char* kBodyName = "Earth";
    OBJHANDLE BodyHandle() { return static_cast<OBJHANDLE>(&body); }

  private:
    // The host functions reach the World's internals through HostSide (hostsim/Internal.h);
    // the fields of the World are declared in hostsim/WorldState.h.
    friend class HostSide;
    friend struct CallbackScope;
    // Counts a call at its site and records it; Gate also tells whether a fault fires for
    // it. The arguments are built only while calls are recorded.
    bool Gate(CallSite& call, const CallArgs& args);
    void Record(CallSite& call, const CallArgs& args);
    bool FaultFires(const CallSite& call);
    bool IsBody(OBJHANDLE h) const { return h == static_cast<const void*>(&body); }
    // The record behind a handle including vessels already deleted but not yet destroyed.
    VesselRecord* FromHandleIncludingDeleted(OBJHANDLE h) const;
    VesselRecord* RecordAt(OBJHANDLE h) const;  // any record ever made here, or null

    void OpenInputBox(const char* title, InputBoxCallback clbk, const char* buf, int vislen,
                      void* usrdata);
    void ApplyStatus(VesselRecord& v, const VESSELSTATUS& status);
    void FillStatus(const VesselRecord& v, VESSELSTATUS& status) const;
    // Moves a vessel and everything docked to it by the same rigid motion.
    void MoveCluster(VesselRecord& v, const VECTOR3& newPos, const MATRIX3& newRot);
    std::vector<VesselRecord*> Cluster(VesselRecord& v) const;
    // Scenario reading and writing of one vessel block (FILEHANDLE = ScenarioBlock*): the
    // blocks handed to a module right now, so that only those are accepted back.
    ScenarioBlock* ActiveBlock(FILEHANDLE scn) const;
    ScenarioStatus* ActiveStatus(void* status) const;
    // Deletes a vessel, giving the focus to alternative when it had it (oapiDeleteVessel).
    bool Delete(VesselRecord* vessel, VesselRecord* alternative);
    void ApplyScenarioStatus(VesselRecord& v, const ScenarioStatus& status);
    // Calls into module code nest; the vessels deleted meanwhile are destroyed when the
    // outermost call returns.
    BoxAnswer AnswerOldestBox(const std::string& answer);  // AnswerBox without the observer
    void EnterCallback(VesselRecord* vessel);
    void LeaveCallback();
    void DestroyPending();
    void Destroy(VesselRecord* v);
    // The checks of CanCreate, keeping the class config and the module they found.
    Refusal CheckCreate(const std::string& name, const std::string& className, ClassConfig& cfg,
                        std::string& moduleName, ModuleRecord*& module);
    VesselRecord* CreateInternal(const std::string& name, const std::string& className,
                                 const VESSELSTATUS* status, ScenarioBlock* scn);
    // The host's list of vessels: a vessel taken out leaves a hole, which the next look-up
    // by place (or a list with too many holes) closes in one pass over the list.
    void List(VesselRecord* v);
    void Unlist(VesselRecord* v);
    void CloseHoles() const;
    const std::vector<VesselRecord*>& Listed() const;  // the live vessels, host order
    VesselRecord* FirstListed() const;
    void UnloadModules();
    void ResetFileFaults();  // at the start: none armed, counts from 0
    void StartCallEpoch();   // every call site's count starts again from 0
    void Move(double dt);    // the motion of one step
    void LoadSoundAddOn();
    void UnloadSoundAddOn();

    char body = 0;  // its address is the reference body's handle
};

}  // namespace hostsim
