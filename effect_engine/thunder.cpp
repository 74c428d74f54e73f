// Lightning bolts, volts, runs and thunder balls.
#include "effect_engine/thunder.h"

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/resources.h"
#include "effect_engine/time_idioms.h"
#include "effect_engine/vertex_mgr.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shapes lightning as a jittered ribbon along two joined curves and draws it as a screen-space
// triangle strip. SetUpAutomatic picks jitter and segment count and makes the first build. After
// that the updates redraw the jitter through Rebuild and alter the colours or the visible range,
// and Draw projects the points in m_bolt. Draw needs a build that matches m_segments, so Rebuild
// must come first. The ball draws nothing itself: its update creates volts and sparks that run on
// their own.
void copy3(float out[3], const float* in) { std::memcpy(out, in, 3 * sizeof(float)); }

float distance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A segment count from a quotient that may be anything: not a number gives 1, above 32 gives 32.
int segments_of(float quotient)
{
    // The negated test is also true for NaN, so the cast below only sees values from 1 up to the
    // maximum.
    if (!(quotient >= 1.0f))
        return 1;
    if (quotient >= static_cast<float>(kThunderMaxSegments))
        return kThunderMaxSegments;
    return static_cast<int>(quotient);
}

// A visible index trunc(x) held to 0..n; a quotient that is not a number gives 0.
std::int32_t visible_index(float x, int n)
{
    if (!(x > 0.0f))
        return 0;
    if (x >= static_cast<float>(n))
        return n;
    return static_cast<std::int32_t>(x);
}

// Two vertices of a ribbon strip at a projected point.
struct RibbonVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};
// The size is the stride given to DrawPrimitiveUP: 16 bytes of position, 8 of colours and 8 of
// texture coordinates, in the order kBillboardFVF has to describe.
static_assert(sizeof(RibbonVertex) == 32);

} // namespace

// Leaves m_segments at 0 and m_builtSegments at -1, so Draw returns false until Rebuild has run. A
// rebuildInterval of 0 means the jitter is not redrawn by the update.
CEffectThunder::CEffectThunder(const float* start, const float* middle, const float* end, float width, float jitter,
                               std::uint32_t, float rebuildInterval)
    : CEffect(5, kEffectMaskPlain, 1, 0.0, 1), m_width(width), m_jitter(jitter),
      m_rebuildInterval(static_cast<double>(rebuildInterval))
{
    copy3(m_start, start);
    copy3(m_middle, middle);
    copy3(m_end, end);
}

CEffectThunder::~CEffectThunder() { ReleaseEffectTexture(m_texture); }

bool CEffectThunder::Rebuild()
{
    const int n = std::clamp(m_segments, 1, kThunderMaxSegments);
    m_segments = n;
    // The path is cached by segment count alone. Moving m_start, m_middle or m_end later reshapes
    // it only once m_builtSegments differs from the count again.
    if (m_builtSegments != n) {
        m_builtSegments = n;
        float q[3];
        // A quarter of the start-to-end vector. The control points middle - q and middle + q lie
        // on one line through the middle, so the two halves meet there without a kink.
        for (int k = 0; k < 3; ++k)
            q[k] = (m_end[k] - m_start[k]) / 4.0f;
        for (int i = 0; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            float u, p0[3], p1[3], p2[3];
            // Each half maps its share of f onto u = 0..1. With n = 4, i = 1 gives u = 0.5 in the
            // first half, and i = 2 gives u = 0 in the second, which is exactly the middle point.
            if (f < 0.5f) {
                u = 2.0f * f;
                for (int k = 0; k < 3; ++k) {
                    p0[k] = m_start[k];
                    p1[k] = m_middle[k] - q[k];
                    p2[k] = m_middle[k];
                }
            } else {
                u = 2.0f * f - 1.0f;
                for (int k = 0; k < 3; ++k) {
                    p0[k] = m_middle[k];
                    p1[k] = m_middle[k] + q[k];
                    p2[k] = m_end[k];
                }
            }
            // Quadratic Bezier in expanded form: u = 0 yields p0 and u = 1 yields p2.
            for (int k = 0; k < 3; ++k)
                m_path[i][k] = (p2[k] - 2.0f * p1[k] + p0[k]) * u * u + 2.0f * (p1[k] - p0[k]) * u + p0[k];
        }
    }
    // The ends stay pinned to the given points. Inner points are displaced from m_path, not from
    // their last place, so jitter does not build up over rebuilds. One segment has no inner points
    // and stays straight.
    copy3(m_bolt[0], m_start);
    copy3(m_bolt[n], m_end);
    for (int i = 1; i < n; ++i) {
        float d[3];
        RandomDirection(d);
        const float r = rand_range_float(g_effectUnitRange) * m_jitter;
        for (int k = 0; k < 3; ++k)
            m_bolt[i][k] = m_path[i][k] + d[k] * r;
    }
    // Both limits move by the same amount, which keeps the texture step per segment in Draw
    // unchanged.
    const float slide = rand_range_float(g_effectUnitRange);
    m_vMin += slide;
    m_vMax += slide;
    return true;
}

