// Field material drawing: the subset draw routines and the field effect's techniques.
#include "graphics/field/field_material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/effect.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_state.h"
#include "graphics/field/material_extend.h"
#include "graphics/field/shadow_map.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

namespace {

// Draws one material subset of a field mesh for the pass named in the shared state's pass_flags,
// through the shadow map's effect, the field effect or the fixed texture stages. DrawFieldMaterial
// is the centre: it applies the material's fog, lighting, scrolling and turning, picks a
// technique, lets DrawWithMaterialStates issue the draw calls, and then undoes its changes.
// DrawFieldTrans wraps it for fading walls, whose fade UpdateFieldTrans steps by testing a ray
// from the camera's eye towards its target. A walk's record of device states is kept across draws
// as long as it matches the device, so it is wiped wherever an effect may change them.
const char* const kTechniques[8] = {"DefaultMap", "DefaultMap2", "NormalMap",    "ParallaxMap",
                                    "ReflectMap", "WaterMap",    "UnderMap",     "WaterUnderMap"};

// SetFieldEffectParams sets these by the same strings, except mP, which PrepareTargets sets. A
// name changed here has to change in those calls too.
const char* const kFieldParameters[] = {"mP",         "mWV",        "vEyePos",       "AmbientColor", "LightObj",
                                        "Material",   "LightSpecular", "Power",      "vFog",         "DecaleTex",
                                        "mTex0",      "mTex1",      "NormalMap",     "WaterWave",    "ReflectMap",
                                        "Aspect",     "ReflectEnable", "CubeMap",    "CubeEnable",   "UnderMap",
                                        "UnderWave",  "HeightScale"};
const char* const kShadowParameters[] = {"mP",       "mLVP", "mWVP",     "mWV",  "mTex0",       "SceneTex",
                                         "ShadowTex", "TexSize", "Bias", "LightAmbient"};

// The number last passed to SetFieldTechnique with a known name. SetFieldEffectParams reads it to
// decide whether the normal-map parameters apply, so the technique has to be chosen before the
// parameters are set.
int g_technique = 2;

// The field effect's D3DX object (a material draw holds the field state and passes its effect
// along).
ID3DXEffect* FieldEffect(const D3DEffect* effect)
{
    // Null both for a missing wrapper and for a wrapper without a D3DX object, so callers need one
    // test.
    return effect != nullptr ? effect->effect.get() : nullptr;
}

// True when it ended the effect (its end puts back the states it found at its beginning).
bool EndFieldEffectIfCurrent(D3DEffect* effect)
{
    // Does nothing unless this very effect is in use, so it can be called at the end of a draw
    // whichever branch ran. The pass has to end before the effect does.
    if (effect != nullptr && D3D_EffectInUse() == effect) {
        effect->effect->EndPass();
        effect->End();
        return true;
    }
    return false;
}

IDirect3DBaseTexture9* Base(D3DTexture* texture)
{
    return texture != nullptr ? texture->texture.get() : nullptr;
}

// Copies the device's fixed-function state (transforms, lights, material, fog, texture matrices)
// into the effect. It reads the device, so the caller must have set all of these before; it runs
// inside a begun pass and therefore ends with CommitChanges.
void SetFieldEffectParams(IDirect3DDevice9Ex* device, ID3DXEffect* fx, D3DTexture* decal, D3DTexture* normal,
                          D3DTexture* reflect, D3DTexture* cube, D3DTexture* under, float wave, float under_wave,
                          float height)
{
    if (fx == nullptr)
        return;
    D3DXMATRIX world, view;
    device->GetTransform(D3DTS_WORLD, &world);
    device->GetTransform(D3DTS_VIEW, &view);
    const D3DXMATRIX wv = world * view;
    fx->SetMatrix("mWV", &wv);
    D3DXMATRIX inverse;
    // The camera sits at the origin of view space; taken back through the inverse of world times
    // view it lands in model space. With an identity view and a world matrix that moves by x = 10,
    // the eye becomes (-10, 0, 0). A matrix without an inverse leaves it at the origin.
    D3DXVECTOR4 eye(0, 0, 0, 1);
    if (D3DXMatrixInverse(&inverse, nullptr, &wv) != nullptr)
        D3DXVec4Transform(&eye, &eye, &inverse);
    fx->SetVector("vEyePos", &eye);
    DWORD lighting = FALSE, ambient = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    // The ambient state is a packed colour: 0x00FF8000 becomes (1, 0.502, 0, 0). With lighting off
    // the ambient part is zero.
    const D3DXVECTOR4 ambient_colour =
        lighting ? D3DXVECTOR4(((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                               (ambient & 0xFF) / 255.0f, 0.0f)
                 : D3DXVECTOR4(0, 0, 0, 0);
    fx->SetVector("AmbientColor", &ambient_colour);
    D3DXMATRIX world_inverse;
    // Takes the lights into model space, where the eye is too. Without an inverse they stay in
    // world space.
    if (D3DXMatrixInverse(&world_inverse, nullptr, &world) == nullptr)
        D3DXMatrixIdentity(&world_inverse);
    D3DLIGHT9 lights[8];
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    for (DWORD i = 0; i < 8; ++i) {
        D3DLIGHT9& l = lights[i];
        std::memset(&l, 0, sizeof l);
        BOOL on = FALSE;
        // The whole array goes to the effect as raw bytes, so an unused slot must be filled as
        // well. It gets a type that matches none of the three kinds handled below, and a constant
        // attenuation of 1 that keeps the attenuation polynomial from being zero.
        if (i >= caps.MaxActiveLights || FAILED(device->GetLightEnable(i, &on)) || !on ||
            FAILED(device->GetLight(i, &l))) {
            std::memset(&l, 0, sizeof l);
            l.Type = static_cast<D3DLIGHTTYPE>(0x7FFFFFFF);
            l.Attenuation0 = 1.0f;
            continue;
        }
        D3DXVECTOR3 direction(l.Direction.x, l.Direction.y, l.Direction.z), position(l.Position.x, l.Position.y,
                                                                                      l.Position.z);
        D3DXVec3TransformNormal(&direction, &direction, &world_inverse);
        // Scaling in the world matrix changes the length of a transformed direction, so it is
        // brought back to 1.
        D3DXVec3Normalize(&direction, &direction);
        D3DXVec3TransformCoord(&position, &position, &world_inverse);
        l.Direction = {direction.x, direction.y, direction.z};
        l.Position = {position.x, position.y, position.z};
        // With lighting off an active light counts as plain white without specular or ambient.
        if (!lighting) {
            l.Diffuse = {1, 1, 1, 1};
            l.Specular = {0, 0, 0, 0};
            l.Ambient = {0, 0, 0, 0};
        }
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            l.Position = {0, 0, 0};
            l.Range = l.Falloff = 0.0f;
            l.Attenuation0 = 1.0f;
            l.Attenuation1 = l.Attenuation2 = 0.0f;
            // Direct3D uses Theta and Phi for spot lights only, so in a directional light they are
            // free to carry the lighting switch: 1 and 0 with lighting, 0 and 1 without.
            l.Theta = lighting ? 1.0f : 0.0f;
            l.Phi = lighting ? 0.0f : 1.0f;
        } else if (l.Type == D3DLIGHT_POINT) {
            l.Direction = {0, 0, 0};
            l.Range = 1.0f;
            l.Falloff = l.Theta = l.Phi = 0.0f;
        } else if (l.Type == D3DLIGHT_SPOT) {
            l.Attenuation0 = 1.0f;
            l.Attenuation1 = l.Attenuation2 = 0.0f;
        }
    }
    fx->SetValue("LightObj", lights, sizeof lights);
    D3DMATERIAL9 material{};
    device->GetMaterial(&material);
    fx->SetValue("Material", &material, sizeof material);
    const D3DXVECTOR4 specular = lighting ? D3DXVECTOR4(material.Specular.r, material.Specular.g, material.Specular.b,
                                                        material.Specular.a)
                                          : D3DXVECTOR4(0, 0, 0, 0);
    fx->SetVector("LightSpecular", &specular);
    fx->SetFloat("Power", material.Power);
    DWORD fog = FALSE, start_bits = 0, end_bits = 0;
    device->GetRenderState(D3DRS_FOGENABLE, &fog);
    D3DXVECTOR4 fog_vector(0, 0, 0, 0);
    if (fog && SUCCEEDED(device->GetRenderState(D3DRS_FOGSTART, &start_bits)) &&
        SUCCEEDED(device->GetRenderState(D3DRS_FOGEND, &end_bits))) {
        float start = 0.0f, end = 0.0f;
        // Direct3D keeps the fog distances as float bits in a DWORD, so they are copied bit by bit
        // and not converted.
        std::memcpy(&start, &start_bits, sizeof start);
        std::memcpy(&end, &end_bits, sizeof end);
        // Linear fog as x + y * distance: start 100 and end 500 give (1.25, -0.0025), which is 1
        // at distance 100 and 0 at 500. Equal distances would divide by zero and leave the vector
        // at zero, as fog that is off does.
        if (end != start)
            fog_vector = {end / (end - start), -1.0f / (end - start), 0, 0};
    }
    fx->SetVector("vFog", &fog_vector);
    fx->SetTexture("DecaleTex", Base(decal));
    for (DWORD stage = 0; stage < 2; ++stage) {
        D3DXMATRIX tex;
        DWORD flags = D3DTTFF_DISABLE;
        device->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
        // The matrix of a stage counts only while its transform is switched on; a matrix left over
        // from an earlier scrolling material is replaced by the identity.
        if (flags == D3DTTFF_DISABLE ||
            FAILED(device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &tex)))
            D3DXMatrixIdentity(&tex);
        fx->SetMatrix(stage == 0 ? "mTex0" : "mTex1", &tex);
    }
    // Techniques 0 and 1 stop here; the arguments for normal, reflection, cube, under-water and
    // height are ignored for them.
    if (g_technique >= 2) {
        if (normal != nullptr)
            fx->SetTexture("NormalMap", Base(normal));
        if (reflect != nullptr || cube != nullptr)
            fx->SetFloat("WaterWave", wave);
        if (reflect != nullptr) {
            fx->SetTexture("ReflectMap", Base(reflect));
            // The aspect of the reflection image, guarded against an empty target.
            const float aspect = reflect->tex_width != 0
                                     ? static_cast<float>(reflect->tex_height) / static_cast<float>(reflect->tex_width)
                                     : 1.0f;
            fx->SetFloat("Aspect", aspect);
        }
        // Set for a null texture too, since the effect keeps the value of the material drawn
        // before. The same holds for CubeEnable.
        fx->SetBool("ReflectEnable", reflect != nullptr);
        if (cube != nullptr)
            fx->SetTexture("CubeMap", Base(cube));
        fx->SetBool("CubeEnable", cube != nullptr);
        if (under != nullptr) {
            fx->SetTexture("UnderMap", Base(under));
            fx->SetFloat("UnderWave", under_wave);
        }
        fx->SetFloat("HeightScale", height);
    }
    // The pass has already begun, and changed parameters reach the device within a begun pass only
    // through this call.
    fx->CommitChanges();
}

void SetStageTexture(IDirect3DDevice9Ex* device, DWORD stage, D3DTexture* texture)
{
    // A null texture clears the stage; an error is logged and the draw goes on.
    const HRESULT hr = device->SetTexture(stage, Base(texture));
    if (FAILED(hr))
        debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
}

void DrawOnce(D3DMesh* container, const FieldSubset& subset)
{
    if (container->MeshData.pMesh == nullptr)
        return;
    D3D_CountMeshDraw();
    // The subset's material number doubles as the mesh's attribute number.
    container->MeshData.pMesh->DrawSubset(static_cast<DWORD>(subset.material));
}

// Draws with the material's depth and culling options. Each state it changes is read first, to
// be put back; it is set only where the device holds another value, and put back only where it
// was changed (a translucent material without depth writes meets them off in its own pass).
// With `record` (a far-to-near walk's), the cull mode and depth writes it knows are taken from it
// instead of read, and what is read of them goes into it: each is put back as found, so the
// record holds after the draw.
void DrawWithMaterialStates(IDirect3DDevice9Ex* device, D3DMesh* container, const FieldSubset& subset, bool reversed,
                            bool mirrored, FieldHeldStates* record)
{
    const SFieldMaterialExtend* m = subset.extension.get();
    const int z_enable = m != nullptr ? m->zEnable : MATERIAL_UNSET;
    const int z_write = m != nullptr ? m->zWrite : MATERIAL_UNSET;
    const int cull = m != nullptr ? m->cullMode : MATERIAL_UNSET;
    // 1 when the winding of the faces is turned round. A reflection pass and a mirrored model each
    // turn it, and both together cancel out.
    const DWORD r = (reversed ? 1u : 0u) ^ (mirrored ? 1u : 0u);
    // A state as it was found and as the device holds it now (a state that cannot be read is
    // always set).
    struct Held {
        D3DRENDERSTATETYPE state;
        DWORD found = 0, now = 0;
        bool known = false;
    };
    auto read = [&](Held& held) {
        held.known = SUCCEEDED(device->GetRenderState(held.state, &held.found));
        held.now = held.found;
    };
    // Without a walk's record, one of its own that nothing reads again.
    FieldHeldStates own;
    FieldHeldStates& kept = record != nullptr ? *record : own;
    // A state the record may know: taken from it, else read into it.
    auto read_kept = [&](Held& held, bool& known, DWORD& value) {
        if (known) {
            held.found = held.now = value;
            held.known = true;
            return;
        }
        read(held);
        // A state that could not be read stays unknown in the record, so the next draw tries
        // again.
        known = held.known;
        value = held.found;
    };
    auto set = [&](Held& held, DWORD value) {
        if (!held.known || held.now != value) {
            device->SetRenderState(held.state, value);
            held.now = value;
        }
    };
    auto put_back = [&](Held& held) { set(held, held.found); };
    Held z{D3DRS_ZENABLE}, write{D3DRS_ZWRITEENABLE}, src{D3DRS_SRCBLEND}, dest{D3DRS_DESTBLEND}, cull_mode{D3DRS_CULLMODE};
    if (z_enable != MATERIAL_UNSET) {
        read(z);
        set(z, static_cast<DWORD>(z_enable));
    }
    if (z_write != MATERIAL_UNSET) {
        read_kept(write, kept.zWriteKnown, kept.zWrite);
        set(write, z_write != 0);
        // Value 2 writes depth alone: source times zero plus destination times one leaves the
        // colours as they are.
        if (z_write == 2) {
            read(src);
            read(dest);
            set(src, D3DBLEND_ZERO);
            set(dest, D3DBLEND_ONE);
        }
    }
    // Draws both sides one after the other, r choosing the cull modes. With r = 0 and back_first
    // it culls clockwise faces (2), which leaves the back faces, then counter-clockwise ones (3),
    // which leaves the front; with r = 1 the two modes swap.
    auto two_sided = [&](bool back_first) {
        set(cull_mode, back_first ? r + 2 : 3 - r);
        DrawOnce(container, subset);
        set(cull_mode, back_first ? 3 - r : r + 2);
        DrawOnce(container, subset);
    };
    if (cull == MATERIAL_UNSET) {
        // Left out when depth writes are 2, because that draw already leaves the colours alone.
        if (subset.blend == FIELD_BLEND_COPYA && z_write != 2) {
            // The depth alone first, then the colour over it.
            Held colour_src{D3DRS_SRCBLEND}, colour_dest{D3DRS_DESTBLEND};
            read(colour_src);
            read(colour_dest);
            set(colour_src, D3DBLEND_ZERO);
            set(colour_dest, D3DBLEND_ONE);
            DrawOnce(container, subset);
            put_back(colour_src);
            put_back(colour_dest);
            DrawOnce(container, subset);
        } else if (subset.blend >= FIELD_BLEND_ALPHA0 && subset.blend <= FIELD_BLEND_ALPHA3) {
            // For these blends the far side of a closed shape has to be in the picture before the
            // near side is blended over it.
            read_kept(cull_mode, kept.cullKnown, kept.cull);
            two_sided(true);
            put_back(cull_mode);
        } else {
            DrawOnce(container, subset);
        }
    } else {
        read_kept(cull_mode, kept.cullKnown, kept.cull);
        // 12 and 13 lie outside Direct3D's own cull modes and ask for both sides: 12 with the back
        // faces first, 13 with the front faces first.
        if (cull == 12) {
            two_sided(true);
        } else if (cull == 13) {
            two_sided(false);
        } else {
            DWORD c = static_cast<DWORD>(cull);
            // On a mirrored model 2 and 3 trade places (5 - 2 = 3, 5 - 3 = 2), while 1, no
            // culling, stays as it is.
            if (mirrored && (c == 2 || c == 3))
                c = 5 - c;
            set(cull_mode, c);
            DrawOnce(container, subset);
        }
        put_back(cull_mode);
    }
    if (z_enable != MATERIAL_UNSET)
        put_back(z);
    if (z_write != MATERIAL_UNSET) {
        put_back(write);
        if (z_write == 2) {
            put_back(src);
            put_back(dest);
        }
    }
}

// The fixed texture stages of a colour draw: the "@multi" layer on stage 1, a texture layered on
// itself for two scroll stages, else the texture alone.
void DrawFixedStages(IDirect3DDevice9Ex* device, D3DMesh* container, const FieldSubset& subset, D3DTexture* texture,
                     D3DTexture* second, int scrolls, bool reversed, bool mirrored, FieldHeldStates* held)
{
    // Needs both the switch and a loaded second texture; without either the subset falls to the
    // scroll cases below.
    if (second != nullptr && (subset.flags & MATERIAL_MULTI)) {
        device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SetStageTexture(device, 0, texture);
        SetStageTexture(device, 1, second);
        DrawWithMaterialStates(device, container, subset, reversed, mirrored, held);
        // Stage 1 is switched off and emptied again, or the next draw with a single texture would
        // be multiplied by this layer.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTexture(1, nullptr);
    } else if (scrolls < 2) {
        SetStageTexture(device, 0, texture);
        DrawWithMaterialStates(device, container, subset, reversed, mirrored, held);
    } else {
        // Both layers read coordinate set 0, each moved by its own stage matrix from
        // BuildScrollMatrix. Stage 1 gets its usual set 1 back after the draw.
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        // Multiplying two layers darkens the alpha, which the doubling makes up for: with texture
        // and current colour as arguments, two layers of alpha 0.5 over an opaque diffuse come to
        // 1 instead of 0.25.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        SetStageTexture(device, 0, texture);
        SetStageTexture(device, 1, texture);
        DrawWithMaterialStates(device, container, subset, reversed, mirrored, held);
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Put back to a fixed value, not to one read before: the code counts on stage 0 alpha
        // being plain modulate between draws.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTexture(1, nullptr);
    }
}

D3DTexture* ContainerTexture(const std::vector<D3DTexture*>& textures, int material)
{
    // A material number that is negative or past the end gives null, so a container with a short
    // or empty list draws untextured.
    return material >= 0 && static_cast<std::size_t>(material) < textures.size()
               ? textures[static_cast<std::size_t>(material)]
               : nullptr;
}

// The subset's normal map for a colour draw: loaded once (with the field's texture reduction) while
// bumps are on, the subset asks for one and the field effect exists; otherwise the picture is
// dropped. A picture that cannot be loaded clears the subset's "@normalmap" switch, so it is
// tried (and reported) once.
D3DTexture* NormalMapFor(FieldSubset* subset, SFieldMaterialExtend* m, const D3DEffect* effect)
{
    if (field_options().BumpEnable == 0 || (subset->flags & MATERIAL_NORMALMAP) == 0 ||
        FieldEffect(effect) == nullptr) {
        // Most materials have none to drop.
        if (m->normalTexture != nullptr)
            m->ReleaseNormalTexture();
        return nullptr;
    }
    if (m->normalTexture == nullptr) {
        HRESULT hr = E_FAIL;
        if (!m->normalMapPath.empty()) {
            const int reduce = std::clamp(field_options().FieldReduce, 0, 4);
            // A reduction of 3 gives a divisor of 8, and the clamp keeps it between 1 and 16. The
            // divisor is global, so it goes back to 1 right after the load, before a failure is
            // handled.
            D3D_SetTextureDivisor(std::max(1u, 1u << reduce));
            hr = D3D_LoadTexture(&m->normalTexture, m->normalMapPath.c_str(), 0, 0, D3DFMT_UNKNOWN,
                                 D3DPOOL_MANAGED);
            D3D_SetTextureDivisor(1);
        }
        if (FAILED(hr) || m->normalTexture == nullptr) {
            m->ReleaseNormalTexture();
            subset->flags &= ~MATERIAL_NORMALMAP;
            debug_printf("field: a material's normal map cannot be loaded (%s); it is drawn without one",
                         m->normalMapPath.empty() ? "no picture named" : GetHResultText(FAILED(hr) ? hr : E_FAIL));
        }
    }
    return m->normalTexture;
}

// "@normal_light": every vertex of the subset faces light 0, rewritten only when the light turns.
void FaceLightZero(IDirect3DDevice9Ex* device, D3DMesh* container, FieldSubset* subset, SFieldMaterialExtend* m)
{
    BOOL on = FALSE;
    D3DLIGHT9 light{};
    if (FAILED(device->GetLightEnable(0, &on)) || !on || FAILED(device->GetLight(0, &light)))
        return;
    // A light's direction points away from it, so the normals that face it take the opposite.
    const D3DXVECTOR3 d(-light.Direction.x, -light.Direction.y, -light.Direction.z);
    // An exact comparison is enough, since a light that did not turn gives the same floats; it
    // spares locking the vertex buffer on each draw.
    if (m->normalLightSet && m->normalLight[0] == d.x && m->normalLight[1] == d.y && m->normalLight[2] == d.z)
        return;
    // The direction is remembered only after a successful write, so a failed one is tried again at
    // the next draw.
    if (SUCCEEDED(SetSubsetNormals(container, subset->vertices, d))) {
        m->normalLight[0] = d.x;
        m->normalLight[1] = d.y;
        m->normalLight[2] = d.z;
        m->normalLightSet = true;
    }
}

// Begins the field effect's technique of that number (its first pass).
HRESULT SetFieldTechnique(D3DEffect* effect, int number)
{
    ID3DXEffect* fx = FieldEffect(effect);
    const char* name = FieldTechniqueName(number);
    if (fx == nullptr || name == nullptr)
        return E_FAIL;
    // Stored before the technique is looked up, so after a failure it names a technique that is
    // not running. SetFieldEffectParams is for that reason called only after success.
    g_technique = number;
    D3DXHANDLE technique = fx->GetTechniqueByName(name);
    if (technique == nullptr)
        return E_FAIL;
    HRESULT hr = fx->SetTechnique(technique);
    // Direct3D wants this order: technique, Begin, BeginPass. If the pass fails the effect may
    // still be begun, and the caller has to end it with EndFieldEffectIfCurrent.
    if (SUCCEEDED(hr))
        hr = effect->Begin();
    if (SUCCEEDED(hr))
        hr = fx->BeginPass(0);
    // Other success codes are folded into 0.
    return FAILED(hr) ? hr : 0;
}

} // namespace

