// Volumes of the program: integers from 0 (silent) to 10000 (full) on the logarithmic scale of
// DirectSound's attenuation (volume - 10000 hundredths of a decibel). The effective volumes of
// the channels come from the settings; ducks lower the music and the other sounds while someone
// asks for it (a voice over the music, a battle message). Any thread (the music thread reads the
// ducked volumes); ducks are kept under the sound-volume lock.
#pragma once

#include <cstdint>
#include <optional>

// 0 for gain <= 0, 10000 for gain >= 1, else 10000 + the sound layer's curve
// (linear_to_ds_volume: trunc(3320 log10 gain), at least -10000).
int GainToVolume(double gain);

// The settings behind the effective volumes, each 0..100 (master not clamped).
struct ChannelVolumeSettings {
    std::uint32_t master = 100;
    std::uint32_t music = 100;
    std::uint32_t sound = 100;
    std::uint32_t voice = 100;
    std::uint32_t back = 100;
    bool master_mute = false;
    bool music_mute = false;
    bool sound_mute = false;
    bool voice_mute = false;
    bool back_mute = false;
};

struct EffectiveVolumes {
    int music = 10000;  // linear, not through GainToVolume
    int sound = 10000;
    int voice = 10000;
    int voice_player = 10000;  // the voice player's own copy
    int back = 10000;
};

EffectiveVolumes ComputeEffectiveVolumes(const ChannelVolumeSettings& settings);
void SetEffectiveVolumes(const EffectiveVolumes& volumes);
EffectiveVolumes GetEffectiveVolumes();

// A new duck; none when the level is not a number. The level is clamped to 0..1.
std::optional<int> AddVolumeDuck(double level, bool affects_music, bool affects_others);
// True when an entry was removed.
bool EraseVolumeDuck(int handle);
// A level that is not a number is ignored; others are clamped to 0..1.
void SetVolumeDuckLevel(int handle, double level);

struct DuckLevels {
    bool music;
    bool others;
};
DuckLevels GetDuckLevels();
int GetDuckedMusicVolume();
int DuckVolume(int volume);

// No ducks, full effective volumes, handles from 1 again (tests).
void ResetVolumes();
