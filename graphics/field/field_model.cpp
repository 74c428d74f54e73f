// The field model: loading and sharing meshes, per-container subsets, advance, visibility,
// layer draws and draw-list collection.
#include "graphics/field/field_model.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_state.h"
#include "graphics/field/geometry.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

FieldSubset::FieldSubset() = default;
FieldSubset::FieldSubset(FieldSubset&&) noexcept = default;
FieldSubset& FieldSubset::operator=(FieldSubset&&) noexcept = default;
FieldSubset::~FieldSubset() = default;

namespace {

std::vector<CModel*>& model_list()
{
    static std::vector<CModel*> list;
    return list;
}

// The place the next model takes in the order they are made in, and the count of models gone.
std::uint64_t next_model_place = 1;
std::uint64_t models_gone = 0;

std::unordered_map<D3DMesh*, FieldContainerData>& container_data()
{
    static std::unordered_map<D3DMesh*, FieldContainerData> data;
    return data;
}

// A count of the entries made and taken out of container_data(): a model's memo of its
// containers' entries holds while it is the count the memo was made at (an entry stays where it is
// while others come and go, and a container freed and another made at its address go through
// both). So does a model's answer of whether its advance walks its mesh's frames: a subset's
// advance hook, switches and faces are given by the preparation that makes its entry.
std::uint32_t container_data_changes = 1;

// The advance walks every subset with all of its switches let through.
constexpr std::uint32_t kAdvancePassMask = 0xFFFFFFFFu;

// Whether the advance's walk calls the subset's advance hook under the pass mask.
bool AdvancesSubset(const FieldSubset& subset, std::uint32_t pass_mask)
{
    return !subset.ranges.empty() && subset.advanceHook != nullptr && (subset.flags & pass_mask) != 0;
}

// Whether the advance's walk of the subtree has anything to do: a skinned container to queue, or
// a subset whose hook it calls.
bool AdvanceFindsWork(D3DFrame* frame)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            if (c->pSkinInfo != nullptr)
                return true;
            auto it = container_data().find(c);
            if (it != container_data().end())
                for (const FieldSubset& subset : it->second.subsets)
                    if (AdvancesSubset(subset, kAdvancePassMask))
                        return true;
        }
        if (AdvanceFindsWork(static_cast<D3DFrame*>(frame->pFrameFirstChild)))
            return true;
    }
    return false;
}

// MeshFieldData blocks we attached (a mesh's user buffer may hold someone else's data), and a
// count of the changes to that set: a model's answer of whether its mesh's buffer is one of them
// holds while the buffer and the count are the ones it was worked out for.
// The count stands apart from the set, so that an answer that holds is known without reaching
// the set.
std::unordered_set<const void*>& field_blocks()
{
    static std::unordered_set<const void*> blocks;
    return blocks;
}

std::uint32_t field_block_changes = 0;

void AddFieldBlock(const void* block)
{
    field_blocks().insert(block);
    ++field_block_changes;
    FieldLayersChanged();
}

void DropFieldBlock(const void* block)
{
    field_blocks().erase(block);
    ++field_block_changes;
    FieldLayersChanged();
}

void FlushSkinning()
{
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    else
        D3D_SyncSkinningQueue();
}

// The distinct vertices the faces of the ranges name.
std::vector<std::uint32_t> RangeVertices(ID3DXMesh* mesh, const std::vector<D3DXATTRIBUTERANGE>& ranges)
{
    std::vector<std::uint32_t> out;
    if (mesh == nullptr || ranges.empty())
        return out;
    const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    void* data = nullptr;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data)) || data == nullptr)
        return out;
    const DWORD faces = mesh->GetNumFaces();
    const DWORD vertices = mesh->GetNumVertices();
    std::vector<bool> seen(vertices, false);
    for (const D3DXATTRIBUTERANGE& range : ranges) {
        const DWORD end = std::min<DWORD>(faces, range.FaceStart + range.FaceCount);
        for (DWORD f = range.FaceStart; f < end; ++f)
            for (DWORD k = 0; k < 3; ++k) {
                const std::uint32_t v = wide ? static_cast<const std::uint32_t*>(data)[f * 3 + k]
                                             : static_cast<const std::uint16_t*>(data)[f * 3 + k];
                if (v < vertices && !seen[v]) {
                    seen[v] = true;
                    out.push_back(v);
                }
            }
    }
    mesh->UnlockIndexBuffer();
    return out;
}

