// D3DMesh: a mesh container's materials and textures, cloning, per-vertex alpha, software
// skinning and drawing.
#include "graphics/mesh/d3d_object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "graphics/d3d_app.h"
#include "graphics/mesh/mesh_local.h"
#include "graphics/texture.h"

namespace {
// Mesh subsets drawn since the frame loop last took the count.
std::atomic<unsigned> g_subset_draws{0};
} // namespace

// Relaxed order is enough because the counter is only a tally; no other memory is published
// through it.
void D3D_CountMeshDraw() { g_subset_draws.fetch_add(1, std::memory_order_relaxed); }

// Reads and zeroes the counter in one atomic step, so a draw counted at the same moment lands
// either in this result or in the next one and is not lost.
unsigned D3D_TakeMeshDrawCount() { return g_subset_draws.exchange(0); }

namespace {

constexpr size_t kMaxFileName = 1023;
constexpr size_t kMaxTextureName = 255;
constexpr size_t kMaxMaterialName = 255;
// Unlike the name limits, which cut, this one makes SetupMaterials skip the texture: a cut path
// would name a different file.
constexpr size_t kMaxTexturePath = 511;

// When null, D3D_MeshShaderPath falls back to the device capabilities.
ShaderPathQuery g_shader_query = nullptr;

D3DMesh* clone_chain(const D3DMesh* source);

// The texture and material names a material's texture file name stands for: "T#M.E" gives the
// texture "T.E" and the material name "M"; "#M.E" gives no texture; "T#" gives the texture "T".
void split_texture_name(const char* file, std::string* texture, std::string* material)
{
    std::string part(file_name_part(file));
    // The cut comes before the search for '#', so a '#' beyond the limit is not seen and the name
    // counts as a plain texture name.
    if (part.size() > kMaxFileName)
        part.resize(kMaxFileName);
    // The first '#' splits the name, so "a#b#c.dds" gives the material "b#c" and the texture
    // "a.dds".
    const size_t hash = part.find('#');
    if (hash == std::string::npos) {
        *texture = part;
        material->clear();
    } else {
        const std::string before = part.substr(0, hash);
        const std::string after = part.substr(hash + 1);
        // Only the last dot starts the extension: "a#b.c.dds" gives the material "b.c" and the
        // texture "a.dds". With no dot after the '#', all of that part is the material name and
        // the texture gets no extension.
        const size_t dot = after.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : after.substr(dot);
        *material = after.substr(0, dot);
        *texture = before.empty() ? std::string() : before + extension;
    }
    if (texture->size() > kMaxTextureName)
        texture->resize(kMaxTextureName);
    if (material->size() > kMaxMaterialName)
        material->resize(kMaxMaterialName);
}

HRESULT clone_mesh(ID3DXMesh* mesh, ID3DXMesh** out)
{
    *out = nullptr;
    // A missing mesh counts as success with a null result, which lets Clone pass source_mesh
    // without checking whether the container has one.
    if (mesh == nullptr)
        return S_OK;
    ComRef<IDirect3DDevice9> device;
    HRESULT hr = mesh->GetDevice(device.put());
    if (FAILED(hr))
        return hr;
    // The shader path clones by full declaration because a declaration can describe layouts that
    // no FVF code can. The other path stays with FVF codes, in line with how clone_with_colour and
    // SetAlpha treat the two cases.
    if (D3D_MeshShaderPath()) {
        D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
        hr = mesh->GetDeclaration(declaration);
        return SUCCEEDED(hr) ? mesh->CloneMesh(mesh->GetOptions(), declaration, device.get(), out) : hr;
    }
    return mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF(), device.get(), out);
}

