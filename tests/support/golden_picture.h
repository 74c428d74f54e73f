// Golden pictures of the window tests: 32-bit pictures saved and read as PNG through WIC, and the
// shared tolerance (99 % of the pixels within 8 in every channel). UPDATE_GOLDEN=1 writes the
// picture as the new golden instead of comparing.
#pragma once

#include "foundation/platform/com_ref.h"
#include "tests/support/test_paths.h"

#include <windows.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace marovel::test {

inline bool save_png(const std::wstring& path, const std::vector<uint32_t>& pixels, UINT width, UINT height)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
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

// The picture's pixels when it is width x height; empty otherwise or when it cannot be read.
inline std::vector<uint32_t> load_png(const std::wstring& path, UINT width, UINT height)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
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

// Compares the picture with the golden PNG (a path below the repository); the picture itself is
// kept in a scratch folder named after the golden for a look when they differ.
inline ::testing::AssertionResult matches_golden(const std::wstring& golden_relative, const std::vector<uint32_t>& image,
                                                 UINT width, UINT height)
{
    auto narrow = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
    const std::wstring golden = source_path(golden_relative);
    std::wstring name = golden_relative.substr(golden_relative.find_last_of(L"/\\") + 1);
    const std::wstring actual = scratch_folder(L"golden_" + name) + L"\\" + name;
    if (!save_png(actual, image, width, height))
        return ::testing::AssertionFailure() << "the picture could not be written";
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        if (!CopyFileW(actual.c_str(), golden.c_str(), FALSE))
            return ::testing::AssertionFailure() << "the golden could not be written: " << narrow(golden);
        return ::testing::AssertionSuccess();
    }
    const std::vector<uint32_t> expected = load_png(golden, width, height);
    if (expected.size() != image.size())
        return ::testing::AssertionFailure() << "no golden picture of " << width << " x " << height << ": "
                                             << narrow(golden);
    size_t off = 0;
    for (size_t i = 0; i < image.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((image[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF)) > 8) {
                ++off;
                break;
            }
    if (off > image.size() / 100)
        return ::testing::AssertionFailure() << off << " pixels differ (" << narrow(actual) << ")";
    return ::testing::AssertionSuccess();
}

} // namespace marovel::test