struct PrepareWalk {
    CModel* model;
    MeshFieldData* data;
    FieldPrepareCallback prepare;
    void* context;
};

HRESULT PrepareFrame(PrepareWalk& walk, D3DFrame* frame)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            auto [entry, made] = container_data().try_emplace(c);
            if (made)
                ++container_data_changes;
            FieldContainerData& data = entry->second;
            if (data.prepared++ >= 1)
                continue;
            ID3DXMesh* mesh = c->MeshData.pMesh;
            if (mesh == nullptr)
                continue;
            DWORD entries = 0;
            mesh->GetAttributeTable(nullptr, &entries);
            std::vector<D3DXATTRIBUTERANGE> table(entries);
            if (entries != 0)
                mesh->GetAttributeTable(table.data(), &entries);
            data.subsets.resize(c->NumMaterials);
            if (D3DMesh::SetWorldTransform(c, frame) == S_OK && c->pSkinInfo != nullptr)
                D3D_SkinNow(walk.model->mesh, c);
            D3DApplication* app = D3D_GetApplication();
            D3DXMATRIX world;
            if (app != nullptr)
                world = app->world;
            else
                D3DXMatrixIdentity(&world);
            D3DXVECTOR3 lo, hi;
            if (SUCCEEDED(ComputeMeshBounds(mesh, &lo, &hi, &world))) {
                D3DXVec3Minimize(&walk.data->boundsMin, &walk.data->boundsMin, &lo);
                D3DXVec3Maximize(&walk.data->boundsMax, &walk.data->boundsMax, &hi);
            }
            for (DWORD i = 0; i < c->NumMaterials; ++i) {
                FieldSubset& subset = data.subsets[i];
                subset.material = static_cast<int>(i);
                for (const D3DXATTRIBUTERANGE& range : table)
                    if (range.AttribId == i && range.FaceCount != 0)
                        subset.ranges.push_back(range);
                if (subset.ranges.empty())
                    continue;
                // An earlier subset's preparation may have given the container a grown copy of
                // its mesh (and released the one read above): always read the current one.
                mesh = c->MeshData.pMesh;
                subset.vertices = RangeVertices(mesh, subset.ranges);
                subset.centre = {0, 0, 0};
                D3DXVECTOR3 smin, smax;
                if (!subset.vertices.empty() && SUCCEEDED(ComputeSubsetBounds(mesh, subset.vertices, &smin, &smax)))
                    subset.centre = (smin + smax) * 0.5f;
                if (walk.prepare != nullptr) {
                    const int result = walk.prepare(walk.model, frame, c, &subset, walk.context);
                    if (result < 0)
                        return static_cast<HRESULT>(result);
                }
            }
            for (const FieldSubset& subset : data.subsets)
                walk.data->highestLayer[subset.blend & 31] =
                    std::max(walk.data->highestLayer[subset.blend & 31], subset.layer);
        }
        const HRESULT hr = PrepareFrame(walk, static_cast<D3DFrame*>(frame->pFrameFirstChild));
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

void ReleaseFieldSubsets(D3DFrame* frame)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            auto& all = container_data();
            auto it = all.find(c);
            if (it != all.end() && --it->second.prepared <= 0) {
                all.erase(it);
                ++container_data_changes;
            }
        }
        ReleaseFieldSubsets(static_cast<D3DFrame*>(frame->pFrameFirstChild));
    }
}

void ReleaseMeshFieldData(D3DObject* object, void*)
{
    ReleaseFieldSubsets(object->root);
    DropFieldBlock(object->user_buffer.get());
    object->user_buffer.reset();
    object->release_callback = nullptr;
}

struct ScreenPoint {
    float x, y;
};

ScreenPoint ProjectToViewport(const D3DXVECTOR3& p, const D3DXMATRIX& projection, const D3DVIEWPORT9& vp)
{
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &p, &projection);
    return {static_cast<float>(vp.X) + (1.0f + clip.x) * static_cast<float>(vp.Width) * 0.5f,
            static_cast<float>(vp.Y) + (1.0f - clip.y) * static_cast<float>(vp.Height) * 0.5f};
}

