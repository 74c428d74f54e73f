// The field environment text: statements, their values and their messages.
#include "graphics/field/field_extend.h"

#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <string>

#include "graphics/field/extend_local.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"

using field_extend::Got;
using field_extend::Values;
using field_extend::WideOfAnsi;

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTurn = 6.2831855f;

D3DCOLOR PackedColour(int r, int g, int b)
{
    return 0xFF000000u + (static_cast<D3DCOLOR>(r & 0xFF) << 16) + (static_cast<D3DCOLOR>(g & 0xFF) << 8) +
           static_cast<D3DCOLOR>(b & 0xFF);
}

D3DCOLORVALUE LightColour(int r, int g, int b)
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

D3DVECTOR LightDirection(float azimuth, float elevation)
{
    D3DXVECTOR3 v(std::cos(azimuth) * std::cos(elevation), std::sin(elevation),
                  std::sin(azimuth) * std::cos(elevation));
    D3DXVec3Normalize(&v, &v);
    return {v.x, v.y, v.z};
}


// ---- The values a statement reads; values that are not finite are refused as well ----

bool Number(Values& in, float* out)
{
    if (!in.Required(false))
        return false;
    const float v = in.LastFloat();
    if (!std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool Integer(Values& in, int* out)
{
    if (!in.Required(true))
        return false;
    *out = in.LastInt();
    return true;
}

bool Numbers(Values& in, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!Number(in, &out[i]))
            return false;
    return true;
}

bool Integers(Values& in, int* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!Integer(in, &out[i]))
            return false;
    return true;
}

Got OptionalNumber(Values& in, float* out)
{
    const Got got = in.Optional(false);
    if (got != Got::value)
        return got;
    const float v = in.LastFloat();
    if (!std::isfinite(v))
        return Got::bad;
    *out = v;
    return Got::value;
}

Got OptionalInteger(Values& in, int* out)
{
    const Got got = in.Optional(true);
    if (got == Got::value)
        *out = in.LastInt();
    return got;
}

// ---- One function a statement; false when its values are wrong ----

// @title n i i i i i i [i i i i i i]: read and checked, kept nowhere.
bool ReadTitle(Values& in, SFieldSetting&)
{
    int v[12];
    if (!in.Name() || !Integers(in, v, 6))
        return false;
    bool more = true;
    for (int i = 6; i < 12 && more; ++i) {
        const Got got = OptionalInteger(in, &v[i]);
        if (got == Got::bad)
            return false;
        more = got == Got::value;
    }
    if (more) {
        // One more token after the twelfth integer: a keyword is left for the loop.
        if (in.Next() != nullptr && in.LastIsKeyword())
            in.PushBack();
    }
    return true;
}

// @bg_image n f f
bool ReadBackgroundImage(Values& in, SFieldSetting& r)
{
    float scale[2];
    if (!in.Name())
        return false;
    r.bgImage = WideOfAnsi(in.last());
    if (!Numbers(in, scale, 2))
        return false;
    r.bgScaleX = scale[0];
    r.bgScaleY = scale[1];
    if (r.bgColor == 0)
        r.bgColor = 0xFFFFFFFF;
    return true;
}

// @bg_color i i i
bool ReadBackgroundColour(Values& in, SFieldSetting& r)
{
    int c[3];
    if (!Integers(in, c, 3))
        return false;
    r.bgColor = PackedColour(c[0], c[1], c[2]);
    return true;
}

// @bg_form flat|pipe|sphere|landscape [f]: the landscape takes an optional ground height.
bool ReadBackgroundForm(Values& in, SFieldSetting& r)
{
    const int word = FindExtensionKeyword(in.Next());
    if (word < 55 || word > 58)
        return false;
    r.bgForm = word - 55;
    if (word == 58) {
        float height = 0.0f;
        const Got got = OptionalNumber(in, &height);
        if (got == Got::bad)
            return false;
        if (got == Got::value)
            r.groundHeight = height;
    }
    return true;
}

