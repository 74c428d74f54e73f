// Billboards, after-image billboards and sprite-sheet billboards.
#include "effect_engine/billboard.h"

#include "effect_engine/billboard_texture_scale.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_probe.h"
#include "effect_engine/resources.h"
#include "effect_engine/vertex_mgr.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/texture.h"

#include <cmath>
#include <cstring>

namespace {

// Float x 255 to a byte, truncated like the drawn colour; a value that is not a number gives 0.
std::uint32_t alpha_byte(float f)
{
    const float scaled = f * 255.0f;
    // The bound keeps the value within the range of a 32-bit integer, outside which the conversion
    // is undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2.0e9f)
        return 0;
    // The mask wraps and does not saturate: 1.0 gives 255, but 1.01 gives 257 and so 1.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu;
}

} // namespace

// Fills every field, with the pivot centred, and returns out so that the call can stand inside
// another expression.
BillboardParams* MakeBillboardParams(BillboardParams* out, const float* position, const float* size,
                                     std::uint32_t color, const float* uv, float angle)
{
    std::memcpy(out->position, position, sizeof out->position);
    std::memcpy(out->size, size, sizeof out->size);
    out->pivot[0] = out->pivot[1] = 0.0f;
    out->angle = angle;
    out->color = color;
    std::memcpy(out->uv, uv, sizeof out->uv);
    return out;
}

// m_params keeps the values the tweens start from and m_current the values drawn; both begin
// equal. The update mask is chosen from g_effectMask2Spawn as it stands at construction.
CBillboard::CBillboard(const BillboardParams* params, int kind, double lifetime)
    : m_kind(kind), m_params(*params), m_lifetime(lifetime),
      m_baseAlpha(static_cast<float>(params->color >> 24) / 255.0f),
      m_updateMask(g_effectMask2Spawn ? kEffectMaskActor : kEffectMaskPlain), m_current(*params)
{
}

// The slot and the flags are copied too, so a copy of a registered billboard carries
// EFFECT_REGISTERED until its maker clears it, as EmitAfterImage does.
CBillboard::CBillboard(const CBillboard& other)
    : m_slot(other.m_slot), m_kind(other.m_kind), m_params(other.m_params), m_lifetime(other.m_lifetime),
      m_baseAlpha(other.m_baseAlpha), m_flags(other.m_flags), m_updateMask(other.m_updateMask),
      m_drawMask(other.m_drawMask), m_elapsed(other.m_elapsed), m_timeScale(other.m_timeScale),
      m_texture(other.m_texture), m_zEnable(other.m_zEnable), m_current(other.m_current),
      m_tweensRunning(other.m_tweensRunning), m_makerClass(other.m_makerClass), m_makerPlaced(other.m_makerPlaced)
{
    for (int i = 0; i < kBillboardTweenCount; ++i)
        m_tweens[i] = other.m_tweens[i];
}

CBillboard::~CBillboard()
{
    ForgetWatchedBillboard(this);
    // Leaves the manager while the object is still whole, and only if it is registered, before the
    // texture reference is given up.
    if (m_flags & EFFECT_REGISTERED)
        LeaveVertexMgr(this);
    ReleaseEffectTexture(m_texture);
}

bool CBillboard::SetTexture(const wchar_t* name) { return LoadEffectTexture(m_texture, name); }