// Reads D3DRS_CULLMODE and swaps clockwise and counter-clockwise; the destructor restores it.
class CullSwap {
public:
    explicit CullSwap(bool active)
    {
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        if (!active || device == nullptr || FAILED(device->GetRenderState(D3DRS_CULLMODE, &saved_)))
            return;
        device_ = device;
        DWORD swapped = saved_;
        if (saved_ == D3DCULL_CW)
            swapped = D3DCULL_CCW;
        else if (saved_ == D3DCULL_CCW)
            swapped = D3DCULL_CW;
        device_->SetRenderState(D3DRS_CULLMODE, swapped);
    }
    ~CullSwap()
    {
        if (device_ != nullptr)
            device_->SetRenderState(D3DRS_CULLMODE, saved_);
    }
    CullSwap(const CullSwap&) = delete;
    CullSwap& operator=(const CullSwap&) = delete;

private:
    IDirect3DDevice9Ex* device_ = nullptr;
    DWORD saved_ = 0;
};

} // namespace

FieldContainerData* GetFieldContainerData(D3DMesh* container)
{
    auto& all = container_data();
    auto it = all.find(container);
    return it == all.end() ? nullptr : &it->second;
}

FieldContainerData* CModel::ContainerData(D3DMesh* container) const
{
    // The walks meet the containers in the tree's order, each walk from the first: the memo's
    // next entry, or its first once a walk has met them all, is most often the one asked.
    ContainerMemo& memo = containers_;
    const std::size_t i = memo.next < memo.entries.size() ? memo.next : 0;
    if (memo.changes == container_data_changes && i < memo.entries.size() && memo.entries[i].first == container) {
        memo.next = i + 1;
        return memo.entries[i].second;
    }
    return FindContainerData(container);
}

FieldContainerData* CModel::FindContainerData(D3DMesh* container) const
{
    ContainerMemo& memo = containers_;
    if (memo.changes != container_data_changes) {
        memo.changes = container_data_changes;
        memo.entries.clear();
        memo.next = 0;
    }
    std::size_t i = 0;
    for (; i < memo.entries.size() && memo.entries[i].first != container; ++i) {
    }
    if (i == memo.entries.size())
        memo.entries.emplace_back(container, GetFieldContainerData(container));
    memo.next = i + 1;
    return memo.entries[i].second;
}

FieldDrawState& field_draw_state()
{
    static FieldDrawState state;
    return state;
}

const std::vector<CModel*>& field_models()
{
    return model_list();
}

std::uint64_t field_models_next_place()
{
    return next_model_place;
}

std::uint64_t field_models_gone()
{
    return models_gone;
}

CModel::CModel() : madeAt_(next_model_place++)
{
    D3DXMatrixIdentity(&world_);
    D3DXMatrixIdentity(&local_);
    Place();
    model_list().push_back(this);
    FieldLayersChanged();
}

CModel::~CModel()
{
    if (mesh != nullptr) {
        if (mesh->refcount == 1 && mesh->release_callback == nullptr && fieldData() != nullptr) {
            ReleaseFieldSubsets(mesh->root);
            DropFieldBlock(mesh->user_buffer.get());
            mesh->user_buffer.reset();
        }
        mesh->Release();
        mesh = nullptr;
    }
    auto& list = model_list();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ++models_gone;
    FieldLayersChanged();
    UpdateFieldLayers();
}

void CModel::Release()
{
    if (--refCount <= 0)
        delete this;
}

inline MeshFieldData* CModel::KeptFieldData() const
{
    // The passes ask every model several times a frame, and the set changes only as meshes are
    // prepared and let go: the answer is kept with the buffer and the set's change count it was
    // found for, and the draws and collections of this file take a kept one without a call.
    const void* buffer = mesh != nullptr ? mesh->user_buffer.get() : nullptr;
    if (buffer == nullptr)
        return nullptr;
    if (buffer != fieldAnswer_.buffer || field_block_changes != fieldAnswer_.changes)
        AnswerFieldData(buffer);
    return fieldAnswer_.ours ? static_cast<MeshFieldData*>(mesh->user_buffer.get()) : nullptr;
}

void CModel::AnswerFieldData(const void* buffer) const
{
    fieldAnswer_.buffer = buffer;
    fieldAnswer_.changes = field_block_changes;
    fieldAnswer_.ours = field_blocks().count(buffer) != 0;
}

MeshFieldData* CModel::fieldData() const
{
    return KeptFieldData();
}

