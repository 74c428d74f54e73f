// Merged placements: a floor's scenery stands the same few pieces on hundreds of cells. A piece
// that stands still is loaded once more and each of its meshes copied once per placement into one
// mesh, so that the field draws each of its materials with one call instead of one a cell, in
// every pass (main, shadow rounds, reflection, the view under water). A material the scene draws
// sorted far to near (a translucent layer) keeps one subset a placement, with the placement's own
// centre, so that the order of translucent faces stays the one single models gave.
#include "graphics/field/field_map.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

namespace {

// Materials whose drawing depends on where their own model stands or on a step of their own:
// see-through walls, water and reflections, faces lit towards the model, faces turned to the
// camera about the model's origin, stencil marks.
constexpr std::uint32_t kPlacedOnlyFlags = MATERIAL_POKET | MATERIAL_CLIP | MATERIAL_TRANS | MATERIAL_WATER |
                                           MATERIAL_REFLECT | MATERIAL_WATER_WAVES | MATERIAL_NORMAL_LIGHT |
                                           MATERIAL_TRACE1 | MATERIAL_TRACE2 | MATERIAL_TRACE3;

// Blend kinds the scene pass draws model by model in any order; the others are sorted far to near
// by each subset's centre.
bool DrawnUnsorted(int blend)
{
    switch (blend) {
    case FIELD_BLEND_COPY:
    case FIELD_BLEND_COPYM:
    case FIELD_BLEND_MASK:
    case FIELD_BLEND_STEP:
    case FIELD_BLEND_MULTI:
    case FIELD_BLEND_ANTI:
    case FIELD_BLEND_ADD0:
    case FIELD_BLEND_ADD:
    case FIELD_BLEND_SUB:
        return true;
    default:
        return false;
    }
}

bool FramesMergeable(D3DFrame* frame)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            if (c->pSkinInfo != nullptr)
                return false;
            const FieldContainerData* data = GetFieldContainerData(c);
            if (data == nullptr)
                return false;
            for (const FieldSubset& subset : data->subsets) {
                if (subset.ranges.empty())
                    continue;
                if ((subset.flags & kPlacedOnlyFlags) != 0 || subset.advanceHook != nullptr)
                    return false;
            }
        }
        if (!FramesMergeable(static_cast<D3DFrame*>(frame->pFrameFirstChild)))
            return false;
    }
    return true;
}

void CollectSortedMaterials(D3DFrame* frame, std::set<std::string>& names)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer))
            if (const FieldContainerData* data = GetFieldContainerData(c))
                for (const FieldSubset& subset : data->subsets)
                    if (!subset.ranges.empty() && !DrawnUnsorted(subset.blend) &&
                        static_cast<std::size_t>(subset.material) < c->material_names.size())
                        names.insert(c->material_names[static_cast<std::size_t>(subset.material)]);
        CollectSortedMaterials(static_cast<D3DFrame*>(frame->pFrameFirstChild), names);
    }
}

bool IsUnitMatrix3(const D3DXMATRIX& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m(r, c) != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// One placement's copy of the source's vertices (already copied to out): positions moved by the
// matrix, normals, tangents and binormals turned by it when it turns.
void MoveVertices(std::uint8_t* out, DWORD nv, DWORD stride, const D3DVERTEXELEMENT9* declaration,
                  const D3DXMATRIX& m)
{
    const bool turns = !IsUnitMatrix3(m);
    for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e) {
        if (e->Stream != 0 || e->Type != D3DDECLTYPE_FLOAT3)
            continue;
        const bool position = e->Usage == D3DDECLUSAGE_POSITION && e->UsageIndex == 0;
        const bool direction = e->Usage == D3DDECLUSAGE_NORMAL || e->Usage == D3DDECLUSAGE_TANGENT ||
                               e->Usage == D3DDECLUSAGE_BINORMAL;
        if (!position && !(direction && turns))
            continue;
        for (DWORD v = 0; v < nv; ++v) {
            auto* p = reinterpret_cast<D3DXVECTOR3*>(out + static_cast<std::size_t>(v) * stride + e->Offset);
            D3DXVECTOR3 moved;
            if (position) {
                D3DXVec3TransformCoord(&moved, p, &m);
            } else {
                D3DXVec3TransformNormal(&moved, p, &m);
                D3DXVec3Normalize(&moved, &moved);
            }
            std::memcpy(p, &moved, sizeof moved);
        }
    }
}

