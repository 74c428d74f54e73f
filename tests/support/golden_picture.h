// Golden pictures of the window tests: a frame read back from the device is compared with a PNG
// kept in the repository. The shared tolerance: at least 99 % of the pixels lie within 8 of the
// golden in every colour channel. UPDATE_GOLDEN=1 writes the frame as the new golden instead
// (look at it and commit it with the reason). Every frame is also written to a scratch folder of
// the build, so a failure can be looked at. COM must be initialised on the calling thread.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/platform/com_ref.h"
#include "tests/support/test_paths.h"

namespace marovel::test {

// 32-bit pixels (0x00RRGGBB, rows top first) into a PNG file; false on failure.
inline bool write_picture_png(const std::wstring& path, UINT width, UINT height, const std::vector<uint32_t>& pixels)
{
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapEncoder> encoder;
    ComRef<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    return pixels.size() == size_t(width) * height &&
           SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.put()))) &&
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

// A PNG's pixels when it is width x height; empty otherwise.
inline std::vector<uint32_t> read_picture_png(const std::wstring& path, UINT width, UINT height)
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

// The pixels of two pictures that lie within the tolerance in every channel.
inline size_t pixels_within(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    size_t close = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        bool within = true;
        for (int shift : {0, 8, 16})
            within = within && std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) <= tolerance;
        close += within;
    }
    return close;
}

// Compares a frame with the golden at `golden` (a path below the repository, without ".png").
inline void expect_golden_picture(const std::wstring& golden, const std::vector<uint32_t>& frame, UINT width,
                                  UINT height)
{
    const std::wstring name = golden.substr(golden.find_last_of(L"/\\") + 1);
    const std::wstring actual = scratch_folder(L"golden_" + name) + L"\\" + name + L".png";
    ASSERT_TRUE(write_picture_png(actual, width, height, frame));
    const std::wstring path = source_path(golden + L".png");
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        EXPECT_TRUE(CopyFileW(actual.c_str(), path.c_str(), FALSE));
        return;
    }
    const std::vector<uint32_t> expected = read_picture_png(path, width, height);
    const std::string shown(name.begin(), name.end());
    ASSERT_EQ(expected.size(), frame.size()) << "no golden picture " << shown;
    const size_t close = pixels_within(expected, frame, 8);
    EXPECT_GE(close * 100, frame.size() * 99)
        << shown << ": " << frame.size() - close << " pixels differ (" << std::string(actual.begin(), actual.end()) << ")";
}

}  // namespace marovel::test