// @sky n f f
bool ReadSky(Values& in, SFieldSetting& r)
{
    float scroll[2];
    if (!in.Name())
        return false;
    r.skyImage = WideOfAnsi(in.last());
    if (!Numbers(in, scroll, 2))
        return false;
    r.skyScrollU = scroll[0];
    r.skyScrollV = scroll[1];
    return true;
}

// @camera f f f f f f: target, yaw and pitch in degrees, distance.
bool ReadCamera(Values& in, SFieldSetting& r)
{
    float v[6];
    if (!Numbers(in, v, 6))
        return false;
    r.camera = {v[0], v[1], v[2], v[3] * kDegree, v[4] * kDegree, v[5]};
    return true;
}

// @camera_pos f f f f f f: the target's least and greatest place.
bool ReadCameraPlaces(Values& in, SFieldSetting& r)
{
    float v[6];
    if (!Numbers(in, v, 6))
        return false;
    r.cameraMin.x = v[0];
    r.cameraMin.y = v[1];
    r.cameraMin.z = v[2];
    r.cameraMax.x = v[3];
    r.cameraMax.y = v[4];
    r.cameraMax.z = v[5];
    return true;
}

// @camera_axis f f
bool ReadCameraYaws(Values& in, SFieldSetting& r)
{
    float v[2];
    if (!Numbers(in, v, 2))
        return false;
    r.cameraMin.yaw = v[0] * kDegree;
    r.cameraMax.yaw = v[1] * kDegree;
    // Whole turns onto the maximum until it is not below the minimum, counted at once so that
    // huge values cannot spin the loop.
    if (r.cameraMin.yaw > r.cameraMax.yaw) {
        const float turns = std::ceil((r.cameraMin.yaw - r.cameraMax.yaw) / kTurn);
        r.cameraMax.yaw += turns * kTurn;
        while (r.cameraMin.yaw > r.cameraMax.yaw)
            r.cameraMax.yaw += kTurn;
    }
    return true;
}

// @camera_angle f f
bool ReadCameraPitches(Values& in, SFieldSetting& r)
{
    float v[2];
    if (!Numbers(in, v, 2))
        return false;
    r.cameraMin.pitch = v[0] * kDegree;
    r.cameraMax.pitch = v[1] * kDegree;
    return true;
}

// @camera_zoom f f
bool ReadCameraDistances(Values& in, SFieldSetting& r)
{
    float v[2];
    if (!Numbers(in, v, 2))
        return false;
    r.cameraMin.distance = v[0];
    r.cameraMax.distance = v[1];
    return true;
}

// @camera_speed f f f f f f
bool ReadCameraSmoothing(Values& in, SFieldSetting& r)
{
    float v[6];
    if (!Numbers(in, v, 6))
        return false;
    for (int i = 0; i < 6; ++i)
        r.cameraSmoothing[i] = v[i];
    return true;
}

// @camera_offset f f f
bool ReadCameraOffset(Values& in, SFieldSetting& r)
{
    float v[3];
    if (!Numbers(in, v, 3))
        return false;
    for (int i = 0; i < 3; ++i)
        r.lookAtOffset[i] = v[i];
    return true;
}

// @perspective f f f [f]: the view angle in degrees, near, far and the aspect.
bool ReadPerspective(Values& in, SFieldSetting& r)
{
    float v[3];
    if (!Numbers(in, v, 3))
        return false;
    float aspect = FIELD_SCREEN_ASPECT;
    if (OptionalNumber(in, &aspect) == Got::bad)
        return false;
    r.perspective = {v[0] * kDegree, aspect, v[1], v[2]};
    return true;
}