// The result indexes kTechniques. Water takes 5, or with an under-water image 6, or 7 when it
// reflects as well; it does not look at the height value. Other materials take 4 when they
// reflect, whatever the height, else 2 for a height of 0 and 3 for any other. The under-water
// image counts for water only.
int ChooseNormalMapTechnique(std::uint32_t flags, float normal_map_value, bool reflect, bool cube, bool under)
{
    if (flags & MATERIAL_WATER)
        return under ? (reflect || cube ? 7 : 6) : 5;
    if (reflect || cube)
        return 4;
    return normal_map_value == 0.0f ? 2 : 3;
}

// Writes one normal, as given and without normalising it, into each listed vertex. A vertex shared
// with another subset changes there too. Fails without a mesh or a normal element, or when the
// buffer cannot be locked.
HRESULT SetSubsetNormals(D3DMesh* container, const std::vector<std::uint32_t>& vertices, const D3DXVECTOR3& normal)
{
    ID3DXMesh* mesh = container != nullptr ? container->MeshData.pMesh : nullptr;
    if (mesh == nullptr)
        return E_FAIL;
    const int offset = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
    if (offset < 0)
        return E_FAIL;
    BYTE* data = nullptr;
    const HRESULT hr = mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data));
    if (FAILED(hr))
        return hr;
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const DWORD count = mesh->GetNumVertices();
    // Vertex numbers past the end are skipped; writing them would run beyond the locked buffer.
    for (const std::uint32_t v : vertices)
        if (v < count)
            std::memcpy(data + std::size_t(v) * stride + static_cast<std::size_t>(offset), &normal, sizeof normal);
    mesh->UnlockVertexBuffer();
    return hr;
}

