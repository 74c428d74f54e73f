// Spiral thunder beams, thunder bombs and the planet thunder spark.
#include "effect/visual/thunder_beam.h"

#include "effect_engine/beam.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/flame.h"
#include "effect/visual/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

float uniform(float a, float b) { return a + (b - a) * efEffect::DrawUnit(); }

// (cos a cos b, sin b, sin a cos b).
void direction_of(float a, float b, float out[3])
{
    out[0] = Cos(a) * Cos(b);
    out[1] = Sin(b);
    out[2] = Sin(a) * Cos(b);
}

// The start of tick i of a period crossed in the step that ends at elapsed.
double tick_time(double period, double elapsed, double dt, std::uint64_t i)
{
    // Ticks lie on multiples of the period, and the step began at elapsed - dt. With a period of
    // 0.02, elapsed 0.09 and dt 0.04 it began at 0.05, so first is 3 and the ticks are at 0.06 and
    // 0.08.
    const std::uint64_t first = TruncatedCount((elapsed - dt) / period) + 1;
    return static_cast<double>(first + i) * period;
}

} // namespace

namespace efEffect {

CThunderBeam::CThunderBeam(const float* position, float beamWidth, float radius, float phase, std::uint8_t bolt,
                           std::uint8_t untextured, double duration)
    : CFrameEffect(5), m_duration(duration), m_beamWidth(beamWidth), m_radius(radius), m_phase(phase), m_bolt(bolt),
      m_untextured(untextured)
{
    std::memcpy(m_position, position, sizeof m_position);
    const std::uint32_t colour = bolt ? 0xFF6464C8u : 0xFF969632u;
    for (CEffectBeam*& beam : m_beams) {
        beam = new CEffectBeam(0x96FFFFFFu, true, beamWidth, -20.0f, 0.7);
        // This object steps, draws and deletes the beam itself; a beam left registered would be
        // handled a second time.
        beam->Unregister();
        beam->m_flags |= EFFECT_KEEP;
        LoadEffectTexture(beam->m_texture, bolt ? L"beam_00" : L"beam_02");
        beam->m_uMin = bolt ? 0.5f : 0.75f;
        beam->m_uMax = bolt ? 0.75f : 1.0f;
        beam->m_zEnable = false;
        for (const wchar_t* texture : {L"shine_00", L"ball_02"}) {
            BillboardParams p = Params(position, 8.0f * beamWidth, 8.0f * beamWidth, colour);
            // The heads outlast the winding: for a duration of 1.2 s they get 1.8 s, and Update
            // keeps this object alive while a beam still holds one.
            auto* head = new CBillboard(&p, 5, 1.5 * duration);
            head->SetTexture(texture);
            Fade(head, 0.1f, 0.8f);
            head->m_zEnable = false;
            beam->m_heads.push_back(head);
        }
    }
}

CThunderBeam::~CThunderBeam()
{
    for (CEffectBeam*& beam : m_beams) {
        delete beam;
        beam = nullptr;
    }
}

void CThunderBeam::ArmsOf(float o, float radius, float arm1[3], float arm2[3]) const
{
    // The angle starts a quarter turn past the phase and runs back one and a half turns as o goes
    // from 0 to 1. With a phase of 0, o = 1/3 gives -pi/2, so arm1 is on the -z side and arm2
    // opposite on +z.
    const float a = kPi / 2.0f - 3.0f * kPi * o + m_phase;
    const float x = radius * Cos(a), z = radius * Sin(a);
    arm1[0] = m_position[0] + x;
    arm1[1] = m_position[1];
    arm1[2] = m_position[2] + z;
    arm2[0] = m_position[0] - x;
    arm2[1] = m_position[1];
    arm2[2] = m_position[2] - z;
}

void CThunderBeam::ArmsAt(double time, float arm1[3], float arm2[3]) const
{
    // Held at 1 from the duration on, so both arms then rest at full radius. Times before 0 are
    // not held: with a duration of 1.2 and a radius of 20, time -0.06 gives o = -0.05 and points 1
    // unit from the centre.
    const float o = static_cast<float>(std::min(time / m_duration, 1.0));
    ArmsOf(o, m_radius * o, arm1, arm2);
}

// Joins three points of each arm, at ts and 0.06 s and 0.12 s before it, with two bolts whose
// middles are pushed aside by one random offset shared by both arms. Then it scatters five pairs
// of sparks over the last 0.6 s of the spiral.
bool CThunderBeam::Lightning(double ts)
{
    float now[2][3], before[2][3], oldest[2][3];
    ArmsAt(ts, now[0], now[1]);
    ArmsAt(ts - 0.06, before[0], before[1]);
    ArmsAt(ts - 0.12, oldest[0], oldest[1]);
    float d[3];
    RandomDirection(d);
    for (float& c : d)
        c *= 6.0f * m_beamWidth;
    for (int arm = 0; arm < 2; ++arm) {
        const float middle[3] = {before[arm][0] + d[0], before[arm][1] + d[1], before[arm][2] + d[2]};
        for (int k = 0; k < 2; ++k) {
            const float width = m_beamWidth / 0.4f * uniform(0.3f, 1.2f);
            const float jitter = uniform(2.0f, 4.0f);
            const int segments = 4 + static_cast<int>(4.0f * DrawUnit());
            auto* bolt = new ::CLightningVolt(now[arm], middle, oldest[arm], width, 0, jitter, segments, 0.7);
            bolt->m_rebuildInterval = 0.03;
            if (!m_untextured)
                LoadEffectTexture(bolt->m_texture, L"thunder_04");
            bolt->m_taperEnds = true;
            bolt->m_zEnable = false;
        }
    }
    const std::uint32_t colour = m_bolt ? 0xFF6464C8u : 0xFF969632u;
    float o = 0.0f;
    for (int pair = 0; pair < 5; ++pair) {
        o = static_cast<float>(std::min((ts - 10.0 * DrawUnit() * 0.06) / m_duration, 1.0));
        float arms[2][3];
        ArmsOf(o, m_radius * o * uniform(0.9f, 1.1f), arms[0], arms[1]);
        for (const auto& at : arms) {
            const double life = 0.2 + 0.1 * Random01();
            const float size = m_beamWidth * uniform(1.2f, 3.6f);
            CBillboard* spark = SpawnChildBillboard(5, Params(at, size, size, colour), life, L"ball_02");
            if (!spark)
                continue;
            const float rise = 0.0f, fall = 1.0f;
            spark->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseFlicker, &rise, 1, &fall, 1);
        }
    }
    // Tests the o of the last pair, which is drawn at random, so the end has no fixed time: with a
    // duration of 1.2 s it can come from ts = 1.2 and is certain from about 1.8.
    return o >= 1.0f;
}

