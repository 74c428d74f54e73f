// Effect texture and model loading, the texture-format chooser and owned reference lists.
#include "effect_engine/resources.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

#include <d3dx9tex.h>

#include <algorithm>
#include <string>
#include <unordered_set>

EffectResources g_effectResources;

namespace {

int g_textureQuality = 0;
std::uint64_t g_fileLoads = 0;
EffectResources* g_keeper = nullptr;

// Paths that failed to load this scene: effects ask for their textures every time they are
// made, and a missing picture must not be searched for (and logged) again each frame.
std::unordered_set<std::wstring>& missing_textures()
{
    static std::unordered_set<std::wstring> paths;
    return paths;
}

std::wstring path_key(const std::wstring& path)
{
    std::wstring key = path;
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return key;
}

// Sets the load divisor for one load and puts 1 back afterwards.
class LoadDivisorScope {
public:
    LoadDivisorScope() { D3D_SetTextureDivisor(EffectLoadDivisor(g_textureQuality)); }
    ~LoadDivisorScope() { D3D_SetTextureDivisor(1); }
    LoadDivisorScope(const LoadDivisorScope&) = delete;
    LoadDivisorScope& operator=(const LoadDivisorScope&) = delete;
};

bool is_full_path(const wchar_t* name)
{
    return name[0] == L'\\' || (name[0] != 0 && name[1] == L':');
}

} // namespace

void SetEffectTextureQuality(int setting) { g_textureQuality = setting; }

unsigned EffectLoadDivisor(int setting)
{
    if (setting <= 0)
        return 1;
    return 1u << std::min(setting, 16);
}

const wchar_t* EffectTexturePath(const wchar_t* name)
{
    if (!name)
        return L"";
    // Names reach the folder pattern only as its argument.
    return is_full_path(name) ? name : CreateFileName(ReadFolderTable, kReadEffectBitmap, name);
}

bool ShareEffectTexture(D3DTexture*& slot, D3DTexture* texture)
{
    ReleaseEffectTexture(slot);
    if (!texture)
        return false;
    texture->AddRef();
    slot = texture;
    if (g_keeper)
        g_keeper->KeepTexture(texture);
    return true;
}

bool LoadEffectTexture(D3DTexture*& slot, const wchar_t* name)
{
    ReleaseEffectTexture(slot);
    if (!name || !*name)
        return false;
    // A picture already loaded is shared without a copy of its path (pieces made every frame ask
    // for theirs); the path is copied only to load one.
    if (D3DTexture* cached = D3D_FindTexture(EffectTexturePath(name), false, D3DFMT_UNKNOWN))
        return ShareEffectTexture(slot, cached);
    const std::wstring path = EffectTexturePath(name);
    const std::wstring key = path_key(path);
    if (missing_textures().count(key))
        return false;
    LoadDivisorScope divisor;
    D3DTexture* loaded = nullptr;
    const HRESULT hr = D3D_LoadTexture(&loaded, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    if (FAILED(hr) || !loaded) {
        if (loaded)
            loaded->Release();
        // A picture that is not there is not sought again this scene; one that is there but did
        // not load (no device yet, the file busy) is tried again at the next request.
        if (!FileExistsResolved(path.c_str()))
            missing_textures().insert(key);
        return false;
    }
    ++g_fileLoads;
    slot = loaded;
    if (g_keeper)
        g_keeper->KeepTexture(loaded);
    return true;
}

std::uint64_t EffectFileLoads() { return g_fileLoads; }

void SetEffectResourceKeeper(EffectResources* keeper) { g_keeper = keeper; }
EffectResources* GetEffectResourceKeeper() { return g_keeper; }

void ForgetMissingEffectTextures() { missing_textures().clear(); }

void ReleaseEffectTexture(D3DTexture*& slot)
{
    if (D3DTexture* texture = slot) {
        slot = nullptr;
        texture->Release();
    }
}

const wchar_t* EffectObjectPath(const wchar_t* file)
{
    if (!file)
        return L"";
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadObjectMesh, file);
    if (FileExistsResolved(path))
        return path;
    return CreateFileName(ReadFolderTable, kReadEnemyMesh, file);
}

