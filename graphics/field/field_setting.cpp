// Field scene settings: defaults, loading, camera and perspective smoothing, device appliers.
#include "graphics/field/field_setting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/platform/random.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_extend.h"
#include "graphics/field/material_extend.h"

namespace {

// Gives a field's settings record its defaults, lets a text overwrite parts of it, eases camera
// and perspective towards targets, and passes the values to the Direct3D device. A load runs from
// path to bytes to CFieldExtend, which writes into the caller's own record. The smoothing
// functions only change floats in memory, so a new value reaches the device when the matching
// applier is next called. The light, ambient and fog appliers do nothing when there is no device.
constexpr float kDegree20 = 0.34906584f;
constexpr float kDegree40 = 0.69813168f;
constexpr float kTurn = 6.2831855f;

} // namespace

SFieldSetting::SFieldSetting()
{
    InitFieldSetting(*this);
}

SFieldSetting& InitFieldSetting(SFieldSetting& r)
{
    r.bgImage.clear();
    r.bgScaleX = r.bgScaleY = 1.0f;
    r.bgColor = 0;
    r.bgForm = 0;
    r.groundHeight = 0.0f;
    r.skyImage.clear();
    r.skyHalfWidth = 1000.0f;
    r.skyHeight = 100.0f;
    r.skyHalfDepth = 1000.0f;
    r.skyRepeat = 9.0f;
    r.skyScrollU = r.skyScrollV = 0.0f;
    r.glareRays = r.glareSteps = 0;
    r.glareLength = r.glareIntensity = r.glareSceneMix = 0.0f;
    r.cameraShake = 0.0f;
    // Position is unlimited, yaw spans one full turn, pitch 20 to 40 degrees and distance 80 to
    // 240. The default camera below starts at the lower pitch and distance limits.
    r.cameraMin = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f, kDegree20, 80.0f};
    r.cameraMax = {FLT_MAX, FLT_MAX, FLT_MAX, kTurn, kDegree40, 240.0f};
    // A divisor of 1 makes SmoothFieldValue jump, so nothing is eased until a larger one is set.
    std::fill(std::begin(r.cameraSmoothing), std::end(r.cameraSmoothing), 1.0f);
    std::fill(std::begin(r.lookAtOffset), std::end(r.lookAtOffset), 0.0f);
    std::fill(std::begin(r.perspectiveSmoothing), std::end(r.perspectiveSmoothing), 1.0f);
    r.camera = {0.0f, 0.0f, 0.0f, 0.0f, kDegree20, 80.0f};
    r.perspective = {0.19634955f, FIELD_SCREEN_ASPECT, 1.0f, 2000.0f};
    std::fill(std::begin(r.lightEnable), std::end(r.lightEnable), 0);
    // Zero is not a valid D3DLIGHTTYPE, so lights 1 to 7 need a type before they are enabled.
    // Light 0 gets one here but also starts disabled.
    std::memset(r.lights, 0, sizeof r.lights);
    r.lights[0].Type = D3DLIGHT_DIRECTIONAL;
    r.lights[0].Diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
    r.lights[0].Direction = {1.0f, 1.0f, 1.0f};
    r.ambient = 0xFF000000;
    r.specularEnable = 0;
    r.fogEnable = 0;
    r.fogColor = 0;
    r.fogStart = r.fogEnd = 0.0f;
    r.fogReference = 0.0f;
    r.shadowValue1 = r.shadowValue2 = 0.0f;
    r.shadowValue3 = 0.1f;
    r.shadowDensity = 0.0f;
    r.shadowBias = 0.0f;
    r.brightness = 1.0f;
    return r;
}

bool ParseFieldSetting(SFieldSetting& record, const void* text, std::size_t size, const wchar_t* path)
{
    CFieldExtend reader(record);
    if (path != nullptr)
        reader.SetPath(path);
    return reader.Parse(text, size);
}

bool LoadFieldSetting(SFieldSetting& record, const wchar_t* path)
{
    if (path == nullptr || !FileExistsResolved(path))
        return false;
    uint32_t size = 0;
    void* data = load_localized_file(path, &size);
    bool ok = false;
    // An empty file counts as a failure and leaves the record as it was.
    if (data != nullptr && size != 0)
        ok = ParseFieldSetting(record, data, size, path);
    if (data != nullptr)
        LocalFree(data);
    return ok;
}

