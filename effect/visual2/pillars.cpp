// Sword skill pillars, the Houmeizan and the charged thrust.
#include "effect/visual2/pillars.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/thunder.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/flame.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/camera_turn.h"
#include "effect/visual2/fire_column.h"
#include "effect/visual2/rotate_attack.h"
#include "effect/visual2/sword_skill.h"
#include "effect/visual2/thrust.h"
#include "effect/visual2/tube_kit.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds the strikes out of many short-lived pieces: beams, glows, tubes, rings, bolts, smoke and
// sounds. The Spawn functions and the constructors place the pieces that appear once, while each
// class's Update emits the repeated ones, as many per call as Every reports due, and returns false
// when its counters or its clock run out. Pieces are staggered by giving them a negative elapsed
// time, so one loop can create a whole sequence at once. The helpers can return null for a refused
// piece, which has to be checked before tweens or flags are set on it.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// A standing primitive of kind 5 at the point (direction up, not turned to an axis); null when
// refused.
CPrimitive* standing(const BillboardParams& p, double lifetime, const wchar_t* texture)
{
    return static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, lifetime), texture));
}

// A beam 40 high standing on the point, growing to its width and back, its texture running up.
void pillar_beam(const float* p, const wchar_t* texture, float width, float uvHeight)
{
    // The width starts at zero because Grow supplies it; the height is 40 both here and in the
    // tween, so only the width changes.
    BillboardParams beam = Params(p, 0.0f, 40.0f, 0xA0FFFFFFu);
    beam.pivot[1] = 1.0f;
    beam.uv[0] = 0.25f;
    beam.uv[2] = 0.5f;
    beam.uv[3] = uvHeight;
    if (CPrimitive* b = standing(beam, 1.0, texture)) {
        Grow(b, EasePlateau, width, 40.0f);
        // Both v coordinates move at the same speed, so the texture scrolls without being
        // stretched.
        const float run[4] = {0.0f, -5.0f, 0.0f, -5.0f};
        b->m_tweens[kTweenUV].Set(TweenVelocityVec4, EaseLinear, run, 4);
        b->m_faceCamera = true;
    }
}

// Three glows at the foot growing to size x factor^i and back.
void pillar_glows(const float* p, std::uint32_t colour, float size, double factor)
{
    for (int i = 0; i < 3; ++i) {
        CPrimitive* glow = standing(Params(p, 0.0f, 0.0f, colour), 1.0, L"ball_02");
        if (!glow)
            continue;
        // Size 10 with factor 1.2 gives glows of 10, 12 and 14.4.
        const float z = size * static_cast<float>(std::pow(factor, i));
        Grow(glow, EasePlateau, z, z);
    }
}

// A tube ring at the foot that flattens and widens while it turns a tenth of a half turn.
CEffectModel* flare_ring(const float* p, const float* from, const float* to, std::uint32_t colour, bool keepBare)
{
    // The random start angle keeps successive rings from lining up; the end angle is measured from
    // it, so each ring turns by the same 18 degrees.
    const float a = kTwoPi * efEffect::DrawUnit();
    efEffect::TubeSpec spec{p, {from[0], from[1], from[2]}, a, colour, {0.0f, 0.0f, 2.0f, 1.0f}, 12, 1.5f, 1.0f,
                            L"effect09", 0.4};
    spec.keepBare = keepBare;
    CEffectModel* ring = efEffect::MakeTube(spec);
    if (!ring)
        return nullptr;
    // The mask clears only the alpha byte and leaves the colour: 0x78C85032 would become
    // 0x00C85032.
    ring->m_start.firstColor &= 0x00FFFFFFu;
    ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, to, 3);
    const float turned = a + kPi / 10.0f;
    ring->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    efEffect::TubeFade(*ring, 0.2f, 0.8f);
    ring->m_faceCamera = false;
    return ring;
}

