// The scene pass: the field layer table, layer draws (plain and sorted) and the fixed order of
// blend kinds with their render states, stencil mark and shadow rounds.
#include "graphics/field/field_scene.h"

#include <algorithm>
#include <utility>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_material.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"
#include "graphics/field/shadow_map.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/mesh/skinning_pool.h"

namespace {

void WaitForSkinning()
{
    if (D3D_SkinningPending())
        D3D_FlushBackgroundLoads();
    else
        D3D_SyncSkinningQueue();
}

// Draws a far-to-near list; `fog` is the walk's record of the fog, which it lends to the field's
// own draw routines and forgets where anything else runs.
void DrawSortedItems(FieldDrawList& list, FieldHeldFog& fog)
{
    const FieldDrawState& draw = field_draw_state();
    FieldSharedState& s = field_state();
    // What the material draws of this walk leave the cull mode, depth writes and diffuse colour
    // source at. Between two of them the walk places frames (world transforms and frame products)
    // and may draw a subset by default (material, texture, the draw): none sets any of them.
    // Anything else forgets it: a draw hook, a draw routine other than the plain material's, and
    // the material draw itself when it begins an effect's pass (a pass may set any state).
    FieldHeldStates held;
    CModel* last_model = nullptr;
    D3DFrame* last_frame = nullptr;
    D3DMesh* last_container = nullptr;
    for (FieldDrawItem& item : list.items) {
        if (item.model != last_model) {
            item.model->UpdateFrames();
            last_model = item.model;
            last_frame = nullptr;
            last_container = nullptr;
        }
        if (item.frame != last_frame || item.container != last_container) {
            if (FAILED(D3DMesh::SetWorldTransform(item.container, item.frame)))
                return;
            last_frame = item.frame;
            last_container = item.container;
        }
        FieldSubset& subset = *item.subset;
        if (item.model->drawHook != nullptr) {
            held = {};
            fog = {};
            if (item.model->drawHook(item.model, 1, subset.blend, subset.layer, subset.flags, draw.user,
                                     item.model->drawHookData) != 0)
                continue;
        }
        bool drawn = false;
        if (subset.drawRoutine == DrawFieldMaterial) {
            s.held = &held;
            s.fog = &fog;
            drawn = DrawFieldMaterial(item.model, item.frame, item.container, &subset, draw.user) != 0;
            s.held = nullptr;
            s.fog = nullptr;
        } else if (subset.drawRoutine != nullptr) {
            held = {};
            const bool keeps_fog = DrawRoutineKeepsFog(subset.drawRoutine);
            if (keeps_fog)
                s.fog = &fog;
            else
                fog = {};
            drawn = subset.drawRoutine(item.model, item.frame, item.container, &subset, draw.user) != 0;
            s.fog = nullptr;
            if (!keeps_fog)
                fog = {};
        }
        HRESULT hr = S_OK;
        if (!drawn)
            hr = DrawSubsetDefault(item.container, subset);
        if (item.model->drawHook != nullptr) {
            held = {};
            fog = {};
            item.model->drawHook(item.model, 0, subset.blend, subset.layer, subset.flags, draw.user,
                                 item.model->drawHookData);
        }
        if (FAILED(hr))
            return;
    }
}

IDirect3DDevice9Ex* Device()
{
    return D3D_GetDevice();
}

void RS(D3DRENDERSTATETYPE state, DWORD value)
{
    if (IDirect3DDevice9Ex* device = Device())
        device->SetRenderState(state, value);
}

DWORD GetRS(D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    if (IDirect3DDevice9Ex* device = Device())
        device->GetRenderState(state, &value);
    return value;
}

// Whether the layer table may not hold since it was last built (nothing built yet at the start).
bool layers_changed = true;

// For each blend kind, as the table was last built: the models a pass of that kind has to ask, in
// the list's order. It leaves out a model whose field data holds no subset of the kind, which a
// pass of it passes over unasked (but for its draw hook). It holds while the table does; passes
// ask every model while it may not. Beside each model, whether every subset of it is drawn by one
// of the field's own routines (which keep a walk's record of the fog).
struct KindModels {
    std::vector<CModel*> models;
    std::vector<std::uint8_t> ownDraws;
};
KindModels kind_models[32];

// Whether a pass of `kind` at `layer` asks the kind's list (while the table holds) rather than
// every model.
bool AsksKindList(int kind, int layer)
{
    return !layers_changed && kind >= 0 && kind < 32 && layer >= 0;
}

// The models a pass of `kind` at `layer` asks: those of the kind's list while the table holds,
// else every model.
const std::vector<CModel*>& ModelsToAsk(int kind, int layer)
{
    return AsksKindList(kind, layer) ? kind_models[kind].models : field_models();
}

// Whether every subset of the model is drawn by one of the field's own routines (or by default).
bool DrawnByOwnRoutines(CModel* model)
{
    bool own = true;
    model->mesh->ForEachMeshContainer(
        [](D3DObject*, D3DFrame*, D3DMesh* container, void* parameter) {
            if (const FieldContainerData* data = GetFieldContainerData(container))
                for (const FieldSubset& subset : data->subsets)
                    if (!DrawRoutineKeepsFog(subset.drawRoutine)) {
                        *static_cast<bool*>(parameter) = false;
                        return 0;
                    }
            return 1;
        },
        &own);
    return own;
}

// The first model of the list from `from` on that was made after the one made at `made_at` (the
// list keeps the order they were made in).
std::size_t FirstMadeAfter(const std::vector<CModel*>& models, std::size_t from, std::uint64_t made_at)
{
    return static_cast<std::size_t>(
        std::upper_bound(models.begin() + static_cast<std::ptrdiff_t>(std::min(from, models.size())), models.end(),
                         made_at, [](std::uint64_t at, const CModel* model) { return at < model->madeAt(); }) -
        models.begin());
}

// Every shown model draws (kind, layer): those the kind's list names, and those it leaves out
// that have a draw hook (a hook may draw whatever its model holds). `fog` is the walk's record of
// the fog: lent to a model whose draw runs only the field's own work (no hook, the field's own
// routines), forgotten after any other. The walk's record of the view is lent to every model's
// sight test, which each draw makes before anything else of it runs, and kept from model to
// model while only the field's own work runs between them (which sets the world and texture
// transforms alone, never the camera, projection, viewport or back buffer): it is forgotten
// after a draw that ran anything else.
// The walk asks the models that stood in the list when it began, in its order, as they stand at
// each ask. A draw may make a model (it joins the list's end and waits for the next walk) or let
// one go (the walk goes on with those after the one it drew that are still there; the kind's
// list may have been built again, so from there it asks every model, as while the table may not
// hold).
void DrawShownModels(int kind, int layer, std::uint32_t mask, void* context, FieldHeldFog& fog)
{
    FieldSharedState& s = field_state();
    const std::vector<CModel*>& models = field_models();
    std::size_t end = models.size();
    const std::uint64_t made_before = field_models_next_place();
    std::uint64_t gone = field_models_gone();
    bool listing = AsksKindList(kind, layer);
    const std::vector<CModel*>* asked = &ModelsToAsk(kind, layer);
    std::size_t next = 0;
    const SightView* view = nullptr;
    for (std::size_t i = 0; i < end;) {
        CModel* model = models[i++];
        // The kind's list keeps the order of the models' list.
        const std::size_t at = next;
        const bool listed = at < asked->size() && (*asked)[at] == model;
        if (listed)
            ++next;
        if (!(listed || model->drawHook != nullptr) || !(model->flags & MODEL_SHOWN))
            continue;
        const bool lent = listed && listing && model->drawHook == nullptr && kind_models[kind].ownDraws[at] != 0;
        const std::uint64_t drawn = model->madeAt();
        s.fog = lent ? &fog : nullptr;
        model->DrawLayer(kind, layer, mask, context, &view);
        s.fog = nullptr;
        if (field_models_gone() != gone) {
            // Only once a model went does the walk look for where it stands in the list.
            gone = field_models_gone();
            fog = {};
            view = nullptr;
            i = FirstMadeAfter(models, 0, drawn);
            end = FirstMadeAfter(models, i, made_before - 1);
            listing = false;
            asked = &models;
            next = i;
            continue;
        }
        // The model still stands (none went): a hook it was given in its draw counts too.
        if (!lent || model->drawHook != nullptr) {
            fog = {};
            view = nullptr;
        }
    }
}

} // namespace

