// Primitives, triangles, screen planes and primitive sprites.
#include "effect_engine/primitive.h"

#include "effect_engine/billboard_texture_scale.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "graphics/field/geometry.h"

#include <cmath>
#include <cstring>

using effect_math::Vec3;

namespace {

// CPrimitive's corners lie in the local xz plane, so kUp is the quad's normal and kForward the
// direction its length runs in.
const Vec3 kUp{0, 1, 0};
const Vec3 kForward{0, 0, 1};

Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// The orientation of a quad or triangle from its axis, alignment and angle.
D3DMATRIX orientation(const float* axis_values, bool align, float angle)
{
    const Vec3 axis = vec(axis_values);
    // With no angle, an unaligned shape keeps its local pose and its axis is not used at all; an
    // aligned one only has its normal laid along the axis.
    if (angle == 0.0f)
        return align ? effect_math::RotationBetween(kUp, effect_math::NormalizeOr(axis, kUp)) : effect_math::Identity();
    if (!align)
        return effect_math::RotationAxis(axis, angle);
    // The left factor acts first: the shape spins about its own normal, and then that normal is
    // tilted onto the axis. Swapped, the spin would be about the world's up instead.
    return effect_math::Multiply(effect_math::RotationAxis(kUp, angle),
                                 effect_math::RotationBetween(kUp, effect_math::NormalizeOr(axis, kUp)));
}

// Places the turned quad or triangle at the position (the matrix's translation).
void place_at(D3DMATRIX& m, const float* position)
{
    // The row is overwritten, not multiplied in, so the position itself is never turned. Call it
    // once the rotation is complete.
    m._41 = position[0];
    m._42 = position[1];
    m._43 = position[2];
}

// Kind 6 takes its colour premultiplied by alpha, so the alpha has to be final before the colour
// comes through here.
std::uint32_t kind_colour(int kind, std::uint32_t colour) { return kind == 6 ? PremultiplyARGB(colour) : colour; }

} // namespace

// A null axis leaves the header's default of (0, 1, 0); any other pointer must lead to three
// floats.
CPrimitive::CPrimitive(const BillboardParams* params, int kind, bool alignToAxis, const float* axis, std::uint32_t,
                       double lifetime)
    : CBillboard(params, kind, lifetime), m_alignToAxis(alignToAxis)
{
    if (axis)
        std::memcpy(m_axis, axis, sizeof m_axis);
}

// Format and stride describe the PrimitiveVertex that BuildVertices writes, so the three have to
// change together.
std::uint32_t CPrimitive::GetFVF() const { return kPrimitiveFVF; }
std::uint32_t CPrimitive::GetStride() const { return sizeof(PrimitiveVertex); }

// The quad's build asks for it each frame: the check is small and sits in the build, and a new
// axis makes the kept half again.
const CPrimitive::FaceTurn& CPrimitive::FaceTurnOfAxis()
{
    // Comparing bytes lets an axis holding NaN still match itself, where a float comparison would
    // remake the half each frame. The price is that 0.0 and -0.0 count as different, which costs
    // one extra build.
    if (m_faceTurn.known && std::memcmp(m_faceTurn.axis, m_axis, sizeof m_axis) == 0)
        return m_faceTurn;
    return MakeFaceTurn();
}

const CPrimitive::FaceTurn& CPrimitive::MakeFaceTurn()
{
    FaceTurn& turn = m_faceTurn;
    const Vec3 axis = effect_math::NormalizeOr(vec(m_axis), kUp);
    // Lays the quad's length (kForward) along the axis and notes where its normal (kUp) ends up;
    // BuildVertices turns that carried normal towards the camera.
    const AxisFirstTurn first = FirstAxisTurn(D3DXVECTOR3(kForward.x, kForward.y, kForward.z),
                                              D3DXVECTOR3(kUp.x, kUp.y, kUp.z), D3DXVECTOR3(axis.x, axis.y, axis.z));
    // The results are copied bytewise into plain float arrays, so a size mismatch has to stop the
    // build.
    static_assert(sizeof first.first == sizeof turn.first && sizeof first.turned == sizeof turn.turned);
    // The axis is kept as given, not normalised, because FaceTurnOfAxis compares it with m_axis.
    // With an axis of (0, 2, 0), a kept (0, 1, 0) would never match and the half would be made
    // every frame.
    std::memcpy(turn.axis, m_axis, sizeof turn.axis);
    turn.along[0] = axis.x;
    turn.along[1] = axis.y;
    turn.along[2] = axis.z;
    std::memcpy(turn.first, &first.first, sizeof turn.first);
    std::memcpy(turn.turned, &first.turned, sizeof turn.turned);
    turn.known = true;
    return turn;
}

