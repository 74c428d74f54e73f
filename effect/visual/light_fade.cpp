// Effect lights, screen fades and field fades.
#include "effect/visual/light_fade.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_host_link.h"
#include "graphics/d3d_app.h"

#include <algorithm>
#include <cfloat>

// CreateEffectLight adds to this list and the CLight destructor removes from it; a light built
// directly with new is not in it and never reaches the device.
std::list<efEffect::CLight*> g_effectLights;

namespace efEffect {

namespace {

// Compares addresses only and never reads through the pointer, so it can be asked about a light
// that has already been deleted.
bool is_live(const CLight* light)
{
    return std::find(g_effectLights.begin(), g_effectLights.end(), light) != g_effectLights.end();
}

// Direct3D divides the light by Attenuation0 + Attenuation1 * d + Attenuation2 * d * d, so huge
// factors with a range of 0 leave the light dark while it keeps its device index.
void no_attenuation(D3DLIGHT9& light)
{
    light.Range = 0.0f;
    light.Attenuation0 = light.Attenuation1 = light.Attenuation2 = FLT_MAX;
}

DWORD max_active_lights(IDirect3DDevice9* device)
{
    if (const D3DApplication* app = D3D_GetApplication())
        return app->caps.MaxActiveLights;
    // Without an application object the device itself is asked; if that fails the limit is 0 and
    // ApplyEffectLights finds no index to hand out.
    D3DCAPS9 caps{};
    return SUCCEEDED(device->GetDeviceCaps(&caps)) ? caps.MaxActiveLights : 0;
}

} // namespace

CLight::CLight(const float* position, const float* colour, float rangeFactor, double fadeIn)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_rangeFactor(rangeFactor), m_fadeIn(fadeIn)
{
    m_light.Type = D3DLIGHT_POINT;
    m_light.Falloff = 1.0f;
    // The light starts dark, so nothing shows if it is handed to the device before its first
    // Update.
    m_light.Attenuation0 = m_light.Attenuation1 = m_light.Attenuation2 = FLT_MAX;
    m_light.Position = {position[0], position[1], position[2]};
    const D3DCOLORVALUE c{colour[0], colour[1], colour[2], colour[3]};
    m_light.Diffuse = m_light.Specular = m_light.Ambient = c;
    // Hosts hand lights to the device in their begin from now on.
    SetEffectLightApplier(ApplyEffectLights);
}

CLight::~CLight()
{
    // Leaving the list is what makes is_live turn false, which stops a CAutoLight from writing to
    // a deleted light.
    g_effectLights.remove(this);
    DisableEffectLight(m_deviceIndex);
}

// A non-zero m_fadeOut selects the falling branch, otherwise the level climbs with m_fadeIn and
// stays clamped at 1, which is the hold. The light does not end by itself while holding: it waits
// for CAutoLight to set m_fadeOut, m_fadingOut and m_elapsed together, and then ends once
// m_elapsed passes m_fadeOut.
bool CLight::Update(double)
{
    const double e = m_elapsed;
    m_level = 0.0f;
    if (m_fadeOut != 0) {
        if (e > m_fadeOut) {
            if (m_fadingOut)
                return false;
        } else {
            m_level = static_cast<float>(1.0 - std::min(1.0, e / m_fadeOut));
        }
    } else {
        if (m_fadeIn == 0)
            return true;
        m_level = static_cast<float>(std::min(1.0, e / m_fadeIn));
    }
    const float s = m_ease(static_cast<double>(m_level)) * m_rangeFactor;
    if (s != 0.0f) {
        // The reach grows with s and the linear falloff weakens with its square: s = 1 gives a
        // range of about 9.87 and Attenuation1 of 6.28, s = 2 gives 19.74 and 1.57. The branch on
        // zero also keeps s * s from dividing by 0.
        m_light.Attenuation0 = 1.0f;
        m_light.Range = s * 9.869605f;
        m_light.Attenuation1 = 6.2831855f / (s * s);
        m_light.Attenuation2 = m_light.Attenuation1 * m_attenuationRatio;
    } else {
        no_attenuation(m_light);
    }
    return true;
}

CAutoLight::CAutoLight(double switchTime, double fadeOut)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_switchTime(switchTime), m_fadeOut(fadeOut)
{
}

bool CAutoLight::Update(double)
{
    if (m_switchTime > m_elapsed)
        return true;
    if (m_light && is_live(m_light)) {
        m_light->m_fadeOut = m_fadeOut;
        // Inverts the falling formula of CLight::Update: at level 0.75 with a fade-out of 2 s the
        // clock is set to 0.5 s, and 1 - 0.5 / 2 is 0.75 again, so a light switched before its
        // full level does not jump.
        m_light->m_fadingOut = true;
        // The fade-out starts from the brightness the light reached.
        m_light->m_elapsed = (1.0 - static_cast<double>(m_light->m_level)) * m_fadeOut;
    }
    return false;
}

CScreenFade::CScreenFade(std::uint32_t colour, double duration, float rise, float fallStart)
    : CFrameEffect(8), m_duration(duration), m_colour(colour), m_baseAlpha(static_cast<std::int32_t>(colour >> 24))
{
    m_envelope.Set(TweenEnvelope, EaseLinear, &rise, 1, &fallStart, 1);
}

bool CScreenFade::Update(double) { return m_duration > m_elapsed; }

// The alpha is clamped to 0..255 before it is shifted, so an envelope above 1 cannot spill into
// other channels. In mode 6, 0x80FF8040 at a factor of 0.5 gets alpha 64 and channels 64, 32 and
// 16, giving 0x40402010.
std::uint32_t CScreenFade::CurrentColor() const
{
    float factor = 1.0f;
    const float one = 1.0f;
    InvokeTween(&factor, &one, m_elapsed, m_duration, m_envelope);
    const float scaled = static_cast<float>(m_baseAlpha) * factor;
    const std::uint32_t alpha = scaled > 0.0f ? static_cast<std::uint32_t>(std::min(scaled, 255.0f)) : 0u;
    std::uint32_t colour = (m_colour & 0x00FFFFFFu) | alpha << 24;
    if (m_blendMode == 6) {
        const std::uint32_t r = ((colour >> 16) & 0xFF) * alpha / 255, g = ((colour >> 8) & 0xFF) * alpha / 255,
                            b = (colour & 0xFF) * alpha / 255;
        colour = alpha << 24 | r << 16 | g << 8 | b;
    }
    return colour;
}

bool CScreenFade::Draw()
{
    TextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE);
    RenderStateGuard source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderStateGuard destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RenderStateGuard depth(D3DRS_ZENABLE, FALSE);
    RenderStateGuard depth_write(D3DRS_ZWRITEENABLE, FALSE);
    if (IDirect3DDevice9* device = EffectDevice()) {
        // Mode 5 adds the colour, weighted by its alpha, to the screen. Mode 6 multiplies the
        // screen by the colour, and alpha has no part in that product, which is why CurrentColor
        // puts it into the channels.
        if (m_blendMode == 5) {
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        } else if (m_blendMode == 6) {
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        }
    }
    D3D_ColorFill(nullptr, CurrentColor());
    return true;
}