HRESULT CModel::Load(const wchar_t* path, void* context, const D3DXMATRIX* matrix, int force_duplicate,
                     DWORD options, FieldPrepareCallback prepare)
{
    FieldLayersChanged();
    if (mesh != nullptr) {
        mesh->Release();
        mesh = nullptr;
    }
    if (path == nullptr)
        return E_INVALIDARG;
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    if (D3DObject* found = D3D_FindObject(PathFindFileNameW(path))) {
        if (force_duplicate != 0 || found->HasAnimation()) {
            mesh = found->Duplicate();
            if (mesh == nullptr)
                return E_FAIL;
            mesh->SetEventCallback(nullptr, nullptr);
        } else {
            found->AddRef();
            mesh = found;
        }
    } else {
        HRESULT hr = S_OK;
        mesh = D3D_LoadObject(path, options, &hr);
        if (mesh == nullptr)
            return FAILED(hr) ? hr : E_FAIL;
    }
    return Prepare(context, matrix, prepare);
}

HRESULT CModel::Adopt(D3DObject* object, void* context, const D3DXMATRIX* matrix, FieldPrepareCallback prepare)
{
    FieldLayersChanged();
    if (mesh != nullptr)
        mesh->Release();
    mesh = object;
    if (mesh == nullptr)
        return E_INVALIDARG;
    return Prepare(context, matrix, prepare);
}

HRESULT CModel::Prepare(void* context, const D3DXMATRIX* matrix, FieldPrepareCallback prepare)
{
    local_ = mesh->base;
    if (matrix != nullptr)
        local_ = local_ * *matrix;
    Place();
    if (fieldData() != nullptr)
        return S_OK;

    mesh->UpdateTransform(0.0);
    D3DXMatrixIdentity(&mesh->root_transform);
    mesh->flags |= kObjectFramesDirty;
    mesh->UpdateTransform(0.0);
    auto block = std::make_shared<MeshFieldData>();
    block->boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    block->boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    std::fill(std::begin(block->highestLayer), std::end(block->highestLayer), -1);
    mesh->user_buffer = block;
    AddFieldBlock(block.get());
    FieldDrawState& draw = field_draw_state();
    draw.user = context;
    PrepareWalk walk{this, block.get(), prepare, context};
    const HRESULT hr = PrepareFrame(walk, mesh->root);
    // The preparation gave the subsets their kinds and layers (and may itself have built the
    // table, for a model it made).
    FieldLayersChanged();
    UpdateFieldLayers();
    if (block->boundsMin.x <= block->boundsMax.x) {
        block->centre = (block->boundsMin + block->boundsMax) * 0.5f;
        const D3DXVECTOR3 span = block->boundsMax - block->boundsMin;
        block->radius = 0.5f * D3DXVec3Length(&span);
    } else {
        block->centre = {0, 0, 0};
        block->radius = 0.0f;
    }
    mesh->release_callback = ReleaseMeshFieldData;
    mesh->release_user = nullptr;
    return hr;
}

void CModel::UpdateFrames()
{
    if (mesh == nullptr)
        return;
    mesh->PlaceRoot(sight_.placed, &framesKept_);
}

void CModel::AdvanceFrame(D3DFrame* frame)
{
    FieldDrawState& draw = field_draw_state();
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            if (c->pSkinInfo != nullptr)
                D3D_QueueSkinning(mesh, c);
            FieldContainerData* data = ContainerData(c);
            if (data == nullptr)
                continue;
            bool placed = false;
            for (FieldSubset& subset : data->subsets) {
                if (!AdvancesSubset(subset, draw.passMask))
                    continue;
                if (!placed) {
                    D3DMesh::SetWorldTransform(c, frame);
                    placed = true;
                }
                subset.advanceHook(this, frame, c, &subset, draw.user, draw.step);
            }
        }
        AdvanceFrame(static_cast<D3DFrame*>(frame->pFrameFirstChild));
    }
}

void CModel::Advance(double seconds, void* user)
{
    if (mesh == nullptr)
        return;
    double step = seconds;
    if (flags & MODEL_FOLLOW_FIELD_CLOCK) {
        const double clock = FieldClock();
        step = std::max(0.0, clock - time);
        time = clock;
    } else {
        time += seconds * speed;
    }
    mesh->UpdateTransform(step);
    mesh->PlaceRoot(sight_.placed, &framesKept_);
    FieldDrawState& draw = field_draw_state();
    draw.user = user;
    draw.passMask = kAdvancePassMask;
    draw.step = step * speed;
    // Most of a field's models are scenery with neither a skin nor a hook: their walk would meet
    // nothing to do in every frame of their lives.
    if (AdvanceWalks())
        AdvanceFrame(mesh->root);
}

