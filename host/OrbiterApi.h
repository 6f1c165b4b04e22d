// The host simulator's interface as the vessel module sees it: handle types, vectors and
// matrices, the vessel class family VESSEL -> VESSEL2 -> VESSEL3, the oapi functions, and the
// records the module hands to the host. Written from what the module needs of its host; the
// functions are implemented by whatever host loads the module (here: the stand-in host).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define HOST_EXPORT __declspec(dllexport)
#define HOST_IMPORT __declspec(dllimport)
#else
#define HOST_EXPORT __attribute__((visibility("default")))
#define HOST_IMPORT __attribute__((visibility("default")))
#endif

// Symbols of the host library: exported when building the host, imported by modules.
#if defined(HOSTSIM_BUILD)
#define OAPIFUNC HOST_EXPORT
#else
#define OAPIFUNC HOST_IMPORT
#endif

// Entry points a module exports to the host: undecorated C names.
#define DLLCLBK extern "C" HOST_EXPORT

#if defined(_WIN32)
typedef unsigned long DWORD;  // as the Windows headers have it
#else
typedef std::uint32_t DWORD;
#endif
typedef unsigned int UINT;

// Declared the way the Windows headers declare it, so both can be included together.
struct HINSTANCE__;
typedef struct HINSTANCE__* HINSTANCE;

typedef void* OBJHANDLE;
typedef void* THRUSTER_HANDLE;
typedef void* THGROUP_HANDLE;
typedef void* PROPELLANT_HANDLE;
typedef void* DOCKHANDLE;
typedef void* ATTACHMENTHANDLE;
typedef void* ANIMATIONCOMPONENT_HANDLE;
typedef void* SURFHANDLE;
typedef void* FILEHANDLE;

// Three 64-bit components: metres, metres per second or radians as the context says.
struct VECTOR3 {
    double x;
    double y;
    double z;
};

// 3x3 matrix stored row by row.
struct MATRIX3 {
    double m11, m12, m13;
    double m21, m22, m23;
    double m31, m32, m33;
};

// State record used to create a vessel and to read a vessel's state.
struct VESSELSTATUS {
    VECTOR3 rpos;     // position relative to rbody, global frame, m
    VECTOR3 rvel;     // velocity relative to rbody, global frame, m/s
    VECTOR3 vrot;     // angular velocity, vessel frame, rad/s
    VECTOR3 arot;     // attitude as three angles about x, y, z, rad
    double fuel;      // propellant level 0..1
    double eng_main;  // main engine level
    double eng_hovr;  // hover engine level
    OBJHANDLE rbody;  // reference body
    OBJHANDLE base;   // landed base, or null
    int port;         // landing pad
    int status;       // 0 free flight, 1 landed
    VECTOR3 vdata[10];
    double fdata[10];
    DWORD flag[10];
};

// Thruster group codes.
enum THGROUP_TYPE {
    THGROUP_MAIN = 0,
    THGROUP_RETRO = 1,
    THGROUP_HOVER = 2,
    THGROUP_ATT_PITCHUP = 3,
    THGROUP_ATT_PITCHDOWN = 4,
    THGROUP_ATT_YAWLEFT = 5,
    THGROUP_ATT_YAWRIGHT = 6,
    THGROUP_ATT_BANKLEFT = 7,
    THGROUP_ATT_BANKRIGHT = 8,
    THGROUP_ATT_RIGHT = 9,
    THGROUP_ATT_LEFT = 10,
    THGROUP_ATT_UP = 11,
    THGROUP_ATT_DOWN = 12,
    THGROUP_ATT_FORWARD = 13,
    THGROUP_ATT_BACK = 14
};

// Beacon shapes.
constexpr DWORD BEACONSHAPE_COMPACT = 0;
constexpr DWORD BEACONSHAPE_DIFFUSE = 1;
constexpr DWORD BEACONSHAPE_STAR = 2;

// A beacon light; the host keeps the record's address for the vessel's life.
struct BEACONLIGHTSPEC {
    DWORD shape;      // BEACONSHAPE_*
    VECTOR3* pos;     // position, vessel frame, m
    VECTOR3* col;     // colour, each component 0..1
    double size;      // radius, m
    double falloff;   // distance falloff
    double period;    // strobe period, s (0 = steady)
    double duration;  // flash length, s
    double tofs;      // flash start within the period, s
    bool active;      // lit
};

