// Beams along trails of points.
#include "effect_engine/beam.h"

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/resources.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One corner of the ribbon, already in screen space. The field order has to match kBillboardFVF,
// under which Draw submits it: position with rhw, two colours, one texture coordinate pair.
struct RibbonVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(RibbonVertex) == 32);

} // namespace

// Both width and pointLife must be non-zero, since NextV divides by the width and the ribbon's
// fading and narrowing divide by the life.
CEffectBeam::CEffectBeam(std::uint32_t colour, bool fadeByAge, float width, float drift, double pointLife)
    : CEffect(5, kEffectMaskPlain, 1, 0.0, 1), m_color(colour), m_width(width), m_pointLife(pointLife),
      m_drift(drift), m_fadeByAge(fadeByAge)
{
}

CEffectBeam::~CEffectBeam()
{
    // The list is emptied before the heads are deleted, so m_heads holds no dying pointer while
    // their destructors run.
    std::vector<CBillboard*> heads;
    heads.swap(m_heads);
    for (CBillboard* head : heads)
        delete head;
    ReleaseEffectTexture(m_texture);
}

// Advances v in proportion to the distance, so that the texture keeps its shape: a stretch as long
// as the full ribbon width (2 * m_width) adds one u range. With width 0.5 and u from 0 to 1, a
// point 2 units on adds 2. Needs i of at least 1.
float CEffectBeam::NextV(int i, const float* point) const
{
    const float* previous = m_points[i - 1];
    const float dx = point[0] - previous[0], dy = point[1] - previous[1], dz = point[2] - previous[2];
    return m_v[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz) * (m_uMax - m_uMin) / (2.0f * m_width);
}

void CEffectBeam::AddPoint(const float* point)
{
    int i;
    // A full trail shifts ages, points and v down together, so that an index still means the same
    // point in all three. The v values are kept as they are, so the texture does not jump when the
    // oldest point goes.
    if (m_lastIndex == kBeamMaxPoints - 1) {
        std::memmove(m_ages, m_ages + 1, sizeof(double) * (kBeamMaxPoints - 1));
        std::memmove(m_points, m_points + 1, sizeof(float) * 3 * (kBeamMaxPoints - 1));
        std::memmove(m_v, m_v + 1, sizeof(float) * (kBeamMaxPoints - 1));
        i = kBeamMaxPoints - 1;
    } else {
        i = ++m_lastIndex;
        if (i == 0) {
            // The very first point counts as expired at once: a ribbon needs two.
            m_ages[0] = m_pointLife;
            std::memcpy(m_points[0], point, sizeof m_points[0]);
            m_v[0] = 0.0f;
            m_allExpired = false;
            return;
        }
    }
    m_ages[i] = 0.0;
    m_v[i] = NextV(i, point);
    std::memcpy(m_points[i], point, sizeof m_points[i]);
}

// Keeps the point's age but works out its v afresh from the point before, so the texture follows
// the new distance. Does nothing on an empty trail.
void CEffectBeam::SetLastPoint(const float* point)
{
    if (m_lastIndex < 0)
        return;
    if (m_lastIndex > 0)
        m_v[m_lastIndex] = NextV(m_lastIndex, point);
    std::memcpy(m_points[m_lastIndex], point, sizeof m_points[m_lastIndex]);
}

bool CEffectBeam::Update(double dt)
{
    // Without points m_allExpired stays false, so a beam waiting for its first point is kept
    // alive. With the first point alone, which is born expired, the next update ends the beam
    // unless a head lives.
    if (m_lastIndex >= 0) {
        bool all = true;
        for (int i = 0; i <= m_lastIndex; ++i) {
            // An expired point stops ageing and its v stops drifting.
            if (m_ages[i] < m_pointLife) {
                m_ages[i] += dt;
                m_v[i] += static_cast<float>(static_cast<double>(m_drift) * dt);
            }
            all = all && m_ages[i] >= m_pointLife;
        }
        m_allExpired = all;
    }
    bool any_head = false;
    for (CBillboard*& head : m_heads) {
        if (!head)
            continue;
        // The beam drives its heads itself and gives them its own clock, so a head's lifetime
        // counts from the start of the beam.
        head->m_elapsed = m_elapsed;
        if (!head->Update(dt)) {
            delete head;
            // A finished head leaves a null in the list, which the loops skip; the list is cleared
            // once no head is left.
            head = nullptr;
        } else {
            any_head = true;
        }
    }
    if (!any_head)
        m_heads.clear();
    return !(m_allExpired && m_heads.empty());
}