void FieldLayersChanged()
{
    layers_changed = true;
}

int UpdateFieldLayers()
{
    // Every advance asks again, and a table is moved only by what FieldLayersChanged is told of:
    // a fading wall's subset turns to the alpha kind as it starts to fade and back as it clears.
    if (field_layer_freeze || !layers_changed)
        return 0;
    layers_changed = false;
    int* table = field_state().layer_table;
    std::fill(table, table + 32, -1);
    for (KindModels& kind : kind_models) {
        kind.models.clear();
        kind.ownDraws.clear();
    }
    int visited = 0;
    for (CModel* model : field_models()) {
        MeshFieldData* data = model->fieldData();
        if (model->mesh == nullptr || data == nullptr) {
            // Nothing of it in the table; each pass still asks it, as before.
            for (KindModels& kind : kind_models) {
                kind.models.push_back(model);
                kind.ownDraws.push_back(false);
            }
            continue;
        }
        std::fill(std::begin(data->highestLayer), std::end(data->highestLayer), -1);
        RebuildLayerTable(model->mesh->root, data->highestLayer);
        const bool own = DrawnByOwnRoutines(model);
        for (int k = 0; k < 32; ++k) {
            table[k] = std::max(table[k], data->highestLayer[k]);
            if (data->highestLayer[k] >= 0) {
                kind_models[k].models.push_back(model);
                kind_models[k].ownDraws.push_back(own);
            }
        }
        visited += 32;
    }
    return visited;
}

