// WIC decoding and BMP encoding, and the capture save that creates its folder.
#include "graphics/wic.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <strsafe.h>

#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/private/graphics_local.h"

using namespace gfx;

namespace {

int g_wic_state = 0;
ComRef<IWICImagingFactory>& factory()
{
    static ComRef<IWICImagingFactory> f;
    return f;
}

// COM errors are returned as their HRESULT; nothing may escape to the callers.
template <class F>
HRESULT guarded(F&& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

namespace gfx {
void wic_release_factory()
{
    factory().reset();
    if (g_wic_state == 1) g_wic_state = 0;
}
} // namespace gfx

int WicState() { return g_wic_state; }

bool InitWic()
{
    if (g_wic_state != 0) return g_wic_state > 0;
    GraphicsLockGuard lock;
    if (g_wic_state != 0) return g_wic_state > 0;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory().put()));
    if (FAILED(hr) || !factory()) {
        // Older systems only have the first factory; it serves every call made here.
        hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory().put()));
    }
    if (FAILED(hr) || !factory()) {
        factory().reset();
        g_wic_state = -1;
        debug_printf("Warning: WIC cannot initialized. %s", GetHResultText(FAILED(hr) ? hr : E_FAIL));
        return false;
    }
    g_wic_state = 1;
    return true;
}

HRESULT DecodeImage(const void* bytes, uint32_t size, ComRef<IWICBitmapSource>& out)
{
    out.reset();
    if (!bytes) return E_INVALIDARG;
    if (!factory()) return CO_E_NOTINITIALIZED;
    ComRef<IStream> stream(SHCreateMemStream(static_cast<const BYTE*>(bytes), size));
    if (!stream) return E_FAIL;
    ComRef<IWICBitmapDecoder> decoder;
    HRESULT hr = factory()->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put());
    ComRef<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
    if (SUCCEEDED(hr)) out.reset(frame.detach());
    return hr;
}

HRESULT CreateBitmapFromPixels(const void* pixels, UINT stride, UINT width, UINT height, REFWICPixelFormatGUID format,
                               ComRef<IWICBitmapSource>& out)
{
    out.reset();
    if (!pixels) return E_INVALIDARG;
    if (!factory()) return CO_E_NOTINITIALIZED;
    ComRef<IWICBitmap> bitmap;
    HRESULT hr = factory()->CreateBitmapFromMemory(width, height, format, stride, stride * height,
                                                   static_cast<BYTE*>(const_cast<void*>(pixels)), bitmap.put());
    if (SUCCEEDED(hr)) out.reset(bitmap.detach());
    return hr;
}

HRESULT EncodeImage(IWICBitmapSource* source, REFGUID container, EncodedImage& out)
{
    out = {};
    if (!factory()) return CO_E_NOTINITIALIZED;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!memory) return E_OUTOFMEMORY;
    auto owned = std::make_shared<GlobalMemory>(memory);
    ComRef<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(memory, FALSE, stream.put());
    ComRef<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory()->CreateEncoder(container, nullptr, encoder.put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> properties;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), properties.put());
    if (SUCCEEDED(hr)) hr = frame->Initialize(properties.get());
    if (SUCCEEDED(hr)) hr = frame->WriteSource(source, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    STATSTG stat{};
    if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr) && stat.cbSize.QuadPart > 0xFFFFFFFFull) hr = STRSAFE_E_INSUFFICIENT_BUFFER;
    if (FAILED(hr)) return hr; // the memory goes with `owned`
    // The stream may have grown the block: take the handle it holds now.
    HGLOBAL current = nullptr;
    if (SUCCEEDED(GetHGlobalFromStream(stream.get(), &current)) && current) owned->handle = current;
    out.memory = std::move(owned);
    out.size = static_cast<uint32_t>(stat.cbSize.QuadPart);
    return S_OK;
}

