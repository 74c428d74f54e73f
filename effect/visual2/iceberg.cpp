// The iceberg.
#include "effect/visual2/iceberg.h"

#include <d3dx9.h>

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_camera.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/light_fade.h"
#include "effect/visual/smoke.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"

#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

namespace {

// d(u'1, u'2): elevation first, then azimuth.
void random_direction(float d[3])
{
    // The draws are separate statements because the order in which call arguments are evaluated is
    // not fixed, and another order would swap the two angles.
    const float elevation = kTwoPi * DrawTurn();
    const float azimuth = kTwoPi * DrawTurn();
    DirectionFromAngles(d, azimuth, elevation);
}

// Gives 160 to 239, which fits one byte, so callers can shift it by 24 into the alpha of a colour.
std::uint32_t frost_alpha() { return 160 + xorshift128_next() % 80; }

// Falls under EaseSquare at (4 + 2u) size a second.
void fall(CBillboard* b, float size)
{
    // The speed follows the size, so larger pieces drop faster: size 2 with a draw of 0.5 falls at
    // 10 a second.
    const float velocity[3] = {0.0f, -(4.0f + 2.0f * DrawUnit()) * size, 0.0f};
    b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseSquare, velocity, 3);
}

void concentrate(const float* at, std::uint32_t colour, float length, float width)
{
    new CConcentrate(at, colour, 0, 5, 0.15, 0.005, length, width);
}

// The rotation that turns the up direction onto the direction toward the camera.
D3DMATRIX burst_frame()
{
    const CEffectDrawContext& c = EffectDrawContext();
    // The view direction points away from the camera, so its negative points toward it. The cross
    // product with up gives the rotation axis, and for a unit vector its length is the sine of the
    // angle.
    const effect_math::Vec3 w{-c.viewDir.x, -c.viewDir.y, -c.viewDir.z};
    const effect_math::Vec3 a = effect_math::Cross({0, 1, 0}, w);
    const float length = effect_math::Length(a);
    // A view along the vertical leaves no usable axis, so no rotation is built from a vector of
    // almost zero length.
    if (length < 0.000001f)
        return effect_math::Identity();
    // Rounding can push the length slightly above 1, where asin would return NaN.
    float phi = std::asin(std::fmin(length, 1.0f));
    // asin stops at 90 degrees, so a direction below the horizon needs the supplement. For w = (0,
    // -0.6, 0.8) the sine is 0.8, asin gives 53 degrees and the true angle is 127.
    if (w.y < 0.0f)
        phi = kPi - phi;
    return effect_math::RotationAxis(a, phi);
}

// P + M (d.x D, |d.y D|, d.z D): the upward half of a sphere of radius D turned by M.
void burst_target(float out[3], const float* p, const D3DMATRIX& m, const float d[3], float distance)
{
    // The height is made positive before the turn, not after it. That way it is the half facing
    // the camera that gets filled, whatever the camera's tilt.
    const effect_math::Vec3 v = effect_math::TransformNormal(
        {d[0] * distance, std::fabs(d[1] * distance), d[2] * distance}, m);
    out[0] = p[0] + v.x;
    out[1] = p[1] + v.y;
    out[2] = p[2] + v.z;
}

} // namespace

CIceberg::CIceberg(const float* position, const float* size, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale), m_spread(70.0f * size[0]), m_height(60.0f * size[1])
{
    std::memcpy(m_position, position, sizeof m_position);
    LoadEffectFieldModel(m_model, L"ice04", 26, true);
    // Held whether or not the model loaded, because the destructor releases it without a check.
    // The two calls must stay paired.
    GetEffectCamera().Hold();
    if (m_model.fieldMap && m_model.fieldMap->model) {
        CModel* model = m_model.fieldMap->model;
        D3DXMATRIX world;
        D3DXMatrixScaling(&world, size[0], size[1], size[2]);
        // The translation goes into the fourth row after the scaling call, since that call writes
        // the whole matrix and would wipe an earlier offset.
        world._41 = position[0];
        world._42 = position[1];
        world._43 = position[2];
        model->SetWorldMatrix(world);
        SetModelAnimation(model, 0.0, 0);
        model->Advance(0.0, nullptr);
    }
    PlayEffectSound(L"ef077b", 100, 0.0);
}

CIceberg::~CIceberg()
{
    GetEffectCamera().Release();
    // Nothing may be registered while the engine deletes everything at the end of a scene.
    if (!EffectsReleasing())
        CreateFieldFade(1.0, 1.0f, 0.0);
}

