// The Direct3D application object: creation, adapter check, device set-up and report, the
// cached transforms, colour fill, the video-memory report and the device reset.
#include "graphics/d3d_app.h"
#include "graphics/texture_generation.h"

#include <ddraw.h>
#include <shlwapi.h>

#include <algorithm>
#include <cfloat>
#include <new>
#include <unordered_set>
#include <vector>

#include "graphics/font.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/format_names.h"
#include "graphics/image_cache.h"
#include "graphics/private/graphics_local.h"
#include "graphics/texture.h"

using namespace gfx;

// Direct3D 9 on 12 is not in every SDK's headers: the argument block of Direct3DCreate9On12Ex
// and the device interface that tells the backend are declared here, and the entry is looked up
// at run time.
namespace {

// Keeps one process-wide application object that owns the Direct3D 9Ex interface and its device,
// with free functions that act on it. Creation picks the runtime, SetDevice checks the adapter and
// makes the device, and drawing then goes through that device. Reset and Release walk a global set
// of surfaces, which a D3DSurface joins in its constructor and leaves when its last reference
// goes. Camera and viewport setters cache their inputs in the application, and
// D3D_UpdateScreenTransform has to run after them to refresh the matrices derived from that cache.
constexpr UINT kMaxD3D9On12Queues = 2;
// Passed by address to a system entry, so the order and types of the fields are a binary contract
// and must not be rearranged.
struct D3D9On12Args {
    BOOL Enable9On12;
    IUnknown* pD3D12Device;
    IUnknown* ppD3D12Queues[kMaxD3D9On12Queues];
    UINT NumQueues;
    UINT NodeMask;
};
using Direct3DCreate9On12ExFn = HRESULT(WINAPI*)(UINT, D3D9On12Args*, UINT, IDirect3D9Ex**);
using Direct3DCreate9ExFn = HRESULT(WINAPI*)(UINT, IDirect3D9Ex**);

// Calls go through the vtable, so the order of these methods after IUnknown fixes their slots.
// Only the first is called here, but inserting a method before it would call the wrong function.
struct IDirect3DDevice9On12Like : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetD3D12Device(REFIID riid, void** device) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnwrapUnderlyingResource(IDirect3DResource9*, IUnknown*, REFIID, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReturnUnderlyingResource(IDirect3DResource9*, UINT, UINT64*, IUnknown**) = 0;
};
const GUID kIID_IDirect3DDevice9On12 = {0xe7fda234, 0xb589, 0x4049, {0x94, 0x0d, 0x88, 0x78, 0x97, 0x75, 0x31, 0xc8}};
const GUID kIID_ID3D12Device = {0x189819f1, 0x1db6, 0x4b57, {0xbe, 0x54, 0x18, 0x21, 0x33, 0x9b, 0x85, 0xf7}};
const GUID kIID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

D3DApplication* g_app = nullptr;
// Raised once in each application release, so a number remembered from before no longer matches
// afterwards.
uint32_t g_texture_generation = 1;
HWND g_main_window = nullptr;

// The handler and its data together identify an entry; the same function may be registered with
// different data.
struct ResetHandlerEntry {
    D3DResetHandler handler;
    void* data;
};
// Front = most recently added.
std::vector<ResetHandlerEntry>& reset_handlers()
{
    // Static destructors that still unregister a handler at process end find a live list.
    static auto* list = new std::vector<ResetHandlerEntry>;  // never destroyed
    return *list;
}

// Holds plain pointers without owning a reference. Reset uses it to find the surfaces to recreate,
// and Release to find those still alive.
std::unordered_set<D3DSurface*, AddressHash>& surface_set()
{
    static auto* set = new std::unordered_set<D3DSurface*, AddressHash>;  // never destroyed
    return *set;
}

HMODULE d3d9_module()
{
    // Loaded once from the system folder and kept until the process ends.
    static HMODULE module = LoadLibraryFromSystem(L"d3d9.dll");
    // The static is initialised once, so a failed load stays null and is not tried again.
    return module;
}

// The fullscreen mode of CreateDeviceEx and ResetEx; null for a windowed device.
D3DDISPLAYMODEEX* fullscreen_mode(const D3DPRESENT_PARAMETERS& pp, D3DDISPLAYMODEEX& mode)
{
    // The returned pointer refers to the caller's `mode`, which therefore has to outlive the
    // device call it is passed to.
    if (pp.Windowed) return nullptr;
    mode = {};
    mode.Size = sizeof mode;
    mode.Width = pp.BackBufferWidth;
    mode.Height = pp.BackBufferHeight;
    mode.RefreshRate = pp.FullScreen_RefreshRateInHz;
    mode.Format = pp.BackBufferFormat;
    mode.ScanLineOrdering = D3DSCANLINEORDERING_UNKNOWN;
    return &mode;
}

// Phase 0 announces a coming reset, with `ok` 0; phase 1 follows the attempt, with `ok` 1 only if
// everything was restored.
void call_reset_handlers(int phase, int ok)
{
    // A copy, so that a handler that removes itself does not disturb the walk. A handler may also
    // remove another (an owner letting go of what it holds): one no longer registered is skipped,
    // since its data may be gone.
    const std::vector<ResetHandlerEntry> handlers = reset_handlers();
    for (const ResetHandlerEntry& e : handlers) {
        // The live list is read again for each entry. If A removes B during its call, B is still
        // in the copy but is not called; a handler added during the walk waits for the next one.
        const auto& live = reset_handlers();
        const bool registered = std::any_of(live.begin(), live.end(), [&](const ResetHandlerEntry& other) {
            return other.handler == e.handler && other.data == e.data;
        });
        if (registered) e.handler(phase, ok, e.data);
    }
}

int format_bits(D3DFORMAT format)
{
    int bits = 0;
    D3DFormatName(format, &bits);
    return bits;
}

} // namespace

