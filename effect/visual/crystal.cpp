// Ice crystals, glaciations, ice lines and falling stones.
#include "effect/visual/crystal.h"

#include <d3dx9.h>

#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/flame.h"
#include "effect/visual/ice_kit.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

// Grows ice crystals with smokes, glows and cross-circles around them, and drops stones. A
// crystal_t recipe goes through make_crystal, which leaves ShatterIceCrystal as the hook for the
// end of the model's life. CGlaciation and CIce add crystals step by step and shorten the later
// lives so that all of them end together, while the free SpawnIce functions that build crystals
// directly create their pieces in one call and use delays. The axis table below is shared by all
// glaciations and must be filled before the first crystal of one. CCatasStone stands apart and
// moves a field model.
float g_glaciationAxes[25][3] = {};
bool g_glaciationAxesFilled = false;

// Only the CGlaciation constructor fills the table again, so reset it when no glaciation is still
// adding crystals; one that is would read zero axes.
void ResetGlaciationAxes()
{
    std::memset(g_glaciationAxes, 0, sizeof g_glaciationAxes);
    g_glaciationAxesFilled = false;
}

// Rises steeply and then holds: 0.5 at t = 0.0375 and 1 from 0.15 on. t must not be negative,
// since the root would be NaN.
float EaseRiseSqrt15(double t) { return t < 0.15 ? static_cast<float>(std::sqrt(t / 0.15)) : 1.0f; }

// Accelerates to the target by half time: 0.25 at t = 0.25, 1 at 0.5, without a jump there.
// SpawnIceFall relies on that half to time the landing.
float EaseSquareHalf(double t) { return t < 0.5 ? static_cast<float>(4.0 * t * t) : 1.0f; }

namespace {

constexpr float kQuarterTurn = 0.78539819f;

float uniform(float a, float b) { return a + (b - a) * efEffect::DrawUnit(); }

int random_segments() { return 3 + static_cast<int>(xorshift128_next() & 1u); }

// Values below 1 and NaN fail the first comparison and give 0, and the cap keeps the cast within
// range. For 17 * size, a size of 0.05 gives 0 and 0.3 gives 5.
std::int32_t shatter_count(float value)
{
    return value >= 1.0f ? (value >= 1.0e6f ? 1000000 : static_cast<std::int32_t>(value)) : 0;
}

struct crystal_t {
    // Borrowed, so the point has to outlive the make_crystal call, which copies it.
    const float* centre;
    double life;
    float width, height;
    float axis[3];
    int segments;
    int rows = 2;
    float angle = 0.0f;
    float uMax = 2.0f;           // 3 in sprouts
    // Stored as the hook value. The shatter hook uses it as a length for the trails, and 0 means
    // no trails.
    std::int32_t shards = 0;
    // The gradient runs linearly from 255 to this value, so with -240 it crosses zero at 255 /
    // 495, just past the middle.
    int alphaTo = -240;          // 255 where the crystal stays opaque
    bool fromZero = false;       // start scale 0 (sprouts)
};

// The crystal model; null when its band cannot be built.
CEffectModel* make_crystal(const crystal_t& c)
{
    EffectModelParams mp{};
    std::memcpy(mp.position, c.centre, sizeof mp.position);
    // The width is there from the start and just the height grows from 0, unless fromZero lets all
    // three axes grow.
    if (!c.fromZero)
        mp.scale[0] = mp.scale[2] = c.width;
    mp.angle = c.angle;
    mp.firstColor = mp.lastColor = 0x006464C8u;
    mp.uv[2] = c.uMax;
    mp.uv[3] = 3.0f;
    auto* crystal = new CEffectModel(&mp, 5, c.life);
    // On failure nothing else refers to the model yet, so it is deleted here. Callers that use the
    // result must allow for null.
    if (!crystal->m_model.CreateSphereBand(c.segments, c.rows, 0.0f, kPi)) {
        delete crystal;
        return nullptr;
    }
    LoadEffectTexture(crystal->m_texture, L"ice_00");
    // The hook and its value travel with the model, so the shattering needs neither the recipe nor
    // the effect that made the crystal.
    crystal->m_endHook = ShatterIceCrystal;
    crystal->m_hookValue = c.shards;
    crystal->m_model.SetAlphaGradient(255, c.alphaTo, EaseLinear);
    const float one = 1.0f;
    crystal->m_tweens[kModelTweenAlpha].Set(TweenLerpFloat, EaseOne, &one, 1);
    const float slide[4] = {0.1f * efEffect::DrawUnit(), 0.1f + 0.2f * efEffect::DrawUnit(), 2.0f, 3.0f};
    crystal->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseLinear, slide, 4);
    std::memcpy(crystal->m_axis, c.axis, sizeof crystal->m_axis);
    crystal->m_aim = true;
    const float grown[3] = {c.width, c.height, c.width};
    // With EaseRiseSqrt15 the crystal has its full size after 0.15 of its life, 0.12 s for a life
    // of 0.8.
    crystal->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseRiseSqrt15, grown, 3);
    return crystal;
}

