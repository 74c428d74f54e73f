// Dark magic and the dark burst.
#include "effect/visual2/dark_magic.h"

#include "effect_engine/effect_random.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/camera_turn.h"
#include "effect/visual2/knife_flash.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// The swelling glows and the streaming particles alternate between these.
struct DarkLook {
    int kind;
    const wchar_t* texture;
    // ARGB; the purple glow and the purple mote differ only in alpha, 180 against 200.
    std::uint32_t colour;
};
const DarkLook kPurpleGlow{5, L"ball_05", 0xB4643296u};
const DarkLook kWhiteGlow{6, L"ball_03", 0xF0F0F0F0u};
const DarkLook kPurpleMote{5, L"ball_05", 0xC8643296u};

} // namespace

namespace efEffect {

// Builds the whole charge at once, staggered by negative clocks, and leaves Update to wait for the
// end. With the clock starting at 0 the duration must be above zero, or no step would cross it.
CDarkMagic::CDarkMagic(float size, const float* point, bool extraSounds, int blackHoles, bool chargeSounds,
                       double duration)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size), m_extraSounds(extraSounds),
      m_blackHoles(blackHoles), m_chargeSounds(chargeSounds)
{
    std::memcpy(m_point, point, sizeof m_point);
    const float S = size;
    const double D = duration;
    for (int i = 0; i < 4; ++i) {
        const DarkLook& look = i % 2 ? kWhiteGlow : kPurpleGlow;
        const float to = (i % 2 ? 0.5f : 0.4f) * S;
        CBillboard* glow = SpawnChildBillboard(look.kind, Params(m_point, 0.0f, 0.0f, look.colour), D, look.texture);
        if (!glow)
            continue;
        Grow(glow, EaseSqrt, to, to);
        Fade(glow, 0.1f, 0.9f);
        glow->m_zEnable = false;
        // The glows run from 0.3 D to 1.3 D, so they are still there when the burst comes.
        glow->m_elapsed = -0.3 * D;
    }
    for (int j = 0; j < 60; ++j) {
        const float s = (0.1f - 0.05f * DrawUnit()) * S;
        float d[3];
        RandomDirection(d);
        const float k = 0.5f + 0.5f * DrawUnit();
        // Starts the mote between half of S and the whole of S from the point.
        const float at[3] = {m_point[0] + k * S * d[0], m_point[1] + k * S * d[1], m_point[2] + k * S * d[2]};
        const DarkLook& look = j % 2 ? kWhiteGlow : kPurpleMote;
        CBillboard* mote = SpawnChildBillboard(look.kind, Params(at, s, s, look.colour), 0.3 * D, look.texture);
        if (!mote)
            continue;
        MoveTo(mote, EaseLinear, m_point);
        Fade(mote, 0.2f, 0.9f);
        mote->m_zEnable = false;
        // Spreads the starts over 0.7 D. With D = 2 the last mote starts at about 1.38 s, lives
        // 0.6 s and reaches the point at about 1.98 s, just before the burst.
        mote->m_elapsed = -(0.7 * D / 60.0) * j;
    }
    PlayEffectSound(L"ef075", 90);
    PlayEffectSound(L"ef109", 100);
    if (chargeSounds)
        PlayEffectSound(L"ef104", 100);
}

void CDarkMagic::Close()
{
    const float S = m_size;
    if (CBillboard* ring = SpawnChildBillboard(5, Params(m_point, 0.0f, 0.0f, 0xA0643296u), 0.7, L"circle_11")) {
        Grow(ring, EaseRoot4, 1.5f * S, 1.5f * S);
        Fade(ring, 0.0f, 0.7f);
        ring->m_zEnable = false;
    }
    // With a count of zero or less no small holes are made; the large central one below still
    // comes.
    for (int i = 0; i < m_blackHoles; ++i) {
        const float h = (0.3f + 0.1f * DrawUnit()) * S;
        float turn[9];
        CameraFacingTurn(turn);
        const float phi = kTwoPi * DrawTurn();
        // A random direction in the flat x-z plane, then turned so that the disc faces the camera
        // as it stands in this step.
        const float flat[3] = {Cos(phi), 0.0f, Sin(phi)};
        float offset[3];
        TurnBy(offset, turn, flat);
        // The square root keeps the holes evenly spread over the disc instead of crowding its
        // centre.
        const float r = std::sqrt(DrawUnit()) * S;
        const float at[3] = {m_point[0] + r * offset[0], m_point[1] + r * offset[1], m_point[2] + r * offset[2]};
        new CBlackHole(at, -0.05 * i, h, 1.0);
    }
    // Despite its name the flag also adds a flash to the picture, not just sounds.
    if (m_chargeSounds)
        SpawnBillboard(L"circle_04", m_point, 0.4, 3.0f * S, 0xA0F0F0F0u, 6);
    new CBlackHole(m_point, 0.0, S, 2.0);
    PlaySounds({L"ef098", L"ef153", L"ef073"});
    if (m_extraSounds)
        PlaySounds({L"ef931", L"ef077b"});
    if (m_chargeSounds)
        PlaySounds({L"ef044", L"ef082", L"ef147"});
}

bool CDarkMagic::Update(double dt)
{
    // True just for the step in which the clock passes the duration: with a duration of 1, the
    // step from 0.992 to 1.008. Close therefore runs once, and returning false right after it ends
    // the effect.
    if (!(m_elapsed - dt < m_duration && m_elapsed >= m_duration))
        return true;
    Close();
    return false;
}

} // namespace efEffect

void SpawnDarkBurst(const float* point, float scale)
{
    const float s = scale;
    SpawnHitBurst(point, 0xC8643296u, 0.1f, 0.7f * s, 0, 1.0, 0.1);
    // Takes null as well, since a spawn can come back without a billboard; that layer is then left
    // out.
    const auto delayed = [](CBillboard* b, double delay) {
        if (b)
            b->m_elapsed = -delay;
    };
    // Six pairs 0.05 s apart: the last starts at 0.25 s and is gone at 0.65 s, which is also when
    // the last of the rings ends.
    for (int i = 0; i < 6; ++i) {
        delayed(SpawnBillboard(L"circle_11", point, 0.4, 1.54f * s, 0x50644BC8u, 5), 0.05 * i);
        delayed(SpawnBillboard(L"circle_02", point, 0.4, 1.54f * s, 0x80808080u, 6), 0.05 * i);
    }
    for (int i = 0; i < 4; ++i)
        delayed(SpawnBillboard(L"circle_04", point, 0.4, 1.82f * s, 0x50FFFFFFu, 5), 0.08 * i);
    for (int i = 0; i < 3; ++i)
        delayed(SpawnBillboard(L"circle_30", point, 0.3, 1.6f * s, 0x64C86496u, 5), 0.05 * i);
    SpawnKnifeSparks(point, 0xC8643296u, s);
}
