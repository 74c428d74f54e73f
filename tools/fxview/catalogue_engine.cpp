// Catalogue rows of the engine's meshes, model effects, lightning, beams, lights and fades.
#include "tools/fxview/catalogue_rows.h"

#include "effect_engine/beam.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect/visual/light_fade.h"
#include "effect/visual2/effect_frame.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace fxview {

namespace {

// Makes the model without a mesh: the caller has to create one on m_model and then call
// finish_model. The parameters start zeroed, so whatever is not set here, such as a rotation,
// stays zero. Ownership passes to the caller until the mesh exists, which is why both callers
// delete the model when mesh creation fails.
CEffectModel* model_at(const FxRequest& r, double lifetime, std::uint32_t first, std::uint32_t last, float uMax)
{
    EffectModelParams p{};
    std::memcpy(p.position, r.position, sizeof p.position);
    // One factor for all three axes keeps the proportions of the mesh, so the callers can give
    // mesh sizes in fixed units and leave r.scale out of them.
    p.scale[0] = p.scale[1] = p.scale[2] = 2.0f * r.scale;
    p.firstColor = first;
    p.lastColor = last;
    p.uv[2] = uMax;
    p.uv[3] = 1.0f;
    return new CEffectModel(&p, 5, lifetime);
}

// Runs after the mesh has been created, since the gradient is laid over it. The colours are read
// back from the model's own start values, so they are given once, in model_at.
void finish_model(CEffectModel* model, const wchar_t* texture)
{
    // The colour is split by channel: the tube's 0xFFFFC040 is alpha 255, red 255, green 192 and
    // blue 64, and its last colour 0x40FF4020 has alpha 64, about a quarter.
    const EffectColor a = EffectColor::FromARGB(model->m_start.firstColor);
    const EffectColor b = EffectColor::FromARGB(model->m_start.lastColor);
    // The gradient takes a pointer to four floats, so passing the address of r relies on the
    // colour's channels lying next to each other with r first.
    model->m_model.SetColorGradient(&a.r, &b.r, EaseLinear);
    LoadEffectTexture(model->m_texture, texture);
    const float turn = 3.1415927f;
    // The target is pi radians, a half turn. Set takes addresses and counts, which is why the
    // numbers need named variables.
    model->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    const float rise = 0.1f, fall = 0.8f;
    model->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
}

void build_tube(const FxRequest& r)
{
    CEffectModel* tube = model_at(r, 2.0, 0xFFFFC040u, 0x40FF4020u, 4.0f);
    // On failure the model is deleted, so no effect without a mesh is left behind and the row
    // spawns nothing.
    if (!tube->m_model.CreateTube(32, 0.6f, 1.0f)) {
        delete tube;
        return;
    }
    finish_model(tube, L"effect06");
}

void build_sphere_band(const FxRequest& r)
{
    CEffectModel* dome = model_at(r, 2.0, 0xFF60C0FFu, 0x202060FFu, 2.0f);
    // The angles run from 0 to a quarter turn (pi / 2), which leaves half a sphere, hence the name
    // dome.
    if (!dome->m_model.CreateSphereBand(24, 6, 0.0f, 1.5707964f)) {
        delete dome;
        return;
    }
    finish_model(dome, L"effect01");
}

// The tube is only a source for the shards and is destroyed on return. There is no model scale
// here, so r.scale goes into the mesh sizes themselves, unlike in the two builders above.
void build_shatter(const FxRequest& r)
{
    C3DModel tube;
    if (!tube.CreateTube(12, 1.0f * r.scale, 1.5f * r.scale))
        return;
    const float c[4] = {1.0f, 0.8f, 0.4f, 1.0f};
    tube.SetColorGradient(c, c, EaseLinear);
    // Starts as all zeros, so the diagonal must be set or the shards would collapse to a point.
    // Direct3D keeps the translation in the fourth row.
    D3DMATRIX place{};
    place._11 = place._22 = place._33 = place._44 = 1.0f;
    place._41 = r.position[0];
    place._42 = r.position[1];
    place._43 = r.position[2];
    tube.Shatter(L"effect06", 5, &place, nullptr, 1.0, 3.0f * r.scale);
}

// At scale 1 the ends lie 3 units to either side of the position and the middle 2 units above it;
// at scale 0 all three points coincide.
void bolt_points(const FxRequest& r, float start[3], float middle[3], float end[3])
{
    const float s = r.scale;
    const float a[3] = {-3.0f * s, 0.0f, 0.0f}, m[3] = {0.0f, 2.0f * s, 0.0f}, b[3] = {3.0f * s, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        start[i] = r.position[i] + a[i];
        middle[i] = r.position[i] + m[i];
        end[i] = r.position[i] + b[i];
    }
}

void build_volt(const FxRequest& r)
{
    float a[3], m[3], b[3];
    bolt_points(r, a, m, b);
    new CLightningVolt(a, m, b, 0.3f * r.scale, 0, r.param1, 0, 2.0);
}

void build_volt_thin(const FxRequest& r)
{
    float a[3], m[3], b[3];
    bolt_points(r, a, m, b);
    new CLightningVolt(a, m, b, 0.0f, 0, 0.0f, 0, 1.0);
}

// The same array serves as start, middle and end, giving a bolt of no length but with width.
void build_volt_point(const FxRequest& r) { new CLightningVolt(r.position, r.position, r.position, 0.3f, 0, 0.0f, 0, 1.0); }

void build_run(const FxRequest& r)
{
    float a[3], m[3], b[3];
    bolt_points(r, a, m, b);
    CreateLightningRun(L"thunder_04", a, m, b, 0.4f * r.scale, 0, 0.0f, 16, 0, 1.0, 0.35f);
}

void build_ball(const FxRequest& r) { CreateThunderBall(r.position, 6.0f * r.scale, 1.0f, r.variant != 0, 1.0); }

// An owner that sweeps a beam round a circle, one point a frame, and drives and draws it itself
// (the beam is taken out of the table and belongs to the owner).
class CBeamSweep : public efEffect::CFrameEffect {
public:
    explicit CBeamSweep(const FxRequest& r) : CFrameEffect(5), m_scale(r.scale)
    {
        // Copied because the sweep outlives the build call and must not hold on to the request.
        std::memcpy(m_centre, r.position, sizeof m_centre);
        m_beam = std::make_unique<CEffectBeam>(0xFFFFD080u, true, 0.25f * r.scale, 0.5f, 0.5);
        // The unique_ptr deletes the beam, so the engine's table must not own or drive it as well.
        m_beam->Unregister();
        LoadEffectTexture(m_beam->m_texture, L"beam_00");
    }
    bool Update(double dt) override
    {
        // Points are added during the first second only. The angle reaches 4 radians, about 229
        // degrees; at 0.5 s it is 2, which puts the point at about -1.25 in x, 1.84 in y and 2.73
        // in z from the centre at scale 1.
        if (m_elapsed < 1.0) {
            const double a = m_elapsed * 4.0;
            const float p[3] = {m_centre[0] + 3.0f * m_scale * static_cast<float>(std::cos(a)),
                                m_centre[1] + 1.0f + static_cast<float>(std::sin(a * 0.5)),
                                m_centre[2] + 3.0f * m_scale * static_cast<float>(std::sin(a))};
            m_beam->AddPoint(p);
        }
        // An unregistered beam has nobody else to advance its clock, so it is done here, before
        // its Update.
        m_beam->m_elapsed += dt;
        // The beam's Update stands on the left so that it runs every frame; swapped round, the
        // short circuit would skip it throughout the first second.
        return m_beam->Update(dt) || m_elapsed < 1.0;
    }
    bool Draw() override { return m_beam->Draw(); }

private:
    std::unique_ptr<CEffectBeam> m_beam;
    float m_centre[3];
    float m_scale;
};

void build_beam(const FxRequest& r) { new CBeamSweep(r); }

void build_light(const FxRequest& r)
{
    const float colour[4] = {1.0f, 0.8f, 0.4f, 1.0f};
    CreateEffectLight(r.position, colour, 4.0f * r.scale, 0.05, 0.3, 0.2);
}

// The rise takes 0.333 of 1.5 s, about 0.5 s. Nine steps of 1/60 s after the start at 0.1 make
// 0.25 s, half of that.
void build_screen_fade(const FxRequest&)
{
    // Started 0.1 s in, so its tenth frame (0.25 s) is half-way up its rise.
    CreateScreenFade(0xFF3060C0u, 1.5, 0.333, 0.666)->m_elapsed = 0.1;
}

void build_field_fade(const FxRequest&) { CreateFieldFade(1.0, 1.0f, 0.0); }

} // namespace