// Inline in the update's loop, which is unrolled over the slots: each slot's case is then its own
// call of its invoker, with no call of this function and no switch a slot.
[[gnu::always_inline]] inline bool CBillboard::RunTween(int slot)
{
    const TweenSlot& tween = m_tweens[slot];
    const double e = m_elapsed, d = m_lifetime;
    switch (slot) {
    case kTweenPosition: return InvokeTween(m_current.position, m_params.position, e, d, tween);
    case kTweenSize: return InvokeTween(m_current.size, m_params.size, e, d, tween);
    case kTweenPivot: return InvokeTween(m_current.pivot, m_params.pivot, e, d, tween);
    case kTweenAngle: return InvokeTween(&m_current.angle, &m_params.angle, e, d, tween);
    case kTweenColor: {
        if (!tween.active())
            return true;
        // The packed colour is spread to floats for the tween, starting from m_params, and packed
        // again afterwards.
        const EffectColor start = EffectColor::FromARGB(m_params.color);
        EffectColor out = EffectColor::FromARGB(m_current.color);
        const bool result = InvokeTween(&out.r, &start.r, e, d, tween);
        m_current.color = out.ToARGB();
        return result;
    }
    case kTweenAlpha: {
        if (!tween.active())
            return true;
        // Runs after the colour slot and replaces only the top byte, so with both set the alpha
        // tween wins: an output of 0.5 gives 127 whatever alpha the colour tween wrote.
        float out = static_cast<float>(m_current.color >> 24) / 255.0f;
        const bool result = InvokeTween(&out, &m_baseAlpha, e, d, tween);
        m_current.color = (m_current.color & 0x00FFFFFFu) | alpha_byte(out) << 24;
        return result;
    }
    case kTweenUV: return InvokeTween(m_current.uv, m_params.uv, e, d, tween);
    default: return true;
    }
}

// The update's loop below is unrolled over every slot.
static_assert(kBillboardTweenCount == 7, "the update's unroll names the slot count");

bool CBillboard::Update(double)
{
    // A slot with no tween leaves its value as it is and reports true: it is passed over.
    if (m_elapsed < m_lifetime) {
#pragma GCC unroll 7
        for (int slot = 0; slot < kBillboardTweenCount; ++slot)
            if (m_tweens[slot].active())
                RunTween(slot);
        // Tween results are ignored up to here: a tween that reports its end early does not end
        // the billboard before its lifetime.
        return true;
    }
    // After the lifetime only the slots that asked to go on run; each result keeps its bit.
    for (int slot = 0; slot < kBillboardTweenCount; ++slot) {
        // A bit whose slot holds no tween is passed over and stays set, which keeps the billboard
        // alive. With no bit set, the first update at or past the lifetime ends it.
        const std::uint32_t bit = BillboardTweenBit(slot);
        if (!(m_tweensRunning & bit) || !m_tweens[slot].active())
            continue;
        if (!RunTween(slot))
            m_tweensRunning &= ~bit;
    }
    return m_tweensRunning != 0;
}

int CBillboard::BuildVertices(void* out)
{
    const CEffectDrawContext& context = EffectDrawContext();
    EffectScreenPoint p;
    if (!context.Project(m_current.position, p))
        return 0;
    std::uint32_t diffuse = m_current.color;
    // Kind 6 takes its colour multiplied by its alpha beforehand; the other kinds pass it on
    // unchanged.
    if (m_kind == 6)
        diffuse = PremultiplyARGB(diffuse);
    const std::uint32_t specular = context.FogSpecular(p.w);

    // Turns the world half sizes into screen ones at the depth of the point; rhw makes them shrink
    // with distance.
    const float hw = context.projScale * m_current.size[0] * p.rhw;
    const float hh = context.projScale * m_current.size[1] * p.rhw;
    WriteScreenQuad(out, p.x, p.y, p.z, p.rhw, hw, hh, diffuse, specular);
    return 4;
}

