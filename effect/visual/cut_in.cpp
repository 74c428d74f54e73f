// Cut-in pictures.
#include "effect/visual/cut_in.h"

#include <windows.h>
#include <shlwapi.h>

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Shows one or two large pictures centred on the viewport. The constructor turns the picture
// number and letter into file names, loads the textures, then either builds a keyframed sweep or
// parks the whole trail at the start position. Update works out the newest position from the time
// and puts it in slot 0, then shifts the slots at a fixed interval so that older positions follow
// behind. Draw reads those slots without changing them and paints the light planes first, then the
// pictures from the oldest copy to the newest. Without keyframes Update has nothing to end on and
// keeps returning true.
constexpr float kHalfPicture = 512.0f;

// Clamps before the cast, so an opacity above 1 cannot spill into the colour bits when the byte is
// shifted into place. The fraction is cut off: 0.36 gives 91.8, so 91.
std::uint32_t alpha_byte(double alpha)
{
    const double a = 255.0 * alpha;
    return a <= 0.0 ? 0u : a >= 255.0 ? 255u : static_cast<std::uint32_t>(a);
}

} // namespace

// Picture 7 with letter 1 gives "effect\cutin07b"; picture 7 with letter -1 and no cutin gives
// "effect\cut007".
std::string CutInPictureName(std::int32_t picture, std::int32_t letter, bool cutin)
{
    char buffer[48];
    const int c = 'a' + letter;
    int written = 0;
    if (cutin || letter >= 0) {
        const char* pattern = picture < 100 ? "effect\\cutin%02d%c" : picture < 1000 ? "effect\\cutin%03d%c"
                                                                                      : "effect\\cutin%04d%c";
        written = std::snprintf(buffer, sizeof buffer, pattern, static_cast<int>(picture), c);
    } else {
        const char* pattern = picture < 1000 ? "effect\\cut%03d" : "effect\\cut%04d";
        written = std::snprintf(buffer, sizeof buffer, pattern, static_cast<int>(picture));
    }
    // snprintf returns the length the full name needs without its terminator, so a result equal to
    // the buffer size already means the name was cut short.
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(written));
}

