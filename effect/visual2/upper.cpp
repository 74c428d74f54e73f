// The rising pillar and its recipes.
#include "effect/visual2/upper.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Raises pillars of light from flattening tubes and rising streaks, and arranges them into
// recipes. A pillar's Update spawns both on fixed beats until its streaks are used up. The recipes
// make many pillars at once and set their clocks back, so that they start in sequence, and lend
// them textures loaded once. Black pillars of kind 5 take their RGB from a palette whose two
// positions are global, so the colours run on from one pillar to the next.
int g_upperTubePaletteIndex = 0;
// Kept apart from the tube index because streaks come ten times as often; with one index the tubes
// would skip colours.
int g_upperStreakPaletteIndex = 0;

namespace efEffect {

using namespace kit;

namespace {

const std::uint32_t kPalette[7] = {0xC83232u, 0xC86432u, 0x969632u, 0x32C832u, 0x5FBEFFu, 0x3232C8u, 0x643296u};
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// The colour with its RGB from the palette at the index (which advances) when a black pillar
// of kind 5 asks for it.
std::uint32_t palette_colour(std::uint32_t colour, int kind, int& index)
{
    if (kind != 5 || (colour & 0x00FFFFFFu) != 0)
        return colour;
    // The index is a writable global, so it is first brought into 0..6, negative values included:
    // -1 becomes 6. The alpha of the request is kept, so 0xC8000000 at index 0 gives 0xC8C83232.
    index = ((index % 7) + 7) % 7;
    const std::uint32_t rgb = kPalette[index];
    index = (index + 1) % 7;
    return (colour & 0xFF000000u) | rgb;
}

} // namespace

// A height factor of 0 stands for 1. The sounds play at construction and ignore a clock set back
// afterwards, so recipes with delayed pillars pass false and play their own.
CUpper::CUpper(const float* position, float radius, std::uint32_t colour, float heightFactor, bool sound, int kind)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_radius(radius), m_colour(colour),
      m_heightFactor(heightFactor == 0.0f ? 1.0f : heightFactor), m_kind(kind)
{
    std::memcpy(m_position, position, sizeof m_position);
    if (sound)
        PlaySounds({L"ef064", L"ef109", L"ef802"});
}

CUpper::~CUpper()
{
    ReleaseEffectTexture(m_streakTexture);
    ReleaseEffectTexture(m_tubeTexture);
}

void CUpper::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// The tube widens from 0.7 to 1 radius while its height drops from 4 radii, times the height
// factor, to 0.
void CUpper::Tube()
{
    const float r = m_radius;
    const float a = kTwoPi * DrawUnit();
    const std::uint32_t c = palette_colour(m_colour, m_kind, g_upperTubePaletteIndex);
    // The tube gets 80 % of the colour's alpha: 200 becomes 160.
    const auto alpha = static_cast<std::uint32_t>(0.8 * static_cast<double>(c >> 24));
    FlatteningTube t{m_position, {0.7f * r, 4.0f * r * m_heightFactor, 0.7f * r}, {r, 0.0f, r},
                     alpha << 24 | (c & 0x00FFFFFFu)};
    t.top = 1.5f;
    t.bottom = 1.0f;
    t.group = m_kind;
    t.angle = a;
    t.lifetime = 0.3;
    t.keepBare = true;
    t.alphaEase = EaseLinear;
    // Looked up at the first tube unless a recipe has already shared it; while it stays null, each
    // later tube tries again.
    if (!m_tubeTexture)
        LoadEffectTexture(m_tubeTexture, L"effect09");
    t.texture = m_tubeTexture;
    SpawnFlatteningTube(t);
}

void CUpper::Streak()
{
    const float r = m_radius;
    const float d = (0.4f + 0.4f * DrawUnit()) * r;
    const float q = 0.3f + 0.7f * DrawUnit();
    const float theta = kTwoPi * DrawTurn();
    const float c = Cos(theta), s = Sin(theta);
    const float start[3] = {m_position[0] + q * r * c, m_position[1], m_position[2] + q * r * s};
    const std::uint32_t colour = palette_colour(m_colour, m_kind, g_upperStreakPaletteIndex);
    const BillboardParams p = Params(start, 0.6f * d, 2.0f * d, colour);
    // Adopted without a texture name, because the streak shares the pillar's own picture below
    // instead of looking it up each time.
    auto* streak = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, m_kind, false, kUp, 0, 0.3), nullptr));
    if (!streak)
        return;
    if (!m_streakTexture)
        LoadEffectTexture(m_streakTexture, L"ball_02");
    // The streak lives 0.3 s and can outlast the pillar, whose destructor releases
    // m_streakTexture, so it takes a share of its own.
    ShareEffectTexture(streak->m_texture, m_streakTexture);
    const float m = 1.25f * q * r;
    const float mx = m_position[0] + m * c, mz = m_position[2] + m * s;
    const float y = m_position[1] + (1.0f + 0.5f * DrawUnit()) * r * m_heightFactor;
    // This equals start + 3 * (m - start), so the streak passes the point (mx, y, mz) after a
    // third of its flight. With r = 1, q = 1 and height factor 1 it leaves at radius 1, passes
    // 1.25 and ends at 1.75, between 3 and 4.5 units up.
    const float end[3] = {3.0f * mx - 2.0f * start[0], 3.0f * y - 2.0f * start[1], 3.0f * mz - 2.0f * start[2]};
    MoveTo(streak, EaseLinear, end);
    Fade(streak, 0.2f, 0.8f);
    const float along[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    // The picture is laid along its path, so it slants outward with the flight.
    NormalizeOrUp(streak->m_axis, along);
    streak->m_alignToAxis = true;
    streak->m_faceCamera = true;
}

