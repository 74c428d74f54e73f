// CModel: a placed instance of an X-file mesh as the field renderer draws it. It holds one mesh
// reference, its own world matrix, clock and drawing flags, and sees the mesh's materials as field
// subsets, each with the blend kind, layer and switches of its material extension text. The mesh
// is prepared once (bounds, subsets, the renderer's per-material preparation) and shared by every
// model that loads the same file, unless it is animated or a copy is forced.
//
// Every CModel is in one program-wide list (construction order) that the scene pass walks.
// Lifetime: reference counted by hand (Release destroys at zero). The per-mesh data lives in the
// mesh's user buffer until the mesh goes; per-container subsets count their preparations.
// Threads: main thread only; skinning workers are flushed or synchronised before drawing.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/mesh/frames_kept.h"

struct D3DFrame;
struct D3DMesh;
class D3DObject;
class CModel;
struct FieldSubset;
struct SFieldMaterialExtend;

// Model flags.
enum : std::uint8_t {
    MODEL_SHOWN = 0x1,
    MODEL_ANIMATED = 0x2,
    MODEL_FOLLOW_FIELD_CLOCK = 0x4,
    MODEL_SWAP_CULL = 0x8,
};

// A subset's own per-frame hook and draw routine (non-zero: the subset was drawn).
using FieldAdvanceHook = int (*)(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset,
                                 void* user, double seconds);
using FieldDrawRoutine = int (*)(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset,
                                 void* user);
// Called around a model's layer draw: active 1 before, 0 after; non-zero before skips the model.
using FieldDrawHook = int (*)(CModel* model, int active, int blend, int layer, std::uint32_t pass_mask, void* user,
                              void* hook_data);
// The renderer's per-material preparation while a mesh loads; a negative result stops the load.
using FieldPrepareCallback = int (*)(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset,
                                     void* context);

struct FieldSubset {
    int material = 0;
    int blend = 1;
    int layer = 0;
    std::uint32_t flags = 0;
    std::vector<D3DXATTRIBUTERANGE> ranges;
    // The distinct vertices the ranges' faces name.
    std::vector<std::uint32_t> vertices;
    D3DXVECTOR3 centre{0, 0, 0};
    FieldAdvanceHook advanceHook = nullptr;
    FieldDrawRoutine drawRoutine = nullptr;
    std::unique_ptr<SFieldMaterialExtend> extension;

    FieldSubset();
    FieldSubset(FieldSubset&&) noexcept;
    FieldSubset& operator=(FieldSubset&&) noexcept;
    ~FieldSubset();
};

// Per mesh (in the mesh's user buffer).
struct MeshFieldData {
    D3DXVECTOR3 boundsMin, boundsMax, centre;
    float radius = 0.0f;
    int highestLayer[32];
};

// Per mesh container.
struct FieldContainerData {
    int prepared = 0;
    std::vector<FieldSubset> subsets;
};
// The container's field data, or null before its preparation.
FieldContainerData* GetFieldContainerData(D3DMesh* container);

// The fog as a sight test meets it: whether it is on and where it ends (a model wholly past its
// end is out of sight). SightFogOfDevice gives both as the device holds them: from the walk's
// record `held` where it knows them, the rest read from the device into it (null: both read).
struct SightFog {
    bool on = false;
    float end = 0.0f;
};
struct FieldHeldFog;
SightFog SightFogOfDevice(FieldHeldFog* held);

// The view as a sight test meets it: the application's camera (its eye and aim, the near and far
// planes), projection, viewport and back buffer size as they stand now, or null without an
// application. A walk over the models that moves none of them in between (the far-to-near
// collection) takes it once and asks each model under it; it holds until the next walk.
struct SightView;
const SightView* CurrentSightView();

// The shared drawing state the draw routines and hooks read.
struct FieldDrawState {
    int blend = 0;
    int layer = 0;
    std::uint32_t passMask = 0;
    void* user = nullptr;
    double step = 0.0;
};
FieldDrawState& field_draw_state();
constexpr int FIELD_ANY_LAYER = 2147483647;

