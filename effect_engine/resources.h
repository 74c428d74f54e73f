// Textures and models of effects by short name. There is no cache of the engine's own: sharing
// goes through the graphics layer's texture cache and mesh registry, and every holder keeps one
// counted reference that it gives back when it goes (at zero the resource is destroyed). A
// running battle is such a holder too: its keeper (SetEffectResourceKeeper) keeps what its effects
// load until the battle goes, so an effect used again does not load its pictures again.
//
// Texture names without a folder resolve in the effect bitmap folder; model names in the object
// mesh folder, else the enemy mesh folder. Effects load with the texture-quality divisor.
//
// Game thread only; the graphics layer takes its own locks.
#pragma once

#include <cstdint>
#include <vector>

struct D3DTexture;
class D3DObject;

// Loads or shares a texture into an empty slot; false leaves the slot empty (the graphics layer
// logs the failure). A slot that already holds a texture loses that reference first. A path that
// failed is not tried again until ForgetMissingEffectTextures (scene end).
bool LoadEffectTexture(D3DTexture*& slot, const wchar_t* name);
void ForgetMissingEffectTextures();
// The full path LoadEffectTexture opens for a name ("\..." and "X:..." are taken as they are).
const wchar_t* EffectTexturePath(const wchar_t* name);
// Gives back a slot's reference and empties it.
void ReleaseEffectTexture(D3DTexture*& slot);
// Gives a slot a reference of its own to a texture its caller holds, as LoadEffectTexture hands
// out a shared one (the keeper keeps it too): for an effect that gives one picture to piece after
// piece and looks its name up once. A slot that held a texture loses that reference first; false
// (the slot empty) for a null texture.
bool ShareEffectTexture(D3DTexture*& slot, D3DTexture* texture);

// How many effect textures and models were loaded from their files (not shared from what was
// loaded already) since the program started.
std::uint64_t EffectFileLoads();

// Shares the object registered under registryName when given and loaded; otherwise loads the X
// file (object mesh folder, else enemy mesh folder) and registers it under registryName.
bool LoadEffectObject(D3DObject*& slot, const wchar_t* file, const wchar_t* registryName = nullptr);
// The path LoadEffectObject loads a file from.
const wchar_t* EffectObjectPath(const wchar_t* file);
void ReleaseEffectObject(D3DObject*& slot);

// The texture format an effect image is best loaded as on this display (0 = the device's
// default when the file cannot be read).
std::uint32_t ChooseTextureFormat(const wchar_t* path);
// The table behind ChooseTextureFormat: display format and image format to the load format.
std::uint32_t MapTextureFormat(std::uint32_t displayFormat, std::uint32_t imageFormat);

// The texture-quality setting ("FieldReduce"): effects load textures at 1 / 2^setting of their
// size (a setting of 0 or below loads them whole).
void SetEffectTextureQuality(int setting);
// 2^setting truncated, at least 1, at most 2^16.
unsigned EffectLoadDivisor(int setting);

// References an effect class owns: textures first, then objects. Clear releases them in that
// order; the destructor clears.
class EffectResources {
public:
    EffectResources() = default;
    EffectResources(const EffectResources&) = delete;
    EffectResources& operator=(const EffectResources&) = delete;
    ~EffectResources();

    // Loads a texture and keeps it; null when it fails (the effect then skips it).
    D3DTexture* AddTexture(const wchar_t* name);
    // Keeps a reference the caller already took.
    void AdoptObject(D3DObject* object);
    // Takes a reference of its own to a texture or object it does not hold yet.
    void KeepTexture(D3DTexture* texture);
    void KeepObject(D3DObject* object);
    void Clear();

    const std::vector<D3DTexture*>& textures() const { return textures_; }
    const std::vector<D3DObject*>& objects() const { return objects_; }

private:
    std::vector<D3DTexture*> textures_;
    std::vector<D3DObject*> objects_;
};

// The process-wide references that ReleaseAllEffects gives back at scene end.
extern EffectResources g_effectResources;

// While a keeper is set, every texture and object LoadEffectTexture and LoadEffectObject hand out
// is also kept by it (one reference each), so that it outlives the effects that asked for it and
// the next effect that asks finds it loaded. Null: none (the start).
void SetEffectResourceKeeper(EffectResources* keeper);
EffectResources* GetEffectResourceKeeper();
