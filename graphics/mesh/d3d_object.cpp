// D3DObject: loading through the hierarchy loader with the game's allocator, the registry by
// name, duplication, the transform update, drawing and destruction.
#include "graphics/mesh/d3d_object.h"

#include <atomic>
#include <cstring>
#include <new>

#include "foundation/files/file_load.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/mesh/mesh_local.h"

namespace {

// Load repeats a failed hierarchy load on this code or on E_OUTOFMEMORY, with the buffers moved to
// system memory.
constexpr HRESULT kOutOfVideoMemory = static_cast<HRESULT>(0x8876017C);

// Null in gives null out, so a caller that needs to tell failure from "no name" tests the source
// first, as CreateFrame does. The copy comes from new[] and DestroyFrame frees it with delete[].
char* copy_narrow(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Compares only the tail: for "Scene_Bip01" and "bip01" n is 11 and m is 5, so the comparison
// starts at offset 6 and succeeds. An empty suffix matches any text.
bool ends_with_ignoring_case(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    return m <= n && lstrcmpiA(text + (n - m), suffix) == 0;
}

// Builds the registry key. SetName and D3D_FindObject must both go through it, or a name stored in
// one case would not be found in another.
std::wstring upper_case(const std::wstring& text)
{
    std::wstring key = text;
    if (!key.empty())
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

// combined = local x parent over the subtree.
void combine(D3DFrame* frame, const D3DXMATRIX& parent)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        // The frame's own matrix has to be finished before the recursion, because the children
        // take it as their parent. With a parent shifted by 5 in x, a frame shifted by 2 and its
        // child by 1, the frame lands at 7 and the child at 8. Siblings all use the same parent.
        D3DXMatrixMultiply(&frame->combined, &frame->TransformationMatrix, &parent);
        combine(static_cast<D3DFrame*>(frame->pFrameFirstChild), frame->combined);
    }
}

// The combined matrices of the subtree appended in combine's order.
void gather_combined(const D3DFrame* frame, std::vector<D3DXMATRIX>& out)
{
    for (; frame != nullptr; frame = static_cast<const D3DFrame*>(frame->pFrameSibling)) {
        out.push_back(frame->combined);
        gather_combined(static_cast<const D3DFrame*>(frame->pFrameFirstChild), out);
    }
}

// Writes kept matrices back in combine's order from `next`; false when the tree has more frames.
bool restore_combined(D3DFrame* frame, const D3DXMATRIX*& next, const D3DXMATRIX* end)
{
    // The cursor is passed by reference, so the recursion into children and the loop over siblings
    // consume one shared sequence. A false result leaves the frames visited so far overwritten;
    // PlaceRoot then recombines the whole tree. A tree with fewer frames returns true with the
    // cursor short of the end, which the caller has to check.
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        if (next == end)
            return false;
        frame->combined = *next++;
        if (frame->pFrameFirstChild != nullptr &&
            !restore_combined(static_cast<D3DFrame*>(frame->pFrameFirstChild), next, end))
            return false;
    }
    return true;
}

// The numbers that name the frames' states of every object; 0 is never given.
std::atomic<uint64_t> g_frames_states{0};

uint64_t new_frames_state()
{
    // Only the uniqueness of the number matters, no other data is published through it, so relaxed
    // ordering is enough. The first number given is 1.
    return g_frames_states.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Draws a frame, then its children, then its next sibling. The first failure ends the walk and is
// returned, leaving the remaining frames undrawn. A null frame counts as success, which ends the
// recursion at the leaves.
HRESULT draw_tree(D3DObject* owner, D3DFrame* frame)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        HRESULT hr = D3DMesh::Draw(owner, frame);
        if (SUCCEEDED(hr))
            hr = draw_tree(owner, static_cast<D3DFrame*>(frame->pFrameFirstChild));
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

void log_path_failure(HRESULT hr, const wchar_t* path)
{
    debug_wprintf(L"%S: %S \"%s\"", "", GetHResultText(hr), path != nullptr ? path : L"(NILL)");
}

} // namespace

