// The Direct3D 9Ex application object: one device for the whole process, the cached transforms
// and viewport that other code reads back, registered surfaces, the reset handlers and the
// device-lost recovery that releases and recreates every default-pool resource of the layer.
//
// Lifetime: D3D_CreateApplication makes the object (no device yet), D3DApp::SetDevice creates
// the device, D3DApplication::Reset recovers it after a lost device or a mode change, and
// D3D_ReleaseApplication frees everything. All of it runs on the main thread; graphics_lock
// guards every resource registry of the layer and is held for a whole reset and release.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <string>

#include "foundation/platform/com_ref.h"

struct D3DTexture;

// The one lock of every graphics resource registry (textures, planes, surfaces, effects, the
// file-image cache and the WIC state). Recursive, like every critical section.
CRITICAL_SECTION& graphics_lock();

class GraphicsLockGuard {
public:
    GraphicsLockGuard() { EnterCriticalSection(&graphics_lock()); }
    ~GraphicsLockGuard() { LeaveCriticalSection(&graphics_lock()); }
    GraphicsLockGuard(const GraphicsLockGuard&) = delete;
    GraphicsLockGuard& operator=(const GraphicsLockGuard&) = delete;
};

// Caps bits of the adapter check.
constexpr uint32_t D3D_CAPS_FULLSCREEN_X8R8G8B8 = 0x1;
constexpr uint32_t D3D_CAPS_WINDOWED_DESKTOP = 0x2;

struct alignas(16) D3DApplication {
    ComRef<IDirect3D9Ex> d3d;
    ComRef<IDirect3DDevice9Ex> device;
    UINT adapter = 0;
    D3DPRESENT_PARAMETERS present_params{};
    D3DDEVTYPE device_type{};
    uint32_t caps_bits = 0;
    D3DCAPS9 caps{};
    D3DADAPTER_IDENTIFIER9 identifier{};
    float fov = 0, aspect = 0, z_near = 0, z_far = 0;
    D3DXVECTOR3 eye{0, 0, 0}, at{0, 0, 0}, up{0, 0, 0};
    D3DXMATRIX world{}, view{}, projection{};
    D3DVIEWPORT9 viewport{};
    D3DXVECTOR3 view_dir{0, 0, 0};
    float pixel_scale = 0;
    D3DXMATRIX viewport_matrix{}, view_proj{}, screen_matrix{};
    const D3DXMATRIX* screen_inverse_ptr = nullptr;
    D3DXMATRIX screen_inverse{};
    int backend = 0; // 9 or 12 once the device exists

    HRESULT CheckAdapter(UINT adapter_ordinal, D3DDEVTYPE type);
    HRESULT Reset(const D3DPRESENT_PARAMETERS* parameters);
    // Frees every resource of the layer, the device and the interface. The caller then
    // forgets the object (D3D_ReleaseApplication does both).
    void Release();
};

// The current application object, null before creation and after release.
D3DApplication* D3D_GetApplication();
// The device of the current object, or null.
IDirect3DDevice9Ex* D3D_GetDevice();

// Creates the object and the Direct3D interface; true on success.
bool D3D_CreateApplication(bool prefer_9on12);
// Releases the object and clears the process-wide pointer.
void D3D_ReleaseApplication();

// The window the device uses as focus window and the font layer takes its DC from.
void D3D_SetMainWindow(HWND window);
HWND D3D_GetMainWindow();

// Presentation parameters of a windowed device with a discarding swap chain, X8R8G8B8 back
// buffer of the given size and no vertical sync; the shell adjusts them for its screen modes.
D3DPRESENT_PARAMETERS D3D_WindowedParameters(HWND window, UINT width, UINT height, bool depth);

namespace D3DApp {
HRESULT SetDevice(const D3DPRESENT_PARAMETERS* parameters, D3DDEVTYPE type);
}

// Reset handlers: phase 0 announces a reset (ok 0); phase 1 follows it with ok 1 or 0.
// The most recently added runs first. Main thread only.
using D3DResetHandler = void (*)(int phase, int ok, void* data);
void D3D_AddResetHandler(D3DResetHandler handler, void* data);
bool D3D_RemoveResetHandler(D3DResetHandler handler, void* data);

// z of every pre-transformed 2D vertex the layer builds.
extern float D3D_ScreenDepth;

HRESULT D3D_SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix);
void D3D_SetLookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up);
void D3D_SetPerspective(float fov, float aspect, float z_near, float z_far);
HRESULT D3D_SetViewport(const D3DVIEWPORT9& viewport);
void D3D_UpdateScreenTransform();
HRESULT D3D_SetRenderTarget(D3DTexture* texture);

struct D3DRectF { float left, top, right, bottom; };
HRESULT D3D_ColorFill(const D3DRectF* rect, D3DCOLOR colour);
HRESULT D3D_ColorFillRect(const RECT* rect, D3DCOLOR colour);

void D3D_DispInfo();
void D3D_ReportDisplayMode();

// A registered Direct3D surface that the device reset releases and recreates when it lives in
// the default pool: render targets (lockable != -1), depth-stencil surfaces (discard != -1)
// and offscreen plain surfaces.
struct D3DSurface {
    int32_t refcount = 1;
    std::wstring name;
    ComRef<IDirect3DSurface9> surface;
    D3DSURFACE_DESC desc{};
    int32_t lockable = -1;
    int32_t discard = -1;

    D3DSurface();
    int32_t Release();

private:
    ~D3DSurface();
};