// The vertices of every placement, copy after copy.
bool CopyVertices(ID3DXMesh* source, ID3DXMesh* merged, const D3DVERTEXELEMENT9* declaration,
                  const std::vector<D3DXMATRIX>& moves)
{
    const DWORD nv = source->GetNumVertices();
    const DWORD stride = source->GetNumBytesPerVertex();
    void* vin = nullptr;
    void* vout = nullptr;
    bool ok = SUCCEEDED(source->LockVertexBuffer(D3DLOCK_READONLY, &vin));
    ok = ok && SUCCEEDED(merged->LockVertexBuffer(0, &vout));
    if (ok) {
        for (std::size_t copy = 0; copy < moves.size(); ++copy) {
            auto* out = static_cast<std::uint8_t*>(vout) + copy * nv * stride;
            std::memcpy(out, vin, static_cast<std::size_t>(nv) * stride);
            MoveVertices(out, nv, stride, declaration, moves[copy]);
        }
    }
    if (vout != nullptr)
        merged->UnlockVertexBuffer();
    if (vin != nullptr)
        source->UnlockVertexBuffer();
    return ok;
}

// The locked index and attribute buffers of the source and the merged mesh.
struct FaceBuffers {
    const void* iin;
    const DWORD* ain;
    void* iout;
    DWORD* aout;
    bool wide_in, wide_out;
    DWORD nv, nf, copies;
};

// Faces by attribute, each attribute's faces copy after copy, with the attribute table; an
// attribute set apart gets a new attribute a copy. new_index: copy * nf + face -> merged face.
void WriteFaces(const FaceBuffers& b, const std::vector<bool>& apart, DWORD first_new, std::vector<DWORD>* added,
                std::vector<D3DXATTRIBUTERANGE>& table, std::vector<DWORD>& new_index)
{
    const DWORD nv = b.nv, nf = b.nf;
    std::vector<DWORD> attributes(b.ain, b.ain + nf);
    std::sort(attributes.begin(), attributes.end());
    attributes.erase(std::unique(attributes.begin(), attributes.end()), attributes.end());
    new_index.assign(static_cast<std::size_t>(nf) * b.copies, 0);
    DWORD next = 0;
    DWORD next_attribute = first_new;
    for (DWORD attribute : attributes) {
        const bool split = attribute < apart.size() && apart[attribute];
        D3DXATTRIBUTERANGE range{attribute, next, 0, 0, nv * b.copies};
        for (DWORD copy = 0; copy < b.copies; ++copy) {
            if (split) {
                range = {next_attribute++, next, 0, copy * nv, nv};
                added->push_back(attribute);
            }
            for (DWORD f = 0; f < nf; ++f) {
                if (b.ain[f] != attribute)
                    continue;
                for (DWORD k = 0; k < 3; ++k) {
                    const DWORD v = (b.wide_in ? static_cast<const std::uint32_t*>(b.iin)[f * 3 + k]
                                               : static_cast<const std::uint16_t*>(b.iin)[f * 3 + k]) +
                                    copy * nv;
                    if (b.wide_out)
                        static_cast<std::uint32_t*>(b.iout)[next * 3 + k] = v;
                    else
                        static_cast<std::uint16_t*>(b.iout)[next * 3 + k] = static_cast<std::uint16_t>(v);
                }
                b.aout[next] = range.AttribId;
                new_index[static_cast<std::size_t>(copy) * nf + f] = next;
                ++next;
            }
            if (split) {
                range.FaceCount = next - range.FaceStart;
                table.push_back(range);
            }
        }
        if (!split) {
            range.FaceCount = next - range.FaceStart;
            table.push_back(range);
        }
    }
}

