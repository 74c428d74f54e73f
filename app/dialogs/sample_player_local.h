// The sample that loops while a volume trackbar is dragged (the sound page's effect and voice
// rows, the voice page's per-character volume), so the player hears the level of each position.
// Voices play louder with "Increase the Volume". Main thread only.
#pragma once

#include <cstdint>
#include <string>

class DSSound;

class VolumeSamplePlayer {
public:
    // kind: 1 a sound effect (sound folder), 2 a voice (voice folder); level: the channel level
    // 0-10000 the sample follows. With apply_to_all every playing sound of the kind (a sound's
    // kind is its mark, set by the scenario's sound commands) follows the level too.
    VolumeSamplePlayer(int kind, const wchar_t* name, const std::int32_t* level, bool voice_power, bool apply_to_all);
    VolumeSamplePlayer(const VolumeSamplePlayer&) = delete;
    VolumeSamplePlayer& operator=(const VolumeSamplePlayer&) = delete;
    ~VolumeSamplePlayer();

    // Starts the loop when it is not playing; true while it plays.
    bool Play(double factor = 1.0);
    void Stop();
    // The loop's volume: the level, scaled by factor (0..1) below 1.
    void ApplyVolume(double factor = 1.0);

private:
    void release();

    int kind_;
    bool apply_to_all_;
    std::wstring name_;
    const std::int32_t* level_;
    bool voice_power_;
    float gain_ = 1.0f;
    DSSound* sample_ = nullptr;
    bool playing_ = false;
};
