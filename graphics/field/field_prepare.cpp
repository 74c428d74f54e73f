// The per-material preparation of a field model's subsets while it loads: the matching material
// entry, the switches the device can honour, the draw routine, extra textures and water values.
#include "graphics/field/field_map.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "graphics/field/field_layout.h"
#include "graphics/field/field_material.h"
#include "graphics/field/field_model.h"
#include "graphics/field/geometry.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

namespace {

// Turns the flags of a material's matching entry into everything one subset needs for drawing.
// PrepareFieldSubset finds the material's texture path, looks up the entry by material name and
// path, drops the flags the device cannot honour, and then picks a draw routine and loads extra
// textures with what is left. The small helpers widen the X file's ANSI names and load textures
// that lie beside the material's own. Results go to two places: the subset, with its extension,
// and the load record passed as context, which gathers flags and water values over successive
// calls.
std::wstring WideOfAnsi(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return {};
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
    // The count includes the terminator, so 0 is a failed conversion and 1 an empty text. For
    // "a.bmp" it is 6, and the final resize to 5 drops the terminator from the string.
    if (n <= 1)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// The texture path of a material: the loaded texture's path, else its file name in the X file.
std::wstring MaterialTexturePath(D3DMesh* container, int material)
{
    if (static_cast<std::size_t>(material) < container->textures.size() &&
        container->textures[static_cast<std::size_t>(material)] != nullptr &&
        !container->textures[static_cast<std::size_t>(material)]->path.empty())
        return container->textures[static_cast<std::size_t>(material)]->path;
    if (container->pMaterials != nullptr && static_cast<DWORD>(material) < container->NumMaterials)
        return WideOfAnsi(container->pMaterials[material].pTextureFilename);
    return {};
}

// Gives null for an empty name, a path that cannot be built or a failed load, so a caller can
// store the result directly.
D3DTexture* LoadBeside(const std::wstring& texture_path, const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    wchar_t path[4096];
    if (!MakeSiblingPath(path, 4096, texture_path.c_str(), name.c_str()))
        return nullptr;
    D3DTexture* loaded = nullptr;
    if (FAILED(D3D_LoadTexture(&loaded, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)))
        return nullptr;
    return loaded;
}

} // namespace

int PrepareFieldSubset(CModel*, D3DFrame*, D3DMesh* container, FieldSubset* subset, void* context)
{
    // A draw routine or an extension marks a subset as already prepared. Leaving here keeps a
    // repeated call from adding the same subset to the record's water sums and count twice.
    if (container == nullptr || subset == nullptr || container->MeshData.pMesh == nullptr ||
        subset->drawRoutine != nullptr || subset->extension)
        return 0;
    auto* record = static_cast<FieldLoadRecord*>(context);
    const int material = subset->material;
    const std::wstring texture_path = MaterialTexturePath(container, material);
    const char* material_name = static_cast<std::size_t>(material) < container->material_names.size()
                                    ? container->material_names[static_cast<std::size_t>(material)].c_str()
                                    : nullptr;
    // Stands in when there is no record, no extension file or no match, so the code below can read
    // the entry without testing it. It is static and shared between calls, hence the copy of its
    // common part.
    static const SXFileMaterialEntry defaults;
    const SXFileMaterialEntry* entry = nullptr;
    if (record != nullptr && record->extension != nullptr)
        entry = record->extension->MatchMaterial(material_name, texture_path.c_str());
    if (entry == nullptr)
        entry = &defaults;

    auto extension = std::make_unique<SFieldMaterialExtend>();
    static_cast<SCommonMaterialExtend&>(*extension) = entry->common;
    extension->blend = 1;
    subset->blend = entry->blend;
    subset->layer = entry->layer;
    // The masks are applied before the flags are used, so a feature the device lacks neither
    // selects a draw routine nor loads a texture further down.
    std::uint32_t flags = entry->flags;
    if (!FieldPixelShadersUsable())
        flags &= ~FIELD_FEATURE_NEEDS_PIXEL_SHADER;
    if (!FieldVertexShadersUsable())
        flags &= ~FIELD_FEATURE_NEEDS_VERTEX_SHADER;
    if (!FieldStencilUsable())
        flags &= ~FIELD_FEATURE_NEEDS_STENCIL;
    subset->flags = flags;

    std::uint32_t record_flags = 0;
    // The first match wins: a subset with both MATERIAL_TRANS and MATERIAL_CLIP gets the trans
    // routine and reports only the former to the record, though its own flags keep both bits.
    if (flags & MATERIAL_TRANS) {
        record_flags |= MATERIAL_TRANS;
        subset->advanceHook = UpdateFieldTrans;
        subset->drawRoutine = DrawFieldTrans;
    } else if (flags & MATERIAL_POKET) {
        record_flags |= MATERIAL_POKET;
        subset->blend = FIELD_BLEND_COPY;
        subset->drawRoutine = DrawFieldMaterial;
    } else if (flags & MATERIAL_CLIP) {
        record_flags |= MATERIAL_CLIP;
        subset->blend = FIELD_BLEND_COPY;
        subset->drawRoutine = DrawFieldClip;
    } else if (flags & MATERIAL_WATER) {
        record_flags |= MATERIAL_WATER;
        subset->drawRoutine = DrawFieldMaterial;
        // Both bits must be present; waves without a normal map, or the reverse, do not ask for
        // the under feature.
        if ((flags & (MATERIAL_WATER_WAVES | MATERIAL_NORMALMAP)) == (MATERIAL_WATER_WAVES | MATERIAL_NORMALMAP))
            record_flags |= FIELD_FEATURE_UNDER;
    } else {
        subset->drawRoutine = DrawFieldMaterial;
    }
    if (flags & MATERIAL_REFLECT)
        record_flags |= MATERIAL_REFLECT;
    if (flags & MATERIAL_MULTI) {
        record_flags |= MATERIAL_MULTI;
        // The slot belongs to the container's material, so subsets sharing a material reuse the
        // texture once it is loaded. A failed load leaves null, and the next such subset tries
        // again.
        if (static_cast<std::size_t>(material) < container->second_textures.size() &&
            container->second_textures[static_cast<std::size_t>(material)] == nullptr)
            container->second_textures[static_cast<std::size_t>(material)] =
                LoadBeside(texture_path, extension->multiLayerName);
    }
    if (flags & MATERIAL_BUMP)
        record_flags |= MATERIAL_BUMP;
    if (flags & MATERIAL_NORMALMAP) {
        record_flags |= MATERIAL_NORMALMAP;
        // Resolved now, loaded by the first colour draw that wants it.
        wchar_t path[4096];
        if (!extension->normalMapName.empty() &&
            MakeSiblingPath(path, 4096, texture_path.c_str(), extension->normalMapName.c_str()))
            extension->normalMapPath = path;
    }
    if (flags & MATERIAL_CUBEMAP) {
        record_flags |= MATERIAL_CUBEMAP;
        wchar_t path[4096];
        if (!extension->cubeMapName.empty() &&
            MakeSiblingPath(path, 4096, texture_path.c_str(), extension->cubeMapName.c_str())) {
            D3DTexture* cube = nullptr;
            if (SUCCEEDED(D3D_LoadCubeTexture(path, &cube)))
                extension->cubeTexture = cube;
        }
    }
    // The entry has already sized the frame list; this fills its slots by index, and a frame that
    // fails to load leaves its slot as it was.
    if (!extension->animeFrames.empty() && !texture_path.empty())
        for (std::size_t k = 0; k < extension->animeFrames.size(); ++k) {
            D3DTexture* frame = nullptr;
            const std::wstring name = AnimeFrameName(texture_path, static_cast<int>(k));
            if (SUCCEEDED(D3D_LoadTexture(&frame, name.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)))
                extension->animeFrames[k] = frame;
        }
    // Taken from the subset rather than the entry, because the poket and clip branches above
    // replace the blend kind with copy.
    extension->blend = subset->blend;
    // The extension is passed as a raw pointer because this function still owns it; the subset
    // receives it at the end.
    PrepareFieldVertexLayout(container, subset, flags, extension.get(), FieldPixelShadersUsable());

    // Water values for the field map's water plane.
    if (record != nullptr && (flags & (MATERIAL_REFLECT | MATERIAL_WATER_WAVES)) != 0) {
        record->waterA += subset->centre;
        record->waterB += subset->centre;
        D3DXVECTOR3 lo, hi;
        if (!subset->vertices.empty() &&
            SUCCEEDED(ComputeSubsetBounds(container->MeshData.pMesh, subset->vertices, &lo, &hi))) {
            record->waterA.y = std::max(record->waterA.y, hi.y);
            record->waterB.y = record->waterCount == 0 ? lo.y : std::min(record->waterB.y, lo.y);
        }
        // Raised after the bounds step, which relies on a zero count to take the first subset's
        // lowest height outright instead of comparing it with the stored value.
        ++record->waterCount;
        // The most upward vertex normal of the subset.
        ID3DXMesh* mesh = container->MeshData.pMesh;
        const int normal_offset = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
        void* data = nullptr;
        // A negative offset means the vertices carry no normal; the mesh is then not locked and
        // the record's normal stays.
        if (normal_offset >= 0 && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
            const DWORD stride = mesh->GetNumBytesPerVertex();
            for (std::uint32_t v : subset->vertices) {
                // The offset is in bytes: with a stride of 32 and the normal at 12, vertex 2 is
                // read at 2 * 32 + 12 = 76.
                const auto* n = reinterpret_cast<const D3DXVECTOR3*>(static_cast<const std::uint8_t*>(data) +
                                                                     v * stride + normal_offset);
                if (n->y > record->waterNormal.y)
                    record->waterNormal = *n;
            }
            mesh->UnlockVertexBuffer();
        }
    }
    // "@trans": the subset's bounds for the view test; without them it draws as a plain material.
    if (subset->flags & MATERIAL_TRANS) {
        D3DXVECTOR3 lo, hi;
        if (!subset->vertices.empty() &&
            SUCCEEDED(ComputeSubsetBounds(container->MeshData.pMesh, subset->vertices, &lo, &hi))) {
            extension->boundsMin[0] = lo.x;
            extension->boundsMin[1] = lo.y;
            extension->boundsMin[2] = lo.z;
            extension->boundsMax[0] = hi.x;
            extension->boundsMax[1] = hi.y;
            extension->boundsMax[2] = hi.z;
        } else {
            // Undoes the whole trans choice together, flag, advance hook and routine, since the
            // bounds they go with could not be computed.
            subset->flags &= ~MATERIAL_TRANS;
            subset->advanceHook = nullptr;
            subset->drawRoutine = DrawFieldMaterial;
        }
        if (container->pMaterials != nullptr && static_cast<DWORD>(material) < container->NumMaterials)
            extension->diffuseAlpha = container->pMaterials[material].MatD3D.Diffuse.a;
    }
    // Merged with OR, so the record ends up with the features of every subset prepared with it.
    if (record != nullptr)
        record->flags |= record_flags;
    subset->extension = std::move(extension);
    return 0;
}