float D3D_ScreenDepth = 0.0f;

CRITICAL_SECTION& graphics_lock()
{
    static CRITICAL_SECTION section = [] {
        CRITICAL_SECTION cs;
        InitializeCriticalSection(&cs);
        return cs;
    }();
    return section;
}

namespace gfx {

void log_hr(const char* operation, HRESULT hr)
{
    debug_printf("%s: %s", operation, GetHResultText(hr));
}

void log_resource(HRESULT hr, const wchar_t* name, const wchar_t* missing)
{
    // Tested first, so that no HRESULT text is looked up while logging is off.
    if (!DebugLogEnabled) return;
    debug_wprintf(L"%S: %S \"%s\"", "", GetHResultText(hr), name && *name ? name : missing);
}

void log_resource(HRESULT hr, const std::wstring& name, const wchar_t* missing)
{
    log_resource(hr, name.c_str(), missing);
}

std::wstring file_name_part(const std::wstring& path)
{
    return PathFindFileNameW(path.c_str());
}

} // namespace gfx

D3DApplication* D3D_GetApplication() { return g_app; }

// Null until an application exists and SetDevice has made its device.
IDirect3DDevice9Ex* D3D_GetDevice() { return g_app ? g_app->device.get() : nullptr; }

uint32_t D3D_TextureGeneration() { return g_texture_generation; }

// SetDevice prefers this window as the focus window over the one in the presentation parameters,
// so it has to be set before that call to count.
void D3D_SetMainWindow(HWND window) { g_main_window = window; }

HWND D3D_GetMainWindow() { return g_main_window; }

