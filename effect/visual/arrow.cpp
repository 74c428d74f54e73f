// Arrows, bolt volleys, single shots with their impacts, and the wind-blade strike.
#include "effect/visual/arrow.h"

#include <d3dx9math.h>

#include "effect_engine/beam.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/light_fade.h"
#include "effect/visual/railgun.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/thrust.h"
#include "graphics/mesh/d3d_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// The colours of an arrow (orange and yellow) and of a magic bolt (blue).
struct arrow_colours_t {
    // Packed colours carry alpha in the top byte. The two byte triples at the end have none: path
    // is divided by 255 for the trail sparks and rings, and rotate gets its alpha from argb().
    std::uint32_t beam;
    const wchar_t* beamTexture;
    // The strip of the beam texture to use, as a range of u: the arrow takes the last quarter,
    // 0.75 to 1, and the bolt the first.
    float uMin, uMax;
    std::uint32_t flash, burst, streaks, fountain, explode;
    std::uint8_t path[3];
    std::uint8_t rotate[3];
};

const arrow_colours_t kArrowColours = {0xFF969632u, L"beam_02", 0.75f, 1.0f, 0xDCC85032u, 0x8CC86432u,
                                       0xF0C85032u, 0xC8C86432u, 0xC8C85032u, {200, 80, 50}, {255, 100, 70}};
const arrow_colours_t kBoltColours = {0xFF6464C8u, L"beam_00", 0.0f, 0.25f, 0xDC3232C8u, 0x8C6464C8u,
                                      0xF03232C8u, 0xC86464C8u, 0xDC3232C8u, {50, 50, 200}, {135, 205, 235}};

const arrow_colours_t& colours_of(std::uint8_t bolt) { return bolt ? kBoltColours : kArrowColours; }

// Only the low eight bits of the alpha count. Alpha 200 with {255, 100, 70} gives 0xC8FF6446.
std::uint32_t argb(std::uint32_t a, const std::uint8_t rgb[3])
{
    return (a & 0xFFu) << 24 | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
}

// The half turns of the arrow's spin over its flight, held to a count an int keeps.
int spin_half_turns(double duration)
{
    // A flight of 0.5 s gives 32 half turns, which is 16 full turns. The negated test also sends a
    // NaN to 0, and the cap comes before the cast because converting a double that does not fit an
    // int is undefined.
    const double turns = duration * 64.0;
    if (!(turns > 0.0))
        return 0;
    return turns >= 1.0e6 ? 1000000 : static_cast<int>(turns);
}

// Quadratic curve that gives a at u = 0 and b at u = 1. It does not clamp u, and FlightDirection
// relies on that to look slightly past the end.
void bezier(float out[3], const float* a, const float* control, const float* b, float u)
{
    const float v = 1.0f - u;
    for (int i = 0; i < 3; ++i)
        out[i] = v * v * a[i] + 2.0f * u * v * control[i] + u * u * b[i];
}

} // namespace

