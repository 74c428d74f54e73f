// The device fixture of the graphics window tests.
#include "tests/graphics/window/graphics_fixture.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>

#include "graphics/font.h"
#include "graphics/wic.h"

namespace graphics_test {

namespace {
LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }
} // namespace

HWND test_window()
{
    static HWND window = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"marovel_graphics_test";
        RegisterClassW(&wc);
        RECT r{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        return CreateWindowW(wc.lpszClassName, L"graphics test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return window;
}

void DeviceTest::SetUp()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = test_window();
    ASSERT_NE(window, nullptr);
    D3D_SetMainWindow(window);
    ASSERT_TRUE(D3D_CreateApplication(false));
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, kWidth, kHeight, true);
    ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
    ASSERT_TRUE(GdiplusInitialize());
    D3D_AddResetHandler(&D3DFont::OnDeviceReset, nullptr);
    device_ok = true;
}

void DeviceTest::TearDown()
{
    D3D_RemoveResetHandler(&D3DFont::OnDeviceReset, nullptr);
    D3D_ReleaseApplication();
}

void DeviceTest::begin_frame(D3DCOLOR clear)
{
    IDirect3DDevice9Ex* d = device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

void DeviceTest::end_frame()
{
    device()->EndScene();
}

std::vector<uint32_t> DeviceTest::read_back()
{
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    IDirect3DDevice9Ex* d = device();
    ComRef<IDirect3DSurface9> back, copy;
    if (FAILED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()))) return out;
    if (FAILED(d->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr)))
        return out;
    if (FAILED(d->GetRenderTargetData(back.get(), copy.get()))) return out;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return out;
    for (UINT y = 0; y < kHeight; ++y)
        memcpy(&out[size_t(y) * kWidth], static_cast<const char*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    copy->UnlockRect();
    return out;
}

std::wstring write_picture(const std::wstring& folder, const wchar_t* name, const GUID& container, UINT width,
                           UINT height, uint32_t (*colour)(UINT x, UINT y))
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) pixels[size_t(y) * width + x] = colour(x, y);
    if (!InitWic()) return L"";
    ComRef<IWICBitmapSource> source;
    if (FAILED(CreateBitmapFromPixels(pixels.data(), width * 4, width, height, GUID_WICPixelFormat32bppBGRA, source)))
        return L"";
    ComRef<IWICBitmapSource> converted;
    // JPEG and BMP encoders take 24-bit pixels.
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return L"";
    ComRef<IWICImagingFactory> f(factory);
    ComRef<IWICFormatConverter> converter;
    f->CreateFormatConverter(converter.put());
    const bool opaque = container != GUID_ContainerFormatPng;
    if (FAILED(converter->Initialize(source.get(), opaque ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return L"";
    EncodedImage encoded;
    if (FAILED(EncodeImage(converter.get(), container, encoded))) return L"";
    const std::wstring path = folder + L"\\" + name;
    const void* bytes = GlobalLock(encoded.memory->handle);
    const bool ok = SaveFileCreatingFolder(path.c_str(), bytes, encoded.size);
    GlobalUnlock(encoded.memory->handle);
    return ok ? path : L"";
}

bool near_colour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

} // namespace graphics_test