// Leaves an application with a Direct3D interface but no device yet; SetDevice makes that. An
// existing application is released first, even if creating the new one then fails.
bool D3D_CreateApplication(bool prefer_9on12)
{
    D3D_ReleaseApplication();
    D3DApplication* app = new (std::nothrow) D3DApplication();
    if (!app) return false;
    // Published before the interface is created, so the failure path below can clean up through
    // D3D_ReleaseApplication.
    g_app = app;

    HMODULE module = d3d9_module();
    auto create9ex = module ? reinterpret_cast<Direct3DCreate9ExFn>(
                                  reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate9Ex")))
                            : nullptr;
    auto create9on12 = module ? reinterpret_cast<Direct3DCreate9On12ExFn>(
                                    reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate9On12Ex")))
                              : nullptr;
    auto try9ex = [&] {
        if (!create9ex) return false;
        HRESULT hr = create9ex(D3D_SDK_VERSION, app->d3d.put());
        if (SUCCEEDED(hr) && app->d3d) return true;
        // Emptied after a failure so that the other runtime starts with a clear reference.
        app->d3d.reset();
        return false;
    };
    // Calls the entry without testing it, so it may run only when `create9on12` was found; the
    // selection below sees to that.
    auto try9on12 = [&] {
        D3D9On12Args args{};
        args.Enable9On12 = TRUE;
        HRESULT hr = create9on12(D3D_SDK_VERSION, &args, 1, app->d3d.put());
        if (SUCCEEDED(hr) && app->d3d) return true;
        app->d3d.reset();
        return false;
    };
    bool ok;
    // The preference sets just the order. With both entries present, a failed first choice falls
    // back to the other; without the 9On12 entry, plain 9Ex is the sole candidate.
    if (!create9on12) ok = try9ex();
    else if (!prefer_9on12) ok = try9ex() || try9on12();
    else ok = try9on12() || try9ex();
    if (!ok) {
        D3D_ReleaseApplication();
        return false;
    }
    return true;
}

void D3D_ReleaseApplication()
{
    if (!g_app) return;
    // The object deletes itself in this call, so the global must be cleared straight after. Until
    // the device is dropped near the end of that release, D3D_GetDevice still answers with it.
    g_app->Release();
    g_app = nullptr;
}

D3DPRESENT_PARAMETERS D3D_WindowedParameters(HWND window, UINT width, UINT height, bool depth)
{
    // Fields not set below stay zero, which means no multisampling and a fullscreen refresh rate
    // of 0, as a windowed device requires.
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferCount = 1;
    pp.hDeviceWindow = window;
    pp.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    pp.AutoDepthStencilFormat = depth ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

HRESULT D3DApplication::CheckAdapter(UINT adapter_ordinal, D3DDEVTYPE type)
{
    HRESULT hr = d3d->GetDeviceCaps(adapter_ordinal, type, &caps);
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(hr)) hr = d3d->GetAdapterDisplayMode(adapter_ordinal, &mode);
    if (SUCCEEDED(hr)) {
        // Fullscreen support is just noted in the capability bits; a failure here does not fail
        // the check.
        if (SUCCEEDED(d3d->CheckDeviceType(adapter_ordinal, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE)))
            caps_bits |= D3D_CAPS_FULLSCREEN_X8R8G8B8;
        // This windowed test with the desktop's own format decides the result. The adapter and
        // device type are recorded whether or not it passes.
        hr = d3d->CheckDeviceType(adapter_ordinal, type, mode.Format, mode.Format, TRUE);
        adapter = adapter_ordinal;
        device_type = type;
        if (SUCCEEDED(hr)) {
            caps_bits |= D3D_CAPS_WINDOWED_DESKTOP;
            return S_OK;
        }
    }
    log_hr("", hr);
    return hr;
}

// Null parameters reuse the ones stored by an earlier call.
HRESULT D3DApp::SetDevice(const D3DPRESENT_PARAMETERS* parameters, D3DDEVTYPE type)
{
    D3DApplication* app = g_app;
    if (!app || !app->d3d) return E_FAIL;
    if (parameters) app->present_params = *parameters;
    // The old device is let go before anything is checked, so a failed adapter check or creation
    // leaves the application without a device.
    app->device.reset();

    HRESULT hr = app->CheckAdapter(app->adapter, type);
    const char* behaviour_name = "Hardware vp";
    DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    // These are declared before the first jump to `failed`, and later locals sit in their own
    // braces, because C++ does not allow a goto to skip an initialisation in the same scope.
    D3DDISPLAYMODEEX mode{};
    D3DDISPLAYMODE desktop{};
    if (FAILED(hr)) goto failed;
    // Hardware vertex processing needs transform and lighting support and a vertex shader version
    // above 1.1. A card that reports exactly 1.1 gets software processing, one that reports 2.0
    // keeps hardware.
    if (!(app->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) || app->caps.VertexShaderVersion <= D3DVS_VERSION(1, 1)) {
        behaviour_name = "Software vp";
        behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    }
    {
        HWND focus = g_main_window ? g_main_window : app->present_params.hDeviceWindow;
        // The parameters are passed for writing: in windowed mode the runtime fills in a back
        // buffer size given as 0. The viewport set further down relies on those final values.
        hr = app->d3d->CreateDeviceEx(app->adapter, type, focus, behaviour, &app->present_params,
                                      fullscreen_mode(app->present_params, mode), app->device.put());
    }
    if (FAILED(hr)) goto failed;
    hr = app->d3d->GetAdapterIdentifier(app->adapter, 0, &app->identifier);
    if (FAILED(hr)) goto failed;
    {
        const D3DADAPTER_IDENTIFIER9& id = app->identifier;
        debug_printf("Display Driver Name: %s", id.Description);
        debug_printf("Driver File Name: %s", id.Driver);
        // Each half holds two 16-bit numbers. A HighPart of 0x001B0015 and a LowPart of 0x000E0BB8
        // print as 27.21.14.3000.
        debug_printf("Driver Version: %d.%02d.%02d.%04d", HIWORD(id.DriverVersion.HighPart),
                     LOWORD(id.DriverVersion.HighPart), HIWORD(id.DriverVersion.LowPart),
                     LOWORD(id.DriverVersion.LowPart));
        if (id.WHQLLevel != 0 && DebugLogEnabled) debug_printf("WHQL Certified.");
        const char* type_name = type == D3DDEVTYPE_HAL ? "HAL" : type == D3DDEVTYPE_REF ? "REF"
                                : type == D3DDEVTYPE_NULLREF ? "NULLREF" : "Unknown";
        debug_printf("Device Type: %s", type_name);
        debug_printf("Behavior: %s", behaviour_name);
        const DWORD ps = app->caps.PixelShaderVersion, vs = app->caps.VertexShaderVersion;
        debug_printf("Pixel Shader: %d.%d", static_cast<int>(D3DSHADER_VERSION_MAJOR(ps)),
                     static_cast<int>(D3DSHADER_VERSION_MINOR(ps)));
        debug_printf("Vertex Shader: %d.%d", static_cast<int>(D3DSHADER_VERSION_MAJOR(vs)),
                     static_cast<int>(D3DSHADER_VERSION_MINOR(vs)));
    }
    {
        // The device itself is asked, as either creation path may have succeeded. It counts as 12
        // only if the 9On12 interface is there and also yields a Direct3D 12 device.
        app->backend = 9;
        ComRef<IDirect3DDevice9On12Like> on12;
        if (SUCCEEDED(app->device->QueryInterface(kIID_IDirect3DDevice9On12, reinterpret_cast<void**>(on12.put())))
            && on12) {
            ComRef<IUnknown> d3d12;
            if (SUCCEEDED(on12->GetD3D12Device(kIID_ID3D12Device, reinterpret_cast<void**>(d3d12.put()))) && d3d12)
                app->backend = 12;
        }
        debug_printf("Backend: Direct3D %d", app->backend);
    }
    hr = app->d3d->GetAdapterDisplayMode(app->adapter, &desktop);
    if (FAILED(hr)) goto failed;
    if (desktop.RefreshRate)
        debug_printf("Desktop: %dx%dx%d(%dHz)", static_cast<int>(desktop.Width), static_cast<int>(desktop.Height),
                     format_bits(desktop.Format), static_cast<int>(desktop.RefreshRate));
    else
        debug_printf("Desktop: %dx%dx%d", static_cast<int>(desktop.Width), static_cast<int>(desktop.Height),
                     format_bits(desktop.Format));
    {
        // Covers the whole back buffer with the full depth range. Going through D3D_SetViewport
        // also fills the cached copy used by D3D_UpdateScreenTransform.
        D3DVIEWPORT9 vp{0, 0, app->present_params.BackBufferWidth, app->present_params.BackBufferHeight, 0.0f, 1.0f};
        D3D_SetViewport(vp);
    }
    D3D_ReportDisplayMode();
    return S_OK;

failed:
    log_hr("D3DApp::SetDevice", hr);
    return hr;
}

void D3D_ReportDisplayMode()
{
    D3DApplication* app = g_app;
    if (!app || !app->device) return;
    const D3DPRESENT_PARAMETERS& pp = app->present_params;
    D3DDISPLAYMODE mode{};
    // The size printed comes from the presentation parameters, the format and rate from this call;
    // if it fails, the zeroed mode is printed.
    app->device->GetDisplayMode(0, &mode);
    debug_printf(pp.Windowed ? "\r\nChanged windowed mode: %dx%dx%d:%dHz" : "\r\nChanged fullscreen mode: %dx%dx%d:%dHz",
                 static_cast<int>(pp.BackBufferWidth), static_cast<int>(pp.BackBufferHeight), format_bits(mode.Format),
                 static_cast<int>(mode.RefreshRate));
    ComRef<IDirect3DSurface9> surface;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(app->device->GetRenderTarget(0, surface.put())) && surface) {
        surface->GetDesc(&desc);
        debug_printf("Back Buffer:  %dx%d(%s)", static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                     D3DFormatName(desc.Format, nullptr));
    }
    if (pp.EnableAutoDepthStencil) {
        ComRef<IDirect3DSurface9> depth;
        if (SUCCEEDED(app->device->GetDepthStencilSurface(depth.put())) && depth) {
            depth->GetDesc(&desc);
            debug_printf("Depth Buffer: %dx%d(%s)", static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                         D3DFormatName(desc.Format, nullptr));
        }
    }
}

// Works in a fixed order: notify, release what lives in the default pool, reset, restore, notify
// again. Each restoring stage runs only if the one before it succeeded.
HRESULT D3DApplication::Reset(const D3DPRESENT_PARAMETERS* parameters)
{
    if (!device) return E_FAIL;
    GraphicsLockGuard lock;
    HRESULT hr = device->TestCooperativeLevel();
    // A lost device cannot be reset yet. Returning before the first notification means handlers
    // never see a phase 0 without its phase 1, and the caller can try again later.
    if (hr == D3DERR_DEVICELOST) {
        log_hr("D3DApplication::Reset", hr);
        return hr;
    }
    call_reset_handlers(0, 0);

    effects_lost_device();
    // Only the Direct3D surface is dropped. The D3DSurface object stays in the set with its
    // description, from which it is rebuilt after the reset.
    for (D3DSurface* s : surface_set())
        if (s->surface && s->desc.Pool == D3DPOOL_DEFAULT) s->surface.reset();
    planes_release_default_surfaces();
    textures_backup_and_release();
    if (parameters) present_params = *parameters;

    int ok = 0;
    D3DDISPLAYMODEEX mode{};
    hr = device->ResetEx(&present_params, fullscreen_mode(present_params, mode));
    if (SUCCEEDED(hr)) {
        effects_reset_device();
        hr = textures_restore();
    }
    if (SUCCEEDED(hr)) hr = planes_restore_surfaces();
    if (SUCCEEDED(hr)) {
        for (D3DSurface* s : surface_set()) {
            // Surfaces in other pools were not released above, and one that already has a surface
            // again needs no second one.
            if (s->desc.Pool != D3DPOOL_DEFAULT || s->surface) continue;
            const D3DSURFACE_DESC& d = s->desc;
            // The two flags also tell the kind of surface. A `lockable` of 0 or 1 means a render
            // target created with that flag; -1 there with a `discard` of 0 or 1 means a depth
            // buffer; -1 in both means a plain offscreen surface.
            if (s->lockable != -1)
                hr = device->CreateRenderTarget(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                                s->lockable, s->surface.put(), nullptr);
            else if (s->discard != -1)
                hr = device->CreateDepthStencilSurface(d.Width, d.Height, d.Format, d.MultiSampleType,
                                                       d.MultiSampleQuality, s->discard, s->surface.put(), nullptr);
            else
                hr = device->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_DEFAULT,
                                                         s->surface.put(), nullptr);
            if (FAILED(hr)) {
                log_resource(hr, s->name, L"no name");
                break;
            }
        }
    }
    if (FAILED(hr)) {
        log_hr("D3DApplication::Reset", hr);
    } else {
        D3D_ReportDisplayMode();
        ok = 1;
        // Other success codes are flattened, so callers see either S_OK or a failure.
        hr = S_OK;
    }
    // Runs after a failed attempt too, so that every handler told of the reset also learns how it
    // ended.
    call_reset_handlers(1, ok);
    return hr;
}

