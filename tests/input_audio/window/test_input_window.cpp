#define DIRECTINPUT_VERSION 0x0800
#include "input_audio/input/device_seams.h"
#include "input_audio/input/input_state.h"
#include "foundation/log/debug_log.h"
#include "tests/input_audio/log_text.h"
#include "tests/support/test_paths.h"
#include "tests/support/key_input.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <dinput.h>

#include <string>
#include <vector>

namespace {

LRESULT CALLBACK input_test_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DIApplication::ProcessMessage(message, wParam, lParam);
    // WM_INPUT goes on to the default procedure too, which frees the packet.
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND make_input_window()
{
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = input_test_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"marovel_input_test";
        return RegisterClassW(&wc);
    }();
    if (!atom)
        return nullptr;
    HWND window = CreateWindowExW(0, L"marovel_input_test", L"input test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) {
        SetForegroundWindow(window);
        SetActiveWindow(window);
        SetFocus(window);
    }
    return window;
}

using marovel::test::key_event;
using marovel::test::pump_pending;
using marovel::test::pump_until;
using marovel::test::wait_until;

class InputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovel::input::reset_input_state();
        input::SetXInputFunctions(nullptr, nullptr);
        window = make_input_window();
        ASSERT_NE(window, nullptr);
        // Keys go to the focused window.
        pump_until([this] { return GetFocus() == window; }, 2000);
    }
    void TearDown() override
    {
        tovel::input::reset_input_state();
        DestroyWindow(window);
    }
    HWND window = nullptr;
};

} // namespace

TEST_F(InputWindow, StartsUpReadsTheKeyboardAndShutsDown)
{
    ASSERT_EQ(DIApplication::Get(), nullptr);
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    DIApplication* d = DIApplication::Get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->hwnd, window);
    EXPECT_TRUE(d->directInput);
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    ASSERT_TRUE(d->keyboard);
    ASSERT_TRUE(d->mouse);
    EXPECT_GT(d->repeatDelay, 0.0);
    EXPECT_GT(d->repeatInterval, 0.0);

    // A key typed into the focused window reaches the table, whichever path feeds it.
    key_event('K', false);
    EXPECT_TRUE(pump_until([d] { return d->keyboard->keys['K'] == 0x80; }));
    DIApplication::Poll(7);
    EXPECT_EQ(d->keys['K'], 0x80) << "raw: " << int(d->keyboard->raw);
    EXPECT_LT(d->keyRepeat['K'], 0);
    EXPECT_EQ(d->changed, 1);
    key_event('K', true);
    EXPECT_TRUE(pump_until([d] { return d->keyboard->keys['K'] == 0; }));
    DIApplication::Poll(7);
    EXPECT_EQ(d->keys['K'], 0);

    // Initialising again replaces the object.
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    EXPECT_FALSE(DIApplication::Get()->keyboard);
    DIApplication::Release();
    EXPECT_EQ(DIApplication::Get(), nullptr);
    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    EXPECT_EQ(count, 0u) << "Raw Input is unregistered";
}

TEST_F(InputWindow, DirectInputKeyboardAndMouseDevicesPoll)
{
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    IDirectInput8W* directInput = DIApplication::Get()->directInput.get();
    struct device_case_t {
        const GUID* guid;
        const DIDATAFORMAT* format;
        DWORD size;
    };
    const device_case_t devices[] = {{&GUID_SysKeyboard, &c_dfDIKeyboard, 256},
                                     {&GUID_SysMouse, &c_dfDIMouse2, sizeof(DIMOUSESTATE2)}};
    for (const auto& c : devices) {
        IDirectInputDevice8W* device = nullptr;
        ASSERT_EQ(directInput->CreateDevice(*c.guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(c.format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        EXPECT_TRUE(SUCCEEDED(device->Acquire()));
        std::vector<unsigned char> state(c.size);
        EXPECT_EQ(device->GetDeviceState(c.size, state.data()), DI_OK);
        device->Unacquire();
        device->Release();
    }
}

TEST_F(InputWindow, AutomaticPadChoiceWithoutPadsFindsNothingOrAnAttachedController)
{
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    const HRESULT hr = DIApplication::SetPadDevice(nullptr, 0xFFFFFFFF);
    DIApplication* d = DIApplication::Get();
    if (hr == S_FALSE) {
        EXPECT_FALSE(d->padDevice);
        EXPECT_FALSE(d->hasXInput);
    } else {
        EXPECT_TRUE(d->padDevice || d->hasXInput) << "a controller is attached to this machine";
    }
    // The poll is safe with or without a pad.
    DIApplication::Poll(7);
    DIApplication::ReportDevices();
}

TEST_F(InputWindow, StartUpSelectsTheStoredPadAndLogsTheDevices)
{
    const std::wstring log = marovel::test::scratch_folder(L"input_window") + L"\\input.log";
    DeleteFileW(log.c_str());
    ResetDebugLog(log.c_str());
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    const uint32_t slot = 2;
    EXPECT_TRUE(input::StartInputDevices({true, 1, &slot, 4}));
    DIApplication* d = DIApplication::Get();
    EXPECT_TRUE(d->hasXInput);
    EXPECT_EQ(d->xinput.userIndex, 2);
    EXPECT_TRUE(d->keyboard && d->mouse);
    ResetDebugLog();

    const std::string text = marovel::test::ascii_log_text(log);
    EXPECT_NE(text.find("Mouse: "), std::string::npos) << text;
    EXPECT_NE(text.find("Keyboard: "), std::string::npos) << text;
    EXPECT_NE(text.find("Game Controller: XInput\r\n  User index: 2\r\n"), std::string::npos) << text;

    // With the pad switched off nothing is selected.
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    EXPECT_FALSE(input::StartInputDevices({false, 0, nullptr, 0}));
    EXPECT_FALSE(DIApplication::Get()->hasXInput);
    EXPECT_FALSE(DIApplication::Get()->padDevice);
}

TEST_F(InputWindow, SyncKeyStatePicksUpKeysFromTheSystem)
{
    ASSERT_EQ(DIApplication::Initialize(window), S_OK);
    DIApplication::SetKeyboardDevice();
    DIApplication::SetMouseDevice();
    DIApplication* d = DIApplication::Get();
    // The press reaches the system's key state; no message is handled before the resync.
    key_event('J', false);
    EXPECT_TRUE(wait_until([] { return (GetAsyncKeyState('J') & 0x8000) != 0; }));
    d->changed = 0;
    DIApplication::SyncKeyState(false);
    EXPECT_EQ(d->keyboard->keys['J'], 0x80);
    EXPECT_EQ(d->keys['J'], 0x80);
    EXPECT_EQ(d->changed, 1);
    // Clearing flushes it although the key is still down.
    DIApplication::SyncKeyState(true);
    EXPECT_EQ(d->keys['J'], 0);
    key_event('J', true);
    EXPECT_TRUE(wait_until([] { return (GetAsyncKeyState('J') & 0x8000) == 0; }));
    pump_pending();
}
