// The sound layer's operations behind the pictures' sound cues (graphics/sound_cues.h):
// installed once the sound device is up, removed before it goes.
#pragma once

void InstallSoundCueHooks();
void RemoveSoundCueHooks();