// The streak count ends the pillar, not a time limit: 60 streaks at 0.005 s take about 0.3 s. A
// long step stops at the sixtieth and drops the rest. Tubes go first, so those due in the last
// step are still made.
bool CUpper::Update(double dt)
{
    for (std::uint64_t n = Every(0.05, dt); n > 0; --n)
        Tube();
    for (std::uint64_t n = Every(0.005, dt); n > 0; --n) {
        Streak();
        if (++m_streaks >= 60)
            return false;
    }
    return true;
}

} // namespace efEffect

namespace {

const float kUpAxis[3] = {0.0f, 1.0f, 0.0f};

// The two pictures of a recipe's pillars, looked up by name once for all of them and shared with
// each as it is made: a pillar otherwise looks its own up at its first tube and its first streak,
// and the star's 157 pillars start one after another over two seconds (some six lookups a frame,
// each with a heap block for its key). A picture that did not load is left to each pillar to look
// up again, as it would have.
class pillar_pictures_t {
public:
    pillar_pictures_t()
    {
        LoadEffectTexture(tube_, L"effect09");
        LoadEffectTexture(streak_, L"ball_02");
    }
    ~pillar_pictures_t()
    {
        ReleaseEffectTexture(tube_);
        ReleaseEffectTexture(streak_);
    }
    // A copy would release the same two pictures a second time.
    pillar_pictures_t(const pillar_pictures_t&) = delete;
    pillar_pictures_t& operator=(const pillar_pictures_t&) = delete;