// A copy of skin information: Clone where the library has it, else bone by bone.
HRESULT clone_skin(ID3DXSkinInfo* skin, DWORD vertices_count, ID3DXSkinInfo** out)
{
    *out = nullptr;
    if (skin == nullptr)
        return S_OK;
    if (SUCCEEDED(skin->Clone(out)) && *out != nullptr)
        return S_OK;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    HRESULT hr = skin->GetDeclaration(declaration);
    const DWORD bones = skin->GetNumBones();
    // The new object starts without influences, names or offset matrices, so the loop below
    // carries over all three for each bone and stops at the first failure.
    if (SUCCEEDED(hr))
        hr = D3DXCreateSkinInfo(vertices_count, declaration, bones, out);
    std::vector<DWORD> vertices;
    std::vector<float> weights;
    for (DWORD b = 0; SUCCEEDED(hr) && b < bones; ++b) {
        const DWORD n = skin->GetNumBoneInfluences(b);
        // At least one element is kept so that data() points at real storage even for a bone
        // without influences; the calls that use it are skipped when n is 0.
        vertices.resize(std::max<DWORD>(n, 1));
        weights.resize(std::max<DWORD>(n, 1));
        if (n != 0)
            hr = skin->GetBoneInfluence(b, vertices.data(), weights.data());
        if (SUCCEEDED(hr) && n != 0)
            hr = (*out)->SetBoneInfluence(b, n, vertices.data(), weights.data());
        if (SUCCEEDED(hr) && skin->GetBoneName(b) != nullptr)
            hr = (*out)->SetBoneName(b, skin->GetBoneName(b));
        if (SUCCEEDED(hr) && skin->GetBoneOffsetMatrix(b) != nullptr)
            hr = (*out)->SetBoneOffsetMatrix(b, skin->GetBoneOffsetMatrix(b));
    }
    // A half-filled copy is not handed out: on failure the caller gets null and owns nothing.
    if (FAILED(hr) && *out != nullptr) {
        (*out)->Release();
        *out = nullptr;
    }
    return hr;
}

// A copy of mesh with a D3DCOLOR colour element, every vertex colour white.
HRESULT clone_with_colour(ID3DXMesh* mesh, bool shader_path, ID3DXMesh** out, D3DVERTEXELEMENT9* declaration,
                          DWORD* fvf)
{
    // Only one of the two layout results is filled: declaration on the shader path, fvf otherwise.
    // SetAlpha hands the same one to the skin information, so both must be chosen by the same
    // shader_path value.
    ComRef<IDirect3DDevice9> device;
    HRESULT hr = mesh->GetDevice(device.put());
    if (FAILED(hr))
        return hr;
    if (shader_path) {
        hr = mesh->GetDeclaration(declaration);
        if (FAILED(hr))
            return hr;
        const D3DVERTEXELEMENT9 colour = {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
        AppendVertexElement(declaration, colour);
        hr = mesh->CloneMesh(mesh->GetOptions(), declaration, device.get(), out);
    } else {
        *fvf = mesh->GetFVF() | D3DFVF_DIFFUSE;
        hr = mesh->CloneMeshFVF(mesh->GetOptions(), *fvf, device.get(), out);
    }
    if (FAILED(hr))
        return hr;
    // The offset is looked up in the new mesh, since the source has no colour element and the
    // library settles the final layout.
    const int offset = FindVertexElementOffset(*out, D3DDECLUSAGE_COLOR, 0);
    BYTE* vertices = nullptr;
    // A negative offset short-circuits the lock, so hr still holds the earlier success in that
    // case; that is why the return below picks E_FAIL itself.
    if (offset < 0 || FAILED(hr = (*out)->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)))) {
        (*out)->Release();
        *out = nullptr;
        return offset < 0 ? E_FAIL : hr;
    }
    const DWORD stride = (*out)->GetNumBytesPerVertex();
    // The added element has no counterpart in the source mesh, so its contents must be written
    // here. White has alpha 255, which makes a later alpha level come through unchanged: 255 * 128
    // / 255 = 128.
    for (DWORD v = 0, n = (*out)->GetNumVertices(); v < n; ++v) {
        const D3DCOLOR white = 0xFFFFFFFF;
        std::memcpy(vertices + size_t(v) * stride + offset, &white, sizeof white);
    }
    (*out)->UnlockVertexBuffer();
    return S_OK;
}

