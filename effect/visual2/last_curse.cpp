// The last curse and the musical note.
#include "effect/visual2/last_curse.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/light_fade.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/curse_kit.h"
#include "effect/visual2/tube_kit.h"

#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

namespace {

// Runs a staged curse from one Update and spawns single musical notes. Update turns the elapsed
// time into the curse's own clock, then gathers motes, a core and ribbons until time 3, and
// afterwards fires Tube, Blast and the screen fade at fixed marks. All distances come from the
// stored position and size, and the shared colour here has no alpha, so its users add their own.
// SpawnMusicalNoteNear only picks a place and a cell, then hands over to SpawnMusicalNote.
constexpr std::uint32_t kCurseBlue = 0x141450u;

// A kind-2 billboard of the curse without depth test; null when refused.
CBillboard* curse_billboard(const float* at, float w, float h, std::uint32_t alpha, double life, const wchar_t* texture)
{
    // The alpha is a byte moved to the top of the colour: 0xFF gives 0xFF141450.
    CBillboard* b = SpawnChildBillboard(2, Params(at, w, h, alpha << 24 | kCurseBlue), life, texture);
    if (b)
        b->m_zEnable = false;
    return b;
}

} // namespace

CLastCurse::CLastCurse(const EffectSpawnRequest& request)
    : CFrameEffect(kEffectUpdateOnlyGroup, 5), m_size(request.scale / 10.0f)
{
    // The request is read only here, so it need not outlive the constructor.
    std::memcpy(m_position, request.position, sizeof m_position);
}

void CLastCurse::Tube()
{
    const float s = m_size;
    TubeSpec spec{m_position, {40.0f * s, 0.0f, 40.0f * s}, 0.0f, 0xFF000000u | kCurseBlue, {0.0f, 0.0f, 8.0f, 1.0f},
                  32, 0.3f, 1.0f, L"effect06", 0.5, 2};
    CEffectModel* tube = MakeTube(spec);
    if (tube) {
        // The same blue with alpha 0, so the tube fades out toward its last edge.
        tube->m_start.lastColor = kCurseBlue;
        const float none[3] = {0.0f, 0.0f, 0.0f};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSquare, none, 3);
        TubeFade(*tube, 0.3f, 1.0f);
        // These are the bytes of kCurseBlue (0x14, 0x14, 0x50) as fractions; a change of that
        // colour must be made here too.
        const float first[4] = {20.0f / 255.0f, 20.0f / 255.0f, 80.0f / 255.0f, 1.0f};
        const float last[4] = {20.0f / 255.0f, 20.0f / 255.0f, 80.0f / 255.0f, 0.0f};
        tube->m_model.SetColorGradient(first, last, EaseLinear);
        tube->m_cull = true;
        tube->m_zEnable = false;
    }
    PlayEffectSound(L"ef082", 100, 0.0);
}

void CLastCurse::Blast()
{
    const float s = m_size;
    // Two wide sheets, one four times as tall as the other, keep their width and flatten to
    // nothing.
    for (float h : {s, 4.0f * s})
        if (CBillboard* sheet = curse_billboard(m_position, 120.0f * s, h, 0xFF, 2.0, L"ball_02"))
            Grow(sheet, EaseLinear, 120.0f * s, 0.0f);
    if (CBillboard* glow = curse_billboard(m_position, 15.0f * s, 15.0f * s, 0xFF, 2.0, L"ball_03"))
        Fade(glow, 0.0f, 0.2f);
    // Unlike the glow above, which fades, this one widens from 30 to 36 sizes while its height
    // closes to a line.
    if (CBillboard* glow = curse_billboard(m_position, 30.0f * s, 30.0f * s, 0xFF, 2.0, L"ball_03"))
        Grow(glow, EaseLinear, 36.0f * s, 0.0f);
    SpawnBillboardQuickGrow(L"circle_17", m_position, 0.6, 60.0f * s, 0xC8000000u | kCurseBlue, 2);
    SpawnBillboardQuickGrow(L"ring00", m_position, 2.0, 50.0f * s, 0x64000000u, 2);
    const float smoke[3] = {m_position[0], m_position[1] + 5.0f * s, m_position[2]};
    new CExplode(smoke, 10.0f * s, 0.0f, 40.0f * s, false, 0xFF000000u | kCurseBlue, 1, true, 3.0);
    PlaySounds({L"ef929", L"ef078", L"ef079"});
}