class CModel {
public:
    CModel();
    virtual ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    void AddRef() { ++refCount; }
    void Release();

    // Loads (or shares) the mesh of path and prepares it once through prepare with context.
    HRESULT Load(const wchar_t* path, void* context, const D3DXMATRIX* matrix, int force_duplicate, DWORD options,
                 FieldPrepareCallback prepare);
    // Takes over object (its one reference) as the model's mesh and prepares it like Load.
    HRESULT Adopt(D3DObject* object, void* context, const D3DXMATRIX* matrix, FieldPrepareCallback prepare);
    // The one writer of the world matrix: the placement (local x world) and the sight answers
    // are kept for what it and the load set, so no ask compares them again.
    void SetWorldMatrix(const D3DXMATRIX& matrix);
    const D3DXMATRIX& world() const { return world_; }
    // The mesh's own matrix (times the load's), set by the load alone.
    const D3DXMATRIX& local() const { return local_; }
    void Advance(double seconds, void* user);
    // In sight: before the near plane and the far one, on the screen (with a margin of the model's
    // radius) and, with the fog on, nearer than its end. It reads the view and, only for a model
    // the planes and the screen leave in sight, the fog as they stand (the fog from the record of
    // the walk that asks, field_state().fog, where it has one). `kept`: a caller's record of the
    // view, which holds while nothing moves the camera, projection, viewport or back buffer (the
    // test takes the view as it stands into it when it is null); null: the view as it stands.
    bool IsVisible(const SightView** kept = nullptr) const;
    // Draws one blend kind and layer (FIELD_ANY_LAYER: every layer up to the highest). Its sight
    // test, made before anything else of the draw runs, is IsVisible's under `kept_view`.
    HRESULT DrawLayer(int blend, int layer, std::uint32_t pass_mask, void* user, const SightView** kept_view = nullptr);
    // Appends the matching subsets to the draw list in draw_state().user (a FieldDrawList), when
    // the model is in sight under `view` through `fog` (a walk over the models that sets neither
    // in between takes them once).
    HRESULT CollectSubsets(const SightFog& fog, const SightView* view);
    // Writes local x world into the mesh and brings the frame matrices up to date (combined
    // again only when the mesh's frames changed or were last placed elsewhere: see PlaceRoot).
    void UpdateFrames();
    MeshFieldData* fieldData() const;
    // The model's place in the order models are made in (the models' list's order): a model made
    // after it has a larger one.
    std::uint64_t madeAt() const { return madeAt_; }

    int refCount = 1;
    D3DObject* mesh = nullptr;
    double time = 0.0;
    double speed = 1.0;
    std::uint8_t flags = MODEL_SHOWN | MODEL_ANIMATED;
    FieldDrawHook drawHook = nullptr;
    void* drawHookData = nullptr;

private:
    HRESULT Prepare(void* context, const D3DXMATRIX* matrix, FieldPrepareCallback prepare);
    HRESULT DrawFrameTree(D3DFrame* frame);
    HRESULT CollectFrame(D3DFrame* frame);
    void AdvanceFrame(D3DFrame* frame);
    // Whether the advance's walk of the mesh's frames has anything to do (a skinned container to
    // queue, a subset's advance hook to call), as the mesh and its containers' field data stand.
    bool AdvanceWalks() const;
    // The sight test but for the fog, of the model whose field data is `data` (fieldData()'s answer,
    // which the caller has just asked) under `view`: false, or true with the depth of the model's
    // nearest point.
    bool InSightOfPlanesAndScreen(const MeshFieldData* data, const SightView* view, float* nearest_depth) const;
    // Makes the placement (local x world) again for a new local or world, and drops the sight
    // answers kept for the one before.
    void Place();

    D3DXMATRIX world_;
    D3DXMATRIX local_;

