// Vertex layouts of field materials and the tangent frames of normal-mapped ones.
#include "graphics/field/field_layout.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/log/debug_log.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"

namespace {

// Gives field meshes the vertex elements their material needs and fills them: white colours, a
// second coordinate set, and normals with tangent frames. PrepareFieldVertexLayout is the entry;
// it grows the mesh through a shader or a fixed-function path, then writes material data into it.
// Growing means cloning with a longer declaration and letting ReplaceMesh swap the clone in, which
// releases the old mesh, so mesh pointers must be fetched again afterwards. Skinned containers are
// edited through their source mesh, and the drawn mesh is kept as a copy. Vertex data is reached
// through a lock that lasts as long as its scope.
struct VertexAccess {
    ID3DXMesh* mesh;
    BYTE* data = nullptr;
    DWORD stride = 0;
    DWORD count = 0;
    explicit VertexAccess(ID3DXMesh* m) : mesh(m)
    {
        // When there is no mesh or the lock fails, data stays null and count 0. Users have to test
        // data before calling at().
        if (mesh != nullptr && SUCCEEDED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data)))) {
            stride = mesh->GetNumBytesPerVertex();
            count = mesh->GetNumVertices();
        } else {
            data = nullptr;
        }
    }
    // Unlocks only what was locked. The object must go out of scope before the same mesh is locked
    // again or drawn.
    ~VertexAccess()
    {
        if (data != nullptr)
            mesh->UnlockVertexBuffer();
    }
    // A copy would unlock the same buffer a second time.
    VertexAccess(const VertexAccess&) = delete;
    VertexAccess& operator=(const VertexAccess&) = delete;
    // Nothing is checked here: the vertex must be below count and the offset must not be negative.
    // Vertex 2 with a stride of 32 and an offset of 12 is found at byte 76.
    template <class T> T* at(DWORD vertex, int offset) const
    {
        return reinterpret_cast<T*>(data + size_t(vertex) * stride + size_t(offset));
    }
};

// Copying bytes avoids any demand on the alignment of the element within the vertex.
D3DXVECTOR3 Read3(const VertexAccess& v, DWORD i, int offset)
{
    D3DXVECTOR3 out;
    std::memcpy(&out, v.at<BYTE>(i, offset), sizeof out);
    return out;
}

void Write3(const VertexAccess& v, DWORD i, int offset, const D3DXVECTOR3& value)
{
    std::memcpy(v.at<BYTE>(i, offset), &value, sizeof value);
}

// The face corners of the mesh, 16- or 32-bit.
bool ReadFaces(ID3DXMesh* mesh, std::vector<DWORD>* corners)
{
    void* indices = nullptr;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices)))
        return false;
    const DWORD n = mesh->GetNumFaces() * 3;
    corners->resize(n);
    // The mesh options decide the index width; reading 16-bit indices as 32-bit would join two
    // corners into one and run past the buffer.
    const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    for (DWORD i = 0; i < n; ++i)
        (*corners)[i] = wide ? static_cast<const DWORD*>(indices)[i] : static_cast<const WORD*>(indices)[i];
    mesh->UnlockIndexBuffer();
    return true;
}

// White leaves a texture unchanged when it is multiplied by the vertex colour, so a mesh that had
// no colours looks as before. Meshes without a colour element are left alone.
void SetColoursWhite(ID3DXMesh* mesh)
{
    const int offset = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    if (offset < 0)
        return;
    VertexAccess v(mesh);
    if (v.data == nullptr)
        return;
    for (DWORD i = 0; i < v.count; ++i)
        *v.at<D3DCOLOR>(i, offset) = 0xFFFFFFFF;
}

// The mesh cloned with a new declaration in the mesh's own memory pool (the device the game makes
// has no managed pool); null when that fails.
ID3DXMesh* CloneWith(ID3DXMesh* mesh, const D3DVERTEXELEMENT9* declaration)
{
    IDirect3DDevice9* device = nullptr;
    if (FAILED(mesh->GetDevice(&device)))
        return nullptr;
    ID3DXMesh* clone = nullptr;
    // Passing the mesh's own options keeps the index width as well as the pool. The clone carries
    // one reference, which belongs to the caller.
    if (FAILED(mesh->CloneMesh(mesh->GetOptions(), declaration, device, &clone)))
        clone = nullptr;
    // GetDevice added a reference, which has to be given back whether or not the clone worked.
    device->Release();
    return clone;
}