// Writes the alpha level into the colours of mesh from the saved colours.
HRESULT write_alpha(ID3DXMesh* mesh, std::vector<D3DCOLOR>* saved, int level)
{
    const int offset = FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    if (offset < 0)
        return E_FAIL;
    BYTE* vertices = nullptr;
    HRESULT hr = mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices));
    if (FAILED(hr))
        return hr;
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const DWORD n = mesh->GetNumVertices();
    // A size mismatch, as with a vector that is still empty, means the colours have not been saved
    // for this mesh. They must be read before the loop below overwrites them.
    if (saved->size() != n) {
        saved->resize(n);
        for (DWORD v = 0; v < n; ++v)
            std::memcpy(&(*saved)[v], vertices + size_t(v) * stride + offset, sizeof(D3DCOLOR));
    }
    for (DWORD v = 0; v < n; ++v) {
        const D3DCOLOR old = (*saved)[v];
        // Scaling starts from the saved alpha and not from the current one, so repeated calls do
        // not compound and level 255 restores the original. A saved alpha of 128 at level 128
        // gives 128 * 128 / 255 = 64. The level must lie in 0 to 255, which SetAlpha ensures; red,
        // green and blue are kept.
        const D3DCOLOR colour = (((old >> 24) * DWORD(level) / 255) << 24) | (old & 0xFFFFFF);
        std::memcpy(vertices + size_t(v) * stride + offset, &colour, sizeof colour);
    }
    mesh->UnlockVertexBuffer();
    return S_OK;
}

// Software skinning where the library leaves UpdateSkinnedMesh out: every influenced vertex's
// position (and normal) becomes the weighted sum of its bones' transforms; everything else of
// the vertex is copied from the source.
HRESULT skin_vertices(const D3DMesh& container, const D3DXMATRIX* bones, const BYTE* source, BYTE* target)
{
    // The source bytes are walked with the drawn mesh's stride and offsets, so both meshes must
    // share one vertex layout, not just the vertex count checked below. SetAlpha keeps to this by
    // adding the colour element to both. The bones array needs an entry for each element of
    // influences.
    ID3DXMesh* mesh = container.MeshData.pMesh;
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const DWORD count = mesh->GetNumVertices();
    const int position = FindVertexElementOffset(mesh, D3DDECLUSAGE_POSITION, 0);
    const int normal = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
    if (position < 0 || container.source_mesh->GetNumVertices() != count)
        return E_FAIL;
    // The whole vertex block is written first because the target may have been locked with
    // D3DLOCK_DISCARD, which leaves its old contents undefined.
    std::memcpy(target, source, size_t(stride) * count);
    std::vector<D3DXVECTOR3> positions(count, D3DXVECTOR3(0, 0, 0)), normals(count, D3DXVECTOR3(0, 0, 0));
    // Marks vertices that at least one bone influences. The others have a sum of zero and would
    // collapse to the origin if it were written back; they keep the copied source values instead.
    std::vector<char> moved(count, 0);
    for (size_t b = 0; b < container.influences.size(); ++b) {
        for (const auto& [v, weight] : container.influences[b]) {
            if (v >= count)
                continue;
            D3DXVECTOR3 p, out;
            std::memcpy(&p, source + size_t(v) * stride + position, sizeof p);
            D3DXVec3TransformCoord(&out, &p, &bones[b]);
            // Weights are used as they come, without normalising. A vertex that one bone puts at x
            // = 4 with weight 0.75 and another at x = 8 with weight 0.25 ends at 3 + 2 = 5.
            positions[v] += out * weight;
            if (normal >= 0) {
                std::memcpy(&p, source + size_t(v) * stride + normal, sizeof p);
                // TransformNormal leaves out the translation, which must not affect a direction.
                D3DXVec3TransformNormal(&out, &p, &bones[b]);
                normals[v] += out * weight;
            }
            moved[v] = 1;
        }
    }
    for (DWORD v = 0; v < count; ++v) {
        if (!moved[v])
            continue;
        std::memcpy(target + size_t(v) * stride + position, &positions[v], sizeof(D3DXVECTOR3));
        if (normal >= 0) {
            // A weighted sum of differently rotated normals is shorter than one unit, and bone
            // matrices may scale, so the length is restored here.
            D3DXVec3Normalize(&normals[v], &normals[v]);
            std::memcpy(target + size_t(v) * stride + normal, &normals[v], sizeof(D3DXVECTOR3));
        }
    }
    return S_OK;
}

