// The ice needle row.
#include "effect/visual2/ice_row.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/ice.h"

#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

namespace {

float ease_shoot_quarter(double x) { return x < 0.25 ? static_cast<float>(std::sqrt(4.0 * x)) : 1.0f; }
// Ignores the progress, so a lerp under it stands at its target from the start.
float ease_one(double) { return 1.0f; }

} // namespace

// Both arrays must hold three floats and are copied, because needles are still placed in later
// updates. The direction is used at the length it has: one of length 2 doubles the spacing.
CIceNeedle2::CIceNeedle2(const float* position, const float* direction, int count, float reach)
    : CFrameEffect(5), m_reach(reach), m_count(count)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    for (const wchar_t* name : {L"ice_00", L"cross_00", L"wind_00"})
        m_resources.AddTexture(name);
}

// Places the needle with index m_spawned. The tick is just its number within the current update
// and delays nothing but the rings.
void CIceNeedle2::Needle(std::uint64_t tick)
{
    const float r = m_reach;
    const float c = static_cast<float>(m_spawned);
    // With reach 2 and direction (1, 0, 0), needle 3 stands 9 along x. The lift of 0.3 does not
    // scale with the reach.
    const float at[3] = {m_position[0] + m_direction[0] * 1.5f * r * c,
                         m_position[1] + m_direction[1] * 1.5f * r * c + 0.3f,
                         m_position[2] + m_direction[2] * 1.5f * r * c};
    for (int k = 0; k < 2; ++k) {
        EffectModelParams mp{};
        std::memcpy(mp.position, at, sizeof mp.position);
        // The y scale stays 0 from the zeroed params, so the crystal starts flat and the scale
        // tween pulls it up to three times the reach.
        mp.scale[0] = mp.scale[2] = r;
        mp.firstColor = mp.lastColor = 0x006464C8u;
        mp.uv[2] = 2.0f;
        mp.uv[3] = 3.0f;
        auto* crystal = new CEffectModel(&mp, 5, m_lifetime);
        // The low random bit picks 3 or 4 segments, so the crystals of a pair can differ in shape.
        const int segments = 3 + static_cast<int>(xorshift128_next() & 1u);
        // A crystal whose mesh fails is deleted here and skipped; the needle's glows, smoke and
        // sound still come.
        if (!crystal->m_model.CreateSphereBand(segments, 2, 0.0f, kPi)) {
            delete crystal;
            continue;
        }
        LoadEffectTexture(crystal->m_texture, L"ice_00");
        crystal->m_endHook = ShatterIceNeedle;
        const float shards = 2.0f * r;
        // The hook value is twice the reach, cut to a whole number: 1.7 gives 3. The range test
        // comes before the cast because converting a NaN or a value too large for the integer is
        // undefined; those give 0.
        crystal->m_hookValue = shards >= 1.0f && shards < 1.0e6f ? static_cast<std::int32_t>(shards) : 0;
        crystal->m_model.SetAlphaGradient(255, -240, EaseLinear);
        const float one = 1.0f;
        crystal->m_tweens[kModelTweenAlpha].Set(TweenLerpFloat, ease_one, &one, 1);
        // The last two entries equal the starting uv, so the tween moves the first two alone.
        const float slide[4] = {DrawUnit() * 0.1f, DrawUnit() * 0.2f + 0.1f, 2.0f, 3.0f};
        crystal->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseLinear, slide, 4);
        crystal->m_axis[0] = crystal->m_axis[2] = 0.0f;
        crystal->m_axis[1] = 1.0f;
        crystal->m_aim = true;
        const float grown[3] = {r, 3.0f * r, r};
        crystal->m_tweens[kModelTweenScale].Set(TweenLerpVec3, ease_shoot_quarter, grown, 3);
        // Needle i is due at i periods. One made late in a long update starts that much into its
        // life: at 0.12 s, needle 2 begins at 0.02 s.
        crystal->m_elapsed = m_elapsed - static_cast<double>(m_spawned) * m_period;
    }
    for (const std::uint32_t colour : {0xA0643296u, 0xA06464C8u}) {
        CBillboard* glow = SpawnChildBillboard(5, Params(at, 1.4f * r, 1.4f * r, colour), m_lifetime, L"ball_02");
        if (!glow)
            continue;
        Fade(glow, 0.1f, 0.9f);
        glow->m_zEnable = false;
    }
    for (int k = 0; k < 2; ++k) {
        const float w = (DrawUnit() * 0.40000004f + 0.8f) * 2.8f * r;
        SpawnWindSmoke(at, 0x64FFFFFFu, m_lifetime, 0.4f * w, w, 2);
        SpawnWindSmoke(at, 0x64FFFFFFu, m_lifetime, 0.2f * w, 0.7f * w, 2);
        // A negative elapsed time holds the ring back. When one update makes several needles, the
        // rings of tick 2 start 0.16 s late.
        if (CPrimitive* ring = SpawnPrimitive(L"circle_04", at, 0.4, 1.2f * w, 0x3CFFFFFFu, nullptr))
            ring->m_elapsed = -0.08 * static_cast<double>(tick);
    }
    PlayEffectSound(L"ef051", 100, 0.0);
    // Counted last, since the position and the crystals' start time above use the old value.
    ++m_spawned;
}

bool CIceNeedle2::Update(double dt)
{
    // A long update can be owed more ticks than there are needles left, so the inner loop checks
    // the count again. A period of 0 makes no needles.
    if (m_spawned < m_count && m_period != 0.0) {
        const std::uint64_t ticks = Every(m_period, dt);
        for (std::uint64_t j = 0; j < ticks && m_spawned < m_count; ++j)
            Needle(j);
    }
    // The closing sounds come once, in the update that reaches the first needle's end (the rows
    // of several needles would otherwise repeat them in every later update).
    if (m_elapsed >= m_lifetime && !m_closed) {
        m_closed = true;
        PlayEffectSound(L"ef095", 100, 0.0);
        PlayEffectSound(L"ef376", 100, 0.0);
    }
    // The last needle starts at (count - 1) periods and needs its full life: five needles keep the
    // row for 4 x 0.05 + 0.5 = 0.7 s.
    return m_elapsed < static_cast<double>(m_count - 1) * m_period + m_lifetime;
}

} // namespace efEffect
