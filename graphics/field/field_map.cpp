// The field map: loading models into the shared state, the field clock, target preparation.
#include "graphics/field/field_map.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/effect.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/field/shadow_map.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/mesh/skinning_pool.h"
#include "graphics/texture.h"

// Loads field models into one state that all field maps share, steps their animation, and makes or
// drops the render targets, images, shadow map and effect held there. The constructor and
// destructor enter and remove a map in the state's list, whose emptiness decides when the state is
// reset and when its resources go. Load merges what a model's materials asked for into the shared
// feature bits. PrepareTargets then clears the bits that the device, the options or the settings
// cannot serve and creates resources for those left; it sets no bit again.
CFieldMap::CFieldMap()
{
    FieldSharedState& s = field_state();
    if (s.maps.empty())
        ResetFieldState();
    // The list keeps plain pointers and takes no reference, so the destructor has to take the map
    // out again.
    s.maps.push_back(this);
}

CFieldMap::~CFieldMap()
{
    if (model != nullptr) {
        model->Release();
        model = nullptr;
    }
    FieldSharedState& s = field_state();
    s.maps.erase(std::remove(s.maps.begin(), s.maps.end(), this), s.maps.end());
    if (s.maps.empty())
        ReleaseFieldResources();
}

void CFieldMap::Release()
{
    // The count starts at 1 for the creator, so without an AddRef the first Release deletes the
    // map. A map released this way must come from new.
    if (--refCount <= 0)
        delete this;
}

void CFieldMap::SetPassCallback(FieldPassCallback callback, void* data)
{
    // One callback serves all maps: a second call, through whichever map, replaces the first.
    field_state().callback = callback;
    field_state().callback_data = data;
}

CFieldMap* CFieldMap::Find(const wchar_t* path)
{
    if (path == nullptr)
        return nullptr;
    for (CFieldMap* map : field_state().maps)
        if (map->model != nullptr && map->model->mesh != nullptr &&
            lstrcmpiW(map->model->mesh->path.c_str(), path) == 0)
            return map;
    return nullptr;
}

CModel* CFieldMap::Load(const wchar_t* path, CXFileExtend* extension, const SFieldSetting* settings,
                        const D3DXMATRIX* world, int force_duplicate, DWORD load_flags)
{
    CXFileExtend local;
    // The preparation works on this local list. It goes back to the caller at the end, so a failed
    // load leaves the caller's entries alone.
    if (extension != nullptr)
        local.entries = extension->entries;
    FieldLoadRecord record;
    record.extension = &local;
    record.settings = settings;
    // Looked up before the old model is released: a map that reloads its own path finds itself,
    // which counts as already loaded, so the features and water are not merged twice.
    CFieldMap* other = Find(path);
    // The old model goes before the new one is made; after a failed load the map therefore holds
    // no model.
    if (model != nullptr) {
        model->Release();
        model = nullptr;
    }
    auto* made = new (std::nothrow) CModel();
    if (made == nullptr)
        return nullptr;
    const HRESULT hr = made->Load(path, &record, world, force_duplicate, load_flags, PrepareFieldSubset);
    if (FAILED(hr)) {
        made->Release();
        return nullptr;
    }
    model = made;
    FieldSharedState& s = field_state();
    if (other == nullptr) {
        s.features |= record.flags | FIELD_FEATURE_FRAME;
        if (record.waterCount > 0) {
            // x and z are divided by the count, y is taken as recorded: a waterB of (10, 3, 6)
            // with a count of 2 gives the point (5, 3, 3).
            const float n = static_cast<float>(record.waterCount);
            D3DXVECTOR3 b(record.waterB.x / n, record.waterB.y, record.waterB.z / n);
            D3DXVECTOR3 normal;
            D3DXVec3Normalize(&normal, &record.waterNormal);
            // A zero normal means no water yet. Each later load is averaged half and half with
            // what is there, so the newest weighs most: heights 0, 4 and 10 give 0, then 2, then
            // 6.
            if (s.water_normal == D3DXVECTOR3(0, 0, 0)) {
                s.water_point = b;
                s.water_normal = normal;
            } else {
                s.water_point = (s.water_point + b) * 0.5f;
                s.water_normal = (s.water_normal + normal) * 0.5f;
            }
            D3DXPlaneFromPointNormal(&s.water_plane, &s.water_point, &s.water_normal);
        }
    }
    if (extension != nullptr)
        extension->entries = local.entries;
    return made;
}