bool CModel::AdvanceWalks() const
{
    if (advanceAnswer_.mesh != mesh || advanceAnswer_.changes != container_data_changes) {
        advanceAnswer_.mesh = mesh;
        advanceAnswer_.changes = container_data_changes;
        advanceAnswer_.walks = mesh != nullptr && AdvanceFindsWork(mesh->root);
    }
    return advanceAnswer_.walks;
}

SightFog SightFogOfDevice(FieldHeldFog* held)
{
    SightFog fog;
    DWORD on = FALSE, end_bits = 0;
    if (HeldFogState(held, D3DRS_FOGENABLE, &on) && on && HeldFogState(held, D3DRS_FOGEND, &end_bits)) {
        fog.on = true;
        std::memcpy(&fog.end, &end_bits, sizeof fog.end);
    }
    return fog;
}

namespace {

// The bits in which pairs of objects differ, gathered sixteen bytes at a time (floats compared as
// bits: a test whose inputs are the same bits gives the same answer). The sight answers are kept
// for the same bits of some 250 bytes of inputs, compared at every ask, so a pair adds its
// differences without a branch and the whole is tested once.
class BitsDiff {
public:
    template <class T> BitsDiff& Add(const T& a, const T& b)
    {
        static_assert(sizeof(T) % 4 == 0);
        const auto* x = reinterpret_cast<const unsigned char*>(&a);
        const auto* y = reinterpret_cast<const unsigned char*>(&b);
        std::size_t i = 0;
#pragma GCC unroll 8
        for (; i + 16 <= sizeof(T); i += 16)
            wide_ = _mm_or_si128(wide_, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)),
                                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i))));
        if (i + 8 <= sizeof(T)) {
            std::uint64_t u, v;
            std::memcpy(&u, x + i, 8);
            std::memcpy(&v, y + i, 8);
            narrow_ |= u ^ v;
            i += 8;
        }
        if (i < sizeof(T)) {
            std::uint32_t u, v;
            std::memcpy(&u, x + i, 4);
            std::memcpy(&v, y + i, 4);
            narrow_ |= u ^ v;
        }
        return *this;
    }
    bool None() const
    {
        return narrow_ == 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(wide_, _mm_setzero_si128())) == 0xFFFF;
    }

private:
    __m128i wide_ = _mm_setzero_si128();
    std::uint64_t narrow_ = 0;
};

} // namespace

// A view as the sight test meets it: the camera, the projection, the viewport and the back
// buffer's size, with the screen margin's scale from the view direction's slope, and the number
// that names these inputs (never given twice).
struct SightView {
    std::uint64_t id = 0;
    D3DXMATRIX view, projection;
    D3DVIEWPORT9 viewport{};
    D3DXVECTOR3 eye{0, 0, 0}, at{0, 0, 0};
    float z_near = 0.0f, z_far = 0.0f;
    UINT width = 0, height = 0;
    float slope_scale = 0.0f;

    bool Holds(const D3DApplication& app) const
    {
        return id != 0 && width == app.present_params.BackBufferWidth &&
               height == app.present_params.BackBufferHeight &&
               BitsDiff()
                   .Add(view, app.view)
                   .Add(projection, app.projection)
                   .Add(eye, app.eye)
                   .Add(at, app.at)
                   .Add(z_near, app.z_near)
                   .Add(z_far, app.z_far)
                   .Add(viewport, app.viewport)
                   .None();
    }
};