void D3DApplication::Release()
{
    // Surfaces released below take this guard again on the same thread, so the lock has to stay
    // re-entrant.
    GraphicsLockGuard lock;
    // Models hold textures: they go first.
    D3D_ReleaseObjects();
    ReleaseAllFonts();
    effects_release_all();
    while (!surface_set().empty()) {
        // The loop starts from the beginning each time, because the last release erases the entry
        // and would invalidate an iterator kept across it.
        D3DSurface* s = *surface_set().begin();
        // Drop every remaining reference: nothing may use the surface after the release.
        while (s->Release() > 0) {}
    }
    planes_release_all();
    textures_release_all();
    ++g_texture_generation;
    texture_cache_clear();
    ClearFileImageCache();
    wic_release_factory();
    // The device goes after everything created from it, and the Direct3D interface after the
    // device.
    device.reset();
    d3d.reset();
    // The object must have come from new, and no member may be touched after this.
    delete this;
}

void D3D_AddResetHandler(D3DResetHandler handler, void* data)
{
    // Added at the front, so the newest handler is called first in both phases. Duplicates are
    // kept, and such a handler is called once for each registration.
    reset_handlers().insert(reset_handlers().begin(), ResetHandlerEntry{handler, data});
}

bool D3D_RemoveResetHandler(D3DResetHandler handler, void* data)
{
    auto& list = reset_handlers();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const ResetHandlerEntry& e) { return e.handler == handler && e.data == data; });
    if (it == list.end()) return false;
    // Takes out a single entry, the newest match, so a pair registered twice has to be removed
    // twice.
    list.erase(it);
    return true;
}