// Replaces the container's mesh by `grown` (one reference handed over). A skinned container takes
// it as its source and gets a drawn copy of it. False (grown released) when that cannot be done.
bool ReplaceMesh(D3DMesh* container, ID3DXMesh* grown, const D3DVERTEXELEMENT9* declaration)
{
    if (container->pSkinInfo != nullptr && container->source_mesh != nullptr) {
        // The steps that can fail come before the container is touched, so on failure it still
        // holds its old pair of meshes.
        ID3DXMesh* drawn = CloneWith(grown, declaration);
        if (drawn == nullptr || FAILED(container->pSkinInfo->SetDeclaration(declaration))) {
            if (drawn != nullptr)
                drawn->Release();
            grown->Release();
            return false;
        }
        // The reference held by grown passes to the container, so the old mesh is released and no
        // reference is added.
        container->source_mesh->Release();
        container->source_mesh = grown;
        if (container->MeshData.pMesh != nullptr)
            container->MeshData.pMesh->Release();
        container->MeshData.pMesh = drawn;
        container->ReadAttributeTable();
        return true;
    }
    // Needs a drawn mesh; PrepareFieldVertexLayout has turned away containers without one.
    container->MeshData.pMesh->Release();
    container->MeshData.pMesh = grown;
    return true;
}

// The mesh the layout works on: a skinned container's source, else the drawn mesh.
ID3DXMesh* LayoutMesh(D3DMesh* container)
{
    return container->pSkinInfo != nullptr && container->source_mesh != nullptr ? container->source_mesh
                                                                                : container->MeshData.pMesh;
}

// Lengthens the mesh's own declaration: a colour for all materials that come here, a second
// coordinate pair for multi-layer ones, and normal, tangent and binormal for normal maps. Any
// failure before the swap leaves the container as it was.
void ShaderLayout(D3DMesh* container, std::uint32_t flags)
{
    ID3DXMesh* mesh = LayoutMesh(container);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (FAILED(mesh->GetDeclaration(declaration)))
        return;
    const UINT before = D3DXGetDeclLength(declaration);
    // Must be asked before growing: the clone has both elements in any case, and then it could no
    // longer be seen whether their contents are real or still to be filled.
    const bool had_colour = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0) >= 0;
    const bool had_normals = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0) >= 0;
    AppendVertexElement(declaration, {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0});
    if (flags & MATERIAL_MULTI)
        AppendVertexElement(declaration, {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1});
    const bool normal_map = (flags & MATERIAL_NORMALMAP) != 0;
    if (normal_map) {
        AppendVertexElement(declaration, {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0});
        AppendVertexElement(declaration, {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0});
        AppendVertexElement(declaration, {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0});
    }
    // An unchanged length means that the mesh already has all it needs. Its tangents are then left
    // as they are and not worked out again.
    if (D3DXGetDeclLength(declaration) == before)
        return;
    ID3DXMesh* grown = CloneWith(mesh, declaration);
    if (grown == nullptr)
        return;
    // The order matters: tangents are made perpendicular to the normals, so missing normals come
    // first, and FixTangentFrame reworks the tangents just computed.
    if (normal_map) {
        if (!had_normals && FAILED(D3DXComputeNormals(grown, container->pAdjacency)))
            debug_wprintf(L"D3DXComputeNormals: error.");
        // The Direct3D utility library of some systems leaves tangents out: ours are computed here.
        if (SUCCEEDED(ComputeFieldTangents(grown)))
            FixTangentFrame(grown);
        else
            debug_wprintf(L"D3DXComputeTangent: error.");
    }
    if (!had_colour)
        SetColoursWhite(grown);
    // Comes last, because a skinned container gets its drawn mesh as a clone of grown; data
    // written later would be missing from that clone.
    ReplaceMesh(container, grown, declaration);
}

// Does the same job with a vertex format code, for drawing without shaders. Tangent frames have no
// place in such a format and are not added.
void FixedFunctionLayout(D3DMesh* container, std::uint32_t flags)
{
    ID3DXMesh* mesh = LayoutMesh(container);
    const DWORD fvf = mesh->GetFVF();
    if (fvf == 0)
        return; // a declaration no fixed-function format can say
    // A format of position, normal and one coordinate set is 0x112. The colour makes it 0x152, and
    // a multi-layer material then raises the coordinate count to two, 0x252.
    DWORD wanted = fvf | D3DFVF_DIFFUSE;
    // A second coordinate set for the multi-layer texture (stage 1 reads set 1).
    if ((flags & MATERIAL_MULTI) && ((wanted & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) < 2)
        wanted = (wanted & ~D3DFVF_TEXCOUNT_MASK) | D3DFVF_TEX2;
    if (wanted == fvf)
        return;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (FAILED(D3DXDeclaratorFromFVF(wanted, declaration)))
        return;
    ID3DXMesh* grown = CloneWith(mesh, declaration);
    if (grown == nullptr)
        return;
    if (!(fvf & D3DFVF_DIFFUSE))
        SetColoursWhite(grown);
    ReplaceMesh(container, grown, declaration);
}

} // namespace