// The opening flash at the foot of the iceberg, called once by Update at 0.5 s.
void CIceberg::Rise() const
{
    const float r = 30.0f * m_scale;
    SpawnBillboardQuickGrow(L"circle_11", m_position, 1.0, 0.8f * r, 0xFF6464C8u, 5);
    SpawnTubeEffect(m_position, 0xA0643296u, 0.7f * r, 0xFF6464C8u, 0, 1.0f, 1.2);
    SpawnTubeEffectEx(m_position, 0xA0643296u, 1.6f * r, 0xFF6464C8u, 0, 1.0f, 1.2);
    // Each row holds a start width and height, then the end width and height. The first bar starts
    // with no height and grows tall, the second starts with no width and grows wide. With r = 10
    // they end at 4 x 16 and 16 x 4, and the shared turn of 45 degrees makes a diagonal cross.
    const float sizes[2][4] = {{0.4f * r, 0.0f, 0.4f * r, 1.6f * r}, {0.0f, 0.4f * r, 1.6f * r, 0.4f * r}};
    for (const auto& s : sizes) {
        CBillboard* cross =
            SpawnChildBillboard(5, Params(m_position, s[0], s[1], 0xFF6464C8u, kPi / 4.0f), 1.0, L"cross_01");
        if (!cross)
            continue;
        cross->m_zEnable = false;
        Fade(cross, 0.1f, 0.8f);
        Grow(cross, EaseSqrt, s[2], s[3]);
    }
    PlaySounds({L"ef933", L"ef075", L"ef805"});
}

// Makes one shard and two balls for the moment `at`, in seconds since the start. Update passes the
// time at which each puff was due, so a long frame still spreads its puffs along the climb.
void CIceberg::Frost(double at) const
{
    const float k = m_scale;
    const double c3 = at / 1.27;
    // The cube makes the climb slow at first and fast at the end: halfway, at 0.635 s, c is just
    // 0.125.
    const float c = static_cast<float>(c3 * c3 * c3);
    // Sizes and scatter radii both take this factor, so the frost swells as it climbs.
    const float g = 1.0f + c * k;
    // Climbs from 10k below the point to m_height above it. With k = 0.35 and a height of 15 it
    // goes from -3.5 to 15, the height at which Crown then plays.
    const float centre[3] = {m_position[0], m_position[1] - 10.0f * k + (m_height + 10.0f * k) * c, m_position[2]};
    {
        const double life = 1.0 + 0.2 * Random01();
        const float size = (0.5f + 0.5f * DrawUnit()) * g;
        const float angle = kTwoPi * DrawUnit();
        const std::uint32_t alpha = frost_alpha();
        float d[3];
        random_direction(d);
        const float r = 10.0f * g * DrawUnit();
        const float at3[3] = {centre[0] + r * d[0], centre[1] + r * d[1], centre[2] + r * d[2]};
        if (CBillboard* shard =
                SpawnChildBillboard(5, Params(at3, size, size, alpha << 24 | 0x6464C8u, angle), life, L"cross_00")) {
            fall(shard, size);
            const float rise = 0.0f, hold = 1.0f;
            shard->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseFlicker, &rise, 1, &hold, 1);
        }
    }
    for (int j = 0; j < 2; ++j) {
        const double life = 1.0 + 0.2 * Random01();
        // The second ball is twice as large as the first and takes the lighter colour.
        const float size = (DrawUnit() + 0.5f) * g * static_cast<float>(j + 1);
        const std::uint32_t alpha = frost_alpha();
        float d[3];
        random_direction(d);
        const float r = 6.0f * g * DrawUnit();
        const float at3[3] = {centre[0] + r * d[0], centre[1] + r * d[1], centre[2] + r * d[2]};
        const std::uint32_t rgb = j == 0 ? 0x643296u : 0x6464C8u;
        if (CBillboard* ball = SpawnChildBillboard(5, Params(at3, size, size, alpha << 24 | rgb), life, L"ball_02"))
            fall(ball, size);
    }
}

void CIceberg::Crown() const
{
    const float r = 30.0f * m_scale;
    // The top is the point raised by m_height. Update computes the same spot for its later rings,
    // so the two must change together.
    const float top[3] = {m_position[0], m_position[1] + m_height, m_position[2]};
    SpawnTubeEffect(top, 0xA0643296u, 3.6f * r, 0xFF6464C8u, 0, 1.0f, 0.5);
    SpawnBillboardQuickGrow(L"circle_11", top, 0.7, 2.0f * r, 0xFF6464C8u, 5);
    concentrate(top, 0x786464C8u, 40.0f * m_scale, 0.3f);
    PlaySounds({L"ef051", L"ef093", L"ef095"});
}