namespace efEffect {

// The three points are copied, so the caller's arrays may go away after the call. A beam or a
// launch level puts the effect in group 5, otherwise it is in group 0.
CArrow::CArrow(const float* start, const float* middle, const float* target, float size, float beamWidth,
               float trailSize, int shotLevel, int hitLevel, std::uint8_t bolt, double duration)
    : CFrameEffect(beamWidth > 0.0f || shotLevel >= 1 ? 5 : 0), m_duration(duration), m_size(size),
      m_beamWidth(beamWidth), m_trailSize(trailSize), m_bolt(bolt), m_shotLevel(shotLevel), m_hitLevel(hitLevel)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_middle, middle, sizeof m_middle);
    std::memcpy(m_target, target, sizeof m_target);
    D3DXMatrixIdentity(reinterpret_cast<D3DXMATRIX*>(m_world));
    // Only an arrow has a model and, from launch level 1, a glow. For a bolt both stay null, so
    // Draw must test them.
    if (!bolt) {
        LoadEffectObject(m_model, L"arrow01", L"arrow");
        if (shotLevel >= 1) {
            const BillboardParams p = Params(start, 1.5f * size, 1.5f * size, 0xFF6464C8u);
            m_glow = new CBillboard(&p, 5, duration);
            m_glow->SetTexture(L"ball_02");
        }
    }
    if (beamWidth > 0.0f) {
        const arrow_colours_t& c = colours_of(bolt);
        // The arrow owns this beam: it is unregistered below because Update advances it, Draw
        // draws it and the destructor deletes it. Registering it again would give it a second
        // driver.
        m_beam = new CEffectBeam(0x96FFFFFFu, false, beamWidth, -20.0f, 0.2);
        m_beam->m_flags |= EFFECT_KEEP;
        LoadEffectTexture(m_beam->m_texture, c.beamTexture);
        m_beam->m_uMin = c.uMin;
        m_beam->m_uMax = c.uMax;
        m_beam->m_zEnable = false;
        m_beam->Unregister();
        for (const wchar_t* texture : {L"shine_00", L"ball_02"}) {
            const BillboardParams p = Params(start, 4.0f * beamWidth, 4.0f * beamWidth, c.beam);
            // The heads live half a flight longer than the flight itself, 0.225 s for one of 0.15
            // s. Update keeps running the beam while any head remains.
            auto* head = new CBillboard(&p, 5, 1.5 * duration);
            head->SetTexture(texture);
            Fade(head, 0.1f, 0.8f);
            head->m_zEnable = false;
            m_beam->m_heads.push_back(head);
        }
    }
}

CArrow::~CArrow()
{
    delete m_glow;
    delete m_beam;
    ReleaseEffectObject(m_model);
}

// Fraction of the flight from 0 to 1. The negated test makes a duration of zero, below zero or NaN
// count as arrived and avoids the division.
float CArrow::Progress(double time) const
{
    if (!(m_duration > 0.0))
        return 1.0f;
    const double t = time / m_duration;
    return static_cast<float>(t < 0.0 ? 0.0 : std::min(t, 1.0));
}

// Two quadratic pieces meet at the middle point. Their control points lie a quarter of the
// start-to-target vector before and after it, so the path has no kink there. On one axis with
// start 0, middle 5 and target 10 the controls are 2.5 and 7.5, and t = 0.25 gives 2.5.
void CArrow::CurvePoint(double time, float out[3]) const
{
    const float t = Progress(time);
    float control[3];
    const float sign = t < 0.5f ? -0.25f : 0.25f;
    for (int i = 0; i < 3; ++i)
        control[i] = m_middle[i] + sign * (m_target[i] - m_start[i]);
    if (t < 0.5f)
        bezier(out, m_start, control, m_middle, 2.0f * t);
    else
        bezier(out, m_middle, control, m_target, 2.0f * t - 1.0f);
}

// Takes the difference between the curve point and one 0.1 further along the same piece. At
// arrival u is 1, so the second point is extrapolated at 1.1 and a direction still exists. The
// control points must match those in CurvePoint, or the arrow would not point along its path.
void CArrow::FlightDirection(double time, float out[3]) const
{
    const float t = Progress(time);
    const bool first = t < 0.5f;
    const float u = first ? 2.0f * t : 2.0f * t - 1.0f;
    float control[3];
    for (int i = 0; i < 3; ++i)
        control[i] = m_middle[i] + (first ? -0.25f : 0.25f) * (m_target[i] - m_start[i]);
    const float* a = first ? m_start : m_middle;
    const float* b = first ? m_middle : m_target;
    float here[3], ahead[3];
    bezier(here, a, control, b, u);
    bezier(ahead, a, control, b, u + 0.1f);
    const float d[3] = {ahead[0] - here[0], ahead[1] - here[1], ahead[2] - here[2]};
    NormalizeOrUp(out, d);
}