bool CThunderBeam::Update(double dt)
{
    bool any = false;
    for (CEffectBeam* beam : m_beams) {
        if (!beam)
            return false;
        if (!beam->m_allExpired || !beam->m_heads.empty()) {
            beam->m_elapsed += dt;
            beam->Update(dt);
        }
        any = any || !beam->m_allExpired || !beam->m_heads.empty();
    }
    if (!any)
        return false;
    // From here on nothing new is added; updates go on only so that the beams and their heads can
    // run out.
    if (m_done)
        return true;
    const double e = m_elapsed;
    const std::uint64_t trail_ticks = Every(0.03, dt);
    for (std::uint64_t j = 0; j < trail_ticks; ++j) {
        // Trail times count from the start of the step, not from multiples of 0.03: e = 0.5 and dt
        // = 0.1 give 0.40, 0.43 and so on.
        const double ts = e - dt + static_cast<double>(j) * 0.03;
        float arm1[3], arm2[3];
        ArmsAt(ts, arm1, arm2);
        m_beams[0]->AddPoint(arm1);
        m_beams[1]->AddPoint(arm2);
        // Later ticks of the step would only add the held end point again.
        if (ts / m_duration >= 1.0)
            break;
    }
    float arm1[3], arm2[3];
    ArmsAt(e, arm1, arm2);
    // Puts the newest point where the arm is at the end of the step, so the tip does not lag by
    // part of a tick.
    m_beams[0]->SetLastPoint(arm1);
    m_beams[1]->SetLastPoint(arm2);
    const std::uint64_t bolt_ticks = Every(0.06, dt);
    for (std::uint64_t t = 0; t < bolt_ticks; ++t) {
        if (Lightning(e - dt + static_cast<double>(t) * 0.06)) {
            m_done = 1;
            break;
        }
    }
    return true;
}

bool CThunderBeam::Draw()
{
    for (CEffectBeam* beam : m_beams) {
        if (!beam)
            return false;
        if (!beam->m_allExpired || !beam->m_heads.empty())
            beam->Draw();
    }
    return true;
}

CThunderBomb::CThunderBomb(float size, const float* position) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_position, position, sizeof m_position);
    SpawnTubeEffect(position, 0x00969632u, 20.0f * size, 0xFFC85032u, 0, 1.0f, 0.8);
}