CFieldFade::CFieldFade(double duration, float target, double delay)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_delay(delay), m_targetLevel(target)
{
}

bool CFieldFade::Update(double)
{
    const double e = m_elapsed;
    if (e < m_delay)
        return true;
    // Must come before the division below. With a delay of 1 s and a duration of 2 s the fade is
    // still alive at 2.5 s (0.75) and ends at 3 s.
    if (m_duration == 0)
        return false;
    return static_cast<float>(std::min(1.0, (e - m_delay) / m_duration)) < 1.0f;
}

} // namespace efEffect

using namespace efEffect;

CAutoLight* CreateEffectLight(const float* position, const float* colour, float rangeFactor, double fadeIn,
                              double hold, double fadeOut)
{
    auto* automatic = new CAutoLight(fadeIn + hold, fadeOut);
    auto* light = new CLight(position, colour, rangeFactor, fadeIn);
    g_effectLights.push_back(light);
    automatic->m_light = light;
    return automatic;
}

void ApplyEffectLights()
{
    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return;
    for (CLight* light : g_effectLights) {
        if (light->m_deviceIndex >= 0) {
            // The light is sent again on every call because Update keeps changing its range and
            // attenuation. If the device refuses it, the index is dropped and the next call looks
            // for a new one.
            const auto index = static_cast<DWORD>(light->m_deviceIndex);
            if (FAILED(device->SetLight(index, &light->m_light)) || FAILED(device->LightEnable(index, TRUE)))
                light->m_deviceIndex = -1;
            continue;
        }
        // Index 0 is the scene's own light.
        const DWORD limit = max_active_lights(device);
        for (DWORD index = 1; index < limit; ++index) {
            BOOL enabled = FALSE;
            // GetLightEnable answers D3DERR_INVALIDCALL for an index that was never set, so that
            // counts as free, as does a light that is switched off. Only the first free index is
            // tried; a light that gets none keeps -1 and tries again on the next call.
            const HRESULT hr = device->GetLightEnable(index, &enabled);
            if (!(hr == D3DERR_INVALIDCALL || (SUCCEEDED(hr) && !enabled)))
                continue;
            if (SUCCEEDED(device->SetLight(index, &light->m_light)) && SUCCEEDED(device->LightEnable(index, TRUE)))
                light->m_deviceIndex = static_cast<std::int32_t>(index);
            break;
        }
    }
}

CScreenFade* CreateScreenFade(std::uint32_t colour, double duration, double rise, double fallStart)
{
    return new CScreenFade(colour, duration, static_cast<float>(rise), static_cast<float>(fallStart));
}

CFieldFade* CreateFieldFade(double duration, float target, double delay)
{
    if (duration == 0 && delay == 0)
        return nullptr;
    return new CFieldFade(duration, target, delay);
}