// These rows are pushed as finished FxEntry values, with no FamilyRow table between. The nine
// listed fields do not include the first-frame flag, so quiet clears it by name on a copy for the
// bolts, lights and fades that show nothing at once.
void AddEngineRows(std::vector<FxEntry>& rows)
{
    auto quiet = [](FxEntry e) {
        e.draws_at_once = false;
        return e;
    };
    rows.push_back({"mesh/tube", "C3DModel::CreateTube", "CEffectModel", 0, build_tube, {}, {L"effect06"}, {}, {}});
    rows.push_back({"mesh/sphere-band", "C3DModel::CreateSphereBand", "CEffectModel", 0, build_sphere_band, {},
                    {L"effect01"}, {}, {}});
    rows.push_back({"mesh/shatter", "C3DModel::Shatter", "CTriangle", 0, build_shatter, {}, {L"effect06"}, {}, {}});
    rows.push_back({"thunder/volt", "CLightningVolt", "CLightningVolt", 0, build_volt, {}, {L"thunder_00"}, {}, {}});
    rows.push_back({"thunder/volt/width-0", "CLightningVolt", "CLightningVolt", 0, build_volt_thin, {},
                    {L"thunder_00"}, {}, {}});
    rows.push_back(quiet({"thunder/volt/coincident", "CLightningVolt", "CLightningVolt", 0, build_volt_point, {},
                          {L"thunder_00"}, {}, {}}));
    rows.push_back(quiet({"thunder/run", "CreateLightningRun", "CLightningRun", 0, build_run, {}, {L"thunder_04"}, {}, {}}));
    rows.push_back(quiet({"thunder/ball", "CreateThunderBall", "CThunderBall", 0, build_ball, {},
                          {L"thunder_04", L"thunder_00", L"ball_02"}, {}, {}}));
    // The class named is the beam being shown, although CBeamSweep is what gets created and drives
    // it.
    rows.push_back({"beam", "CEffectBeam", "CEffectBeam", 0, build_beam, {}, {L"beam_00"}, {}, {}});
    rows.push_back(quiet({"light", "CreateEffectLight", "efEffect::CLight", 0, build_light, {}, {}, {}, {}}));
    rows.push_back(quiet({"fade/screen", "CreateScreenFade", "efEffect::CScreenFade", 0, build_screen_fade, {}, {}, {}, {}}));
    rows.push_back(quiet({"fade/field", "CreateFieldFade", "efEffect::CFieldFade", 0, build_field_fade, {}, {}, {}, {}}));
}

} // namespace fxview
