// X-file models: a D3DObject is one model loaded from a DirectX X file (text or binary) through
// the D3DX hierarchy loader: a tree of frames (D3DFrame) with their mesh containers (D3DMesh:
// meshes, materials, textures, an optional skin), the model-local transform, and the extras the
// game keeps in the file's user data (material names, a base transform, animation events).
// Every 3D model of the game is one: fields, effects, puppets.
//
// Lifetime: objects and containers carry plain reference counts; the holder that drops the last
// one destroys them. The mesh lock (one critical section) guards the lists of live objects and
// containers, the registry of objects by upper-cased name and every destruction. Loading,
// drawing and transform updates run on the main thread; skinned containers are skinned in
// software (graphics/mesh/skinning_pool.h), and the main thread flushes pending skinning before
// it touches a skinned container's meshes.
#pragma once
#include <windows.h>
#include <d3dx9.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/mesh/frames_kept.h"
#include "graphics/mesh/skinning_pool.h"
#include "graphics/mesh/xfile_user_data.h"

struct D3DTexture;
class D3DObject;

// A frame of the tree: the D3DX frame, a reference count (only the root's is used: the tree goes
// with it) and the combined matrix of the last transform update.
struct alignas(16) D3DFrame : D3DXFRAME {
    int32_t refcount = 1;
    D3DXMATRIX combined;

    D3DFrame();
};

// A mesh container. For a skinned container MeshData.pMesh is the drawn copy that software
// skinning rewrites from source_mesh.
struct D3DMesh : D3DXMESHCONTAINER {
    int32_t refcount = 1;
    std::wstring texture_base;  // used for textures when no owner path is given
    int alpha = 255;
    std::vector<D3DCOLOR> saved_colours;  // one a vertex, kept from the first alpha change
    std::vector<std::string> material_names;
    std::vector<D3DTexture*> textures;         // one reference or null a material
    std::vector<D3DTexture*> second_textures;  // set by the field material drawing (normal maps)
    std::vector<uint32_t> special_textures;    // 1 when the texture's file name begins with "@"
    ID3DXMesh* source_mesh = nullptr;
    // The source mesh's vertices as the skinning reads them: copied from the source mesh named in
    // source_vertices_of at the first skinning after the container was made or its source was
    // replaced or written (empty until then), so a frame's skinning locks only the drawn mesh it
    // writes.
    std::vector<BYTE> source_vertices;
    const ID3DXMesh* source_vertices_of = nullptr;
    std::vector<D3DXATTRIBUTERANGE> attributes;  // of the drawn mesh (skinned containers)
    std::vector<const D3DXMATRIX*> bone_matrices;
    // Per bone, the vertices it moves and their weights (read once from the skin information).
    std::vector<std::vector<std::pair<DWORD, float>>> influences;

    // A new container (count 1) entered in the list of live containers; null without memory.
    static D3DMesh* Create();
    // Drops one reference; the last one frees the container. Returns the count left.
    int32_t Release();

    // An independent copy (meshes and skin cloned, textures shared), the chain of following
    // containers included; null on failure.
    D3DMesh* Clone() const;
    // Per-vertex alpha of the drawn mesh (0-255, clamped); adds a colour element when missing.
    HRESULT SetAlpha(int level);
    // Sets up the materials from D3DX materials, loading textures beside base_path (or
    // texture_base when it is null).
    HRESULT SetupMaterials(const wchar_t* base_path, const D3DXMATERIAL* source, DWORD count);
    // Skins source_mesh into the drawn mesh with the bone matrices (buffer kept by the caller).
    HRESULT UpdateSkinning(SkinningMatrices* buffer);
    // To be called after writing into source_mesh's vertices (with the skinning flushed): the next
    // skinning reads them again.
    void SourceVerticesChanged();
    // Reads the bone influences of the skin information again.
    HRESULT ReadInfluences();
    // Reads the drawn mesh's attribute table again.
    HRESULT ReadAttributeTable();

    // World transform for the container: identity when skinned, else the frame's combined
    // matrix; also the application object's cached world matrix.
    static HRESULT SetWorldTransform(D3DMesh* container, D3DFrame* frame);
    // Draws the containers of one frame (skinning them first through owner).
    static HRESULT Draw(D3DObject* owner, D3DFrame* frame);

private:
    D3DMesh() : D3DXMESHCONTAINER{} {}
    ~D3DMesh();
};