// Builds the turn of a "@trace" subset from the line of sight: TRACE2 turns it about the y axis,
// TRACE1 tilts it, and both together do the turn first and then the tilt. With neither bit the
// result is the identity.
void TraceRotation(std::uint32_t flags, const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up,
                   D3DXMATRIX* out)
{
    const D3DXVECTOR3 v = at - eye;
    D3DXQUATERNION q;
    D3DXQuaternionIdentity(&q);
    if (flags & MATERIAL_TRACE2) {
        const D3DXVECTOR3 y(0, 1, 0);
        // The angle is 0 for a view along +z and a quarter turn for a view along +x.
        D3DXQuaternionRotationAxis(&q, &y, std::atan2(v.x, v.z));
    }
    const float length = D3DXVec3Length(&v);
    // An eye that sits on its target has no direction, and the division by length below would
    // fail.
    if ((flags & MATERIAL_TRACE1) && length > 0.0f) {
        D3DXVECTOR3 axis;
        D3DXVec3Cross(&axis, &v, &up);
        // Looking straight along the up vector gives a zero axis, about which nothing can be
        // turned, so the tilt is left out.
        if (D3DXVec3LengthSq(&axis) > 0.0f) {
            // A level view gives acos(0) minus a quarter turn, which is 0; a view 45 degrees
            // downwards gives 45 - 90 = -45 degrees. The clamp catches rounding just past 1, where
            // acos would return NaN.
            const float angle = std::acos(std::clamp(-v.y / length, -1.0f, 1.0f)) - 3.14159265f / 2.0f;
            D3DXQUATERNION tilt;
            D3DXQuaternionRotationAxis(&tilt, &axis, angle);
            if (flags & MATERIAL_TRACE2)
                D3DXQuaternionMultiply(&q, &q, &tilt);
            else
                q = tilt;
        }
    }
    D3DXMatrixRotationQuaternion(out, &q);
}