bool LoadEffectObject(D3DObject*& slot, const wchar_t* file, const wchar_t* registryName)
{
    ReleaseEffectObject(slot);
    if (registryName && *registryName) {
        if (D3DObject* shared = D3D_FindObject(registryName)) {
            shared->AddRef();
            slot = shared;
            if (g_keeper)
                g_keeper->KeepObject(shared);
            return true;
        }
    }
    if (!file || !*file)
        return false;
    const std::wstring path = EffectObjectPath(file);
    LoadDivisorScope divisor;
    HRESULT hr = E_FAIL;
    D3DObject* loaded = D3D_LoadObject(path.c_str(), 0, &hr);
    if (!loaded || FAILED(hr)) {
        if (loaded)
            loaded->Release();
        return false;
    }
    if (registryName && *registryName)
        loaded->SetName(registryName);
    ++g_fileLoads;
    slot = loaded;
    if (g_keeper)
        g_keeper->KeepObject(loaded);
    return true;
}

void ReleaseEffectObject(D3DObject*& slot)
{
    if (D3DObject* object = slot) {
        slot = nullptr;
        object->Release();
    }
}

std::uint32_t MapTextureFormat(std::uint32_t display, std::uint32_t image)
{
    auto in = [](std::uint32_t v, std::initializer_list<std::uint32_t> set) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    const bool display32 = in(display, {20, 21, 22, 32, 33});
    const bool display16 = in(display, {23, 24, 25, 26, 30});
    if (display32 && in(image, {31, 35, 36, 40, 41}))
        return D3DFMT_A8R8G8B8;
    if (display16) {
        if (in(image, {20, 22, 33}))
            return D3DFMT_R5G6B5;
        if (in(image, {21, 31, 32, 35, 36, 40}))
            return D3DFMT_A4R4G4B4;
        if (image == 41)
            return D3DFMT_A1R5G5B5;
    }
    if (!display32 && !display16 && in(image, {40, 41}))
        return D3DFMT_A8R8G8B8;
    return image;
}

std::uint32_t ChooseTextureFormat(const wchar_t* path)
{
    std::uint32_t image = 0;
    bool found = false;
    const LocalizedPath resolved = GetLocalizedPath(path, &found);
    const wchar_t* file = resolved.text ? resolved.text : path;
    // The head of the file usually tells the format; a format the head cannot give is read from
    // the whole file.
    for (std::uint32_t maximum : {2048u, 0u}) {
        std::uint32_t size = 0;
        void* bytes = LoadFileToMemory(file, &size, maximum);
        if (!bytes)
            break;
        D3DXIMAGE_INFO info{};
        const HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
        LocalFree(bytes);
        if (SUCCEEDED(hr) && info.Format != 0) {
            image = info.Format;
            break;
        }
    }
    std::uint32_t display = 0;
    if (const D3DApplication* app = D3D_GetApplication())
        display = app->present_params.BackBufferFormat;
    return MapTextureFormat(display, image);
}

EffectResources::~EffectResources() { Clear(); }

D3DTexture* EffectResources::AddTexture(const wchar_t* name)
{
    D3DTexture* texture = nullptr;
    if (!LoadEffectTexture(texture, name))
        return nullptr;
    textures_.push_back(texture);
    return texture;
}

void EffectResources::AdoptObject(D3DObject* object)
{
    if (object)
        objects_.push_back(object);
}

void EffectResources::KeepTexture(D3DTexture* texture)
{
    if (!texture || std::find(textures_.begin(), textures_.end(), texture) != textures_.end())
        return;
    texture->AddRef();
    textures_.push_back(texture);
}

void EffectResources::KeepObject(D3DObject* object)
{
    if (!object || std::find(objects_.begin(), objects_.end(), object) != objects_.end())
        return;
    object->AddRef();
    objects_.push_back(object);
}

void EffectResources::Clear()
{
    // Moved out first: a release may end up here again through a destructor.
    std::vector<D3DTexture*> textures;
    textures.swap(textures_);
    for (D3DTexture* texture : textures)
        texture->Release();
    std::vector<D3DObject*> objects;
    objects.swap(objects_);
    for (D3DObject* object : objects)
        object->Release();
}