void CBillboard::WriteScreenQuad(void* out, float x, float y, float z, float rhw, float halfWidth, float halfHeight,
                                 std::uint32_t diffuse, std::uint32_t specular) const
{
    // The pivot moves the quad, not the point: px = 1 gives left = -2 * halfWidth and right = 0,
    // so the quad lies wholly to the left of x. Screen y grows downwards, so py = 1 puts it above.
    const float px = m_current.pivot[0], py = m_current.pivot[1];
    const float left = -(1.0f + px) * halfWidth, right = (1.0f - px) * halfWidth;
    const float top = -(1.0f + py) * halfHeight, bottom = (1.0f - py) * halfHeight;
    float su, sv;
    // Texture rectangles are given relative to the image, which may fill only part of its surface:
    // 200 texels of 256 turn a u of 1 into 0.78125.
    TextureScale(su, sv);
    const float u0 = m_current.uv[0] * su, v0 = m_current.uv[1] * sv;
    const float u1 = m_current.uv[2] * su, v1 = m_current.uv[3] * sv;
    // The corners go left to right, top row first, the order in which a strip of four covers the
    // quad; the uvs must follow the same order.
    const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    const float uvs[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    // Exactly 0 takes the unrotated path; any other angle turns the corners in screen space.
    const bool turned = m_current.angle != 0.0f;
    float c = 1.0f, s = 0.0f;
    if (turned) {
        c = static_cast<float>(std::cos(static_cast<double>(m_current.angle)));
        s = static_cast<float>(std::sin(static_cast<double>(m_current.angle)));
    }
    auto* v = static_cast<BillboardVertex*>(out);
    for (int i = 0; i < 4; ++i) {
        float cx = corners[i][0], cy = corners[i][1];
        if (turned) {
            // Turns about the projected point, so a quad with a pivot swings round it. With y
            // downwards, a positive angle looks clockwise.
            const float rx = c * cx - s * cy, ry = s * cx + c * cy;
            cx = rx;
            cy = ry;
        }
        v[i] = {x + cx, y + cy, z, rhw, diffuse, specular, uvs[i][0], uvs[i][1]};
    }
}

std::uint32_t CBillboard::GetFVF() const { return kBillboardFVF; }
std::uint32_t CBillboard::GetStride() const { return sizeof(BillboardVertex); }

// World y grows upwards, so the top is the larger value, unlike in WriteScreenQuad: y = 10 and
// half height 2 give top 12 and bottom 8. The angle is left out of account.
float* CBillboard::GetRect(float out[4]) const
{
    const float x = m_current.position[0], y = m_current.position[1];
    out[0] = x - (1.0f + m_current.pivot[0]) * m_current.size[0];
    out[1] = y + (1.0f + m_current.pivot[1]) * m_current.size[1];
    out[2] = x + (1.0f - m_current.pivot[0]) * m_current.size[0];
    out[3] = y - (1.0f - m_current.pivot[1]) * m_current.size[1];
    return out;
}

bool CBillboard::DrawVertices(const void* vertices, bool triangleList)
{
    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return true;
    // Format and stride come from the virtual getters, so a derived class with other vertices has
    // to override both in step with its BuildVertices.
    device->SetFVF(GetFVF());
    IDirect3DBaseTexture9* texture = m_texture ? m_texture->texture.get() : nullptr;
    const HRESULT hr = device->SetTexture(0, texture);
    if (FAILED(hr))
        debug_printf("%s: %s\n", "D3D_SetTexture", GetHResultText(hr));
    if (triangleList)
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, GetStride());
    else
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, GetStride());
    return true;
}

bool CBillboard::Draw()
{
    // Room for four vertices of this layout, the most an override of BuildVertices may write here.
    BillboardVertex vertices[4];
    if (BuildVertices(vertices) == 0)
        return false;
    return DrawVertices(vertices, false);
}

CBBAfter::CBBAfter(const BillboardParams* params, int kind, double lifetime)
    : CBillboard(params, kind, lifetime), m_afterInterval(static_cast<double>(0.1f)), m_afterLifetime(lifetime)
{
}

bool CBBAfter::Update(double step)
{
    if (!CBillboard::Update(step))
        return false;
    // An interval of 0 turns the after-images off.
    if (m_afterInterval != 0) {
        // Quotients of a negative or non-finite time never reach the truncation.
        const double before = (m_elapsed - step) / m_afterInterval;
        const double now = m_elapsed / m_afterInterval;
        // A step that crosses a multiple of the interval emits one image, however many it crosses:
        // at interval 0.1, elapsed 0.32 and step 0.04 the quotients are 2.8 and 3.2, so 2 becomes
        // 3. The result of EmitAfterImage becomes that of the update.
        if (std::isfinite(before) && std::isfinite(now) && std::trunc(before) != std::trunc(now))
            return EmitAfterImage();
    }
    return true;
}