namespace efEffect {

CCutIn::CCutIn(std::int32_t picture, std::int32_t letter, std::int32_t picture2, float opacity,
               const float* startPosition, const float* startScale, bool mirrored, bool altSound)
    : CFrameEffect(8, 3), m_opacity(opacity), m_mirrored(mirrored)
{
    // The game's screen scale (the back buffer over the logical screen), whatever viewport the
    // effect camera holds now.
    m_screenScale = static_cast<float>(tovel::host::record.display_scale);
    m_names[0] = CutInPictureName(picture, letter, false);
    m_picture1 = LoadPicture(m_names[0]);
    if (picture2 != 0) {
        m_names[1] = CutInPictureName(picture2, letter, true);
        m_picture2 = LoadPicture(m_names[1]);
    }
    if (picture == 10) {
        m_pictureScale[0][0] = m_pictureScale[0][1] = 1.2f;
        m_pictureOffset[0][0] = 40.0f;
        m_pictureOffset[0][1] = 220.0f;
        const float in[3] = {5.0f, -1.0f, 0.0f};
        const float out[3] = {-1.0f, -5.0f, 0.0f};
        BuildSweep(in, out);
    }
    // Empty keys mean that no sweep was built. The start position (three floats) and scale (two
    // floats) then fill each slot, so the copies lie exactly on top of one another; a sweep
    // ignores both arguments.
    if (m_keysA.empty()) {
        for (int k = 0; k < kTrail; ++k) {
            std::memcpy(m_posA[k], startPosition, sizeof m_posA[k]);
            std::memcpy(m_posB[k], startPosition, sizeof m_posB[k]);
            std::memcpy(m_scaleA[k], startScale, sizeof m_scaleA[k]);
            std::memcpy(m_scaleB[k], startScale, sizeof m_scaleB[k]);
        }
    }
    if (altSound) {
        PlaySounds({L"ef70z2"});
        PlaySounds({L"ef906", L"ef907"}, 0.9);
    } else {
        PlaySounds({L"ef720"});
    }
}

// The two kinds of texture reference are given back differently: the shared ones through
// ReleaseEffectTexture, the ones in m_loaded by Release.
CCutIn::~CCutIn()
{
    for (C2DPlane*& plane : m_planes) {
        delete plane;
        plane = nullptr;
    }
    ReleaseEffectTexture(m_picture1);
    ReleaseEffectTexture(m_picture2);
    for (D3DTexture* texture : m_loaded)
        texture->Release();
    m_loaded.clear();
}

// Takes two references to the same path: one loaded directly and kept in m_loaded until
// destruction, and the shared one that is returned for drawing. An empty name or a failed
// conversion gives null, which the drawing code skips.
D3DTexture* CCutIn::LoadPicture(const std::string& name)
{
    if (name.empty())
        return nullptr;
    wchar_t wide[514] = {};
    if (MultiByteToWideBuf(CP_THREAD_ACP, wide, name.c_str()) <= 0)
        return nullptr;
    // The name is only ever the pattern's argument.
    std::wstring path = CreateFileName(ReadFolderTable, kReadBitmap, wide);
    // A path that is still relative after the first folder lookup is looked up again under the
    // effect bitmap folder.
    if (PathIsRelativeW(path.c_str()))
        path = CreateFileName(ReadFolderTable, kReadEffectBitmap, wide);
    D3DTexture* loaded = nullptr;
    const UINT mips = D3D_TextureMipLevels;
    // The mip count is a global that other loads read too, so it is set to one level just for this
    // load and put back straight after, whether or not the load succeeded.
    D3D_TextureMipLevels = 1;
    const HRESULT hr = D3D_LoadTexture(&loaded, path.c_str(), 0, 0,
                                       static_cast<D3DFORMAT>(ChooseTextureFormat(path.c_str())), D3DPOOL_MANAGED);
    D3D_TextureMipLevels = mips;
    if (SUCCEEDED(hr) && loaded)
        m_loaded.push_back(loaded);
    else if (loaded)
        loaded->Release();
    D3DTexture* shared = nullptr;
    LoadEffectTexture(shared, path.c_str());
    return shared;
}

// Phase i runs from key i to key i + 1, and the last phase holds the final key, so the times,
// easings and keys must keep equal lengths. Distances are pixels in the viewport as it is at this
// call.
void CCutIn::BuildSweep(const float* directionIn, const float* directionOut)
{
    const D3DVIEWPORT9 vp = CurrentEffectCamera().viewport;
    const float w = static_cast<float>(vp.Width), h = static_cast<float>(vp.Height);
    const float diag = std::sqrt(w * w + h * h);
    float d1[3], d2[3];
    const float right[3] = {1.0f, 0.0f, 0.0f};
    NormalizeOrAxis(d1, directionIn, right);
    NormalizeOrAxis(d2, directionOut, right);
    // The last phase lasts ten trail intervals, long enough for the trail to catch up with the
    // head. The sum is 0.267 + 0.6 + 0.267 + 0.667, about 1.8 s.
    m_phaseTimes = {0.26666666666666666, 0.6, 0.26666666666666666, 10.0 * m_trailInterval};
    m_phaseEasings = {EaseSqrt, EaseLinear, EaseSquare, nullptr};
    auto along = [](const float* d, float k) { return std::array<float, 3>{k * d[0], k * d[1], k * d[2]}; };
    // Two diagonals from the centre puts the ends well outside the screen, while the middle phase
    // covers only the 80 pixels from -40 to 40. With y pointing down, an inward direction of (5,
    // -1) starts at the lower left.
    m_keysA = {along(d1, -2.0f * diag), along(d1, -40.0f), along(d1, 40.0f), along(d2, 2.0f * diag)};
    // The second picture runs through the same keys backwards, so the two cross near the centre.
    m_keysB.assign(m_keysA.rbegin(), m_keysA.rend());
    m_keysFade = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < kTrail; ++k) {
        std::memcpy(m_posA[k], m_keysA[0].data(), sizeof m_posA[k]);
        std::memcpy(m_posB[k], m_keysB[0].data(), sizeof m_posB[k]);
        m_scaleA[k][0] = m_scaleA[k][1] = m_scaleB[k][0] = m_scaleB[k][1] = 1.0f;
    }
    const float centre[3] = {static_cast<float>(vp.X) + w / 2.0f, static_cast<float>(vp.Y) + h / 2.0f, m_planeDepth};
    const float r = 0.6f * diag;
    const float theta = static_cast<float>(std::atan2(static_cast<double>(d1[1]), static_cast<double>(d1[0])));
    // The planes live for the three moving phases only, about 1.13 s, and are gone before the
    // holding phase ends.
    const double life = m_phaseTimes[0] + m_phaseTimes[1] + m_phaseTimes[2];
    for (int i = 0; i < 2; ++i) {
        // Frees the plane of an earlier call, so building the sweep again does not leak it.
        delete m_planes[i];
        BillboardParams p = Params(centre, r, r, i == 0 ? 0xC8FFFFFFu : 0x64FFFFFFu, theta + kPi / 2.0f);
        p.uv[2] = i == 0 ? 2.0f : 1.5f;
        auto* plane = new C2DPlane(&p, 5, life);
        plane->SetTexture(L"cutin");
        Fade(plane, i == 0 ? 0.25f : 0.5f, 0.75f);
        const float k = i == 0 ? 1.0f : 1.5f;
        const float scroll[4] = {0.0f, k, 0.0f, k};
        plane->m_tweens[kTweenUV].Set(TweenVelocityVec4, EaseSquare, scroll, 4);
        // The second plane starts 0.1 s into its life, so it runs ahead of the first.
        if (i == 1)
            plane->m_elapsed = 0.1;
        m_planes[i] = plane;
    }
    const float flat[3] = {centre[0], centre[1], 0.0f};
    BillboardParams p = Params(flat, r, r, 0x80FFFFFFu, theta + kPi);
    p.uv[0] = 0.1f;
    p.uv[1] = 0.6f;
    p.uv[2] = 0.4f;
    p.uv[3] = 1.4f;
    // The glare is handed to AdoptChild rather than kept in m_planes, so Update and Draw here do
    // not step or paint it.
    if (CBillboard* glare = AdoptChild(new C2DPlane(&p, 5, life), L"effect06"))
        Fade(glare, 0.25f, 0.75f);
}