// The registry is created on first use and never deleted, so objects destroyed late in process
// exit can still take themselves out of it.
MeshRegistry& mesh_registry()
{
    static MeshRegistry* registry = new MeshRegistry;
    return *registry;
}

void log_mesh_failure(const char* tag, HRESULT hr)
{
    debug_printf("%s: %s", tag, GetHResultText(hr));
}

// Returns a pointer into the given path, not a copy: "data\mesh\cat.x" and "c:cat.x" both give
// "cat.x", and a path ending in a separator gives an empty string. The path must not be null.
const char* file_name_part(const char* path)
{
    const char* part = path;
    // CharNextA steps over whole characters of the ANSI code page. Stepping by bytes could take
    // the second byte of a double-byte character for a backslash and cut the name in its middle.
    for (const char* p = path; *p != '\0'; p = CharNextA(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            part = p + 1;
    return part;
}

const wchar_t* file_name_part(const wchar_t* path)
{
    const wchar_t* part = path;
    for (const wchar_t* p = path; *p != L'\0'; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':')
            part = p + 1;
    return part;
}

// The base is value-initialised, so the name, sibling, child and container pointers start null. A
// half-built frame can therefore be handed to the destroy path at any point.
D3DFrame::D3DFrame() : D3DXFRAME{}
{
    D3DXMatrixIdentity(&TransformationMatrix);
    D3DXMatrixIdentity(&combined);
}

// The allocator the hierarchy loader builds the tree with. Lives on the stack of one load (or
// of one destruction); D3DX calls it through COM-style slots, so nothing may throw out of it.
class ObjectHierarchy final : public ID3DXAllocateHierarchy {
public:
    explicit ObjectHierarchy(D3DObject* owner) : owner_(owner) {}

    STDMETHOD(CreateFrame)(LPCSTR name, LPD3DXFRAME* out) override
    {
        *out = nullptr;
        auto* frame = new (std::nothrow) D3DFrame;
        if (frame == nullptr)
            return E_OUTOFMEMORY;
        // Only a failed copy of a real name is an error; a frame without a name is valid and keeps
        // a null Name.
        if (name != nullptr && (frame->Name = copy_narrow(name)) == nullptr) {
            delete frame;
            return E_OUTOFMEMORY;
        }
        *out = frame;
        return S_OK;
    }

    STDMETHOD(CreateMeshContainer)(LPCSTR name, const D3DXMESHDATA* mesh_data, const D3DXMATERIAL* materials,
                                   const D3DXEFFECTINSTANCE*, DWORD material_count, const DWORD* adjacency,
                                   LPD3DXSKININFO skin, LPD3DXMESHCONTAINER* out) override
    {
        *out = nullptr;
        HRESULT hr = S_OK;
        D3DMesh* container = nullptr;
        try {
            // The container pointer is filled in as soon as the container exists, so whether the
            // rest fails by result or by bad_alloc, the code below still sees the partly built
            // container and can release it.
            hr = create_container(name, mesh_data, materials, material_count, adjacency, skin, &container);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        if (FAILED(hr)) {
            log_mesh_failure("AllocateHierarchy::CreateMeshContainer", hr);
            if (container != nullptr)
                container->Release();
            return hr;
        }
        *out = container;
        return S_OK;
    }

    STDMETHOD(DestroyFrame)(LPD3DXFRAME frame) override
    {
        delete[] frame->Name;
        // The cast back matters: the frame was allocated as the larger D3DFrame and must be
        // deleted as that type.
        delete static_cast<D3DFrame*>(frame);
        return S_OK;
    }

    STDMETHOD(DestroyMeshContainer)(LPD3DXMESHCONTAINER container) override
    {
        // A container is reference counted, so destroying the tree gives up only the tree's
        // reference. Whoever else holds one keeps the container alive.
        static_cast<D3DMesh*>(container)->Release();
        return S_OK;
    }

private:
    // The mesh record of the n-th container of the load: the n-th mesh of the pass when its name
    // agrees, else the first record of that name, else null.
    const MeshNameRecord* record_for(const char* name, size_t ordinal) const
    {
        const auto& records = owner_->user_data_.meshes;
        const char* wanted = name != nullptr ? name : "";
        // The direct try skips records[0], which create_container uses as the fallback. The third
        // container has ordinal 2 and is compared with records[3]. Going by position first keeps
        // meshes of equal name apart, where the search by name would give each of them the first
        // record.
        if (ordinal + 1 < records.size() && lstrcmpiA(records[ordinal + 1].name.c_str(), wanted) == 0)
            return &records[ordinal + 1];
        for (const auto& record : records)
            if (lstrcmpiA(record.name.c_str(), wanted) == 0)
                return &record;
        return nullptr;
    }

    HRESULT create_container(LPCSTR name, const D3DXMESHDATA* mesh_data, const D3DXMATERIAL* materials,
                             DWORD material_count, const DWORD* adjacency, LPD3DXSKININFO skin, D3DMesh** out)
    {
        // Only plain meshes are accepted; progressive and patch meshes fail the load.
        if (mesh_data == nullptr || mesh_data->Type != D3DXMESHTYPE_MESH || mesh_data->pMesh == nullptr)
            return E_FAIL;
        D3DMesh* container = D3DMesh::Create();
        if (container == nullptr)
            return E_OUTOFMEMORY;
        *out = container;
        if (name != nullptr && (container->Name = copy_narrow(name)) == nullptr)
            return E_OUTOFMEMORY;
        container->NumMaterials = material_count;
        HRESULT hr = container->SetupMaterials(owner_->path.c_str(), materials, material_count);
        if (FAILED(hr))
            return hr;

        // Counts the containers of one load pass. Load sets it back to 0 before each pass, since a
        // repeated pass goes through the same meshes again.
        const size_t ordinal = owner_->containers_made_++;
        const auto& records = owner_->user_data_.meshes;
        if (!records.empty()) {
            const MeshNameRecord* own = record_for(name, ordinal);
            // Without a record of its own the mesh borrows the material names of the first record,
            // but only when the material counts agree. The user names further down are never
            // borrowed.
            const MeshNameRecord& record = own != nullptr ? *own : records.front();
            // A name from the file's Material objects replaces the one its texture file name gave;
            // an unnamed Material object does not wipe that one out.
            if (record.materials.size() == material_count)
                for (size_t i = 0; i < material_count; ++i)
                    if (!record.materials[i].empty())
                        container->material_names[i] = record.materials[i];
            // The mesh's own name object wins over both.
            if (own != nullptr && own->has_user_names)
                for (size_t i = 0; i < own->user_names.size() && i < material_count; ++i)
                    container->material_names[i] = own->user_names[i];
        }

        ID3DXMesh* mesh = mesh_data->pMesh;
        const DWORD faces = mesh->GetNumFaces();
        if (adjacency != nullptr) {
            // Three neighbours per face, so a mesh of 100 faces takes 300 entries. The loader's
            // array is copied because the container must not depend on memory the loader owns.
            container->pAdjacency = new (std::nothrow) DWORD[size_t(faces) * 3];
            if (container->pAdjacency == nullptr)
                return E_OUTOFMEMORY;
            std::memcpy(container->pAdjacency, adjacency, sizeof(DWORD) * 3 * faces);
        }
        // The loader keeps its own reference to the mesh, so the container needs one too. For a
        // skinned mesh this same reference moves to source_mesh below.
        mesh->AddRef();
        container->MeshData.Type = D3DXMESHTYPE_MESH;
        container->MeshData.pMesh = mesh;
        // Some D3DX builds hand out skin information without bones for every mesh.
        if (skin != nullptr && skin->GetNumBones() == 0)
            skin = nullptr;
        // A skinned container holds two meshes: source_mesh stays as loaded and MeshData.pMesh
        // becomes a clone with the same options and format. The pointer is cleared before cloning
        // so that a failure does not leave one reference recorded in two places.
        if (skin != nullptr) {
            skin->AddRef();
            container->pSkinInfo = skin;
            container->source_mesh = mesh;  // takes the reference added above
            container->MeshData.pMesh = nullptr;
            ComRef<IDirect3DDevice9> device;
            hr = mesh->GetDevice(device.put());
            if (SUCCEEDED(hr))
                hr = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF(), device.get(), &container->MeshData.pMesh);
            if (SUCCEEDED(hr))
                hr = container->ReadAttributeTable();
            if (SUCCEEDED(hr))
                hr = container->ReadInfluences();
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }

    D3DObject* owner_;
};

// The object is registered from construction on, even before it has a name or a tree. The
// destructor removes it, so D3D_ReleaseObjects finds every object that is still alive.
D3DObject::D3DObject() : frames_state(new_frames_state())
{
    D3DXMatrixIdentity(&base);
    D3DXMatrixIdentity(&root_transform);
    D3DXMatrixIdentity(&combined_root);
    MeshLock lock;
    mesh_registry().objects.push_back(this);
}

D3DObject::~D3DObject()
{
    MeshLock lock;
    // The callback runs first, while the tree and the registry entries still exist, so it can
    // still look at the object. It runs with the mesh lock held.
    if (release_callback != nullptr)
        release_callback(this, release_user);
    // The root frame has a count of its own, and the tree is destroyed only when the last user of
    // the root is gone.
    if (root != nullptr && --root->refcount <= 0) {
        ObjectHierarchy allocator(this);
        D3DXFrameDestroy(root, &allocator);
    }
    root = nullptr;
    DestroyAnimation();
    auto& registry = mesh_registry();
    registry.objects.remove(this);
    // The whole map is scanned by pointer instead of looking up the key, so no entry can be left
    // pointing at the freed object.
    for (auto it = registry.by_name.begin(); it != registry.by_name.end();) {
        if (it->second == this)
            it = registry.by_name.erase(it);
        else
            ++it;
    }
}

// Returns the references left. Once it has returned 0 the object is deleted and must not be
// touched.
int32_t D3DObject::Release()
{
    const int32_t left = --refcount;
    if (left == 0)
        delete this;
    return left;
}

// The cast is unchecked, so the pointer has to be one to a D3DMesh.
HRESULT D3DObject::Skin(void* container, SkinningMatrices* buffer)
{
    return static_cast<D3DMesh*>(container)->UpdateSkinning(buffer);
}

HRESULT D3DObject::SetName(const wchar_t* new_name)
{
    name = new_name != nullptr ? new_name : L"";
    const std::wstring new_key = upper_case(name);
    // The comparison is on the upper-case key, so changing "cat" to "Cat" updates the name but
    // leaves the registry entry alone.
    if (new_key != key) {
        MeshLock lock;
        auto& by_name = mesh_registry().by_name;
        auto range = by_name.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            // Other objects may be registered under the same key, so the entry to erase is picked
            // by pointer.
            if (it->second == this) {
                by_name.erase(it);
                break;
            }
        }
        key = new_key;
        // An object with an empty name is not entered and cannot be found by name. A new entry
        // goes behind those already registered under the same key.
        if (!key.empty())
            by_name.insert(by_name.upper_bound(key), {key, this});
    }
    return name.empty() ? E_OUTOFMEMORY : S_OK;
}

// Points each bone of each skinned container at the combined matrix of the frame of that name.
// Because pointers are stored, skinning sees what combine writes without any copying. They are
// tied to this object's own tree, which is why Duplicate has to run this again on the copy. A bone
// with no name or no matching frame ends the walk with E_FAIL.
HRESULT D3DObject::SetupBoneMatrices()
{
    HRESULT result = S_OK;
    auto walk = [&](auto&& self, D3DFrame* frame) -> void {
        for (; frame != nullptr && SUCCEEDED(result); frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
            for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr && SUCCEEDED(result);
                 c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
                if (c->pSkinInfo == nullptr)
                    continue;
                const DWORD bones = c->pSkinInfo->GetNumBones();
                c->bone_matrices.assign(bones, nullptr);
                for (DWORD i = 0; i < bones; ++i) {
                    const char* bone = c->pSkinInfo->GetBoneName(i);
                    auto* target = bone != nullptr ? static_cast<D3DFrame*>(D3DXFrameFind(root, bone)) : nullptr;
                    if (target == nullptr) {
                        result = E_FAIL;
                        break;
                    }
                    c->bone_matrices[i] = &target->combined;
                }
            }
            self(self, static_cast<D3DFrame*>(frame->pFrameFirstChild));
        }
    };
    walk(walk, root);
    return result;
}

void D3DObject::ApplyUserData()
{
    if (user_data_.has_base_transform) {
        // The layout is scale in 0 to 2, rotation about X, Y and Z in degrees in 3 to 5, and
        // translation in 6 to 8. An angle of 90 becomes about 1.5708 radians.
        const float* t = user_data_.base_transform;
        const float to_radians = 0.017453292f;
        D3DXMATRIX s, ry, rx, rz, tr;
        D3DXMatrixScaling(&s, t[0], t[1], t[2]);
        D3DXMatrixRotationY(&ry, t[4] * to_radians);
        D3DXMatrixRotationX(&rx, t[3] * to_radians);
        D3DXMatrixRotationZ(&rz, t[5] * to_radians);
        D3DXMatrixTranslation(&tr, t[6], t[7], t[8]);
        // D3DX multiplies row vectors, so the leftmost matrix acts first: scale, then the turns
        // about Y, X and Z, then the translation. UpdateTransform uses the same order.
        base = s * ry * rx * rz * tr;
    }
}

HRESULT D3DObject::Load(const wchar_t* file, DWORD options)
{
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    // This value stands when the file name is null or the file gives no data, so those cases fail
    // without a branch of their own.
    HRESULT hr = E_FAIL;
    uint32_t size = 0;
    void* data = file != nullptr ? load_localized_file(file, &size) : nullptr;
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (data != nullptr && size != 0) {
        path = file;
        // Must come before the hierarchy load, because create_container takes the material names
        // from these records while the loader runs.
        hr = ReadXFileUserData(data, size, &user_data_);
        if (SUCCEEDED(hr) && device == nullptr)
            hr = D3DERR_INVALIDCALL;
        if (SUCCEEDED(hr)) {
            // The device has no managed pool: managed buffers live in system memory instead.
            if (options & D3DXMESH_VB_MANAGED) {
                options &= ~DWORD(D3DXMESH_VB_MANAGED);
                // A managed request alone becomes system memory. Combined with write-only or
                // dynamic it just loses the managed flag, and with no pool flag left the buffer
                // goes to the default pool.
                if ((options & (D3DXMESH_VB_WRITEONLY | D3DXMESH_VB_DYNAMIC)) == 0)
                    options |= D3DXMESH_VB_SYSTEMMEM;
            }
            if (options & D3DXMESH_IB_MANAGED) {
                options &= ~DWORD(D3DXMESH_IB_MANAGED);
                if ((options & (D3DXMESH_IB_WRITEONLY | D3DXMESH_IB_DYNAMIC)) == 0)
                    options |= D3DXMESH_IB_SYSTEMMEM;
            }
            ObjectHierarchy allocator(this);
            LPD3DXFRAME loaded = nullptr;
            containers_made_ = 0;
            hr = D3DXLoadMeshHierarchyFromXInMemory(data, size, options, device, &allocator, nullptr, &loaded, nullptr);
            const DWORD pools = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_VB_MANAGED;
            const DWORD index_pools = D3DXMESH_IB_SYSTEMMEM | D3DXMESH_IB_MANAGED;
            // A second try makes sense only if at least one kind of buffer was not yet in system
            // memory; otherwise it would repeat the same request. A pool already chosen is left as
            // it is.
            if ((hr == kOutOfVideoMemory || hr == E_OUTOFMEMORY) &&
                ((options & pools) == 0 || (options & index_pools) == 0)) {
                if ((options & pools) == 0)
                    options |= D3DXMESH_VB_SYSTEMMEM;
                if ((options & index_pools) == 0)
                    options |= D3DXMESH_IB_SYSTEMMEM;
                containers_made_ = 0;
                hr = D3DXLoadMeshHierarchyFromXInMemory(data, size, options, device, &allocator, nullptr, &loaded,
                                                        nullptr);
            }
            if (SUCCEEDED(hr)) {
                // The tree is attached before the remaining steps, so if one of them fails the
                // destructor of the object frees it.
                root = static_cast<D3DFrame*>(loaded);
                hr = SetupBoneMatrices();
            }
            if (SUCCEEDED(hr))
                hr = LoadAnimation(data, size);
            if (SUCCEEDED(hr)) {
                ApplyUserData();
                // Marking both parts makes the first UpdateTransform or PlaceRoot compute the
                // matrices. A name given before the load is kept; otherwise the file name becomes
                // the registered name.
                flags |= kObjectLocalDirty | kObjectFramesDirty;
                if (name.empty())
                    SetName(file_name_part(file));
            }
        }
    }
    // The data can be freed only here, since LoadAnimation reads the same buffer after the
    // hierarchy load. This point is reached on success and on failure.
    if (data != nullptr)
        LocalFree(data);
    if (FAILED(hr))
        log_path_failure(hr, file);
    return hr;
}

// Returns an object the caller has to Release, or null. The result pointer may be null; when
// given, it receives the code on success as well.
D3DObject* D3D_LoadObject(const wchar_t* path, DWORD options, HRESULT* result)
{
    auto* object = new (std::nothrow) D3DObject;
    HRESULT hr = object != nullptr ? object->Load(path, options) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr) && object->HasAnimation())
        hr = object->AssignEvent();
    if (FAILED(hr)) {
        log_path_failure(hr, path);
        if (object != nullptr)
            object->Release();
        object = nullptr;
    }
    if (result != nullptr)
        *result = hr;
    return object;
}