const char* FieldTechniqueName(int number)
{
    // A number out of range gives null, which SetFieldTechnique turns into E_FAIL.
    return number >= 0 && number < 8 ? kTechniques[number] : nullptr;
}

// Hands out the static table itself, so the caller must not free it; count has to be a valid
// pointer.
const char* const* FieldEffectParameterNames(int* count)
{
    *count = static_cast<int>(sizeof kFieldParameters / sizeof kFieldParameters[0]);
    return kFieldParameters;
}

const char* const* ShadowEffectParameterNames(int* count)
{
    *count = static_cast<int>(sizeof kShadowParameters / sizeof kShadowParameters[0]);
    return kShadowParameters;
}

void BuildScrollMatrix(const D3DXVECTOR2& vector, bool has_frames, float t, D3DXMATRIX* out, int stage)
{
    // Keeps the sign and drops whole repeats, which look the same on a wrapped texture: 1.5
    // becomes 0.5 and -1.25 becomes -0.25. This keeps the offsets small however long the clock has
    // run.
    auto frac = [](float v) { return v - std::trunc(v); };
    const float b = frac(vector.x * t), a = frac(vector.y * t);
    if (stage == 0) {
        D3DXMatrixIdentity(out);
    } else {
        // The second layer is scaled and slightly turned so that it does not lie exactly on the
        // first, being the same picture. Materials with animation frames keep nearly full size.
        D3DXMATRIX scale, rotation;
        if (has_frames)
            D3DXMatrixScaling(&scale, 0.98f, 0.98f, 1.0f);
        else
            D3DXMatrixScaling(&scale, 0.6f, 0.5f, 1.0f);
        D3DXMatrixRotationZ(&rotation, 0.0628f);
        *out = scale * rotation;
    }
    // A texture transform with COUNT2 reads its translation from the third row.
    out->_31 = b;
    out->_32 = a;
}