bool CCutIn::Update(double dt)
{
    const double t = m_elapsed;
    double a = 0.0;
    // Finds the phase that holds t, with a as the phase's start time. At t = 1.0 the first two
    // phases have used 0.867 s, so u is 0.133 / 0.267 = 0.5 in the third. Positions follow the
    // eased value, the fade the plain u, here 0.5.
    for (std::size_t i = 0; i < m_phaseTimes.size(); ++i) {
        const double time = m_phaseTimes[i];
        // A null easing marks the holding phase, and its end is the one place where Update returns
        // false.
        if (!m_phaseEasings[i]) {
            if (t >= a + time)
                return false;
            std::memcpy(m_posA[0], m_keysA[i].data(), sizeof m_posA[0]);
            std::memcpy(m_posB[0], m_keysB[i].data(), sizeof m_posB[0]);
            m_fade = m_keysFade[i];
            break;
        }
        if (t < a + time && i + 1 < m_keysA.size()) {
            const double u = (t - a) / time;
            const float e = m_phaseEasings[i](u);
            for (int c = 0; c < 3; ++c) {
                m_posA[0][c] = m_keysA[i][c] + (m_keysA[i + 1][c] - m_keysA[i][c]) * e;
                m_posB[0][c] = m_keysB[i][c] + (m_keysB[i + 1][c] - m_keysB[i][c]) * e;
            }
            m_fade = m_keysFade[i] + (m_keysFade[i + 1] - m_keysFade[i]) * static_cast<float>(u);
            break;
        }
        a += time;
    }
    for (C2DPlane*& plane : m_planes) {
        if (!plane)
            continue;
        // These planes are stepped by hand, clock included. A finished one is deleted and its slot
        // nulled, which the loops in Draw and the destructor rely on.
        plane->m_elapsed += dt;
        if (plane->m_elapsed >= 0.0 && !plane->Update(dt)) {
            delete plane;
            plane = nullptr;
        }
    }
    const std::uint64_t shifts = Every(m_trailInterval, dt);
    // More than kTrail shifts would change nothing, since every slot then equals the head; the cap
    // keeps a long frame cheap.
    for (std::uint64_t s = 0; s < shifts && s < static_cast<std::uint64_t>(kTrail); ++s) {
        // Copies from the tail end forwards, so each slot is read before it is overwritten. Going
        // upwards would spread slot 0 over the whole trail.
        for (int k = kTrail - 2; k >= 0; --k) {
            std::memcpy(m_posA[k + 1], m_posA[k], sizeof m_posA[k]);
            std::memcpy(m_posB[k + 1], m_posB[k], sizeof m_posB[k]);
            std::memcpy(m_scaleA[k + 1], m_scaleA[k], sizeof m_scaleA[k]);
            std::memcpy(m_scaleB[k + 1], m_scaleB[k], sizeof m_scaleB[k]);
        }
    }
    return true;
}