namespace {

// The last views the sight tests met: a frame's passes draw under a few (the camera's, the
// shadow's light), and go back and forth between them.
struct SightViews {
    SightView views[8];
    unsigned last = 0, next = 0;
    std::uint64_t made = 0;
};

SightViews& sight_views()
{
    static SightViews views;
    return views;
}

// The view the application's camera, projection and screen stand at now.
const SightView& SightViewOf(const D3DApplication& app)
{
    SightViews& all = sight_views();
    if (all.views[all.last].Holds(app))
        return all.views[all.last];
    for (unsigned i = 0; i < std::size(all.views); ++i)
        if (all.views[i].Holds(app)) {
            all.last = i;
            return all.views[i];
        }
    all.last = all.next;
    all.next = (all.next + 1) % std::size(all.views);
    SightView& v = all.views[all.last];
    v.id = ++all.made;
    v.view = app.view;
    v.projection = app.projection;
    v.viewport = app.viewport;
    v.eye = app.eye;
    v.at = app.at;
    v.z_near = app.z_near;
    v.z_far = app.z_far;
    v.width = app.present_params.BackBufferWidth;
    v.height = app.present_params.BackBufferHeight;
    D3DXVECTOR3 direction = app.at - app.eye;
    D3DXVec3Normalize(&direction, &direction);
    v.slope_scale = std::fabs(direction.y) * 0.5f + 1.0f;
    return v;
}

// The sight test but for the fog, worked out for a model placed by `placed` (its own placement
// times its world): before the near plane and the far one and on the screen, with a margin of
// the bounds' radius scaled by the view's slope; the nearest point's depth when in sight.
bool MeasureSight(const SightView& v, const D3DXMATRIX& placed, const MeshFieldData& data, float* nearest_depth)
{
    const D3DXMATRIX m = placed * v.view;
    D3DXVECTOR3 c;
    D3DXVec3TransformCoord(&c, &data.centre, &m);
    const float r = data.radius;
    const float z_near = v.z_near, z_far = v.z_far;
    if (z_near > c.z + r || c.z - r > z_far)
        return false;
    const float k = v.slope_scale;
    const float d = std::clamp(c.z - r, z_near, z_far);
    const ScreenPoint s = ProjectToViewport(D3DXVECTOR3(r * k, -r * k, d), v.projection, v.viewport);
    const ScreenPoint q =
        ProjectToViewport(D3DXVECTOR3(c.x, c.y, std::clamp(c.z, z_near, z_far)), v.projection, v.viewport);
    const float w = static_cast<float>(v.width);
    const float h = static_cast<float>(v.height);
    if (!(-s.x < q.x && q.x < w + s.x && -s.y < q.y && q.y < h + s.y))
        return false;
    *nearest_depth = c.z - r;
    return true;
}

// Whether the fog hides a model in sight of the planes and the screen, its nearest point at
// `nearest_depth`: with the fog on, wholly past its end.
bool BeyondFog(const SightFog& fog, float nearest_depth)
{
    return fog.on && nearest_depth > fog.end;
}

} // namespace

const SightView* CurrentSightView()
{
    D3DApplication* app = D3D_GetApplication();
    return app != nullptr ? &SightViewOf(*app) : nullptr;
}

void CModel::Place()
{
    sight_.placed = local() * world();
    for (SightAnswers::Answer& answer : sight_.answers)
        answer.view = 0;
}

void CModel::SetWorldMatrix(const D3DXMATRIX& matrix)
{
    // The accessories set their models' matrices every frame, most often to the one they hold:
    // the same bits keep the placement and the sight answers made for it.
    if (!BitsDiff().Add(world_, matrix).None()) {
        world_ = matrix;
        Place();
    }
    if (mesh == nullptr)
        return;
    mesh->root_transform = sight_.placed;
    mesh->flags |= kObjectFramesDirty;
}

bool CModel::InSightOfPlanesAndScreen(const MeshFieldData* data, const SightView* view, float* nearest_depth) const
{
    if (data == nullptr || view == nullptr)
        return false;
    SightAnswers& kept = sight_;
    if (kept.data != data || !BitsDiff().Add(kept.centre, data->centre).Add(kept.radius, data->radius).None()) {
        kept.data = data;
        kept.centre = data->centre;
        kept.radius = data->radius;
        for (SightAnswers::Answer& answer : kept.answers)
            answer.view = 0;
    }
    for (const SightAnswers::Answer& answer : kept.answers)
        if (answer.view == view->id) {
            if (answer.inSight)
                *nearest_depth = answer.nearest;
            return answer.inSight;
        }
    SightAnswers::Answer& answer = kept.answers[kept.next];
    kept.next = (kept.next + 1) % std::size(kept.answers);
    answer.view = view->id;
    answer.inSight = MeasureSight(*view, kept.placed, *data, &answer.nearest);
    if (answer.inSight)
        *nearest_depth = answer.nearest;
    return answer.inSight;
}