// Two "circle_11" rings (the second `late` seconds later) and one "circle_04" twice as large.
void ground_rings(const float* p, float size, std::uint32_t colour, double late)
{
    for (int i = 0; i < 2; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_11", p, 0.4, size, colour, 5))
            b->m_elapsed = -late * i;
    SpawnBillboard(L"circle_04", p, 0.4, 2.0f * size, 0x64FFFFFFu, 5);
}

// The same pattern as ground_rings, built from primitives with a fixed delay of 0.08 s. The sizes
// are doubled here: s = 3 gives coloured rings of 6 and a white one of 12.
void ground_primitive_rings(const float* p, float s, std::uint32_t colour)
{
    for (int k = 0; k < 2; ++k)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", p, 0.4, 2.0f * s, colour, nullptr))
            ring->m_elapsed = -0.08 * k;
    SpawnPrimitive(L"circle_04", p, 0.4, 4.0f * s, 0x64FFFFFFu, nullptr);
}

// A rising smoke puff around the point at d = (0.4 + 0.1 u) 0.8 s.
CBillboard* smoke_around(const float* p, float s, float rise)
{
    const float d = (0.4f + 0.1f * efEffect::DrawUnit()) * 0.8f * s;
    const float theta = kTwoPi * efEffect::DrawTurn();
    // The distance runs from half of d to d, which leaves the middle free of smoke. With s = 10
    // and a first draw of 0.5, d is 3.6, so the puff stands 1.8 to 3.6 away and gets size 1.2.
    const float rho = 0.5f * d + 0.5f * d * efEffect::DrawUnit();
    const float at[3] = {p[0] + rho * Cos(theta), p[1], p[2] + rho * Sin(theta)};
    return SpawnSmokeRise(at, 0x64C83232u, 0.4, d / 3.0f, rise, 10.0f);
}

// A tube of 32 segments (radii 1.2 and 0.6) aimed along the direction; null when it could not be
// built (it is then deleted).
CEffectModel* aimed_tube(const float* at, const float* scale, const float* direction, double lifetime)
{
    efEffect::TubeSpec spec{at, {scale[0], scale[1], scale[2]}, 0.0f, 0xFFFFFFFFu, {0.0f, 0.0f, 3.0f, 1.0f}, 32,
                            1.2f, 0.6f, L"effect06", lifetime};
    CEffectModel* tube = efEffect::MakeTube(spec);
    if (!tube)
        return nullptr;
    // The direction is used as it comes; CGodPower passes the one it normalized in its
    // constructor.
    efEffect::AimTube(*tube, direction);
    efEffect::TubeFade(*tube, 0.1f, 0.7f);
    tube->m_start.firstColor &= 0x00FFFFFFu;
    // The first colour is fully transparent and the last has alpha 150 of 255, so the tube is
    // never drawn with an opaque start colour.
    tube->m_start.lastColor = WithAlpha(tube->m_start.lastColor, 150);
    return tube;
}

} // namespace

namespace efEffect {

// Places the beam, the glows and the sounds once; the tubes and the smoke come from Update.
CSwordSkill04::CSwordSkill04(const float* position, float size) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_position, position, sizeof m_position);
    // The texture span shrinks as the beam widens: size 4 gives width 1 and span 5, size 8 gives
    // width 2 and span 2.5. The size must not be zero, since it is a divisor.
    pillar_beam(m_position, L"beam_02", size / 4.0f, 10.0f / (size / 2.0f));
    pillar_glows(m_position, 0xA0C85032u, size, 1.2);
    PlaySounds({L"ef909", L"ef077", L"ef933", L"ef931", L"ef803", L"ef063", L"ef064", L"ef072"});
}

bool CSwordSkill04::Update(double dt)
{
    const float s = m_size;
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n) {
        // The tube starts narrow and tall and ends wide and flat: for s = 10 the scale goes from
        // (3, 12, 3) to (10, 3, 10).
        const float from[3] = {0.3f * s, 1.2f * s, 0.3f * s}, to[3] = {s, 0.3f * s, s};
        if (CEffectModel* tube = flare_ring(m_position, from, to, 0x78C85032u, false))
            tube->m_cull = false;
        // Refused tubes count too, so the effect can't be kept alive by them. The sixth one
        // returns at once, before the smoke of that update.
        if (++m_tubes >= 6)
            return false;
    }
    for (std::uint64_t n = Every(0.01, dt); n > 0; --n)
        smoke_around(m_position, s, 4.0f * s);
    return true;
}

