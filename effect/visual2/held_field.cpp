// Laid traps and ground fires.
#include "effect/visual2/held_field.h"

#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/crystal.h"
#include "effect/visual2/owned_draw.h"

#include <algorithm>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Runs two lasting field effects and the short-lived pieces they give off. CSetTrap steps, fades
// and draws its own three parts, whereas its flashes are handed to the engine and live on
// independently. CGroundFire draws nothing here: Update turns elapsed time into puffs through
// SpawnFirePuff and reports the end once a setter has stopped it. PrerunGroundFire drives that
// same Update in advance, passing each puff's starting age through the prewarm offset.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// A flat piece of the trap's picture: kept by the trap, textured at once, growing to `size`.
CPrimitive* trap_part(const float* at, int kind, std::uint32_t colour, const wchar_t* texture, float size)
{
    const BillboardParams p = Params(at, 0.0f, 0.0f, colour);
    auto* part = new CPrimitive(&p, kind, false, kUp, 0, 2.0);
    // This part does not go through AdoptChild, which takes the texture for the engine's children,
    // so it must be textured here.
    part->SetTexture(texture);
    Grow(part, EaseRiseSqrt15, size, size);
    return part;
}

// A flat web child of kind 5 handed to the engine; null when refused.
CPrimitive* web(const float* at, float size, std::uint32_t colour, double life, const wchar_t* texture,
                float angle = 0.0f)
{
    const BillboardParams p = Params(at, size, size, colour, angle);
    return static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, life), texture));
}

} // namespace

namespace efEffect {

CSetTrap::CSetTrap(const float* position, float size) : CFrameEffect(5)
{
    const float a = 0.8f * size, b = 1.2f * size;
    // The kind also selects the colour during the fade: Update gives kind 6 the ring colour and
    // the rest the web colour, so a new part must follow that split.
    m_parts.push_back(trap_part(position, 6, m_ringColour, L"circle_02", size));
    m_parts.push_back(trap_part(position, 5, m_webColour, L"s_spiderweb", a));
    m_parts.push_back(trap_part(position, 5, m_webColour, L"circle_17", b));
    const struct {
        float size;
        const wchar_t* texture;
    } flashes[] = {{a, L"s_spiderweb"}, {b, L"circle_17"}};
    // Copies of the two web layers at their final sizes, held back 1 s to coincide with the
    // delayed sound. They are not in m_parts, so dismissing the trap does not fade them.
    for (const auto& f : flashes)
        if (CPrimitive* flash = web(position, f.size, m_webColour, 1.0, f.texture)) {
            Fade(flash, 0.4f, 0.6f);
            flash->m_elapsed = -1.0;
        }
    PlaySounds({L"ef109b", L"ef075"});
    PlaySounds({L"ef107"}, 1.0);
}

CSetTrap::~CSetTrap()
{
    // The trap is the sole owner of these parts; the flashes belong to the engine and must not be
    // deleted here.
    for (CPrimitive* part : m_parts)
        delete part;
}

void CSetTrap::SetAlpha(int alpha)
{
    if (alpha == 0)
        m_fadeTime = kFadeTime;
}

bool CSetTrap::Update(double dt)
{
    if (m_fadeTime > 0.0) {
        // Capped at the fade time so that the remaining share cannot drop below 0, which would
        // break the conversion to an unsigned alpha.
        m_fadeElapsed = std::min(m_fadeTime, m_fadeElapsed + dt);
        const double left = 1.0 - m_fadeElapsed / m_fadeTime;
        for (CPrimitive* part : m_parts) {
            const std::uint32_t base = part->m_kind == 6 ? m_ringColour : m_webColour;
            // Worked out from the untouched base colour each step, so rounding and fading do not
            // compound. Halfway, at 0.25 s, the web's 200 becomes 100 and the ring's 100 becomes
            // 50.
            const auto alpha = static_cast<std::uint32_t>(static_cast<double>(base >> 24) * left);
            part->m_params.color = part->m_current.color = WithAlpha(base, alpha);
            part->m_baseAlpha = static_cast<float>(alpha) / 255.0f;
        }
    }
    // The parts are unregistered, so their tweens advance only through this call.
    for (CPrimitive* part : m_parts)
        StepBody(*part, dt);
    return !(m_fadeTime > 0.0 && m_fadeElapsed >= m_fadeTime);
}

bool CSetTrap::Draw() { return DrawDarkeningParts(m_parts); }

CGroundFire::CGroundFire(const float* position, std::uint32_t colour, bool small, float puffSize, float rise)
    : CFrameEffect(5, 0), m_puffSize(puffSize), m_rise(rise), m_colour(colour), m_small(small)
{
    std::memcpy(m_position, position, sizeof m_position);
}

void CGroundFire::SetColor(std::uint32_t argb)
{
    // Below 0x01000000 the top byte is 0. Any other colour is ignored, and m_colour keeps its
    // constructor value.
    if (argb < 0x01000000u)
        m_stopped = true;
}

void CGroundFire::SetAlpha(int alpha)
{
    if (alpha == 0)
        m_stopped = true;
}

bool CGroundFire::Update(double dt)
{
    // A long step can owe several puffs. The stop flag is read afterwards, so the step that ends
    // the fire may still send up those due; puffs already made finish on their own.
    if (const std::uint64_t n = Every(0.06, dt))
        Puffs(n);
    return !m_stopped;
}

void CGroundFire::Puffs(std::uint64_t n)
{
    const int kind = m_small ? 5 : 2;
    // The starting age is 0 in normal running and the prewarm offset during a pre-run. At one puff
    // per 0.06 s, about 10 are alive for a small fire and 50 for a large one.
    for (; n > 0; --n)
        SpawnFirePuff(m_position, m_colour, m_puffSize, m_rise, PuffLifetime(), static_cast<double>(PrewarmOffset()),
                      kind);
}

} // namespace efEffect