// Update calls this once, on arrival, and only at shot level 0. Hit levels add up: level 3 also
// shows what levels 1 and 2 show.
void CArrow::Impact()
{
    const arrow_colours_t& c = colours_of(m_bolt);
    const float* t = m_target;
    const float s = m_size;
    // The spark burst replaces only the level 1 part; the additions of levels 2 and 3 below still
    // follow.
    if (m_sparkImpact) {
        SpawnSparkBallBurst(t, true, 3.0f * s, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 6.0f * s, true, 4, 0.0);
    } else if (m_hitLevel >= 1) {
        SpawnBallHitFlash(t, c.flash, 4.0f * s, 0.0);
        SpawnBallBurst(t, c.burst, 0.15f, 4.4f * s, 8, 0.6, 0.0);
        SpawnHitStreaks(t, c.streaks, 4.8f * s, 12, 0.5f, 0.8, 0.0);
        SpawnDoubleRing(t, 0x506464C8u, 4.0f * s, 0.0);
        PlaySounds({L"sb023"});
    }
    if (m_hitLevel >= 2) {
        SpawnBallFountain(t, c.fountain, 4.0f * s);
        const float raised[3] = {t[0], t[1] + s, t[2]};
        new CExplode(raised, 2.5f * s, 0.0f, 0.0f, false, c.explode, 1, true, static_cast<double>(0.1f));
        SpawnPrimitiveQuickGrow(L"circle_04", t, 0.6, 15.0f * s, 0xC86464C8u, 5);
        PlaySounds({L"ef060"});
    }
    if (m_hitLevel >= 3) {
        new CRotateHit(t, 7.0f * s, argb(200, c.rotate), 0.3);
        PlaySounds({L"ef803"});
    }
    if (m_extraBurst)
        SpawnMapleBurst(t, 5.0f * s);
}

// Reads its place from the translation of m_world, so Update has to write the matrix before
// calling it.
void CArrow::TrailSparks()
{
    const float s = m_size;
    const float at[3] = {m_world[12], m_world[13], m_world[14]};
    if (CBillboard* ball = SpawnChildBillboard(5, Params(at, 1.2f * s, 1.2f * s, 0xC86464C8u), 0.7, L"ball_02"))
        Grow(ball, EaseLinear, 0.0f, 0.0f);
    float d[3];
    FlightDirection(m_elapsed, d);
    for (int i = 0; i < 2; ++i) {
        const double life = DrawBetween(0.8f, 1.0f);
        const float size = s * DrawBetween(0.3f, 0.6f);
        CBillboard* cross = SpawnChildBillboard(5, Params(at, size, size, 0xC86464C8u), life, L"cross_00");
        if (!cross)
            continue;
        const float a = kTwoPi * DrawTurn();
        const float m = 8.0f - 4.0f * DrawUnit();
        const float r = DrawUnit();
        // Forward speed is 6 sizes per second along the flight. On top come 4 to 8 sizes sideways
        // in a random horizontal direction and -4 to 4 vertically.
        const float velocity[3] = {6.0f * s * d[0] + s * m * Cos(a), 6.0f * s * d[1] + s * (8.0f * r - 4.0f),
                                   6.0f * s * d[2] + s * m * Sin(a)};
        // The pull is not multiplied by the size, so sparks of large and small arrows fall alike.
        const float fall[3] = {0.0f, -30.0f, 0.0f};
        Ballistic(cross, EaseLinear, velocity, fall);
        const float gone = 0.0f;
        cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseFlicker, &gone, 1);
    }
}