void CEffectThunder::RebuildOnInterval(double dt)
{
    // The count serves only as yes or no: a long step that crosses several periods rebuilds once,
    // since each build would overwrite the one before.
    if (m_rebuildInterval != 0 && EveryCount(m_rebuildInterval, m_elapsed, dt) != 0)
        Rebuild();
}

bool CEffectThunder::Update(double dt)
{
    RebuildOnInterval(dt);
    return true;
}

void CEffectThunder::SetUpAutomatic(float width, float jitter, int segments)
{
    // Measured in straight lines through the middle. Length 10 and width 0.5 give a jitter of 0.5
    // and 10 / 0.5 / 5 = 4 segments.
    const float length = distance(m_start, m_middle) + distance(m_end, m_middle);
    m_jitter = jitter != 0.0f ? jitter : length * width / 10.0f;
    if (!std::isfinite(m_jitter))
        m_jitter = 0.0f;
    // A width of 0 would divide by zero: the count is held to 1..32 before any truncation.
    m_segments = segments != 0 ? segments : segments_of(length / width / 5.0f);
    // Needed for a count given by the caller, which does not pass through segments_of.
    m_segments = std::clamp(m_segments, 1, kThunderMaxSegments);
    // Shows the whole bolt; left at 0, the range would be empty and Draw would emit nothing.
    m_lastVisible = m_segments;
    Rebuild();
}

bool CEffectThunder::Draw()
{
    const int n = m_segments;
    if (n < 1 || m_builtSegments != n)
        return false;
    // Once the equality test below is passed, 0 <= first < last <= n holds, so the loop stays
    // inside the point arrays. The corrected values are stored back in the members.
    m_firstVisible = std::max(0, std::min(m_firstVisible, m_lastVisible));
    m_lastVisible = std::min(n, m_lastVisible);
    if (m_lastVisible < m_firstVisible)
        m_lastVisible = m_firstVisible;
    if (m_lastVisible == m_firstVisible)
        return true;

    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return true;
    const HRESULT hr = device->SetTexture(0, m_texture ? m_texture->texture.get() : nullptr);
    if (FAILED(hr))
        debug_printf("%s: %s\n", "D3D_SetTexture", GetHResultText(hr));
    device->SetFVF(kBillboardFVF);
    RenderStateGuard z_enable(D3DRS_ZENABLE, m_zEnable ? TRUE : FALSE);
    // The texture slides along the bolt at every rebuild.
    SamplerStateGuard wrap_u(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SamplerStateGuard wrap_v(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);

    const CEffectDrawContext& context = EffectDrawContext();
    EffectScreenPoint screen[kThunderMaxSegments + 1];
    bool seen[kThunderMaxSegments + 1];
    // Points outside the visible range are projected too, because the direction at the edge of the
    // range is taken from its neighbours.
    for (int i = 0; i <= n; ++i)
        seen[i] = context.Project(m_bolt[i], screen[i]);
    const float k = m_width * context.projScale;

    RibbonVertex strip[2 * (kThunderMaxSegments + 1)];
    int points = 0;
    // Sends the points gathered so far as one strip. Each point adds two vertices, so 3 points
    // make 6 vertices and 4 triangles; a lone point makes none and is dropped.
    auto flush = [&] {
        if (points > 1)
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(2 * points - 2), strip, sizeof(RibbonVertex));
        points = 0;
    };
    float v = m_vMin;
    const float v_step = m_vMax - m_vMin;
    for (int i = m_firstVisible; i <= m_lastVisible; ++i) {
        // A point that did not project ends the current strip, so no triangle spans the gap.
        if (!seen[i]) {
            flush();
            continue;
        }
        const EffectScreenPoint& p = screen[i];
        const std::uint32_t specular = context.FogSpecular(p.w);
        RibbonVertex* out = strip + 2 * points;
        // Both vertices fall on the same spot, which closes the ribbon to a point in the tip
        // colour.
        if (m_taperEnds && (i == m_firstVisible || i == m_lastVisible)) {
            const float u = (m_uMin + m_uMax) / 2.0f;
            out[0] = {p.x, p.y, p.z, p.rhw, m_tipColor, specular, u, v};
            out[1] = out[0];
        } else {
            const int next = std::min(n, i + 1), previous = std::max(0, i - 1);
            // A missing neighbour is replaced by the point itself, leaving a one-sided direction.
            // If both coincide with it, the fallback axis is used.
            const EffectScreenPoint& a = seen[next] ? screen[next] : p;
            const EffectScreenPoint& b = seen[previous] ? screen[previous] : p;
            const effect_math::Vec3 t = effect_math::NormalizeOr({a.x - b.x, a.y - b.y, a.z - b.z}, {0, 1, 0});
            // Multiplying by rhw narrows the ribbon with distance. The offset goes to both sides,
            // so the ribbon is 2h across.
            const float h = k * p.rhw;
            out[0] = {p.x - t.y * h, p.y + t.x * h, p.z, p.rhw, m_bodyColor, specular, m_uMin, v};
            out[1] = {p.x + t.y * h, p.y - t.x * h, p.z, p.rhw, m_bodyColor, specular, m_uMax, v};
        }
        ++points;
        v += v_step;
    }
    flush();
    return true;
}

