// The effect engine's entries of the host table.
#include "effect_engine/effect_host_link.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_probe.h"
#include "graphics/effect_host.h"

namespace {

void (*g_lightApplier)() = nullptr;

void end() { EffectDrawContext().End(); }

void update(double dt, std::uint32_t mask, bool mask2_spawn)
{
    // UpdateEffects takes just the time step, so the mask and the spawn flag are set as globals
    // around the call. The previous values come back afterwards, which keeps a later update_as_is
    // on the settings it had before.
    const std::uint32_t saved_mask = g_effectUpdateMask;
    const bool saved_spawn = g_effectMask2Spawn;
    g_effectUpdateMask = mask;
    g_effectMask2Spawn = mask2_spawn;
    UpdateEffects(dt);
    g_effectUpdateMask = saved_mask;
    g_effectMask2Spawn = saved_spawn;
}

void draw(int group, std::int32_t mask)
{
    // Hiding the passes stops the drawing alone; update does not ask, so effects keep ageing while
    // hidden.
    if (EffectPassesShown())
        DrawEffects(group, mask);
}

} // namespace

void SetEffectLightApplier(void (*apply)()) { g_lightApplier = apply; }

void BeginEffectFrame()
{
    EffectDrawContext().Begin();
    // Null until a light applier has been set, in which case the frame begins with the draw
    // context alone.
    if (g_lightApplier)
        g_lightApplier();
}

void InstallEffectHost()
{
    EffectHostOps ops;
    ops.begin = BeginEffectFrame;
    ops.end = end;
    ops.update = update;
    ops.update_as_is = [](double dt) { UpdateEffects(dt); };
    ops.draw = draw;
    ops.release_all = ReleaseAllEffects;
    ops.live_count = LiveEffectCount;
    SetEffectHostOps(&ops);
}

void RemoveEffectHost()
{
    ReleaseAllEffects();
    SetEffectHostOps(nullptr);
}
