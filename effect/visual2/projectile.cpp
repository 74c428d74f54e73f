// The projectile effect.
#include "effect/visual2/projectile.h"

#include <d3dx9math.h>

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/arrow.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "engine/graphic/guards.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Flies one missile along a curved path and shows it as a model or a sprite, chosen by variant
// from a table. The constructor loads the picture and puts m_world at the start point, so Draw has
// a valid place before the first Update. Each Update that keeps the missile alive turns elapsed
// time into progress, progress into a point and a direction, and these into m_world. Draw only
// reads that matrix, and so does the sparkle trail, which therefore has to come after it is
// written.
struct ProjectileKind {
    const wchar_t* model;  // null: a sprite of the "throw" sheet
    float lift;
    int rect[4];  // pixels of the 128 x 128 sheet
    float width;  // times the scale
};

// Indexed by variant, so the order of the rows and the 0 to 9 check in the constructor belong
// together. Rows with a model leave the rectangle and width unused.
const ProjectileKind kKinds[10] = {
    {L"arrow01", 3.0f, {}, 0.0f},  {L"arrow01", 3.0f, {}, 0.0f},          {L"arrow01", 3.0f, {}, 0.0f},
    {L"kunai", 3.0f, {}, 0.0f},    {L"syuriken", 0.0f, {}, 0.0f},         {L"rock01", 2.5f, {}, 0.0f},
    {nullptr, 0.0f, {4, 6, 28, 33}, 0.6f}, {nullptr, 0.0f, {36, 4, 61, 37}, 0.8f}, {nullptr, 0.0f, {3, 55, 54, 93}, 1.4f},
    {nullptr, 0.0f, {60, 44, 100, 95}, 0.8f}};

const effect_math::Vec3 kUpAxis{0.0f, 1.0f, 0.0f};

effect_math::Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// The rotation that turns unit a onto unit b: about a x b by the angle between them (arcsine of
// the cross length, pi minus it when they point apart); none when the cross is shorter than 1e-6,
// unless they point apart, then a half turn about up x a (or z x a).
D3DXQUATERNION turn_onto(const effect_math::Vec3& a, const effect_math::Vec3& b)
{
    D3DXQUATERNION q;
    const effect_math::Vec3 axis = effect_math::Cross(a, b);
    const float length = effect_math::Length(axis);
    // For unit vectors the cross length is the sine of the angle. Near zero the cross gives no
    // usable axis, and the dot product tells equal from opposite directions.
    if (length < 1e-6f) {
        if (effect_math::Dot(a, b) >= 0.0f) {
            D3DXQuaternionIdentity(&q);
            return q;
        }
        effect_math::Vec3 half = effect_math::Cross(kUpAxis, a);
        // Up x a vanishes when a is itself vertical, as for a missile flying straight down, so the
        // z axis takes over.
        if (effect_math::Length(half) < 1e-6f)
            half = effect_math::Cross({0.0f, 0.0f, 1.0f}, a);
        const D3DXVECTOR3 h(half.x, half.y, half.z);
        D3DXQuaternionRotationAxis(&q, &h, kPi);
        return q;
    }
    // Rounding can push the length of the cross slightly above 1, where the arcsine is not a
    // number.
    float angle = static_cast<float>(std::asin(static_cast<double>(length < 1.0f ? length : 1.0f)));
    // The arcsine stops at 90 degrees. An angle of 120 degrees has the sine 0.866, which gives 60;
    // the negative dot product turns that into 180 - 60 = 120.
    if (effect_math::Dot(a, b) < 0.0f)
        angle = kPi - angle;
    const D3DXVECTOR3 x(axis.x, axis.y, axis.z);
    D3DXQuaternionRotationAxis(&q, &x, angle);
    return q;
}

// Half turns of spin over the flight: trunc(per second x flight time), held to what an int keeps.
double half_turns(double perSecond, double flightTime)
{
    const double turns = perSecond * flightTime;
    // Written as a negation so that a result that is not a number also ends here as no spin.
    if (!(turns > 0.0))
        return 0.0;
    // Whole half turns let the spin end on a multiple of pi at progress 1: 64 per second over 0.4
    // s is 25.6, cut to 25.
    return turns >= 1.0e6 ? 1.0e6 : std::trunc(turns);
}

// Read only when the sheet is really loaded; a sheet found in the cache keeps the size it already
// has.
int g_sheetReduction = 0;