bool CModel::IsVisible(const SightView** kept) const
{
    // The fog is the device's state at the test (a pass may draw with it off). It is asked last,
    // for a model the planes and the screen leave in sight: a layer draw tests every model once
    // for each blend kind and layer it draws, and a third of those tests find it off the screen.
    // The layer draw's record holds it from test to test while nothing else can set it, and so
    // the view.
    const MeshFieldData* data = KeptFieldData();
    if (data == nullptr)
        return false;
    const SightView* view = nullptr;
    if (kept == nullptr)
        view = CurrentSightView();
    else if ((view = *kept) == nullptr)
        view = *kept = CurrentSightView();
    float nearest = 0.0f;
    return InSightOfPlanesAndScreen(data, view, &nearest) && !BeyondFog(SightFogOfDevice(field_state().fog), nearest);
}

void SetFieldTexture(DWORD stage, D3DMesh* container, int material)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr)
        return;
    D3DTexture* texture = nullptr;
    if (container != nullptr && material >= 0 && static_cast<std::size_t>(material) < container->textures.size())
        texture = container->textures[static_cast<std::size_t>(material)];
    IDirect3DBaseTexture9* base = texture != nullptr ? texture->texture.get() : nullptr;
    const HRESULT hr = device->SetTexture(stage, base);
    if (FAILED(hr))
        debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
}

HRESULT DrawSubsetDefault(D3DMesh* container, const FieldSubset& subset)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr || container->MeshData.pMesh == nullptr)
        return E_FAIL;
    if (container->pMaterials != nullptr && static_cast<DWORD>(subset.material) < container->NumMaterials)
        device->SetMaterial(&container->pMaterials[subset.material].MatD3D);
    SetFieldTexture(0, container, subset.material);
    D3D_CountMeshDraw();
    return container->MeshData.pMesh->DrawSubset(static_cast<DWORD>(subset.material));
}

HRESULT CModel::DrawFrameTree(D3DFrame* frame)
{
    const FieldDrawState& draw = field_draw_state();
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            FieldContainerData* data = ContainerData(c);
            if (data == nullptr)
                continue;
            bool placed = false;
            for (FieldSubset& subset : data->subsets) {
                if (subset.ranges.empty() || (subset.flags & draw.passMask) == 0 || subset.layer != draw.layer ||
                    subset.blend != draw.blend)
                    continue;
                if (!placed) {
                    const HRESULT hr = D3DMesh::SetWorldTransform(c, frame);
                    if (FAILED(hr))
                        return hr;
                    placed = true;
                }
                if (subset.drawRoutine != nullptr && subset.drawRoutine(this, frame, c, &subset, draw.user) != 0)
                    continue;
                const HRESULT hr = DrawSubsetDefault(c, subset);
                if (FAILED(hr))
                    return hr;
            }
        }
        const HRESULT hr = DrawFrameTree(static_cast<D3DFrame*>(frame->pFrameFirstChild));
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

namespace {

// True when the model's field data says it has no subset of blend kind `blend` at `layer` or
// above (FIELD_ANY_LAYER: at any layer): a pass of that kind and layer draws or collects nothing
// of it. The passes ask every shown model for every kind and layer the field holds, and most
// models hold few of them, so such a model's sight test and frame update wait for a pass it
// draws in.
bool HoldsNothingAt(const MeshFieldData* data, int blend, int layer)
{
    return data != nullptr && blend >= 0 && blend < 32 &&
           data->highestLayer[blend] < (layer == FIELD_ANY_LAYER ? 0 : layer);
}

} // namespace

HRESULT CModel::DrawLayer(int blend, int layer, std::uint32_t pass_mask, void* user, const SightView** kept_view)
{
    // A draw hook may draw whatever the model holds, so a hooked model is always asked.
    if ((drawHook == nullptr && HoldsNothingAt(KeptFieldData(), blend, layer)) || !IsVisible(kept_view))
        return 0;
    FieldDrawState& draw = field_draw_state();
    draw.layer = layer;
    draw.passMask = pass_mask;
    draw.user = user;
    draw.blend = blend;
    UpdateFrames();
    FlushSkinning();
    if (drawHook != nullptr && drawHook(this, 1, blend, layer, pass_mask, user, drawHookData) != 0)
        return 0;
    HRESULT hr = S_OK;
    {
        CullSwap swap((flags & MODEL_SWAP_CULL) != 0);
        if (layer == FIELD_ANY_LAYER) {
            // Asked after the hook, which runs the game's own code.
            const MeshFieldData* data = KeptFieldData();
            const int highest = data != nullptr ? data->highestLayer[blend & 31] : -1;
            for (int l = 0; l <= highest && SUCCEEDED(hr); ++l) {
                draw.layer = l;
                hr = DrawFrameTree(mesh->root);
            }
        } else {
            hr = DrawFrameTree(mesh->root);
        }
    }
    if (drawHook != nullptr)
        drawHook(this, 0, blend, layer, pass_mask, user, drawHookData);
    return hr;
}

