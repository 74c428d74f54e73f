// Sounds of effects: one entry point, PlayEffectSound, which plays at once or after a delay.
// A name just played is blocked for 0.05 s of update time, so the many effects that fire one
// sound in the same moment make one sound; every sound is scaled by the effect volume of the
// effect that asked for it, on top of the player's sound-effect level and its ducking.
//
// Game thread only; the audio layer takes its own locks.
#pragma once

#include <map>
#include <string>

#include "effect_engine/effect.h"

// Seconds for which a name stays blocked after it played.
constexpr double kEffectSoundBlockSeconds = 0.05;

// 1 when a delayed sound was made or nothing was played, else the audio layer's result.
int PlayEffectSound(const wchar_t* name, int volumePercent = 100, double delay = 0.0);
// True when the name was free (it is blocked from now on), false when it is blocked.
bool BlockEffectSoundName(const wchar_t* name);
// The DirectSound volume (hundredths of a decibel, -10000..0) a sound of that percent plays at
// under the current effect volume, level and ducking.
int EffectSoundVolume(int volumePercent);

// Name -> seconds it stays blocked.
extern std::map<std::wstring, double> g_effectSoundBlocks;

// A sound waiting for its delay in the slot table (group 16); plays once and ends.
class CSoundEffect : public CEffect {
public:
    CSoundEffect(const wchar_t* name, int volumePercent, double delay);
    bool Update(double dt) override;

    const std::wstring& name() const { return m_name; }

    bool m_isSound = true;
    std::wstring m_name;
    std::int32_t m_percent;
};

// The audio seam: what effect sounds are played through (the full path and the DirectSound
// volume); the audio layer's PlaySoundFile unless a test or tool sets its own. Null restores it.
using EffectSoundPlayer = long (*)(const wchar_t* path, int dsVolume);
void SetEffectSoundPlayer(EffectSoundPlayer player);
EffectSoundPlayer GetEffectSoundPlayer();
