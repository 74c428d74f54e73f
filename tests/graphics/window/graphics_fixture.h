// A real device for the graphics tests: a window, COM, the application object with a windowed
// discarding swap chain, and GDI+. Each test gets a fresh device; the application release at
// the end frees whatever the test left behind.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"

struct D3DMesh;
class D3DObject;

namespace graphics_test {

constexpr UINT kWidth = 256;
constexpr UINT kHeight = 128;

HWND test_window();

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    IDirect3DDevice9Ex* device() const { return D3D_GetDevice(); }
    // Clears the back buffer and begins a scene with the states 2D drawing uses.
    void begin_frame(D3DCOLOR clear = 0xFF000000);
    void end_frame();
    // The back buffer as X8R8G8B8 rows (read before Present: the swap chain discards).
    std::vector<uint32_t> read_back();
    uint32_t pixel(const std::vector<uint32_t>& image, int x, int y) const { return image[size_t(y) * kWidth + x] & 0xFFFFFF; }
    bool device_ok = false;
};

// Pixels of a picture file written by WIC: container is a GUID_ContainerFormat*.
std::wstring write_picture(const std::wstring& folder, const wchar_t* name, const GUID& container, UINT width,
                           UINT height, uint32_t (*colour)(UINT x, UINT y));

// True when two colours differ by at most `tolerance` in every channel.
bool near_colour(uint32_t a, uint32_t b, int tolerance);

// The first mesh container of the object's tree; null when it has none.
D3DMesh* first_container(D3DObject* object);

} // namespace graphics_test
