// WIC decoding and BMP encoding, and the capture save that creates its folder.
#include "graphics/wic.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <strsafe.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/private/graphics_local.h"

using namespace gfx;

namespace {

// Turns image file bytes or raw pixels into encoded pictures held in global memory, through one
// shared WIC factory. DecodeImage, CreateBitmapFromPixels and EncodeImage need that factory to
// exist already, so the three outer encoders take the graphics lock and call InitWic first. A
// picture travels as a chain of WIC sources (frame or bitmap, then clipper, then converter) whose
// pixels are pulled when the encoder writes them. This state is 0 before the first try, 1 when the
// factory is ready and -1 after a failure. Saving to disk is separate and uses no WIC.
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
    // An exception unwinds the lambda before it is caught here, so its lock guard and COM
    // references are gone by the time the error code is returned.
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
    // Back to 0 so that the next InitWic builds a new factory. A failed state of -1 stays, which
    // means a release does not bring about another try.
    if (g_wic_state == 1) g_wic_state = 0;
}
} // namespace gfx

bool InitWic()
{
    if (g_wic_state != 0) return g_wic_state > 0;
    GraphicsLockGuard lock;
    // Checked again under the lock, because another thread may have finished the set-up while this
    // one waited.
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
        // The failure is remembered: later calls return false at once, without a new attempt or a
        // second warning.
        g_wic_state = -1;
        debug_printf("Warning: WIC cannot initialized. %s", GetHResultText(FAILED(hr) ? hr : E_FAIL));
        return false;
    }
    g_wic_state = 1;
    return true;
}

// Gives the first frame only, so an animated picture yields its opening image. `out` is emptied
// first and stays null on every failure.
HRESULT DecodeImage(const void* bytes, uint32_t size, ComRef<IWICBitmapSource>& out)
{
    out.reset();
    if (!bytes) return E_INVALIDARG;
    if (!factory()) return CO_E_NOTINITIALIZED;
    // The stream holds its own copy of the bytes. The frame reads its pixels later, when they are
    // asked for, and must not depend on the caller's buffer.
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
    // WIC copies the rows into its own bitmap and does not write to them; the const cast only
    // satisfies the signature.
    HRESULT hr = factory()->CreateBitmapFromMemory(width, height, format, stride, stride * height,
                                                   static_cast<BYTE*>(const_cast<void*>(pixels)), bitmap.put());
    if (SUCCEEDED(hr)) out.reset(bitmap.detach());
    return hr;
}

HRESULT EncodeImage(IWICBitmapSource* source, REFGUID container, EncodedImage& out)
{
    out = {};
    if (!factory()) return CO_E_NOTINITIALIZED;
    // A stream over global memory needs a movable block, since it reallocates the block as the
    // encoder writes. It can therefore start at zero bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!memory) return E_OUTOFMEMORY;
    auto owned = std::make_shared<GlobalMemory>(memory);
    ComRef<IStream> stream;
    // FALSE keeps the stream from freeing the block on release; `owned` does that. It is declared
    // before the stream and so outlives it when a failure returns early.
    HRESULT hr = CreateStreamOnHGlobal(memory, FALSE, stream.put());
    ComRef<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory()->CreateEncoder(container, nullptr, encoder.put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> properties;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), properties.put());
    if (SUCCEEDED(hr)) hr = frame->Initialize(properties.get());
    if (SUCCEEDED(hr)) hr = frame->WriteSource(source, nullptr);
    // The order is fixed: the frame is committed before the encoder, and only after both does the
    // stream hold the complete file.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    STATSTG stat{};
    // The size comes from the stream, not the block, because a grown block can be larger than the
    // data written.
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

// The lock covers set-up, decoding and encoding together. `out` is cleared only once EncodeImage
// is reached, so after an earlier failure it keeps its former content.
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