// A mesh group transformation of an animation; the host keeps its address.
struct MGROUP_TRANSFORM {
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
    TYPE type = NULLTRANSFORM;
    UINT mesh = 0;        // mesh index
    UINT* grp = nullptr;  // mesh group indices
    UINT ngrp = 0;        // number of groups
};

struct MGROUP_ROTATE : MGROUP_TRANSFORM {
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the host's constructor, as it is
    MGROUP_ROTATE(UINT meshIndex, UINT* groups, UINT groupCount, const VECTOR3& reference,
                  const VECTOR3& rotationAxis, float rotationAngle)
        : MGROUP_TRANSFORM{ROTATE, meshIndex, groups, groupCount},
          ref(reference),
          axis(rotationAxis),
          angle(rotationAngle) {}
    VECTOR3 ref;   // reference point, vessel frame, m
    VECTOR3 axis;  // rotation axis
    float angle;   // rotation over the animation's range, rad
};

// The HUD surface the vessel draws on.
struct HUDPAINTSPEC {
    int W;           // width, pixels
    int H;           // height, pixels
    int CX;          // centre x
    int CY;          // centre y
    double Scale;    // pixels per degree
    int Markersize;  // marker size, pixels
};

namespace oapi {
// A drawing surface. The host sets font, colour and alignment before handing it over.
class OAPIFUNC Sketchpad {
  public:
    Sketchpad();
    virtual ~Sketchpad();
    Sketchpad(const Sketchpad&) = delete;
    Sketchpad& operator=(const Sketchpad&) = delete;
    // Draws len characters of str at (x, y); true when drawn.
    virtual bool Text(int x, int y, const char* str, int len);
};
}  // namespace oapi

// The host's vessel interface: non-virtual functions implemented by the host.
class OAPIFUNC VESSEL {
  public:
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    virtual ~VESSEL();
    VESSEL(const VESSEL&) = delete;
    VESSEL& operator=(const VESSEL&) = delete;

    // Interface generation: 0 VESSEL, 1 VESSEL2, 2 VESSEL3. The host picks the callbacks by it.
    virtual int Version() const;

    OBJHANDLE GetHandle() const;
    char* GetName() const;
    char* GetClassName() const;
    void GetStatus(VESSELSTATUS& status) const;

    // Class definition.
    void SetSize(double size) const;
    double GetSize() const;  // radius, m
    void SetEmptyMass(double emass) const;
    double GetEmptyMass() const;
    void SetPMI(const VECTOR3& pmi) const;
    void SetCrossSections(const VECTOR3& cs) const;
    PROPELLANT_HANDLE CreatePropellantResource(double maxmass, double mass = -1.0,
                                               double efficiency = 1.0) const;
    THRUSTER_HANDLE CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                   PROPELLANT_HANDLE hp = nullptr, double isp0 = 0.0,
                                   double isp_ref = 0.0, double p_ref = 101.4e3) const;
    THGROUP_HANDLE CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) const;
    UINT AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                    const VECTOR3& dir, SURFHANDLE tex = nullptr) const;
    void AddBeacon(BEACONLIGHTSPEC* bs);
    void SetCameraOffset(const VECTOR3& co) const;
    UINT AddMesh(const char* meshname, const VECTOR3* ofs = nullptr) const;

    // Animation.
    UINT CreateAnimation(double initial_state) const;
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(
        UINT anim, double state0, double state1, MGROUP_TRANSFORM* trans,
        ANIMATIONCOMPONENT_HANDLE parent = nullptr) const;
    bool SetAnimation(UINT anim, double state) const;

    // Frames and motion.
    void GetRotationMatrix(MATRIX3& R) const;
    void SetRotationMatrix(const MATRIX3& R) const;
    void GetAngularVel(VECTOR3& avel) const;
    void SetAngularVel(const VECTOR3& avel) const;
    void GetGlobalPos(VECTOR3& pos) const;
    void GetGlobalVel(VECTOR3& vel) const;
    void GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const;
    void Local2Global(const VECTOR3& local, VECTOR3& global) const;
    void Global2Local(const VECTOR3& global, VECTOR3& local) const;
    void Local2Rel(const VECTOR3& local, VECTOR3& rel) const;
    // Sets position, velocity, attitude and spin from a status record.
    void DefSetState(const VESSELSTATUS* status) const;

    // Docking.
    UINT DockCount() const;
    DOCKHANDLE GetDockHandle(UINT n) const;
    OBJHANDLE GetDockStatus(DOCKHANDLE hDock) const;

    // Attachment points.
    ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir,
                                      const VECTOR3& rot, const char* id, bool loose = false) const;
    void SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos, const VECTOR3& dir,
                             const VECTOR3& rot) const;
    void GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir,
                             VECTOR3& rot) const;
    const char* GetAttachmentId(ATTACHMENTHANDLE attachment) const;
    ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
    DWORD AttachmentCount(bool toparent) const;

    // Scenario files: the host's standard vessel lines; true when the line was one of them.
    bool ParseScenarioLineEx(char* line, void* status) const;

  protected:
    OBJHANDLE hVessel;
    short flightmodel;
};