void wind_smokes(const float* at, std::uint32_t colour, float k, double delay)
{
    // One draw of w serves both smokes, which keeps their proportions while the pair varies in
    // size.
    const float w = k * uniform(0.8f, 1.2f);
    const float sizes[2][2] = {{0.4f * w, w}, {0.2f * w, 0.7f * w}};
    for (const auto& size : sizes) {
        CPrimitive* smoke = SpawnWindSmoke(at, colour, uniform(0.7f, 0.9f), size[0], size[1], 2);
        // The smoke may be null. A negative elapsed time works as a start delay, because the clock
        // must first climb back to 0.
        if (smoke)
            smoke->m_elapsed = -delay;
    }
}

// The last two arguments are life, then delay; cross_circle below takes them the other way round,
// so check the order when changing a call.
void glow(const float* at, float size, std::uint32_t colour, double life, double delay)
{
    CBillboard* b = efEffect::SpawnChildBillboard(5, Params(at, size, size, colour), life, L"ball_02");
    if (!b)
        return;
    Fade(b, 0.1f, 0.9f);
    b->m_zEnable = false;
    b->m_elapsed = -delay;
}

void cross_circle(const float* at, float size, double delay, double life)
{
    SpawnCrossCircle(at, 0xFF6464C8u, life, size, kQuarterTurn, 0, delay);
}

// The usual company of a crystal at P of width E and height H: its wind smokes, a glow at its
// point, two glows and a cross-circle r H above it.
void crystal_company(const float* p, float e, float h, double life, std::uint32_t windColour, float k,
                     std::uint32_t secondGlow, float circleSize, double delay)
{
    wind_smokes(p, windColour, k, delay);
    glow(p, 1.2f * e, 0x406464C8u, life, delay);
    // A single draw places both upper glows and the cross-circle at the same height on the
    // crystal.
    const float r = efEffect::DrawUnit();
    const float up[3] = {p[0], p[1] + r * h, p[2]};
    glow(up, 0.8f * e, 0xA0643296u, life, delay);
    glow(up, 0.8f * e, secondGlow, life, delay);
    cross_circle(up, (4.0f + 4.0f * efEffect::DrawUnit()) * circleSize, delay, uniform(1.5f, 2.2f));
}