CLightningVolt::CLightningVolt(const float* start, const float* middle, const float* end, float width, std::uint32_t,
                               float jitter, int segments, double lifetime)
    : CEffectThunder(start, middle, end, width, 0.0f, 0, 0.03f), m_lifetime(lifetime)
{
    // Runs after the base constructor because it measures the three stored points; it also
    // replaces the zero jitter passed above.
    SetUpAutomatic(width, jitter, segments);
}

bool CLightningVolt::Update(double dt)
{
    RebuildOnInterval(dt);
    if (m_elapsed > m_lifetime)
        return false;
    // Loading waits for the update, so a creator can still assign its own texture or change the
    // group after construction.
    if (!m_texture)
        LoadEffectTexture(m_texture, m_group == 6 ? L"thunder_10" : L"thunder_00");
    const float f = static_cast<float>(m_elapsed / m_lifetime);
    const float fade = (1.0f - f) * 255.0f;
    // Converting a negative or NaN float to unsigned is undefined, hence the test first. A quarter
    // through its life the bolt has alpha 191 (0.75 * 255, truncated).
    const std::uint32_t alpha = fade > 0.0f ? static_cast<std::uint32_t>(std::min(fade, 255.0f)) : 0u;
    m_bodyColor = (m_bodyColor & 0x00FFFFFFu) | alpha << 24;
    m_tipColor = (m_tipColor & 0x00FFFFFFu) | alpha << 24;
    // In the last fifth of its life the bolt keeps its shape and only fades.
    if (f > 0.8f)
        m_rebuildInterval = 0;
    return true;
}

CLightningRun::CLightningRun(const float* start, const float* middle, const float* end, float width, float jitter,
                             int segments, double lifetime, float trail)
    : CEffectThunder(start, middle, end, width, 0.0f, 0, 0.03f), m_lifetime(lifetime), m_trail(trail)
{
    SetUpAutomatic(width, jitter, segments);
}

bool CLightningRun::Update(double dt)
{
    if (m_elapsed > m_lifetime)
        return false;
    const float f = static_cast<float>(m_elapsed / m_lifetime);
    // g runs to 1 + m_trail so that the tail also reaches the end. With n = 10 and trail 0.5, half
    // the life gives g = 0.75 and points 2 to 7; at the end both indices are 10 and nothing shows.
    const float g = f * (1.0f + m_trail);
    const int n = m_segments;
    m_firstVisible = visible_index((g - m_trail) * static_cast<float>(n), n);
    m_lastVisible = visible_index(g * static_cast<float>(n), n);
    RebuildOnInterval(dt);
    return true;
}