// The returned pointer carries no new reference: the count is untouched and the lock is released
// on return, so the caller must not Release it on the strength of this call. A null or unknown
// name gives null.
D3DObject* D3D_FindObject(const wchar_t* name)
{
    if (name == nullptr)
        return nullptr;
    const std::wstring key = upper_case(name);
    MeshLock lock;
    auto it = mesh_registry().by_name.find(key);
    return it != mesh_registry().by_name.end() ? it->second : nullptr;
}

namespace {

// Deep copy of a frame subtree; null (and *hr set) on failure, with the partial copy freed.
D3DFrame* copy_frames(const D3DFrame* source, HRESULT* hr, ID3DXAllocateHierarchy* allocator)
{
    if (source == nullptr)
        return nullptr;
    auto* frame = new (std::nothrow) D3DFrame;
    if (frame == nullptr) {
        *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    frame->TransformationMatrix = source->TransformationMatrix;
    frame->combined = source->combined;
    if (source->Name != nullptr && (frame->Name = copy_narrow(source->Name)) == nullptr)
        *hr = E_OUTOFMEMORY;
    if (SUCCEEDED(*hr) && source->pMeshContainer != nullptr) {
        frame->pMeshContainer = static_cast<const D3DMesh*>(source->pMeshContainer)->Clone();
        if (frame->pMeshContainer == nullptr)
            *hr = E_FAIL;
    }
    // Siblings and children are linked only when their copies came back whole. A failing call
    // frees its own partial subtree and returns null, so on the way out each level destroys just
    // what is still linked to it and nothing is freed twice.
    if (SUCCEEDED(*hr))
        frame->pFrameSibling = copy_frames(static_cast<const D3DFrame*>(source->pFrameSibling), hr, allocator);
    if (SUCCEEDED(*hr))
        frame->pFrameFirstChild = copy_frames(static_cast<const D3DFrame*>(source->pFrameFirstChild), hr, allocator);
    if (FAILED(*hr)) {
        D3DXFrameDestroy(frame, allocator);
        return nullptr;
    }
    return frame;
}

} // namespace

D3DObject* D3DObject::Duplicate()
{
    auto* copy = new (std::nothrow) D3DObject;
    if (copy == nullptr) {
        log_mesh_failure("D3DObject::Duplicate", E_OUTOFMEMORY);
        return nullptr;
    }
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    HRESULT hr = S_OK;
    try {
        copy->flags = flags;
        copy->SetName(name.c_str());
        copy->path = path;
        copy->user_data_ = user_data_;
        // Copying allocates frames directly; this allocator serves only to free a partial copy.
        ObjectHierarchy allocator(copy);
        copy->root = copy_frames(root, &hr, &allocator);
        // The bone pointers must refer to the frames of the copy. Sharing the source's pointers
        // would make the copy follow the source's pose and leave them dangling once the source is
        // gone.
        if (SUCCEEDED(hr))
            hr = copy->SetupBoneMatrices();
        if (SUCCEEDED(hr)) {
            copy->time = time;
            copy->current_track = current_track;
            copy->position = position;
            copy->scale = scale;
            copy->rotation = rotation;
            copy->animation = animation;
            copy->period = period;
            copy->base = base;
            copy->root_transform = root_transform;
            // Copied along with the combined matrices in the frames, so PlaceRoot on the copy
            // compares against the placement those matrices were really made with.
            copy->combined_root = combined_root;
            hr = DuplicateAnimation(copy);
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        log_mesh_failure("D3DObject::Duplicate", hr);
        copy->Release();
        return nullptr;
    }
    return copy;
}

void D3DObject::UpdateTransform(double elapsed)
{
    // A pending advance goes through even with an elapsed time of 0, which is how PlaceRoot
    // triggers it.
    if (elapsed > 0 || (flags & kObjectAdvancePending)) {
        if (HasAnimation()) {
            AdvanceTime(elapsed);
            flags |= kObjectFramesDirty;
        }
        // Without a controller there is nothing to advance, and the pending advance waits for the
        // controller the load gives (see LoadAnimation): the root placement, asked for every model
        // many times a frame, then finds nothing pending without asking for the controller.
        flags &= ~kObjectAdvancePending;
    }
    // The three steps run in this order because the advance and the local transform each mark the
    // frames dirty, and the last step then combines the tree once for both.
    if (flags & kObjectLocalDirty) {
        D3DXMATRIX s, ry, rx, rz, t;
        D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
        D3DXMatrixRotationY(&ry, rotation.y);
        D3DXMatrixRotationX(&rx, rotation.x);
        D3DXMatrixRotationZ(&rz, rotation.z);
        D3DXMatrixTranslation(&t, position.x, position.y, position.z);
        // The base transform from the file acts first, then the object's own scale, rotation and
        // position. These rotation values go to D3DX unconverted, so they are in radians.
        root_transform = base * s * ry * rx * rz * t;
        flags &= ~kObjectLocalDirty;
        flags |= kObjectFramesDirty;
    }
    if (flags & kObjectFramesDirty) {
        combine(root, root_transform);
        combined_root = root_transform;
        flags &= ~kObjectFramesDirty;
        // A new number makes every kept set of matrices taken from the earlier frames stale.
        // PlaceRoot does not change it when only the placement differs, which is what lets kept
        // sets be reused.
        frames_state = new_frames_state();
    }
}

void D3DObject::PlaceRoot(const D3DXMATRIX& placement, D3DFramesKept* kept)
{
    root_transform = placement;
    // A pending advance counts only with an animation present; without one it would change no
    // frame, and the cheaper paths below remain open.
    const bool marked = (flags & (kObjectLocalDirty | kObjectFramesDirty)) != 0 ||
                        ((flags & kObjectAdvancePending) != 0 && HasAnimation());
    if (marked) {
        // A change of the frames or of the local transform: the update combines them afresh.
        UpdateTransform(0.0);
    } else if (std::memcmp(&combined_root, &placement, sizeof placement) == 0) {
        return;
    } else {
        // The placement this model kept for the frames as they stand: its matrices, taken back.
        const D3DXMATRIX* next = kept != nullptr ? kept->combined.data() : nullptr;
        const D3DXMATRIX* end = kept != nullptr ? next + kept->combined.size() : nullptr;
        // The state number is unique across all objects, so a set kept for another model cannot
        // match. Both a true result and a fully used array are required: 12 kept matrices for a
        // tree of 10 frames, or the reverse, lead to a fresh combine.
        if (kept != nullptr && kept->frames == frames_state &&
            std::memcmp(&kept->placement, &placement, sizeof placement) == 0 &&
            restore_combined(root, next, end) && next == end) {
            combined_root = placement;
            return;
        }
        combine(root, placement);
        combined_root = placement;
    }
    // When the local transform was dirty, UpdateTransform has rebuilt root_transform from the
    // object's own values, and the frames may not stand under the placement asked for. Storing
    // them then would file the matrices under the wrong placement.
    if (kept != nullptr && std::memcmp(&combined_root, &placement, sizeof placement) == 0) {
        kept->frames = frames_state;
        kept->placement = placement;
        kept->combined.clear();
        gather_combined(root, kept->combined);
    }
}

// Draws with the combined matrices as they stand. The dirty flags are not applied here, so
// UpdateTransform or PlaceRoot has to come first.
HRESULT D3DObject::Render()
{
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    else
        D3D_SyncSkinningQueue();
    const HRESULT hr = draw_tree(this, root);
    if (FAILED(hr))
        log_mesh_failure("D3DObject::Render", hr);
    return hr;
}

// A callback returning 0 stops the entire walk, and 0 is passed up through every level; 1 means
// the walk was completed. The siblings of the starting frame are visited too. The next container
// is read after the callback, so the callback must not free the one it is given.
int D3DObject::ForEachMeshContainer(D3DFrame* frame, MeshCallback callback, void* parameter, D3DObject* object)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer))
            if (callback(object, frame, c, parameter) == 0)
                return 0;
        if (ForEachMeshContainer(static_cast<D3DFrame*>(frame->pFrameFirstChild), callback, parameter, object) == 0)
            return 0;
    }
    return 1;
}