// Returning false ends the effect. The arrival test stands before both exits, so one long frame
// that jumps past the whole flight still produces the impact.
bool CArrow::Update(double dt)
{
    const double e = m_elapsed;
    if (OnceAt(0.01, dt)) {
        if (m_shotLevel >= 1)
            PlaySounds({L"ef933", L"ef037"});
        if (m_shotLevel >= 2)
            PlaySounds({L"ef044", L"ef048"});
        if (m_shotLevel >= 3)
            PlaySounds({L"ef082", L"ef703", L"ef931"});
        if (m_shotLevel == 0) {
            if (m_hitLevel != 0)
                PlaySounds({L"ef044"});
            PlaySounds({L"ef037"});
        }
    }
    // m_arrived keeps the impact from repeating in the frames between arrival and the end. With a
    // duration of 0 it happens on the first update.
    if (!m_arrived && !(e < m_duration)) {
        m_arrived = 1;
        if (m_shotLevel == 0)
            Impact();
    }
    if (m_beam) {
        // Nothing else moves the unregistered beam's clock, so it is advanced by hand before the
        // beam's own update.
        if (!m_beam->m_allExpired || !m_beam->m_heads.empty()) {
            m_beam->m_elapsed += dt;
            m_beam->Update(dt);
        }
        if (m_beam->m_allExpired && m_beam->m_heads.empty())
            return false;
    }
    if (!(e < m_duration + 0.2))
        return false;
    const arrow_colours_t& c = colours_of(m_bolt);
    if (m_beam) {
        const std::uint64_t ticks = Every(0.03, dt);
        const float r = c.path[0] / 255.0f, g = c.path[1] / 255.0f, b = c.path[2] / 255.0f;
        for (std::uint64_t i = 0; i < ticks; ++i) {
            // Each tick gets its own time, counted from the start of the frame, so points stay
            // evenly spaced at low frame rates. With two ticks in a frame of 0.06 s ending at
            // 0.12, the samples are at 0.06 and 0.09.
            const double ts = e - dt + static_cast<double>(i) * 0.03;
            float point[3];
            CurvePoint(ts, point);
            m_beam->AddPoint(point);
            // Sparks stop within the last 0.03 s of flight, while beam points are still added.
            if (m_trailSize > 0.0f && ts + 0.03 < m_duration) {
                float d[3];
                FlightDirection(ts, d);
                for (int k = 0; k < 3; ++k)
                    SpawnArrowSpark(point, d, r, g, b, 2.0f * m_beamWidth, m_trailSize);
                if (m_shotLevel == 3)
                    SpawnArrowRing(point, d, r, g, b, 0.0f, m_trailSize);
            }
        }
    }
    float point[3], d[3];
    // The ticks rarely fall on the current time, so the beam's last point is set to the arrow's
    // exact place each frame.
    CurvePoint(e, point);
    if (m_beam)
        m_beam->SetLastPoint(point);
    FlightDirection(e, d);

    // The arrow spins about its own axis (+y), is turned from +y onto the flight direction,
    // scaled, lifted along itself and placed at the curve point.
    const float t = Progress(e);
    // The cross product of +y and the direction is the axis that turns one onto the other. For
    // direction (0, 0, 1) it is (1, 0, 0) with a tilt of a quarter turn. The clamp keeps rounding
    // from giving acos a value outside its domain, which would put NaN in the matrix.
    const effect_math::Vec3 axis{d[2], 0.0f, -d[0]};
    const float tilt = static_cast<float>(std::acos(std::clamp(static_cast<double>(d[1]), -1.0, 1.0)));
    const D3DMATRIX turn =
        effect_math::Length(axis) >= 1e-6f ? effect_math::RotationAxis(axis, tilt) : effect_math::Identity();
    const D3DMATRIX spin =
        effect_math::RotationAxis({0.0f, 1.0f, 0.0f}, static_cast<float>(spin_half_turns(m_duration)) * kPi * t);
    // Vectors are rows here, so the left factor acts first: the arrow spins about its own shaft
    // and is then tilted. Swapped, it would swing around the world's vertical.
    const D3DMATRIX rotation = effect_math::Multiply(spin, turn);
    // The offset shrinks from 3 sizes at launch to 0.6 at arrival; for size 2 that is from 6 to
    // 1.2.
    const float lift = 3.0f * (1.0f - 0.8f * t) * m_size;
    const float rows[3][3] = {{rotation._11, rotation._12, rotation._13},
                              {rotation._21, rotation._22, rotation._23},
                              {rotation._31, rotation._32, rotation._33}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m_world[4 * r + c] = m_size * rows[r][c];
        m_world[4 * r + 3] = 0.0f;
    }
    // Row 1 is where the model's +y ends up. The unscaled row is used because lift already
    // contains the size.
    for (int c = 0; c < 3; ++c)
        m_world[12 + c] = point[c] + lift * rows[1][c];
    m_world[15] = 1.0f;

    // Has to follow the matrix code above, which sets the point the sparks start from. All ticks
    // of one frame share that point.
    if (m_shotLevel >= 1) {
        const std::uint64_t ticks = Every(0.02, dt);
        for (std::uint64_t i = 0; i < ticks; ++i)
            TrailSparks();
    }
    return true;
}

