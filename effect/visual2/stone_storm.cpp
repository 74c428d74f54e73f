// The catastrophe and tempest stone storms.
#include "effect/visual2/stone_storm.h"

#include <d3dx9.h>

#include "effect_engine/effect_camera.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/thunder.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/light_fade.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

// Runs two timed storms that throw stones upward around a point, one with eruptions and one around
// a whirling field model with lightning. Both share this stone spawner, and both hold the effect
// camera from the constructor until the destructor, which gives it back through end_storm. Their
// Update methods work through fixed time windows and turn the step into a number of spawns, so the
// amount does not depend on the frame rate. Returning false ends the storm; what it has spawned
// runs on separately.
void SpawnSpaceStone(double lifetime, const float* scale, const float* start, float rise, float spin)
{
    const bool second = (xorshift128_next() & 1u) != 0;
    new efEffect::CCatasStone(lifetime, second ? L"effect\\space_stone02" : L"effect\\space_stone01", scale, start,
                              rise, spin);
    // The sound has its own draw, so it does not depend on which stone model was picked.
    PlayEffectSound((xorshift128_next() & 1u) ? L"ef060" : L"ef073", 100, 0.0);
}

namespace efEffect {

namespace {

// The end of a storm: the camera given back and, unless everything is being released, the field
// brought back to full brightness.
void end_storm()
{
    GetEffectCamera().Release();
    if (!EffectsReleasing())
        CreateFieldFade(1.0, 1.0f, 0.0);
}

} // namespace

CCatastrophe::CCatastrophe(const float* position, float scale) : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_resources.AddTexture(L"explo_16");
    // Each Hold is matched by the Release in end_storm, which the destructor calls however the
    // storm ends.
    GetEffectCamera().Hold();
}

CCatastrophe::~CCatastrophe() { end_storm(); }

void CCatastrophe::Stone() const
{
    const float k = m_scale;
    const double life = (0.8 + 0.4 * Random01()) * 3.0;
    const float s1 = (1.2f + 0.6f * DrawUnit()) * k;
    const float s2 = (0.7f + 0.7f * DrawUnit()) * k;
    const float a = kTwoPi * DrawTurn();
    // The square root spreads the stones evenly over a disc of radius 45 * k.
    const float r = std::sqrt(DrawUnit()) * 45.0f * k;
    const float spin = 2.4f * kPi * DrawUnit() - 1.2f * kPi;
    // A taller stone starts deeper, and the same h is added to the rise. With s2 = 1 it starts
    // 22.5 below the point and rises 135, ending 112.5 above it; that end height is the same for
    // every s2.
    const float h = 22.5f * s2;
    const float start[3] = {m_position[0] + r * Cos(a), m_position[1] - h, m_position[2] + r * Sin(a)};
    const float scale[3] = {s1, s2, s1};
    SpawnSpaceStone(life, scale, start, h + 112.5f, spin);
}

void CCatastrophe::Eruption()
{
    const float k = m_scale;
    const double life = 0.5 + 0.4 * Random01();
    const float width = (0.2f + 0.2f * DrawUnit()) * 45.0f * k;
    const float height = (0.4f + 0.4f * DrawUnit()) * 45.0f * k;
    const float a = kTwoPi * DrawTurn();
    // No square root here, so the fire impacts gather toward the centre, while the three
    // explosions below spread evenly over a wider disc of 54 * k.
    const float r = 45.0f * DrawUnit();
    const float at[3] = {m_position[0] + r * k * Cos(a), m_position[1], m_position[2] + r * k * Sin(a)};
    // The parity of the running count alternates the flag from one eruption to the next, starting
    // with false.
    SpawnFireImpact(at, m_eruptions % 2 == 1, true, life, width, height);
    for (int i = 0; i < 3; ++i) {
        const float b = kTwoPi * DrawTurn();
        const float distance = std::sqrt(DrawUnit()) * 54.0f * k;
        const float size = (0.2f + 0.2f * DrawUnit()) * 45.0f * k;
        const float blast[3] = {m_position[0] + distance * Cos(b), m_position[1], m_position[2] + distance * Sin(b)};
        SpawnExplosionSprite(blast, true, 1.0, size, 0.0);
    }
    ++m_eruptions;
    PlayEffectSound((xorshift128_next() & 1u) ? L"ef803" : L"ef061", 100, 0.0);
}

bool CCatastrophe::Update(double dt)
{
    const double e = m_elapsed;
    // m_elapsed already includes this step, so the step began at e - dt.
    const double prev = e - dt;
    if (e < 4.4)
        for (std::uint64_t n = Every(0.03, dt); n > 0; --n)
            Stone();
    // The eruptions start after the first stones and go on 1.6 s after the last; about 54 fit into
    // this window.
    if (e >= 0.55 && e < 6.0)
        for (std::uint64_t n = Every(0.1, dt); n > 0; --n)
            Eruption();
    // Testing the start of the step lets the sounds at 2 and 4 s play even if a long step ends
    // past 4.5, and keeps the one at 6 s out.
    if (prev < 4.5 && Every(2.0, dt) > 0)
        PlaySounds({L"ef077b", L"ef147", L"ef148"});
    return e < 7.5;
}

