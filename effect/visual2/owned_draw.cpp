// Draws of owned children.
#include "effect/visual2/owned_draw.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/primitive.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"

namespace efEffect {

// Draws an effect's own children at once, with scoped guards undoing each state change when the
// function or branch is left. Both functions skip null children and return true whether or not
// anything was drawn.
bool DrawOwnedChild(CBillboard* child)
{
    const tovel::graphic::world_transform_guard_t world;
    const RenderStateGuard unlit(D3DRS_LIGHTING, FALSE);
    tovel::graphic::apply_world_transform(*tovel::graphic::identity_matrix());
    if (child)
        child->Draw();
    return true;
}

bool DrawDarkeningParts(const std::vector<CPrimitive*>& parts)
{
    const tovel::graphic::world_transform_guard_t world;
    tovel::graphic::apply_world_transform(*tovel::graphic::identity_matrix());
    for (CPrimitive* part : parts) {
        if (!part)
            continue;
        if (part->m_kind == 6) {
            // These guards end with the branch, so the next part of another kind gets the earlier
            // blend factors back. A source of 0.25 over 0.8 leaves 0.8 * 0.75 = 0.6.
            const RenderStateGuard source(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            const RenderStateGuard destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
            part->Draw();
        } else {
            part->Draw();
        }
    }
    return true;
}

} // namespace efEffect