// Set once the library answered E_NOTIMPL for UpdateSkinnedMesh.
std::atomic<bool> g_own_skinning{false};

D3DMesh* clone_chain(const D3DMesh* source)
{
    // Clone calls this for its next container, so the two recurse along the list and one call
    // copies a whole chain.
    return source != nullptr ? source->Clone() : nullptr;
}

} // namespace

void D3D_SetMeshShaderPathQuery(ShaderPathQuery query)
{
    g_shader_query = query;
}

bool D3D_MeshShaderPath()
{
    // An installed query overrides the capabilities entirely. Without a query and without an
    // application the answer is false, which selects the FVF path.
    if (g_shader_query != nullptr)
        return g_shader_query();
    D3DApplication* app = D3D_GetApplication();
    return app != nullptr && app->caps.PixelShaderVersion >= 0xFFFF0200;
}

// Returns the byte offset within a vertex, or -1 for a null mesh, a failed declaration read or a
// missing element. Offset 0 is a valid result, so callers must test for a negative value. The
// stream number is not reported.
int FindVertexElementOffset(ID3DXMesh* mesh, BYTE usage, BYTE usage_index)
{
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (mesh == nullptr || FAILED(mesh->GetDeclaration(declaration)))
        return -1;
    for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF && e < declaration + MAX_FVF_DECL_SIZE; ++e)
        if (e->Usage == usage && e->UsageIndex == usage_index)
            return e->Offset;
    return -1;
}

int AppendVertexElement(D3DVERTEXELEMENT9* declaration, const D3DVERTEXELEMENT9& element)
{
    // The scan finds the end marker and looks for a duplicate in one pass; an element with the
    // same usage and index leaves the declaration untouched.
    D3DVERTEXELEMENT9* end = declaration;
    for (; end->Stream != 0xFF && end < declaration + MAX_FVF_DECL_SIZE - 1; ++end)
        if (end->Usage == element.Usage && end->UsageIndex == element.UsageIndex)
            return 0;
    // Two slots are needed, one for the element and one for the moved end marker, so a full array
    // is left as it is. The result is 0 here too and does not tell whether anything was added.
    if (end >= declaration + MAX_FVF_DECL_SIZE - 1)
        return 0;
    // The size must be measured while the end marker is still in place. The new element goes right
    // behind the existing data of stream 0: after a position and a normal, 12 bytes each, its
    // offset becomes 24.
    const UINT size = D3DXGetDeclVertexSize(declaration, 0);
    *end = element;
    end->Offset = static_cast<WORD>(size);
    end[1] = D3DDECL_END();
    return 0;
}

D3DMesh* D3DMesh::Create()
{
    auto* container = new (std::nothrow) D3DMesh;
    if (container == nullptr)
        return nullptr;
    // The registry is shared, so it is changed only under the lock; the destructor takes the same
    // lock to remove the entry.
    MeshLock lock;
    mesh_registry().containers.push_back(container);
    return container;
}

int32_t D3DMesh::Release()
{
    // The count is kept in a local because the object may be gone by the time it is returned.
    const int32_t left = --refcount;
    if (left == 0)
        delete this;
    return left;
}

D3DMesh::~D3DMesh()
{
    // Held for the whole teardown, so code that takes the lock to walk the registry does not meet
    // a container that is half destroyed. pNextMeshContainer is not released here: whoever owns
    // the chain must release each container.
    MeshLock lock;
    if (MeshData.pMesh != nullptr)
        MeshData.pMesh->Release();
    if (source_mesh != nullptr)
        source_mesh->Release();
    for (D3DTexture* t : textures)
        if (t != nullptr)
            t->Release();
    for (D3DTexture* t : second_textures)
        if (t != nullptr)
            t->Release();
    if (pSkinInfo != nullptr)
        pSkinInfo->Release();
    delete[] pAdjacency;
    // Each file name must be null or come from new[], as Clone allocates it. NumMaterials has to
    // match the length of the array.
    if (pMaterials != nullptr)
        for (DWORD i = 0; i < NumMaterials; ++i)
            delete[] pMaterials[i].pTextureFilename;
    delete[] pMaterials;
    delete[] Name;
    mesh_registry().containers.remove(this);
}