// Locks the index and attribute buffers and writes the faces (WriteFaces).
// wide_out: the merged mesh has 32-bit indexes.
bool CopyFaces(ID3DXMesh* source, ID3DXMesh* merged, bool wide_out, DWORD copies, const std::vector<bool>& apart,
               DWORD first_new, std::vector<DWORD>* added, std::vector<D3DXATTRIBUTERANGE>& table,
               std::vector<DWORD>& new_index)
{
    void* iin = nullptr;
    void* iout = nullptr;
    DWORD* ain = nullptr;
    DWORD* aout = nullptr;
    bool ok = SUCCEEDED(source->LockIndexBuffer(D3DLOCK_READONLY, &iin));
    ok = ok && SUCCEEDED(source->LockAttributeBuffer(D3DLOCK_READONLY, &ain));
    ok = ok && SUCCEEDED(merged->LockIndexBuffer(0, &iout));
    ok = ok && SUCCEEDED(merged->LockAttributeBuffer(0, &aout));
    if (ok) {
        const FaceBuffers buffers{iin,
                                  ain,
                                  iout,
                                  aout,
                                  (source->GetOptions() & D3DXMESH_32BIT) != 0,
                                  wide_out,
                                  source->GetNumVertices(),
                                  source->GetNumFaces(),
                                  copies};
        try {
            WriteFaces(buffers, apart, first_new, added, table, new_index);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (aout != nullptr)
        merged->UnlockAttributeBuffer();
    if (iout != nullptr)
        merged->UnlockIndexBuffer();
    if (ain != nullptr)
        source->UnlockAttributeBuffer();
    if (iin != nullptr)
        source->UnlockIndexBuffer();
    return ok;
}

// The source's adjacency repeated for every copy and renumbered to the merged faces; null when
// it cannot be made.
DWORD* CopyAdjacency(const DWORD* adjacency, const std::vector<DWORD>& new_index, DWORD nf, DWORD copies)
{
    auto* out = new (std::nothrow) DWORD[static_cast<std::size_t>(nf) * copies * 3];
    if (out == nullptr)
        return nullptr;
    for (DWORD copy = 0; copy < copies; ++copy)
        for (DWORD f = 0; f < nf; ++f)
            for (DWORD k = 0; k < 3; ++k) {
                const DWORD neighbour = adjacency[f * 3 + k];
                out[new_index[static_cast<std::size_t>(copy) * nf + f] * 3 + k] =
                    neighbour < nf ? new_index[static_cast<std::size_t>(copy) * nf + neighbour] : 0xFFFFFFFFu;
            }
    return out;
}

// One mesh holding `source` once per matrix (vertices moved by it), faces grouped by attribute
// with its attribute table set; adjacency follows the faces when the source has it. An attribute
// marked in `apart` gets a new attribute a copy, numbered from `first_new`; `added` receives the
// attribute each new one copies. Null on failure.
ID3DXMesh* CopyPerPlacement(ID3DXMesh* source, const DWORD* adjacency, const std::vector<D3DXMATRIX>& moves,
                            const std::vector<bool>& apart, DWORD first_new, std::vector<DWORD>* added,
                            DWORD** merged_adjacency)
{
    *merged_adjacency = nullptr;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(source->GetDevice(&device)) || device == nullptr)
        return nullptr;
    const DWORD nv = source->GetNumVertices(), nf = source->GetNumFaces();
    const DWORD copies = static_cast<DWORD>(moves.size());
    const unsigned long long total_vertices = static_cast<unsigned long long>(nv) * copies;
    const unsigned long long total_faces = static_cast<unsigned long long>(nf) * copies;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (nv == 0 || nf == 0 || total_vertices > 0xFFFFFFF0ull || total_faces > 0x3FFFFFFFull ||
        FAILED(source->GetDeclaration(declaration))) {
        device->Release();
        return nullptr;
    }
    DWORD options = source->GetOptions() & ~D3DXMESH_32BIT;
    if (total_vertices > 0xFFFFu)
        options |= D3DXMESH_32BIT;
    ID3DXMesh* merged = nullptr;
    HRESULT hr = D3DXCreateMesh(static_cast<DWORD>(total_faces), static_cast<DWORD>(total_vertices), options,
                                declaration, device, &merged);
    device->Release();
    if (FAILED(hr) || merged == nullptr)
        return nullptr;

    std::vector<D3DXATTRIBUTERANGE> table;
    std::vector<DWORD> new_index;
    bool ok = CopyVertices(source, merged, declaration, moves);
    const bool wide_out = (options & D3DXMESH_32BIT) != 0;
    ok = ok && CopyFaces(source, merged, wide_out, copies, apart, first_new, added, table, new_index);
    ok = ok && SUCCEEDED(merged->SetAttributeTable(table.data(), static_cast<DWORD>(table.size())));
    if (ok && adjacency != nullptr) {
        *merged_adjacency = CopyAdjacency(adjacency, new_index, nf, copies);
        ok = *merged_adjacency != nullptr;
    }
    if (!ok) {
        delete[] *merged_adjacency;
        *merged_adjacency = nullptr;
        merged->Release();
        return nullptr;
    }
    return merged;
}

// Gives the container one more material for each of `added`, copying the material it names.
bool AddMaterialCopies(D3DMesh* c, const std::vector<DWORD>& added)
{
    if (added.empty())
        return true;
    const DWORD count = c->NumMaterials + static_cast<DWORD>(added.size());
    auto* materials = new (std::nothrow) D3DXMATERIAL[count]();
    if (materials == nullptr)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD from = i < c->NumMaterials ? i : added[i - c->NumMaterials];
        materials[i].MatD3D = c->pMaterials[from].MatD3D;
        if (i < c->NumMaterials) {
            materials[i].pTextureFilename = c->pMaterials[i].pTextureFilename;
        } else if (const char* file = c->pMaterials[from].pTextureFilename) {
            materials[i].pTextureFilename = new char[std::strlen(file) + 1];
            std::strcpy(materials[i].pTextureFilename, file);
        }
    }
    delete[] c->pMaterials;
    c->pMaterials = materials;
    auto grow = [&](auto& list, auto empty) {
        if (list.size() < c->NumMaterials)
            list.resize(c->NumMaterials, empty);
        for (DWORD from : added)
            list.push_back(list[from]);
    };
    grow(c->material_names, std::string());
    grow(c->special_textures, 0u);
    grow(c->textures, static_cast<D3DTexture*>(nullptr));
    grow(c->second_textures, static_cast<D3DTexture*>(nullptr));
    for (DWORD i = c->NumMaterials; i < count; ++i) {
        if (D3DTexture* t = c->textures[i])
            t->AddRef();
        if (D3DTexture* t = c->second_textures[i])
            t->AddRef();
    }
    c->NumMaterials = count;
    return true;
}

