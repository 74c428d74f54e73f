// The crushing rock and the critical hit.
#include "effect/visual/crush.h"

#include <d3dx9math.h>

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "graphics/mesh/d3d_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Runs two staged effects on elapsed time and throws their debris. In CCrush, Update handles the
// opening sounds and the clock of the break animation, while Draw moves the rock, triggers landing
// and burst, and renders it; the m_burst flag set in Draw is what starts the clock in Update.
// CCriticalHit makes its slashes from Update and ends by counting them. Dust and SpawnBallSpray
// supply the flying balls, which move by their own tweens once spawned.
float angle_draw() { return kTwoPi * efEffect::DrawTurn(); }

// Every material of the container at the alpha level (0..255) given as the parameter.
int set_material_alpha(D3DObject*, D3DFrame*, D3DMesh* container, void* parameter)
{
    // A container without materials returns the same value as a processed one, so the walk sees no
    // difference between them.
    if (!container->pMaterials)
        return 1;
    // The parameter is a number carried in the pointer itself, not an address; it must never be
    // dereferenced. A level of 127 becomes about 0.498.
    const float alpha = static_cast<float>(reinterpret_cast<std::intptr_t>(parameter)) / 255.0f;
    for (DWORD i = 0; i < container->NumMaterials; ++i)
        container->pMaterials[i].MatD3D.Diffuse.a = alpha;
    return 1;
}

} // namespace

namespace efEffect {

CCrush::CCrush(const float* position, const float* size) : CFrameEffect(0), m_yaw(kTwoPi * DrawUnit())
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_size, size, sizeof m_size);
    // The rock starts two of its heights below its resting place. A height of 5 gives -10, which
    // Draw shrinks to 0 during the rise.
    m_riseDepth = -2.0f * size[1];
    const float q[3] = {position[0], position[1] + 1.0f, position[2]};
    const float w = size[0];
    SpawnPrimitiveQuickGrow(L"circle_18", q, 1.5, 5.0f * w, 0xF0C86432u, 5);
    for (int i = 0; i < 3; ++i) {
        // The three columns start at 9, 7.2 and 5.4 times the width in height and zero in breadth,
        // then spread to three widths while sinking to half their height.
        const float t = static_cast<float>(5 - i) / 5.0f * 9.0f * w;
        FlatteningTube column{q, {0.0f, t, 0.0f}, {3.0f * w, 0.5f * t, 3.0f * w}, 0x64C85032u};
        column.top = 1.3f + static_cast<float>(i) / 15.0f;
        column.bottom = 1.0f;
        column.uMax = 4.0f;
        column.angle = kTwoPi * DrawUnit();
        column.lifetime = 1.5;
        column.keepBare = true;
        column.scaleEase = EaseRoot4;
        SpawnFlatteningTube(column);
    }
}

// Draw may have released the model already, so this relies on the helper leaving m_model null
// after a release.
CCrush::~CCrush() { ReleaseEffectObject(m_model); }

bool CCrush::Update(double dt)
{
    if (OnceAt(0.01, dt))
        PlaySounds({L"ef073", L"ef060"});
    // The sounds come before this test, so a crush without a model can still play them if its
    // first step reaches 0.01 s.
    if (!m_model)
        return false;
    // The clock stands at 0 until Draw has set m_burst, so the break animation starts from its
    // beginning whatever the rise took.
    if (m_burst)
        m_animationTime += dt;
    return true;
}

void CCrush::Dust(int count, bool spread, float rise) const
{
    const float w = m_size[0];
    const float c[3] = {m_position[0], m_position[1] + 1.0f, m_position[2]};
    for (int i = 0; i < count; ++i) {
        const float a = angle_draw();
        const float d = DrawUnit() * w;
        const float b = angle_draw();
        const float out = spread ? 1.6f * w : 0.0f;
        // A ball starts up to w from the foot in a random direction. With spread a second,
        // independent angle pushes it 1.6 w further, so the balls reach out to 2.6 w.
        const float at[3] = {c[0] + Cos(a) * d + out * Cos(b), c[1], c[2] + Sin(a) * d + out * Sin(b)};
        const float size = (0.15f + 0.35f * DrawUnit()) * w;
        const std::uint32_t colour = WithAlpha(0xC86432u, 140 + xorshift128_next() % 115);
        const double life = 0.8 + 0.4 * Random01();
        CBillboard* ball = SpawnChildBillboard(5, Params(at, size, size, colour), life, L"ball_02");
        if (!ball)
            continue;
        Fade(ball, 0.0f, 0.7f);
        float dir[3];
        RandomDirection(dir);
        const float k = 1.8f - 1.4f * DrawUnit();
        const float m = 1.0f + DrawUnit();
        const float n = rise + rise * DrawUnit();
        // Speeds scale with the rock's width, while the fall vector is fixed. The upward part is
        // n, between rise and twice rise, plus k * dir[1]; as k reaches 1.8, a ball may leave
        // slower than w * rise by up to 1.8 w.
        const float velocity[3] = {w * k * m * dir[0], w * (n + k * dir[1]), w * k * m * dir[2]};
        const float fall[3] = {0.0f, -30.0f, 0.0f};
        Ballistic(ball, EaseLinear, velocity, fall);
    }
}