// Flags of D3DObject::flags.
constexpr uint32_t kObjectLocalDirty = 0x1;
constexpr uint32_t kObjectAdvancePending = 0x2;
constexpr uint32_t kObjectFramesDirty = 0x4;
constexpr uint32_t kObjectEventsConverted = 0x1000000;
constexpr uint32_t kObjectPlayModeMask = 0xF0000000;  // 0 loop, 1 play once and hold
constexpr int kObjectPlayModeShift = 28;

class MeshAnimController;

// What an event callback receives for an event key: the event's kind and value (kind 0 is a
// sound; the game gives other kinds their meaning). Null for the end key of an animation.
struct MeshEventData {
    uint32_t kind;
    uint32_t value;
};

class alignas(16) D3DObject final : public SkinningOwner {
public:
    using EventCallback = void (*)(D3DObject* object, const char* animation, const MeshEventData* data, void* user);
    using ReleaseCallback = void (*)(D3DObject* object, void* user);
    using MeshCallback = int (*)(D3DObject* object, D3DFrame* frame, D3DMesh* container, void* parameter);

    int32_t refcount = 1;
    uint32_t flags = kObjectAdvancePending | kObjectFramesDirty;
    std::wstring name;
    std::wstring key;   // upper-cased name; empty while not registered
    std::wstring path;  // where it was loaded from
    double time = 0;    // accumulated animation time, seconds
    int current_track = 0;
    uint32_t track_enabled[2] = {0, 0};
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 scale{1, 1, 1};
    D3DXVECTOR3 rotation{0, 0, 0};  // radians
    int animation = -1;             // current animation set, -1 none
    double period = 0;              // of the current animation, seconds
    D3DFrame* root = nullptr;
    D3DXMATRIX base;            // from the file's base transform
    D3DXMATRIX root_transform;  // model-local transform of the last update
    D3DXMATRIX combined_root;   // the root transform the frames' combined matrices were made from
    // Names the frames' own matrices as they stand: a new number (never given twice) whenever
    // the frames are combined after a change was marked (an animation's advance, the local or
    // frames flags), so a placer's kept matrices (D3DFramesKept) of the same number still hold.
    uint64_t frames_state;
    std::shared_ptr<void> user_buffer;  // attached by users; goes with the object
    ReleaseCallback release_callback = nullptr;
    void* release_user = nullptr;

    D3DObject();
    D3DObject(const D3DObject&) = delete;
    D3DObject& operator=(const D3DObject&) = delete;

    void AddRef() { ++refcount; }
    // Drops one reference; the last one destroys the object. Returns the count left.
    int32_t Release();

    // Loads an X file into this fresh object (D3DXMESH options).
    HRESULT Load(const wchar_t* file, DWORD options);
    // Replaces the name and moves the registry entry; E_OUTOFMEMORY when left without a name.
    HRESULT SetName(const wchar_t* new_name);
    // A new object (count 1) copying this one, registered under the same name; null on failure.
    D3DObject* Duplicate();
    // Advances the animation and recomputes the frame matrices as needed.
    void UpdateTransform(double elapsed);
    // Sets root_transform to placement and brings the frame matrices up to date, as marking the
    // frames and a zero-length update would; the frames are combined again only when a flag is
    // set or they were last combined from another root (a mesh that several models place in turn).
    // With `kept`, the placer's own record: a placement it kept for the frames as they stand is
    // taken back from it rather than combined again, and a combine from the placement is kept.
    void PlaceRoot(const D3DXMATRIX& placement, D3DFramesKept* kept = nullptr);
    // Draws the whole tree through the fixed-function pipeline.
    HRESULT Render();
    // Marks the local transform for the next update (after changing position, scale, rotation).
    void TouchTransform() { flags |= kObjectLocalDirty; }

    int PlayMode() const { return static_cast<int>(flags >> kObjectPlayModeShift); }
    void SetPlayMode(int mode)
    {
        flags = (flags & ~kObjectPlayModeMask) | (static_cast<uint32_t>(mode) << kObjectPlayModeShift);
    }

    // Walks the subtree (the frame's containers, its siblings, its children) calling callback
    // for every container; 0 as soon as a callback answers 0, else 1.
    static int ForEachMeshContainer(D3DFrame* frame, MeshCallback callback, void* parameter, D3DObject* object);
    int ForEachMeshContainer(MeshCallback callback, void* parameter)
    {
        return ForEachMeshContainer(root, callback, parameter, this);
    }
    // First frame of the subtree whose name ends with suffix (ignoring case); null when none.
    static D3DFrame* FindFrame(D3DFrame* frame, const char* suffix);

