// Model effects: tweens, gradients and the draw.
#include "effect_engine/effect_model.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/resources.h"
#include "engine/graphic/shared_values.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/texture.h"

#include <cstring>
#include <optional>

namespace {

EffectColor colour_of(std::uint32_t argb) { return EffectColor::FromARGB(argb); }

} // namespace

// Everything is copied out of `params`, so the caller may drop it afterwards. `m_start` stays as
// the tweens' origin while the members beside it hold the current values. The mesh is still empty
// here.
CEffectModel::CEffectModel(const EffectModelParams* params, int group, double lifetime)
    : CEffect(group, kEffectMaskPlain, 1, 0.0, 5), m_start(*params), m_lifetime(lifetime), m_angle(params->angle),
      m_firstColor(params->firstColor), m_lastColor(params->lastColor)
{
    std::memcpy(m_position, params->position, sizeof m_position);
    std::memcpy(m_scale, params->scale, sizeof m_scale);
    std::memcpy(m_uv, params->uv, sizeof m_uv);
    m_model.m_color = params->firstColor;
}

CEffectModel::~CEffectModel() { ReleaseEffectTexture(m_texture); }

bool CEffectModel::Update(double)
{
    const double e = m_elapsed, life = m_lifetime;
    // UpdateEffect has already added the step to `m_elapsed`, so the update that reaches the
    // lifetime runs no tween, and a lifetime of 0 ends on the first update. False makes
    // UpdateEffect delete or unregister the effect, which it still reads after this call, so a
    // hook must not delete the model itself.
    if (e >= life)
        return m_endHook ? m_endHook(*this) : false;
    // The tweens are given the start values and the elapsed time rather than last frame's result,
    // so rounding doesn't build up.
    InvokeTween(m_position, m_start.position, e, life, m_tweens[kModelTweenPosition]);
    InvokeTween(m_scale, m_start.scale, e, life, m_tweens[kModelTweenScale]);
    InvokeTween(&m_angle, &m_start.angle, e, life, m_tweens[kModelTweenAngle]);
    InvokeTween(m_uv, m_start.uv, e, life, m_tweens[kModelTweenUV]);

    const TweenSlot& first_slot = m_tweens[kModelTweenFirstColor];
    const TweenSlot& last_slot = m_tweens[kModelTweenLastColor];
    if (first_slot.active() || last_slot.active()) {
        // A slot without a tween keeps its start colour.
        const EffectColor first_start = colour_of(m_start.firstColor), last_start = colour_of(m_start.lastColor);
        EffectColor first = first_start, last = last_start;
        // `&first.r` stands for the whole colour: SetColorGradient below reads four floats from
        // it, so the channels of EffectColor must stay adjacent and in order.
        InvokeTween(&first.r, &first_start.r, e, life, first_slot);
        InvokeTween(&last.r, &last_start.r, e, life, last_slot);
        const std::uint32_t first_argb = first.ToARGB(), last_argb = last.ToARGB();
        // Comparing packed colours skips changes too small to alter a byte, which spares the mesh
        // a rewrite of its vertex buffer.
        if (first_argb != m_firstColor || last_argb != m_lastColor) {
            if (first_argb == last_argb)
                m_model.FillColor(first_argb);
            else
                m_model.SetColorGradient(&first.r, &last.r, m_colorEase);
        }
        m_firstColor = first_argb;
        m_lastColor = last_argb;
    }

    // Alpha comes after colour because the colour fills above also write the alpha byte. In the
    // other order they would overwrite the fade.
    const TweenSlot& alpha_slot = m_tweens[kModelTweenAlpha];
    if (alpha_slot.active()) {
        float f = 1.0f;
        const float one = 1.0f;
        InvokeTween(&f, &one, e, life, alpha_slot);
        // The tween yields a factor on the start alpha, not an alpha: a start of 200 with a factor
        // of 0.5 gives 100. The fraction is cut off.
        const int first_alpha = static_cast<int>(static_cast<float>(m_start.firstColor >> 24) * f);
        const int last_alpha = static_cast<int>(static_cast<float>(m_start.lastColor >> 24) * f);
        if (first_alpha != static_cast<int>(m_firstColor >> 24) || last_alpha != static_cast<int>(m_lastColor >> 24)) {
            if (first_alpha == last_alpha)
                m_model.FillAlpha(first_alpha);
            else
                m_model.SetAlphaGradient(first_alpha, last_alpha, m_alphaEase);
        }
        // Only the top byte is replaced, so 0xFFFF8000 at alpha 100 becomes 0x64FF8000. The next
        // update compares against this value.
        m_firstColor = (m_firstColor & 0x00FFFFFFu) | (static_cast<std::uint32_t>(first_alpha) & 0xFFu) << 24;
        m_lastColor = (m_lastColor & 0x00FFFFFFu) | (static_cast<std::uint32_t>(last_alpha) & 0xFFu) << 24;
    }
    return true;
}