void CCutIn::DrawPicture(D3DTexture* picture, const float* position, const float* scale, int which, int k) const
{
    // The image height is a divisor below, and a source without height has nothing to draw.
    if (!picture || picture->image_height == 0 || picture->source_height == 0)
        return;
    const D3DVIEWPORT9 vp = CurrentEffectCamera().viewport;
    const float sx = scale[0] * m_pictureScale[which][0] * m_screenScale;
    const float sy = scale[1] * m_pictureScale[which][1] * m_screenScale;
    const float aspect = static_cast<float>(picture->image_width) / static_cast<float>(picture->image_height);
    // The height is fixed at 1024 units times the scale, whatever the file's size, and the width
    // follows the image's aspect: a 1024 by 512 image at scale 1 covers 2048 by 1024 pixels.
    const float hh = kHalfPicture * sy, hw = kHalfPicture * sx * aspect;
    // The position is added in plain pixels, but the picture offset grows with the scale: 40 at
    // scale 1.2 moves the picture 48 pixels when the screen scale is 1.
    const float cx = position[0] + sx * m_pictureOffset[which][0] + static_cast<float>(vp.Width) / 2.0f +
                     static_cast<float>(vp.X);
    const float cy = position[1] + sy * m_pictureOffset[which][1] + static_cast<float>(vp.Height) / 2.0f +
                     static_cast<float>(vp.Y);
    const D3DRectF destination{cx - hw, cy - hh, cx + hw, cy + hh};
    const float w = static_cast<float>(picture->source_width), h = static_cast<float>(picture->source_height);
    // Mirroring swaps the left and right source edges; the destination and the offset stay as they
    // are.
    const D3DRectF source = m_mirrored ? D3DRectF{w, 0.0f, 0.0f, h} : D3DRectF{0.0f, 0.0f, w, h};
    // The head has weight 1, while copy 1 gets 0.9 * 0.4 = 0.36 and copy 9 gets 0.1 * 0.4 = 0.04.
    // Full strength lasts until m_fade reaches 0.5, then falls in a line to 0 at 1, so a fade of
    // 0.75 halves it.
    const double intensity = static_cast<double>(kTrail - k) / kTrail;
    const double fading = m_fade < 0.5f ? 1.0 : 2.0 - 2.0 * m_fade;
    const double alpha = intensity * fading * m_opacity * (k != 0 ? 0.4 : 1.0);
    const std::uint32_t a = alpha_byte(alpha);
    D3DTexture::DrawRectF(picture, destination, &source, a << 24 | 0xFFFFFFu, 0.0f);
    // A second, additive pass over the same rectangle brightens the picture as it leaves. It uses
    // the same alpha, so it dies out with the picture even though its grey keeps rising.
    if (m_fade > 0.0f) {
        TextureStageStateGuard flash(D3DTSS_COLOROP, D3DTOP_MODULATE4X);
        RenderStateGuard add(D3DRS_DESTBLEND, D3DBLEND_ONE);
        const std::uint32_t grey = alpha_byte(m_fade);
        D3DTexture::DrawRectF(picture, destination, &source, a << 24 | grey * 0x010101u, 0.0f);
    }
}