namespace {

// Formats that cannot hold transparency; every other one is looked at pixel by pixel.
bool opaque_format(const WICPixelFormatGUID& f)
{
    static const WICPixelFormatGUID* const opaque[] = {
        &GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat8bppGray,    &GUID_WICPixelFormat16bppGray,
        &GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat16bppBGR565, &GUID_WICPixelFormat24bppBGR,
        &GUID_WICPixelFormat24bppRGB,   &GUID_WICPixelFormat32bppBGR,    &GUID_WICPixelFormat48bppRGB,
    };
    for (const WICPixelFormatGUID* o : opaque)
        if (IsEqualGUID(f, *o)) return true;
    // Palette and unknown formats end here too. Leaving an opaque format off the list costs only a
    // pixel scan, while listing one with alpha would lose its transparency.
    return false;
}

// Writes the low byte first, at any alignment: 0x80FF0000 becomes 00 00 FF 80, which is the blue,
// green, red, alpha order the DDS masks describe.
void put_u32(unsigned char* at, uint32_t v)
{
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

// The four-byte magic plus the header. A 2 by 2 picture takes 128 + 16 = 144 bytes, with its first
// pixel at offset 128.
constexpr uint32_t kDdsHeaderBytes = 4 + 124;

// An uncompressed A8R8G8B8 DDS around BGRA rows: D3DX reads it without decoding.
HRESULT encode_bgra_as_dds(const std::vector<uint32_t>& pixels, UINT width, UINT height, EncodedImage& out)
{
    const uint64_t total = kDdsHeaderBytes + uint64_t(pixels.size()) * 4;
    if (total > 0xFFFFFFFFull) return STRSAFE_E_INSUFFICIENT_BUFFER;
    // Zeroed because only the header fields in use are written below; the rest, such as depth and
    // mip count, must read as 0.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(total));
    if (!memory) return E_OUTOFMEMORY;
    auto owned = std::make_shared<GlobalMemory>(memory);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    if (!bytes) return E_OUTOFMEMORY;
    std::memcpy(bytes, "DDS ", 4);
    // Header offsets count from behind the magic, so h + 72 is byte 76 of the file.
    unsigned char* h = bytes + 4;
    put_u32(h + 0, 124);                            // header size
    put_u32(h + 4, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    put_u32(h + 8, height);
    put_u32(h + 12, width);
    put_u32(h + 16, width * 4);                     // pitch
    unsigned char* pf = h + 72;
    put_u32(pf + 0, 32);                            // pixel format size
    put_u32(pf + 4, 0x40 | 0x1);                    // RGB with alpha
    put_u32(pf + 12, 32);
    put_u32(pf + 16, 0x00FF0000);
    put_u32(pf + 20, 0x0000FF00);
    put_u32(pf + 24, 0x000000FF);
    put_u32(pf + 28, 0xFF000000);
    put_u32(h + 104, 0x1000);                       // a texture
    for (size_t i = 0; i < pixels.size(); ++i) put_u32(bytes + kDdsHeaderBytes + i * 4, pixels[i]);
    GlobalUnlock(memory);
    out.memory = std::move(owned);
    out.size = static_cast<uint32_t>(total);
    return S_OK;
}

} // namespace

// Keeps transparency where there is some: a picture with at least one pixel that is not fully
// opaque becomes a DDS, any other a BMP. The graphics lock is taken again by the nested calls, so
// it must allow re-entry by its own thread.
HRESULT EncodeImageForCache(const void* bytes, uint32_t size, EncodedImage& out)
{
    out = {};
    return guarded([&] {
        GraphicsLockGuard lock;
        if (!InitWic()) return CO_E_NOTINITIALIZED;
        ComRef<IWICBitmapSource> source;
        HRESULT hr = DecodeImage(bytes, size, source);
        if (FAILED(hr)) return hr;
        WICPixelFormatGUID format{};
        hr = source->GetPixelFormat(&format);
        if (FAILED(hr)) return hr;
        if (!opaque_format(format)) {
            UINT width = 0, height = 0;
            hr = source->GetSize(&width, &height);
            if (FAILED(hr)) return hr;
            // Keeps the byte counts below within UINT. 16384 by 16384 needs 1,073,741,824 bytes
            // and passes; 32768 by 16384 needs 2,147,483,648 and is refused.
            if (uint64_t(width) * height * 4 > 0x7FFFFFFFull) return STRSAFE_E_INSUFFICIENT_BUFFER;
            ComRef<IWICFormatConverter> converter;
            hr = factory()->CreateFormatConverter(converter.put());
            if (SUCCEEDED(hr))
                hr = converter->Initialize(source.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                           nullptr, 0.0, WICBitmapPaletteTypeCustom);
            std::vector<uint32_t> pixels(size_t(width) * height);
            if (SUCCEEDED(hr))
                hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                           reinterpret_cast<BYTE*>(pixels.data()));
            if (FAILED(hr)) return hr;
            // The first pixel with alpha below 0xFF decides, for example 0x80FF0000 with alpha
            // 0x80. A format with an alpha channel that is opaque throughout falls through to the
            // BMP path.
            for (uint32_t p : pixels)
                if ((p >> 24) != 0xFF) return encode_bgra_as_dds(pixels, width, height, out);
        }
        // An opaque picture is kept as the file images keep it.
        source.reset();
        // Decodes again from the original bytes, so the BMP is made from the source's own pixel
        // format and not from the BGRA copy.
        return EncodeImageAsBmp(bytes, size, out);
    });
}

HRESULT EncodePixelsAsBmp(const void* pixels, UINT stride, UINT width, UINT height, REFWICPixelFormatGUID format,
                          const RECT* clip, const WICPixelFormatGUID* target_format, EncodedImage& out)
{
    return guarded([&] {
        GraphicsLockGuard lock;
        if (!InitWic()) return CO_E_NOTINITIALIZED;
        ComRef<IWICBitmapSource> source;
        HRESULT hr = CreateBitmapFromPixels(pixels, stride, width, height, format, source);
        // A null clip or one with a negative side is ignored and the whole picture is encoded.
        if (SUCCEEDED(hr) && clip && clip->right - clip->left >= 0 && clip->bottom - clip->top >= 0) {
            ComRef<IWICBitmapClipper> clipper;
            hr = factory()->CreateBitmapClipper(clipper.put());
            // WIC wants a corner and a size: left 10, top 20, right 110, bottom 70 becomes x 10, y
            // 20, width 100, height 50.
            const WICRect r{clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top};
            if (SUCCEEDED(hr)) hr = clipper->Initialize(source.get(), &r);
            // The clipper holds its own reference to the bitmap, so replacing `source` extends the
            // chain without losing what lies beneath. Clipping first also means that only the kept
            // pixels are converted.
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
    // Tried first, so the folder is looked at only after a failed save.
    if (SaveFileBuffer(path, bytes, size, false)) return true;
    std::wstring folder(path);
    if (folder.size() > 32767) folder.resize(32767);
    // A writable copy, because PathRemoveFileSpecW cuts the string in place: C:\shots\june\a.bmp
    // becomes C:\shots\june.
    std::vector<wchar_t> buffer(folder.begin(), folder.end());
    buffer.push_back(0);
    PathRemoveFileSpecW(buffer.data());
    // With no folder part, or a folder that already exists, the save failed for another reason and
    // a retry would not help.
    if (!buffer[0] || PathIsDirectoryW(buffer.data())) return false;
    // Creates the missing parent folders as well; the save is then tried once more.
    if (SHCreateDirectoryExW(nullptr, buffer.data(), nullptr) != ERROR_SUCCESS) return false;
    return SaveFileBuffer(path, bytes, size, false);
}