void fill_axes()
{
    if (g_glaciationAxesFilled)
        return;
    g_glaciationAxesFilled = true;
    struct ring_t {
        int first, count;
        float elevation, step, offset;
    };
    // The rings start at the running sums 1, 4, 10 and 19, and 19 + 6 = 25 fills the table.
    // Changing a count means moving the later starts, the table size and the limit of 25 in
    // CGlaciation::Update.
    static constexpr ring_t kRings[] = {{1, 3, 1.17809725f, kTwoPi / 3.0f, 0.0f},
                                        {4, 6, kQuarterTurn, kTwoPi / 6.0f, kPi / 3.0f},
                                        {10, 9, 0.392699093f, kTwoPi / 9.0f, kPi / 6.0f},
                                        {19, 6, 0.0f, kTwoPi / 6.0f, kPi / 9.0f}};
    // Entry 0 points straight up, so a glaciation begins with its tallest crystal.
    g_glaciationAxes[0][0] = 0.0f;
    g_glaciationAxes[0][1] = 1.0f;
    g_glaciationAxes[0][2] = 0.0f;
    for (const ring_t& ring : kRings)
        for (int k = 0; k < ring.count; ++k)
            DirectionFromAngles(g_glaciationAxes[ring.first + k], static_cast<float>(k) * ring.step + ring.offset,
                                ring.elevation);
}

} // namespace

bool ShatterIceCrystal(CEffectModel& crystal)
{
    // The model shatters in any case; the count tested next decides about the trails alone.
    ShatterModel(crystal, L"ice_00");
    const auto n = static_cast<std::uint32_t>(crystal.m_hookValue);
    if (n == 0)
        return false;
    const float* at = crystal.m_position;
    for (int i = 0; i < 2; ++i) {
        // n acts as a distance here: a value of 17 sends the two trails 11.9 to 22.1 units away in
        // random directions.
        const float reach = uniform(0.7f, 1.3f) * static_cast<float>(n);
        float d[3];
        RandomDirection(d);
        const float to[3] = {at[0] + reach * d[0], at[1] + reach * d[1], at[2] + reach * d[2]};
        const std::uint32_t alpha = 80 + xorshift128_next() % 100;
        const double life = uniform(0.7f, 1.1f);
        const float size = uniform(0.6f, 1.2f);
        auto* trail = static_cast<CBBAfter*>(SpawnCrossTrail(at, to, alpha << 24 | 0x6464C8u, size, life));
        if (trail)
            trail->m_afterLifetime = life / 3.0;
    }
    return false;
}