int GetFieldLayerDepth(int kind)
{
    return kind >= 0 && kind < 32 ? field_state().layer_table[kind] : -1;
}

int DrawFieldLayer(int kind, int layer, std::uint32_t mask, void* context)
{
    WaitForSkinning();
    // The fog as this walk knows the device holds it, from layer to layer.
    FieldHeldFog fog;
    FieldSharedState& s = field_state();
    FieldHeldFog* const outer = std::exchange(s.fog, nullptr);
    if (layer == FIELD_ANY_LAYER) {
        const int n = GetFieldLayerDepth(kind);
        for (int i = 0; i <= n; ++i)
            DrawShownModels(kind, i, mask, context, fog);
    } else {
        DrawShownModels(kind, layer, mask, context, fog);
    }
    s.fog = outer;
    return 0;
}

int DrawFieldLayerSorted(int kind, int layer, std::uint32_t mask, void* context)
{
    WaitForSkinning();
    FieldDrawList list;
    if (IDirect3DDevice9Ex* device = Device())
        device->GetTransform(D3DTS_VIEW, &list.view);
    else
        D3DXMatrixIdentity(&list.view);
    // The fog as this walk knows the device holds it, from layer to layer.
    FieldHeldFog held_fog;
    FieldSharedState& s = field_state();
    FieldHeldFog* const outer = std::exchange(s.fog, nullptr);
    auto one_layer = [&](int l) {
        FieldDrawState& draw = field_draw_state();
        list.items.clear();
        // The collection draws nothing and sets no fog, camera, projection or viewport (only the
        // world transform and the cull mode), so every model of it meets the fog and the view as
        // they stand here.
        const SightFog fog = SightFogOfDevice(&held_fog);
        const SightView* view = CurrentSightView();
        for (CModel* model : ModelsToAsk(kind, l)) {
            if (!(model->flags & MODEL_SHOWN))
                continue;
            draw.blend = kind;
            draw.layer = l;
            draw.passMask = mask;
            draw.user = &list;
            model->CollectSubsets(fog, view);
        }
        SortDrawListFarToNear(list);
        draw.blend = kind;
        draw.layer = l;
        draw.passMask = mask;
        draw.user = context;
        DrawSortedItems(list, held_fog);
    };
    if (layer == FIELD_ANY_LAYER) {
        const int n = GetFieldLayerDepth(kind);
        for (int i = 0; i <= n; ++i)
            one_layer(i);
    } else {
        one_layer(layer);
    }
    s.fog = outer;
    return 0;
}

