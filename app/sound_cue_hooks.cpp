#include "app/sound_cue_hooks.h"

#include "app/volume.h"
#include "graphics/sound_cues.h"
#include "input_audio/sound/dsound_device.h"

namespace {

void* load_cue(const wchar_t* path, unsigned flags)
{
    DSSound* sound = nullptr;
    if (GetDirectSound() == nullptr || FAILED(DirectSound::CreateWaveBuffer(path, &sound, flags, 0, 1.0f)))
        return nullptr;
    return sound;
}

void add_ref_cue(void* sound) { static_cast<DSSound*>(sound)->AddRef(); }
void release_cue(void* sound) { static_cast<DSSound*>(sound)->Release(); }
void play_event(void* sound) { static_cast<DSSound*>(sound)->Play(false); }

// A sprite's cue plays at the player's sound-effect level (ducked): level L is the buffer volume
// L - 10000, so a level of 0 is silence.
void play_cue(void* sound)
{
    auto* s = static_cast<DSSound*>(sound);
    s->ApplyVolume(DuckVolume(GetEffectiveVolumes().sound) - 10000);
    s->Play(false);
}

} // namespace

void InstallSoundCueHooks()
{
    SoundCueHooks hooks;
    hooks.load = &load_cue;
    hooks.add_ref = &add_ref_cue;
    hooks.release = &release_cue;
    hooks.play = &play_event;
    hooks.play_cue = &play_cue;
    SetSoundCueHooks(&hooks);
}

void RemoveSoundCueHooks() { SetSoundCueHooks(nullptr); }