// @light i i i f f: the main light's colour and direction.
bool ReadLight(Values& in, SFieldSetting& r)
{
    int c[3];
    float angle[2];
    if (!Integers(in, c, 3) || !Numbers(in, angle, 2))
        return false;
    D3DLIGHT9& light = r.lights[0];
    light.Diffuse = LightColour(c[0], c[1], c[2]);
    light.Specular = light.Diffuse;
    light.Ambient = {0.1f * light.Diffuse.r, 0.1f * light.Diffuse.g, 0.1f * light.Diffuse.b, 0.1f};
    light.Direction = LightDirection(angle[0] * kDegree, angle[1] * kDegree);
    r.lightEnable[0] = 1;
    return true;
}

// @light_diffuse i i i
bool ReadLightDiffuse(Values& in, SFieldSetting& r)
{
    int c[3];
    if (!Integers(in, c, 3))
        return false;
    r.lights[0].Diffuse = LightColour(c[0], c[1], c[2]);
    r.lightEnable[0] = 1;
    return true;
}

// @light_specular i i i
bool ReadLightSpecular(Values& in, SFieldSetting& r)
{
    int c[3];
    if (!Integers(in, c, 3))
        return false;
    r.lights[0].Specular = LightColour(c[0], c[1], c[2]);
    return true;
}

// @light_ambient i i i
bool ReadLightAmbient(Values& in, SFieldSetting& r)
{
    int c[3];
    if (!Integers(in, c, 3))
        return false;
    r.lights[0].Ambient = LightColour(c[0], c[1], c[2]);
    return true;
}

// @light_dir f f
bool ReadLightDirection(Values& in, SFieldSetting& r)
{
    float angle[2];
    if (!Numbers(in, angle, 2))
        return false;
    r.lights[0].Direction = LightDirection(angle[0] * kDegree, angle[1] * kDegree);
    return true;
}

// @ambient i i i
bool ReadAmbient(Values& in, SFieldSetting& r)
{
    int c[3];
    if (!Integers(in, c, 3))
        return false;
    r.ambient = PackedColour(c[0], c[1], c[2]);
    return true;
}

// @specular
bool ReadSpecular(Values&, SFieldSetting& r)
{
    r.specularEnable = 1;
    return true;
}

// @fog f f i i i: start, end and colour.
bool ReadFog(Values& in, SFieldSetting& r)
{
    float range[2];
    int c[3];
    if (!Numbers(in, range, 2) || !Integers(in, c, 3))
        return false;
    r.fogStart = range[0];
    r.fogEnd = range[1];
    r.fogColor = PackedColour(c[0], c[1], c[2]);
    r.fogEnable = 1;
    return true;
}

// @shadow f f [f]
bool ReadShadow(Values& in, SFieldSetting& r)
{
    float v[2];
    if (!Numbers(in, v, 2))
        return false;
    r.shadowValue1 = v[0];
    r.shadowValue2 = v[1];
    float third = 0.0f;
    const Got got = OptionalNumber(in, &third);
    if (got == Got::bad)
        return false;
    if (got == Got::value)
        r.shadowValue3 = third;
    return true;
}

// @shadowmap [f [f]]: density and bias. Never fails: any other token is left for the loop.
bool ReadShadowMap(Values& in, SFieldSetting& r)
{
    float density = 0.7f, bias = 0.01f;
    auto take = [&](float* out) {
        if (in.Next() == nullptr)
            return false;
        if (!in.LastIsNumber() || !std::isfinite(in.LastFloat())) {
            in.PushBack();
            return false;
        }
        *out = in.LastFloat();
        return true;
    };
    if (take(&density))
        take(&bias);
    r.shadowDensity = density;
    r.shadowBias = bias;
    return true;
}