// Adds the virtual callbacks. The host's defaults apply where a class does not override.
class OAPIFUNC VESSEL2 : public VESSEL {
  public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1);
    int Version() const override;

    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    // Default: writes the host's standard vessel lines.
    virtual void clbkSaveState(FILEHANDLE scn);
    // Default: reads every line and hands it to ParseScenarioLineEx.
    virtual void clbkLoadStateEx(FILEHANDLE scn, void* status);
    virtual void clbkSetStateEx(const void* status);
    virtual void clbkPostCreation();
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    virtual int clbkConsumeDirectKey(char* kstate);
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate);
};

// Adds the Sketchpad form of the HUD callback.
class OAPIFUNC VESSEL3 : public VESSEL2 {
  public:
    VESSEL3(OBJHANDLE hVessel, int fmodel = 1);
    int Version() const override;

    // Default: the host's standard HUD; true when drawn.
    virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);
};

// Key state: a key is held when bit 0x80 of its byte is set.
#define KEYDOWN(buf, key) (((buf)[key] & 0x80) != 0)

// Keyboard scan codes.
constexpr DWORD OAPI_KEY_1 = 2;
constexpr DWORD OAPI_KEY_2 = 3;
constexpr DWORD OAPI_KEY_E = 18;
constexpr DWORD OAPI_KEY_LCONTROL = 29;
constexpr DWORD OAPI_KEY_S = 31;
constexpr DWORD OAPI_KEY_K = 37;
constexpr DWORD OAPI_KEY_LSHIFT = 42;
constexpr DWORD OAPI_KEY_M = 50;
constexpr DWORD OAPI_KEY_RSHIFT = 54;
constexpr DWORD OAPI_KEY_RCONTROL = 157;

// Size of the host's debug line, terminator included.
constexpr int kHostDebugStringSize = 256;

// Host functions.
OAPIFUNC void InitLib(HINSTANCE hModule);
OAPIFUNC int Date2Int(char* date);

OAPIFUNC char* oapiDebugString();
OAPIFUNC double oapiGetSimTime();
OAPIFUNC double oapiGetSimStep();
OAPIFUNC double oapiGetSysTime();
OAPIFUNC double oapiRand();

OAPIFUNC VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
OAPIFUNC DWORD oapiGetVesselCount();
OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index);
OAPIFUNC OBJHANDLE oapiGetVesselByName(const char* name);
OAPIFUNC OBJHANDLE oapiGetObjectByName(const char* name);
OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char* name, int n);
OAPIFUNC OBJHANDLE oapiCreateVessel(const char* name, const char* classname,
                                    const VESSELSTATUS& status);
OAPIFUNC bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget = nullptr);
OAPIFUNC OBJHANDLE oapiGetFocusObject();
OAPIFUNC OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel);
OAPIFUNC double oapiGetEmptyMass(OBJHANDLE hVessel);
OAPIFUNC void oapiSetEmptyMass(OBJHANDLE hVessel, double mass);
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);

// Scenario files: the next line of the vessel's block (false when there is none), and writing
// one line "ITEM value".
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);
OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string);

// Opens an input box. The host calls Clbk(box, text, usrdata) with the entered text; a true
// result accepts it and closes the box, false keeps the box open.
typedef bool (*InputBoxCallback)(void* box, char* text, void* usrdata);
OAPIFUNC void oapiOpenInputBox(const char* title, InputBoxCallback Clbk, const char* buf = nullptr,
                               int vislen = 20, void* usrdata = nullptr);

// Module entry points, exported by every vessel module.
// DLLCLBK void InitModule(HINSTANCE hModule);
// DLLCLBK const char* ModuleDate();
// DLLCLBK int GetModuleVersion();
// DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel);
// DLLCLBK void ovcExit(VESSEL* vessel);