CSwordSkill05::CSwordSkill05(const float* position, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_radius(scale), m_puffSize(0.2f * scale)
{
    std::memcpy(m_position, position, sizeof m_position);
}

bool CSwordSkill05::Update(double dt)
{
    // Two turns give a step of 0.005 s, or 200 steps in the one-second duration. More turns
    // shorten the step, which keeps the number of puffs per turn the same.
    const double p = 0.01 / static_cast<double>(m_turns);
    for (std::uint64_t n = p != 0.0 ? Every(p, dt) : 0; n > 0; --n) {
        // Progress comes from the step count and not from the clock, so several steps caught up in
        // one slow frame still land on separate points of the spiral. Step 100 gives f = 0.5: the
        // radius is 0.75 of the full one and the angle is one whole turn.
        const auto f = static_cast<float>(static_cast<double>(m_steps) * p / m_duration);
        const float r = (0.5f + 0.5f * f) * m_radius;
        const float theta = kTwoPi * m_turns * f;
        const float o[3] = {r * Sin(theta), 0.0f, r * Cos(theta)};
        // Each step places two puffs on opposite sides of the point, which draws two spiral arms.
        for (float side : {1.0f, -1.0f}) {
            const float at[3] = {m_position[0] + side * o[0], m_position[1], m_position[2] + side * o[2]};
            SpawnFireSmoke(at, 0xC8C85032u, m_puffSize, 0.5, 0.0, 5.0f, 5, false);
        }
        ++m_steps;
    }
    // The clock ends this effect, not the step count.
    return m_duration > m_elapsed;
}

CHoumeizan::CHoumeizan(const float* position, float width) : CFrameEffect(kEffectUpdateOnlyGroup), m_width(width)
{
    std::memcpy(m_position, position, sizeof m_position);
    const float W = width;
    const float* P = m_position;
    // For the width 6 that SpawnHoumeizan passes, the beam is 3 wide with a texture span of about
    // 1.67. The width must not be zero.
    pillar_beam(P, L"beam_00", W / 2.0f, 10.0f / W);
    pillar_glows(P, 0xA06464C8u, W, 1.4);
    // Four upright bolts surround the beam at 0.4 of the width, 2.4 for width 6. Each has its
    // middle point exactly halfway up the 40 of its height, in line with both ends.
    const float q = 0.4f * W;
    const float offsets[4][3] = {{q, 0, 0}, {-q, 0, 0}, {0, 0, q}, {0, 0, -q}};
    for (const auto& o : offsets) {
        const float foot[3] = {P[0] + o[0], P[1] + o[1], P[2] + o[2]};
        const float top[3] = {foot[0], foot[1] + 40.0f, foot[2]};
        const float mid[3] = {foot[0], foot[1] + 20.0f, foot[2]};
        auto* bolt = new ::CLightningVolt(foot, mid, top, 0.175f * W, 0, 0.0f, 0, 1.0);
        bolt->m_taperEnds = true;
    }
    // This ring size is fixed and doesn't follow the width.
    ground_rings(P, 30.0f, 0x646464C8u, 0.05);
    PlaySounds({L"ef077", L"ef078b", L"ef153", L"ef933", L"ef931", L"ef930", L"ef803"});
}

// Adds one flattening tube and one flat circle that widen together. Both last 0.4 s and grow
// linearly.
void CHoumeizan::RingPair()
{
    const float W = m_width;
    const float from[3] = {0.45f * W, 1.8f * W, 0.45f * W}, to[3] = {1.5f * W, 0.45f * W, 1.5f * W};
    flare_ring(m_position, from, to, 0x786464C8u, true);
    // The factor 1.37 is applied to the start and the end size alike, so the circle keeps the same
    // proportion to the tube throughout. For W = 6 the tube widens from 2.7 to 9 and the circle
    // from about 3.7 to 12.3.
    const float z = 0.45f * 1.37f * W;
    if (CPrimitive* ring = standing(Params(m_position, z, z, 0x646464C8u), 0.4, L"circle_19"))
        Grow(ring, EaseLinear, 1.5f * 1.37f * W, 1.5f * 1.37f * W);
}

// Sends two bolts along one random direction and six sparks beside them. The turn must be filled
// by CameraFacingTurn first.
void CHoumeizan::Strike(const float* turn)
{
    const float W = m_width;
    const float* P = m_position;
    const float r = 40.0f + 20.0f * DrawUnit();
    const float a = kTwoPi * DrawTurn();
    // The point (r cos a, 0, r sin a) goes through the first and third rows of the turn; the
    // second row drops out because y is zero.
    const effect_math::Vec3 q{turn[0] * r * Cos(a) + turn[6] * r * Sin(a), turn[1] * r * Cos(a) + turn[7] * r * Sin(a),
                              turn[2] * r * Cos(a) + turn[8] * r * Sin(a)};
    const float end[3] = {P[0] + q.x, P[1] + q.y, P[2] + q.z};
    const float mid[3] = {P[0] + q.x / 2.0f, P[1] + q.y / 2.0f, P[2] + q.z / 2.0f};
    for (int j = 0; j < 2; ++j) {
        // The second bolt is three times as wide for the same draw and lies on the same path, so
        // the pair reads as a core with a broad glow. For W = 6 and a draw of 0.5 the widths are
        // 0.75 and 2.25.
        const float w = (0.1f + 0.05f * DrawUnit()) * W * (j == 1 ? 3.0f : 1.0f);
        auto* bolt = new ::CLightningVolt(P, mid, end, w, 0, 0.0f, 0, 0.7);
        bolt->m_taperEnds = true;
        bolt->m_zEnable = false;
    }
    for (int k = 0; k < 6; ++k) {
        // Sparks with an even k are half as large as the others for the same draw.
        const float z = (0.8f + 0.8f * DrawUnit()) * W * (k % 2 == 0 ? 0.5f : 1.0f);
        // The sparks cover 0.6 to 0.9 of the bolt's length, so they stop short of its end.
        const float t = (0.6f + 0.3f * DrawUnit()) * r;
        // The angle is used here without the turn: the sparks stay level with the foot while the
        // bolts follow the circle facing the camera.
        const float to[3] = {P[0] + t * Cos(a), P[1], P[2] + t * Sin(a)};
        if (CBillboard* spark = SpawnFlickerBall(P, to, k < 2 ? 0xFF643296u : 0xFF6464C8u, z, 0.7))
            spark->m_zEnable = false;
    }
}

bool CHoumeizan::Update(double dt)
{
    // Ring pairs come every 0.08 s, one for every four strikes, and have no counter of their own;
    // they stop when the twentieth strike ends the effect.
    for (std::uint64_t n = Every(0.08, dt); n > 0; --n)
        RingPair();
    const std::uint64_t strikes = Every(0.02, dt);
    // Leaving early avoids working out the camera turn in frames without a strike; the strikes of
    // one frame share a single turn.
    if (strikes == 0)
        return true;
    // The strike circle faces the view (rows of the turn: x' = (cos a, 0, sin a) r through rows
    // 1 and 3).
    float turn[9];
    CameraFacingTurn(turn);
    for (std::uint64_t n = strikes; n > 0; --n) {
        Strike(turn);
        // Twenty strikes at 0.02 s make the 0.4 s run. Strikes still due in the same frame are
        // dropped.
        if (++m_strikes >= 20)
            return false;
    }
    return true;
}

// Creates the whole charge in advance, one tube per beat. Four beats put the release at 0.6 s;
// with zero beats no tube is made and the release time is 0.
CGodPower::CGodPower(const float* position, const float* direction, int beats, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_chargeTime(0.15 * beats), m_size(size)
{
    std::memcpy(m_position, position, sizeof m_position);
    NormalizeOrUp(m_direction, direction);
    const float w = 3.0f * size;
    for (int i = 0; i < beats; ++i) {
        // Each tube shrinks from 1.2 w to 0.2 w across while its length scale goes from -2 to -8,
        // and it moves 0.2 w ahead. For size 1, w is 3, so the width scale falls from 3.6 to 0.6.
        const float scale[3] = {1.2f * w, -2.0f, 1.2f * w};
        CEffectModel* tube = aimed_tube(m_position, scale, m_direction, 0.3);
        if (!tube)
            continue;
        const float ahead[3] = {m_position[0] + 0.2f * w * m_direction[0], m_position[1] + 0.2f * w * m_direction[1],
                                m_position[2] + 0.2f * w * m_direction[2]};
        tube->m_tweens[kModelTweenPosition].Set(TweenLerpVec3, EaseSqrt, ahead, 3);
        const float narrow[3] = {0.2f * w, -8.0f, 0.2f * w};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, narrow, 3);
        // Beats are 0.15 s apart and a tube lasts 0.3 s, so each overlaps the next by half its
        // life. The sounds take the same offset as a positive delay. A refused tube skips its
        // sounds as well.
        tube->m_elapsed = -0.15 * i;
        PlayEffectSound(L"ef109", 100, 0.15 * i);
        PlayEffectSound(L"ef70z", 100, 0.15 * i);
    }
}

// Sends one spark five sizes along the direction. The running count picks the colour, so 24 sparks
// go through the table of twelve twice.
void CGodPower::Spark()
{
    static const std::uint32_t kColours[12] = {0x64FFFFFFu, 0x6464FA14u, 0x6432C832u, 0x646464C8u,
                                               0x643232C8u, 0x64643296u, 0x64969632u, 0x64C86432u,
                                               0x64C85032u, 0x64C83232u, 0x64C86496u, 0x64FFFFFFu};
    const float s = m_size;
    CBillboard* spark =
        SpawnChildBillboard(5, Params(m_position, s, s, kColours[m_sparks % 12]), 0.4, L"ball_02");
    if (spark) {
        const float to[3] = {m_position[0] + 5.0f * s * m_direction[0], m_position[1] + 5.0f * s * m_direction[1],
                             m_position[2] + 5.0f * s * m_direction[2]};
        MoveTo(spark, EaseLinear, to);
        Fade(spark, 0.1f, 0.7f);
        spark->m_zEnable = false;
    }
    // Counted even when the spark was refused, because Update waits for this number before it
    // ends.
    ++m_sparks;
}

// Plays the charge tube's change in reverse: it starts ahead of the point, slides back to it and
// opens from 0.8 s to 4.8 s across while its length scale goes from -8 to -2.
void CGodPower::BackTube()
{
    const float s = m_size;
    float start[3];
    std::memcpy(start, m_position, sizeof start);
    // A direction pointing exactly up gets no offset, so that tube opens on the spot. Otherwise s
    // = 2 starts it 1.6 ahead.
    if (m_direction[1] != 1.0f)
        for (int i = 0; i < 3; ++i)
            start[i] += 0.8f * s * m_direction[i];
    const float scale[3] = {0.8f * s, -8.0f, 0.8f * s};
    if (CEffectModel* tube = aimed_tube(start, scale, m_direction, 0.4)) {
        tube->m_tweens[kModelTweenPosition].Set(TweenLerpVec3, EaseSquare, m_position, 3);
        const float wide[3] = {4.8f * s, -2.0f, 4.8f * s};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSquare, wide, 3);
    }
    ++m_backTubes;
}

