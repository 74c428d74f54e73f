/*
 * Converts between linear gain and DirectSound volume, and routes ducking and voice volume through
 * the hooks in one shared Levels object. Both conversions use the same slope, so a volume survives
 * a round trip to within rounding.
 */
#include "input_audio/sound/volume_curve.h"

#include <algorithm>
#include <cmath>

int linear_to_ds_volume(double gain)
{
    if (gain <= 0.0)
        return -10000;
    if (gain >= 1.0)
        return 0;
    // Truncation goes toward zero: gain 0.5 gives -999.4, returned as -999.
    double v = std::trunc(std::log10(gain) * 3320.0000000000005);
    return static_cast<int>(std::clamp(v, -10000.0, 0.0));
}

double ds_volume_to_linear(int volume)
{
    if (volume <= -10000)
        return 0.0;
    if (volume >= 0)
        return 1.0;
    return std::clamp(std::pow(10.0, volume / 100.0 / 33.2), 0.0, 1.0);
}

int scale_ds_volume(int volume, double factor) { return linear_to_ds_volume(ds_volume_to_linear(volume) * factor); }

namespace sound {

Levels& levels()
{
    static Levels value;
    return value;
}

void ResetLevels() { levels() = Levels{}; }

int DuckedLevel(int level) { return levels().duck ? levels().duck(level) : level; }

int VoiceVolumeOf(const wchar_t* name, uint8_t flag)
{
    return levels().voiceVolume ? levels().voiceVolume(name, flag) : 100;
}

} // namespace sound