bool CArrow::Draw()
{
    if (m_beam && (!m_beam->m_allExpired || !m_beam->m_heads.empty()))
        m_beam->Draw();
    if (m_model) {
        // The frames are marked dirty so that UpdateTransform carries the new root matrix down to
        // them; without this the model could be drawn at its former place.
        m_model->root_transform = D3DXMATRIX(m_world);
        m_model->flags |= kObjectFramesDirty;
        m_model->UpdateTransform(0.0);
        RenderStateGuard lighting(D3DRS_LIGHTING, FALSE);
        m_model->Render();
    }
    if (m_glow) {
        // The glow does not follow the flight by itself, so it is moved to the arrow's place
        // before each draw.
        m_glow->m_current.position[0] = m_world[12];
        m_glow->m_current.position[1] = m_world[13];
        m_glow->m_current.position[2] = m_world[14];
        if (m_glow->m_kind != 0) {
            RenderStateGuard depth(D3DRS_ZENABLE, FALSE);
            m_glow->Draw();
        } else {
            m_glow->Draw();
        }
    }
    return true;
}

CShingaryusen::CShingaryusen(const float* position, const float* direction) : CFrameEffect(kEffectUpdateOnlyGroup)
{
    std::memcpy(m_position, position, sizeof m_position);
    NormalizeOrUp(m_direction, direction);
}

// Two independent streams run here: 36 motes at one per 0.01 s, about 0.36 s in all, and wind
// streaks for m_duration. The effect ends when both are done.
bool CShingaryusen::Update(double dt)
{
    const float reach = 5.0f * m_size;
    const float* d = m_direction;
    const double e = m_elapsed;
    if (m_count < 36) {
        const std::uint64_t ticks = Every(0.01, dt);
        // The count is tested again inside the loop so that a long frame cannot exceed 36. It
        // rises even when a mote could not be made, so failed spawns cannot keep the effect alive.
        for (std::uint64_t i = 0; i < ticks && m_count < 36; ++i) {
            ++m_count;
            CBillboard* mote = SpawnChildBillboard(5, Params(m_position, 6.0f, 6.0f, 0x646464C8u), 0.15, L"ball_02");
            if (!mote)
                continue;
            const float to[3] = {m_position[0] + reach * d[0], m_position[1] + reach * d[1],
                                 m_position[2] + reach * d[2]};
            MoveTo(mote, EaseLinear, to);
            Fade(mote, 0.1f, 0.7f);
            mote->m_zEnable = false;
        }
    }
    // Tests the start of the frame rather than its end, so the frame that crosses the duration
    // still emits its remaining streaks.
    if (e - dt < m_duration) {
        const std::uint64_t ticks = Every(0.01, dt);
        for (std::uint64_t i = 0; i < ticks; ++i) {
            // Fraction of the line reached at this tick: 0.09 s of 0.15 s is 0.6, which is 18
            // units out when the size is 6 and the reach 30.
            const float f = static_cast<float>((e - dt + static_cast<double>(i) * 0.01) / m_duration);
            if (f > 1.0f)
                break;
            const float at[3] = {m_position[0] + f * reach * d[0], m_position[1] + f * reach * d[1],
                                 m_position[2] + f * reach * d[2]};
            const float a = kTwoPi * DrawTurn();
            BillboardParams p = Params(at, 0.0f, 0.0f, 0x5087CDEBu, a);
            auto* streak = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, true, d, 0, 0.8), L"wind_00"));
            if (!streak)
                continue;
            std::memcpy(streak->m_axis, d, sizeof streak->m_axis);
            streak->m_alignToAxis = true;
            // Streaks narrow along the line: at size 6 the base is 24 at the start and 7.2 at the
            // far end, varied by a fifth either way.
            const float size = DrawBetween(0.8f, 1.2f) * ((1.0f - f) * 0.7f + 0.3f) * 4.0f * m_size;
            Grow(streak, EaseSqrt, size, size);
            const float turned = a + DrawBetween(-0.8f, 0.8f);
            streak->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
            Fade(streak, 0.1f, 0.2f);
        }
    }
    return m_count < 36 || e - dt < m_duration;
}

} // namespace efEffect

