#include "app/sound_cue_hooks.h"

#include "graphics/sound_cues.h"
#include "input_audio/sound/dsound_device.h"

namespace {

void* load_cue(const wchar_t* path)
{
    DSSound* sound = nullptr;
    if (GetDirectSound() == nullptr || FAILED(DirectSound::CreateWaveBuffer(path, &sound, 0x80, 0, 1.0f)))
        return nullptr;
    return sound;
}

void add_ref_cue(void* sound) { static_cast<DSSound*>(sound)->AddRef(); }
void release_cue(void* sound) { static_cast<DSSound*>(sound)->Release(); }
void play_cue(void* sound) { static_cast<DSSound*>(sound)->Play(false); }

} // namespace

void InstallSoundCueHooks()
{
    SoundCueHooks hooks;
    hooks.load = &load_cue;
    hooks.add_ref = &add_ref_cue;
    hooks.release = &release_cue;
    hooks.play = &play_cue;
    SetSoundCueHooks(&hooks);
}

void RemoveSoundCueHooks() { SetSoundCueHooks(nullptr); }