bool CCrush::Draw()
{
    const double e = m_elapsed;
    const double t = m_riseTime;
    // With the default rise of 0.15 s the model goes at 2.45 s, the moment the fade below reaches
    // zero.
    if (e >= t + 1.5 + 0.8) {
        ReleaseEffectObject(m_model);
        return false;
    }
    if (!m_model)
        return false;
    // Squaring r makes the rock start slowly and arrive fast: halfway through the rise it still
    // lacks three quarters of m_riseDepth. The extra 0.6 of the height leaves its origin below
    // m_position for good.
    const float r = static_cast<float>(std::min(1.0, e / t));
    m_model->position = D3DXVECTOR3(m_position[0], m_position[1] + (1.0f - r * r) * m_riseDepth - 0.6f * m_size[1],
                                    m_position[2]);
    m_model->scale = D3DXVECTOR3(1.2f * m_size[0], 1.2f * m_size[1], 1.2f * m_size[2]);
    m_model->rotation = D3DXVECTOR3(0.0f, m_yaw, 0.0f);
    m_model->TouchTransform();
    // Both stages compare with >= and latch a flag, so a frame that skips past the two times still
    // fires each stage once, landing first.
    if (!m_landed && e >= t) {
        m_landed = 1;
        Dust(24, true, 6.0f);
    }
    if (!m_burst && e >= t + 0.8) {
        m_burst = 1;
        const float c[3] = {m_position[0], m_position[1] + 1.0f, m_position[2]};
        SpawnPrimitiveQuickGrow(L"circle_11", c, 0.7, 8.0f * m_size[0], 0xC8C86432u, 5);
        Dust(12, false, 8.0f);
        PlaySounds({L"ef060", L"ef061"});
    }
    m_model->SetAnimation(0, 0.0);
    // The call gets the total time since the burst, not the step, after SetAnimation(0, 0.0) has
    // been issued anew for this frame.
    m_model->UpdateTransform(m_burst ? m_animationTime : 0.0);
    if (e < t + 1.8) {
        // The alpha is written in the opaque phase too, so the picture doesn't depend on whatever
        // the materials held before.
        D3DObject::ForEachMeshContainer(m_model->root, set_material_alpha, reinterpret_cast<void*>(std::intptr_t{255}),
                                        m_model);
        m_model->Render();
        return true;
    }
    // The fade takes half a second: at t + 2.05 it is 0.5, which gives an alpha of 127.
    const double fade = std::clamp(1.0 - 2.0 * (e - (t + 1.8)), 0.0, 1.0);
    const auto alpha = static_cast<std::intptr_t>(255.0 * fade);
    D3DObject::ForEachMeshContainer(m_model->root, set_material_alpha, reinterpret_cast<void*>(alpha), m_model);
    // The guards are named locals so that they live past Render; as temporaries they would be gone
    // before the model is drawn. Depth writes are off because a translucent rock shouldn't hide
    // what is drawn behind it later.
    RenderStateGuard blend(D3DRS_ALPHABLENDENABLE, TRUE);
    RenderStateGuard test(D3DRS_ALPHATESTENABLE, FALSE);
    RenderStateGuard source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderStateGuard target(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RenderStateGuard writes(D3DRS_ZWRITEENABLE, FALSE);
    m_model->Render();
    return true;
}

CCriticalHit::CCriticalHit(const float* position, std::uint32_t slashColour, std::uint32_t flashColour, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_slashColour(slashColour), m_flashColour(flashColour)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_resources.AddTexture(L"recite_0");
    new CConcentrate(position, 0x786464C8u, 0, 5, static_cast<double>(0.15f), static_cast<double>(0.005f),
                     40.0f * size, 0.2f);
}

void CCriticalHit::Slash()
{
    // Read before the counter rises at the end. The first slash tilts by 25 degrees and rolls by
    // about 45 to either side; the second tilts by 15, rolls within 15 and is 1.2 times as large.
    const bool first = m_slashes == 0;
    const CEffectDrawContext& view = EffectDrawContext();
    D3DXQUATERNION yaw, pitch, q;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 right(view.right.x, view.right.y, view.right.z);
    D3DXQuaternionRotationAxis(&yaw, &up, view.yaw);
    const float tilt = first ? -0.4363323f : -0.2617994f;
    D3DXQuaternionRotationAxis(&pitch, &right, view.pitch + tilt + (2.0f * DrawUnit() - 1.0f) * 0.08726646f);
    // D3DX applies the left quaternion first, so the yaw comes before the pitch. That order fits
    // the pitch axis, which is the view's right vector in world space.
    D3DXQuaternionMultiply(&q, &yaw, &pitch);
    float roll = (2.0f * DrawUnit() - 1.0f) * 0.2617994f;
    if (first)
        roll += (xorshift128_next() & 1u) ? 0.7853982f : -0.7853982f;
    D3DXMATRIX turn, orient, m;
    D3DXMatrixRotationZ(&turn, roll);
    D3DXMatrixRotationQuaternion(&orient, &q);
    D3DXMatrixMultiply(&m, &turn, &orient);
    D3DXVECTOR3 axis;
    // The up vector taken through roll, pitch and yaw becomes the axis of both strokes. The matrix
    // holds no translation, so transforming it as a point does no harm.
    D3DXVec3TransformCoord(&axis, &up, &m);
    const float along[3] = {axis.x, axis.y, axis.z};
    const float h = first ? m_size : 1.2f * m_size;
    // Drawn once for both strokes so that they match: at m_size 1 the first slash spans 40.5 to
    // 49.5, and its second stroke 0.87 of that.
    const float w = (0.9f + 0.20000005f * DrawUnit()) * 45.0f * h;

    struct stroke_t {
        const wchar_t* texture;
        float uv[4];
        float length;
    };
    const stroke_t strokes[2] = {{L"recite_0", {0.6f, 0.1f, 0.9f, 0.4f}, w}, {L"circle_01", {0, 0, 1, 1}, 0.87f * w}};
    for (const stroke_t& s : strokes) {
        BillboardParams p = Params(m_position, 0.0f, 0.0f, m_slashColour);
        std::memcpy(p.uv, s.uv, sizeof p.uv);
        CBillboard* stroke = AdoptChild(new CPrimitive(&p, 5, true, along, 0, 0.5), s.texture);
        if (!stroke)
            continue;
        Grow(stroke, EaseRoot4, s.length, s.length);
        Fade(stroke, 0.0f, 0.7f);
        stroke->m_zEnable = false;
    }

    struct flash_t {
        int kind;
        float uv[4];
        std::uint32_t colour;
        double life;
        float size;
    };
    const flash_t flashes[3] = {{5, {0.5f, 0.5f, 1, 1}, m_flashColour, 0.4, 7.5f * m_size},
                                {5, {0, 0.5f, 0.5f, 1}, m_flashColour, 0.28, 12.0f * m_size},
                                {6, {0.5f, 0.5f, 1, 1}, 0x3CFFFFFFu, 0.4, 12.0f * m_size}};
    for (const flash_t& f : flashes) {
        BillboardParams p = Params(m_position, 0.0f, 0.0f, f.colour);
        std::memcpy(p.uv, f.uv, sizeof p.uv);
        CBillboard* flash = SpawnChildBillboard(f.kind, p, f.life, L"recite_0");
        if (!flash)
            continue;
        Grow(flash, EaseSqrt, f.size, f.size);
        Fade(flash, 0.0f, 0.7f);
        flash->m_zEnable = false;
    }
    SpawnBallSpray(m_position, 0xFFC86432u, 8.0f * m_size);
    // Counted even if pieces failed to spawn, otherwise the effect would not end.
    ++m_slashes;
}

bool CCriticalHit::Update(double dt)
{
    // Each slash time passed makes its slash, even both in one long step.
    const int due = (OnceAt(0.01, dt) ? 1 : 0) + (OnceAt(0.15, dt) ? 1 : 0);
    for (int i = 0; i < due && m_slashes < 2; ++i)
        Slash();
    return m_slashes < 2;
}

} // namespace efEffect