    // SkinningOwner
    void SkinningAddRef() override { AddRef(); }
    void SkinningRelease() override { Release(); }
    HRESULT Skin(void* container, SkinningMatrices* buffer) override;

    // Animation: two tracks cross-fading between the animation sets of the file.
    bool HasAnimation() const;
    MeshAnimController* controller() const;
    int GetNumAnimations() const;
    // Plays set `index` on the free track, cross-fading from the current one over `blend`
    // seconds (at once when nothing played yet; at most the new set's period).
    HRESULT SetAnimation(int index, double blend);
    // Index of the set of that name (letter case ignored), -1 when none.
    int FindAnimation(const char* set_name);
    // Stops the current track.
    void ResetAnimation();
    // Period in seconds of set `index`, or of the current animation for a negative index; -1.0
    // when the set cannot be read.
    double GetAnimationPeriod(int index) const;
    // Moves the animation on in steps of at most 1/30 s, so that no event key is skipped.
    void AdvanceTime(double seconds);
    // Records the events of one animation set (loading its sounds); an existing list of that
    // name is kept.
    HRESULT SetEvents(const char* set_name, const XAnimationEvents& list);
    // Turns every set's events into callback keys, with an end key 1/30 s before its end.
    HRESULT AssignEvent();
    // Called by the controller for each key passed.
    HRESULT HandleCallback(UINT track, void* data);
    void SetEventCallback(EventCallback callback, void* user);

    // The extras of the file's user data, read before the hierarchy is loaded.
    const XFileUserData& user_data() const { return user_data_; }

private:
    friend class ObjectHierarchy;
    ~D3DObject();
    HRESULT SetupBoneMatrices();
    void ApplyUserData();
    // Animation state (d3d_object_anim.cpp).
    struct Animation;
    HRESULT LoadAnimation(const void* data, size_t size);
    HRESULT DuplicateAnimation(D3DObject* copy) const;
    void DestroyAnimation();
    void AssignKeys();
    Animation* anim_ = nullptr;

    XFileUserData user_data_;
    size_t containers_made_ = 0;  // during a load: containers created so far
};

// Creates and loads an object; when it has animation, assigns its events. The object (count 1)
// or null, with the HRESULT in *result when given.
D3DObject* D3D_LoadObject(const wchar_t* path, DWORD options, HRESULT* result = nullptr);
// The first object registered under the upper-cased name, or null. No reference is taken.
D3DObject* D3D_FindObject(const wchar_t* name);
// Stops the skinning workers and destroys every object and container still alive.
void D3D_ReleaseObjects();
// Live objects and containers (tests and reports).
size_t D3D_LiveObjectCount();
size_t D3D_LiveMeshCount();
// Every drawer of a mesh subset counts it; the frame loop takes the count once a presented frame.
void D3D_CountMeshDraw();
// The mesh subsets drawn since the last call.
unsigned D3D_TakeMeshDrawCount();

// Mesh callbacks: parameter = a 32-bit alpha level (intptr_t).
int SetAlphaCallback(D3DObject* object, D3DFrame* frame, D3DMesh* container, void* parameter);
// parameter = a MaterialSearch: for the first material named like name (ignoring case), stores
// its index and appends the container. Always continues.
struct MaterialSearch {
    std::string name;
    int index = -1;
    std::vector<D3DMesh*> containers;
};
int CollectMeshesWithMaterial(D3DObject* object, D3DFrame* frame, D3DMesh* container, void* parameter);

// Byte offset of the first element of the mesh's declaration with that usage and index, or -1.
int FindVertexElementOffset(ID3DXMesh* mesh, BYTE usage, BYTE usage_index);
// Appends element (its offset set to the declaration's vertex size) unless one of its usage and
// usage index is there; the declaration must have room for one more element.
int AppendVertexElement(D3DVERTEXELEMENT9* declaration, const D3DVERTEXELEMENT9& element);

// Whether meshes are cloned with declarations (the shader path). The shell installs its own
// answer (the "ShaderEnable" setting with the device's pixel shader version); without one the
// device's pixel shader version alone decides.
using ShaderPathQuery = bool (*)();
void D3D_SetMeshShaderPathQuery(ShaderPathQuery query);
bool D3D_MeshShaderPath();