namespace {

// Only beam and trail are multiplied by the arrow's size. Flash, ring and outer are used as they
// are, so the launch flashes and rings look the same at every size.
struct volley_t {
    int level;
    float beam, trail;  // times the size
    float flash, ring, outer;
};

// The middle is the exact midpoint, so the flight is straight. Hit level 0 and a shot level of at
// least 1 mean the arrow makes no impact. The returned ring may be null if it could not be made.
CPrimitive* volley(const volley_t& v, bool bolt, double duration, const float* start, const float* target, float s)
{
    const float middle[3] = {(start[0] + target[0]) / 2.0f, (start[1] + target[1]) / 2.0f,
                             (start[2] + target[2]) / 2.0f};
    new efEffect::CArrow(start, middle, target, s, v.beam * s, v.trail * s, v.level, 0, bolt ? 1 : 0, duration);
    const std::uint32_t colour = bolt ? 0x646464C8u : 0x64C86432u;
    for (int i = 0; i < 4; ++i) {
        BillboardParams p = Params(start, 0.0f, 0.0f, colour, kTwoPi * efEffect::DrawTurn());
        CBillboard* flash = efEffect::SpawnChildBillboard(5, p, 0.2, L"hit1");
        if (!flash)
            continue;
        Grow(flash, EaseSqrt, v.flash, v.flash);
        Fade(flash, 0.0f, 0.7f);
        flash->m_zEnable = false;
    }
    const float along[3] = {target[0] - start[0], target[1] - start[1], target[2] - start[2]};
    float axis[3];
    NormalizeOrUp(axis, along);
    SpawnPrimitive(L"circle_11", start, 0.4, v.ring, colour, axis);
    // A second, identical ring starts with its clock at -0.08 s, so it trails the first as an
    // echo.
    if (CPrimitive* late = SpawnPrimitive(L"circle_11", start, 0.4, v.ring, colour, axis))
        late->m_elapsed = -0.08;
    return SpawnPrimitive(L"circle_04", start, 0.4, v.outer, 0x64FFFFFFu, axis);
}

// The path passes through the raised middle at half time: heights 0 and 10 with lift 5 put it at
// 10. Shot level 0 is what makes Update call the impact.
efEffect::CArrow* single_shot(const float* start, const float* target, float lift, float s, double duration,
                              float beam, float trail, int hitLevel, std::uint8_t bolt)
{
    const float middle[3] = {(start[0] + target[0]) / 2.0f, (start[1] + target[1]) / 2.0f + lift,
                             (start[2] + target[2]) / 2.0f};
    return new efEffect::CArrow(start, middle, target, s, beam * s, trail * s, 0, hitLevel, bolt, duration);
}

} // namespace

// The trail factor is 0, so the beam is drawn without sparks along it.
CPrimitive* SpawnArrowShot1(bool bolt, double duration, const float* start, const float* target, float size)
{
    return volley({1, 0.7f, 0.0f, 4.0f, 10.0f, 20.0f}, bolt, duration, start, target, size);
}