D3DFrame* D3DObject::FindFrame(D3DFrame* frame, const char* suffix)
{
    if (frame == nullptr || suffix == nullptr)
        return nullptr;
    if (ends_with_ignoring_case(frame->Name != nullptr ? frame->Name : "", suffix))
        return frame;
    // Siblings and their subtrees are searched before the frame's own children, unlike in the
    // other walks. If A has child C and sibling B, and B has child D, the order is A, B, D, C,
    // which decides the winner when several names share the suffix.
    if (D3DFrame* found = FindFrame(static_cast<D3DFrame*>(frame->pFrameSibling), suffix))
        return found;
    return FindFrame(static_cast<D3DFrame*>(frame->pFrameFirstChild), suffix);
}

// The parameter carries the level itself, cast to a pointer, not the address of one. A failing
// SetAlpha ends the walk.
int SetAlphaCallback(D3DObject*, D3DFrame*, D3DMesh* container, void* parameter)
{
    const int level = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
    return SUCCEEDED(container->SetAlpha(level)) ? 1 : 0;
}

int CollectMeshesWithMaterial(D3DObject*, D3DFrame*, D3DMesh* container, void* parameter)
{
    auto* search = static_cast<MaterialSearch*>(parameter);
    for (size_t i = 0; i < container->material_names.size(); ++i) {
        if (lstrcmpiA(container->material_names[i].c_str(), search->name.c_str()) == 0) {
            // The break adds each container at most once, at its first matching material. The
            // index is overwritten by each match, so after the walk it belongs to the last
            // container added.
            search->index = static_cast<int>(i);
            search->containers.push_back(container);
            break;
        }
    }
    return 1;
}

void D3D_ReleaseObjects()
{
    // The workers are stopped before anything is released, so they cannot be using a mesh while it
    // is destroyed.
    D3D_StopSkinningWorkers();
    // The object destructor takes this lock again on the same thread, so the lock has to be
    // re-entrant.
    MeshLock lock;
    auto& registry = mesh_registry();
    registry.by_name.clear();
    while (!registry.objects.empty()) {
        D3DObject* object = registry.objects.front();
        // Drops every outstanding reference: an object with a count of 3 is released three times,
        // and the destructor then takes it off the list, which ends the inner loop. After that
        // only the pointer value is compared.
        while (!registry.objects.empty() && registry.objects.front() == object)
            object->Release();
    }
    // Containers come second, because destroying the objects has already released those held by
    // their trees. What remains is kept by other references.
    while (!registry.containers.empty()) {
        D3DMesh* container = registry.containers.front();
        while (!registry.containers.empty() && registry.containers.front() == container)
            container->Release();
    }
}

size_t D3D_LiveObjectCount()
{
    MeshLock lock;
    return mesh_registry().objects.size();
}

size_t D3D_LiveMeshCount()
{
    MeshLock lock;
    return mesh_registry().containers.size();
}