bool CGodPower::Update(double dt)
{
    const double D = m_chargeTime;
    // Nothing is emitted here during the charge; the tubes made by the constructor are playing.
    if (m_elapsed < D)
        return true;
    // The release happens once, unlike the repeated pieces below, which are tried on every update
    // from here on.
    if (OnceAt(D, dt)) {
        SpawnSparkSwirl(m_position, 0, m_size);
        new CHitThrust2(m_position, m_direction, true, 0.5f * m_size);
        PlaySounds({L"ef044", L"ef048", L"ef082", L"ef703", L"ef931", L"ef933"});
    }
    // The limit is part of the loop condition, so a long frame with many steps due can't exceed 24
    // sparks.
    for (std::uint64_t n = Every(0.02, dt); n > 0 && m_sparks < 24; --n)
        Spark();
    for (std::uint64_t n = Every(0.1, dt); n > 0 && m_backTubes < 3; --n)
        BackTube();
    // Both counters must be full. Three tubes need 0.3 s of steps and 24 sparks need 0.48 s, so
    // the sparks normally finish last.
    return !(m_sparks >= 24 && m_backTubes >= 3);
}

} // namespace efEffect

void SpawnSwordSkill04(const float* position, float scale)
{
    // The coloured rings get twice the scale and the white one four times the scale.
    ground_rings(position, 2.0f * scale, 0x64C85032u, 0.08);
    new efEffect::CSwordSkill04(position, scale);
}