HRESULT D3D_SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix)
{
    D3DApplication* app = g_app;
    if (!app || !app->device) return E_FAIL;
    // World, view and projection are remembered by the application; other states go to the device
    // alone. Without a device nothing is cached, unlike in D3D_SetLookAt and D3D_SetPerspective.
    if (state == D3DTS_WORLD) app->world = matrix;
    else if (state == D3DTS_VIEW) app->view = matrix;
    else if (state == D3DTS_PROJECTION) app->projection = matrix;
    return app->device->SetTransform(state, &matrix);
}

void D3D_SetLookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up)
{
    D3DApplication* app = g_app;
    if (!app) return;
    // The eye and target are kept beside the matrix because D3D_UpdateScreenTransform derives the
    // view direction from them.
    app->eye = eye;
    app->at = at;
    app->up = up;
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    app->view = view;
    if (app->device) app->device->SetTransform(D3DTS_VIEW, &view);
}

void D3D_SetPerspective(float fov, float aspect, float z_near, float z_far)
{
    D3DApplication* app = g_app;
    if (!app) return;
    app->fov = fov;
    app->aspect = aspect;
    app->z_near = z_near;
    app->z_far = z_far;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, fov, aspect, z_near, z_far);
    app->projection = projection;
    // Everything is cached by now, so the call is useful even before there is a device.
    if (app->device) app->device->SetTransform(D3DTS_PROJECTION, &projection);
}