bool CBBAfter::EmitAfterImage()
{
    const double lifetime = m_lifetime;
    // The lifetime is swapped just for the copy, which takes it over in its constructor, and then
    // restored.
    m_lifetime = m_afterLifetime;
    // Copies the base part alone, so the image is a plain billboard that emits no images of its
    // own.
    auto* copy = new CBillboard(static_cast<const CBillboard&>(*this));
    m_lifetime = lifetime;
    // With EFFECT_REGISTERED left on, the copy's destructor would leave a manager it never joined;
    // with EFFECT_KEEP, the manager would let it go without deleting it.
    copy->m_flags &= ~(EFFECT_REGISTERED | EFFECT_KEEP);
    copy->m_slot = -1;
    // The copy constructor shares the pointer without a reference, and the copy's destructor will
    // release one.
    if (copy->m_texture)
        copy->m_texture->AddRef();
    copy->m_tweensRunning = 0;
    copy->m_elapsed = 0;
    // The copy is touched again only if it was accepted. Its start position is set as well as the
    // current one, and the position tween is removed so that it cannot move.
    if (register_effect(copy)) {
        // The copy stays where its emitter was; its other tweens replay from their start.
        std::memcpy(copy->m_params.position, m_current.position, sizeof copy->m_params.position);
        std::memcpy(copy->m_current.position, m_current.position, sizeof copy->m_current.position);
        copy->m_tweens[kTweenPosition] = TweenSlot{};
    }
    return true;
}

std::uint32_t SpriteSheetAnim::FrameAt(double elapsed) const
{
    if (frameCount == 0)
        return 0;
    // Without an easing, a zero duration gives infinity or no number here, and the next test turns
    // that into frame 0.
    const double f = ease ? static_cast<double>(ease(elapsed / duration)) : elapsed / duration;
    if (!std::isfinite(f) || f < 0)
        return 0;
    if (f <= 1.0) {
        // The first pass is cut into frameCount + 1 shares and the last frame takes the final two:
        // with 4 frames, 0.5 gives frame 2, while 0.7 and 0.9 both give frame 3.
        const double frame = std::trunc((frameCount + 1) * f);
        return frame >= frameCount - 1 ? frameCount - 1 : static_cast<std::uint32_t>(frame);
    }
    if (mode == 1) {
        // Later passes use other shares, the last frame getting half of one: with 4 frames the
        // fraction is multiplied by 3.5, so 1.5 gives frame 1 and 1.9 gives frame 3.
        const double frame = std::trunc(std::fmod(f, 1.0) * (frameCount - 0.5));
        return frame >= frameCount ? 0 : static_cast<std::uint32_t>(frame);
    }
    if (mode == 2)
        return frameCount - 1;
    return 0;
}

void SpriteSheetAnim::FrameRect(double elapsed, float out[4]) const
{
    // Cells are counted along a row, then down: frame 6 in 4 columns is column 2, row 1. Zero
    // columns count as one, which avoids a division by zero.
    const std::uint32_t i = FrameAt(elapsed) + firstFrame;
    const std::uint32_t cols = columns ? columns : 1;
    const float column = static_cast<float>(i % cols), row = static_cast<float>(i / cols);
    out[0] = column * cellWidth;
    out[1] = row * cellHeight;
    out[2] = column * cellWidth + cellWidth;
    out[3] = row * cellHeight + cellHeight;
}

void SpriteSheetAnim::MapInto(double elapsed, float uv[4]) const
{
    float r[4];
    FrameRect(elapsed, r);
    // Size and origin are read before uv is overwritten. A range of 0.5 to 1 with a cell of 0.25
    // to 0.5 becomes 0.625 to 0.75.
    const float w = uv[2] - uv[0], h = uv[3] - uv[1];
    const float u0 = uv[0], v0 = uv[1];
    uv[0] = u0 + w * r[0];
    uv[2] = u0 + w * r[2];
    uv[1] = v0 + h * r[1];
    uv[3] = v0 + h * r[3];
}

bool CBBSprite::Update(double step)
{
    // MapInto narrows the rectangle in place, so it must start from the full one each time, or it
    // would shrink frame after frame. A texture rectangle tween runs in between, and the cell is
    // then mapped into its result.
    std::memcpy(m_current.uv, m_params.uv, sizeof m_current.uv);
    if (!CBillboard::Update(step))
        return false;
    m_anim.MapInto(m_elapsed, m_current.uv);
    return true;
}
