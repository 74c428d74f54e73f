// Golden picture comparison: WIC decoding, the tolerance rule and difference pictures.
#include "tools/common/picture_compare.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/write_png.h"

namespace tools {

// On false, `out` may already hold a new size or partly filled pixels, so use it only after true.
bool read_picture(const std::wstring& path, picture_t& out)
{
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    bool ok = false;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    // Each step needs the pointer made by the one before, and && stops at the first failure. The
    // 16384 limit also keeps the byte count in a UINT: 16384 x 16384 x 4 is 2^30.
    if (SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&out.width, &out.height)) &&
        out.width > 0 && out.height > 0 && out.width <= 16384 && out.height <= 16384 &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom))) {
        out.pixels.resize(size_t(out.width) * out.height);
        ok = SUCCEEDED(converter->CopyPixels(nullptr, out.width * 4, UINT(out.pixels.size() * 4),
                                             reinterpret_cast<BYTE*>(out.pixels.data())));
    }
    // Reached on success and failure alike; pointers of steps that never ran are still null.
    if (converter) converter->Release();
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    factory->Release();
    return ok;
}

// Alpha counts like the colours. Channels become int before subtracting so the difference can be
// negative: 0x10 against 0x18 passes, against 0x19 fails.
bool pixels_close(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > kPictureChannelTolerance)
            return false;
    return true;
}

int compare_pictures(const std::vector<std::wstring>& files, const char* tool)
{
    // Must come before the loop, since read_picture and write_png both create COM objects.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring name(tool, tool + std::strlen(tool));
    int result = 0;
    // Steps by pairs; a last file without a partner is left out, and an empty list gives 0.
    for (size_t i = 0; i + 1 < files.size(); i += 2) {
        picture_t golden, actual;
        if (!read_picture(files[i], golden) || !read_picture(files[i + 1], actual)) {
            std::fwprintf(stderr, L"%ls: cannot read %ls or %ls\n", name.c_str(), files[i].c_str(), files[i + 1].c_str());
            result = 1;
            continue;
        }
        // Equal sizes are required before the pixel loop, which uses one index for both pictures.
        if (golden.width != actual.width || golden.height != actual.height) {
            std::fwprintf(stderr, L"%ls: %ls has another size than its golden\n", name.c_str(), files[i + 1].c_str());
            result = 1;
            continue;
        }
        std::vector<std::uint32_t> diff(actual.pixels.size());
        size_t differing = 0;
        for (size_t p = 0; p < actual.pixels.size(); ++p) {
            const bool same = pixels_close(golden.pixels[p], actual.pixels[p]);
            differing += same ? 0 : 1;
            // Shifts the whole word, then masks off the bits that slid in from the neighbouring
            // channel, leaving a quarter of each: 0xFF8040 becomes 0x3F2010.
            diff[p] = same ? (0xFF000000u | ((actual.pixels[p] >> 2) & 0x3F3F3F)) : 0xFFFF0000u;
        }
        // Multiplied out to stay in whole numbers. Of 640 x 480 = 307200 pixels, 3072 may differ
        // and the 3073rd fails the picture.
        if (differing * 100 > actual.pixels.size() * size_t(100 - kPictureMatchPercent)) {
            std::fwprintf(stderr, L"%ls: %ls: %zu of %zu pixels differ\n", name.c_str(), files[i + 1].c_str(), differing,
                          actual.pixels.size());
            write_png(files[i + 1] + L".diff.png", actual.width, actual.height, diff);
            result = 1;
        }
    }
    return result;
}

} // namespace tools