// The character-texture divisor for the length of one load; 1 again afterwards.
class SheetDivisor {
public:
    // The divisor is global state, so the destructor has to reset it on every way out, or later
    // texture loads would be reduced as well.
    SheetDivisor() { D3D_SetTextureDivisor(EffectLoadDivisor(g_sheetReduction)); }
    ~SheetDivisor() { D3D_SetTextureDivisor(1); }
    SheetDivisor(const SheetDivisor&) = delete;
    SheetDivisor& operator=(const SheetDivisor&) = delete;
};

D3DTexture* load_sheet(const wchar_t* name)
{
    const std::wstring path = EffectTexturePath(name);
    if (D3DTexture* cached = D3D_FindTexture(path.c_str(), false, D3DFMT_UNKNOWN)) {
        // The cache keeps its own reference; this one is for the caller, who can then treat a
        // cached sheet like a newly loaded one.
        cached->AddRef();
        return cached;
    }
    const SheetDivisor divisor;
    D3DTexture* loaded = nullptr;
    const auto format = static_cast<D3DFORMAT>(ChooseTextureFormat(path.c_str()));
    if (FAILED(D3D_LoadTexture(&loaded, path.c_str(), 0, 0, format, D3DPOOL_MANAGED)) && loaded) {
        loaded->Release();
        loaded = nullptr;
    }
    return loaded;
}

} // namespace

namespace efEffect {

CProjectile::CProjectile(int variant, const float* start, const float* apex, const float* end, float scale,
                         double flightTime)
    : CFrameEffect(variant == 1 ? 5 : 0), m_variant(variant), m_flightTime(flightTime), m_scale(scale)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_apex, apex, sizeof m_apex);
    std::memcpy(m_end, end, sizeof m_end);
    D3DXMatrixIdentity(reinterpret_cast<D3DXMATRIX*>(m_world));
    for (int i = 0; i < 3; ++i)
        m_world[12 + i] = start[i];
    // An unknown variant keeps null pictures and no lift, yet still flies and ends by time.
    if (variant < 0 || variant > 9)
        return;
    const ProjectileKind& kind = kKinds[variant];
    if (kind.model) {
        LoadEffectObject(m_model, kind.model, kind.model);
        if (variant == 1) {
            const BillboardParams p = Params(start, 1.5f * scale, 1.5f * scale, 0xFF6464C8u);
            m_sprite = new CBillboard(&p, 5, flightTime);
            m_sprite->SetTexture(L"ball_02");
        }
    } else {
        const int* r = kind.rect;
        const float w = kind.width * scale;
        // Keeps the proportions of the cut-out. Variant 6 is 24 x 27 pixels, so at scale 1 it is
        // 0.6 wide and 0.6 x 27 / 24 = 0.675 high.
        const float h = w * static_cast<float>(r[3] - r[1]) / static_cast<float>(r[2] - r[0]);
        BillboardParams p = Params(start, w, h, 0xFFFFFFFFu);
        p.pivot[1] = 0.8f;
        // The rectangle is stored as left, top, right, bottom, the same order as uv.
        for (int i = 0; i < 4; ++i)
            p.uv[i] = static_cast<float>(r[i]) / 128.0f;
        m_sprite = new CBillboard(&p, 0, flightTime);
        m_sprite->m_texture = load_sheet(L"throw");
    }
    m_lift = kind.lift;
}

CProjectile::~CProjectile()
{
    delete m_sprite;
    ReleaseEffectObject(m_model);
}

float CProjectile::Progress() const
{
    // A flight of no time has arrived at once (it would otherwise divide 0 by 0).
    if (!(m_flightTime > 0.0))
        return 1.0f;
    // Elapsed time runs on during the rest at the end, so progress is held at 1 there.
    const double p = m_elapsed / m_flightTime;
    return static_cast<float>(p < 1.0 ? p : 1.0);
}

