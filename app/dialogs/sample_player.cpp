/*
 * Loops one sample sound so that a volume control can be heard while it moves. Play creates and
 * starts the buffer when there is none, then calls ApplyVolume, which reads the level through a
 * pointer and can carry other sounds of the same kind along. The sound can be gone before the
 * player drops its pointer, so ApplyVolume and release ask IsSoundAlive before they use it.
 */
#include "app/dialogs/sample_player_local.h"

#include "app/dialogs/settings_values.h"
#include "foundation/files/folders.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"

namespace {

// A sound at a channel level, scaled by the sound's own percentage below 100.
void adjust(DSSound& sound, int level, int percent)
{
    // DirectSound volumes run from -10000 to 0 hundredths of a decibel, so level 10000 gives 0 and
    // 7000 gives -3000.
    int volume = level - 10000;
    if (percent < 100)
        volume = scale_ds_volume(volume, percent / 100.0);
    if (volume != sound.volume)
        sound.ApplyVolume(volume);
}

} // namespace

VolumeSamplePlayer::VolumeSamplePlayer(int kind, const wchar_t* name, const std::int32_t* level, bool voice_power,
                                       bool apply_to_all)
    : kind_(kind), apply_to_all_(apply_to_all), name_(name), level_(level), voice_power_(voice_power)
{
}

VolumeSamplePlayer::~VolumeSamplePlayer() { release(); }

bool VolumeSamplePlayer::Play(double factor)
{
    const ChannelSettings& c = GetChannelSettings();
    float gain = voice_power_ && c.voice_power ? c.voice_power_gain : 1.0f;
    // The gain goes in when the buffer is created, so a new gain needs a new buffer.
    if (gain != gain_) {
        gain_ = gain;
        release();
    }
    if (!sample_ && !name_.empty() && GetDirectSound()) {
        const wchar_t* path = CreateFileName(ReadFolderTable, kind_ == 2 ? kReadVoice : kReadSound, name_.c_str());
        DSSound* created = nullptr;
        if (path && *path && SUCCEEDED(DirectSound::CreateWaveBuffer(path, &created, 0x80, 0, gain_)) && created) {
            sample_ = created;
            sample_->mark = kind_;
            sample_->gainPercent = 100;
            playing_ = SUCCEEDED(sample_->Play(true));
        }
    }
    ApplyVolume(factor);
    return playing_;
}

void VolumeSamplePlayer::Stop()
{
    release();
    ApplyVolume();
}

void VolumeSamplePlayer::ApplyVolume(double factor)
{
    if (!GetDirectSound())
        return;
    scoped_critical_section lock(GetSoundLock());
    if (sample_ && !IsSoundAlive(sample_, false)) {
        sample_ = nullptr;
        playing_ = false;
    }
    if (apply_to_all_) {
        for (DSSound* sound : GetDirectSound()->sounds)
            if (sound->mark == kind_ && sound != sample_)
                adjust(*sound, *level_, sound->gainPercent);
    }
    // Rounds to whole percent: a factor of 0.456 becomes 46.
    if (sample_)
        adjust(*sample_, *level_, factor < 1.0 ? int(factor * 100.0 + 0.5) : 100);
}

void VolumeSamplePlayer::release()
{
    if (sample_ && IsSoundAlive(sample_, false)) {
        sample_->Stop();
        sample_->Release();
    }
    sample_ = nullptr;
    playing_ = false;
}
