// Effect class frame helpers.
#include "effect/visual2/effect_frame.h"

#include "effect_engine/vertex_mgr.h"

#include <cstring>

namespace efEffect {

BillboardParams ChildParams(const float position[3], float width, float height, std::uint32_t colour)
{
    // Zeroing supplies the pivot, angle and upper texture corner, so only the far corner has to be
    // set below.
    BillboardParams params{};
    std::memcpy(params.position, position, sizeof params.position);
    params.size[0] = width;
    params.size[1] = height;
    params.color = colour;
    params.uv[2] = params.uv[3] = 1.0f;
    return params;
}

CBillboard* AdoptChild(CBillboard* child, const wchar_t* texture)
{
    // Go on with the returned pointer, not with child: it is null when registration was refused. A
    // null or empty name leaves the child without a texture.
    CBillboard* taken = register_effect(child);
    if (taken && texture && *texture)
        taken->SetTexture(texture);
    return taken;
}

CBillboard* SpawnChildBillboard(int kind, const BillboardParams& params, double lifetime, const wchar_t* texture)
{
    return AdoptChild(new CBillboard(&params, kind, lifetime), texture);
}

} // namespace efEffect