void CEffectBeam::BuildRibbon(RibbonSink sink, void* user) const
{
    if (m_lastIndex < 1)
        return;
    const CEffectDrawContext& context = EffectDrawContext();
    const int last = m_lastIndex;
    // All points are projected first, because the direction at a point needs the neighbours on
    // both sides.
    EffectScreenPoint screen[kBeamMaxPoints];
    bool seen[kBeamMaxPoints];
    for (int i = 0; i <= last; ++i)
        seen[i] = context.Project(m_points[i], screen[i]);
    const float k = m_width * context.projScale;
    RibbonVertex strip[2 * kBeamMaxPoints];
    int points = 0;
    auto flush = [&](bool last_strip) {
        // A run of a single point makes no strip and is dropped. If that is the final run, the
        // sink gets no call with last set.
        if (points > 1)
            sink(user, strip, points, last_strip);
        points = 0;
    };
    for (int i = 0; i <= last; ++i) {
        if (!seen[i]) {
            flush(false);
            continue;
        }
        const EffectScreenPoint& p = screen[i];
        const double age = m_ages[i];
        std::uint32_t colour = m_color;
        float h = k * p.rhw;
        if (m_fadeByAge) {
            double level;
            // While the beam is younger than a point's life, the level follows when the point was
            // added, so the trail fades in from its start: life 1, elapsed 0.6 and age 0.4 give
            // 0.2, doubled to a factor of 0.4. Later it follows the age alone: age 0.4 gives 0.6,
            // clamped to full. The two agree when the elapsed time equals the life.
            if (m_elapsed < m_pointLife)
                level = (m_elapsed - age) / m_pointLife;
            else if (age < m_pointLife)
                level = 1.0 - age / m_pointLife;
            else
                level = 0.0;
            const double factor = std::clamp(2.0 * level, 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(static_cast<double>(m_color >> 24) * factor);
            colour = (m_color & 0x00FFFFFFu) | alpha << 24;
        } else {
            h *= static_cast<float>(std::max(0.0, 1.0 - age / m_pointLife));
        }
        const int next = std::min(last, i + 1), previous = std::max(0, i - 1);
        // The direction runs from the previous point to the next. At an end of the trail, or
        // beside a point off the view, the point itself stands in, which leaves a one-sided
        // direction.
        const EffectScreenPoint& a = seen[next] ? screen[next] : p;
        const EffectScreenPoint& b = seen[previous] ? screen[previous] : p;
        const effect_math::Vec3 t = effect_math::NormalizeOr({a.x - b.x, a.y - b.y, a.z - b.z}, {0, 1, 0});
        const std::uint32_t specular = context.FogSpecular(p.w);
        RibbonVertex* out = strip + 2 * points;
        // Offsets the two corners by h at right angles to the trail on screen: for direction (1,
        // 0) and h = 5 they lie 5 pixels below and above the point. u runs across the ribbon and v
        // along it.
        out[0] = {p.x - t.y * h, p.y + t.x * h, p.z, p.rhw, colour, specular, m_uMin, m_v[i]};
        out[1] = {p.x + t.y * h, p.y - t.x * h, p.z, p.rhw, colour, specular, m_uMax, m_v[i]};
        ++points;
    }
    flush(true);
}

void CEffectBeam::WalkHeads(HeadSink sink, void* user)
{
    if (m_lastIndex < 0)
        return;
    for (CBillboard* head : m_heads) {
        if (!head)
            continue;
        std::memcpy(head->m_current.position, m_points[m_lastIndex], sizeof head->m_current.position);
        sink(user, *head, false);
        // The size has to be put back, as a head without a size tween would otherwise shrink
        // further with every call.
        const float size[2] = {head->m_current.size[0], head->m_current.size[1]};
        head->m_current.size[0] = size[0] * 0.75f;
        head->m_current.size[1] = size[1] * 0.75f;
        sink(user, *head, true);
        head->m_current.size[0] = size[0];
        head->m_current.size[1] = size[1];
    }
}

bool CEffectBeam::Draw()
{
    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return true;
    if (m_lastIndex >= 1) {
        const HRESULT hr = device->SetTexture(0, m_texture ? m_texture->texture.get() : nullptr);
        if (FAILED(hr))
            debug_printf("%s: %s\n", "D3D_SetTexture", GetHResultText(hr));
        device->SetFVF(kBillboardFVF);
        struct ribbon_draw_t {
            IDirect3DDevice9* device;
            BOOL z_enable;
        } draw{device, m_zEnable ? TRUE : FALSE};
        BuildRibbon(
            [](void* user, const void* strip, int points, bool last) {
                const auto& d = *static_cast<ribbon_draw_t*>(user);
                // A strip of 2 * points vertices holds two triangles fewer than vertices; the sink
                // gets at least 2 points, so at least 2 triangles.
                const UINT triangles = static_cast<UINT>(2 * points - 2);
                if (last) {
                    RenderStateGuard z_enable(D3DRS_ZENABLE, d.z_enable);
                    d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, strip, sizeof(RibbonVertex));
                } else {
                    d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, strip, sizeof(RibbonVertex));
                }
            },
            &draw);
    }
    if (m_lastIndex >= 0) {
        RenderStateGuard z_enable(D3DRS_ZENABLE, m_zEnable ? TRUE : FALSE);
        WalkHeads(
            [](void*, CBillboard& head, bool core) {
                if (!core) {
                    head.Draw();
                    return;
                }
                // Set for the core's draw alone, so the next head's first pass is not brightened.
                TextureStageStateGuard bright(D3DTSS_COLOROP, D3DTOP_MODULATE4X);
                head.Draw();
            },
            nullptr);
    }
    return true;
}