D3DMATRIX CEffectModel::BuildWorldMatrix() const
{
    const effect_math::Vec3 up{0, 1, 0};
    const effect_math::Vec3 axis{m_axis[0], m_axis[1], m_axis[2]};
    D3DMATRIX rotation;
    if (m_aim) {
        // When aimed, the angle spins the model about its own height before that height is tipped
        // onto `m_axis`; otherwise `m_axis` is itself the axis of rotation.
        const D3DMATRIX spin = m_angle == 0.0f ? effect_math::Identity() : effect_math::RotationAxis(up, m_angle);
        rotation = effect_math::Multiply(spin, effect_math::RotationBetween(up, axis));
    } else {
        rotation = effect_math::RotationAxis(axis, m_angle);
    }
    if (m_faceCamera) {
        const D3DVECTOR& view = EffectDrawContext().viewDir;
        // The height axis is turned against the view direction, after the rotation above, so a
        // tube is seen along its length.
        rotation = effect_math::Multiply(rotation, effect_math::RotationBetween(up, {-view.x, -view.y, -view.z}));
    }
    D3DMATRIX scaling = effect_math::Identity();
    scaling._11 = m_scale[0];
    scaling._22 = m_scale[1];
    scaling._33 = m_scale[2];
    // Scaling comes first and so acts along the model's own axes: a tube of height 1 with a y
    // scale of 3 is 3 long whichever way it points.
    D3DMATRIX world = effect_math::Multiply(scaling, rotation);
    // Written after the product, so the position is neither scaled nor rotated.
    world._41 = m_position[0];
    world._42 = m_position[1];
    world._43 = m_position[2];
    return world;
}

D3DMATRIX CEffectModel::BuildUVMatrix() const
{
    D3DMATRIX uv = effect_math::Identity();
    // With `m_uv` {0.25, 0, 0.75, 1}, u is scaled by 0.5 and moved by 0.25, so 0..1 becomes
    // 0.25..0.75.
    uv._11 = m_uv[2] - m_uv[0];
    uv._22 = m_uv[3] - m_uv[1];
    // Two-component coordinates take their translation from the third row.
    uv._31 = m_uv[0];
    uv._32 = m_uv[1];
    return uv;
}

bool CEffectModel::Draw() { return DrawModel(false); }
bool CEffectModel::DrawInWalk() { return DrawModel(true); }

bool CEffectModel::DrawModel(bool inRun)
{
    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return true;
    const D3DMATRIX world = BuildWorldMatrix();
    tovel::graphic::matrix_t recorded;
    std::memcpy(&recorded, &world, sizeof world);
    // The world transform isn't put back here; DrawEffects restores it after the whole pass.
    tovel::graphic::apply_world_transform(recorded);

    // Without this flag the stage ignores the texture matrix set below. The guard is optional so
    // that it lives until the function returns, past the mesh's draw, yet stays empty in a run.
    std::optional<TextureStageStateGuard> transform_flags;
    if (inRun)
        HoldTextureStageStateInRun(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    else
        transform_flags.emplace(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    const D3DMATRIX uv = BuildUVMatrix();
    device->SetTransform(D3DTS_TEXTURE0, &uv);

    const HRESULT hr = device->SetTexture(0, m_texture ? m_texture->texture.get() : nullptr);
    // A failure is only logged, and the draw goes on.
    if (FAILED(hr))
        debug_printf("%s: %s\n", "D3D_SetTexture", GetHResultText(hr));

    const DWORD cull_mode = m_cull ? D3DCULL_CCW : D3DCULL_NONE, z_enable = m_zEnable ? TRUE : FALSE;
    const auto address = static_cast<DWORD>(m_addressMode);
    std::optional<HeldRenderStateGuard> cull, depth;
    std::optional<HeldSamplerStateGuard> address_u, address_v;
    if (inRun) {
        HoldRenderStateInRun(D3DRS_CULLMODE, cull_mode);
        HoldRenderStateInRun(D3DRS_ZENABLE, z_enable);
        HoldSamplerStateInRun(D3DSAMP_ADDRESSU, address);
        HoldSamplerStateInRun(D3DSAMP_ADDRESSV, address);
    } else {
        cull.emplace(D3DRS_CULLMODE, cull_mode);
        depth.emplace(D3DRS_ZENABLE, z_enable);
        address_u.emplace(D3DSAMP_ADDRESSU, address);
        address_v.emplace(D3DSAMP_ADDRESSV, address);
    }
    // Clipping has its own guard even in a run, so the plane doesn't cut the next effect. The
    // value 1 is the bit of plane 0.
    std::optional<RenderStateGuard> clip;
    if (m_clip) {
        device->SetClipPlane(0, m_clipPlane);
        clip.emplace(D3DRS_CLIPPLANEENABLE, 1);
    }
    // The result is dropped: a failed mesh draw doesn't end the effect.
    m_model.Draw(inRun);
    return true;
}