CPrimitive* SpawnArrowShot2(bool bolt, double duration, const float* start, const float* target, float size)
{
    return volley({2, 0.7f, 4.0f, 6.0f, 15.0f, 30.0f}, bolt, duration, start, target, size);
}

// Level 3 has a beam three times as wide as levels 1 and 2, and CArrow adds rings along the path
// at exactly this level.
CPrimitive* SpawnArrowShot3(bool bolt, double duration, const float* start, const float* target, float size)
{
    return volley({3, 2.1f, 6.0f, 8.0f, 20.0f, 40.0f}, bolt, duration, start, target, size);
}

void SpawnArrowA(const float* start, const float* target, float lift, float size, double duration)
{
    single_shot(start, target, lift, size, duration, 0.2f, 0.0f, 1, 0);
}

void SpawnArrowB(const float* start, const float* target, float lift, float size, double duration)
{
    single_shot(start, target, lift, size, duration, 0.3f, 0.0f, 2, 0);
}

// Setting the flag after construction is early enough, because the impact is made in Update and
// not in the constructor.
void SpawnArrowC(const float* start, const float* target, float lift, float size, double duration, bool sparkImpact)
{
    single_shot(start, target, lift, size, duration, 0.4f, 3.0f, 3, 0)->m_sparkImpact = sparkImpact ? 1 : 0;
}

// Same beam and hit level as SpawnArrowA, but as a bolt: blue colours and no arrow model.
void SpawnArrowD(const float* start, const float* target, float lift, float size, double duration)
{
    single_shot(start, target, lift, size, duration, 0.2f, 0.0f, 1, 1);
}

// Heading 0 points along +z and a quarter turn along +x, always level. The bolt flies 24 units in
// 0.15 s, the same time over which CShingaryusen emits its streaks.
void SpawnShingaryusen(const float* position, float heading)
{
    const float d[3] = {Sin(heading), 0.0f, Cos(heading)};
    const float target[3] = {position[0] + 24.0f * d[0], position[1], position[2] + 24.0f * d[2]};
    SpawnArrowShot2(true, 0.15, position, target, 3.0f);
    new efEffect::CShingaryusen(position, d);
    SpawnSparkSwirl(position, 0, 9.0f);
    new efEffect::CHitThrust2(position, d, true, 7.5f);
    PlaySounds({L"ef044", L"ef048", L"ef082", L"ef703", L"ef704", L"ef931", L"ef933"});
}

void SpawnBallFountain(const float* position, std::uint32_t colour, float size)
{
    for (int i = 0; i < 24; ++i) {
        const double life = DrawBetween(0.3f, 0.5f);
        const float ball = 0.7f * DrawBetween(0.3f, 0.7f);
        // The colour's own alpha is replaced by a random one from 128 to 254; only the light below
        // uses the given alpha.
        const std::uint32_t tint = WithAlpha(colour, 128 + xorshift128_next() % 127);
        CBillboard* b = efEffect::SpawnChildBillboard(5, Params(position, ball, ball, tint), life, L"ball_03");
        if (!b)
            continue;
        const float reach = size * DrawBetween(0.6f, 1.2f);
        float d[3];
        RandomDirection(d);
        // The absolute value sends every ball upward, and the factors make the spray tall and
        // narrow. With size 4 the reach is at most 4.8, so a ball rises up to 14.4 but strays at
        // most 2.88 sideways.
        const float to[3] = {position[0] + 0.6f * reach * d[0], position[1] + 3.0f * reach * std::fabs(d[1]),
                             position[2] + 0.6f * reach * d[2]};
        MoveTo(b, EaseSqrt, to);
        Fade(b, 0.2f, 0.8f);
        b->m_zEnable = false;
    }
    const float rgba[4] = {((colour >> 16) & 0xFFu) / 255.0f, ((colour >> 8) & 0xFFu) / 255.0f,
                           (colour & 0xFFu) / 255.0f, (colour >> 24) / 255.0f};
    CreateEffectLight(position, rgba, 3.0f * size, 0.05, 0.3, 0.2);
}
