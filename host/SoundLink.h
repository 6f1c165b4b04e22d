// The sound connection layer: connects a vessel to the host's sound add-on, OrbiterSound, and
// forwards wave loads and plays to it. The layer never loads the add-on itself: it finds the
// library "OrbiterSound.dll" only when the host has already loaded it, and looks its entry
// points up by name. Without the add-on every call is harmless and silent; a failed connection
// is noted in the layer's own log file "OrbiterSound_Log.txt".
#pragma once

#include "host/OrbiterApi.h"

namespace soundaddon {

constexpr const char* kLibraryName = "OrbiterSound.dll";
constexpr const char* kLogFile = "OrbiterSound_Log.txt";

// Identifiers the add-on hands out lie in 0..kMaxIds-1; wave slots of a vessel in 1..kMaxSlots.
constexpr int kMaxIds = 60;
constexpr int kMaxSlots = 60;

// The add-on's entry points, looked up by these names. All but GetVersionOBSound3 are required
// for a connection.
using GetVesselSoundIdFn = int (*)(OBJHANDLE vessel);
using LoadVesselWaveFn = int (*)(int id, int slot, const char* file, int type);
using PlayVesselWaveFn = int (*)(int id, int slot, int mode, int volume, int frequency);
using PlayVesselExclusiveWaveFn = int (*)(int id, int slot, int mode, int volume, int frequency);
using StopVesselWaveFn = int (*)(int id, int slot);
using IsPlayingVesselWaveFn = int (*)(int id, int slot);
using IsPlayingRadioVesselWaveFn = int (*)(int id);
using SoundOptionFn = int (*)(int id, int option, int value);
using SetFrequencyFn = int (*)(int id, int slot, int frequency);
using ReplaceStockSoundFn = int (*)(int id, const char* file, int stockSound);
using GetVersionFn = int (*)();

constexpr const char* kGetVesselSoundId = "GetVesselSoundID3";
constexpr const char* kLoadVesselWave = "LoadVesselWaveOBSound3";
constexpr const char* kPlayVesselWave = "PlayVesselWaveOBSound3";
constexpr const char* kPlayVesselExclusiveWave = "PlayVesselExclusiveWaveOBSound3";
constexpr const char* kStopVesselWave = "StopVesselWave3";
constexpr const char* kIsPlayingVesselWave = "IsPlayingVesselWave3";
constexpr const char* kIsPlayingRadioVesselWave = "IsPlayingRadioVesselWave";
constexpr const char* kSoundOption = "SoundOption3";
constexpr const char* kSetFrequency = "SetFrequency";
constexpr const char* kReplaceStockSound = "ReplaceStockOBSound3";
constexpr const char* kGetVersion = "GetVersionOBSound3";

}  // namespace soundaddon

// Connects the vessel hVessel to the sound add-on. Returns the vessel's identifier (0 or more),
// or -1 when there is no connection: a null handle, the add-on's library not loaded, one of its
// required entry points missing, or no identifier given by the add-on.
int ConnectToOrbiterSoundDLL3(OBJHANDLE hVessel);

// Loads the wave file (a path relative to the host's working folder) into slot 1..60 of the
// vessel with identifier id 0..59. Returns the add-on's result; 0 without doing anything when
// no connection has supplied the entry point, or the identifier or slot is out of range.
int RequestLoadVesselWave3(int id, int slot, const char* file, int type);

// Plays slot 1..60 of the vessel with identifier id 0..59. Returns the add-on's result; 0
// without doing anything under the same conditions as the load.
int PlayVesselWave3(int id, int slot, int mode, int volume, int frequency);
