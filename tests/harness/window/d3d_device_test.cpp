// A real Direct3D 9Ex device under the test X server: clear to a colour and read it back.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

namespace {

// Owns one COM reference. The create calls write straight into p, and the destructor releases it
// even when a failed ASSERT leaves the test early. Do not copy a filled holder: both copies would
// release the same reference.
template <class T> struct Released {
    T* p = nullptr;
    ~Released() { if (p) p->Release(); }
    T* operator->() const { return p; }
};

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The result of RegisterClassW is not looked at: if the class is already registered in this
// process, CreateWindowW still finds it by name. The caller checks the window handle.
HWND make_window()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"marovel_device_test";
    RegisterClassW(&wc);
    return CreateWindowW(wc.lpszClassName, L"device test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                         0, 0, 320, 240, nullptr, nullptr, wc.hInstance, nullptr);
}

} // namespace

TEST(Direct3D, ClearColourReadsBack)
{
    HWND hwnd = make_window();
    ASSERT_NE(hwnd, nullptr);

    // Declared before the device and surfaces, so it is released after them.
    Released<IDirect3D9Ex> d3d;
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d.p), S_OK);

    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The back buffer's size is set apart from the 320 x 240 window. The surface that receives the
    // pixels must repeat this size and format, or GetRenderTargetData fails.
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 32;
    pp.hDeviceWindow = hwnd;
    Released<IDirect3DDevice9Ex> device;
    // D3DCREATE_FPU_PRESERVE keeps Direct3D from lowering the x87 precision of the calling thread.
    ASSERT_EQ(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,
                                  &pp, nullptr, &device.p), S_OK);

    const D3DCOLOR colour = D3DCOLOR_XRGB(0x20, 0x80, 0xC0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), S_OK);

    // With a discarding swap chain the back buffer is read before Present.
    Released<IDirect3DSurface9> back, copy;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back.p), S_OK);
    // GetRenderTargetData copies only into system memory, and that copy can then be locked for
    // reading.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy.p, nullptr), S_OK);
    ASSERT_EQ(device->GetRenderTargetData(back.p, copy.p), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Pitch counts bytes and may exceed the 64 * 4 = 256 that a row's pixels take, so the step
    // comes from it and not from the width. At a pitch of 256 this skips 64 * 16 = 1024 DWORDs,
    // and row[10] is pixel (10, 16).
    const DWORD* row = static_cast<const DWORD*>(locked.pBits) + (locked.Pitch / 4) * 16;
    // The top byte of X8R8G8B8 has no defined value, so only the 24 colour bits, 0x2080C0, are
    // compared.
    EXPECT_EQ(row[10] & 0xFFFFFF, colour & 0xFFFFFF);
    copy->UnlockRect();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);

    // D3DX comes from the DirectX runtime DLL.
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, 0.0f);
    EXPECT_FLOAT_EQ(m._11, 1.0f);
    Released<ID3DXBuffer> text;
    EXPECT_EQ(D3DXCreateBuffer(16, &text.p), S_OK);

    DestroyWindow(hwnd);
}
