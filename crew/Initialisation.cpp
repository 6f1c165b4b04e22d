// Binding a roster to its vessel, the crew add-on's version, and the setup notice on the
// host's debug line.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "crew/CrewManager.h"

// The crew add-on's download address: a setting of the build, defined in a source file that
// the build writes for each module library (cmake/DownloadUrl.cmake).
extern const char kUmmuDownloadUrl[];

float cachedUmmuVersion = 0.0f;
std::int32_t identityProfilesBuilt = 0;

namespace {

constexpr float kRequiredVersion = 2.0f;  // oldest crew add-on version without a notice
constexpr double kNoticeLength = 20.0;    // s of system time
constexpr double kBlinkPhase = 5.0;       // s before the end: the notice blinks
constexpr double kNoticeCycle = 15.0;     // s: the download text shows for the first 10 of them
constexpr double kDownloadShare = 10.0;
constexpr double kBlinkShown = 0.75;   // s of every second the blinking text is shown
constexpr int kVersionLineChars = 13;  // characters of the version file's first line read
constexpr int kSeatsAfterInit = 8;
constexpr int kEvaParameterAfterInit = 100;
constexpr double kNoticeFinished = -1.0;

// Formats into the host's debug line. The line keeps its fixed size: a longer text is cut,
// and a formatting error leaves it empty.
void WriteDebugLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void WriteDebugLine(const char* format, ...) {
    char* line = oapiDebugString();
    if (line == nullptr) return;
    std::va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, kHostDebugStringSize, format, args);
    va_end(args);
    if (n < 0) line[0] = '\0';
}

void ClearDebugLine() {
    char* line = oapiDebugString();
    if (line != nullptr) line[0] = '\0';
}

// The standard text-to-floating-point conversion of the first line, held to a float: NaN
// counts as no number (0) and values beyond the float range saturate.
float VersionFromText(const char* textLine) {
    const double v = std::strtod(textLine, nullptr);
    if (std::isnan(v)) return 0.0f;
    if (v > static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (v < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(v);
}

}  // namespace

void CrewManager::InitRefused(bool noEntryLeft) {
    versionOutdated = 0;
    noLinkLeft = noEntryLeft ? 1 : 0;
    noticeDeadline = oapiGetSysTime() + kNoticeLength;
}

void CrewManager::InitRoster(OBJHANDLE handle) {
    versionOutdated = 0;
    noLinkLeft = 0;
    noticeDeadline = 0.0;
    if (ReadUmmuVersion() < kRequiredVersion) {
        versionOutdated = 1;
        noticeDeadline = oapiGetSysTime() + kNoticeLength;
    }
    if (identityProfilesBuilt == 0) {  // the first successful initialisation of the library
        BuildIdentityProfiles();
        identityProfilesBuilt = 1;
    }

    std::fill(std::begin(members), std::end(members), CrewMember{});
    crewMass = 0.0;
    massAccounting = 1;
    doorState = 1;
    stateBits = 0;
    memberCount = 0;
    seatCount = kSeatsAfterInit;
    crewLinesLoaded = -1;
    evaParameter = kEvaParameterAfterInit;
    evaPosition = {0.0, 0.0, 3.0};
    evaRotation = {0.0, 0.0, 0.0};
    emptyText[0] = '\0';
    lastDepartureName[0] = '\0';
    lastArrivalName[0] = '\0';
    vesselHandle = handle;
    keptLines.Clear();
    stateBits |= kStateInitialised;
}

// The installed crew add-on's version from the first line of its version file, read until a
// non-zero version has been cached; -1 when the file cannot be opened.
float CrewManager::ReadUmmuVersion() {
    if (cachedUmmuVersion != 0.0f) return cachedUmmuVersion;
    platform::File* f = platform::FileOpen(crewaddon::kVersionFile, "r");
    if (f == nullptr) return -1.0f;
    char firstLine[kVersionLineChars + 1] = {};
    if (!platform::FileReadLine(f, firstLine, static_cast<int>(sizeof firstLine))) {
        firstLine[0] = '\0';
    }
    (void)platform::FileClose(f);  // read only
    cachedUmmuVersion = VersionFromText(firstLine);
    return cachedUmmuVersion;
}

// Called on every step. A manager that is not ready says so on every call; a ready one runs
// its 20-second notice (download and outdated texts, then five seconds of blinking) and
// clears the line once at its end, after which the line is left alone.
void CrewManager::ShowSetupNotice(const char* vesselName) {
    const char* name = vesselName != nullptr ? vesselName : "";
    if (!IsReady()) {
        if (noLinkLeft == 1) {
            WriteDebugLine("%s ERROR UMMU crew features off: all %i crew links are in use.", name,
                           kCrewLinkCapacity);
        } else {
            WriteDebugLine("%s ERROR UMMU 2.0 not properly initialised in your code.", name);
        }
        return;
    }
    if (!(noticeDeadline > 0.0)) return;

    const double now = oapiGetSysTime();
    const double remaining = noticeDeadline - now;
    if (remaining > kBlinkPhase) {
        if (std::fmod(now, kNoticeCycle) < kDownloadShare) {
            WriteDebugLine("%s require \"Universal MMU\" ver 2.0 or higher. Download at %s (%0.0f)",
                           name, kUmmuDownloadUrl, remaining);
        } else if (versionOutdated == 1) {
            WriteDebugLine("Your version of UMMU is outdated (%0.0f)", remaining);
        } else {
            WriteDebugLine("UMMU 2.0 will push this addon one step further. (%0.0f)", remaining);
        }
    } else if (std::fmod(now, 1.0) < kBlinkShown) {
        if (versionOutdated == 1) {
            WriteDebugLine("Your version of UMMU is outdated (%0.0f)", remaining);
        } else {
            WriteDebugLine("Don't Miss Universal MMU 2.0 for Orbiter (UMMU) (%0.0f)", remaining);
        }
    } else {
        ClearDebugLine();
    }

    if (noticeDeadline < now) {
        ClearDebugLine();
        noticeDeadline = kNoticeFinished;
    }
}