int AnimeFrameIndex(int n, double model_time, float cycle_time)
{
    // Written as a negated comparison so that a NaN cycle time is caught along with zero and
    // negative ones.
    if (n <= 0 || !(cycle_time > 0.0f) || !std::isfinite(model_time))
        return 0;
    // With 4 frames, a cycle of 2 seconds and a time of 3.25: 4 * 3.25 / 2 = 6.5, floored to 6,
    // modulo 4 is frame 2. A time of -0.25 gives -1, which the correction below turns into frame
    // 3.
    const double k = std::floor(static_cast<double>(n) * model_time / cycle_time);
    double index = std::fmod(k, static_cast<double>(n));
    if (index < 0)
        index += n;
    return static_cast<int>(index);
}

// Names the routines after which a walk's record of the fog can still be used, because they put
// the fog back or wipe the record. Add a routine here only if it does the same.
bool DrawRoutineKeepsFog(FieldDrawRoutine routine)
{
    return routine == nullptr || routine == DrawFieldMaterial || routine == DrawFieldTrans || routine == DrawFieldClip;
}

// Returns 0 when there is no device or no material extension; a subset left out of the current
// pass returns 1 like a drawn one.
int DrawFieldMaterial(CModel* model, D3DFrame*, D3DMesh* container, FieldSubset* subset, void*)
{
    // A far-to-near walk's record of the cull mode, depth writes and diffuse colour source, for
    // this draw alone (a draw this one leads to sees none), and a walk's record of the fog. An
    // effect's pass or a commit of its changes may set any state, so both are forgotten where
    // this draw begins, commits or ends one.
    FieldSharedState& s = field_state();
    // The shared pointer stays null after the draw, so a walk has to hand its record over anew
    // before each draw.
    FieldHeldStates* held = std::exchange(s.held, nullptr);
    FieldHeldFog* const held_fog = s.fog;
    auto forget_held = [&held, held_fog] {
        if (held != nullptr)
            *held = {};
        // From here on this draw passes null down, so states read inside an effect's pass do not
        // get into the walk's record.
        held = nullptr;
        if (held_fog != nullptr)
            *held_fog = {};
    };
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    SFieldMaterialExtend* m = subset->extension.get();
    if (device == nullptr || m == nullptr)
        return 0;
    const std::uint32_t pass = s.pass_flags;
    const std::uint32_t water_bits = MATERIAL_WATER_WAVES | MATERIAL_REFLECT;
    // Water is left out of the images that water itself shows, the reflection and the under-water
    // view.
    if ((subset->flags & water_bits) && (pass & (FIELD_PASS_UNDER | FIELD_PASS_REFLECT)) &&
        (subset->flags & MATERIAL_WATER))
        return 1;
    // A subset switched off as reflection caster is missing from the reflection pass; one switched
    // on as caster is drawn in that pass alone.
    if ((pass & FIELD_PASS_REFLECT) ? (subset->flags & MATERIAL_REFLECT_CASTER_OFF)
                                    : (subset->flags & MATERIAL_REFLECT_CASTER_ON))
        return 1;
    // The fog and the lighting are read only to be put back by a material that turns them off.
    DWORD fog = FALSE, lighting = FALSE;
    if (subset->flags & MATERIAL_FOG_DISABLE)
        HeldFogState(held_fog, D3DRS_FOGENABLE, &fog);
    if (subset->flags & MATERIAL_LIGHT_DISABLE)
        device->GetRenderState(D3DRS_LIGHTING, &lighting);
    // Stays false when the material does not ask for it or when the fog was off already, so
    // nothing is changed and nothing has to be put back.
    const bool fog_off = fog != FALSE;
    const bool light_off = lighting != FALSE;
    if (fog_off)
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    if (light_off)
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DTexture* texture = ContainerTexture(container->textures, subset->material);
    if (!m->animeFrames.empty()) {
        const int k = AnimeFrameIndex(static_cast<int>(m->animeFrames.size()), model->time, m->animeValue);
        // A frame without a picture falls back to the container's own texture.
        if (m->animeFrames[static_cast<std::size_t>(k)] != nullptr)
            texture = m->animeFrames[static_cast<std::size_t>(k)];
    }
    if (subset->flags & MATERIAL_NORMAL_LIGHT)
        FaceLightZero(device, container, subset, m);
    if (container->pMaterials != nullptr && static_cast<DWORD>(subset->material) < container->NumMaterials)
        device->SetMaterial(&container->pMaterials[subset->material].MatD3D);
    // The bias state takes float bits in a DWORD. After the draw it is set to 0, not to an earlier
    // value.
    if (m->zBias != 0.0f) {
        DWORD bits = 0;
        std::memcpy(&bits, &m->zBias, sizeof bits);
        device->SetRenderState(D3DRS_DEPTHBIAS, bits);
    }
    // There are two texture stages to scroll, so further scroll layers are ignored.
    const int scrolls = std::clamp(m->scrollCount, 0, 2);
    for (int i = 0; i < scrolls; ++i) {
        float t = static_cast<float>(model->time);
        D3DXVECTOR2 vector(m->scrollValue1, m->scrollValue2);
        const float period = m->scrollValue3;
        // A period makes the texture swing instead of run: t follows a cosine through 1, 0, -1 and
        // back. With a period of 4 and a time of 1.5 the cosine is -0.707; the sign then moves
        // from t to the vector, and their product stays the same.
        if (period != 0.0f) {
            t = std::cos(2.0f * 3.14159265f * std::fmod(static_cast<float>(model->time), period) / period);
            if (t < 0.0f) {
                t = -t;
                vector = -vector;
            }
        }
        D3DXMATRIX matrix;
        BuildScrollMatrix(vector, !m->animeFrames.empty(), t, &matrix, i);
        D3D_SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i), matrix);
        device->SetTextureStageState(static_cast<DWORD>(i), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    // "@trace": the subset turns to the camera about its model's origin.
    const bool trace = (subset->flags & (MATERIAL_TRACE1 | MATERIAL_TRACE2 | MATERIAL_TRACE3)) != 0;
    D3DXMATRIX kept_world;
    if (trace) {
        device->GetTransform(D3DTS_WORLD, &kept_world);
        if (D3DApplication* app = D3D_GetApplication()) {
            D3DXMATRIX turn;
            TraceRotation(subset->flags, app->eye, app->at, app->up, &turn);
            // The turn stands before the world matrix, so it happens in model space about the
            // model's origin and the model keeps its place.
            D3D_SetTransform(D3DTS_WORLD, turn * kept_world);
        }
    }
    const bool reversed = (pass & FIELD_PASS_REFLECT) != 0;
    const bool mirrored = (model->flags & MODEL_SWAP_CULL) != 0;
    if (pass & FIELD_PASS_SHADOW_DEPTH) {
        // A subset that is not a caster draws nothing in the depth pass; the receive pass below
        // treats non-receivers the same way.
        if ((subset->flags & MATERIAL_CASTER) && s.shadow != nullptr && s.shadow->effect() != nullptr) {
            s.shadow->effect()->SetTexture("SceneTex", Base(texture));
            s.shadow->SetShadowMatrices(true, true);
            s.shadow->effect()->CommitChanges();
            forget_held();
            DrawWithMaterialStates(device, container, *subset, reversed, mirrored, nullptr);
        }
    } else if (pass & FIELD_PASS_SHADOW_RECEIVE) {
        if ((subset->flags & MATERIAL_RECEIVER) && s.shadow != nullptr && s.shadow->effect() != nullptr) {
            s.shadow->effect()->SetTexture("SceneTex", Base(texture));
            s.shadow->SetShadowMatrices(false, true);
            // A fading "@trans" wall lets through as much of the shadow as of itself.
            s.shadow->effect()->SetFloat("LightAmbient", 1.0f - m->fadeAlpha * s.shadow->density);
            s.shadow->effect()->CommitChanges();
            forget_held();
            DrawWithMaterialStates(device, container, *subset, reversed, mirrored, nullptr);
        }
    } else {
        D3DTexture* normal = NormalMapFor(subset, m, s.effect);
        // The reflection and under-water images do without normal maps and use the simpler path
        // below.
        const bool image_pass = (pass & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER)) != 0;
        int technique = -1;
        if (normal != nullptr && !image_pass) {
            // The target or cube map goes to the effect only when this material reflects it.
            D3DTexture* reflect = (subset->flags & MATERIAL_REFLECT) ? s.reflect : nullptr;
            D3DTexture* cube = (subset->flags & MATERIAL_CUBEMAP) ? m->cubeTexture : nullptr;
            D3DTexture* under = m->waterValue2 != 0.0f ? s.under : nullptr;
            const int chosen = ChooseNormalMapTechnique(subset->flags, m->normalMapValue, reflect != nullptr,
                                                        cube != nullptr, under != nullptr);
            // Techniques below 6 have no use for the under-water image, so it is not passed on.
            if (chosen < 6)
                under = nullptr;
            forget_held();
            if (SUCCEEDED(SetFieldTechnique(s.effect, chosen))) {
                technique = chosen;
                SetFieldEffectParams(device, FieldEffect(s.effect), texture, normal, reflect, cube, under,
                                     m->waterValue1, m->waterValue2, m->normalMapValue);
                DrawWithMaterialStates(device, container, *subset, reversed, mirrored, nullptr);
            } else {
                // Closes an effect that was begun but failed, because the fallback below begins
                // another technique on the same effect.
                EndFieldEffectIfCurrent(s.effect);
            }
        }
        // Reached without a normal map, in an image pass, or when the normal-map technique failed.
        // Technique 1 serves two scroll layers and 0 the rest; if that fails too, or there is no
        // texture, technique stays at -1 and the fixed stages do the work.
        if (technique < 0) {
            D3DTexture* second = ContainerTexture(container->second_textures, subset->material);
            if (FieldEffect(s.effect) != nullptr && texture != nullptr) {
                forget_held();
                if (SUCCEEDED(SetFieldTechnique(s.effect, scrolls >= 2 ? 1 : 0))) {
                    technique = scrolls >= 2 ? 1 : 0;
                    SetFieldEffectParams(device, FieldEffect(s.effect), texture, second, nullptr, nullptr, nullptr,
                                         0.06f, 0.02f, 0.03f);
                }
            }
            // A normal-mapped mesh carries the white vertex colour its layout added for the effect:
            // drawn by the fixed stages, the material keeps its own colour and translucency.
            const bool material_colour = technique < 0 && !m->normalMapName.empty();
            DWORD source = D3DMCS_COLOR1;
            if (material_colour) {
                // Put back as found, so a walk's record of it holds after the draw.
                if (held != nullptr && held->diffuseSourceKnown) {
                    source = held->diffuseSource;
                } else if (SUCCEEDED(device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &source)) && held != nullptr) {
                    held->diffuseSourceKnown = true;
                    held->diffuseSource = source;
                }
                device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
            }
            // Both ways end here: with a technique begun, the draw runs inside its pass.
            DrawFixedStages(device, container, *subset, texture, second, scrolls, reversed, mirrored, held);
            if (material_colour)
                device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, source);
        }
        // The image passes leave the remembered number alone, so it tells how the subset was drawn
        // in the colour pass.
        if (!image_pass)
            m->technique = technique;
    }
    for (int i = 0; i < scrolls; ++i)
        device->SetTextureStageState(static_cast<DWORD>(i), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    if (m->zBias != 0.0f)
        device->SetRenderState(D3DRS_DEPTHBIAS, 0);
    if (trace)
        D3D_SetTransform(D3DTS_WORLD, kept_world);
    if (fog_off)
        device->SetRenderState(D3DRS_FOGENABLE, fog);
    if (light_off)
        device->SetRenderState(D3DRS_LIGHTING, lighting);
    if (EndFieldEffectIfCurrent(s.effect))
        forget_held();
    return 1;
}