HRESULT EncodeImageAsBmp(const void* bytes, uint32_t size, EncodedImage& out)
{
    return guarded([&] {
        GraphicsLockGuard lock;
        if (!InitWic()) return CO_E_NOTINITIALIZED;
        ComRef<IWICBitmapSource> source;
        HRESULT hr = DecodeImage(bytes, size, source);
        if (SUCCEEDED(hr)) hr = EncodeImage(source.get(), GUID_ContainerFormatBmp, out);
        return hr;
    });
}

bool ImageHasTranslucentPixels(const void* bytes, uint32_t size)
{
    bool translucent = false;
    guarded([&] {
        GraphicsLockGuard lock;
        if (!InitWic()) return CO_E_NOTINITIALIZED;
        ComRef<IWICBitmapSource> source;
        HRESULT hr = DecodeImage(bytes, size, source);
        ComRef<IWICFormatConverter> converter;
        if (SUCCEEDED(hr)) hr = factory()->CreateFormatConverter(converter.put());
        if (SUCCEEDED(hr))
            hr = converter->Initialize(source.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                       0.0, WICBitmapPaletteTypeCustom);
        UINT width = 0, height = 0;
        if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
        if (FAILED(hr) || width == 0 || height == 0 || width > 16384 || height > 16384) return hr;
        std::vector<uint32_t> row(width);
        for (UINT y = 0; y < height && !translucent; ++y) {
            const WICRect line{0, INT(y), INT(width), 1};
            if (FAILED(converter->CopyPixels(&line, width * 4, width * 4, reinterpret_cast<BYTE*>(row.data()))))
                break;
            for (uint32_t p : row)
                if ((p >> 24) != 0xFF) {
                    translucent = true;
                    break;
                }
        }
        return S_OK;
    });
    return translucent;
}

HRESULT EncodePixelsAsBmp(const void* pixels, UINT stride, UINT width, UINT height, REFWICPixelFormatGUID format,
                          const RECT* clip, const WICPixelFormatGUID* target_format, EncodedImage& out)
{
    return guarded([&] {
        GraphicsLockGuard lock;
        if (!InitWic()) return CO_E_NOTINITIALIZED;
        ComRef<IWICBitmapSource> source;
        HRESULT hr = CreateBitmapFromPixels(pixels, stride, width, height, format, source);
        if (SUCCEEDED(hr) && clip && clip->right - clip->left >= 0 && clip->bottom - clip->top >= 0) {
            ComRef<IWICBitmapClipper> clipper;
            hr = factory()->CreateBitmapClipper(clipper.put());
            const WICRect r{clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top};
            if (SUCCEEDED(hr)) hr = clipper->Initialize(source.get(), &r);
            if (SUCCEEDED(hr)) source.reset(clipper.detach());
        }
        if (SUCCEEDED(hr) && target_format) {
            ComRef<IWICFormatConverter> converter;
            hr = factory()->CreateFormatConverter(converter.put());
            if (SUCCEEDED(hr))
                hr = converter->Initialize(source.get(), *target_format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                           WICBitmapPaletteTypeCustom);
            if (SUCCEEDED(hr)) source.reset(converter.detach());
        }
        if (SUCCEEDED(hr)) hr = EncodeImage(source.get(), GUID_ContainerFormatBmp, out);
        return hr;
    });
}

bool SaveFileCreatingFolder(const wchar_t* path, const void* bytes, DWORD size)
{
    if (!path) return false;
    if (SaveFileBuffer(path, bytes, size, false)) return true;
    std::wstring folder(path);
    if (folder.size() > 32767) folder.resize(32767);
    std::vector<wchar_t> buffer(folder.begin(), folder.end());
    buffer.push_back(0);
    PathRemoveFileSpecW(buffer.data());
    if (!buffer[0] || PathIsDirectoryW(buffer.data())) return false;
    if (SHCreateDirectoryExW(nullptr, buffer.data(), nullptr) != ERROR_SUCCESS) return false;
    return SaveFileBuffer(path, bytes, size, false);
}