    // Call it right after construction, before the pillar's first Update looks the pictures up
    // itself. The pillar is returned so that the call can wrap the new expression.
    efEffect::CUpper* give(efEffect::CUpper* pillar) const
    {
        if (tube_)
            ShareEffectTexture(pillar->m_tubeTexture, tube_);
        if (streak_)
            ShareEffectTexture(pillar->m_streakTexture, streak_);
        return pillar;
    }

private:
    D3DTexture* tube_ = nullptr;
    D3DTexture* streak_ = nullptr;
};

void upper_pair_row(const pillar_pictures_t& pictures, const float* position, float scale, float height,
                    std::uint32_t second, double delay)
{
    // Both pillars stand on the same spot. The first stays black because the palette applies to
    // kind 5 and these are kind 2.
    for (std::uint32_t colour : {0xC8000000u, second}) {
        auto* pillar = pictures.give(new efEffect::CUpper(position, scale, colour, height, false, 2));
        pillar->m_elapsed = -delay;
    }
}

// A channel given on the 0..255 scale, rounded and held to 0..255.
std::uint32_t channel(double v)
{
    // The limit keeps a value from spilling into the neighbouring channel when argb shifts it:
    // 255.6 rounds to 256 and is held at 255.
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The star's and ring's colours are written as 0..255 channel values: taken as such they make the
// intended red-to-green shading (read as fractions of 1 every channel would saturate to white).
std::uint32_t argb(double a, double r, double g, double b)
{
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace

void SpawnUpperOrange(const float* position, float scale)
{
    new efEffect::CUpper(position, scale, 0xC8C85032u, 1.0f, true, 5);
}

void SpawnUpperRed(const float* position, float scale)
{
    new efEffect::CUpper(position, scale, 0xC8C83232u, 1.0f, true, 5);
}

void SpawnUpperWhite(const float* position, float scale)
{
    new efEffect::CUpper(position, scale, 0xC8FFFFFFu, 1.0f, true, 5);
}

void SpawnUpperTriple(const float* position, float scale)
{
    // Its own hold on the pictures ends with the function; the pillars keep their shares.
    const pillar_pictures_t pictures;
    // The rows start at 0, 0.3 and 0.6 s, each about when the one before stops spawning.
    for (int i = 0; i < 3; ++i)
        upper_pair_row(pictures, position, scale, 1.0f, 0xC8C85032u, 0.3 * i);
    efEffect::kit::PlaySounds({L"ef026", L"ef098"});
}

void SpawnUpperTripleLow(const float* position, float scale)
{
    const pillar_pictures_t pictures;
    for (int i = 0; i < 3; ++i)
        upper_pair_row(pictures, position, scale, 0.3f, 0xC8C83232u, 0.3 * i);
    efEffect::kit::PlaySounds({L"ef026", L"ef098", L"sb022", L"sb023"});
}

void SpawnUpperPentagram(const float* position, float scale)
{
    using namespace efEffect::kit;
    const float big = 16.0f * scale;
    BillboardParams p = Params(position, big, big, 0xC8C83232u);
    auto* circle = static_cast<CPrimitive*>(
        efEffect::AdoptChild(new CPrimitive(&p, 5, true, kUpAxis, 0, 2.5), L"magic_00"));
    if (circle) {
        // The red circle turns to RGB 50, 200, 50 at alpha 200, given as fractions of 255; the
        // ring's last pillars have the same colour.
        const float green[4] = {0.19607845f, 0.7843138f, 0.19607845f, 0.7843138f};
        circle->m_tweens[kTweenColor].Set(TweenLerpVec4, EaseLinear, green, 4);
        Fade(circle, 0.4f, 0.8f);
    }
    const pillar_pictures_t pictures;
    // The five tips lie 72 degrees apart, starting at 90 degrees.
    const float star[5] = {0.5f * kPi, 1.7f * kPi, 0.9f * kPi, 2.1f * kPi, 1.3f * kPi};
    // Eleven pillars stand on each line from the centre to a tip, and the lines grow outward over
    // half a second. At j = 5 the pillars are halfway out, start after 0.25 s and have a green
    // value of 65. At j = 0 all five share the centre.
    for (int j = 0; j <= 10; ++j) {
        const float f = static_cast<float>(j) / 10.0f;
        const std::uint32_t colour = argb(200.0, 200.0, 50.0 + 30.0 * f, 50.0);
        for (float angle : star) {
            const float at[3] = {position[0] + f * big * Cos(angle), position[1], position[2] + f * big * Sin(angle)};
            auto* pillar = pictures.give(new efEffect::CUpper(at, scale, colour, 1.0f, false, 5));
            pillar->m_elapsed = -0.5 * f;
        }
    }
    // Two pillars on opposite sides run around the circle, each making a full turn in two seconds,
    // so the ring is covered twice. Step 50 returns to the place of step 0. The colour goes from
    // red through 125, 125, 50 at step 25 to green.
    for (int i = 0; i <= 50; ++i) {
        const float g = static_cast<float>(i) / 50.0f;
        const float angle = 0.5f * kPi + static_cast<float>(i) * kTwoPi / 50.0f;
        const float o[3] = {big * Cos(angle), 0.0f, big * Sin(angle)};
        const std::uint32_t colour = argb(200.0, 200.0 - 150.0 * g, 50.0 + 150.0 * g, 50.0);
        for (float side : {1.0f, -1.0f}) {
            const float at[3] = {position[0] + side * o[0], position[1], position[2] + side * o[2]};
            auto* pillar = pictures.give(new efEffect::CUpper(at, scale, colour, 1.0f, false, 5));
            pillar->m_elapsed = -0.04 * i;
        }
    }
    // The pillars are made silent, so their three sounds are played here just twice, 0.15 s apart,
    // and not once for each pillar.
    for (int k = 0; k < 2; ++k)
        PlaySounds({L"ef064", L"ef109", L"ef802"}, 0.15 * k);
    PlaySounds({L"ef104"});
    PlaySounds({L"ef104"}, 0.5);
}