bool CThunderBomb::Update(double dt)
{
    const float s = m_size;
    const float* c = m_position;
    const double e = m_elapsed;
    const std::uint64_t runs = Every(0.02, dt);
    for (std::uint64_t i = 0; i < runs; ++i) {
        const double ti = tick_time(0.02, e, dt, i);
        // Grows from 0.4 to 1 over the life: at 0.35 s of 0.7 s, g is 0.7. It uses the tick's own
        // time, so runs made in one long step still grow from one to the next.
        const float g = static_cast<float>(std::min(1.0, 0.4 + 0.6 * ti / m_duration));
        const double life = 0.2 + 0.15 * DrawUnit();
        const float k = uniform(0.4f, 0.8f);
        const float width = 2.0f * s * uniform(0.1f, 0.2f) * g;
        const float length = 5.0f * s * uniform(0.9f, 1.1f) * g;
        const float a = kTwoPi * DrawTurn(), b = kTwoPi * DrawTurn();
        float bends[2];
        for (float& bend : bends) {
            bend = kPi / 2.0f + kPi / 2.0f * DrawUnit();
            if (DrawBit())
                bend = -bend;
        }
        float p[3][3];
        // The three points lie on a sphere of radius length, at none, half and all of the bends.
        // Each bend is 90 to 180 degrees either way; one of 120 puts its angle at 0, 60 and 120
        // past the start.
        for (int n = 0; n < 3; ++n) {
            float d[3];
            direction_of(a + bends[0] * 0.5f * static_cast<float>(n), b + bends[1] * 0.5f * static_cast<float>(n), d);
            for (int q = 0; q < 3; ++q)
                p[n][q] = c[q] + length * d[q];
        }
        CLightningRun* run = CreateLightningRun(L"thunder_04", p[0], p[1], p[2], width, 0, s, 15, 0, life, k);
        if (run)
            run->m_zEnable = false;
    }
    const std::uint64_t bolts = Every(0.01, dt);
    for (std::uint64_t i = 0; i < bolts; ++i) {
        if (!DrawBit())
            continue;
        const float f = uniform(0.8f, 1.2f);
        const double life = 0.2 + 0.15 * DrawUnit();
        const float width = 3.0f * s * uniform(0.1f, 0.2f) * f;
        const float length = 5.0f * s * uniform(0.9f, 1.1f) * f;
        float d[3];
        RandomDirection(d);
        // The bolt ends five lengths out: at a size of 2 with middling draws, length is 10 and the
        // end is 50 away.
        const float end[3] = {c[0] + 5.0f * length * d[0], c[1] + 5.0f * length * d[1], c[2] + 5.0f * length * d[2]};
        // Overwriting d is fine only because end is already worked out; the middle is the midpoint
        // moved one length in this new direction.
        RandomDirection(d);
        const float middle[3] = {(c[0] + end[0]) / 2.0f + length * d[0], (c[1] + end[1]) / 2.0f + length * d[1],
                                 (c[2] + end[2]) / 2.0f + length * d[2]};
        auto* run = new CLightningRun(c, middle, end, width, s, 20, life, 0.4f);
        LoadEffectTexture(run->m_texture, L"thunder_04");
        run->m_taperEnds = true;
        run->m_zEnable = false;
    }
    const std::uint64_t balls = Every(0.005, dt);
    for (std::uint64_t v = 0; v < balls; ++v) {
        const float reach = (4.0f + 3.0f * DrawUnit()) * s;
        float d[3];
        RandomDirection(d);
        const float to[3] = {c[0] + reach * d[0], c[1] + reach * d[1], c[2] + reach * d[2]};
        const double life = 0.5 + 0.3 * DrawUnit();
        // Odd ticks give the full size and even ones half. The count restarts with each step, so
        // the first two balls of a step take the first colour and the rest the second.
        const float size = s * (1.0f + DrawUnit()) * (v % 2 == 1 ? 1.0f : 0.5f);
        CBillboard* ball = SpawnFlickerBall(c, to, v < 2 ? 0xFFC85032u : 0xFF969632u, size, life);
        if (ball)
            ball->m_zEnable = false;
    }
    return m_elapsed < m_duration;
}

CPlanetThunderSpark::CPlanetThunderSpark(double startTime, const float* position, int registerKind)
    : CFrameEffect(5, registerKind)
{
    m_elapsed = startTime;
    std::memcpy(m_position, position, sizeof m_position);
    m_held = MakeBody(Params(position, 100.0f, 100.0f, 0xFFFFFFFFu), 1.0);
    new CThunderBeam(position, 0.4f, 20.0f, 0.0f, 0, 0, 1.2);
    m_count = 1;
    PlaySounds({L"ef075", L"ef077b", L"ef940"});
}

CPlanetThunderSpark::~CPlanetThunderSpark() { delete m_held; }

bool CPlanetThunderSpark::Update(double dt)
{
    if (!m_held)
        return false;
    StepBody(*m_held, dt);
    // Makes at most one beam per update, however many ticks the step holds. The constructor made
    // the first, so three remain.
    if (m_count < 4 && Every(0.2, dt) > 0) {
        // Turns each beam 10 degrees further: 10, 20 and 30, after the first at 0.
        new CThunderBeam(m_position, 0.4f, 20.0f, static_cast<float>(m_count) * 0.17453292f, 0, 0, 1.2);
        ++m_count;
    }
    // Both bombs share size and place and differ only by their random draws. The end radius of 24
    // is not kExplodeVolume, so the explosions do not select the volume mode.
    if (OnceAt(1.4, dt)) {
        new CThunderBomb(2.0f, m_position);
        new CThunderBomb(2.0f, m_position);
        new CExplode(m_position, 6.0f, 3.0f, 24.0f, true, 0x00C85032u, 1, false, 0.8);
        new CExplode(m_position, 4.0f, 2.0f, 24.0f, true, 0x00C85032u, 1, false, 0.8);
        for (const wchar_t* name : {L"ef146b", L"ef153", L"ef931", L"ef803"})
            PlayEffectSound(name, 100, 0.0);
    }
    // Stays until 3.2 s although nothing is made after 1.4 s, so the held body goes on reporting
    // its screen area.
    return m_elapsed < 3.2;
}

void CPlanetThunderSpark::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_held)
        AppendRect(*m_held, rects);
}

} // namespace efEffect