namespace efEffect {

CGlaciation::CGlaciation(const float* position, float size, double duration, double startDelay)
    : CFrameEffect(5), m_duration(duration), m_size(size)
{
    // Starting below zero postpones the timed work, and the opening sounds get the same delay.
    m_elapsed = -startDelay;
    std::memcpy(m_position, position, sizeof m_position);
    // From size 1 up the held body is a fixed 100 by 100; below that it grows to 12 * size.
    // AddScreenRects takes its rectangle from this body.
    if (size >= 1.0f) {
        m_held = MakeBody(Params(position, 100.0f, 100.0f, 0xFFFFFFFFu), duration);
    } else {
        BillboardParams p = Params(position, 0.0f, 0.0f, 0xFFFFFFFFu);
        p.pivot[1] = 1.0f;
        m_held = MakeBody(p, duration);
        Grow(m_held, EaseRiseSqrt15, 12.0f * size, 12.0f * size);
    }
    fill_axes();
    m_resources.AddTexture(L"ice_00");
    m_resources.AddTexture(L"cross_00");
    m_resources.AddTexture(L"wind_00");
    PlaySounds({L"ef376", L"ef051"}, startDelay);
}

// The body from MakeBody belongs to this object, which steps it in Update and deletes it here.
CGlaciation::~CGlaciation() { delete m_held; }

void CGlaciation::Crystal()
{
    const float s = m_size;
    const float* axis = g_glaciationAxes[m_count];
    // The life is whatever remains of m_duration, so crystals born at different moments shatter
    // together: with 1.3 s, one made at 0.2 s lives 1.1 s.
    crystal_t c{m_position, m_duration - m_elapsed, 3.0f * s * uniform(0.8f, 1.2f), 0.0f, {}, 0};
    std::memcpy(c.axis, axis, sizeof c.axis);
    // The arcsine turns the axis into its elevation as a share of a right angle. An upright
    // crystal gets 24 s, one at 45 degrees 18 s and a level one 12 s.
    c.height = (static_cast<float>(std::asin(static_cast<double>(axis[1]))) / (kPi / 2.0f) + 1.0f) * 12.0f * s;
    c.segments = random_segments();
    c.shards = shatter_count(17.0f * s);
    if (make_crystal(c)) {
        // The root of the draw favours the outer part of the crystal, so the glows gather toward
        // its tip.
        const float r = std::sqrt(DrawUnit());
        const float at[3] = {m_position[0] + r * c.height * axis[0], m_position[1] + r * c.height * axis[1],
                             m_position[2] + r * c.height * axis[2]};
        glow(at, 0.8f * c.width, 0xA0643296u, c.life, 0.0);
        glow(at, 0.8f * c.width, 0xA06464C8u, c.life, 0.0);
    }
    const float reach = std::sqrt(DrawUnit()) * 8.5f * s * uniform(1.0f, 1.5f);
    float d[3];
    RandomDirection(d);
    const float at[3] = {m_position[0] + reach * d[0], m_position[1] + 8.5f * s + reach * d[1],
                         m_position[2] + reach * d[2]};
    cross_circle(at, (2.0f + 2.0f * DrawUnit()) * s, 0.0, uniform(1.5f, 2.2f));
    // Advances even if the crystal failed, so the axis is skipped and the count still reaches 25.
    ++m_count;
}

bool CGlaciation::Update(double dt)
{
    if (!m_held)
        return false;
    StepBody(*m_held, dt);
    const double e = m_elapsed;
    // e - dt is the time at which this step began, so a long step that starts before 0.6 s still
    // releases its smokes.
    if (e - dt < 0.6) {
        const std::uint64_t ticks = Every(0.1, dt);
        for (std::uint64_t i = 0; i < ticks; ++i)
            wind_smokes(m_position, 0xC8FFFFFFu, 23.8f * m_size, 0.0);
    }
    if (m_count < 25) {
        const std::uint64_t ticks = Every(0.01, dt);
        for (std::uint64_t i = 0; i < ticks && m_count < 25; ++i)
            Crystal();
    }
    // Timed to the common end of the crystals, so the breaking sounds meet the shattering.
    if (OnceAt(m_duration, dt)) {
        PlaySounds({L"ef095", L"ef376"});
        if (m_impactSounds) {
            PlaySounds({L"ef806", L"ef803"});
        }
    }
    // The effect stays 1.9 s beyond the shattering, though AddScreenRects stops reporting a
    // rectangle at m_duration.
    return e < m_duration + 1.9;
}

void CGlaciation::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_held && m_elapsed < m_duration)
        AppendRect(*m_held, rects);
}

CIce::CIce(const float* start, const float* direction, float size, float step)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_step(step)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_direction, direction, sizeof m_direction);
    // Direction turned a quarter about the vertical. It is perpendicular to the direction while
    // that is level, as SpawnIce makes it; a y part would carry over to the side lanes.
    m_side[0] = direction[2];
    m_side[1] = direction[1];
    m_side[2] = -direction[0];
    m_resources.AddTexture(L"ice_00");
    m_resources.AddTexture(L"cross_00");
    m_resources.AddTexture(L"wind_00");
}

