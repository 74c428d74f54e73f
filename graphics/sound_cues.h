// Sounds cued by pictures: sprite animation texts and mesh animation events name sound effects
// that play when the animation reaches them. The graphics layer knows no sound device: the
// program installs the sound layer's operations here once its device is up. Without them no cue
// loads, and a picture loaded before the sound device plays silently.
// Main thread only.
#pragma once

struct SoundCueHooks {
    // The sound of a file path with one reference, or null when it does not load. Sprite cues
    // load with the flags kSpriteCueFlags, mesh events with kMeshEventFlags.
    void* (*load)(const wchar_t* path, unsigned flags) = nullptr;
    // One more reference (a copied mesh shares its events' sounds).
    void (*add_ref)(void* sound) = nullptr;
    void (*release)(void* sound) = nullptr;
    // Plays once from the current position (mesh events).
    void (*play)(void* sound) = nullptr;
    // Sets the program's sound-effect volume on the sound (within its own and the device's
    // maximum), then plays it once from the current position (sprite cues).
    void (*play_cue)(void* sound) = nullptr;
};

// The sound buffer flags of the two kinds of cue.
constexpr unsigned kSpriteCueFlags = 0x88;
constexpr unsigned kMeshEventFlags = 0x80;

// Installs the hooks (a copy is kept); null, or hooks without load, removes them.
void SetSoundCueHooks(const SoundCueHooks* hooks);
// The installed hooks, or null.
const SoundCueHooks* GetSoundCueHooks();
