// The morning shot and the small impacts.
#include "effect/visual2/morning_shot.h"

#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual2/hit_flash.h"

#include <cstring>

using namespace efEffect::kit;

namespace efEffect {

// Times a falling pan and the two bursts that follow it, and adds a few independent small impacts.
// The constructor copies the point and gives the pan m_duration both as its life and as its fall
// time; Update waits for the same value, so picture and landing stay together. At landing Update
// spawns rings, calls Burst and plays the sounds, then calls Burst once more 0.12 s later and ends
// by returning false.
CMorningShot::CMorningShot(const float* point, float size) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_point, point, sizeof m_point);
    const float high[3] = {point[0], point[1] + 40.0f, point[2]};
    if (CBillboard* pan = SpawnChildBillboard(0, Params(high, size, size, 0xFFFFFFFFu), m_duration, L"frypan"))
        MoveTo(pan, EaseLinear, m_point);
}

void CMorningShot::Burst() const
{
    // Five times the pan's size sets the scale of the impact, so a pan of size 2 bursts at 10.
    // Landing and rebound both come through here and look alike.
    const float k = 5.0f * m_size;
    SpawnBallScatter(m_point, 0xC8C86432u, k);
    SpawnRingFlash(m_point, 0xF0C83232u, k, 2, 1.4f, 0.0);
    SpawnHitStreaks(m_point, 0xF0C83232u, 1.2f * k, 12, 1.0f, 0.8, 0.0);
}

bool CMorningShot::Update(double dt)
{
    const double D = m_duration;
    // True only in the step that passes this time, so the landing happens once. The rebound below
    // is tested separately and not as an else, so a long step that passes both times still plays
    // both.
    if (OnceAt(D, dt)) {
        const float k = 5.0f * m_size;
        for (int i = 0; i < 3; ++i)
            if (CBillboard* ring = SpawnBillboard(L"circle_11", m_point, 0.4, 2.2f * k, 0x50644BC8u, 5))
                ring->m_elapsed = -0.05 * i;
        for (int i = 0; i < 2; ++i)
            if (CBillboard* ring = SpawnBillboard(L"circle_04", m_point, 0.4, 2.6f * k, 0x50FFFFFFu, 5))
                ring->m_elapsed = -0.08 * i;
        Burst();
        PlaySounds({L"sb005", L"sb001", L"sb000", L"sb006", L"ef909", L"ef044", L"ef703"});
    }
    if (!OnceAt(D + 0.12, dt))
        return true;
    Burst();
    return false;
}

} // namespace efEffect

void SpawnHeartPop(const float* point, float size)
{
    // The heart starts at 0.4 to 0.6 of the size and triples, ending at 1.2 to 1.8 of it. Its tilt
    // stays within 0.2 radians either way.
    const float k = (0.4f + 0.2f * efEffect::DrawUnit()) * size;
    const float angle = 0.4f * efEffect::DrawUnit() - 0.2f;
    if (CBillboard* heart = efEffect::SpawnChildBillboard(5, Params(point, k, k, 0xC8C86496u, angle), 0.4, L"heart_01")) {
        Grow(heart, EaseLinear, 3.0f * k, 3.0f * k);
        Fade(heart, 0.1f, 0.8f);
        heart->m_zEnable = false;
    }
    SpawnShineFlash(point, 0xC86496u, 1.5f * size, 0xC86496u, 0.5, 0.0);
}

void SpawnBlueSparkHit(const float* point, float size)
{
    SpawnBlueHitFlash(point, size / 2.0f, kTwoPi * efEffect::DrawUnit());
    PlaySounds({L"ef014"});
}

void SpawnBlueRotateHit(const float* point, float size)
{
    new efEffect::CRotateHit(point, size, 0xC86464C8u, 0.3);
    PlaySounds({L"ef810", L"ef061"});
}

void SpawnStarburstHits(const float* point, float scale)
{
    const struct {
        double delay;
        float x, z;
    } hits[12] = {{0.0, 1, 0},  {0.0, -1, 0}, {0.0, 0, 1},  {0.0, 0, -1}, {0.1, 1, -1}, {0.1, -1, 1},
                  {0.1, 1, 1},  {0.1, -1, -1}, {0.2, 2, 0}, {0.2, -2, 0}, {0.2, 0, 2},  {0.2, 0, -2}};
    for (const auto& h : hits) {
        // The table holds grid steps of 5 units: the first wave lands 5 away, the diagonal one
        // about 7.1 and the last 10. Only the pictures follow scale; this spacing does not.
        const float q[3] = {point[0] + 5.0f * h.x, point[1], point[2] + 5.0f * h.z};
        // All three parts of a hit get the same delay, so each wave strikes as one, at 0, 0.1 and
        // 0.2 s.
        SpawnHitFlashSet(q, 0xA0C85032u, scale, 3.9269908f, 0xDCC85032u, 1.2f, true, h.delay);
        SpawnBallBurst(q, 0x8CC86432u, 0.15f, 1.1f * scale, 8, 0.6, h.delay);
        SpawnRingFlash(q, 0xDCC85032u, scale, 1, 1.0f, h.delay);
    }
    PlaySounds({L"ef044", L"sb001", L"sb022", L"ef703"});
}