void SpawnSwordSkill05(const float* position, float scale)
{
    const float s = scale;
    ground_primitive_rings(position, s, 0x64C86432u);
    new efEffect::CRotateAttack(position, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, s / 3.0f, s);
    new efEffect::CSwordSkill05(position, s);
    // The tubes start at 0, 0.2 and so on up to 1.0 s, which spreads them over the spiral's
    // one-second run.
    for (int k = 0; k < 6; ++k)
        if (CEffectModel* tube = SpawnTubeEffectEx(position, 0x64969632u, 4.0f * s, 0x64C83232u, 0, 1.0f, 0.5))
            tube->m_elapsed = -0.2 * k;
    PlaySounds({L"ef060", L"ef073", L"ef704", L"ef810"});
    // The same sound has just been started without delay, so it is heard three times, 0.3 s apart.
    PlayEffectSound(L"ef810", 100, 0.3);
    PlayEffectSound(L"ef810", 100, 0.6);
    PlaySounds({L"ef933", L"ef063", L"ef064", L"ef072"});
}

void SpawnSwordSkill05Thunder(const float* position, float scale)
{
    const float s = scale;
    ground_primitive_rings(position, s, 0x646464C8u);
    new efEffect::CRotateAttack(position, 0xC83232C8u, 0xC83241C8u, 0xC83232C8u, 1.3, s / 3.0f, s);
    CreateThunderBall(position, 0.9f * s, 0.7f, true, 1.5);
    for (int i = 0; i < 30; ++i) {
        // A bolt lives between 0.2 and 0.35 s.
        const double life = 0.2 + 0.15 * static_cast<double>(efEffect::DrawUnit());
        const float w1 = (0.1f + 0.1f * efEffect::DrawUnit()) * s;
        const float w2 = (0.03f + 0.03f * efEffect::DrawUnit()) * s;
        float d1[3], d2[3];
        RandomDirection(d1);
        const float end[3] = {position[0] + 2.0f * s * d1[0], position[1] + 2.0f * s * d1[1],
                              position[2] + 2.0f * s * d1[2]};
        RandomDirection(d2);
        // The bend lies between a quarter and a third of s away from the middle of the bolt, in a
        // second random direction. For s = 12 that is 3 to 4, so the control point never falls on
        // the exact middle.
        const float m = s / 3.0f - (s / 12.0f) * efEffect::DrawUnit();
        const float bend[3] = {(position[0] + end[0]) / 2.0f + m * d2[0], (position[1] + end[1]) / 2.0f + m * d2[1],
                               (position[2] + end[2]) / 2.0f + m * d2[2]};
        CLightningRun* bolt = CreateLightningRun(L"thunder_00", position, bend, end, w1, 0, w2, 20, 0, life, 0.4f);
        if (!bolt)
            continue;
        bolt->m_zEnable = false;
        // Random start times within 0.8 s turn the thirty bolts, all created here, into a
        // continuing flicker.
        bolt->m_elapsed = -0.8 * Random01();
    }
    PlaySounds({L"ef060", L"ef073", L"ef704", L"ef810"});
    PlayEffectSound(L"ef810", 100, 0.3);
    PlayEffectSound(L"ef810", 100, 0.6);
    PlaySounds({L"ef933", L"ef153", L"ef930b"});
}

void SpawnSwordSkill05Smoky(const float* position, float scale)
{
    // The puffs start 0.01 s apart, the last at 0.99 s, about as long as the spiral runs. A
    // refused puff leaves a gap without moving the others.
    for (int i = 0; i < 100; ++i)
        if (CBillboard* puff = smoke_around(position, scale, 2.0f * scale))
            puff->m_elapsed = -0.01 * i;
    SpawnSparkSwirl(position, 0, scale);
    SpawnSwordSkill05(position, scale);
    PlayEffectSound(L"ef077", 100, 0.0);
}

void SpawnHoumeizan(const float* position)
{
    // These rings come on top of the set of size 30 that the CHoumeizan constructor places, so two
    // sets show at the foot.
    ground_rings(position, 18.0f, 0x646464C8u, 0.08);
    new efEffect::CHoumeizan(position, 6.0f);
}