void CIce::Step()
{
    static constexpr float kLeans[4][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    const float s = m_size, h = m_step;
    // Counting from 1 puts the first row one step ahead of the start point.
    const float n = static_cast<float>(m_steps + 1);
    // As in a glaciation, later rows live shorter, so all end at 0.8 s, when Update plays the
    // breaking sounds.
    const double life = 0.8 - m_elapsed;
    for (float lane : {0.0f, 1.0f, -1.0f}) {
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = m_start[k] + n * h * m_direction[k] + lane * h * m_side[k];
        const float e = 4.0f * s * uniform(0.9f, 1.1f);
        const float height = 24.0f * s;
        // One crystal stands upright and three lean outward. With three lanes and six steps that
        // makes 72 crystals for an ice line.
        for (int i = 0; i < 4; ++i) {
            crystal_t c{p, life, e, height, {0.0f, 1.0f, 0.0f}, random_segments()};
            c.shards = shatter_count(17.0f * s);
            float at[3] = {p[0], p[1], p[2]};
            if (i > 0) {
                // The counter runs on across groups, so three leaning crystals take three of the
                // four directions and the next group begins with the fourth. A lean of (0, 0, 1)
                // tilts toward (0, 5, 2), about 22 degrees off the vertical.
                const float* lean = kLeans[m_count % 4];
                ++m_count;
                for (int k = 0; k < 3; ++k)
                    at[k] += 0.7f * lean[k];
                const float tilt[3] = {2.0f * lean[0], 2.0f * lean[1] + 5.0f, 2.0f * lean[2]};
                NormalizeOrUp(c.axis, tilt);
            }
            // The recipe was built with the lane point and has to be redirected to the shifted one
            // before the crystal is made.
            c.centre = at;
            make_crystal(c);
            wind_smokes(at, 0xA0FFFFFFu, 7.0f * s, 0.0);
        }
        glow(p, 1.2f * e, 0x406464C8u, life, 0.0);
        const float r = DrawUnit();
        const float up[3] = {p[0], p[1] + r * height, p[2]};
        glow(up, 0.8f * e, 0xA0643296u, life, 0.0);
        glow(up, 0.8f * e, 0xA03232C8u, life, 0.0);
        cross_circle(up, (4.0f + 4.0f * DrawUnit()) * s, 0.0, uniform(1.5f, 2.2f));
    }
    ++m_steps;
}

bool CIce::Update(double dt)
{
    if (m_steps < 6) {
        const std::uint64_t ticks = Every(0.01, dt);
        for (std::uint64_t i = 0; i < ticks && m_steps < 6; ++i)
            Step();
    }
    // Both conditions matter: all six rows must be out, and the shared lifetime of 0.8 s must have
    // passed.
    if (m_steps < 6 || m_elapsed < 0.8)
        return true;
    PlaySounds({L"ef095", L"ef376"});
    if (m_size >= 0.5f)
        PlayEffectSound(L"ef806", 100, 0.0);
    if (m_size >= 0.7f)
        PlayEffectSound(L"ef803", 100, 0.0);
    return false;
}

CCatasStone::CCatasStone(double duration, const wchar_t* modelName, const float* scale, const float* start, float fall,
                         float spinSpeed)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_fall(fall), m_spinSpeed(spinSpeed)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_position, start, sizeof m_position);
    std::memcpy(m_scale, scale, sizeof m_scale);
    m_spin0 = kTwoPi * DrawTurn();
    m_spin = m_spin0;
    // If the load fails the object still exists, and its first Update returns false.
    if (LoadEffectFieldModel(m_model, modelName, 20, false))
        Place();
}

void CCatasStone::Place()
{
    if (!m_model.fieldMap || !m_model.fieldMap->model)
        return;
    // Scale comes first, then the spin about the vertical, so an uneven scale stays fixed to the
    // stone. The position goes into the fourth row afterwards, which leaves it unscaled and
    // unturned.
    D3DMATRIX m = effect_math::Multiply(
        [&] {
            D3DMATRIX s = effect_math::Identity();
            s._11 = m_scale[0];
            s._22 = m_scale[1];
            s._33 = m_scale[2];
            return s;
        }(),
        effect_math::RotationAxis({0, 1, 0}, m_spin));
    m._41 = m_position[0];
    m._42 = m_position[1];
    m._43 = m_position[2];
    const D3DXMATRIX world(&m._11);
    m_model.fieldMap->model->SetWorldMatrix(world);
}