// @glare [f [f [f [i [i]]]]]: intensity, scene mix, ray length, rays and steps.
bool ReadGlare(Values& in, SFieldSetting& r)
{
    float intensity = 0.3f, mix = 0.0f, length = 0.06f;
    int rays = 4, steps = 2;
    Got got = OptionalNumber(in, &intensity);
    if (got == Got::value)
        got = OptionalNumber(in, &mix);
    if (got == Got::value)
        got = OptionalNumber(in, &length);
    if (got == Got::value)
        got = OptionalInteger(in, &rays);
    if (got == Got::value)
        got = OptionalInteger(in, &steps);
    if (got == Got::bad)
        return false;
    r.glareIntensity = intensity;
    r.glareSceneMix = mix;
    r.glareLength = length;
    r.glareRays = rays;
    r.glareSteps = steps;
    return true;
}

// The statements, with the error line when a statement's values are wrong.
using Statement = field_extend::Statement<SFieldSetting>;

const Statement kStatements[] = {
    {"@title", ReadTitle, L"タイトルの指定が間違ってます。%s"},
    {"@bg_image", ReadBackgroundImage, L"バックグラウンド画像の指定が間違ってます。%s"},
    {"@bg_color", ReadBackgroundColour, L"バックグラウンド色の指定が間違ってます。%s"},
    {"@bg_form", ReadBackgroundForm, L"バックグラウンド形状の指定が間違ってます。%s"},
    {"@sky", ReadSky, L"空の指定が間違ってます。%s"},
    {"@camera", ReadCamera, L"カメラの指定が間違ってます。%s"},
    {"@camera_pos", ReadCameraPlaces, L"カメラ位置範囲の指定が間違ってます。%s"},
    {"@camera_axis", ReadCameraYaws, L"カメラ方角範囲の指定が間違ってます。%s"},
    {"@camera_angle", ReadCameraPitches, L"カメラ仰角範囲の指定が間違ってます。%s"},
    {"@camera_zoom", ReadCameraDistances, L"カメラズーム範囲の指定が間違ってます。%s"},
    {"@camera_speed", ReadCameraSmoothing, L"カメラ速度の指定が間違ってます。%s"},
    {"@camera_offset", ReadCameraOffset, L"カメラオフセットの指定が間違ってます。%s"},
    {"@perspective", ReadPerspective, L"パースの指定が間違ってます。%s"},
    {"@light", ReadLight, L"ライトの指定が間違ってます。%s"},
    {"@light_diffuse", ReadLightDiffuse, L"ライトのディフューズの指定が間違ってます。%s"},
    {"@light_specular", ReadLightSpecular, L"ライトのスペキュラの指定が間違ってます。%s"},
    {"@light_ambient", ReadLightAmbient, L"ライトのアンビエントの指定が間違ってます。%s"},
    {"@light_dir", ReadLightDirection, L"ライトの方向の指定が間違ってます。%s"},
    {"@ambient", ReadAmbient, L"アンビエントの指定が間違ってます。%s"},
    {"@specular", ReadSpecular, nullptr},
    {"@fog", ReadFog, L"フォグの指定が間違ってます。%s"},
    {"@shadow", ReadShadow, L"影の指定が間違ってます。%s"},
    {"@shadowmap", ReadShadowMap, nullptr},
    {"@glare", ReadGlare, L"グレアの指定が間違ってます。%s"},
};
// Every field keyword of the shared table but the four "@bg_form" words.
static_assert(sizeof kStatements / sizeof kStatements[0] == 24);

} // namespace

CFieldExtend::CFieldExtend(SFieldSetting& record) : CTextLoader("CFieldExtend"), record_(record) {}

CFieldExtend::~CFieldExtend() = default;

void CFieldExtend::Fail(const wchar_t* message, const char* token)
{
    field_extend::FailLine(*this, message, token);
}

bool CFieldExtend::OnParse(char* token)
{
    Values in(*this);
    while (token != nullptr) {
        const Statement* statement = field_extend::FindStatement(kStatements, token);
        if (statement == nullptr) {
            // Material keywords, value words and anything that is not a keyword.
            Fail(L"拡張データの記述が間違ってます。%s", token);
            return false;
        }
        if (!field_extend::ReadStatement(*this, *statement, in, record_))
            return false;
        token = NextToken();
    }
    return true;
}