// Replaces every container's mesh of the subtree with its copies at the placements. A container
// at combined matrix K (root at the model's base) gets K x world x K^-1 per placement, so that its
// own frame transform puts each copy where that placement's model would have drawn it. Materials
// named in `apart` get a material a copy.
HRESULT MergeFrames(D3DFrame* frame, const std::vector<D3DXMATRIX>& worlds, const std::set<std::string>& apart)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            if (c->MeshData.pMesh == nullptr)
                continue;
            if (c->pSkinInfo != nullptr)
                return E_FAIL;
            D3DXMATRIX inverse;
            if (D3DXMatrixInverse(&inverse, nullptr, &frame->combined) == nullptr)
                return E_FAIL;
            std::vector<D3DXMATRIX> moves;
            moves.reserve(worlds.size());
            for (const D3DXMATRIX& world : worlds)
                moves.push_back(frame->combined * world * inverse);
            std::vector<bool> split(c->NumMaterials, false);
            for (DWORD i = 0; i < c->NumMaterials && i < c->material_names.size(); ++i)
                split[i] = apart.count(c->material_names[i]) != 0;
            std::vector<DWORD> added;
            DWORD* adjacency = nullptr;
            ID3DXMesh* merged =
                CopyPerPlacement(c->MeshData.pMesh, c->pAdjacency, moves, split, c->NumMaterials, &added, &adjacency);
            if (merged == nullptr)
                return E_FAIL;
            if (!AddMaterialCopies(c, added)) {
                merged->Release();
                delete[] adjacency;
                return E_OUTOFMEMORY;
            }
            c->MeshData.pMesh->Release();
            c->MeshData.pMesh = merged;
            delete[] c->pAdjacency;
            c->pAdjacency = adjacency;
        }
        const HRESULT hr = MergeFrames(static_cast<D3DFrame*>(frame->pFrameFirstChild), worlds, apart);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

} // namespace

bool CanMergePlacements(const CModel& model)
{
    return model.mesh != nullptr && !model.mesh->HasAnimation() && model.fieldData() != nullptr &&
           FramesMergeable(model.mesh->root);
}

CModel* CFieldMap::LoadMerged(const CModel& like, const wchar_t* path, CXFileExtend* extension,
                              const SFieldSetting* settings, const std::vector<D3DXMATRIX>& worlds)
{
    if (path == nullptr || worlds.empty() || like.mesh == nullptr)
        return nullptr;
    std::set<std::string> apart;
    CollectSortedMaterials(like.mesh->root, apart);
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    HRESULT hr = S_OK;
    D3DObject* object = D3D_LoadObject(path, 0, &hr);
    if (object == nullptr)
        return nullptr;
    // Its own name: a later load of the piece must find the piece, not the merged copies.
    object->SetName((object->name + L"|placed").c_str());
    // The frames' combined matrices with the root at the model's base, as the model will draw them.
    object->root_transform = object->base;
    object->flags |= kObjectFramesDirty;
    object->UpdateTransform(0.0);
    hr = object->HasAnimation() ? E_FAIL : MergeFrames(object->root, worlds, apart);
    if (FAILED(hr)) {
        debug_wprintf(L"field: the placements of \"%s\" stay one model each (%S)", path, GetHResultText(hr));
        object->Release();
        return nullptr;
    }
    CXFileExtend local;
    if (extension != nullptr)
        local.entries = extension->entries;
    FieldLoadRecord record;
    record.extension = &local;
    record.settings = settings;
    auto* made = new (std::nothrow) CModel();
    if (made == nullptr) {
        object->Release();
        return nullptr;
    }
    // The copies already stand where their placements put them.
    hr = made->Adopt(object, &record, nullptr, PrepareFieldSubset);
    if (FAILED(hr)) {
        made->Release();
        return nullptr;
    }
    if (model != nullptr)
        model->Release();
    model = made;
    field_state().features |= record.flags | FIELD_FEATURE_FRAME;
    if (extension != nullptr)
        extension->entries = local.entries;
    return made;
}
