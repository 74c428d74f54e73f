// Effect sounds, their name blocks and delayed sounds.
#include "effect_engine/effect_sound.h"

#include "effect_engine/effect_local.h"
#include "foundation/files/folders.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"

#include <cstdint>

std::map<std::wstring, double> g_effectSoundBlocks;

namespace {

// Buffer flags of effect sounds: a software buffer with volume control.
constexpr std::uint32_t kEffectSoundFlags = 192;

long play_through_audio_layer(const wchar_t* path, int volume)
{
    return PlaySoundFile(path, volume, kEffectSoundFlags, 1.0f);
}

EffectSoundPlayer g_player = play_through_audio_layer;

int ducked_setting() { return sound::DuckedLevel(sound::levels().effectLevel); }

// Plays the name now at the percent under g_effectVolume; the result of the audio layer.
int play_now(const wchar_t* name, int volumePercent)
{
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadSound, name);
    return static_cast<int>(g_player(path, EffectSoundVolume(volumePercent)));
}

} // namespace

void SetEffectSoundPlayer(EffectSoundPlayer player) { g_player = player ? player : play_through_audio_layer; }
EffectSoundPlayer GetEffectSoundPlayer() { return g_player; }

int EffectSoundVolume(int volumePercent)
{
    // Integer steps, each division truncating toward zero; 64 bits so large percents cannot wrap.
    const std::int64_t d = ducked_setting();
    const std::int64_t p = static_cast<std::int64_t>(volumePercent) * g_effectVolume / 100;
    std::int64_t v = d * p / 100;
    v = v < 0 ? 0 : (v > 10000 ? 10000 : v);
    return static_cast<int>(v - 10000);
}

bool BlockEffectSoundName(const wchar_t* name)
{
    const std::wstring key = name ? name : L"";
    if (g_effectSoundBlocks.count(key))
        return false;
    g_effectSoundBlocks.emplace(key, kEffectSoundBlockSeconds);
    return true;
}

int PlayEffectSound(const wchar_t* name, int volumePercent, double delay)
{
    if (!name || !*name)
        return 1;
    if (delay > 0) {
        new CSoundEffect(name, volumePercent, delay);
        return 1;
    }
    if (!BlockEffectSoundName(name))
        return 1;
    if (ducked_setting() == 0 || g_effectVolume == 0)
        return 1;
    return play_now(name, volumePercent);
}

CSoundEffect::CSoundEffect(const wchar_t* name, int volumePercent, double delay)
    : CEffect(kEffectUpdateOnlyGroup, kEffectMaskPlain, 1, -delay, 1), m_name(name ? name : L""),
      m_percent(volumePercent)
{
}

bool CSoundEffect::Update(double)
{
    if (!BlockEffectSoundName(m_name.c_str()))
        return false;
    // g_effectVolume is this sound's own volume while it updates.
    if (ducked_setting() != 0)
        play_now(m_name.c_str(), m_percent);
    return false;
}

namespace effect_internal {

void CountDownEffectSoundBlocks(double dt)
{
    for (auto it = g_effectSoundBlocks.begin(); it != g_effectSoundBlocks.end();) {
        it->second -= dt;
        if (it->second <= 0)
            it = g_effectSoundBlocks.erase(it);
        else
            ++it;
    }
}

void ClearEffectSoundBlocks() { g_effectSoundBlocks.clear(); }

} // namespace effect_internal