void CProjectile::PathAt(float p, float point[3], float direction[3]) const
{
    const bool first = p < 0.5f;
    // Each half of the flight runs its own t from 0 to 1: p = 0.25 and p = 0.75 both give t = 0.5,
    // on different pieces.
    const float t = first ? 2.0f * p : 2.0f * p - 1.0f;
    const float* a = first ? m_start : m_apex;
    const float* c = first ? m_apex : m_end;
    float b[3];
    for (int i = 0; i < 3; ++i) {
        // The middle control points lie a quarter of the start-to-end vector before and after the
        // apex. Both pieces therefore pass the apex with the same velocity, parallel to the line
        // from start to end, and the missile makes no kink there.
        const float q = (m_end[i] - m_start[i]) / 4.0f;
        b[i] = first ? m_apex[i] - q : m_apex[i] + q;
    }
    float ahead[3];
    for (int i = 0; i < 3; ++i) {
        // The coefficients of a quadratic Bezier curve. With start 0, apex 5 and end 10 the first
        // piece has b = 2.5, k1 = 5 and k2 = 0, a straight line at even speed.
        const float k1 = 2.0f * (b[i] - a[i]), k2 = a[i] - 2.0f * b[i] + c[i];
        point[i] = a[i] + k1 * t + k2 * t * t;
        // Looks a tenth of a piece ahead. Beyond t = 1 the same parabola is simply continued, so a
        // direction exists at the end point too.
        const float u = t + 0.1f;
        ahead[i] = a[i] + k1 * u + k2 * u * u;
    }
    const float d[3] = {ahead[0] - point[0], ahead[1] - point[1], ahead[2] - point[2]};
    NormalizeOrUp(direction, d);
}

// Reached only by variants 2 and 7; the else branch is the one for 7.
void CProjectile::Arrive()
{
    const float s = m_scale;
    const float raised[3] = {m_end[0], m_end[1] + s, m_end[2]};
    if (m_variant == 2) {
        SpawnBallFountain(m_end, 0xC8C86432u, 4.0f * s);
        new CExplode(raised, 2.5f * s, 0.0f, 0.0f, false, 0xC8C85032u, 1, true, 0.1);
        SpawnPrimitiveQuickGrow(L"circle_04", m_end, 0.6, 15.0f * s, 0xC86464C8u, 5);
        PlayEffectSound(L"ef803", 100, 0.0);
    } else {
        new CExplode(raised, 2.0f * s, 1.6f * s, 4.4f * s, false, 0x00C85032u, -1, true, 0.8);
        PlaySounds({L"ef060", L"ef061"});
    }
}

void CProjectile::Trail(const float* d)
{
    const float s = m_scale;
    // Taken from the finished matrix and not from the path point, so it includes the lift along
    // the arrow.
    const float at[3] = {m_world[12], m_world[13], m_world[14]};
    if (CBillboard* ball = SpawnChildBillboard(5, Params(at, 1.2f * s, 1.2f * s, 0xC86464C8u), 0.7, L"ball_02")) {
        Grow(ball, EaseLinear, 0.0f, 0.0f);
        ball->m_zEnable = false;
    }
    for (int i = 0; i < 2; ++i) {
        const double life = 0.8 + 0.2 * static_cast<double>(DrawUnit());
        const float size = (0.3f + 0.3f * DrawUnit()) * s;
        CBillboard* cross = SpawnChildBillboard(5, Params(at, size, size, 0xC86464C8u), life, L"cross_00");
        if (!cross)
            continue;
        const float th = kTwoPi * DrawTurn();
        const float r = 8.0f - 4.0f * DrawUnit();
        const float v = 8.0f * DrawUnit() - 4.0f;
        // A random sideways ring plus 6 times the flight direction, so the sparks drift along with
        // the arrow. The velocity grows with the scale, while the fall of 30 does not.
        const float velocity[3] = {s * (r * Cos(th) + 6.0f * d[0]), s * (v + 6.0f * d[1]), s * (r * Sin(th) + 6.0f * d[2])};
        const float fall[3] = {0.0f, -30.0f, 0.0f};
        Ballistic(cross, EaseLinear, velocity, fall);
        const float gone = 0.0f;
        cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseFlicker, &gone, 1);
        cross->m_zEnable = false;
    }
}