// Computes tangents and binormals from the positions and texture coordinates of the faces, summed
// over the faces that share a vertex. The declaration must already hold all five elements used
// here, and the normals must be filled in. It fails before writing anything if one is missing.
HRESULT ComputeFieldTangents(ID3DXMesh* mesh)
{
    if (mesh == nullptr)
        return E_FAIL;
    const int position = FindVertexElementOffset(mesh, D3DDECLUSAGE_POSITION, 0);
    const int normal = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
    const int uv = FindVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 0);
    const int tangent = FindVertexElementOffset(mesh, D3DDECLUSAGE_TANGENT, 0);
    const int binormal = FindVertexElementOffset(mesh, D3DDECLUSAGE_BINORMAL, 0);
    if (position < 0 || normal < 0 || uv < 0 || tangent < 0 || binormal < 0)
        return E_FAIL;
    std::vector<DWORD> corners;
    if (!ReadFaces(mesh, &corners) || corners.empty())
        return E_FAIL;
    VertexAccess v(mesh);
    if (v.data == nullptr || v.count == 0)
        return E_FAIL;
    std::vector<D3DXVECTOR3> tangents(v.count, D3DXVECTOR3(0, 0, 0)), binormals(v.count, D3DXVECTOR3(0, 0, 0));
    for (size_t f = 0; f + 2 < corners.size(); f += 3) {
        const DWORD i[3] = {corners[f], corners[f + 1], corners[f + 2]};
        // Faces that point outside the vertex buffer are skipped, since the reads below are not
        // checked.
        if (i[0] >= v.count || i[1] >= v.count || i[2] >= v.count)
            continue;
        const D3DXVECTOR3 p0 = Read3(v, i[0], position), p1 = Read3(v, i[1], position), p2 = Read3(v, i[2], position);
        float t0[2], t1[2], t2[2];
        std::memcpy(t0, v.at<BYTE>(i[0], uv), sizeof t0);
        std::memcpy(t1, v.at<BYTE>(i[1], uv), sizeof t1);
        std::memcpy(t2, v.at<BYTE>(i[2], uv), sizeof t2);
        const D3DXVECTOR3 e1 = p1 - p0, e2 = p2 - p0;
        const float du1 = t1[0] - t0[0], dv1 = t1[1] - t0[1], du2 = t2[0] - t0[0], dv2 = t2[1] - t0[1];
        // Solves e1 = du1 * t + dv1 * b and e2 = du2 * t + dv2 * b for t and b. Edges (2, 0, 0)
        // and (0, 2, 0) with coordinate steps (1, 0) and (0, 1) give a determinant of 1, t = (2,
        // 0, 0) and b = (0, 2, 0).
        const float det = du1 * dv2 - du2 * dv1;
        // Written as a negated comparison so that NaN is skipped as well.
        if (!(std::fabs(det) > 1e-12f))
            continue; // texture coordinates without area say nothing about directions
        const float r = 1.0f / det;
        const D3DXVECTOR3 t = (e1 * dv2 - e2 * dv1) * r;
        const D3DXVECTOR3 b = (e2 * du1 - e1 * du2) * r;
        // The sums blend the directions of neighbouring faces, which gives smooth lighting across
        // shared vertices.
        for (DWORD k : i) {
            tangents[k] += t;
            binormals[k] += b;
        }
    }
    for (DWORD k = 0; k < v.count; ++k) {
        D3DXVECTOR3 n = Read3(v, k, normal);
        D3DXVec3Normalize(&n, &n);
        // Takes away the part along the normal, so the tangent lies in the surface: with n = (0,
        // 0, 1), a sum of (3, 0, 4) becomes (3, 0, 0) and then (1, 0, 0).
        D3DXVECTOR3 t = tangents[k] - n * D3DXVec3Dot(&n, &tangents[k]);
        D3DXVECTOR3 b = binormals[k] - n * D3DXVec3Dot(&n, &binormals[k]);
        // Opposed directions can cancel out. The missing vector is then built from the normal and
        // the other one; a vertex without any usable face gets zero for both.
        if (D3DXVec3LengthSq(&t) > 1e-20f)
            D3DXVec3Normalize(&t, &t);
        else
            D3DXVec3Cross(&t, &n, &b);
        if (D3DXVec3LengthSq(&b) > 1e-20f)
            D3DXVec3Normalize(&b, &b);
        else
            D3DXVec3Cross(&b, &n, &t);
        Write3(v, k, tangent, t);
        Write3(v, k, binormal, b);
    }
    return S_OK;
}