HRESULT CModel::CollectFrame(D3DFrame* frame)
{
    const FieldDrawState& draw = field_draw_state();
    auto* list = static_cast<FieldDrawList*>(draw.user);
    D3DApplication* app = D3D_GetApplication();
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            FieldContainerData* data = ContainerData(c);
            if (data == nullptr)
                continue;
            bool placed = false;
            // The container's world into the list's view, made once it is placed.
            D3DXMATRIX m;
            for (FieldSubset& subset : data->subsets) {
                if (subset.ranges.empty() || (subset.flags & draw.passMask) == 0 || subset.blend != draw.blend ||
                    (draw.layer != FIELD_ANY_LAYER && subset.layer != draw.layer))
                    continue;
                if (!placed) {
                    const HRESULT hr = D3DMesh::SetWorldTransform(c, frame);
                    if (FAILED(hr))
                        return hr;
                    placed = true;
                    m = list->view;
                    if (app != nullptr)
                        m = app->world * list->view;
                }
                D3DXVECTOR3 at;
                D3DXVec3TransformCoord(&at, &subset.centre, &m);
                list->items.push_back({at, this, frame, c, &subset});
            }
        }
        const HRESULT hr = CollectFrame(static_cast<D3DFrame*>(frame->pFrameFirstChild));
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CModel::CollectSubsets(const SightFog& fog, const SightView* view)
{
    const FieldDrawState& draw = field_draw_state();
    if (draw.user == nullptr)
        return 0;
    const MeshFieldData* data = KeptFieldData();
    float nearest = 0.0f;
    if (HoldsNothingAt(data, draw.blend, draw.layer) || !InSightOfPlanesAndScreen(data, view, &nearest) ||
        BeyondFog(fog, nearest))
        return 0;
    UpdateFrames();
    CullSwap swap((flags & MODEL_SWAP_CULL) != 0);
    return CollectFrame(mesh->root);
}

void SortDrawListFarToNear(FieldDrawList& list)
{
    std::stable_sort(list.items.begin(), list.items.end(),
                     [](const FieldDrawItem& a, const FieldDrawItem& b) { return a.position.z > b.position.z; });
}

void RebuildLayerTable(D3DFrame* frame, int table[32])
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer))
            if (FieldContainerData* data = GetFieldContainerData(c))
                for (const FieldSubset& subset : data->subsets)
                    table[subset.blend & 31] = std::max(table[subset.blend & 31], subset.layer);
        RebuildLayerTable(static_cast<D3DFrame*>(frame->pFrameFirstChild), table);
    }
}

HRESULT ComputeBoundingBoxMesh(D3DFrame* frame, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum)
{
    for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            if (D3D_SkinningPending())
                D3D_FlushBackgroundLoads();
            D3DXVECTOR3 lo, hi;
            const HRESULT hr = ComputeMeshBounds(c->MeshData.pMesh, &lo, &hi, nullptr);
            if (FAILED(hr))
                return hr;
            D3DApplication* app = D3D_GetApplication();
            if (app != nullptr && SUCCEEDED(D3DMesh::SetWorldTransform(c, frame))) {
                D3DXVec3TransformCoord(&lo, &lo, &app->world);
                D3DXVec3TransformCoord(&hi, &hi, &app->world);
            } else if (DebugLogEnabled.load() != 0) {
                debug_printf("ComputeBoundingBoxMesh: warning.\n");
            }
            D3DXVec3Minimize(minimum, minimum, &lo);
            D3DXVec3Maximize(maximum, maximum, &hi);
        }
        const HRESULT hr = ComputeBoundingBoxMesh(static_cast<D3DFrame*>(frame->pFrameFirstChild), minimum, maximum);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
