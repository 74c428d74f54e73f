// The scene pass: the field layer table, layer draws (plain and sorted) and the fixed order of
// blend kinds with their render states, stencil mark and shadow rounds.
#include "graphics/field/field_scene.h"

#include <algorithm>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_map.h"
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

void DrawSortedItems(FieldDrawList& list)
{
    const FieldDrawState& draw = field_draw_state();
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
        if (item.model->drawHook != nullptr &&
            item.model->drawHook(item.model, 1, subset.blend, subset.layer, subset.flags, draw.user,
                                 item.model->drawHookData) != 0)
            continue;
        const bool drawn = subset.drawRoutine != nullptr &&
                           subset.drawRoutine(item.model, item.frame, item.container, &subset, draw.user) != 0;
        HRESULT hr = S_OK;
        if (!drawn)
            hr = DrawSubsetDefault(item.container, subset);
        if (item.model->drawHook != nullptr)
            item.model->drawHook(item.model, 0, subset.blend, subset.layer, subset.flags, draw.user,
                                 item.model->drawHookData);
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

} // namespace

int UpdateFieldLayers()
{
    if (field_layer_freeze)
        return 0;
    int* table = field_state().layer_table;
    std::fill(table, table + 32, -1);
    int visited = 0;
    for (CModel* model : field_models()) {
        MeshFieldData* data = model->fieldData();
        if (model->mesh == nullptr || data == nullptr)
            continue;
        std::fill(std::begin(data->highestLayer), std::end(data->highestLayer), -1);
        RebuildLayerTable(model->mesh->root, data->highestLayer);
        for (int k = 0; k < 32; ++k)
            table[k] = std::max(table[k], data->highestLayer[k]);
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
    if (layer == FIELD_ANY_LAYER) {
        const int n = GetFieldLayerDepth(kind);
        for (int i = 0; i <= n; ++i)
            for (CModel* model : std::vector<CModel*>(field_models()))
                if (model->flags & MODEL_SHOWN)
                    model->DrawLayer(kind, i, mask, context);
    } else {
        for (CModel* model : std::vector<CModel*>(field_models()))
            if (model->flags & MODEL_SHOWN)
                model->DrawLayer(kind, layer, mask, context);
    }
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
    auto one_layer = [&](int l) {
        FieldDrawState& draw = field_draw_state();
        list.items.clear();
        for (CModel* model : field_models()) {
            if (!(model->flags & MODEL_SHOWN))
                continue;
            draw.blend = kind;
            draw.layer = l;
            draw.passMask = mask;
            draw.user = &list;
            model->CollectSubsets();
        }
        SortDrawListFarToNear(list);
        draw.blend = kind;
        draw.layer = l;
        draw.passMask = mask;
        draw.user = context;
        DrawSortedItems(list);
    };
    if (layer == FIELD_ANY_LAYER) {
        const int n = GetFieldLayerDepth(kind);
        for (int i = 0; i <= n; ++i)
            one_layer(i);
    } else {
        one_layer(layer);
    }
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

int CFieldMap::RenderScene(CFieldMap* map)
{
    return RenderFieldScene(map);
}

int RenderFieldScene(CFieldMap* map)
{
    IDirect3DDevice9Ex* device = Device();
    if (device == nullptr)
        return 1;
    FieldSharedState& s = field_state();
    auto callback = [&](int stage) { return s.callback == nullptr || s.callback(stage, s.pass_flags, map) != 0; };
    auto layer = [&](int kind, std::uint32_t mask) { DrawFieldLayer(kind, FIELD_ANY_LAYER, mask, map); };
    auto sorted = [&](int kind, std::uint32_t mask) { DrawFieldLayerSorted(kind, FIELD_ANY_LAYER, mask, map); };

    RS(D3DRS_CULLMODE, (s.pass_flags & FIELD_PASS_REFLECT) ? D3DCULL_CW : D3DCULL_CCW);
    if (!callback(32))
        return 0;
    DWORD saved_min = D3DTEXF_LINEAR, saved_mag = D3DTEXF_LINEAR, saved_mip = D3DTEXF_NONE;
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &saved_min);
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &saved_mag);
    device->GetSamplerState(0, D3DSAMP_MIPFILTER, &saved_mip);
    const DWORD saved_cull = GetRS(D3DRS_CULLMODE);
    auto plain_filters = [&]() {
        SetSamplerFilters(0, 1, std::min<DWORD>(saved_min, D3DTEXF_LINEAR), std::min<DWORD>(saved_mag, D3DTEXF_LINEAR),
                          D3DTEXF_NONE);
    };
    auto saved_filters = [&]() { SetSamplerFilters(0, 1, saved_min, saved_mag, saved_mip); };
    RS(D3DRS_ZWRITEENABLE, TRUE);
    RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    RS(D3DRS_ALPHABLENDENABLE, FALSE);
    RS(D3DRS_ALPHATESTENABLE, FALSE);

    // The stencil mark of "@clip" materials.
    if (s.features & MATERIAL_CLIP) {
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
        plain_filters();
        RS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        RS(D3DRS_DESTBLEND, D3DBLEND_ONE);
        layer(FIELD_BLEND_COPY, MATERIAL_CLIP);
        saved_filters();
        RS(D3DRS_SHADEMODE, shade);
        RS(D3DRS_ZENABLE, TRUE);
        RS(D3DRS_ZWRITEENABLE, TRUE);
        RS(D3DRS_STENCILENABLE, FALSE);
    }

    bool shadowed = s.shadow != nullptr && (s.features & FIELD_FEATURE_SHADOW) == FIELD_FEATURE_SHADOW &&
                    (s.pass_flags & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER)) == 0;
    if (shadowed) {
        device->GetLight(0, &s.shadow->light);
        // A degenerate light fit skips this frame's shadow rounds.
        shadowed = s.shadow->RenderShadowScene();
    }
    const int rounds = shadowed ? 3 : 1;
    for (int w = 0; w < rounds; ++w) {
        RS(D3DRS_CULLMODE, saved_cull);
        RS(D3DRS_ALPHABLENDENABLE, FALSE);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        RS(D3DRS_SRCBLEND, D3DBLEND_ONE);
        RS(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        if (w == 1) {
            plain_filters();
            s.shadow->BeginShadowDepth();
            s.pass_flags |= FIELD_PASS_SHADOW_DEPTH;
        } else if (w == 2) {
            s.shadow->BeginShadowReceive();
            s.pass_flags |= FIELD_PASS_SHADOW_RECEIVE;
        }
        if (s.features & MATERIAL_POKET) {
            if (w == 1) {
                layer(FIELD_BLEND_COPY, MATERIAL_POKET);
            } else {
                RS(D3DRS_STENCILENABLE, TRUE);
                RS(D3DRS_STENCILREF, 1);
                RS(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
                RS(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
                if (w == 2) {
                    layer(FIELD_BLEND_COPY, MATERIAL_POKET);
                } else {
                    RS(D3DRS_ALPHABLENDENABLE, TRUE);
                    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
                    layer(FIELD_BLEND_COPY, MATERIAL_POKET);
                    RS(D3DRS_ALPHABLENDENABLE, FALSE);
                    RS(D3DRS_SRCBLEND, D3DBLEND_ONE);
                    RS(D3DRS_DESTBLEND, D3DBLEND_ZERO);
                }
                RS(D3DRS_STENCILENABLE, FALSE);
            }
        }
        layer(FIELD_BLEND_COPY, 9);
        RS(D3DRS_CULLMODE, D3DCULL_NONE);
        RS(D3DRS_ALPHATESTENABLE, TRUE);
        if (GetFieldLayerDepth(FIELD_BLEND_MASK) >= 0) {
            if (w == 0)
                plain_filters();
            layer(FIELD_BLEND_MASK, 9);
            if (w == 0)
                saved_filters();
        }
        layer(FIELD_BLEND_ANTI, 9);
        RS(D3DRS_CULLMODE, saved_cull);
        if (!callback(1))
            return 0;
        if (w == 0) {
            RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        RS(D3DRS_ALPHABLENDENABLE, TRUE);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        sorted(FIELD_BLEND_COPYA, 9);
        RS(D3DRS_CULLMODE, D3DCULL_NONE);
        if (GetFieldLayerDepth(FIELD_BLEND_COPYM) >= 0) {
            RS(D3DRS_ALPHATESTENABLE, TRUE);
            if (w == 0)
                plain_filters();
            layer(FIELD_BLEND_COPYM, 9);
            if (w == 0)
                saved_filters();
            RS(D3DRS_ALPHATESTENABLE, FALSE);
        }
        if (w == 1 && (s.features & MATERIAL_TRANS)) {
            RS(D3DRS_CULLMODE, saved_cull);
            RS(D3DRS_ALPHATESTENABLE, TRUE);
            sorted(FIELD_BLEND_ALPHA, MATERIAL_TRANS);
            RS(D3DRS_ALPHATESTENABLE, FALSE);
        }
        if (w == 1) {
            s.pass_flags &= ~FIELD_PASS_SHADOW_DEPTH;
            s.shadow->EndShadowDepth();
        } else if (w == 2) {
            s.pass_flags &= ~FIELD_PASS_SHADOW_RECEIVE;
            s.shadow->EndShadowReceive();
        }
    }
    if (shadowed) {
        s.shadow->EndShadowRounds();
        RS(D3DRS_CULLMODE, D3DCULL_NONE);
        RS(D3DRS_ALPHABLENDENABLE, TRUE);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    layer(FIELD_BLEND_STEP, 9);
    if (!callback(5))
        return 0;
    plain_filters();
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    sorted(FIELD_BLEND_ALPHA0, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    if (!callback(8))
        return 0;
    const DWORD fog = GetRS(D3DRS_FOGENABLE), specular = GetRS(D3DRS_SPECULARENABLE), lighting = GetRS(D3DRS_LIGHTING);
    auto restore_lit = [&]() {
        RS(D3DRS_FOGENABLE, fog);
        RS(D3DRS_SPECULARENABLE, specular);
        RS(D3DRS_LIGHTING, lighting);
    };
    RS(D3DRS_SPECULARENABLE, FALSE);
    RS(D3DRS_LIGHTING, FALSE);
    RS(D3DRS_DESTBLEND, D3DBLEND_ONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    layer(FIELD_BLEND_ADD0, 9);
    if (!callback(12))
        return 0;
    restore_lit();
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    RS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    RS(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    if (GetFieldLayerDepth(FIELD_BLEND_MULTI) >= 0)
        layer(FIELD_BLEND_MULTI, 9);
    if (!callback(6))
        return 0;
    RS(D3DRS_FOGENABLE, FALSE);
    RS(D3DRS_SPECULARENABLE, FALSE);
    RS(D3DRS_LIGHTING, FALSE);
    const DWORD fog_colour = GetRS(D3DRS_FOGCOLOR);
    if (fog)
        RS(D3DRS_FOGCOLOR, 0);
    RS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    layer(FIELD_BLEND_SUB, 9);
    if (!callback(14))
        return 0;
    if (fog)
        RS(D3DRS_FOGCOLOR, fog_colour);
    restore_lit();
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RS(D3DRS_ZWRITEENABLE, FALSE);
    sorted(FIELD_BLEND_ALPHA, MATERIAL_OPAQUE);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    if (!callback(9))
        return 0;
    if (GetFieldLayerDepth(FIELD_BLEND_ANTI) >= 0) {
        RS(D3DRS_ALPHATESTENABLE, TRUE);
        RS(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        layer(FIELD_BLEND_ANTI, 9);
        RS(D3DRS_ALPHATESTENABLE, FALSE);
        RS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    sorted(FIELD_BLEND_ALPHA2, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    if (!callback(10))
        return 0;
    RS(D3DRS_FOGENABLE, FALSE);
    RS(D3DRS_SPECULARENABLE, FALSE);
    RS(D3DRS_LIGHTING, FALSE);
    RS(D3DRS_DESTBLEND, D3DBLEND_ONE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    layer(FIELD_BLEND_ADD, 9);
    if (!callback(13))
        return 0;
    restore_lit();
    if (fog)
        RS(D3DRS_FOGCOLOR, fog_colour);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    sorted(FIELD_BLEND_ALPHA3, 9);
    RS(D3DRS_CULLMODE, D3DCULL_NONE);
    if (!callback(11))
        return 0;
    if (s.features & MATERIAL_TRANS) {
        const int rounds2 = shadowed ? 2 : 1;
        for (int v = 0; v < rounds2; ++v) {
            if (v == 1) {
                shadowed = s.shadow->RenderShadowScene();
                if (!shadowed)
                    break;
                s.shadow->BeginShadowReceive();
                s.pass_flags |= FIELD_PASS_SHADOW_RECEIVE;
            }
            RS(D3DRS_CULLMODE, saved_cull);
            if (v == 0) {
                RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            }
            sorted(FIELD_BLEND_ALPHA, MATERIAL_TRANS);
            RS(D3DRS_ALPHATESTENABLE, FALSE);
            if (v == 1) {
                s.pass_flags &= ~FIELD_PASS_SHADOW_RECEIVE;
                s.shadow->EndShadowReceive();
                s.shadow->EndShadowRounds();
            }
        }
    }
    saved_filters();
    return 1;
}