bool CCatasStone::Update(double)
{
    if (!m_model.fieldMap || !m_model.fieldMap->model)
        return false;
    const double a = m_elapsed / m_duration;
    // Written as a negation so that NaN, as from 0 / 0 with a zero duration, ends the stone too.
    if (!(a < 1.0))
        return false;
    const float f = static_cast<float>(a);
    m_position[0] = m_start[0];
    // The square gives the accelerating drop of a falling body: a quarter of m_fall at half time.
    // m_fall is added, so a drop needs a negative value.
    m_position[1] = m_start[1] + f * f * m_fall;
    m_position[2] = m_start[2];
    // m_spinSpeed is the whole turn over the stone's duration in radians, not a rate per second.
    m_spin = m_spin0 + f * m_spinSpeed;
    Place();
    return true;
}

} // namespace efEffect

efEffect::CGlaciation* SpawnGlaciation(const EffectSpawnRequest& request)
{
    const float at[3] = {request.position[0], request.position[1], request.position[2] - 1.0f};
    return new efEffect::CGlaciation(at, request.scale, 1.3, 0.0);
}

efEffect::CIce* SpawnIce(const float* position, float angle, float size, float step)
{
    const float direction[3] = {Sin(angle), 0.0f, Cos(angle)};
    return new efEffect::CIce(position, direction, size, step);
}

CEffectModel* SpawnIceCrystal(const float* position, const float* direction, float size)
{
    const float s = size;
    crystal_t c{position, 0.8, 4.0f * s, 24.0f * s, {}, random_segments()};
    // The added 1 lifts the lean: a level unit direction gives 45 degrees. A unit direction
    // straight down cancels to zero, the case left to NormalizeOrUp.
    const float tilted[3] = {direction[0], direction[1] + 1.0f, direction[2]};
    NormalizeOrUp(c.axis, tilted);
    c.shards = shatter_count(17.0f * s);
    CEffectModel* crystal = make_crystal(c);
    // The company appears even if the crystal is null, so a null result doesn't mean that nothing
    // was spawned.
    crystal_company(position, c.width, c.height, c.life, 0xC8FFFFFFu, 7.0f * s, 0xA03232C8u, s, 0.0);
    PlaySounds({L"ef376", L"ef051"});
    PlaySounds({L"ef095", L"ef376"}, 0.8);
    return crystal;
}

void SpawnIceCluster(const float* position, int count, float area, int loud)
{
    const float e = area / 6.0f, d = 1.3f * area;
    // The columns are the x, y and z offset and a height factor. Places run from the centre
    // outward, so a small count keeps the tall middle crystal.
    const float kPlaces[9][4] = {{0, 0, 0, 1.3f},          {d / 2, 0, -d / 2, 1.0f}, {-d / 2, 0, d / 2, 1.0f},
                                 {-d / 2, 0, -d / 2, 1.0f}, {d / 2, 0, d / 2, 1.0f},  {0, 0, 0.8f * d, 0.8f},
                                 {0, 0, -0.8f * d, 0.8f},   {0.8f * d, 0, 0, 0.8f},   {-0.8f * d, 0, 0, 0.8f}};
    const int n = std::clamp(count, 0, 9);
    for (int i = 0; i < n; ++i) {
        const float* place = kPlaces[i];
        const float at[3] = {position[0] + place[0], position[1] + place[1], position[2] + place[2]};
        // Lives shrink by 0.01 s per crystal, from 0.8 to 0.72 for nine, so the cluster breaks in
        // quick succession.
        crystal_t c{at, 0.8 - 0.01 * i, 4.0f * e * uniform(0.9f, 1.1f), 24.0f * e * place[3], {}, random_segments()};
        // The offset itself is the lean, so crystals tilt away from the centre, and more so for a
        // larger area.
        const float tilted[3] = {place[0], place[1] + 14.0f, place[2]};
        NormalizeOrUp(c.axis, tilted);
        c.shards = shatter_count(17.0f * e);
        make_crystal(c);
        crystal_company(at, c.width, c.height, c.life, 0xC8FFFFFFu, 9.0f * e, 0xA03232C8u, e, 0.0);
    }
    PlaySounds({L"ef376", L"ef051"});
    PlaySounds({L"ef095", L"ef376"}, 0.8);
    if (loud >= 1)
        PlayEffectSound(L"ef806", 100, 0.8);
}