HRESULT D3DMesh::SetupMaterials(const wchar_t* base_path, const D3DXMATERIAL* source, DWORD count)
{
    // At least one element is allocated, so pMaterials is not null even for a count of 0. The
    // trailing parentheses zero the entries, which makes the file name pointers valid for the
    // destructor.
    pMaterials = new (std::nothrow) D3DXMATERIAL[count == 0 ? 1 : count]();
    if (pMaterials == nullptr)
        return E_OUTOFMEMORY;
    NumMaterials = count;
    // These four vectors run parallel to pMaterials and are indexed by the material number, so
    // they must keep the same length.
    material_names.assign(count, std::string());
    textures.assign(count, nullptr);
    second_textures.assign(count, nullptr);
    special_textures.assign(count, 0);
    // A null base_path falls back to texture_base. Only the part in front of the file name is kept
    // as the folder.
    const wchar_t* base = base_path != nullptr ? base_path : texture_base.c_str();
    const std::wstring folder(base, file_name_part(base));
    for (DWORD i = 0; i < count; ++i) {
        pMaterials[i].MatD3D = source[i].MatD3D;
        pMaterials[i].pTextureFilename = nullptr;
        // The ambient colour from the source is replaced, so ambient light tints the surface with
        // its diffuse colour.
        pMaterials[i].MatD3D.Ambient = pMaterials[i].MatD3D.Diffuse;
        if (source[i].pTextureFilename == nullptr || source[i].pTextureFilename[0] == '\0')
            continue;
        std::string texture, material;
        split_texture_name(source[i].pTextureFilename, &texture, &material);
        // Stored before the texture is looked at, so a material name survives even when the
        // texture part is empty or fails to load.
        if (!material.empty())
            material_names[i] = material;
        if (texture.empty())
            continue;
        wchar_t wide[kMaxTextureName + 1] = {};
        // The length of -1 converts the terminator too, which is what the extra element in wide is
        // for. A result of 0 means failure and leaves this material without a texture.
        if (MultiByteToWideChar(CP_THREAD_ACP, 0, texture.c_str(), -1, wide, kMaxTextureName + 1) == 0)
            continue;
        const std::wstring path = folder + wide;
        if (path.size() > kMaxTexturePath)
            continue;
        D3DTexture* loaded = nullptr;
        // A failed load is not an error for the mesh: the slot stays null and Draw then clears the
        // texture stage for that material.
        if (FAILED(D3D_LoadTexture(&loaded, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) {
            if (loaded != nullptr)
                loaded->Release();
            continue;
        }
        // The reference from the load passes to the vector, and the destructor releases it.
        textures[i] = loaded;
        const std::wstring& own = loaded->name.empty() ? loaded->path : loaded->name;
        if (file_name_part(own.c_str())[0] == L'@')
            special_textures[i] = 1;
    }
    return S_OK;
}

HRESULT D3DMesh::ReadInfluences()
{
    influences.clear();
    if (pSkinInfo == nullptr)
        return S_OK;
    const DWORD bones = pSkinInfo->GetNumBones();
    // Bones without influences keep an empty entry, so the index into influences stays the bone
    // number that skin_vertices uses for its matrix.
    influences.resize(bones);
    std::vector<DWORD> vertices;
    std::vector<float> weights;
    for (DWORD b = 0; b < bones; ++b) {
        const DWORD n = pSkinInfo->GetNumBoneInfluences(b);
        if (n == 0)
            continue;
        vertices.resize(n);
        weights.resize(n);
        const HRESULT hr = pSkinInfo->GetBoneInfluence(b, vertices.data(), weights.data());
        if (FAILED(hr))
            return hr;
        for (DWORD i = 0; i < n; ++i)
            influences[b].emplace_back(vertices[i], weights[i]);
    }
    return S_OK;
}

HRESULT D3DMesh::ReadAttributeTable()
{
    attributes.clear();
    ID3DXMesh* mesh = MeshData.pMesh;
    if (mesh == nullptr)
        return S_OK;
    DWORD count = 0;
    // The first call only asks for the number of entries; the second fills the array. An empty
    // table is a success, and Draw then has no subsets to draw for a skinned container.
    HRESULT hr = mesh->GetAttributeTable(nullptr, &count);
    if (FAILED(hr) || count == 0)
        return hr;
    attributes.resize(count);
    hr = mesh->GetAttributeTable(attributes.data(), &count);
    attributes.resize(SUCCEEDED(hr) ? count : 0);
    return hr;
}

D3DMesh* D3DMesh::Clone() const
{
    // The copy gets its own meshes and skin information but shares the textures. bone_matrices is
    // not carried over, so it must be set on the copy before UpdateSkinning can work with any
    // bones. Any failure, including running out of memory, yields null.
    D3DMesh* copy = Create();
    if (copy == nullptr)
        return nullptr;
    HRESULT hr = S_OK;
    try {
        if (Name != nullptr) {
            copy->Name = new char[std::strlen(Name) + 1];
            std::strcpy(copy->Name, Name);
        }
        copy->texture_base = texture_base;
        copy->MeshData.Type = MeshData.Type;
        hr = clone_mesh(MeshData.pMesh, &copy->MeshData.pMesh);
        if (SUCCEEDED(hr))
            hr = clone_mesh(source_mesh, &copy->source_mesh);
        if (SUCCEEDED(hr))
            hr = clone_skin(pSkinInfo, source_mesh != nullptr ? source_mesh->GetNumVertices() : 0, &copy->pSkinInfo);
        if (SUCCEEDED(hr)) {
            // The count is set ahead of the array, so if the allocation throws, the destructor
            // relies on its null check of pMaterials and not on the count.
            copy->NumMaterials = NumMaterials;
            copy->pMaterials = new D3DXMATERIAL[NumMaterials == 0 ? 1 : NumMaterials]();
            for (DWORD i = 0; i < NumMaterials; ++i) {
                copy->pMaterials[i].MatD3D = pMaterials[i].MatD3D;
                if (const char* file = pMaterials[i].pTextureFilename) {
                    copy->pMaterials[i].pTextureFilename = new char[std::strlen(file) + 1];
                    std::strcpy(copy->pMaterials[i].pTextureFilename, file);
                }
            }
            copy->material_names = material_names;
            copy->special_textures = special_textures;
            copy->textures = textures;
            copy->second_textures = second_textures;
            // Both containers now hold the same texture pointers and each destructor releases its
            // own entries, so the copy needs its own references.
            for (D3DTexture* t : copy->textures)
                if (t != nullptr)
                    t->AddRef();
            for (D3DTexture* t : copy->second_textures)
                if (t != nullptr)
                    t->AddRef();
            if (pAdjacency != nullptr && MeshData.pMesh != nullptr) {
                // Adjacency holds three entries per face, one for each edge: 100 faces take 300
                // DWORDs.
                const size_t n = size_t(MeshData.pMesh->GetNumFaces()) * 3;
                copy->pAdjacency = new DWORD[n];
                std::memcpy(copy->pAdjacency, pAdjacency, n * sizeof(DWORD));
            }
            // Draw uses the attribute table only for skinned containers, so only they need it.
            if (copy->pSkinInfo != nullptr)
                hr = copy->ReadAttributeTable();
            copy->influences = influences;
            copy->alpha = alpha;
            copy->saved_colours = saved_colours;
        }
        if (SUCCEEDED(hr) && pNextMeshContainer != nullptr) {
            copy->pNextMeshContainer = clone_chain(static_cast<const D3DMesh*>(pNextMeshContainer));
            if (copy->pNextMeshContainer == nullptr)
                hr = E_FAIL;
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        if (copy->pNextMeshContainer != nullptr)
            static_cast<D3DMesh*>(copy->pNextMeshContainer)->Release();
        copy->Release();
        return nullptr;
    }
    return copy;
}

HRESULT D3DMesh::SetAlpha(int level)
{
    level = std::clamp(level, 0, 255);
    const bool skinned = pSkinInfo != nullptr;
    // This has to come before source_mesh is picked, replaced or rewritten below.
    if (skinned && D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    // Skinning rebuilds the drawn vertices from source_mesh, so an alpha written only to the drawn
    // mesh would be lost at the next update.
    ID3DXMesh* target = skinned ? source_mesh : MeshData.pMesh;
    if (target == nullptr)
        return E_FAIL;
    HRESULT hr = S_OK;
    if (FindVertexElementOffset(target, D3DDECLUSAGE_COLOR, 0) < 0) {
        const bool shader_path = D3D_MeshShaderPath();
        D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
        DWORD fvf = 0;
        ID3DXMesh* coloured = nullptr;
        hr = clone_with_colour(target, shader_path, &coloured, declaration, &fvf);
        if (FAILED(hr))
            return hr;
        // Both coloured meshes are made and the skin information is switched to the new layout
        // before either old mesh is released. A failure on the way therefore leaves the
        // container's meshes in place.
        if (skinned) {
            ID3DXMesh* drawn = nullptr;
            hr = clone_with_colour(MeshData.pMesh, shader_path, &drawn, declaration, &fvf);
            if (SUCCEEDED(hr))
                hr = shader_path ? pSkinInfo->SetDeclaration(declaration) : pSkinInfo->SetFVF(fvf);
            if (FAILED(hr)) {
                coloured->Release();
                if (drawn != nullptr)
                    drawn->Release();
                return hr;
            }
            source_mesh->Release();
            source_mesh = coloured;
            MeshData.pMesh->Release();
            MeshData.pMesh = drawn;
            // The table described the mesh just replaced, and Draw takes its subset ids from it.
            ReadAttributeTable();
        } else {
            MeshData.pMesh->Release();
            MeshData.pMesh = coloured;
        }
        target = coloured;
        // Matches the white that clone_with_colour wrote, so write_alpha finds the right size and
        // does not read the colours back.
        saved_colours.assign(target->GetNumVertices(), 0xFFFFFFFF);
    }
    // Tested only after the colour element is in place, so a call with the current level still
    // gives the mesh its colours.
    if (level == alpha)
        return S_OK;
    hr = write_alpha(target, &saved_colours, level);
    // The cached source bytes hold the old colours. The mesh pointer is unchanged, so
    // UpdateSkinning would not notice by itself.
    if (skinned)
        SourceVerticesChanged();
    // Skinning moves positions and normals; the drawn copy gets the colours here as well.
    if (SUCCEEDED(hr) && skinned) {
        std::vector<D3DCOLOR> same = saved_colours;
        hr = write_alpha(MeshData.pMesh, &same, level);
    }
    // Recorded only on success, so a repeated call with the same level tries again after a
    // failure.
    if (SUCCEEDED(hr))
        alpha = level;
    return hr;
}

HRESULT D3DMesh::UpdateSkinning(SkinningMatrices* buffer)
{
    if (pSkinInfo == nullptr || source_mesh == nullptr || MeshData.pMesh == nullptr)
        return S_OK;
    const DWORD bones = pSkinInfo->GetNumBones();
    // One matrix pointer per bone is required, and each is dereferenced below, so they must all be
    // set and still alive.
    if (bone_matrices.size() < bones)
        return E_FAIL;
    // The buffer belongs to the caller and only grows here. The 64 spare entries save further
    // resizing when a container with a few more bones follows: 30 bones make room for 94.
    if (buffer->size() < bones)
        buffer->resize(size_t(bones) + 64);
    for (DWORD i = 0; i < bones; ++i) {
        const D3DXMATRIX* offset = pSkinInfo->GetBoneOffsetMatrix(i);
        // With row vectors the left matrix applies first: the offset takes a vertex into the
        // bone's space, then the bone matrix places it.
        if (offset != nullptr)
            D3DXMatrixMultiply(&(*buffer)[i], offset, bone_matrices[i]);
        else
            (*buffer)[i] = *bone_matrices[i];
    }
    HRESULT hr = S_OK;
    // The source vertices are copied once and reused until the mesh pointer changes or
    // SourceVerticesChanged clears it, which avoids locking the source on each update. Code that
    // edits source_mesh in place must call that method.
    if (source_vertices_of != source_mesh) {
        void* read = nullptr;
        hr = source_mesh->LockVertexBuffer(D3DLOCK_READONLY, &read);
        if (FAILED(hr))
            return hr;
        const BYTE* bytes = static_cast<const BYTE*>(read);
        source_vertices.assign(bytes, bytes + size_t(source_mesh->GetNumBytesPerVertex()) * source_mesh->GetNumVertices());
        source_mesh->UnlockVertexBuffer();
        source_vertices_of = source_mesh;
    }
    const BYTE* source = source_vertices.data();
    void* target = nullptr;
    // Discard is allowed only on dynamic buffers and spares a wait for the graphics card, at the
    // price of undefined contents, so the skinning step has to write complete vertices.
    const DWORD lock = (MeshData.pMesh->GetOptions() & D3DXMESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0;
    hr = MeshData.pMesh->LockVertexBuffer(lock, &target);
    if (SUCCEEDED(hr)) {
        if (!g_own_skinning.load()) {
            hr = pSkinInfo->UpdateSkinnedMesh(buffer->data(), nullptr, source, target);
            if (hr == E_NOTIMPL)
                g_own_skinning = true;
        }
        // The flag is tested again and not in an else branch, so the very call that discovers
        // E_NOTIMPL still skins its vertices under the same lock.
        if (g_own_skinning.load())
            hr = skin_vertices(*this, buffer->data(), source, static_cast<BYTE*>(target));
        MeshData.pMesh->UnlockVertexBuffer();
    }
    return hr;
}

void D3DMesh::SourceVerticesChanged()
{
    source_vertices.clear();
    source_vertices_of = nullptr;
}

HRESULT D3DMesh::SetWorldTransform(D3DMesh* container, D3DFrame* frame)
{
    D3DXMATRIX world;
    // The bone matrices have already put skinned vertices in place; applying the frame's matrix as
    // well would move them twice.
    if (container->pSkinInfo != nullptr)
        D3DXMatrixIdentity(&world);
    else
        world = frame->combined;
    return D3D_SetTransform(D3DTS_WORLD, world);
}

HRESULT D3DMesh::Draw(D3DObject* owner, D3DFrame* frame)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr)
        return E_FAIL;
    for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
         c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
        HRESULT hr = SetWorldTransform(c, frame);
        if (SUCCEEDED(hr) && c->pSkinInfo != nullptr)
            hr = D3D_SkinNow(owner, c);
        ID3DXMesh* mesh = c->MeshData.pMesh;
        if (SUCCEEDED(hr) && mesh == nullptr)
            hr = E_FAIL;
        const bool by_table = c->pSkinInfo != nullptr;
        // Unskinned containers are taken to have one subset per material, numbered from 0. Skinned
        // ones follow the attribute table, whose ids may have gaps: ids 0 and 2 draw two subsets
        // with materials 0 and 2.
        const size_t subsets = by_table ? c->attributes.size() : c->NumMaterials;
        for (size_t s = 0; SUCCEEDED(hr) && s < subsets; ++s) {
            const DWORD id = by_table ? c->attributes[s].AttribId : static_cast<DWORD>(s);
            // A subset whose id has no material is still drawn, with whatever material and texture
            // the device has set at that point.
            if (id < c->NumMaterials) {
                device->SetMaterial(&c->pMaterials[id].MatD3D);
                D3DTexture* texture = c->textures[id];
                // Passing null clears the stage, so an untextured material does not inherit the
                // previous texture. A failure is kept apart from hr: it is logged and the subset
                // is drawn anyway.
                const HRESULT th = device->SetTexture(0, texture != nullptr ? texture->texture.get() : nullptr);
                if (FAILED(th))
                    log_mesh_failure("D3D_SetTexture", th);
            }
            hr = mesh->DrawSubset(id);
            D3D_CountMeshDraw();
        }
        // The first failure ends the whole call, so later containers in the chain are not drawn.
        if (FAILED(hr)) {
            log_mesh_failure("D3DMesh::Draw", hr);
            return hr;
        }
    }
    return S_OK;
}