bool CCutIn::Draw()
{
    // The first picture is required: without it neither the planes nor a second picture are drawn.
    if (m_opacity == 0.0f || !m_picture1)
        return true;
    const EffectViewCamera camera = CurrentEffectCamera();
    const float target[3] = {camera.at.x, camera.at.y, m_planeDepth};
    const effect_math::Vec4 clip =
        effect_math::Transform(target, effect_math::Multiply(camera.view, camera.projection));
    // A point at or behind the camera has no usable ratio and takes depth 0; the clamp keeps the
    // rest inside the range of the depth buffer.
    const float ratio = clip.w > 0.0f ? clip.z / clip.w : 0.0f;
    const float depth = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.0f;
    const float saved = D3D_ScreenDepth;
    // Global state for screen-space drawing, so it must be restored on the way out.
    D3D_ScreenDepth = depth;
    for (C2DPlane* plane : m_planes)
        if (plane)
            plane->m_current.position[2] = plane->m_params.position[2] = depth;
    {
        TextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE);
        RenderStateGuard source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RenderStateGuard target_blend(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        RenderStateGuard depth_test(D3DRS_ZENABLE, FALSE);
        RenderStateGuard depth_write(D3DRS_ZWRITEENABLE, FALSE);
        for (C2DPlane* plane : m_planes) {
            if (!plane)
                continue;
            // The planes' texture coordinates go past 1 and scroll, so the texture has to repeat.
            SamplerStateGuard wrap_u(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            SamplerStateGuard wrap_v(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
            // Additive for the planes only: the guard ends with each pass of the loop, and the
            // pictures get the normal blend back.
            RenderStateGuard add(D3DRS_DESTBLEND, D3DBLEND_ONE);
            plane->Draw();
        }
        // Oldest first, so the head ends up on top; within each step the first picture covers the
        // second.
        for (int k = kTrail - 1; k >= 0; --k) {
            if (m_picture2)
                DrawPicture(m_picture2, m_posB[k], m_scaleB[k], 1, k);
            DrawPicture(m_picture1, m_posA[k], m_scaleA[k], 0, k);
        }
    }
    D3D_ScreenDepth = saved;
    return true;
}

} // namespace efEffect

efEffect::CCutIn* CreateCutIn(std::int32_t picture, std::int32_t letter, float scale, std::int32_t side,
                              bool altSound)
{
    // The flag has to be up before the constructor runs, since the effect and its child are built
    // there.
    g_effectMask2Spawn = true;
    const float position[3] = {0.0f, 0.0f, 0.0f};
    const float scales[2] = {scale, scale};
    auto* cut = new efEffect::CCutIn(picture, letter, 0, 1.0f, position, scales, side < 0, altSound);
    // Cleared rather than restored, as the spawner's other callers expect.
    g_effectMask2Spawn = false;
    return cut;
}