void SpawnIceFall(const float* position, float area, int loud)
{
    const float c = area / 6.0f;
    for (int d = 0; d < 5; ++d) {
        float ground[3] = {position[0], position[1], position[2]};
        if (d > 0) {
            // The first crystal falls on the point itself, the others alternately at lower and
            // higher x, 0.7 to 1.2 times area away.
            const float side = (d % 2 == 0 ? 1.0f : -1.0f) * (0.7f + 0.5f * efEffect::DrawUnit()) * area;
            ground[0] += side;
            ground[2] += (2.0f * efEffect::DrawUnit() - 1.0f) * area;
        }
        const float factor = d == 0 ? 1.4f : 0.8f;
        const double life = 1.6 - 0.1 * d;
        const float drop = d == 0 ? 20.0f : uniform(14.0f, 18.0f);
        const float top[3] = {ground[0], ground[1] + drop, ground[2]};
        crystal_t k{top, life, 4.0f * c * factor * uniform(0.9f, 1.1f), 12.0f * c * factor, {0, 1, 0}, 5};
        k.angle = kTwoPi * efEffect::DrawTurn();
        k.alphaTo = 255;
        k.shards = shatter_count(17.0f * c);
        // The crystal lands at half its life, 0.8 s for the first and 0.6 s for the last. The
        // company gets life / 2 as its delay, so it shows up at the impact.
        if (CEffectModel* crystal = make_crystal(k))
            crystal->m_tweens[kModelTweenPosition].Set(TweenLerpVec3, EaseSquareHalf, ground, 3);
        crystal_company(ground, k.width, k.height, life, 0xC8FFFFFFu, 9.0f * c, 0xA03232C8u, c, life / 2.0);
    }
    // The delays are fixed and slightly early: 0.55 precedes the earliest landing at 0.6 s, and
    // 1.1 the earliest shattering at 1.2 s.
    PlaySounds({L"ef376", L"ef051"}, 0.55);
    PlaySounds({L"ef095", L"ef376"}, 1.1);
    if (loud >= 1)
        PlayEffectSound(L"ef806", 100, 1.1);
}

void SpawnIceSprout(const float* position, float size)
{
    const float s = size;
    for (int i = 0; i < 2; ++i) {
        crystal_t c{position, 1.0, s * uniform(0.9f, 1.1f), 0.0f, {0, 1, 0}, 5};
        c.height = s * uniform(0.9f, 1.1f);
        c.angle = kTwoPi * efEffect::DrawTurn();
        c.rows = 5;
        c.uMax = 3.0f;
        c.alphaTo = 255;
        c.fromZero = true;
        // Sprouts smaller than 0.5 get 0 here and shatter without trails.
        c.shards = shatter_count(2.0f * s);
        make_crystal(c);
        for (std::uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
            const float r = std::sqrt(efEffect::DrawUnit()) * s;
            float d[3];
            RandomDirection(d);
            const float at[3] = {position[0] + r * d[0], position[1] + r * d[1], position[2] + r * d[2]};
            glow(at, s / 2.0f, colour, 1.3, 0.1);
        }
        for (int k = 0; k < 2; ++k) {
            const float r = std::sqrt(efEffect::DrawUnit()) * 1.5f * s;
            float d[3];
            RandomDirection(d);
            const float at[3] = {position[0] + r * d[0], position[1] + r * d[1], position[2] + r * d[2]};
            SpawnCrossCircle(at, 0xFF6464C8u, 1.3, (0.5f + 0.5f * efEffect::DrawUnit()) * s, kQuarterTurn, 0, 0.1);
        }
    }
    PlayEffectSound(L"ef051", 100, 0.1);
    // Delayed by 1.0 to match the life of the two crystals.
    PlayEffectSound(L"ef095", 100, 1.0);
}
