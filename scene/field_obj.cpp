// The field scene object: field and model loading, the environment, the render entry and the
// scene pass hook that draws the scene objects and the effects.
#include "scene/field_obj.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_state.h"
#include "graphics/field/field_switches.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "scene/object_list.h"
#include "graphics/sprite/sprite.h"

namespace brasca {

namespace {

// Device states remembered around a stretch of drawing and put back afterwards.
class StateKeeper {
public:
    explicit StateKeeper(IDirect3DDevice9* device) : device_(device) {}
    ~StateKeeper()
    {
        // States go back in reverse order, so if one was recorded twice, the oldest value is
        // written last and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            device_->SetRenderState(it->first, it->second);
    }
    void Set(D3DRENDERSTATETYPE state, DWORD value)
    {
        Keep(state);
        device_->SetRenderState(state, value);
    }
    // Records a state without changing it, for callers that go on to set it directly on the
    // device.
    void Keep(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        device_->GetRenderState(state, &value);
        saved_.push_back({state, value});
    }

private:
    IDirect3DDevice9* device_;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> saved_;
};

void draw_objects(int pass)
{
    // A draw may not change the list, but a copy keeps the walk safe all the same.
    const auto objects = SceneObjects();
    for (const auto& object : objects)
        if (object)
            object->Draw(pass, 1);
}

void draw_effects(int group)
{
    DrawEffects(group, -1);
}

} // namespace

std::wstring FieldEnvironmentPath(const wchar_t* fieldPath)
{
    std::wstring path = fieldPath ? fieldPath : L"";
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t dot = path.find_last_of(L'.');
    // A dot counts as an extension only after the last slash: "maps.v1\town" keeps its folder and
    // becomes "maps.v1\town_env.txt", while "town.x" becomes "town_env.txt". A null path gives
    // just "_env.txt".
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.erase(dot);
    return path + L"_env.txt";
}

CFieldObj::CFieldObj()
{
    ResetObjectInfo(info, OBJECT_KIND_FIELD);
    InitFieldSetting(own);
}

CFieldObj::~CFieldObj()
{
    FieldSharedState& state = field_state();
    // Both the function and the object are compared, because another field may have installed
    // itself since. Without this step the renderer would keep a pointer to a destroyed object.
    if (state.callback == &CFieldObj::ScenePass && state.callback_data == this)
        CFieldMap::SetPassCallback(nullptr, nullptr);
}

bool CFieldObj::LoadEnvironment(const wchar_t* fieldPath)
{
    SFieldSetting& shared = SceneFieldSetting();
    // Starts from the defaults so that no value of the previous field remains. The second reset
    // below discards whatever a failed read may already have stored.
    InitFieldSetting(shared);
    const std::wstring path = MeshFolderPath(FieldEnvironmentPath(fieldPath).c_str());
    if (!LoadFieldSetting(shared, path.c_str())) {
        InitFieldSetting(shared);
        return false;
    }
    return true;
}

bool CFieldObj::Load(const void* what)
{
    // The old field and the models added to it go first, so after a failed load the object is
    // empty, and Update and Render return at once.
    Release();
    if (what == nullptr)
        return false;
    CFieldMap* map = new (std::nothrow) CFieldMap();
    if (map == nullptr)
        return false;
    // From here the shared pointer owns the map, so the early return below needs no clean-up of
    // its own.
    std::shared_ptr<CFieldMap> held = ShareFieldMap(map);
    CModel* loaded = nullptr;
    {
        // The reduction object lives only for this block, which also frees the material extension
        // once the load is over.
        TextureReduction reduction(field_options().FieldReduce);
        const std::wstring path = MeshFolderPath(static_cast<const wchar_t*>(what));
        std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
        loaded = map->Load(path.c_str(), extension.get(), &SceneFieldSetting(), nullptr, 0, 0x110);
    }
    if (loaded == nullptr)
        return false;
    if (loaded->mesh && loaded->mesh->HasAnimation())
        loaded->mesh->SetAnimation(0, 0.0);
    maps.push_back(std::move(held));
    return true;
}

// Unlike Load, this keeps what is already there and adds to it. The object stays the owner: the
// returned weak pointer expires when Release or a new Load clears the list.
std::weak_ptr<CFieldMap> CFieldObj::AddModel(const wchar_t* path, const D3DXMATRIX& world)
{
    CFieldMap* map = new (std::nothrow) CFieldMap();
    // No shared pointer holds the map yet, so when only the path is missing the map has to be
    // released by hand.
    if (map == nullptr || path == nullptr) {
        if (map)
            map->Release();
        return {};
    }
    std::shared_ptr<CFieldMap> held = ShareFieldMap(map);
    {
        TextureReduction reduction(field_options().FieldReduce);
        const std::wstring resolved = MeshFolderPath(path);
        if (map->Load(resolved.c_str(), nullptr, &SceneFieldSetting(), &world, 0, 0x110) == nullptr)
            return {};
    }
    maps.push_back(held);
    return held;
}

void CFieldObj::Update(double step)
{
    if (!(flags & OBJECT_UPDATE) || maps.empty())
        return;
    // The effect test's camera never shakes, whatever the environment says.
    SceneFieldSetting().cameraShake = shake;
    CFieldMap::Advance(nullptr, step);
    CEffectDrawContext& context = EffectDrawContext();
    context.Begin();
    UpdateEffects(step);
    context.End();
}

// The renderer calls this as a plain function, so the object comes from the callback data that
// Render installed. Each path returns 1, including those that draw nothing.
int CFieldObj::ScenePass(int stage, std::uint32_t passFlags, CFieldMap* map)
{
    // Shadow passes leave before the device is touched, so neither scene objects nor effects are
    // drawn in them here.
    if (passFlags & (FIELD_PASS_SHADOW_DEPTH | FIELD_PASS_SHADOW_RECEIVE))
        return 1;
    auto* self = static_cast<CFieldObj*>(field_state().callback_data);
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    D3DApplication* app = D3D_GetApplication();
    if (self == nullptr || device == nullptr)
        return 1;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    // A refusal skips only the drawing; the world transform is still put back at the end.
    if (self->OnScenePass(stage, passFlags, map)) {
        switch (stage) {
        case 8:
            draw_effects(1);
            break;
        case 9: {
            // The outer keeper holds fog off for the whole stage. The inner one ends earlier, so
            // effect group 2 is drawn with the former depth and alpha test states but still
            // without fog.
            StateKeeper fog(device);
            fog.Set(D3DRS_FOGENABLE, FALSE);
            {
                StateKeeper keep(device);
                keep.Set(D3DRS_ZENABLE, TRUE);
                keep.Set(D3DRS_ZWRITEENABLE, TRUE);
                keep.Set(D3DRS_ALPHATESTENABLE, FALSE);
                // These two are only recorded, since the calls below set them directly on the
                // device; the inner keeper restores them when its block ends.
                keep.Keep(D3DRS_ALPHAFUNC);
                keep.Keep(D3DRS_ALPHAREF);
                draw_effects(0);
                // Solid texels first with depth writes, then the soft edges over them without.
                device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                // With 96 as the reference, a texel of alpha 120 passes the first draw and writes
                // depth. One of alpha 40 fails there and is drawn by the second, which still tests
                // depth but no longer writes it.
                device->SetRenderState(D3DRS_ALPHAREF, 96);
                draw_objects(0);
                device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
                device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
                draw_objects(1);
            }
            draw_effects(2);
            break;
        }
        case 12:
            draw_effects(4);
            break;
        case 13:
            draw_objects(2);
            draw_effects(5);
            break;
        case 14: {
            // A copy of the list is walked, and each object draws its pass 3 and then its shadow
            // before the next one has its turn.
            const auto objects = SceneObjects();
            for (const auto& object : objects) {
                if (object) {
                    object->Draw(3, 1);
                    object->DrawShadow();
                }
            }
            draw_effects(6);
            break;
        }
        case 15:
            // Unlike stage 9, nothing is remembered here: these states stay set after the stage.
            // Render sets the same values once the frame is done.
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRS_FOGENABLE, FALSE);
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
            device->SetRenderState(D3DRS_ZENABLE, FALSE);
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            draw_effects(8);
            break;
        default:
            break;
        }
    }
    // Puts back the application's world matrix in place of the identity set for the drawing above.
    if (app)
        device->SetTransform(D3DTS_WORLD, &app->world);
    return 1;
}

