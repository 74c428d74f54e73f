// Golden pictures of the window tests: pictures read and written as PNG through WIC (32-bit
// 0xXXRRGGBB words, rows top first) and the shared tolerance of a golden comparison: at most 1 %
// of the pixels may differ by more than 8 in some channel.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/platform/com_ref.h"

namespace marovel::test {

inline bool save_png(const std::wstring& path, const std::vector<uint32_t>& pixels, UINT width, UINT height)
{
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapEncoder> encoder;
    ComRef<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    return pixels.size() == size_t(width) * height &&
           SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put()))) &&
           SUCCEEDED(factory->CreateStream(stream.put())) &&
           SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) &&
           SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
           SUCCEEDED(encoder->CreateNewFrame(frame.put(), nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
           SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
           SUCCEEDED(frame->WritePixels(height, width * 4, UINT(pixels.size() * 4),
                                        reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// Empty when the file is missing, not a picture or not of that size.
inline std::vector<uint32_t> load_png(const std::wstring& path, UINT width, UINT height)
{
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    std::vector<uint32_t> pixels(size_t(width) * height);
    UINT w = 0, h = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put()))) ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&w, &h)) || w != width || h != height ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->CopyPixels(nullptr, width * 4, UINT(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data()))))
        return {};
    return pixels;
}

// The count of pixels that differ by more than 8 in some channel (every pixel when the sizes
// differ).
inline size_t differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 8) {
                ++differ;
                break;
            }
    return differ;
}

// Within the shared tolerance of a golden picture.
inline bool near_golden(const std::vector<uint32_t>& image, const std::vector<uint32_t>& golden)
{
    return !golden.empty() && differing_pixels(image, golden) <= image.size() / 100;
}

// Whether this run rewrites the goldens (UPDATE_GOLDEN=1).
inline bool updating_goldens()
{
    const char* update = std::getenv("UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

} // namespace marovel::test
