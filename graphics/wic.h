// The Windows Imaging Component side of the graphics layer: decoding picture files, encoding
// BMP images (for the file-image cache and for screen captures), and saving captures into a
// folder that may not exist yet.
//
// The factory is made once on first use, under graphics_lock; when that fails the layer never
// tries again until the application release, and every operation answers CO_E_NOTINITIALIZED.
// COM must be initialised on the calling thread (the shell does it at start-up).
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <memory>

#include "foundation/platform/com_ref.h"
#include "graphics/image_cache.h"

// An encoded image in movable global memory, shared until the last holder lets go.
struct EncodedImage {
    std::shared_ptr<GlobalMemory> memory;
    uint32_t size = 0;
};

bool InitWic();
HRESULT DecodeImage(const void* bytes, uint32_t size, ComRef<IWICBitmapSource>& out);
HRESULT CreateBitmapFromPixels(const void* pixels, UINT stride, UINT width, UINT height, REFWICPixelFormatGUID format,
                               ComRef<IWICBitmapSource>& out);
HRESULT EncodeImage(IWICBitmapSource* source, REFGUID container, EncodedImage& out);
HRESULT EncodeImageAsBmp(const void* bytes, uint32_t size, EncodedImage& out);
// The form the file-image cache keeps: an uncompressed BMP, or an uncompressed A8R8G8B8 DDS
// when the picture has pixels that are not fully opaque (a BMP would lose their alpha).
HRESULT EncodeImageForCache(const void* bytes, uint32_t size, EncodedImage& out);
// A clip rectangle with a negative width or height encodes the whole image; a null target
// format keeps the source format.
HRESULT EncodePixelsAsBmp(const void* pixels, UINT stride, UINT width, UINT height, REFWICPixelFormatGUID format,
                          const RECT* clip, const WICPixelFormatGUID* target_format, EncodedImage& out);
bool SaveFileCreatingFolder(const wchar_t* path, const void* bytes, DWORD size);

