// The scene around a field: background, sky, glare, camera with its limits and smoothing,
// perspective, eight lights, ambient colour, specular switch, fog, shadow-map parameters and a
// brightness factor. Filled from a field's environment text (field_extend.h), read by the field
// renderer every frame, and applied to the device by its user through the appliers below, in the
// order camera, perspective, lights, ambient, specular switch, fog.
//
// The record is a plain value: users copy it whole. Angles are radians.
// Threads: main thread only.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <string>

class CXFileExtend;

// x, y, z, yaw, pitch, distance.
struct SFieldCamera {
    float x, y, z, yaw, pitch, distance;
};

// Field of view, aspect, near, far.
struct SFieldPerspective {
    float fov, aspect, zNear, zFar;
};

struct SFieldSetting {
    std::wstring bgImage;
    float bgScaleX, bgScaleY;
    D3DCOLOR bgColor;
    int bgForm; // 0 flat, 1 pipe, 2 sphere, 3 landscape
    float groundHeight;
    std::wstring skyImage;
    float skyHalfWidth, skyHeight, skyHalfDepth;
    float skyRepeat;
    float skyScrollU, skyScrollV;
    int glareRays, glareSteps;
    float glareLength, glareIntensity, glareSceneMix;
    float cameraShake;
    SFieldCamera cameraMin, cameraMax;
    float cameraSmoothing[6];
    float lookAtOffset[3];
    float perspectiveSmoothing[4];
    SFieldCamera camera;
    SFieldPerspective perspective;
    int lightEnable[8];
    D3DLIGHT9 lights[8];
    D3DCOLOR ambient;
    int specularEnable;
    int fogEnable;
    D3DCOLOR fogColor;
    float fogStart, fogEnd;
    float fogReference;
    float shadowValue1, shadowValue2, shadowValue3;
    float shadowDensity;
    float shadowBias;
    float brightness;

    // The defaults of InitFieldSetting.
    SFieldSetting();
};

// The logical screen the default aspect comes from.
constexpr float FIELD_SCREEN_ASPECT = 1280.0f / 720.0f;

// Every field back to its default; returns the record.
SFieldSetting& InitFieldSetting(SFieldSetting& record);
// Parses a field environment text into the record (fields the file does not name keep their
// values). False when the file is missing or does not parse.
bool LoadFieldSetting(SFieldSetting& record, const wchar_t* path);
// The same on a text in memory; `path` (when given) names the file in error lines.
bool ParseFieldSetting(SFieldSetting& record, const void* text, std::size_t size, const wchar_t* path = nullptr);

// The origin moved back by the distance, turned by pitch about x and yaw about y, then moved to
// the target.
D3DXVECTOR3 GetFieldCameraEye(const SFieldCamera& camera);
// The look-at point: target plus offset, plus a random jitter of up to the shake in each axis
// drawn from the program's random state (three draws) when the shake is not 0.
D3DXVECTOR3 FieldLookAt(const SFieldSetting& record);
// Sets the view from the record's camera (D3D_SetLookAt).
void ApplyFieldCamera(const SFieldSetting& record);

// Smoothing of one value towards its target with divisor k over `elapsed` seconds in frames of
// `unit` seconds: k <= 1 jumps; else value += (target - value) / (k / (elapsed / unit) + 1).
float SmoothFieldValue(float value, float target, float k, double elapsed, double unit);
// The record's perspective towards the target; unit 0 copies at once. True while any value is
// more than 0.01 away.
bool SmoothFieldPerspective(SFieldSetting& record, double elapsed, double unit, const SFieldPerspective& target);
// The same for a live camera with the record's camera smoothing divisors.
bool SmoothFieldCamera(SFieldSetting& record, SFieldCamera& live, double elapsed, double unit,
                       const SFieldCamera& target);

// Device appliers (the current device; nothing without one).
void ApplyFieldLights(const SFieldSetting& record);
void ApplyFieldAmbient(const SFieldSetting& record);
void ApplyFieldFog(const SFieldSetting& record);
// A colour with every channel, alpha included, times the factor (rounded, clamped to 0..255).
D3DCOLOR ScaleFieldColor(D3DCOLOR colour, float factor);
// Fog distances after the reference-distance shift for a camera distance.
void FieldFogRange(const SFieldSetting& record, float camera_distance, float* start, float* end);

// The companion material text of a model path (same folder and name, extension "txt"), loaded,
// or null when there is none. The caller deletes it.
CXFileExtend* LoadMaterialExtensionFor(const wchar_t* model_path);
