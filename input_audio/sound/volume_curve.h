// The game's volume curve between linear gain (0..1) and DirectSound volume in hundredths of a
// decibel (-10000 silence .. 0 full level), and the levels that sound effects and voices are
// played at. The levels are set by the shell (settings, ducking, per-character voice volume)
// through the hooks below; until it sets them every sound plays at full level.
#pragma once

#include <cstdint>

int linear_to_ds_volume(double gain);
double ds_volume_to_linear(int volume);
// linear_to_ds_volume(ds_volume_to_linear(volume) x factor).
int scale_ds_volume(int volume, double factor);

namespace sound {

struct Levels {
    int effectLevel = 10000;  // sound-effect level 0..10000
    int voiceLevel = 10000;   // voice level 0..10000
    bool voicePower = false;  // the VoicePower setting
    float voicePowerFactor = 2.0f;
    // Ducking of a level; the level unchanged when null.
    int (*duck)(int level) = nullptr;
    // Per-character voice volume 0..100 of a voice file; 100 when null.
    int (*voiceVolume)(const wchar_t* name, uint8_t flag) = nullptr;
    // The shell's duck table, for layers above that lower the music or the other sounds: add
    // answers a handle (0 for none), erase true when it removed one. Null: no ducks are kept.
    int (*addDuck)(double level, bool music, bool others) = nullptr;
    bool (*eraseDuck)(int handle) = nullptr;
    void (*setDuckLevel)(int handle, double level) = nullptr;
    // The music volume with the ducks applied; null: the full 10000.
    int (*duckedMusicVolume)() = nullptr;
};
Levels& levels();
void ResetLevels();

int DuckedLevel(int level);
int VoiceVolumeOf(const wchar_t* name, uint8_t flag);

} // namespace sound