CTempest::CTempest(const float* position, float scale) : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale)
{
    std::memcpy(m_position, position, sizeof m_position);
    const bool loaded = LoadEffectFieldModel(m_model, L"eftest_tornad", 26, true);
    // The camera is held before the early return, because the destructor releases it even when the
    // model did not load.
    GetEffectCamera().Hold();
    if (!loaded || !m_model.fieldMap->model)
        return;
    // The model stays invisible until Update starts the fade at 0.8 s.
    SetFieldModelAlpha(m_model, 0.0f);
    CModel* model = m_model.fieldMap->model;
    D3DXMATRIX world;
    D3DXMatrixScaling(&world, scale, scale, scale);
    // The translation is written after the scaling, so the position itself is not scaled.
    world._41 = position[0];
    world._42 = position[1];
    world._43 = position[2];
    model->SetWorldMatrix(world);
    SetModelAnimation(model, 0.0, 0);
    const float dx = m_model.boundsMax[0] - m_model.boundsMin[0];
    const float dz = m_model.boundsMax[2] - m_model.boundsMin[2];
    // Half the diagonal of the ground rectangle: bounds of 6 by 8 give 5, times scale. Strike
    // places its bolts by this radius and m_height.
    m_radius = 0.5f * std::sqrt(dx * dx + dz * dz) * scale;
    m_height = (m_model.boundsMax[1] - m_model.boundsMin[1]) * scale;
    PlayEffectSound(L"ef077b", 100, 0.0);
}

CTempest::~CTempest() { end_storm(); }

void CTempest::Strike() const
{
    const float a = kTwoPi * DrawTurn();
    // The foot lies between 0.1 and 0.7 of the radius, so bolts stay inside the model's outline.
    const float rho = 0.7f * m_radius + (0.1f * m_radius - 0.7f * m_radius) * DrawUnit();
    const float foot[3] = {m_position[0] + rho * Cos(a), m_position[1], m_position[2] + rho * Sin(a)};
    const float top[3] = {foot[0], foot[1] + m_height, foot[2]};
    const float mid[3] = {foot[0], foot[1] + m_height / 2.0f, foot[2]};
    // Two bolts of different width share one vertical line, giving a narrow core within a broader
    // glow.
    for (float width : {1.0f, 0.5f})
        new CLightningVolt(top, mid, foot, width, 0, 0.0f, 0, 0.7);
}

void CTempest::Stone() const
{
    const double life = (0.8 + 0.4 * Random01()) * 3.0;
    const float s1 = 0.6f + 0.3f * DrawUnit();
    // The height factor builds on s1, so proportions stay within 0.7 to 1.4. Unlike the
    // catastrophe's stones, sizes and distances here ignore the storm's scale.
    const float s2 = (0.7f + 0.7f * DrawUnit()) * s1;
    const float a = kTwoPi * DrawTurn();
    const float q = 80.0f - 32.0f * DrawUnit();
    const float r = q * std::sqrt(DrawUnit());
    const float spin = 2.4f * kPi * DrawUnit() - 1.2f * kPi;
    const float h = 40.0f * s2;
    const float start[3] = {m_position[0] + r * Cos(a), m_position[1] - h, m_position[2] + r * Sin(a)};
    const float scale[3] = {s1, s2, s1};
    SpawnSpaceStone(life, scale, start, h + 120.0f, spin);
}

bool CTempest::Update(double dt)
{
    const double e = m_elapsed;
    // Without a loaded model the storm ends on its first update.
    if (!m_model.fieldMap || e >= 7.0)
        return false;
    if (e < 0.8)
        return true;
    if (OnceAt(0.8, dt)) {
        PlayEffectSound(L"ef117b", 100, 0.0);
        PlayEffectSound(L"ef940b", 100, 0.0);
    }
    // This sound returns every 2.3333 s counted from 0.8: at 3.1333 and 5.4667 s.
    if (OnceAt(3.1333333, dt))
        PlayEffectSound(L"ef077b", 100, 0.0);
    if (OnceAt(5.4666667, dt))
        PlayEffectSound(L"ef077b", 100, 0.0);
    if (OnceAt(4.3, dt))
        PlayEffectSound(L"ef940b", 100, 0.0);
    // The visible part runs on its own clock t. The global OnceAt and EveryCount take that time as
    // an argument, where the member versions do not.
    const double t = e - 0.8;
    // The two gradient values run from -2 and 0 to 1 and 3 at t = 2. The lower one has then
    // reached 1, so the switch to a flat alpha of 1 does not jump; the fade-out begins from the
    // same pair at t = 5.
    if (t < 2.0)
        SetFieldModelAlphaGradient(m_model, static_cast<float>(1.5 * t - 2.0), static_cast<float>(1.5 * t));
    else if (t < 5.0)
        SetFieldModelAlpha(m_model, 1.0f);
    else
        SetFieldModelAlphaGradient(m_model, static_cast<float>(1.5 * (7.0 - t) - 2.0),
                                   static_cast<float>(1.5 * (7.0 - t)));
    // The field goes dark here, 1.5 s into the effect, and stays so until end_storm brings it
    // back.
    if (::OnceAt(0.7, t, dt))
        CreateFieldFade(1.0, 0.0f, 0.0);
    if (t < 1.4)
        return true;
    // Bolts and stones both begin at t = 1.4, but the stones stop at 3.5, leaving only lightning
    // until 4.9.
    if (t < 4.9)
        for (std::uint64_t n = ::EveryCount(0.2, t, dt); n > 0; --n)
            Strike();
    if (t < 3.5)
        for (std::uint64_t n = Every(0.1, dt); n > 0; --n)
            Stone();
    return true;
}

} // namespace efEffect