HRESULT D3D_SetViewport(const D3DVIEWPORT9& viewport)
{
    D3DApplication* app = g_app;
    if (!app) return E_FAIL;
    app->viewport = viewport;
    // E_FAIL without a device does not undo the cached viewport.
    return app->device ? app->device->SetViewport(&viewport) : E_FAIL;
}

// Reads only cached values and needs no device. Call it after changing the camera, projection or
// viewport, or the screen matrices describe the previous state.
void D3D_UpdateScreenTransform()
{
    D3DApplication* app = g_app;
    if (!app) return;
    D3DXVECTOR3 dir = app->at - app->eye;
    D3DXVec3Normalize(&app->view_dir, &dir);
    const float hw = static_cast<float>(app->viewport.Width) * 0.5f;
    const float hh = static_cast<float>(app->viewport.Height) * 0.5f;
    const D3DXMATRIX& p = app->projection;
    // Projected x of the point (1, 1, 1/P34): pixels per world unit at unit depth.
    const float z = p._34 != 0.0f ? 1.0f / p._34 : 0.0f;
    const float w = p._14 + p._24 + z * p._34 + p._44;
    // With a usual perspective matrix P34 is 1 and P44 is 0, so w is 1 and the result is half the
    // width times P11: 800 pixels and a P11 of 1.5 give 600. An orthographic matrix has P34 0 and
    // P44 1, which again gives w 1.
    app->pixel_scale = w != 0.0f ? hw * (p._11 + p._21 + z * p._31 + p._41) / w : 0.0f;
    const D3DVIEWPORT9& vp = app->viewport;
    // Maps projected coordinates to pixels and turns y over. In an 800 by 600 viewport at the
    // origin, x from -1 to 1 becomes 0 to 800, and y from 1 to -1 becomes 0 to 600.
    app->viewport_matrix = D3DXMATRIX(hw, 0, 0, 0,
                                      0, -hh, 0, 0,
                                      0, 0, vp.MaxZ - vp.MinZ, 0,
                                      static_cast<float>(vp.X) + hw, static_cast<float>(vp.Y) + hh, vp.MinZ, 1);
    // Vectors are rows in D3DX, so the products read left to right: view, projection, viewport.
    D3DXMatrixMultiply(&app->view_proj, &app->view, &app->projection);
    D3DXMatrixMultiply(&app->screen_matrix, &app->view_proj, &app->viewport_matrix);
    // The pointer doubles as the validity flag. A matrix without an inverse, as with a viewport of
    // zero width, leaves it null.
    app->screen_inverse_ptr =
        D3DXMatrixInverse(&app->screen_inverse, nullptr, &app->screen_matrix) ? &app->screen_inverse : nullptr;
}

