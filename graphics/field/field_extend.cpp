// The field environment text: statements, their values and their messages.
#include "graphics/field/field_extend.h"

#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <string>

#include "graphics/field/extend_local.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"

using field_extend::ReadFloat;
using field_extend::ReadInt;

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTurn = 6.2831855f;

std::wstring WideOfAnsi(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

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

} // namespace

CFieldExtend::CFieldExtend(SFieldSetting& record) : CTextLoader("CFieldExtend"), record_(record) {}

CFieldExtend::~CFieldExtend() = default;

void CFieldExtend::Fail(const wchar_t* message, const char* token)
{
    std::wstring text = message;
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, token != nullptr ? WideOfAnsi(token) : std::wstring(L"null"));
    Error(text.c_str());
}

bool CFieldExtend::OnParse(char* token)
{
    SFieldSetting& r = record_;
    char* value = nullptr;
    // Required values: a number / an integer / a name (any token that is not a keyword). Values
    // that are not finite are refused as well.
    auto number = [&](float* out) {
        value = NextToken();
        if (value == nullptr || !IsNumber(value))
            return false;
        const float v = ReadFloat(value);
        if (!std::isfinite(v))
            return false;
        *out = v;
        return true;
    };
    auto integer = [&](int* out) {
        value = NextToken();
        if (value == nullptr || !IsInteger(value))
            return false;
        *out = ReadInt(value);
        return true;
    };
    auto name = [&]() {
        value = NextToken();
        return value != nullptr && !IsKeyword(value);
    };
    // Optional values: 1 read, 0 absent (end of text, or a keyword, which is pushed back), -1 bad.
    auto optional_number = [&](float* out) {
        value = NextToken();
        if (value == nullptr)
            return 0;
        if (IsKeyword(value)) {
            pushedBack_ = 1;
            return 0;
        }
        if (!IsNumber(value))
            return -1;
        const float v = ReadFloat(value);
        if (!std::isfinite(v))
            return -1;
        *out = v;
        return 1;
    };
    auto optional_integer = [&](int* out) {
        value = NextToken();
        if (value == nullptr)
            return 0;
        if (IsKeyword(value)) {
            pushedBack_ = 1;
            return 0;
        }
        if (!IsInteger(value))
            return -1;
        *out = ReadInt(value);
        return 1;
    };
    auto numbers = [&](float* out, int count) {
        for (int i = 0; i < count; ++i)
            if (!number(&out[i]))
                return false;
        return true;
    };
    auto integers = [&](int* out, int count) {
        for (int i = 0; i < count; ++i)
            if (!integer(&out[i]))
                return false;
        return true;
    };
    auto fail = [&](const wchar_t* message) {
        Fail(message, value);
        return false;
    };

    while (token != nullptr) {
        const int index = FindExtensionKeyword(token);
        if (index < 51 || (index >= 55 && index <= 58)) {
            Fail(L"拡張データの記述が間違ってます。%s", token);
            return false;
        }
        switch (index) {
        case 51: { // @title n i i i i i i [i i i i i i]
            int v[12];
            if (!name() || !integers(v, 6))
                return fail(L"タイトルの指定が間違ってます。%s");
            bool more = true;
            for (int i = 6; i < 12 && more; ++i) {
                const int got = optional_integer(&v[i]);
                if (got < 0)
                    return fail(L"タイトルの指定が間違ってます。%s");
                more = got > 0;
            }
            if (more) {
                // One more token after the twelfth integer: a keyword is left for the loop.
                value = NextToken();
                if (value != nullptr && IsKeyword(value))
                    pushedBack_ = 1;
            }
            break;
        }
        case 52: { // @bg_image n f f
            float scale[2];
            if (!name())
                return fail(L"バックグラウンド画像の指定が間違ってます。%s");
            r.bgImage = WideOfAnsi(value);
            if (!numbers(scale, 2))
                return fail(L"バックグラウンド画像の指定が間違ってます。%s");
            r.bgScaleX = scale[0];
            r.bgScaleY = scale[1];
            if (r.bgColor == 0)
                r.bgColor = 0xFFFFFFFF;
            break;
        }
        case 53: { // @bg_color i i i
            int c[3];
            if (!integers(c, 3))
                return fail(L"バックグラウンド色の指定が間違ってます。%s");
            r.bgColor = PackedColour(c[0], c[1], c[2]);
            break;
        }
        case 54: { // @bg_form word [f]
            value = NextToken();
            const int word = FindExtensionKeyword(value);
            if (word < 55 || word > 58)
                return fail(L"バックグラウンド形状の指定が間違ってます。%s");
            r.bgForm = word - 55;
            if (word == 58) {
                float height = 0.0f;
                const int got = optional_number(&height);
                if (got < 0)
                    return fail(L"バックグラウンド形状の指定が間違ってます。%s");
                if (got > 0)
                    r.groundHeight = height;
            }
            break;
        }
        case 59: { // @sky n f f
            float scroll[2];
            if (!name())
                return fail(L"空の指定が間違ってます。%s");
            r.skyImage = WideOfAnsi(value);
            if (!numbers(scroll, 2))
                return fail(L"空の指定が間違ってます。%s");
            r.skyScrollU = scroll[0];
            r.skyScrollV = scroll[1];
            break;
        }
        case 60: { // @camera f f f f f f
            float v[6];
            if (!numbers(v, 6))
                return fail(L"カメラの指定が間違ってます。%s");
            r.camera = {v[0], v[1], v[2], v[3] * kDegree, v[4] * kDegree, v[5]};
            break;
        }
        case 61: { // @camera_pos
            float v[6];
            if (!numbers(v, 6))
                return fail(L"カメラ位置範囲の指定が間違ってます。%s");
            r.cameraMin.x = v[0];
            r.cameraMin.y = v[1];
            r.cameraMin.z = v[2];
            r.cameraMax.x = v[3];
            r.cameraMax.y = v[4];
            r.cameraMax.z = v[5];
            break;
        }
        case 62: { // @camera_axis f f
            float v[2];
            if (!numbers(v, 2))
                return fail(L"カメラ方角範囲の指定が間違ってます。%s");
            r.cameraMin.yaw = v[0] * kDegree;
            r.cameraMax.yaw = v[1] * kDegree;
            // Whole turns onto the maximum until it is not below the minimum, counted at once so
            // that huge values cannot spin the loop.
            if (r.cameraMin.yaw > r.cameraMax.yaw) {
                const float turns = std::ceil((r.cameraMin.yaw - r.cameraMax.yaw) / kTurn);
                r.cameraMax.yaw += turns * kTurn;
                while (r.cameraMin.yaw > r.cameraMax.yaw)
                    r.cameraMax.yaw += kTurn;
            }
            break;
        }
        case 63: { // @camera_angle f f
            float v[2];
            if (!numbers(v, 2))
                return fail(L"カメラ仰角範囲の指定が間違ってます。%s");
            r.cameraMin.pitch = v[0] * kDegree;
            r.cameraMax.pitch = v[1] * kDegree;
            break;
        }
        case 64: { // @camera_zoom f f
            float v[2];
            if (!numbers(v, 2))
                return fail(L"カメラズーム範囲の指定が間違ってます。%s");
            r.cameraMin.distance = v[0];
            r.cameraMax.distance = v[1];
            break;
        }
        case 65: { // @camera_speed f x6
            float v[6];
            if (!numbers(v, 6))
                return fail(L"カメラ速度の指定が間違ってます。%s");
            for (int i = 0; i < 6; ++i)
                r.cameraSmoothing[i] = v[i];
            break;
        }
        case 66: { // @camera_offset f f f
            float v[3];
            if (!numbers(v, 3))
                return fail(L"カメラオフセットの指定が間違ってます。%s");
            for (int i = 0; i < 3; ++i)
                r.lookAtOffset[i] = v[i];
            break;
        }
        case 67: { // @perspective f f f [f]
            float v[3];
            if (!numbers(v, 3))
                return fail(L"パースの指定が間違ってます。%s");
            float aspect = FIELD_SCREEN_ASPECT;
            if (optional_number(&aspect) < 0)
                return fail(L"パースの指定が間違ってます。%s");
            r.perspective = {v[0] * kDegree, aspect, v[1], v[2]};
            break;
        }
        case 68: { // @light i i i f f
            int c[3];
            float angle[2];
            if (!integers(c, 3) || !numbers(angle, 2))
                return fail(L"ライトの指定が間違ってます。%s");
            D3DLIGHT9& light = r.lights[0];
            light.Diffuse = LightColour(c[0], c[1], c[2]);
            light.Specular = light.Diffuse;
            light.Ambient = {0.1f * light.Diffuse.r, 0.1f * light.Diffuse.g, 0.1f * light.Diffuse.b, 0.1f};
            light.Direction = LightDirection(angle[0] * kDegree, angle[1] * kDegree);
            r.lightEnable[0] = 1;
            break;
        }
        case 69: { // @light_diffuse i i i
            int c[3];
            if (!integers(c, 3))
                return fail(L"ライトのディフューズの指定が間違ってます。%s");
            r.lights[0].Diffuse = LightColour(c[0], c[1], c[2]);
            r.lightEnable[0] = 1;
            break;
        }
        case 70: { // @light_specular i i i
            int c[3];
            if (!integers(c, 3))
                return fail(L"ライトのスペキュラの指定が間違ってます。%s");
            r.lights[0].Specular = LightColour(c[0], c[1], c[2]);
            break;
        }
        case 71: { // @light_ambient i i i
            int c[3];
            if (!integers(c, 3))
                return fail(L"ライトのアンビエントの指定が間違ってます。%s");
            r.lights[0].Ambient = LightColour(c[0], c[1], c[2]);
            break;
        }
        case 72: { // @light_dir f f
            float angle[2];
            if (!numbers(angle, 2))
                return fail(L"ライトの方向の指定が間違ってます。%s");
            r.lights[0].Direction = LightDirection(angle[0] * kDegree, angle[1] * kDegree);
            break;
        }
        case 73: { // @ambient i i i
            int c[3];
            if (!integers(c, 3))
                return fail(L"アンビエントの指定が間違ってます。%s");
            r.ambient = PackedColour(c[0], c[1], c[2]);
            break;
        }
        case 74: // @specular
            r.specularEnable = 1;
            break;
        case 75: { // @fog f f i i i
            float range[2];
            int c[3];
            if (!numbers(range, 2) || !integers(c, 3))
                return fail(L"フォグの指定が間違ってます。%s");
            r.fogStart = range[0];
            r.fogEnd = range[1];
            r.fogColor = PackedColour(c[0], c[1], c[2]);
            r.fogEnable = 1;
            break;
        }
        case 76: { // @shadow f f [f]
            float v[2];
            if (!numbers(v, 2))
                return fail(L"影の指定が間違ってます。%s");
            r.shadowValue1 = v[0];
            r.shadowValue2 = v[1];
            float third = 0.0f;
            const int got = optional_number(&third);
            if (got < 0)
                return fail(L"影の指定が間違ってます。%s");
            if (got > 0)
                r.shadowValue3 = third;
            break;
        }
        case 77: { // @shadowmap [f [f]]: never fails; anything else is left for the loop
            float density = 0.7f, bias = 0.01f;
            auto take = [&](float* out) {
                value = NextToken();
                if (value == nullptr)
                    return false;
                if (!IsNumber(value) || !std::isfinite(ReadFloat(value))) {
                    pushedBack_ = 1;
                    return false;
                }
                *out = ReadFloat(value);
                return true;
            };
            if (take(&density))
                take(&bias);
            r.shadowDensity = density;
            r.shadowBias = bias;
            break;
        }
        case 78: { // @glare [f [f [f [i [i]]]]]
            float intensity = 0.3f, mix = 0.0f, length = 0.06f;
            int rays = 4, steps = 2;
            int got = optional_number(&intensity);
            if (got > 0)
                got = optional_number(&mix);
            if (got > 0)
                got = optional_number(&length);
            if (got > 0)
                got = optional_integer(&rays);
            if (got > 0)
                got = optional_integer(&steps);
            if (got < 0)
                return fail(L"グレアの指定が間違ってます。%s");
            r.glareIntensity = intensity;
            r.glareSceneMix = mix;
            r.glareLength = length;
            r.glareRays = rays;
            r.glareSteps = steps;
            break;
        }
        default:
            break;
        }
        token = NextToken();
    }
    return true;
}
