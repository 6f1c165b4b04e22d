// The two wheel sounds, through the sound connection layer. Without the sound add-on the
// vessel has no identifier (-1), and every load and play below does nothing.
#include "vessel/Ship.h"

namespace {

// Wave slots of the vessel and their files, relative to the host's working folder.
struct WaveSlot {
    int slot;
    const char* file;
};
constexpr WaveSlot kWheelWaves[] = {
    {kWheelStartSlot, "Sound\\KTVBrisane\\GravStart.wav"},  // wheel start
    {kWheelStopSlot, "Sound\\KTVBrisane\\GravStop.wav"},    // wheel stop
};
constexpr int kWaveType = 1;  // the add-on's sound type for the vessel's own waves

// Play settings of both wheel sounds.
constexpr int kPlayMode = 0;
constexpr int kPlayVolume = 255;
constexpr int kPlayFrequency = 0;

}  // namespace

// Connects the vessel to the sound add-on once, after creation, and loads both wheel sounds.
void Ship::ConnectSound() {
    soundId = ConnectToOrbiterSoundDLL3(GetHandle());
    for (const WaveSlot& wave : kWheelWaves) {
        // The add-on alone learns whether a wave is missing; the vessel goes on either way.
        (void)RequestLoadVesselWave3(soundId, wave.slot, wave.file, kWaveType);
    }
}

// Plays wheel sound slot 1 (start) or 2 (stop); silent without a connection.
void Ship::PlayWheelSound(int slot) {
    (void)PlayVesselWave3(soundId, slot, kPlayMode, kPlayVolume,
                          kPlayFrequency);  // no answer needed
}