HRESULT D3D_SetRenderTarget(D3DTexture* texture)
{
    D3DApplication* app = g_app;
    if (!app || !app->device) return E_FAIL;
    ComRef<IDirect3DSurface9> surface;
    HRESULT hr;
    // A texture is drawn to through its top level; null switches back to the back buffer.
    if (texture) {
        IDirect3DTexture9* t = texture->texture2d();
        hr = t ? t->GetSurfaceLevel(0, surface.put()) : E_FAIL;
    } else {
        hr = app->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put());
    }
    if (SUCCEEDED(hr)) {
        // The cached viewport has to follow the new target, or later screen transforms would use
        // the old target's size.
        hr = app->device->SetRenderTarget(0, surface.get());
        // A new render target resets the viewport to its size.
        app->device->GetViewport(&app->viewport);
    }
    if (FAILED(hr)) log_hr("D3D_SetRenderTarget", hr);
    return hr;
}

HRESULT D3D_ColorFill(const D3DRectF* rect, D3DCOLOR colour)
{
    D3DApplication* app = g_app;
    if (!app || !app->device) return E_FAIL;
    D3DRectF r;
    if (rect) {
        r = *rect;
    } else {
        ComRef<IDirect3DSurface9> back;
        D3DSURFACE_DESC desc{};
        HRESULT hr = app->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put());
        if (SUCCEEDED(hr)) hr = back->GetDesc(&desc);
        if (FAILED(hr)) {
            log_hr("D3D_ColorFill", hr);
            return hr;
        }
        // Direct3D 9 puts pixel centres at whole coordinates, so a width of 800 runs from -0.5 to
        // 799.5 and covers pixels 0 to 799 exactly.
        r = {-0.5f, -0.5f, static_cast<float>(desc.Width) - 0.5f, static_cast<float>(desc.Height) - 0.5f};
    }
    struct Vertex { float x, y, z, rhw; D3DCOLOR colour; };
    // Four floats and a colour, packed as the vertex format below declares them; padding would
    // shift what the device reads.
    static_assert(sizeof(Vertex) == 20);
    // Ordered for a strip: the first three corners form one triangle, the last three the other. An
    // rhw of 1 marks the positions as already in pixels, so no transform applies.
    const Vertex quad[4] = {{r.left, r.top, D3D_ScreenDepth, 1.0f, colour},
                            {r.right, r.top, D3D_ScreenDepth, 1.0f, colour},
                            {r.left, r.bottom, D3D_ScreenDepth, 1.0f, colour},
                            {r.right, r.bottom, D3D_ScreenDepth, 1.0f, colour}};
    IDirect3DDevice9Ex* device = app->device.get();
    HRESULT hr = device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    if (SUCCEEDED(hr)) {
        // Without a texture the diffuse colour alone decides the fill. The vertex format and the
        // empty stage 0 stay set after the call.
        hr = device->SetTexture(0, nullptr);
        if (FAILED(hr)) log_hr("D3D_SetTexture", hr);
    }
    // Drawing from user memory leaves stream 0 unset, so code that draws from a vertex buffer
    // afterwards has to bind it again.
    if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    if (FAILED(hr)) log_hr("D3D_ColorFill", hr);
    return hr;
}