// Called once at 4.9 s. Tubes and concentrate lines open it, then 64 glitters with trails and 64
// ice chunks fly out to targets in the half sphere that faces the camera.
void CIceberg::Burst() const
{
    const float k = m_scale;
    const float* p = m_position;
    const float q[3] = {p[0], p[1] + 3.0f * k, p[2]};
    for (int n = 0; n < 3; ++n)
        if (CEffectModel* tube = SpawnTubeEffect(q, 0xC8643296u, 64.0f * k, 0xC86464C8u, 0, 0.3f, 0.5))
            tube->m_elapsed = -0.05 * n;
    concentrate(q, 0x78FFFFFFu, 48.0f * k, 0.2f);
    concentrate(q, 0x786464C8u, 48.0f * k, 0.2f);
    // Taken once before the loops, so all pieces share the view of this moment and later camera
    // movement does not bend the spray.
    const D3DMATRIX m = burst_frame();
    for (int i = 0; i < 64; ++i) {
        const double life = 0.7 + 0.4 * Random01();
        const float size = (2.0f + 2.0f * DrawUnit()) * k;
        // The distance scales with k: a draw of 0.5 at k = 0.35 gives 17.5.
        const float distance = (0.7f + 0.6f * DrawUnit()) * 50.0f * k;
        const BillboardParams params = Params(p, size, size, 0x006464C8u);
        auto* glitter = static_cast<CBBAfter*>(AdoptChild(new CBBAfter(&params, 5, life), L"cross_00"));
        if (!glitter)
            continue;
        glitter->m_afterInterval = 0.1;
        // Each trail image lasts a third of the glitter's own life. A life of 0.9 s gives images
        // of 0.3 s, one every 0.1 s, so about three show at a time.
        glitter->m_afterLifetime = life / 3.0;
        float d[3];
        random_direction(d);
        float to[3];
        burst_target(to, p, m, d, distance);
        MoveTo(glitter, EaseSqrt, to);
        const float alpha = 0.7f + 0.2f * DrawUnit();
        glitter->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseFlicker, &alpha, 1);
    }
    for (int i = 0; i < 64; ++i) {
        const int k2 = rand_range_int(0, 2147483647) % 2;
        const double life = 0.9 + 0.5 * Random01();
        const float size = (4.0f + 4.0f * DrawUnit()) * k;
        const float distance = (0.7f + 0.6f * DrawUnit()) * 65.0f * k;
        const float angle = kTwoPi * DrawUnit();
        const std::uint32_t alpha = frost_alpha();
        BillboardParams params = Params(p, size, size, alpha << 24 | 0x6464C8u, angle);
        if (k2 == 1) {
            // The texture is read as a 2 x 2 grid, and the lower left cell is left out by turning
            // 2 into 3. Cell 0 starts at uv (0, 0), cell 1 at (0.5, 0) and cell 3 at (0.5, 0.5).
            std::uint32_t cell = xorshift128_next() % 3;
            if (cell == 2)
                cell = 3;
            params.uv[0] = 0.5f * static_cast<float>(cell % 2);
            params.uv[1] = 0.5f * static_cast<float>(cell / 2);
        } else {
            // The other texture, ice_04, uses its lower right quarter alone.
            params.uv[0] = params.uv[1] = 0.5f;
        }
        params.uv[2] = params.uv[0] + 0.5f;
        params.uv[3] = params.uv[1] + 0.5f;
        CBillboard* chunk = SpawnChildBillboard(5, params, life, k2 == 0 ? L"ice_04" : L"ice_05");
        if (!chunk)
            continue;
        float d[3];
        random_direction(d);
        float to[3];
        burst_target(to, p, m, d, distance);
        MoveTo(chunk, EaseSqrt, to);
        // Subtracting pi centres the range on zero, so chunks spin either way.
        const float spin = kTwoPi * DrawUnit() - kPi;
        chunk->m_tweens[kTweenAngle].Set(TweenVelocityFloat, EaseLinear, &spin, 1);
        Fade(chunk, 0.1f, 0.8f);
    }
    PlayEffectSound(L"ef093", 100, 0.0);
    PlayEffectSound(L"ef095", 100, 0.0);
    PlayEffectSound(L"ef376", 100, 0.0);
    PlayEffectSound(L"ef382", 95, 0.0);
    PlayEffectSound(L"ef806", 100, 0.0);
}

