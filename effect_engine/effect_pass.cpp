// The update and draw passes over the slot table, and the release at scene end.
#include "effect_engine/effect.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_camera.h"
#include "effect_engine/effect_local.h"
#include "effect_engine/effect_mesh.h"
#include "effect_engine/effect_probe.h"
#include "effect_engine/resources.h"
#include "effect_engine/scene_mgr.h"
#include "engine/graphic/device_link.h"

using namespace effect_internal;

namespace {

// Sets the pass cursor for the life of a walk and puts the previous one back (a pass started
// from inside another pass walks with its own cursor).
class PassCursorScope {
public:
    explicit PassCursorScope(EffectPassCursor& cursor) : saved_(g_passCursor) { g_passCursor = &cursor; }
    ~PassCursorScope() { g_passCursor = saved_; }
    PassCursorScope(const PassCursorScope&) = delete;
    PassCursorScope& operator=(const PassCursorScope&) = delete;

private:
    EffectPassCursor* saved_;
};

template <class Visit> void walk_slots(Visit visit)
{
    EffectPassCursor cursor;
    cursor.count = g_effectSlots.count;
    PassCursorScope scope(cursor);
    // The array is read anew for each index: effects may come and go during the walk.
    for (cursor.index = 0; cursor.index < cursor.count && cursor.index < g_effectSlots.count; ++cursor.index)
        visit(g_effectSlots.entries[cursor.index]);
}

} // namespace

bool UpdateEffect(CEffect* effect)
{
    if (!effect)
        return false;
    double step = (effect->m_updateMask & g_effectUpdateMask) ? g_effectTimeStep : 0.0;
    if (effect->m_elapsed < 0) {
        effect->m_elapsed += step;
        if (effect->m_elapsed < 0)
            return true;
        // The delay ran out in this step; what is left of the step is dropped below, as this is
        // always the effect's first update.
        step = effect->m_elapsed;
        effect->m_elapsed = 0;
    }
    if (!(effect->m_flags & EFFECT_UPDATED))
        step = 0;

    const std::int32_t saved_volume = g_effectVolume;
    if (effect->m_updateMask & kEffectMaskActor)
        g_effectMask2Spawn = true;
    g_effectVolume = effect->m_volume;

    effect->m_elapsed += step;
    const CEffect* outer = g_effectInUpdate;
    g_effectInUpdate = effect;
    const bool alive = effect->Update(step);
    g_effectInUpdate = outer;
    if (alive) {
        effect->m_flags |= EFFECT_UPDATED;
        // An effect of the update-only group shows through what it makes, frame by frame.
        if (effect->m_group == kEffectUpdateOnlyGroup)
            NoteEffectDrawn(effect);
    } else if (effect->m_flags & EFFECT_KEEP) {
        effect->Unregister();
        effect->m_flags |= EFFECT_UPDATED;
    } else {
        delete effect;
    }
    g_effectMask2Spawn = false;
    g_effectVolume = saved_volume;
    return alive;
}

bool UpdateEffects(double dt)
{
    GetEffectCamera().Step(dt);
    g_effectTimeStep = dt;
    walk_slots([](CEffect* effect) { UpdateEffect(effect); });
    if (g_effectTimeStep != 0)
        CountDownEffectSoundBlocks(g_effectTimeStep);
    g_effectTimeStep = 0;
    return true;
}

void DrawEffect(CEffect* effect)
{
    if (!effect || effect->m_elapsed < 0)
        return;
    if ((effect->m_drawMask & g_effectDrawMask) && effect->m_group == g_effectDrawGroup &&
        (effect->m_flags & EFFECT_UPDATED)) {
        effect->DrawInWalk();
        NoteEffectDrawn(effect);
    }
}

bool CEffect::DrawInWalk()
{
    EndEffectStateRun();
    return Draw();
}

void DrawEffectSlots()
{
    walk_slots([](CEffect* effect) { DrawEffect(effect); });
    EndEffectStateRun();
}

namespace {

// A group drawn twice: first as itself, then as `second` (3 for groups 2 and 5).
void draw_twice(int group, int second)
{
    DrawEffectSlots();
    g_effectDrawGroup = second;
    DrawEffectSlots();
    g_effectDrawGroup = group;
}

} // namespace

bool DrawEffects(int group, std::int32_t drawMask)
{
    if (group < 0 || group >= kEffectGroupCount)
        return true;
    if (g_effectGroupCount[group] == 0 && !((group == 2 || group == 5) && g_effectGroupCount[3] != 0))
        return true;
    if (g_effectSlots.count == 0 || g_effectSlots.count == g_freeEffectSlots.size())
        return true;

    CEffectDrawContext& context = EffectDrawContext();
    context.Begin();
    IDirect3DDevice9* device = EffectDevice();
    D3DMATRIX world = tovel::graphic::cached_transform(D3DTS_WORLD);
    const bool have_world = device && SUCCEEDED(device->GetTransform(D3DTS_WORLD, &world));

    g_effectDrawGroup = group;
    g_effectDrawMask = drawMask;
    switch (group) {
    case 0: {
        RenderStateGuard ref(D3DRS_ALPHAREF, 8);
        RenderStateGuard func(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        RenderStateGuard test(D3DRS_ALPHATESTENABLE, TRUE);
        RenderStateGuard blend(D3DRS_ALPHABLENDENABLE, TRUE);
        RenderStateGuard src(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RenderStateGuard dest(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawEffectSlots();
        break;
    }
    case 1: draw_twice(1, 1); break;
    case 2: draw_twice(2, 3); break;
    case 4:
    case 5: {
        {
            TextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
            DrawEffectSlots();
        }
        g_effectDrawGroup = group == 5 ? 3 : 4;
        DrawEffectSlots();
        g_effectDrawGroup = group;
        break;
    }
    case 7: {
        RenderStateGuard specular(D3DRS_SPECULARENABLE, FALSE);
        RenderStateGuard fog(D3DRS_FOGENABLE, FALSE);
        RenderStateGuard lighting(D3DRS_LIGHTING, FALSE);
        DrawEffectSlots();
        break;
    }
    default: DrawEffectSlots(); break;
    }

    if (have_world) {
        device->SetTransform(D3DTS_WORLD, &world);
        tovel::graphic::cache_transform(D3DTS_WORLD, world);
    }
    context.End();
    return true;
}

void ReleaseAllEffects()
{
    g_releasing = true;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        if (CEffect* effect = g_effectSlots.entries[i])
            delete effect;
    }
    // Effects started by the destructors above (fades, sounds) never reached the table.
    while (!g_madeDuringRelease.empty()) {
        CEffect* late = g_madeDuringRelease.back();
        g_madeDuringRelease.pop_back();
        delete late;
    }
    g_releasing = false;
    ReleaseEffectMeshPool();
    ReleaseKeptManagerLists();
    ResetEffectSlotTable();
    g_effectResources.Clear();
    ForgetMissingEffectTextures();
    ReleaseDrawContextTexture();
    ClearEffectSoundBlocks();
    g_effectVolume = 100;
    GetEffectCamera().Reset();
}

void ResetEffectEngine()
{
    ReleaseAllEffects();
    ResetSceneManager();
    ResetBatching();
    for (std::int32_t& count : g_effectGroupCount)
        count = 0;
    g_effectTimeStep = 0;
    g_effectUpdateMask = kEffectMaskAll;
    g_effectDrawGroup = kEffectUpdateOnlyGroup;
    g_effectDrawMask = -1;
    g_effectVolume = 100;
    g_effectMask2Spawn = false;
    EffectDrawContext().End();
}
