// The device fixture of the graphics window tests.
#include "tests/graphics/window/graphics_fixture.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>

#include "graphics/font.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/wic.h"
#include "tests/support/d3d_window.h"

namespace graphics_test {

HWND test_window()
{
    // The window is made on the first call and shared by the tests after that; what is fresh for
    // each test is the device, not the window.
    static HWND window = marovel::test::make_window(L"marovel_graphics_test", kWidth, kHeight);
    return window;
}

void DeviceTest::SetUp()
{
    // A failed ASSERT leaves SetUp at once, so device_ok stays false and GoogleTest skips the
    // test's body but still runs TearDown.
    ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
    ASSERT_TRUE(GdiplusInitialize());
    D3D_AddResetHandler(&D3DFont::OnDeviceReset, nullptr);
    device_ok = true;
}

void DeviceTest::TearDown()
{
    // Removal matches function and data together, so the null here has to agree with the one given
    // in SetUp. It comes before the application object is released.
    D3D_RemoveResetHandler(&D3DFont::OnDeviceReset, nullptr);
    D3D_ReleaseApplication();
}

void DeviceTest::begin_frame(D3DCOLOR clear)
{
    IDirect3DDevice9Ex* d = device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    d->BeginScene();
    // Without the depth test, later drawing covers earlier drawing whatever its z.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Colour and alpha are texture times vertex colour, so a white, opaque vertex colour shows the
    // texture unchanged.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Point sampling mixes no neighbouring texels, so a picture drawn at its own size reads back
    // with its own colours.
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

void DeviceTest::end_frame()
{
    device()->EndScene();
}

std::vector<uint32_t> DeviceTest::read_back() { return marovel::test::read_back_buffer(kWidth, kHeight); }

std::wstring write_picture(const std::wstring& folder, const wchar_t* name, const GUID& container, UINT width,
                           UINT height, uint32_t (*colour)(UINT x, UINT y))
{
    // The width is widened before the multiplication, so the product is not computed in 32 bits.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) pixels[size_t(y) * width + x] = colour(x, y);
    // This and the later failures return an empty path, which callers can tell from a written
    // file.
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
    // PNG keeps its alpha channel. The other containers get 24-bit pixels, so any alpha from the
    // colour function is lost there.
    const bool opaque = container != GUID_ContainerFormatPng;
    if (FAILED(converter->Initialize(source.get(), opaque ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return L"";
    EncodedImage encoded;
    if (FAILED(EncodeImage(converter.get(), container, encoded))) return L"";
    const std::wstring path = folder + L"\\" + name;
    // The encoded bytes live in a global memory block and have an address only while it is locked.
    // The result of the save is therefore kept until after the unlock instead of being returned
    // directly.
    const void* bytes = GlobalLock(encoded.memory->handle);
    const bool ok = SaveFileCreatingFolder(path.c_str(), bytes, encoded.size);
    GlobalUnlock(encoded.memory->handle);
    return ok ? path : L"";
}

bool near_colour(uint32_t a, uint32_t b, int tolerance)
{
    // The shifts 0, 8 and 16 cover blue, green and red. The top byte is not compared, so
    // 0xFF3080C0 and 0x3080C0 count as equal even with tolerance 0.
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

D3DMesh* first_container(D3DObject* object)
{
    // The callback captures nothing and reaches this variable through its void pointer. If it is
    // never called, the null set here is the answer.
    D3DMesh* found = nullptr;
    object->ForEachMeshContainer(
        [](D3DObject*, D3DFrame*, D3DMesh* c, void* p) {
            *static_cast<D3DMesh**>(p) = c;
            return 0;
        },
        &found);
    return found;
}

} // namespace graphics_test
