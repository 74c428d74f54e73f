// Loading sprite data: textures beside the file, sounds through the hooks, and the cache.
#include "graphics/sprite/sprite_data.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/texture.h"

#include <windows.h>

#include <cstring>
#include <map>

namespace {


// Holds plain pointers without a reference of its own; the last Release takes the entry out. Keys
// are upper-cased names or paths, so a sprite acquired by name and again by path normally has two
// entries.
std::multimap<std::wstring, SpriteData*>& cache()
{
    static std::multimap<std::wstring, SpriteData*> entries;
    return entries;
}

std::wstring upper_wide(const std::wstring& text)
{
    std::wstring out = text.substr(0, 32767);
    if (!out.empty())
        CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

// Animation names pass through this both when stored and when looked up, which makes the lookup
// ignore case.
std::string upper_narrow(const char* text, std::size_t length)
{
    std::string out(text, length);
    if (!out.empty())
        CharUpperBuffA(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

// Compares pointers rather than keys, because a multimap may hold several entries under one key.
void remove_from_cache(SpriteData* data)
{
    auto& entries = cache();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->second == data) {
            entries.erase(it);
            return;
        }
    }
}

// A hit only adds a reference; path and quality are ignored, so the quality of the first load
// stands for all users.
SpriteData* acquire(const std::wstring& key, const wchar_t* path, int quality)
{
    auto& entries = cache();
    auto found = entries.find(key);
    if (found != entries.end()) {
        ++found->second->refcount;
        return found->second;
    }
    auto* data = new SpriteData;
    entries.emplace(key, data);
    if (path == nullptr || path[0] == L'\0' || data->Load(path, quality, key.c_str()) == 0) {
        // Release rather than delete, so that the entry made before the load leaves the cache too
        // and a later request tries the file again.
        data->Release();
        return nullptr;
    }
    return data;
}

} // namespace

SpriteData::~SpriteData() = default;

// Runs on a failed texture load and again on the last Release. The lists are emptied, so the
// second call finds nothing to release.
void SpriteData::FreeResources()
{
    for (D3DTexture* texture : textures) {
        if (texture != nullptr)
            texture->Release();
    }
    textures.clear();
    const SoundCueHooks* hooks = GetSoundCueHooks();
    for (void* sound : sounds) {
        if (sound != nullptr && hooks != nullptr && hooks->release != nullptr)
            hooks->release(sound);
    }
    sounds.clear();
    sound_count = 0;
}

int SpriteData::Load(const wchar_t* path, int quality, const wchar_t* registry_name)
{
    name = registry_name != nullptr ? registry_name : L"";
    uint32_t size = 0;
    void* block = load_localized_file(path, &size);
    if (block == nullptr) {
        debug_wprintf(L"%S: %S \"%s\"", "", "sprite file not found", path != nullptr ? path : L"(NILL)");
        return 0;
    }

    // Cues load their sounds while the texts compile; a cue whose sound fails leaves no trace.
    auto cue = [this](const std::string& cue_name) -> int {
        // Returns the sound's position in sounds, the index play_sound later uses, or -1 for no
        // sound. The third sound loaded gives 2, so the order of sounds must not change
        // afterwards.
        const SoundCueHooks* hooks = GetSoundCueHooks();
        if (hooks == nullptr || sounds.size() >= static_cast<std::size_t>(kSpriteMaxSounds))
            return -1;
        const std::wstring wide = ToWideString(CP_THREAD_ACP, cue_name.c_str(), -1);
        const wchar_t* sound_path = CreateFileName(ReadFolderTable, kReadSound, wide.c_str());
        void* sound =
            sound_path != nullptr && sound_path[0] != L'\0' ? hooks->load(sound_path, kSpriteCueFlags) : nullptr;
        if (sound == nullptr)
            return -1;
        sounds.push_back(sound);
        sound_count = static_cast<int>(sounds.size());
        return sound_count - 1;
    };
    SpriteFileContents contents;
    std::string reason;
    const bool parsed = ParseSpriteFile(static_cast<const uint8_t*>(block), size, cue, &contents, &reason);
    LocalFree(block);
    // Sounds loaded by cues before the parse failed stay in the list and are released by the
    // Release in acquire.
    if (!parsed) {
        debug_wprintf(L"%S: %S \"%s\"", "", reason.c_str(), path);
        return 0;
    }

    spx = contents.spx;
    version = contents.version;
    texture_count = contents.texture_count;
    part_count = contents.part_count;
    list_count = contents.list_count;
    animation_count = contents.animation_count;

    // Textures lie beside the sprite file.
    const std::wstring file_path = path;
    const std::size_t slash = file_path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : file_path.substr(0, slash + 1);
    // The mip level count is a global setting, borrowed for these loads. The loop leaves by break
    // rather than return so that it is put back on failure as well.
    const UINT saved_levels = D3D_TextureMipLevels;
    D3D_TextureMipLevels = D3D_MipMapSetting ? static_cast<UINT>(quality) : 1;
    bool textures_ok = true;
    for (const SpriteTextureRecord& record : contents.textures) {
        // Blends and textures run in parallel, because drawing looks up both with part.texture.
        blends.push_back(record.blend);
        const std::wstring texture_path = folder + ToWideString(20127, record.name.c_str(), -1);
        D3DTexture* texture = nullptr;
        const HRESULT hr = D3D_LoadTexture(&texture, texture_path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
        if (FAILED(hr) || texture == nullptr) {
            debug_wprintf(L"%S: %S \"%s\"", "", "sprite texture does not load", texture_path.c_str());
            textures_ok = false;
            break;
        }
        textures.push_back(texture);
    }
    D3D_TextureMipLevels = saved_levels;
    if (!textures_ok) {
        FreeResources();
        return 0;
    }

    point_lists = std::move(contents.point_lists);
    parts = std::move(contents.parts);
    commands = std::move(contents.commands);
    animations = std::move(contents.animations);
    // Maps each name to its index in animations, which must therefore keep its order from here on.
    for (std::size_t i = 0; i < animations.size(); ++i)
        animation_names.emplace(upper_narrow(animations[i].name.data(), animations[i].name.size()),
                                static_cast<int>(i));
    return 1;
}

SpriteData* SpriteData::Acquire(const wchar_t* sprite_name, int quality)
{
    if (sprite_name == nullptr)
        return nullptr;
    const std::wstring key = upper_wide(sprite_name);
    auto& entries = cache();
    if (entries.find(key) == entries.end()) {
        const wchar_t* path = CreateFileName(ReadFolderTable, kReadSprite, sprite_name);
        const std::wstring copy = path != nullptr ? path : L"";
        return acquire(key, copy.c_str(), quality);
    }
    // The key is in the cache, so acquire returns before it looks at the null path.
    return acquire(key, nullptr, quality);
}

// The path is the key as spelled apart from case, so a/b and a\b load as separate data.
SpriteData* SpriteData::AcquireFile(const wchar_t* path, int quality)
{
    if (path == nullptr)
        return nullptr;
    return acquire(upper_wide(path), path, quality);
}

// The caller must not use the pointer afterwards, as the last reference deletes the object. The
// cache entry goes first, so no lookup can meet deleted data.
void SpriteData::Release()
{
    if (--refcount > 0)
        return;
    FreeResources();
    remove_from_cache(this);
    delete this;
}

// A negative length means null-terminated text; otherwise exactly that many characters are
// compared, so the name may be a slice of a longer text.
int SpriteData::FindAnimation(const char* animation, int length) const
{
    if (animation == nullptr)
        return -1;
    const std::size_t n = length < 0 ? std::strlen(animation) : static_cast<std::size_t>(length);
    const auto found = animation_names.find(upper_narrow(animation, n));
    return found == animation_names.end() ? -1 : found->second;
}

std::size_t SpriteDataCacheCount()
{
    return cache().size();
}