bool CProjectile::Update(double dt)
{
    if (OnceAt(0.01, dt) && (m_variant == 1 || m_variant == 2)) {
        PlayEffectSound(m_variant == 1 ? L"ef933" : L"ef044", 100, 0.0);
        PlayEffectSound(L"ef037", 100, 0.0);
    }
    const bool arrived = !(m_elapsed < m_flightTime);
    // The exploding variants end here, before m_world is moved again; the explosion uses m_end, so
    // a long frame cannot displace it.
    if (arrived && (m_variant == 2 || m_variant == 7)) {
        Arrive();
        return false;
    }
    if (!(m_elapsed < m_flightTime + 0.2))
        return false;
    const float p = Progress();
    float point[3], d[3];
    PathAt(p, point, d);
    const effect_math::Vec3 dir = vec(d);
    D3DXQUATERNION orientation;
    double perSecond = 64.0;
    if (m_variant == 4) {
        perSecond = 16.0;
        // This rotation brings the z axis onto the flight direction but does not settle the roll
        // about it. The second one, q2, turns the carried up axis towards the direction in along.
        const D3DXQUATERNION q1 = turn_onto({0.0f, 0.0f, 1.0f}, dir);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXVECTOR3 turned;
        D3DXMATRIX m1;
        D3DXMatrixRotationQuaternion(&m1, &q1);
        D3DXVec3TransformNormal(&turned, &up, &m1);
        const effect_math::Vec3 along =
            effect_math::ProjectOnPlane(dir, kUpAxis, effect_math::ProjectOnPlane(dir, {0.0f, 0.0f, 1.0f}, kUpAxis));
        const D3DXQUATERNION q2 = turn_onto({turned.x, turned.y, turned.z}, along);
        D3DXQuaternionMultiply(&orientation, &q1, &q2);
    } else {
        orientation = turn_onto(kUpAxis, dir);
    }
    // A flight of 0.5 s gives 32 half turns, so at p = 0.25 the spin is 8 pi; variant 4 gets 8
    // half turns over the same flight.
    const float spin = static_cast<float>(half_turns(perSecond, m_flightTime)) * kPi * p;
    D3DXQUATERNION spinning, full;
    const D3DXVECTOR3 y(0.0f, 1.0f, 0.0f);
    D3DXQuaternionRotationAxis(&spinning, &y, spin);
    // D3DX applies the left rotation first: the missile spins about its own y axis and is then
    // aimed. Swapped, it would spin about the world's vertical.
    D3DXQuaternionMultiply(&full, &spinning, &orientation);
    D3DXMATRIX lift, scale, rotation, place, world;
    // Applied before scale and rotation, so the lift runs along the model's own y axis and grows
    // with the scale. A lift of 3 shrinks to 0.6 at the end of the flight.
    D3DXMatrixTranslation(&lift, 0.0f, (1.0f - 0.8f * p) * m_lift, 0.0f);
    D3DXMatrixScaling(&scale, m_scale, m_scale, m_scale);
    D3DXMatrixRotationQuaternion(&rotation, &full);
    D3DXMatrixTranslation(&place, point[0], point[1], point[2]);
    world = lift * scale * rotation * place;
    std::memcpy(m_world, static_cast<const float*>(world), sizeof m_world);
    // At most one set of sparks per update, even when a long frame covers several intervals.
    if (m_variant == 1 && Every(0.02, dt) > 0)
        Trail(d);
    return true;
}

bool CProjectile::Draw()
{
    // Every state the draw touches is put back as it was, the world transform too.
    const tovel::graphic::world_transform_guard_t world;
    const tovel::graphic::render_state_guard_t lighting(D3DRS_LIGHTING), depth(D3DRS_ZENABLE),
        source(D3DRS_SRCBLEND), destination(D3DRS_DESTBLEND);
    if (m_model) {
        m_model->root_transform = D3DXMATRIX(m_world);
        // The root matrix has just changed, so the frames are marked and updated before rendering;
        // otherwise the model would show its earlier place.
        m_model->flags |= kObjectFramesDirty;
        m_model->UpdateTransform(0.0);
        const RenderStateGuard unlit(D3DRS_LIGHTING, FALSE);
        m_model->Render();
    }
    if (m_sprite) {
        // The sprite takes only the translation of the matrix; spin and aim do not reach it.
        m_sprite->m_current.position[0] = m_world[12];
        m_sprite->m_current.position[1] = m_world[13];
        m_sprite->m_current.position[2] = m_world[14];
        if (m_sprite->m_kind == 0) {
            m_sprite->Draw();
        } else {
            // The glow of variant 1 is drawn after the arrow and without depth test, so the arrow
            // does not cover it. The thrown sprites, kind 0, take the branch above.
            const RenderStateGuard flat(D3DRS_ZENABLE, FALSE);
            m_sprite->Draw();
        }
    }
    return true;
}

} // namespace efEffect

void SetThrowSheetReduction(int setting) { g_sheetReduction = setting; }

void ArcApex(float apex[3], const float* start, const float* end, float height)
{
    for (int i = 0; i < 3; ++i)
        apex[i] = (start[i] + end[i]) / 2.0f;
    apex[1] += height;
}

void SpawnGlowArrow(const float* start, const float* end, float scale, double flightTime)
{
    float apex[3];
    // With no height the apex is the exact midpoint, which makes both path pieces straight and
    // evenly fast.
    ArcApex(apex, start, end, 0.0f);
    new efEffect::CProjectile(1, start, apex, end, 1.5f * scale, flightTime);
}