efEffect::CCrush* SpawnCrush(const float* position, float scale)
{
    // A scale of 12 gives c = 1.25: the foot sinks by 1.25 and the rock measures 2.5 by 5 by 2.5.
    const float c = 1.25f * scale / 12.0f;
    const float foot[3] = {position[0], position[1] - c, position[2]};
    const float size[3] = {2.0f * c, 4.0f * c, 2.0f * c};
    auto* crush = new efEffect::CCrush(foot, size);
    // The load has to happen before the first Update, which ends the effect when it finds no
    // model.
    LoadEffectObject(crush->m_model, L"crush_break", L"crush_break");
    return crush;
}

void SpawnBallSpray(const float* position, std::uint32_t colour, float size)
{
    for (int i = 0; i < 24; ++i) {
        const double life = 0.3 + 0.19999999 * efEffect::DrawUnit();
        const float ball = (0.3f + 0.39999998f * efEffect::DrawUnit()) * 0.7f;
        const std::uint32_t tint = WithAlpha(colour, 128 + xorshift128_next() % 127);
        CBillboard* b = efEffect::SpawnChildBillboard(5, Params(position, ball, ball, tint), life, L"ball_03");
        if (!b)
            continue;
        float d[3];
        RandomDirection(d);
        // The balls travel 0.9 to 1.8 times size, so 7.2 to 14.4 for a size of 8. Their own
        // diameter ignores size.
        const float reach = 1.5f * (0.6f + 0.6f * efEffect::DrawUnit()) * size;
        const float to[3] = {position[0] + d[0] * reach, position[1] + d[1] * reach, position[2] + d[2] * reach};
        MoveTo(b, EaseSqrt, to);
        Fade(b, 0.2f, 0.8f);
        b->m_zEnable = false;
    }
}