HRESULT D3D_ColorFillRect(const RECT* rect, D3DCOLOR colour)
{
    if (!rect) return D3D_ColorFill(nullptr, colour);
    // Edges need no half-pixel shift here: under the top-left fill rule a rectangle from 10 to 20
    // covers pixels 10 to 19.
    const D3DRectF r{static_cast<float>(rect->left), static_cast<float>(rect->top), static_cast<float>(rect->right),
                     static_cast<float>(rect->bottom)};
    return D3D_ColorFill(&r, colour);
}

void D3D_DispInfo()
{
    GraphicsLockGuard lock;
    D3DApplication* app = g_app;
    if (app && app->device)
        debug_printf("\r\n%-24s: %s", "AvailableTextureMem", FormatByteSizeU(app->device->GetAvailableTextureMem()));

    HRESULT hr = S_OK;
    HMODULE ddraw = LoadLibraryFromSystem(L"ddraw.dll");
    using CreateFn = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
    CreateFn create = ddraw ? reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawCreateEx")))
                            : nullptr;
    if (!create) {
        // Reached when either the library or its entry is not found.
        hr = HRESULT_FROM_WIN32(GetLastError());
    } else {
        ComRef<IDirectDraw7> dd;
        hr = create(nullptr, reinterpret_cast<void**>(dd.put()), kIID_IDirectDraw7, nullptr);
        if (SUCCEEDED(hr) && dd) {
            static const struct { DWORD caps; const char* name; } kinds[] = {
                {DDSCAPS_VIDEOMEMORY, "Video Memory"},
                {DDSCAPS_LOCALVIDMEM, "Local Video Memory"},
                {DDSCAPS_NONLOCALVIDMEM, "Non-Local Video Memory"},
                {DDSCAPS_TEXTURE, "Texture Memory"},
            };
            static_assert(sizeof kinds / sizeof kinds[0] == 4);
            for (const auto& kind : kinds) {
                DDSCAPS2 caps{};
                caps.dwCaps = kind.caps;
                DWORD total = 0, free_bytes = 0;
                HRESULT r = dd->GetAvailableVidMem(&caps, &total, &free_bytes);
                if (SUCCEEDED(r)) {
                    // Kept in its own string so that the second FormatByteSizeU call in the next
                    // line cannot affect it.
                    std::string total_text = FormatByteSizeU(total);
                    debug_printf("%-24s: %s(free: %s)", kind.name, total_text.c_str(), FormatByteSizeU(free_bytes));
                } else {
                    // A kind the driver cannot report gets its error printed in place of sizes;
                    // the other kinds are still queried.
                    debug_printf("%-24s: %s", kind.name, GetHResultText(r));
                }
            }
        }
    }
    // The DirectDraw object went out of scope in the block above, which matters because its code
    // lives in this library.
    if (ddraw) FreeLibrary(ddraw);
    if (FAILED(hr)) log_hr("D3D_DispInfo", hr);
}

D3DSurface::D3DSurface()
{
    GraphicsLockGuard lock;
    // Every surface registers itself here, so Reset and Release can reach it without its owner's
    // help.
    surface_set().insert(this);
}

D3DSurface::~D3DSurface() = default;

int32_t D3DSurface::Release()
{
    // Copied to a local because the member is gone once the object has deleted itself.
    int32_t count = --refcount;
    if (count == 0) {
        GraphicsLockGuard lock;
        surface.reset();
        // Leaves the set before the delete, so a later walk cannot meet a dangling pointer.
        surface_set().erase(this);
        delete this;
    }
    return count;
}