int CFieldMap::Advance(CFieldMap* map, double seconds)
{
    FieldSharedState& s = field_state();
    // With no map in the list this stays null and the clock still runs.
    if (map == nullptr && !s.maps.empty())
        map = s.maps.front();
    s.time += seconds;
    ++s.batch_depth;
    D3D_BeginSkinningBatch();
    for (CModel* m : field_models())
        if (m->flags & MODEL_ANIMATED)
            m->Advance(seconds, map);
    --s.batch_depth;
    D3D_EndSkinningBatch();
    // batch_depth counts nested calls, so the flush waits for the outermost one.
    if (s.batch_depth == 0 && D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    UpdateFieldLayers();
    return 0;
}

double FieldClock()
{
    return field_state().time;
}

namespace {

// Takes the slot by reference and nulls it, since a null slot is what PrepareTargets reads as
// "still to be made".
void ReleaseSlot(D3DTexture*& slot)
{
    if (slot != nullptr) {
        slot->Release();
        slot = nullptr;
    }
}

// Keeps the target when it has the width, else makes a new one; false when it cannot be made.
bool KeepOrCreateTarget(D3DTexture*& slot, UINT width, UINT height, D3DFORMAT format, const wchar_t* name)
{
    if (slot != nullptr && slot->tex_width == width && slot->tex_height == height)
        return true;
    // Released before the new one is created, so a failure leaves the slot null and not holding a
    // target of the wrong size.
    ReleaseSlot(slot);
    if (width == 0 || height == 0)
        return false;
    D3DTexture* made = nullptr;
    if (FAILED(D3D_CreateTexture(width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &made)) ||
        made == nullptr)
        return false;
    made->SetName(name);
    slot = made;
    return true;
}

// Writes the slot only on success and does not release what it held, so callers use it for empty
// slots.
bool LoadImageSlot(D3DTexture*& slot, const std::wstring& name)
{
    wchar_t path[MAX_PATH];
    if (FAILED(CreateFileName(path, MAX_PATH, ReadFolderTable, kReadMapMesh, name.c_str())))
        return false;
    // The mesh folder's default extension is ".x": an image name carries its own.
    std::wstring file = path;
    // "sky.bmp" comes back as "sky.bmp.x" and loses its last two characters; a name without a dot
    // keeps the ".x".
    if (file.size() >= 2 && _wcsicmp(file.c_str() + file.size() - 2, L".x") == 0 && name.find(L'.') != std::wstring::npos)
        file.resize(file.size() - 2);
    D3DTexture* loaded = nullptr;
    if (FAILED(D3D_LoadTexture(&loaded, file.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) || loaded == nullptr)
        return false;
    slot = loaded;
    return true;
}

} // namespace

void CFieldMap::PrepareTargets(const SFieldSetting& settings)
{
    FieldSharedState& s = field_state();
    const FieldOptions& options = field_options();
    D3DApplication* app = D3D_GetApplication();
    if (app == nullptr)
        return;
    const UINT bw = app->present_params.BackBufferWidth, bh = app->present_params.BackBufferHeight;
    const FieldTargetSizes sizes = ComputeFieldTargetSizes(bw, bh, options.ReflectLevel, options.FieldReduce);
    // Stays in force for the image loads below until the last line sets it back to 1, so a return
    // added in between would leave it on for later textures.
    D3D_SetTextureDivisor(sizes.divisor);
    const bool base_changed = sizes.base != s.last_base_size;
    s.last_base_size = sizes.base;
    const D3DFORMAT format = app->present_params.BackBufferFormat;

    if (!FieldPixelShadersUsable())
        s.features &= ~FIELD_FEATURE_NEEDS_PIXEL_SHADER;
    if (!FieldVertexShadersUsable())
        s.features &= ~FIELD_FEATURE_NEEDS_VERTEX_SHADER;
    if (!FieldStencilUsable())
        s.features &= ~FIELD_FEATURE_NEEDS_STENCIL;

    // Reflection.
    const bool reflect_wanted = options.BumpEnable != 0 && options.ReflectLevel != 0;
    if (reflect_wanted && (s.features & MATERIAL_REFLECT)) {
        if ((s.features & FIELD_FEATURE_SKY) && !settings.skyImage.empty() && s.sky == nullptr &&
            !LoadImageSlot(s.sky, settings.skyImage))
            s.features &= ~FIELD_FEATURE_SKY;
        if (!KeepOrCreateTarget(s.reflect, sizes.reflect, sizes.reflect, format, L"REFLECT"))
            s.features &= ~MATERIAL_REFLECT;
    }
    // Tested anew and not as an else: a target that failed just above has cleared the bit, and the
    // sky picture must then go too.
    if (!reflect_wanted || !(s.features & MATERIAL_REFLECT)) {
        ReleaseSlot(s.sky);
        ReleaseSlot(s.reflect);
    }
    // Under water.
    if (reflect_wanted && (s.features & FIELD_FEATURE_UNDER)) {
        if (!KeepOrCreateTarget(s.under, sizes.under, sizes.under, format, L"UNDER"))
            s.features &= ~FIELD_FEATURE_UNDER;
    } else {
        ReleaseSlot(s.under);
    }
    // Glare.
    if (settings.glareRays == 0 || settings.glareSteps == 0)
        s.features &= ~FIELD_FEATURE_GLARE;
    if (options.GlareEnable != 0 && (s.features & FIELD_FEATURE_GLARE)) {
        // Glare needs both targets; if the second fails, the block below releases the first as
        // well.
        if (!KeepOrCreateTarget(s.scene, bw, bh, format, L"SCENE") ||
            !KeepOrCreateTarget(s.glare, sizes.glare, sizes.glare, format, L"GLARE"))
            s.features &= ~FIELD_FEATURE_GLARE;
    }
    if (options.GlareEnable == 0 || !(s.features & FIELD_FEATURE_GLARE)) {
        ReleaseSlot(s.scene);
        ReleaseSlot(s.glare);
    }
    // Background image.
    if ((s.features & FIELD_FEATURE_BACKGROUND) && !settings.bgImage.empty() && s.background == nullptr &&
        !LoadImageSlot(s.background, settings.bgImage))
        s.features &= ~FIELD_FEATURE_BACKGROUND;
    // Shadow map.
    if (settings.shadowDensity == 0.0f)
        s.features &= ~FIELD_FEATURE_SHADOW;
    // Compared with the whole mask, so every bit in it has to be set.
    const bool shadow_on = options.ShadowEnable != 0 && (s.features & FIELD_FEATURE_SHADOW) == FIELD_FEATURE_SHADOW;
    // An existing shadow map is rebuilt only when the base size changed; density and bias are
    // refreshed below without a rebuild.
    if (settings.shadowDensity != 0.0f && shadow_on && (s.shadow == nullptr || base_changed)) {
        delete s.shadow;
        s.shadow = CFieldShadowMap::Create(sizes.shadow);
        if (s.shadow == nullptr)
            s.features &= ~FIELD_FEATURE_SHADOW;
    }
    if (s.shadow != nullptr && options.ShadowEnable != 0 &&
        (s.features & FIELD_FEATURE_SHADOW) == FIELD_FEATURE_SHADOW) {
        s.shadow->density = settings.shadowDensity;
        s.shadow->bias = settings.shadowBias;
    } else {
        delete s.shadow;
        s.shadow = nullptr;
    }
    // Field effect.
    const bool effect_wanted = (options.BumpEnable != 0 && (s.features & MATERIAL_NORMALMAP)) || s.shadow != nullptr;
    if (effect_wanted && s.effect == nullptr) {
        const wchar_t* path = CreateFileName(ReadFolderTable, kReadShader, L"NormalMap");
        if (D3DEffect* found = D3D_FindEffect(path)) {
            // An effect that is already loaded is shared: the reference taken here is the one the
            // Release below gives back.
            ++found->refcount;
            s.effect = found;
        } else if (FAILED(D3D_CreateEffect(&s.effect, path)) || s.effect == nullptr) {
            s.effect = nullptr;
            s.features &= ~MATERIAL_NORMALMAP;
        }
    } else if (!effect_wanted && s.effect != nullptr) {
        s.effect->Release();
        s.effect = nullptr;
    }
    // The projection is handed over here because SetFieldEffectParams leaves mP out of its
    // per-draw parameters.
    if (s.effect != nullptr && s.effect->effect) {
        D3DXMATRIX projection;
        if (IDirect3DDevice9Ex* device = D3D_GetDevice();
            device != nullptr && SUCCEEDED(device->GetTransform(D3DTS_PROJECTION, &projection)))
            s.effect->effect->SetMatrix("mP", &projection);
    }
    D3D_SetTextureDivisor(1);
}
