// Field models of effects and their alpha.
#include "effect_engine/field_model.h"

#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// 272: the load flags of effect models (no shadow, no collision).
constexpr DWORD kEffectModelLoadFlags = 272;

// Truncates, so 0.5 gives 127. The negated test also sends NaN to 0, which a plain `scaled <= 0`
// would let through to the cast.
int alpha_byte(float f)
{
    const float scaled = f * 255.0f;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

// Hands the holder to ApplyFieldModelAlpha for each mesh container, so the setters must store
// their new values before calling this. Without a loaded mesh it does nothing.
void visit(EffectFieldModel& holder)
{
    if (!holder.fieldMap || !holder.fieldMap->model || !holder.fieldMap->model->mesh)
        return;
    holder.fieldMap->model->mesh->ForEachMeshContainer(ApplyFieldModelAlpha, &holder);
}

} // namespace

void EffectFieldModel::Release()
{
    if (CFieldMap* map = fieldMap) {
        // Cleared before the count is given back, so a second Release, such as the destructor's,
        // finds nothing to do.
        fieldMap = nullptr;
        map->Release();
    }
}

bool LoadEffectFieldModel(EffectFieldModel& holder, const wchar_t* name, int folderId, bool fresh)
{
    holder.Release();
    if (!name || !*name)
        return false;
    const std::wstring path = CreateFileName(ReadFolderTable, folderId, name);
    if (!fresh) {
        // Holders that share a map share its model too: the shown flag and the vertex alpha set
        // through one holder appear in the others. Pass `fresh` for a model that must change on
        // its own.
        if (CFieldMap* shared = CFieldMap::Find(path.c_str())) {
            shared->AddRef();
            holder.fieldMap = shared;
        }
    }
    if (!holder.fieldMap) {
        auto* map = new CFieldMap();
        std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
        if (!map->Load(path.c_str(), extension.get(), nullptr, nullptr, 0, kEffectModelLoadFlags)) {
            map->Release();
            return false;
        }
        holder.fieldMap = map;
    }
    // The box starts inside out so that the first point replaces both corners. With no mesh it
    // stays that way, its span is negative, and FieldModelGradient answers 0.
    D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (holder.fieldMap->model && holder.fieldMap->model->mesh)
        ComputeBoundingBoxMesh(holder.fieldMap->model->mesh->root, &lo, &hi);
    holder.boundsMin[0] = lo.x;
    holder.boundsMin[1] = lo.y;
    holder.boundsMin[2] = lo.z;
    holder.boundsMax[0] = hi.x;
    holder.boundsMax[1] = hi.y;
    holder.boundsMax[2] = hi.z;
    return true;
}

void SetFieldModelVisible(EffectFieldModel& holder, bool visible)
{
    holder.visible = visible;
    if (!holder.fieldMap || !holder.fieldMap->model)
        return;
    CModel* model = holder.fieldMap->model;
    if (visible)
        model->flags |= MODEL_SHOWN;
    else
        model->flags &= static_cast<std::uint8_t>(~MODEL_SHOWN);
}

void SetFieldModelAlpha(EffectFieldModel& holder, float alpha)
{
    if (holder.alphaFrom == alpha && holder.alphaTo == alpha)
        return;
    holder.alphaFrom = holder.alphaTo = alpha;
    // A null ease selects the uniform branch in ApplyFieldModelAlpha; a gradient set earlier would
    // otherwise stay in force.
    holder.alphaEase = nullptr;
    visit(holder);
}

void SetFieldModelAlphaGradient(EffectFieldModel& holder, float top, float bottom)
{
    if (holder.alphaFrom == top && holder.alphaTo == bottom)
        return;
    // `top` goes to alphaFrom because t is 1 at the box's maximum y, where the blend gives
    // alphaFrom; at the minimum t is 0 and gives alphaTo.
    holder.alphaFrom = top;
    holder.alphaTo = bottom;
    holder.alphaEase = EaseLinear;
    holder.alphaAxis = 1;
    visit(holder);
}

// With bounds 2 to 10, coordinate 4 gives (4 - 2) / 8 = 0.25. The result is not clamped: a
// coordinate outside the box gives a value below 0 or above 1, and the caller limits the alpha it
// derives.
float FieldModelGradient(const EffectFieldModel& holder, float coordinate)
{
    const int axis = std::clamp(holder.alphaAxis, 0, 2);
    const float span = holder.boundsMax[axis] - holder.boundsMin[axis];
    // A flat model (or one with no bounds) has no gradient to run along: t = 0.
    if (!(span > 0) || !std::isfinite(span))
        return 0.0f;
    return (coordinate - holder.boundsMin[axis]) / span;
}

int ApplyFieldModelAlpha(D3DObject*, D3DFrame*, D3DMesh* container, void* parameter)
{
    auto& holder = *static_cast<EffectFieldModel*>(parameter);
    if (!container)
        return 1;
    if (!holder.alphaEase) {
        container->SetAlpha(alpha_byte(holder.alphaFrom));
        return 1;
    }
    // The colour element and the colours as loaded come with the first alpha change.
    if (FAILED(container->SetAlpha(255)))
        return 1;
    // A skinned container is edited in its source mesh, and SourceVerticesChanged is called at the
    // end once the buffer is unlocked.
    ID3DXMesh* mesh = container->pSkinInfo ? container->source_mesh : container->MeshData.pMesh;
    if (!mesh)
        return 1;
    const int position = FindVertexElementOffset(mesh, D3DDECLUSAGE_POSITION, 0);
    const int colour = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    if (position < 0 || colour < 0)
        return 1;
    const DWORD stride = mesh->GetNumBytesPerVertex();
    // The smaller of the two counts keeps the loop inside both the vertex buffer and the saved
    // colours.
    const DWORD count = std::min<DWORD>(mesh->GetNumVertices(), static_cast<DWORD>(container->saved_colours.size()));
    BYTE* vertices = nullptr;
    if (FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices))))
        return 1;
    const int axis = std::clamp(holder.alphaAxis, 0, 2);
    for (DWORD i = 0; i < count; ++i) {
        BYTE* v = vertices + i * stride;
        const float* p = reinterpret_cast<const float*>(v + position);
        const float t = FieldModelGradient(holder, p[axis]);
        // From 1 at the top to 0 at the bottom, a linear ease at t = 0.25 gives f = 0.25, and a
        // saved alpha of 200 becomes 50. The next line limits f to 0..1 and turns NaN into 0.
        float f = holder.alphaEase(t) * (holder.alphaFrom - holder.alphaTo) + holder.alphaTo;
        f = !(f > 0) ? 0.0f : (f > 1 ? 1.0f : f);
        // Starts from the colour as loaded, not the one now in the buffer, so repeated changes do
        // not multiply up and a faded model can return to full alpha. Red, green and blue are
        // written back as saved.
        const D3DCOLOR saved = container->saved_colours[i];
        const int alpha = std::clamp(static_cast<int>(static_cast<float>(saved >> 24) * f), 0, 255);
        *reinterpret_cast<D3DCOLOR*>(v + colour) = (saved & 0x00FFFFFFu) | static_cast<D3DCOLOR>(alpha) << 24;
    }
    mesh->UnlockVertexBuffer();
    if (container->pSkinInfo)
        container->SourceVerticesChanged();
    return 1;
}

long SetModelAnimation(CModel* model, double blend, int index)
{
    // A missing model or mesh gives E_POINTER; otherwise the mesh's own result is passed on. The
    // mesh takes the index first and the blend time second, the reverse of this function.
    if (!model || !model->mesh)
        return E_POINTER;
    return model->mesh->SetAnimation(index, blend);
}
