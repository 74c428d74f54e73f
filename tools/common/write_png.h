// The data tools' PNG writer: 32-bit BGRA pixels (0xAARRGGBB words, rows top first) into a PNG
// file through the Windows Imaging Component. COM must be initialised on the calling thread.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// `pixels` must hold width x height words, as rows are taken without padding. Returns true only
// when both commits succeeded.
inline bool write_png(const std::wstring& path, UINT width, UINT height, const std::vector<std::uint32_t>& pixels)
{
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    bool ok = false;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // The file is opened for writing before anything is encoded, so a later failure can leave an
    // incomplete file at `path`.
    if (SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(width, height))) {
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        // SetPixelFormat may replace `format` with one the encoder prefers and still succeed. The
        // comparison stops there, because the words would otherwise be written under a different
        // layout. The frame has to be committed before the encoder.
        ok = SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
             SUCCEEDED(frame->WritePixels(height, width * 4, UINT(pixels.size() * 4),
                                          reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(pixels.data())))) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    // Released in reverse order of creation, the frame before its encoder and the encoder before
    // its stream; a null marks a step never reached.
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    factory->Release();
    return ok;
}

} // namespace tools