D3DXVECTOR3 GetFieldCameraEye(const SFieldCamera& camera)
{
    D3DXMATRIX back, pitch, yaw, to, m;
    D3DXMatrixTranslation(&back, 0.0f, 0.0f, -camera.distance);
    D3DXMatrixRotationX(&pitch, camera.pitch);
    D3DXMatrixRotationY(&yaw, camera.yaw);
    D3DXMatrixTranslation(&to, camera.x, camera.y, camera.z);
    // D3DX multiplies row vectors, so the leftmost matrix acts first; another order would orbit
    // the wrong point. With target 0,0,0, yaw 0, pitch 20 degrees and distance 80, the eye lands
    // at about (0, 27.4, -75.2), above and behind the target.
    m = back * pitch * yaw * to;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 eye;
    D3DXVec3TransformCoord(&eye, &origin, &m);
    return eye;
}

D3DXVECTOR3 FieldLookAt(const SFieldSetting& r)
{
    D3DXVECTOR3 at(r.camera.x + r.lookAtOffset[0], r.camera.y + r.lookAtOffset[1], r.camera.z + r.lookAtOffset[2]);
    if (r.cameraShake != 0.0f) {
        // The absolute value keeps the range ordered for a negative shake. Each call draws a new
        // jitter, so two calls in one frame give different points.
        const float shake = std::fabs(r.cameraShake);
        at.x += rand_range_float(-shake, shake);
        at.y += rand_range_float(-shake, shake);
        at.z += rand_range_float(-shake, shake);
    }
    return at;
}

void ApplyFieldCamera(const SFieldSetting& record)
{
    const D3DXVECTOR3 eye = GetFieldCameraEye(record.camera);
    const D3DXVECTOR3 at = FieldLookAt(record);
    D3D_SetLookAt(eye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

float SmoothFieldValue(float value, float target, float k, double elapsed, double unit)
{
    if (k <= 1.0f)
        return target;
    if (elapsed <= 0.0 || unit <= 0.0)
        return value;
    const double frames = elapsed / unit;
    // With value 0, target 100 and k 4, one frame gives 100 / (4 + 1) = 20, and a single step of
    // two frames gives 100 / (2 + 1) = 33.3. The divisor stays above 1, so a step cannot
    // overshoot.
    return static_cast<float>(value + (target - value) / (k / frames + 1.0));
}

bool SmoothFieldPerspective(SFieldSetting& record, double elapsed, double unit, const SFieldPerspective& target)
{
    if (unit == 0.0) {
        record.perspective = target;
        return false;
    }
    float* values[] = {&record.perspective.fov, &record.perspective.aspect, &record.perspective.zNear,
                       &record.perspective.zFar};
    const float targets[] = {target.fov, target.aspect, target.zNear, target.zFar};
    bool moving = false;
    for (int i = 0; i < 4; ++i) {
        *values[i] = SmoothFieldValue(*values[i], targets[i], record.perspectiveSmoothing[i], elapsed, unit);
        // Tested after the step, so the call that comes within 0.01 of every target already
        // returns false.
        moving = moving || std::fabs(*values[i] - targets[i]) > 0.01f;
    }
    return moving;
}

bool SmoothFieldCamera(SFieldSetting& record, SFieldCamera& live, double elapsed, double unit,
                       const SFieldCamera& target)
{
    if (unit == 0.0) {
        live = target;
        return false;
    }
    // Yaw is eased as a plain number: from 6.2 to 0.1 it runs down through 3, not across the full
    // turn. The camera limits are not applied here either, so the target has to respect them
    // already.
    float* values[] = {&live.x, &live.y, &live.z, &live.yaw, &live.pitch, &live.distance};
    const float targets[] = {target.x, target.y, target.z, target.yaw, target.pitch, target.distance};
    bool moving = false;
    for (int i = 0; i < 6; ++i) {
        *values[i] = SmoothFieldValue(*values[i], targets[i], record.cameraSmoothing[i], elapsed, unit);
        moving = moving || std::fabs(*values[i] - targets[i]) > 0.01f;
    }
    return moving;
}

D3DCOLOR ScaleFieldColor(D3DCOLOR colour, float factor)
{
    D3DCOLOR out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float channel = static_cast<float>((colour >> shift) & 0xFF) / 255.0f * factor;
        // Clamping comes before the shift so that a bright channel cannot spill into its
        // neighbour: with factor 1.5, 0x80 becomes 0xC0 and 0xFF stays 0xFF.
        const long value = std::lround(std::clamp(channel * 255.0f, 0.0f, 255.0f));
        out |= static_cast<D3DCOLOR>(value) << shift;
    }
    return out;
}

void ApplyFieldLights(const SFieldSetting& r)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr)
        return;
    const bool any = std::any_of(std::begin(r.lightEnable), std::end(r.lightEnable), [](int e) { return e != 0; });
    device->SetRenderState(D3DRS_LIGHTING, any ? TRUE : FALSE);
    if (!any)
        return;
    for (DWORD j = 0; j < 8; ++j) {
        if (r.lightEnable[j] != 0) {
            // Scaling works on a copy, so brightness does not build up in the record from call to
            // call.
            D3DLIGHT9 light = r.lights[j];
            if (r.brightness != 1.0f) {
                const float b = r.brightness;
                light.Diffuse = {light.Diffuse.r * b, light.Diffuse.g * b, light.Diffuse.b * b, light.Diffuse.a * b};
                light.Ambient = {light.Ambient.r * b, light.Ambient.g * b, light.Ambient.b * b, light.Ambient.a * b};
            }
            device->SetLight(j, &light);
        }
        // Runs for disabled lights too, which turns off those left on by an earlier record.
        device->LightEnable(j, r.lightEnable[j] != 0 ? TRUE : FALSE);
    }
}