CLightningRun* CreateLightningRun(const wchar_t* texture, const float* start, const float* middle, const float* end,
                                  float width, std::uint32_t, float jitter, int segments, std::uint32_t,
                                  double lifetime, float trail)
{
    auto* run = new CLightningRun(start, middle, end, width, jitter, segments, lifetime, trail);
    LoadEffectTexture(run->m_texture, texture);
    run->m_taperEnds = true;
    return run;
}

CThunderBall::CThunderBall(const float* centre, float radius, float boltWidth, bool altColor, double duration)
    : CEffect(kEffectUpdateOnlyGroup, kEffectMaskPlain, 1, 0.0, 1), m_duration(duration), m_radius(radius),
      m_boltWidth(boltWidth), m_unit(radius / 18.0f), m_altColor(altColor)
{
    copy3(m_centre, centre);
}

bool CThunderBall::Update(double dt)
{
    // A long step throws several bolts at once, one for each 0.015 s period crossed.
    const std::uint64_t ticks = EveryCount(0.015, m_elapsed, dt);
    for (std::uint64_t k = 0; k < ticks; ++k) {
        const float width = (rand_range_float(g_effectUnitRange) * 0.39999998f + 0.6f) * m_unit * m_boltWidth;
        const float jitter = (rand_range_float(g_effectUnitRange) * 0.40000009f + 1.8f) * m_unit;
        const int segments = 5 + rand_range_int(0, 2147483647) % 4;
        const double t = (static_cast<double>(k) * 0.03 + m_elapsed - dt) / (m_duration * 0.5);
        // The fourth root makes the reach grow fast at first: t = 1/16 already gives half. A t
        // that is negative or NaN gives 0.
        const float g = t > 0 ? static_cast<float>(std::sqrt(std::sqrt(t))) : 0.0f;
        float d[3];
        RandomDirection(d);
        float end[3], middle[3];
        for (int i = 0; i < 3; ++i) {
            // m_unit is itself radius / 18, so the reach grows with the square of the radius:
            // radius 36 gives 72 at g = 1.
            end[i] = m_centre[i] + d[i] * m_radius * m_unit * g;
            // The midpoint makes the underlying path a straight line; only the jitter bends it.
            middle[i] = (m_centre[i] + end[i]) / 2.0f;
        }
        auto* volt = new CLightningVolt(m_centre, middle, end, width, 0, jitter, segments, 0.699999988079071);
        volt->m_taperEnds = true;
        volt->m_zEnable = false;
        // Otherwise the texture stays null and the volt picks one by its group in its first
        // update.
        if (!m_altColor)
            LoadEffectTexture(volt->m_texture, L"thunder_04");
        if (m_withSparks != 0) {
            for (int s = 0; s < 2; ++s) {
                const float size = (rand_range_float(g_effectUnitRange) * 1.6000001f + 0.8f) * m_unit;
                BillboardParams p{};
                copy3(p.position, m_centre);
                p.size[0] = p.size[1] = size;
                p.color = m_altColor ? 0xFF6464C8u : 0xFFC86432u;
                p.uv[2] = p.uv[3] = 1.0f;
                const double life = Random01() * 0.30000000000000004 + 0.5;
                CBillboard* spark = register_effect_with_texture(L"ball_02", new CBillboard(&p, 5, life));
                if (!spark)
                    continue;
                spark->m_zEnable = false;
                float away[3];
                RandomDirection(away);
                const float reach = (rand_range_float(g_effectUnitRange) * 16.0f + 1.0f) * m_unit;
                const float to[3] = {m_centre[0] + away[0] * reach, m_centre[1] + away[1] * reach,
                                     m_centre[2] + away[2] * reach};
                spark->m_tweens[kTweenPosition].Set(TweenLerpVec3, EaseSqrt, to, 3);
                const float rise = 0.0f, fall = 1.0f;
                spark->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseFlicker, &rise, 1, &fall, 1);
            }
        }
        ++m_boltsThrown;
        // Tested after each bolt, so a long step cannot overshoot the total. A duration of 2 ends
        // at 70 bolts, and a duration of 0 ends after the first.
        if (std::trunc(m_duration * 35.0) <= static_cast<double>(m_boltsThrown))
            return false;
    }
    return true;
}

CThunderBall* CreateThunderBall(const float* centre, float radius, float boltWidth, bool altColor, double duration)
{
    return new CThunderBall(centre, radius, boltWidth, altColor, duration);
}