bool CLastCurse::Update(double dt)
{
    // The curse's own clock runs at twice the engine's.
    m_elapsed += dt;
    // Each timer below must get this doubled step, not dt, or its marks would not match the
    // doubled clock.
    const double step = 2.0 * dt;
    const double t = m_elapsed;
    // Tests the time before the step, so the frame that crosses 3 still belongs to the gathering.
    if (t - step < 3.0) {
        for (std::uint64_t n = Every(0.03, step); n > 0; --n)
            SpawnCurseMote(m_position, m_size, kCurseBlue);
        if (m_phase == 0) {
            if (OnceAt(0.5, step))
                SpawnCurseCore(m_position, m_size, kCurseBlue);
            // The phase changes before the next test, so ribbons can begin in this same frame.
            if (OnceAt(1.0, step))
                m_phase = 1;
        }
        if (m_phase == 1) {
            // The base climbs with time: for size 1 it is 2.5 at time 1 and about 3.33 at time 3.
            // The part that grows is not scaled by the size.
            const float base = 2.5f * (static_cast<float>((t - 1.0) / 6.0) + m_size);
            const std::uint64_t due = Every(0.3, step);
            // Ribbons come in pairs, and the index tells the two of a pair apart.
            for (std::uint64_t k = 0; k < 2 * due; ++k)
                SpawnCurseRibbon(m_position, m_size, base, static_cast<int>(k), kCurseBlue);
        }
        if (OnceAt(1.0, step))
            PlayEffectSound(L"ef104", 100, 0.0);
        if (OnceAt(2.0, step))
            PlayEffectSound(L"ef104", 100, 0.0);
        return true;
    }
    // The marks are 0.1 apart on this clock, 0.05 s for the engine, so at 60 frames a second each
    // falls in its own frame and makes its own tube.
    if (OnceAt(3.8, step) || OnceAt(3.9, step) || OnceAt(4.0, step)) {
        Tube();
        return true;
    }
    if (OnceAt(4.5, step)) {
        Blast();
        return true;
    }
    if (OnceAt(5.5, step)) {
        CreateScreenFade(0xFF000000u, 1.5, 0.333, 0.666);
        return true;
    }
    // Keeps the effect alive through the gaps between the marks.
    return t < 6.5;
}

} // namespace efEffect

using namespace efEffect::kit;

void SpawnMusicalNote(const float* point, int note, float size)
{
    const float s = size;
    const float target[3] = {point[0], point[1] + (2.0f * efEffect::DrawUnit() - 1.0f) * s, point[2]};
    const float k = (0.8f + 0.2f * efEffect::DrawUnit()) * s;
    // The note swells to 1.1 to 1.5 times its starting size, which is itself 0.8 to 1 times the
    // size asked for.
    const float grown = (1.1f + 0.4f * efEffect::DrawUnit()) * k;
    // A random tilt of up to 18 degrees either way.
    const float angle = 0.62831855f * efEffect::DrawUnit() - kPi / 10.0f;
    BillboardParams params = Params(point, k, k, 0xFFFFFFFFu, angle);
    // The low two bits give the column and the rest the row: note 6 is column 2, row 1, so its
    // cell runs from (0.5, 0.25) to (0.75, 0.5). The note must be 0 to 15 to stay on the sheet.
    const float c = static_cast<float>(note & 3) / 4.0f;
    const float r = static_cast<float>(note >> 2) / 4.0f;
    params.uv[0] = c;
    params.uv[1] = r;
    params.uv[2] = c + 0.25f;
    params.uv[3] = r + 0.25f;
    CBillboard* b = efEffect::SpawnChildBillboard(2, params, static_cast<double>(0.8f), L"musical01");
    if (!b)
        return;
    MoveTo(b, EaseAbsSin2, target);
    Grow(b, EaseAbsSin4, grown, grown);
    Fade(b, 0.1f, 0.9f);
}

void SpawnMusicalNoteNear(const EffectSpawnRequest& request)
{
    const float scale = request.scale;
    const float a = kTwoPi * efEffect::DrawTurn();
    const float c = Cos(a);
    float w = Sin(a);
    // Folds the circle onto its negative half; with the 0.1 taken off below, w lies between -1.1
    // and -0.1 and never reaches zero.
    if (w > 0.0f)
        w = -w;
    w -= 0.1f;
    // The square root spreads the notes evenly over the area, up to a radius of twice the scale.
    const float rr = 2.0f * scale * std::sqrt(efEffect::DrawUnit());
    const float at[3] = {request.position[0] + c * rr, request.position[1] + scale * (1.0f + efEffect::DrawUnit()),
                         request.position[2] + w * rr};
    // A value that truncates to a negative number asks for a random note.
    const int note = request.param1 <= -1.0f ? rand_range_int(0, 2147483647) % 12
                                             : RequestCount(request.param1, 0, kMusicalNoteLastCell);
    SpawnMusicalNote(at, note, scale);
}