void SetSamplerFilters(DWORD first, DWORD last, DWORD min_filter, DWORD mag_filter, DWORD mip_filter)
{
    IDirect3DDevice9Ex* device = Device();
    if (device == nullptr)
        return;
    for (DWORD s = first; s <= last; ++s) {
        device->SetSamplerState(s, D3DSAMP_MINFILTER, min_filter);
        device->SetSamplerState(s, D3DSAMP_MAGFILTER, mag_filter);
        device->SetSamplerState(s, D3DSAMP_MIPFILTER, mip_filter);
    }
}

namespace {

// What the scene pass keeps from pass to pass: the map it draws, the sampler filters and the
// states it found and puts back.
struct ScenePass {
    ScenePass(CFieldMap* drawn, FieldSharedState& state) : map(drawn), s(state) {}

    CFieldMap* map;
    FieldSharedState& s;
    DWORD saved_min = D3DTEXF_LINEAR, saved_mag = D3DTEXF_LINEAR, saved_mip = D3DTEXF_NONE;
    DWORD saved_cull = 0;
    bool shadowed = false;
    // The lit states found before the additive kinds, and the fog colour the subtractive kind
    // puts aside.
    DWORD fog = 0, specular = 0, lighting = 0, fog_colour = 0;

    // The map's stage callback; false ends the scene.
    bool Stage(int stage) const { return s.callback == nullptr || s.callback(stage, s.pass_flags, map) != 0; }
    void Layer(int kind, std::uint32_t mask) const { DrawFieldLayer(kind, FIELD_ANY_LAYER, mask, map); }
    void Sorted(int kind, std::uint32_t mask) const { DrawFieldLayerSorted(kind, FIELD_ANY_LAYER, mask, map); }
    void PlainFilters() const
    {
        SetSamplerFilters(0, 1, std::min<DWORD>(saved_min, D3DTEXF_LINEAR), std::min<DWORD>(saved_mag, D3DTEXF_LINEAR),
                          D3DTEXF_NONE);
    }
    void SavedFilters() const { SetSamplerFilters(0, 1, saved_min, saved_mag, saved_mip); }
    void RestoreLit() const
    {
        RS(D3DRS_FOGENABLE, fog);
        RS(D3DRS_SPECULARENABLE, specular);
        RS(D3DRS_LIGHTING, lighting);
    }
};

// The stencil mark of "@clip" materials.
void MarkClipStencil(ScenePass& p)
{
    const DWORD shade = GetRS(D3DRS_SHADEMODE);
    RS(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    RS(D3DRS_ZENABLE, FALSE);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    RS(D3DRS_STENCILENABLE, TRUE);
    RS(D3DRS_STENCILREF, 0);
    RS(D3DRS_STENCILMASK, 0xFFFFFFFF);
    RS(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    RS(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    RS(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    RS(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    p.PlainFilters();
    RS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    RS(D3DRS_DESTBLEND, D3DBLEND_ONE);
    p.Layer(FIELD_BLEND_COPY, MATERIAL_CLIP);
    p.SavedFilters();
    RS(D3DRS_SHADEMODE, shade);
    RS(D3DRS_ZENABLE, TRUE);
    RS(D3DRS_ZWRITEENABLE, TRUE);
    RS(D3DRS_STENCILENABLE, FALSE);
}

// The opaque rounds: round 0 draws the colour; with shadows, round 1 the shadow depth and round 2
// the shadow's receivers.
void BeginOpaqueRound(ScenePass& p, int w)
{
    RS(D3DRS_CULLMODE, p.saved_cull);
    RS(D3DRS_ALPHABLENDENABLE, FALSE);
    RS(D3DRS_ALPHATESTENABLE, FALSE);
    RS(D3DRS_SRCBLEND, D3DBLEND_ONE);
    RS(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    if (w == 1) {
        p.PlainFilters();
        p.s.shadow->BeginShadowDepth();
        p.s.pass_flags |= FIELD_PASS_SHADOW_DEPTH;
    } else if (w == 2) {
        p.s.shadow->BeginShadowReceive();
        p.s.pass_flags |= FIELD_PASS_SHADOW_RECEIVE;
    }
}

// "@poket" materials: drawn where the clip mark stands, blended in the colour round.
void DrawPoket(ScenePass& p, int w)
{
    if (w == 1) {
        p.Layer(FIELD_BLEND_COPY, MATERIAL_POKET);
        return;
    }
    RS(D3DRS_STENCILENABLE, TRUE);
    RS(D3DRS_STENCILREF, 1);
    RS(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    RS(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    if (w == 2) {
        p.Layer(FIELD_BLEND_COPY, MATERIAL_POKET);
    } else {
        RS(D3DRS_ALPHABLENDENABLE, TRUE);
        RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        p.Layer(FIELD_BLEND_COPY, MATERIAL_POKET);
        RS(D3DRS_ALPHABLENDENABLE, FALSE);
        RS(D3DRS_SRCBLEND, D3DBLEND_ONE);
        RS(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    }
    RS(D3DRS_STENCILENABLE, FALSE);
}

// The opaque kinds: copy, mask and anti (alpha tested, both faces).
void DrawOpaqueKinds(ScenePass& p, int w)
{
    p.Layer(FIELD_BLEND_COPY, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_ALPHATESTENABLE, TRUE);
    if (GetFieldLayerDepth(FIELD_BLEND_MASK) >= 0) {
        if (w == 0)
            p.PlainFilters();
        p.Layer(FIELD_BLEND_MASK, 9);
        if (w == 0)
            p.SavedFilters();
    }
    p.Layer(FIELD_BLEND_ANTI, 9);
    RS(D3DRS_CULLMODE, p.saved_cull);
}

// The copies with alpha: copya sorted and blended, copym alpha tested; in the shadow depth
// round the translucent materials too.
void DrawCopyAlphaKinds(ScenePass& p, int w)
{
    if (w == 0) {
        RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    RS(D3DRS_ALPHABLENDENABLE, TRUE);
    RS(D3DRS_ALPHATESTENABLE, FALSE);
    p.Sorted(FIELD_BLEND_COPYA, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    if (GetFieldLayerDepth(FIELD_BLEND_COPYM) >= 0) {
        RS(D3DRS_ALPHATESTENABLE, TRUE);
        if (w == 0)
            p.PlainFilters();
        p.Layer(FIELD_BLEND_COPYM, 9);
        if (w == 0)
            p.SavedFilters();
        RS(D3DRS_ALPHATESTENABLE, FALSE);
    }
    if (w == 1 && (p.s.features & MATERIAL_TRANS)) {
        RS(D3DRS_CULLMODE, p.saved_cull);
        RS(D3DRS_ALPHATESTENABLE, TRUE);
        p.Sorted(FIELD_BLEND_ALPHA, MATERIAL_TRANS);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
    }
}

void EndOpaqueRound(ScenePass& p, int w)
{
    if (w == 1) {
        p.s.pass_flags &= ~FIELD_PASS_SHADOW_DEPTH;
        p.s.shadow->EndShadowDepth();
    } else if (w == 2) {
        p.s.pass_flags &= ~FIELD_PASS_SHADOW_RECEIVE;
        p.s.shadow->EndShadowReceive();
    }
}

// The opaque rounds, with the shadow rounds when the field has shadows and this is not a
// reflection or an underwater pass.
bool DrawOpaque(ScenePass& p)
{
    FieldSharedState& s = p.s;
    p.shadowed = s.shadow != nullptr && (s.features & FIELD_FEATURE_SHADOW) == FIELD_FEATURE_SHADOW &&
                 (s.pass_flags & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER)) == 0;
    if (p.shadowed) {
        Device()->GetLight(0, &s.shadow->light);
        // A degenerate light fit skips this frame's shadow rounds.
        p.shadowed = s.shadow->RenderShadowScene();
    }
    const int rounds = p.shadowed ? 3 : 1;
    for (int w = 0; w < rounds; ++w) {
        BeginOpaqueRound(p, w);
        if (s.features & MATERIAL_POKET)
            DrawPoket(p, w);
        DrawOpaqueKinds(p, w);
        if (!p.Stage(1))
            return false;
        DrawCopyAlphaKinds(p, w);
        EndOpaqueRound(p, w);
    }
    if (p.shadowed) {
        s.shadow->EndShadowRounds();
        RS(D3DRS_CULLMODE, D3DCULL_NONE);
        RS(D3DRS_ALPHABLENDENABLE, TRUE);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    return true;
}

// The step kind, then alpha0 sorted without depth writes.
bool DrawStepAndAlpha0(ScenePass& p)
{
    p.Layer(FIELD_BLEND_STEP, 9);
    if (!p.Stage(5))
        return false;
    p.PlainFilters();
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    p.Sorted(FIELD_BLEND_ALPHA0, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    return p.Stage(8);
}

// add0: added unlit.
bool DrawAdd0(ScenePass& p)
{
    p.fog = GetRS(D3DRS_FOGENABLE);
    p.specular = GetRS(D3DRS_SPECULARENABLE);
    p.lighting = GetRS(D3DRS_LIGHTING);
    RS(D3DRS_SPECULARENABLE, FALSE);
    RS(D3DRS_LIGHTING, FALSE);
    RS(D3DRS_DESTBLEND, D3DBLEND_ONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    p.Layer(FIELD_BLEND_ADD0, 9);
    return p.Stage(12);
}

// multi: the colour multiplies what is drawn.
bool DrawMulti(ScenePass& p)
{
    p.RestoreLit();
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    RS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    RS(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    if (GetFieldLayerDepth(FIELD_BLEND_MULTI) >= 0)
        p.Layer(FIELD_BLEND_MULTI, 9);
    return p.Stage(6);
}

// sub: subtracted unlit, its fog black.
bool DrawSub(ScenePass& p)
{
    RS(D3DRS_FOGENABLE, FALSE);
    RS(D3DRS_SPECULARENABLE, FALSE);
    RS(D3DRS_LIGHTING, FALSE);
    p.fog_colour = GetRS(D3DRS_FOGCOLOR);
    if (p.fog)
        RS(D3DRS_FOGCOLOR, 0);
    RS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    p.Layer(FIELD_BLEND_SUB, 9);
    return p.Stage(14);
}

// alpha: the opaque materials of the kind, sorted and blended.
bool DrawAlpha(ScenePass& p)
{
    if (p.fog)
        RS(D3DRS_FOGCOLOR, p.fog_colour);
    p.RestoreLit();
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    p.Sorted(FIELD_BLEND_ALPHA, MATERIAL_OPAQUE);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    return p.Stage(9);
}

// anti again where its alpha is below the reference, then alpha2 sorted.
bool DrawAntiAndAlpha2(ScenePass& p)
{
    if (GetFieldLayerDepth(FIELD_BLEND_ANTI) >= 0) {
        RS(D3DRS_ALPHATESTENABLE, TRUE);
        RS(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        p.Layer(FIELD_BLEND_ANTI, 9);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        RS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    p.Sorted(FIELD_BLEND_ALPHA2, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    return p.Stage(10);
}

// add: added unlit without fog.
bool DrawAdd(ScenePass& p)
{
    RS(D3DRS_FOGENABLE, FALSE);
    RS(D3DRS_SPECULARENABLE, FALSE);
    RS(D3DRS_LIGHTING, FALSE);
    RS(D3DRS_DESTBLEND, D3DBLEND_ONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    p.Layer(FIELD_BLEND_ADD, 9);
    return p.Stage(13);
}

// alpha3: sorted and blended, lit again.
bool DrawAlpha3(ScenePass& p)
{
    p.RestoreLit();
    if (p.fog)
        RS(D3DRS_FOGCOLOR, p.fog_colour);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    p.Sorted(FIELD_BLEND_ALPHA3, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    return p.Stage(11);
}

// The translucent ("@trans") materials last, with a shadow receive round when shadows are on.
bool DrawTranslucent(ScenePass& p)
{
    FieldSharedState& s = p.s;
    if (!(s.features & MATERIAL_TRANS))
        return true;
    const int rounds = p.shadowed ? 2 : 1;
    for (int v = 0; v < rounds; ++v) {
        if (v == 1) {
            p.shadowed = s.shadow->RenderShadowScene();
            if (!p.shadowed)
                break;
            s.shadow->BeginShadowReceive();
            s.pass_flags |= FIELD_PASS_SHADOW_RECEIVE;
        }
        RS(D3DRS_CULLMODE, p.saved_cull);
        if (v == 0) {
            RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        p.Sorted(FIELD_BLEND_ALPHA, MATERIAL_TRANS);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        if (v == 1) {
            s.pass_flags &= ~FIELD_PASS_SHADOW_RECEIVE;
            s.shadow->EndShadowReceive();
            s.shadow->EndShadowRounds();
        }
    }
    return true;
}

// The passes in the order they draw, by blend kind; each ends with the stage callback that may
// end the scene (false), the translucent pass excepted.
bool (*const kScenePasses[])(ScenePass&) = {
    DrawOpaque, DrawStepAndAlpha0, DrawAdd0, DrawMulti, DrawSub, DrawAlpha, DrawAntiAndAlpha2, DrawAdd, DrawAlpha3,
    DrawTranslucent,
};
static_assert(sizeof kScenePasses / sizeof kScenePasses[0] == 10);

} // namespace

int CFieldMap::RenderScene(CFieldMap* map)
{
    return RenderFieldScene(map);
}

int RenderFieldScene(CFieldMap* map)
{
    IDirect3DDevice9Ex* device = Device();
    if (device == nullptr)
        return 1;
    ScenePass p(map, field_state());
    RS(D3DRS_CULLMODE, (p.s.pass_flags & FIELD_PASS_REFLECT) ? D3DCULL_CW : D3DCULL_CCW);
    if (!p.Stage(32))
        return 0;
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &p.saved_min);
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &p.saved_mag);
    device->GetSamplerState(0, D3DSAMP_MIPFILTER, &p.saved_mip);
    p.saved_cull = GetRS(D3DRS_CULLMODE);
    RS(D3DRS_ZWRITEENABLE, TRUE);
    RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    RS(D3DRS_ALPHABLENDENABLE, FALSE);
    RS(D3DRS_ALPHATESTENABLE, FALSE);
    if (p.s.features & MATERIAL_CLIP)
        MarkClipStencil(p);
    for (auto pass : kScenePasses)
        if (!pass(p))
            return 0;
    p.SavedFilters();
    return 1;
}