bool CEffFieldObj::OnScenePass(int stage, std::uint32_t, CFieldMap*)
{
    // Pass 13 is where the effect test's debug rectangles would go; the scene keeps none.
    return true;
}

void CFieldObj::Render(const RECT* rect, D3DTexture* target)
{
    if (!(flags & OBJECT_DRAWN) || maps.empty())
        return;
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    D3DApplication* app = D3D_GetApplication();
    if (device == nullptr || app == nullptr)
        return;
    D3DVIEWPORT9 remembered{};
    device->GetViewport(&remembered);
    RECT area = rect ? *rect : RECT{0, 0, LONG(remembered.Width), LONG(remembered.Height)};
    // Without a rectangle the current viewport is used together with its offset, so a viewport
    // that starts at x = 160 is not moved to the left edge.
    if (rect == nullptr) {
        area.left = LONG(remembered.X);
        area.top = LONG(remembered.Y);
        area.right = area.left + LONG(remembered.Width);
        area.bottom = area.top + LONG(remembered.Height);
    }
    const D3DVIEWPORT9 viewport{DWORD(area.left), DWORD(area.top), DWORD(area.right - area.left),
                                DWORD(area.bottom - area.top), 0.0f, 1.0f};
    D3D_SetViewport(viewport);

    SFieldSetting& s = SceneFieldSetting();
    ApplyFieldCamera(s);
    // The aspect is written into the shared settings before the perspective is set from them: 1280
    // by 720 gives about 1.78. A height of zero keeps the earlier value and avoids the division.
    if (viewport.Height > 0)
        s.perspective.aspect = float(viewport.Width) / float(viewport.Height);
    D3D_SetPerspective(s.perspective.fov, s.perspective.aspect, s.perspective.zNear, s.perspective.zFar);
    ApplyFieldLights(s);
    ApplyFieldAmbient(s);
    device->SetRenderState(D3DRS_SPECULARENABLE, s.specularEnable ? TRUE : FALSE);
    ApplyFieldFog(s);
    // Comes after the viewport, camera and perspective have been set for this frame.
    D3D_UpdateScreenTransform();
    ISprite_UpdateAll(0);
    // With no rectangle list, Clear covers the current viewport, so only the chosen area turns
    // black.
    if (area.left != 0 || area.top != 0)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    CEffectDrawContext& context = EffectDrawContext();
    context.Begin();
    // Installed anew for each frame, so with several fields the one being rendered receives the
    // stages. The draw context stays open around the frame because the effects are drawn from
    // inside it.
    CFieldMap::SetPassCallback(&CFieldObj::ScenePass, this);
    CFieldMap::RenderFrame(target, &s, &area, nullptr);
    context.End();

    // Leaves the device ready for flat, alpha-blended drawing without depth, fog or lighting. Only
    // the viewport is returned to what it was on entry.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    D3D_SetViewport(remembered);
}

} // namespace brasca