int CPrimitive::BuildVertices(void* out)
{
    const float sx = m_current.size[0], sy = m_current.size[1];
    const float px = m_current.pivot[0], py = m_current.pivot[1];
    // Size is a half extent and the pivot shifts the quad in units of it. With sx = 2 and px = 0.5
    // the x values run from -3 to 1: still 4 wide, but off centre. The corner order has to match
    // uvs below.
    const float corners[4][3] = {{-(1 + px) * sx, 0, (1 + py) * sy},
                                 {(1 - px) * sx, 0, (1 + py) * sy},
                                 {-(1 + px) * sx, 0, -(1 - py) * sy},
                                 {(1 - px) * sx, 0, -(1 - py) * sy}};
    D3DMATRIX m;
    // A quad that faces the camera ignores both m_alignToAxis and the current angle.
    if (m_faceCamera) {
        const D3DVECTOR& camera_eye = EffectCameraEye();
        const FaceTurn& turn = FaceTurnOfAxis();
        const Vec3 to_eye{camera_eye.x - m_current.position[0], camera_eye.y - m_current.position[1],
                          camera_eye.z - m_current.position[2]};
        // The quad runs along its axis (the kept first half of its turn) and turns about it
        // towards the camera (the second half, made each frame).
        const D3DXVECTOR3 along(turn.along[0], turn.along[1], turn.along[2]);
        const Vec3 eye = effect_math::NormalizeOr(to_eye, kUp);
        D3DXVECTOR3 w;
        PerpendicularDirection(&w, along, D3DXVECTOR3(eye.x, eye.y, eye.z));
        // Turns the carried normal onto w, the direction across the axis on the eye's side, so the
        // quad faces the camera as far as its fixed axis allows.
        const D3DXMATRIX second = TurnOnto(D3DXVECTOR3(turn.turned[0], turn.turned[1], turn.turned[2]), w);
        D3DMATRIX first;
        std::memcpy(&first, turn.first, sizeof first);
        m = effect_math::Multiply(first, second);
    } else {
        m = orientation(m_axis, m_alignToAxis, m_current.angle);
    }
    place_at(m, m_current.position);

    float su, sv;
    TextureScale(su, sv);
    const float u0 = m_current.uv[0] * su, v0 = m_current.uv[1] * sv;
    const float u1 = m_current.uv[2] * su, v1 = m_current.uv[3] * sv;
    // The larger local z takes v0, so the top of the picture lies towards the positive end of the
    // quad's length.
    const float uvs[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    const std::uint32_t diffuse = kind_colour(m_kind, m_current.color);
    auto* v = static_cast<PrimitiveVertex*>(out);
    for (int i = 0; i < 4; ++i) {
        const effect_math::Vec4 p = effect_math::Transform(corners[i], m);
        v[i] = {p.x, p.y, p.z, diffuse, 0, uvs[i][0], uvs[i][1]};
    }
    return 4;
}

bool CPrimitive::Draw()
{
    // Four vertices are what BuildVertices writes here in every case, so its count needs no check,
    // unlike in CTriangle::Draw.
    PrimitiveVertex vertices[4];
    BuildVertices(vertices);
    return DrawVertices(vertices, false);
}

// Returns 4, or 0 when the triangle cannot be shown. On 0 the first vertices may already have been
// written to out, so callers must go by the count.
int CTriangle::BuildVertices(void* out)
{
    const CEffectDrawContext& context = EffectDrawContext();
    D3DMATRIX placed = orientation(m_axis, m_alignToAxis, m_current.angle);
    place_at(placed, m_current.position);
    const D3DMATRIX m = effect_math::Multiply(placed, context.viewProj);
    float su, sv;
    TextureScale(su, sv);
    const float base_u = m_current.uv[0] * su, base_v = m_current.uv[1] * sv;
    const std::uint32_t alpha = m_current.color >> 24;
    auto* v = static_cast<BillboardVertex*>(out);
    for (int i = 0; i < 3; ++i) {
        // Nothing is clipped: one corner in front of the near plane drops the whole triangle. The
        // negated test also drops a NaN depth.
        const effect_math::Vec4 clip = effect_math::Transform(m_points[i], m);
        if (!(clip.z >= 0))
            return 0;
        const float rhw = 1.0f / clip.w;
        // Maps clip space to pixels, with y flipped. With an offset of 1 and a half width of 640,
        // -1 becomes 0 and 1 becomes 1280.
        const float x = (clip.x * rhw + context.screenOffsetX) * context.halfWidth;
        const float y = (context.screenOffsetY - clip.y * rhw) * context.halfHeight;
        // A w of 0 makes rhw infinite and is caught here, before it can reach the vertex buffer.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rhw))
            return 0;
        const std::uint32_t own = m_colors[i];
        // Red, green and blue come from the corner alone; the current colour adds only its alpha.
        // Two alphas of 128 give 128 * 128 / 255 = 64, and a corner alpha of 255 passes the
        // current one through unchanged.
        const std::uint32_t colour = (own & 0x00FFFFFFu) | ((own >> 24) * alpha / 255) << 24;
        v[i] = {x, y, clip.z * rhw, rhw, kind_colour(m_kind, colour), context.FogSpecular(clip.w),
                base_u + m_uvOffsets[i][0], base_v + m_uvOffsets[i][1]};
    }
    // Repeating the last corner fills the four-vertex quad layout; the quad's second triangle then
    // has no area and draws nothing.
    v[3] = v[2];
    return 4;
}

bool CTriangle::Draw()
{
    BillboardVertex vertices[4];
    if (BuildVertices(vertices) == 0)
        return false;
    return DrawVertices(vertices, true);
}

int C2DPlane::BuildVertices(void* out)
{
    // Position and size are pixels already: no projection, rhw 1.
    WriteScreenQuad(out, m_current.position[0], m_current.position[1], m_current.position[2], 1.0f, m_current.size[0],
                    m_current.size[1], kind_colour(m_kind, m_current.color), 0);
    return 4;
}

bool CPRSprite::Update(double step)
{
    // MapInto changes the rectangle in place, so each update has to start from the full one in
    // m_params; otherwise the sheet's cell would be mapped into last frame's cell.
    std::memcpy(m_current.uv, m_params.uv, sizeof m_current.uv);
    if (!CBillboard::Update(step))
        return false;
    m_anim.MapInto(m_elapsed, m_current.uv);
    return true;
}