// Draws with whatever textures and states the device holds; the material's own options are not
// applied.
int DrawFieldClip(CModel*, D3DFrame*, D3DMesh* container, FieldSubset* subset, void*)
{
    DrawOnce(container, *subset);
    return 1;
}

bool RayHitsTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                     const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    // Moller-Trumbore, both faces, hits ahead of the origin only.
    const D3DXVECTOR3 e1 = b - a, e2 = c - a;
    D3DXVECTOR3 p, q;
    D3DXVec3Cross(&p, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    // A determinant near zero means a ray parallel to the triangle or a triangle without area, and
    // dividing by it would blow up.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    const D3DXVECTOR3 t = origin - a;
    // u and v are the weights of b and c; the hit is inside when neither is negative and their sum
    // is at most 1. Hits on an edge or corner count.
    const float u = D3DXVec3Dot(&t, &p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    D3DXVec3Cross(&q, &t, &e1);
    const float v = D3DXVec3Dot(&direction, &q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    // The distance in units of direction, which need not be normalised. There is no upper limit,
    // so a triangle beyond the end of direction counts as well.
    return D3DXVec3Dot(&e2, &q) * inv >= 0.0f;
}

float StepTransFade(float alpha, float minimum, bool hit, double seconds)
{
    // The fade moves by 2 a second, so going from 1 to 0 takes half a second. With a minimum of
    // 0.3 and a step of 0.1 seconds, a hit takes 1 to 0.8, and 0.4 to 0.3, where it stops.
    const float step = static_cast<float>(2.0 * seconds);
    return hit ? std::max(minimum, alpha - step) : std::min(1.0f, alpha + step);
}

namespace {

// Every vertex of the subset's attribute ranges takes the diffuse alpha byte, its colour kept.
// False when the mesh has no vertex colours or cannot be written.
bool SetSubsetVertexAlpha(ID3DXMesh* mesh, const FieldSubset& subset, BYTE alpha)
{
    const int offset = mesh != nullptr ? FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0) : -1;
    if (offset < 0)
        return false;
    BYTE* vertices = nullptr;
    if (FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices))) || vertices == nullptr)
        return false;
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const DWORD count = mesh->GetNumVertices();
    for (const D3DXATTRIBUTERANGE& range : subset.ranges) {
        // The second bound keeps a range that reaches past the vertex count inside the locked
        // buffer.
        for (DWORD v = range.VertexStart; v < range.VertexStart + range.VertexCount && v < count; ++v) {
            D3DCOLOR colour;
            std::memcpy(&colour, vertices + std::size_t(v) * stride + std::size_t(offset), sizeof colour);
            // The alpha is the top byte of a D3DCOLOR: 0xFF336699 with an alpha of 0x80 becomes
            // 0x80336699.
            colour = (colour & 0x00FFFFFFu) | (D3DCOLOR(alpha) << 24);
            std::memcpy(vertices + std::size_t(v) * stride + std::size_t(offset), &colour, sizeof colour);
        }
    }
    mesh->UnlockVertexBuffer();
    return true;
}

} // namespace

