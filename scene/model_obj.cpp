// The model scene object: loading through a field map, animation changes, world matrix and alpha.
#include "scene/model_obj.h"

#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_switches.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "scene/scene_setting.h"

namespace brasca {

namespace {

D3DObject* mesh_of(const std::shared_ptr<CFieldMap>& map)
{
    // Covers a missing map, model or mesh with one null result, so callers need a single check.
    return map && map->model ? map->model->mesh : nullptr;
}

void no_event(D3DObject*, const char*, const MeshEventData*, void*) {}

} // namespace

CModelObj::CModelObj()
{
    ResetObjectInfo(info, OBJECT_KIND_MODEL);
}

CModelObj::~CModelObj() = default;

bool CModelObj::Load(const void* what)
{
    Release();
    if (what == nullptr)
        return false;
    CFieldMap* map = new (std::nothrow) CFieldMap();
    if (map == nullptr)
        return false;
    std::shared_ptr<CFieldMap> held = ShareFieldMap(map);
    CModel* loaded = nullptr;
    {
        TextureReduction reduction(field_options().FieldReduce);
        const std::wstring path = MeshFolderPath(static_cast<const wchar_t*>(what));
        std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
        loaded = map->Load(path.c_str(), extension.get(), nullptr, nullptr, 1, 0x110);
    }
    // The member is assigned only after a successful load; on failure the local shared pointer
    // lets go of the map.
    if (loaded == nullptr)
        return false;
    // The object steps the model itself.
    loaded->flags &= std::uint8_t(~MODEL_ANIMATED);
    model = std::move(held);
    return true;
}

// Stores the name and lets Update make the change. The start time goes in as a negative step: a
// start of 0.5 advances a newly chosen animation by 0.5, while normal playback gets 0. If updating
// is switched off, the name waits for a later Update.
void CModelObj::SetAnimation(const char* name, bool loop, double start)
{
    requestedName = name ? name : "";
    if (D3DObject* mesh = mesh_of(model))
        mesh->SetPlayMode(loop ? 0 : 1);
    Update(-start);
}

double CModelObj::GetAnimationLength(const char* name)
{
    D3DObject* mesh = mesh_of(model);
    if (mesh == nullptr)
        return 0.0;
    // A null name is passed on as index -1. InputStep uses the result as its lock time, so a model
    // without a mesh gives 0 and locks nothing.
    return mesh->GetAnimationPeriod(name ? mesh->FindAnimation(name) : -1);
}

bool CModelObj::HasAnimation(const char* name)
{
    D3DObject* mesh = mesh_of(model);
    return mesh && name && mesh->FindAnimation(name) >= 0;
}

D3DXMATRIX CModelObj::WorldMatrix()
{
    D3DXMATRIX scaling, affine, world;
    D3DXMatrixScaling(&scaling, scaleXYZ.x * info.scale, scaleXYZ.y * info.scale, scaleXYZ.z * info.scale);
    D3DXQUATERNION q;
    // Adds half a turn to the yaw, so a rotation of 0 shows the model turned by 180 degrees from
    // the way it was built.
    D3DXQuaternionRotationYawPitchRoll(&q, rotation.y + D3DX_PI, rotation.x, rotation.z);
    D3DXVECTOR3 at = position + offset;
    at.y += info.base;
    D3DXMatrixAffineTransformation(&affine, 1.0f, &pivot, &q, &at);
    // Scaling comes first, then the rotation about the pivot and the move, so the pivot and
    // position are not scaled.
    D3DXMatrixMultiply(&world, &scaling, &affine);
    return world;
}

void CModelObj::Update(double step)
{
    if (!(flags & OBJECT_UPDATE) || !model || model->model == nullptr)
        return;
    CModel* m = model->model;
    D3DObject* mesh = m->mesh;
    const double raw = step < 0 ? -step : step;
    // Only forward steps play the animation: a step of 0.02 at speed 2 advances it by 0.04, and a
    // negative one by 0.
    const double scaled = (step > 0 ? step : 0.0) * GetSpeed();
    if (mesh && mesh->HasAnimation() && !requestedName.empty() && currentName != requestedName) {
        // A name the mesh does not know leaves the playing animation (the mesh layer logs it).
        mesh->SetAnimation(mesh->FindAnimation(requestedName.c_str()), currentName.empty() ? 0.0 : 0.2);
        if (raw > 0)
            m->Advance(raw, nullptr);
        // Recorded even when the mesh lacks the name, so the search is not repeated in each step.
        currentName = requestedName;
    }
    if (mesh)
        mesh->SetEventCallback(no_event, this);
    m->SetWorldMatrix(WorldMatrix());
    // The pointer argument carries the alpha level itself as a number, not an address.
    if (mesh)
        mesh->ForEachMeshContainer(SetAlphaCallback, reinterpret_cast<void*>(std::intptr_t(ColorLevel(color.w))));
    m->Advance(scaled, nullptr);
}

} // namespace brasca
