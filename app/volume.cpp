/*
 * Turns channel settings into volumes and lowers them by the strongest duck in force. All shared
 * values live in one VolumeState behind its mutex. Changes to the ducks mark the cached factors
 * dirty, and the getters recompute them through refresh before use. Music is scaled linearly,
 * while the other channels pass through the logarithmic curve, so each has its own ducking
 * function.
 */
#include "app/volume.h"

#include "input_audio/sound/volume_curve.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// The level is a linear factor from 0 to 1, clamped before it is stored; the flags choose which
// factor it can lower.
struct Duck {
    double level;
    bool music;
    bool others;
};

// While dirty is set, the two factors and ducked are out of date and must not be read before
// refresh.
struct VolumeState {
    std::mutex lock;
    std::map<int, Duck> ducks;
    int next_handle = 1;
    bool dirty = false;
    double music_factor = 1.0;
    double others_factor = 1.0;
    DuckLevels ducked{false, false};
    EffectiveVolumes volumes;
};

VolumeState& state()
{
    // The object is never deleted, so a thread still running at program exit finds a valid mutex.
    static VolumeState* s = new VolumeState;
    return *s;
}

// Under the lock.
void refresh(VolumeState& s)
{
    if (!s.dirty)
        return;
    s.music_factor = 1.0;
    s.others_factor = 1.0;
    // Ducks do not multiply: the lowest level wins. Levels 0.5 and 0.8 together give 0.5, and
    // removing the 0.5 brings the factor up to 0.8.
    for (const auto& [handle, duck] : s.ducks) {
        if (duck.music)
            s.music_factor = std::min(s.music_factor, duck.level);
        if (duck.others)
            s.others_factor = std::min(s.others_factor, duck.level);
    }
    s.ducked = {s.music_factor < 1.0, s.others_factor < 1.0};
    s.dirty = false;
}

double clamp01(double value)
{
    return std::min(std::max(value, 0.0), 1.0);
}

double channel_gain(std::uint32_t setting, std::uint32_t master)
{
    // Both values are percentages. Setting 50 under master 80 gives 50 * 80 * 100 / 1000000 = 0.4;
    // a master above 100 can lift a channel no higher than 1.
    return clamp01(double(setting) * double(master) * 100.0 / 1000000.0);
}

} // namespace

int GainToVolume(double gain)
{
    // The sound layer's curve, shifted from attenuation (-10000..0) to 0..10000.
    if (!(gain > 0.0))
        return 0;
    // A gain of 0.5 gives trunc(-999.4) = -999 and so 9001. The test above is written so that a
    // NaN also ends as 0.
    return 10000 + linear_to_ds_volume(gain);
}

EffectiveVolumes ComputeEffectiveVolumes(const ChannelVolumeSettings& s)
{
    EffectiveVolumes v;
    if (s.master_mute || s.music_mute) {
        v.music = 0;
    } else {
        // The music stays linear: a gain of 0.4 becomes 4000 here, not the much higher value of
        // the curve.
        double music = std::trunc(channel_gain(s.music, s.master) * 10000.0);
        v.music = music > 0.0 ? int(std::min(music, 10000.0)) : 0;
    }
    v.sound = s.master_mute || s.sound_mute ? 0 : GainToVolume(channel_gain(s.sound, s.master));
    v.voice = s.master_mute || s.voice_mute ? 0 : GainToVolume(channel_gain(s.voice, s.master));
    v.voice_player = v.voice;
    v.back = s.master_mute || s.back_mute ? 0 : GainToVolume(channel_gain(s.back, s.master));
    return v;
}

void SetEffectiveVolumes(const EffectiveVolumes& volumes)
{
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.volumes = volumes;
}

EffectiveVolumes GetEffectiveVolumes()
{
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.volumes;
}

std::optional<int> AddVolumeDuck(double level, bool affects_music, bool affects_others)
{
    if (std::isnan(level))
        return std::nullopt;
    level = clamp01(level);
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    int handle = s.next_handle++;
    if (handle == 0)
        handle = s.next_handle++;
    s.ducks[handle] = {level, affects_music, affects_others};
    // A duck at full level cannot lower a factor, so the cached ones stay valid.
    if (level < 1.0)
        s.dirty = true;
    return handle;
}

bool EraseVolumeDuck(int handle)
{
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    bool erased = s.ducks.erase(handle) > 0;
    if (erased)
        s.dirty = true;
    return erased;
}

void SetVolumeDuckLevel(int handle, double level)
{
    if (std::isnan(level))
        return;
    level = clamp01(level);
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.ducks.find(handle);
    // An unknown handle is ignored, and an unchanged level does not cause a recomputation.
    if (it == s.ducks.end() || it->second.level == level)
        return;
    it->second.level = level;
    s.dirty = true;
}

DuckLevels GetDuckLevels()
{
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    refresh(s);
    return s.ducked;
}

int GetDuckedMusicVolume()
{
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    refresh(s);
    int music = s.volumes.music;
    if (!s.ducked.music)
        return music;
    // A music volume of 8000 under a factor of 0.5 gives 4000.
    double ducked = std::trunc(clamp01(music / 10000.0) * s.music_factor * 10000.0);
    return int(std::min(std::max(ducked, 0.0), 10000.0));
}

int DuckVolume(int volume)
{
    VolumeState& s = state();
    double factor;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        refresh(s);
        if (!s.ducked.others)
            return volume;
        factor = s.others_factor;
    }
    // Logarithmic volumes cannot be multiplied, so the volume is made linear, scaled and converted
    // back. A full 10000 under a factor of 0.5 becomes 9001. The factor was copied out, so the
    // lock is not held here.
    return GainToVolume(factor * ds_volume_to_linear(volume - 10000));
}

void ResetVolumes()
{
    VolumeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.ducks.clear();
    s.next_handle = 1;
    s.dirty = false;
    s.music_factor = 1.0;
    s.others_factor = 1.0;
    s.ducked = {false, false};
    s.volumes = EffectiveVolumes{};
}