// Rewrites the frame from normal and tangent alone: the new tangent is the cross product of the
// two, and the new binormal is the old tangent turned about the normal. The old binormal is not
// read. Each run changes the frame again, so it should follow ComputeFieldTangents once.
HRESULT FixTangentFrame(ID3DXMesh* mesh)
{
    if (mesh == nullptr)
        return E_FAIL;
    const int normal = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
    const int tangent = FindVertexElementOffset(mesh, D3DDECLUSAGE_TANGENT, 0);
    const int binormal = FindVertexElementOffset(mesh, D3DDECLUSAGE_BINORMAL, 0);
    if (normal < 0 || tangent < 0 || binormal < 0)
        return E_FAIL;
    VertexAccess v(mesh);
    if (v.data == nullptr)
        return E_FAIL;
    for (DWORD k = 0; k < v.count; ++k) {
        const D3DXVECTOR3 n = Read3(v, k, normal);
        const D3DXVECTOR3 t = Read3(v, k, tangent);
        D3DXVECTOR3 crossed;
        D3DXVec3Cross(&crossed, &t, &n);
        D3DXMATRIX turn;
        // The angle depends on the normal's direction in the xz plane. For n = (1, 0, 0) it is 0,
        // so t = (0, 1, 0) is kept as the binormal, while the tangent becomes (0, 0, -1).
        D3DXMatrixRotationAxis(&turn, &n, std::atan2(-n.z, n.x));
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &t, &turn);
        Write3(v, k, tangent, crossed);
        Write3(v, k, binormal, turned);
    }
    return S_OK;
}

// Prepares the mesh for one material and returns at once for materials without multi-layer, normal
// map or bump flags. A null material or subset merely skips the steps that need it.
void PrepareFieldVertexLayout(D3DMesh* container, FieldSubset* subset, std::uint32_t flags,
                              SFieldMaterialExtend* material, bool shaders)
{
    if (container == nullptr || container->MeshData.pMesh == nullptr || LayoutMesh(container) == nullptr)
        return;
    if ((flags & (MATERIAL_MULTI | MATERIAL_NORMALMAP | MATERIAL_BUMP)) == 0)
        return;
    if (shaders)
        ShaderLayout(container, flags);
    else
        FixedFunctionLayout(container, flags);
    // Fetched again on purpose: growing may have released the mesh that was there before.
    ID3DXMesh* mesh = LayoutMesh(container);
    // Keeps a copy of all vertex colours, four bytes each. It is taken only while the buffer is
    // empty, so later calls cannot replace the first copy.
    if ((flags & MATERIAL_BUMP) && material != nullptr && material->buffer.empty()) {
        const int colour = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
        VertexAccess v(mesh);
        if (colour >= 0 && v.data != nullptr) {
            material->buffer.resize(size_t(v.count) * sizeof(D3DCOLOR));
            for (DWORD k = 0; k < v.count; ++k)
                std::memcpy(&material->buffer[size_t(k) * sizeof(D3DCOLOR)], v.at<BYTE>(k, colour), sizeof(D3DCOLOR));
        }
    }
    // Derives the second coordinate set from the first, for this subset's vertices alone: (0.5,
    // 0.25) with factors 4 and 2 gives (2, 0.5). The first set stays unchanged, so repeating the
    // step gives the same result.
    if ((flags & MATERIAL_MULTI) && material != nullptr && subset != nullptr) {
        const int first = FindVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 0);
        const int second = FindVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 1);
        VertexAccess v(mesh);
        if (first >= 0 && second >= 0 && v.data != nullptr)
            for (std::uint32_t k : subset->vertices) {
                if (k >= v.count)
                    continue;
                const float* uv = v.at<float>(k, first);
                float* out = v.at<float>(k, second);
                out[0] = uv[0] * material->multiLayerValue1;
                out[1] = uv[1] * material->multiLayerValue2;
            }
    }
    // A skinned container draws a copy of its source: it takes the new colours and coordinates too.
    if (container->pSkinInfo != nullptr && container->source_mesh != nullptr &&
        container->MeshData.pMesh != container->source_mesh &&
        container->MeshData.pMesh->GetNumBytesPerVertex() == container->source_mesh->GetNumBytesPerVertex() &&
        container->MeshData.pMesh->GetNumVertices() == container->source_mesh->GetNumVertices()) {
        // The checks above make one block copy possible: two different meshes with equal vertex
        // size and count. Locking the same mesh twice is ruled out by the first of them.
        VertexAccess from(container->source_mesh);
        VertexAccess to(container->MeshData.pMesh);
        if (from.data != nullptr && to.data != nullptr)
            std::memcpy(to.data, from.data, size_t(from.count) * from.stride);
    }
    // Comes after the last write, so that whatever the container derives from its source vertices
    // starts from the finished data.
    if (container->pSkinInfo != nullptr)
        container->SourceVerticesChanged();
}
