/*
 * Saves the letter-boxed part of the back buffer as a picture file. RequestScreenshot only sets a
 * flag; TakeRequestedScreenshot, called by the frame step, clears it and runs TakeScreenshot,
 * which settles the path and then encodes and writes. Format 0 goes through WIC first and falls
 * back on D3DX, which handles the other formats directly. A failure that ends the attempt goes
 * through screenshot_failed, which logs it and gives the 0 that TakeScreenshot returns.
 */
#include "app/screenshot.h"

#include "app/frame_times.h"
#include "app/shell_globals.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/wic.h"
#include "foundation/platform/com_ref.h"

#include <d3dx9tex.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <cstdio>
#include <cwchar>

// The numbers are those of D3DXIMAGE_FILEFORMAT, to which TakeScreenshot casts the same setting,
// so the extension and the encoding must stay in step. A number without a case gets a bare dot.
const wchar_t* CaptureExtension(unsigned format)
{
    switch (format) {
    case 0: return L".bmp";
    case 1: return L".jpg";
    case 3: return L".png";
    case 4: return L".dds";
    case 6: return L".dib";
    default: return L".";
    }
}

std::wstring MakeScreenshotPath(const std::wstring& folder, const SYSTEMTIME& t, const wchar_t* extension,
                                bool (*exists)(const wchar_t* path))
{
    wchar_t buffer[64];
    swprintf(buffer, 64, L"\\%02d%02d%02d_%02d%02d%02d%ls", t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, extension);
    std::wstring path = folder + buffer;
    // The plain name is tried first, then counters from 1: with .png, 5 March 2024 at 14:07:09
    // gives "\240305_140709.png", and if that is taken "\240305_140709(1).png".
    for (int counter = 1; exists(path.c_str()); ++counter) {
        swprintf(buffer, 64, L"\\%02d%02d%02d_%02d%02d%02d(%d)%ls", t.wYear % 100, t.wMonth, t.wDay, t.wHour,
                 t.wMinute, t.wSecond, counter, extension);
        path = folder + buffer;
    }
    return path;
}

namespace {

// A folder of that name counts as taken too; a path whose attributes cannot be read counts as
// free.
bool path_exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool save_bmp_with_wic(IDirect3DSurface9* surface, const RECT& rect, const wchar_t* path)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc)))
        return false;
    const GUID* source = nullptr;
    const GUID* target = nullptr;
    // Direct3D names channels from the high bits down, WIC by byte order in memory, so X8R8G8B8 is
    // 32bppBGR. Target stays null where no other pixel format is asked for. An unlisted format
    // answers false, which sends the caller on to D3DX.
    switch (desc.Format) {
    case D3DFMT_R8G8B8: source = &GUID_WICPixelFormat24bppBGR; break;
    case D3DFMT_X8R8G8B8: source = &GUID_WICPixelFormat32bppBGR; target = &GUID_WICPixelFormat24bppBGR; break;
    case D3DFMT_A8B8G8R8: source = &GUID_WICPixelFormat32bppRGBA; target = &GUID_WICPixelFormat32bppBGRA; break;
    case D3DFMT_X8B8G8R8: source = &GUID_WICPixelFormat32bppRGB; target = &GUID_WICPixelFormat24bppBGR; break;
    default: return false;
    }
    if (!InitWic())
        return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return false;
    EncodedImage image;
    HRESULT hr = EncodePixelsAsBmp(locked.pBits, UINT(locked.Pitch), desc.Width, desc.Height, *source, &rect, target,
                                   image);
    // Unlocked before the result is looked at, so a failed encoding does not leave the back buffer
    // locked.
    surface->UnlockRect();
    if (FAILED(hr) || !image.memory)
        return false;
    void* bytes = GlobalLock(image.memory->handle);
    if (!bytes)
        return false;
    bool ok = SaveFileCreatingFolder(path, bytes, image.size);
    GlobalUnlock(image.memory->handle);
    return ok;
}

} // namespace

namespace {

// A screenshot that could not be taken is logged once per cause.
CauseFilter g_screenshot_failures;

// The error text is part of the cause, so one step failing with two different errors is logged
// twice.
int screenshot_failed(const char* what, HRESULT hr)
{
    char cause[160];
    std::snprintf(cause, sizeof cause, "%s: %s", what, GetHResultText(hr));
    if (g_screenshot_failures.is_new(cause))
        debug_printf("screenshot: %s", cause);
    return 0;
}

} // namespace

int TakeScreenshot(wchar_t* name)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!D3D_GetApplication() || !device)
        return screenshot_failed("no device", E_FAIL);
    ComRef<IDirect3DSurface9> back;
    if (const HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()); FAILED(hr) || !back)
        return screenshot_failed("the back buffer", FAILED(hr) ? hr : E_POINTER);
    unsigned format = shell::settings().CaptureFormat;
    const wchar_t* extension = CaptureExtension(format);
    std::wstring path;
    if (name && name[0]) {
        path = name;
        // PathAddExtensionW writes in place and needs room behind the name; the second resize cuts
        // the string back to its terminator. A name that already has an extension keeps it,
        // whatever the format.
        path.resize(32768);
        PathAddExtensionW(path.data(), extension);
        path.resize(wcslen(path.c_str()));
    } else {
        const wchar_t* folder = CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss");
        if (!folder)
            return screenshot_failed("no picture folder", E_FAIL);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        path = MakeScreenshotPath(folder, now, extension, path_exists);
        // wcsncpy fills the rest of its 32767 characters with zeros, so even a short path needs
        // the full-sized buffer.
        if (name)
            wcsncpy(name, path.c_str(), 32767);
    }
    RECT rect = shell::state().letter_box;
    if (format == 0 && save_bmp_with_wic(back.get(), rect, path.c_str()))
        return 1;
    ComRef<ID3DXBuffer> buffer;
    if (const HRESULT hr = D3DXSaveSurfaceToFileInMemory(buffer.put(), D3DXIMAGE_FILEFORMAT(format), back.get(), nullptr, &rect);
        FAILED(hr) || !buffer)
        return screenshot_failed("the picture's encoding", FAILED(hr) ? hr : E_POINTER);
    if (!SaveFileCreatingFolder(path.c_str(), buffer->GetBufferPointer(), buffer->GetBufferSize()))
        return screenshot_failed("the picture's file", HRESULT_FROM_WIN32(GetLastError()));
    return 1;
}

namespace {
bool g_screenshot_requested = false;
}

void RequestScreenshot() { g_screenshot_requested = true; }

bool TakeRequestedScreenshot()
{
    if (!g_screenshot_requested)
        return false;
    // Cleared before the attempt, so a picture that fails is not tried again every frame. Several
    // requests before one frame give one picture.
    g_screenshot_requested = false;
    TakeScreenshot(nullptr);
    // Writing the picture is no part of playing: this frame is left out of a battle's frame times.
    LeaveOutFrameTime();
    return true;
}