void SpawnTrapSpring(const float* position, float size)
{
    const struct {
        float size;
        const wchar_t* texture;
    } flashes[] = {{0.8f * size, L"s_spiderweb"}, {1.2f * size, L"circle_17"}};
    for (const auto& f : flashes)
        if (CPrimitive* flash = web(position, f.size, 0xC86464C8u, 1.2, f.texture))
            Fade(flash, 0.4f, 0.6f);
    // The openings start 0.1 s apart and live 0.6 s, so the last ends about 1.1 s after the call.
    for (int k = 0; k < 6; ++k) {
        const float angle = kTwoPi * efEffect::DrawTurn();
        CPrimitive* opening = web(position, 0.0f, 0x646464C8u, 0.6, L"s_spiderweb", angle);
        if (!opening)
            continue;
        Grow(opening, EaseSqrt, 1.5f * size, 1.5f * size);
        Fade(opening, 0.0f, 0.6f);
        opening->m_elapsed = -0.1 * k;
    }
    PlaySounds({L"ef107", L"ef075b", L"ef098", L"ef103"});
}

CBillboard* SpawnFirePuff(const float* position, std::uint32_t colour, float size, float rise, double lifetime,
                          double startElapsed, int kind)
{
    const float w = (0.6f + 0.3f * efEffect::DrawUnit()) * size;
    const float psi = kTwoPi * efEffect::DrawUnit();
    const float theta = kTwoPi * efEffect::DrawTurn();
    // Without a square root the puffs gather towards the centre of the patch.
    const float r = efEffect::DrawUnit() * size;
    const float at[3] = {position[0] + r * Cos(theta), position[1], position[2] + r * Sin(theta)};
    CBillboard* puff = efEffect::SpawnChildBillboard(kind, Params(at, w, w, colour, psi), lifetime, L"smoke_00");
    if (!puff)
        return nullptr;
    // The lifetime is a divisor below and must not be 0. Scaling by L and L squared keeps the
    // climb independent of the lifetime: the velocity part alone covers `size` over a whole life.
    const auto L = static_cast<float>(lifetime);
    const float velocity[3] = {0.0f, size / L, 0.0f};
    const float acceleration[3] = {0.0f, (0.75f + 0.5f * efEffect::DrawUnit()) * rise / (L * L), 0.0f};
    Ballistic(puff, EaseLinear, velocity, acceleration);
    Grow(puff, EaseLinear, 2.4f * w, 2.4f * w);
    Fade(puff, 0.2f, 0.6f);
    puff->m_elapsed = startElapsed;
    return puff;
}

void PrerunGroundFire(efEffect::CGroundFire& fire, int steps)
{
    constexpr double kStep = 1.0 / 60.0;
    const double life = fire.PuffLifetime();
    for (int i = 0; i < steps; ++i) {
        fire.m_elapsed += kStep;
        // The offset equals the time left to run when steps is 60 times the puff lifetime: 180 for
        // a large fire, 36 for a small one. With 180, the puffs of step 90 start 1.5 s old. Beyond
        // that count it turns negative and puffs would start late.
        fire.SetPrewarmOffset(static_cast<float>(life - static_cast<double>(i) / 60.0));
        fire.Update(kStep);
    }
    // Left set, it would remain the starting age of later puffs.
    fire.SetPrewarmOffset(0.0f);
}
