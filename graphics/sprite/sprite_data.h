// SpriteData: one loaded sprite animation file, shared by every sprite of that file through a
// process-wide cache keyed by the upper-cased name, and freed with its last reference. It holds
// the file's records (sprite_file.h), the compiled command stream, the textures the file names
// and the sounds its animation texts cue.
//
// Sounds come through the sound-cue hooks, which the program installs once the sound device is up;
// without hooks no cue is compiled (a sprite loaded before the sound device plays silently).
//
// Threads: main thread only (cache, loads, releases).
#pragma once

#include "graphics/sound_cues.h"
#include "graphics/sprite/sprite_file.h"

#include <string>
#include <unordered_map>
#include <vector>

struct D3DTexture;

// The sprites' name for the program's sound-cue hooks (graphics/sound_cues.h).
using SpriteSoundHooks = SoundCueHooks;
inline void SetSpriteSoundHooks(const SpriteSoundHooks* hooks) { SetSoundCueHooks(hooks); }
inline const SpriteSoundHooks* GetSpriteSoundHooks() { return GetSoundCueHooks(); }

struct SpriteData {
    int refcount = 1;
    std::wstring name;
    int texture_count = 0, part_count = 0, list_count = 0, animation_count = 0;
    int sound_count = 0;
    bool spx = false;
    int version = 0;
    std::vector<std::vector<int32_t>> point_lists;
    std::vector<D3DTexture*> textures;
    std::vector<int32_t> blends;
    std::vector<void*> sounds;
    std::vector<SpritePart> parts;
    std::vector<uint16_t> commands;
    std::vector<SpriteAnimation> animations;
    std::unordered_map<std::string, int> animation_names;  // upper-cased; the first of a name wins

    // Parses the file at path and loads its textures and sounds; 1 on success, 0 on failure
    // (logged with the reason and the path).
    int Load(const wchar_t* path, int quality, const wchar_t* registry_name);
    // Cache lookup (adds a reference) or a load from the sprite folder; null when it fails.
    static SpriteData* Acquire(const wchar_t* name, int quality);
    // The same for a file path of the caller's (tools and tests); the cache key is the path.
    static SpriteData* AcquireFile(const wchar_t* path, int quality);
    // Drops a reference; the last one frees the textures and sounds and leaves the cache.
    void Release();

    // Index of the animation named (length characters, or up to the NUL for -1), or -1.
    int FindAnimation(const char* animation, int length) const;

private:
    ~SpriteData();
    void FreeResources();
};

// Number of cached sprite data (tests and reports).
std::size_t SpriteDataCacheCount();