// Draws a wall in two steps while it fades, so that depth and translucency do not get in each
// other's way. A wall at full strength, or one in a shadow pass, goes straight to
// DrawFieldMaterial.
int DrawFieldTrans(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context)
{
    SFieldMaterialExtend* m = subset->extension.get();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    const std::uint32_t pass = field_state().pass_flags;
    if (m == nullptr || device == nullptr || m->fadeAlpha >= 1.0f ||
        (pass & (FIELD_PASS_SHADOW_DEPTH | FIELD_PASS_SHADOW_RECEIVE)) != 0)
        return DrawFieldMaterial(model, frame, container, subset, context);
    // The fade is in the vertex colours' alpha (the update writes it); a mesh without vertex
    // colours takes its material's diffuse alpha instead, for this draw.
    D3DMATERIAL9* material = container->pMaterials != nullptr &&
                                     static_cast<DWORD>(subset->material) < container->NumMaterials
                                 ? &container->pMaterials[subset->material].MatD3D
                                 : nullptr;
    const float kept_alpha = material != nullptr ? material->Diffuse.a : 1.0f;
    const bool vertex_fade = container->MeshData.pMesh != nullptr &&
                             FindVertexElementOffset(container->MeshData.pMesh, D3DDECLUSAGE_COLOR, 0) >= 0;
    // Changes the container's own material, which DrawFieldMaterial then sets on the device. The
    // old alpha must be written back before returning, or the fade would multiply up from draw to
    // draw.
    if (material != nullptr && !vertex_fade)
        material->Diffuse.a = kept_alpha * m->fadeAlpha;
    DWORD cull = D3DCULL_CCW;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    int result = 1;
    if (m->blend == FIELD_BLEND_COPY) {
        // Depth first, with the colours left alone, then the blended colour without depth writes.
        // That way the nearest faces of the wall are blended over the scene and its own far faces
        // do not show through.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        if (material != nullptr)
            device->SetMaterial(material);
        SetStageTexture(device, 0, ContainerTexture(container->textures, subset->material));
        DrawOnce(container, *subset);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        result = DrawFieldMaterial(model, frame, container, subset, context);
    } else {
        // For the other blends the alpha test splits the wall: the first draw writes depth where
        // the texels pass the test, the second blends the rest with the test turned round and no
        // depth writes. This counts on the alpha function being greater-or-equal on entry, which
        // is also what it is set back to.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        result = DrawFieldMaterial(model, frame, container, subset, context);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        DrawFieldMaterial(model, frame, container, subset, context);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    device->SetRenderState(D3DRS_CULLMODE, cull);
    if (material != nullptr)
        material->Diffuse.a = kept_alpha;
    return result;
}

// Fades the wall while it meets the camera's line of sight and brings it back otherwise. The new
// strength goes into the subset's blend layer and its vertex alpha, from which DrawFieldTrans
// draws.
int UpdateFieldTrans(CModel*, D3DFrame*, D3DMesh* container, FieldSubset* subset, void*, double seconds)
{
    SFieldMaterialExtend* m = subset->extension.get();
    D3DApplication* app = D3D_GetApplication();
    ID3DXMesh* mesh = container->MeshData.pMesh;
    if (m == nullptr || app == nullptr || mesh == nullptr)
        return 1;
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &app->world) == nullptr)
        return 1;
    D3DXVECTOR3 eye, at;
    // Eye and target go through the inverse of the application's world matrix, so the ray can be
    // tested against the mesh's untransformed vertices.
    D3DXVec3TransformCoord(&eye, &app->eye, &inverse);
    D3DXVec3TransformCoord(&at, &app->at, &inverse);
    D3DXVECTOR3 direction = at - eye;
    bool hit = false;
    const D3DXVECTOR3 lo(m->boundsMin[0], m->boundsMin[1], m->boundsMin[2]);
    const D3DXVECTOR3 hi(m->boundsMax[0], m->boundsMax[1], m->boundsMax[2]);
    const D3DXVECTOR3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // The sphere round the bounding box is a cheap first test that spares locking the buffers for
    // walls far from the line of sight. It is given the normalised direction, the triangle test
    // the full one.
    const float radius = D3DXVec3Length(&half);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    if (D3DXSphereBoundProbe(&centre, radius, &eye, &unit)) {
        // Our own subset test: the faces of the subset's attribute ranges.
        const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
        void* indices = nullptr;
        BYTE* vertices = nullptr;
        // Each buffer is unlocked only if its own lock succeeded. If either lock fails, hit stays
        // false and the wall fades back in.
        if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices))) {
            if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&vertices)))) {
                const DWORD stride = mesh->GetNumBytesPerVertex();
                const DWORD count = mesh->GetNumVertices();
                // Reads 16-bit or 32-bit indices as the mesh holds them. The position is taken
                // from the start of the vertex, so it has to be the first element; an index past
                // the end yields the origin.
                auto corner = [&](DWORD face, int k) {
                    const DWORD v = wide ? static_cast<const DWORD*>(indices)[face * 3 + k]
                                         : static_cast<const WORD*>(indices)[face * 3 + k];
                    D3DXVECTOR3 p(0, 0, 0);
                    if (v < count)
                        std::memcpy(&p, vertices + size_t(v) * stride, sizeof p);
                    return p;
                };
                for (const D3DXATTRIBUTERANGE& range : subset->ranges) {
                    // Stops at the first face that is hit, since one is enough to fade the whole
                    // subset.
                    for (DWORD f = range.FaceStart; f < range.FaceStart + range.FaceCount && !hit; ++f)
                        hit = RayHitsTriangle(eye, direction, corner(f, 0), corner(f, 1), corner(f, 2));
                    if (hit)
                        break;
                }
                mesh->UnlockVertexBuffer();
            }
            mesh->UnlockIndexBuffer();
        }
    }
    const float before = m->fadeAlpha;
    m->fadeAlpha = StepTransFade(m->fadeAlpha, m->transValue2, hit, seconds);
    // While faded the wall belongs to the alpha layer, and at full strength it returns to its own
    // blend. StepTransFade caps at exactly 1, so that strength is really reached. The layers are
    // told only when the blend changes.
    const int blend = m->fadeAlpha >= 1.0f ? m->blend : FIELD_BLEND_ALPHA;
    if (subset->blend != blend) {
        subset->blend = blend;
        FieldLayersChanged();
    }
    // The vertex buffer is rewritten only while the fade moves. A fade of 0.5 with a diffuse alpha
    // of 1 gives 127.5, floored to 127.
    if (m->fadeAlpha != before)
        SetSubsetVertexAlpha(mesh, *subset,
                             static_cast<BYTE>(std::clamp(std::floor(m->fadeAlpha * m->diffuseAlpha * 255.0f), 0.0f, 255.0f)));
    return 1;
}