    // fieldData()'s last answer: whether `buffer` was one of the field's blocks when the set of
    // them had seen `changes` changes.
    struct FieldAnswer {
        const void* buffer = nullptr;
        std::uint32_t changes = 0;
        bool ours = false;
    };
    mutable FieldAnswer fieldAnswer_;
    // fieldData() itself, for this model's own walks (defined where they are).
    MeshFieldData* KeptFieldData() const;
    // Works the answer out afresh for the buffer.
    [[gnu::noinline]] void AnswerFieldData(const void* buffer) const;

    // GetFieldContainerData of a container of the mesh, through the memo below.
    FieldContainerData* ContainerData(D3DMesh* container) const;
    // ContainerData for a container the memo's next entry is not: looked for in the memo, else in
    // the field's table (the memo made again first when the table has changed since).
    [[gnu::noinline]] FieldContainerData* FindContainerData(D3DMesh* container) const;
    // The field data of the containers the model's walks met, in the order they met them (null for
    // one without), as the field's entries stood at their count of changes `changes`; `next` is
    // where the last answer's follower lies, the next container of a walk.
    struct ContainerMemo {
        std::uint32_t changes = 0;
        std::vector<std::pair<D3DMesh*, FieldContainerData*>> entries;
        std::size_t next = 0;
    };
    mutable ContainerMemo containers_;
    // AdvanceWalks's last answer: for the mesh it was found for, while the field's container
    // entries stood at their count of changes `changes` (0: none found yet).
    struct AdvanceAnswer {
        const D3DObject* mesh = nullptr;
        std::uint32_t changes = 0;
        bool walks = true;
    };
    mutable AdvanceAnswer advanceAnswer_;

    // The sight test's last answers: the placement and bounds they hold for, and for each of the
    // last few views asked (by the number the field gives a view's inputs) whether the model was
    // in sight and the depth of its nearest point. A frame's passes ask every model again and
    // again under a few views; a new placement (Place) or a change of the bounds drops them all.
    struct SightAnswers {
        struct Answer {
            std::uint64_t view = 0; // 0: none
            float nearest = 0.0f;
            bool inSight = false;
        };
        D3DXMATRIX placed; // local x world, always current
        const MeshFieldData* data = nullptr;
        D3DXVECTOR3 centre{0, 0, 0};
        float radius = 0.0f;
        Answer answers[4];
        std::uint32_t next = 0;
    };
    mutable SightAnswers sight_;
    // The combined matrices this model's placement last gave its mesh's frames (see PlaceRoot).
    D3DFramesKept framesKept_;
    std::uint64_t madeAt_;
};

// Every live model, in construction order.
const std::vector<CModel*>& field_models();
// The place the next model made will take in the order (CModel::madeAt): the models made so far
// have smaller ones.
std::uint64_t field_models_next_place();
// How many models have left the list so far: a walk over it that sees this count move has seen
// the list close up behind a model that went.
std::uint64_t field_models_gone();

// One item of a sorted draw.
struct FieldDrawItem {
    D3DXVECTOR3 position; // subset centre in view space
    CModel* model;
    D3DFrame* frame;
    D3DMesh* container;
    FieldSubset* subset;
};
struct FieldDrawList {
    D3DXMATRIX view;
    std::vector<FieldDrawItem> items;
};
// Stable order far to near (view z descending).
void SortDrawListFarToNear(FieldDrawList& list);

// Draws one subset by default: its material, texture on stage 0 and DrawSubset.
HRESULT DrawSubsetDefault(D3DMesh* container, const FieldSubset& subset);
// Sets the container's texture of a material on a stage (logged on failure).
void SetFieldTexture(DWORD stage, D3DMesh* container, int material);

// Raises table[blend] to every subset's layer in the frame subtree.
void RebuildLayerTable(D3DFrame* frame, int table[32]);
// Bounds of every container of the subtree under the device world transform.
HRESULT ComputeBoundingBoxMesh(D3DFrame* frame, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