void ApplyFieldAmbient(const SFieldSetting& r)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr)
        return;
    device->SetRenderState(D3DRS_AMBIENT, r.brightness != 1.0f ? ScaleFieldColor(r.ambient, r.brightness) : r.ambient);
}

void FieldFogRange(const SFieldSetting& r, float camera_distance, float* start, float* end)
{
    *start = r.fogStart;
    *end = r.fogEnd;
    if (r.fogReference != 0.0f) {
        // With reference 100 and camera distance 150, a start of 200 becomes 250. At distance 20
        // the shift is -80, so a start of 50 stops at 0.
        const float d = camera_distance - r.fogReference;
        *start = std::max(0.0f, *start + d);
        *end = std::max(0.0f, *end + d);
    }
}

void ApplyFieldFog(const SFieldSetting& r)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr)
        return;
    device->SetRenderState(D3DRS_FOGENABLE, r.fogEnable != 0 ? TRUE : FALSE);
    if (r.fogEnable == 0)
        return;
    // Table fog is tried first and vertex fog is the fallback; the other mode is set to none so
    // that just one is active.
    if (FAILED(device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR))) {
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    } else {
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    }
    device->SetRenderState(D3DRS_FOGCOLOR, r.fogColor);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    float start = 0.0f, end = 0.0f;
    FieldFogRange(r, r.camera.distance, &start, &end);
    DWORD bits = 0;
    // Render states are DWORDs, but the fog distances are read as float bits: 1.0f must arrive as
    // 0x3F800000, which a cast would turn into 1.
    std::memcpy(&bits, &start, sizeof bits);
    device->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &end, sizeof bits);
    device->SetRenderState(D3DRS_FOGEND, bits);
}

CXFileExtend* LoadMaterialExtensionFor(const wchar_t* model_path)
{
    if (model_path == nullptr)
        return nullptr;
    std::wstring path = model_path;
    const std::size_t slash = path.find_last_of(L"\\/:");
    const std::size_t dot = path.find_last_of(L'.');
    // The dot only counts after the last separator: "a.b\tree" keeps its folder name and becomes
    // "a.b\tree.txt".
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.resize(dot);
    path += L".txt";
    if (!FileExistsResolved(path.c_str()))
        return nullptr;
    auto* extension = new CXFileExtend();
    extension->LoadFile(path.c_str());
    return extension;
}