// Makes the two sparks of tick i in an update that began at prev. They start within a radius that
// widens during the 0.6 s after the burst.
void CIceberg::Sparkle(double prev, std::uint64_t i) const
{
    // The share of the 0.6 s window that has passed. It is negative when the update began before
    // 4.9 s, and the clamp below then keeps the root valid and the radius 0.
    const double t = ((prev - 4.9) + 0.01 * static_cast<double>(i)) / 0.6;
    // The root opens the radius quickly at first: at 5.05 s, t is 0.25 and the sparks already
    // reach half of m_spread.
    const float rho = m_spread * static_cast<float>(std::sqrt(t > 0.0 ? t : 0.0));
    for (int j = 0; j < 2; ++j) {
        const double life = 0.7 + 0.1 * Random01();
        const float s = (2.0f + 2.0f * DrawUnit()) * static_cast<float>(j + 1);
        const std::uint32_t alpha = frost_alpha();
        float d[3];
        random_direction(d);
        const float r = DrawUnit() * rho;
        const float from[3] = {m_position[0] + r * d[0], m_position[1] + r * d[1], m_position[2] + r * d[2]};
        CBillboard* spark = SpawnChildBillboard(5, Params(from, 0.4f * s, s, alpha << 24 | 0x6464C8u), life, L"ball_02");
        if (!spark)
            continue;
        // The sparks climb while they thin to a tenth of s and stretch to five times s, which
        // turns each into a rising streak.
        const float velocity[3] = {0.0f, (2.0f + 2.0f * DrawUnit()) * s, 0.0f};
        spark->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseLinear, velocity, 3);
        Grow(spark, EaseLinear, 0.1f * s, 5.0f * s);
        Fade(spark, 0.1f, 0.7f);
    }
}

// Runs the timeline: rise at 0.5 s, frost until 1.27 s, crown at 2.0 s, rings and cracking sounds
// from 2.7 to 3.7 s, burst at 4.9 s, sparks until 5.5 s. Returning false ends the effect.
bool CIceberg::Update(double dt)
{
    if (!m_model.fieldMap || m_elapsed >= 6.8)
        return false;
    const double e = m_elapsed;
    // m_elapsed already includes dt, so this update covers the time from prev to e.
    const double prev = e - dt;
    if (OnceAt(0.5, dt))
        Rise();
    // The end is tested against prev, so the update that crosses 1.27 s still makes its puffs. An
    // update of 0.03 s owes about three, at prev, prev + 0.01 and prev + 0.02.
    if (e >= 0.0 && prev < 1.27) {
        const std::uint64_t n = Every(0.01, dt);
        for (std::uint64_t i = 0; i < n; ++i)
            Frost(prev + 0.01 * static_cast<double>(i));
    }
    if (OnceAt(2.0, dt))
        Crown();
    const float r = 30.0f * m_scale;
    const float top[3] = {m_position[0], m_position[1] + m_height, m_position[2]};
    if (OnceAt(2.7, dt))
        SpawnBillboardQuickGrow(L"circle_11", top, 0.7, 1.5f * r, 0xFF6464C8u, 5);
    if (e >= 2.7 && e < 3.5)
        for (std::uint64_t n = Every(0.05, dt); n > 0; --n) {
            const float a = kTwoPi * DrawTurn();
            // The radius is drawn evenly along its length, not by area, so the rings crowd toward
            // the middle of the top.
            const float rho = m_spread * DrawUnit();
            const float at[3] = {m_position[0] + rho * Cos(a), top[1], m_position[2] + rho * Sin(a)};
            SpawnBillboardQuickGrow(L"circle_11", at, 0.7, (0.9f + 0.6f * DrawUnit()) * r, 0xFF6464C8u, 5);
            PlayEffectSound(L"ef933", 100, 0.0);
        }
    if (OnceAt(2.9, dt))
        PlayEffectSound(L"ef806", 100, 0.0);
    if (e >= 2.9 && e < 3.7)
        for (std::uint64_t n = Every(0.05, dt); n > 0; --n)
            PlayEffectSound(L"ef005", 100, 0.0);
    if (OnceAt(4.9, dt))
        Burst();
    if (e >= 4.9 && prev < 5.5) {
        const std::uint64_t n = Every(0.01, dt);
        for (std::uint64_t i = 0; i < n; ++i)
            Sparkle(prev, i);
    }
    // The model is hidden 0.6 s before the effect ends. The effect itself stays until 6.8 s, so
    // the camera release and the field fade in the destructor come later than the model's
    // disappearance.
    if (e >= 6.2)
        SetFieldModelVisible(m_model, false);
    return true;
}

} // namespace efEffect

efEffect::CIceberg* SpawnIceberg(const float* point, float scale)
{
    // At scale 1 the size is (0.7, 0.25, 0.7). The constructor then derives a spread of 49, a
    // height of 15 and k = 0.35, from which the billboards, tubes and distances follow.
    const float size[3] = {0.7f * scale, 0.25f * scale, 0.7f * scale};
    return new efEffect::CIceberg(point, size, 0.35f * scale);
}
