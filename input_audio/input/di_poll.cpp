// The per-frame read of the input device object and what feeds it between two polls: Raw Input
// packets, key and mouse messages where Raw Input is not registered, and the resynchronisation
// from the system's key state.
#define DIRECTINPUT_VERSION 0x0800
#include "input_audio/input/input_state.h"

#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/locks.h"
#include "input_audio/input/device_seams.h"
#include "input_audio/input/di_application_local.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/key_names.h"

#include <windows.h>
#include <dinput.h>
#include <xinput.h>

#include <cstddef>
#include <cstring>
#include <utility>

// pad_read copies the raw device state over the start of PadState byte for byte, so this size and
// the hat vector's place right behind it must both hold or the copy would fill the wrong fields.
static_assert(sizeof(DIJOYSTATE2) == 272, "the pad state starts with DIJOYSTATE2");
static_assert(offsetof(input::PadState, povX) == sizeof(DIJOYSTATE2), "the hat vector follows DIJOYSTATE2");

namespace input {
namespace {

// The least size a packet of each kind must have. RAWINPUT itself is sized for its largest member,
// so testing against sizeof(RAWINPUT) would refuse complete keyboard packets.
constexpr std::size_t kMousePacket = offsetof(RAWINPUT, data) + sizeof(RAWMOUSE);
constexpr std::size_t kKeyboardPacket = offsetof(RAWINPUT, data) + sizeof(RAWKEYBOARD);
// Room added when the WM_INPUT buffer has to grow, so that slightly larger packets fit too.
constexpr std::size_t kPacketSlack = 64;

// Raises changed only when the byte really flips, so a key's auto-repeat, which sends further
// presses, does not count as a change.
void set_byte(DIApplication& d, uint8_t& byte, bool down)
{
    const uint8_t value = down ? 0x80 : 0;
    if (byte != value) {
        byte = value;
        d.changed = 1;
    }
}

// Motion and wheel add up over all packets between two polls, and Poll takes the sums and zeroes
// them. Buttons are kept as levels and stay until a packet changes them.
void decode_mouse(DIApplication& d, const RAWMOUSE& m)
{
    RawMouseState& mouse = *d.mouse;
    // Absolute packets (tablets, remote sessions) carry positions, not motion.
    if (!(m.usFlags & MOUSE_MOVE_ABSOLUTE)) {
        mouse.dx += m.lLastX;
        mouse.dy += m.lLastY;
    }
    static constexpr USHORT kDown[5] = {RI_MOUSE_BUTTON_1_DOWN, RI_MOUSE_BUTTON_2_DOWN, RI_MOUSE_BUTTON_3_DOWN,
                                        RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_5_DOWN};
    static_assert(sizeof(kDown) / sizeof(kDown[0]) == 5, "five mouse buttons");
    for (int i = 0; i < 5; ++i) {
        // Each button's up flag is the bit just above its down flag, for example 0x0001 and 0x0002
        // for the first button. When one packet carries both, the release wins.
        const USHORT down = kDown[i], up = USHORT(down << 1);
        if (m.usButtonFlags & up)
            set_byte(d, mouse.buttons[i], false);
        else if (m.usButtonFlags & down)
            set_byte(d, mouse.buttons[i], true);
    }
    // The wheel amount is a signed value in an unsigned field: 0xFF88 must add -120, not 65416.
    if (m.usButtonFlags & RI_MOUSE_WHEEL)
        mouse.wheel += SHORT(m.usButtonData);
}

// The halves are signed, since client coordinates go negative left of or above the window: 0xFFFF
// is -1, not 65535.
int32_t low_x(int32_t packed) { return SHORT(LOWORD(DWORD(packed))); }
int32_t high_y(int32_t packed) { return SHORT(HIWORD(DWORD(packed))); }

// Reads one source, the DirectInput pad before the XInput slot. The caller sets result to S_OK
// beforehand, because the XInput success path and the path without a pad leave it as it was.
void pad_read(DIApplication& d, HRESULT& result)
{
    if (d.padDevice) {
        // A failed Poll usually means the device is no longer acquired, so it is acquired again
        // and read in the same frame. The state is fetched only if one of the two calls succeeded.
        HRESULT hr = d.padDevice->Poll();
        if (FAILED(hr))
            hr = d.padDevice->Acquire();
        DIJOYSTATE2 state{};
        if (SUCCEEDED(hr))
            hr = d.padDevice->GetDeviceState(sizeof state, &state);
        if (FAILED(hr)) {
            // A pad that went away reads as released and is tried again next frame.
            FeedPadState(d, nullptr);
            result = hr;
            return;
        }
        PadState read;
        std::memcpy(&read, &state, sizeof state);
        // The bytes copied from the device hold no hat vector or direction values, so these start
        // at zero before the state is fed on.
        read.povX = read.povY = read.dirX = read.dirY = 0;
        FeedPadState(d, &read);
        result = S_OK;
    } else if (d.hasXInput) {
        XINPUT_STATE state{};
        const DWORD answer = XInputState(DWORD(d.xinput.userIndex), &state);
        if (answer != ERROR_SUCCESS) {
            FeedXInput(d, nullptr);
            // An empty slot is an ordinary condition: S_FALSE is a success code, so callers
            // testing with FAILED do not take it for an error.
            result = answer == ERROR_DEVICE_NOT_CONNECTED ? S_FALSE : HRESULT_FROM_WIN32(answer);
            return;
        }
        const XINPUT_GAMEPAD& g = state.Gamepad;
        Gamepad read;
        read.wButtons = g.wButtons;
        read.bLeftTrigger = g.bLeftTrigger;
        read.bRightTrigger = g.bRightTrigger;
        read.sThumbLX = g.sThumbLX;
        read.sThumbLY = g.sThumbLY;
        read.sThumbRX = g.sThumbRX;
        read.sThumbRY = g.sThumbRY;
        FeedXInput(d, &read);
    } else {
        // With no pad at all, the previous state is made equal to the current one, so comparing
        // the two shows no press or release.
        d.padPrev = d.pad;
    }
}

} // namespace

// Common entry for Raw Input packets and window key messages. Codes outside 1 to 254 and the mouse
// buttons, which have their own table, are dropped.
void SetKeyEvent(DIApplication& d, int vk, uint16_t makeCode, uint16_t flags, bool pressed)
{
    if (!d.keyboard || vk < 1 || vk > 254)
        return;
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == VK_XBUTTON1 || vk == VK_XBUTTON2)
        return;
    if (vk >= 195 && vk <= 218)
        return;
    // These codes do not tell left from right, so the scan code and the E0/E1 flags choose the
    // sided key, and only that key's byte is set. A result of 0 keeps the general code; one above
    // 255 would not fit the table.
    if (vk == VK_RETURN || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        const int side = ScanCodeToVirtualKey(makeCode, flags);
        if (side > 255)
            return;
        if (side)
            vk = side;
    }
    RawKeyboardState& k = *d.keyboard;
    // Must run before the byte is changed, as it compares with the old level. A key pressed and
    // released between two polls sets down_since_poll, then tapped, and ends with its byte at 0;
    // Poll still reports it as 0x80 once. A key already down at the last poll gets no tapped mark
    // on release.
    if (pressed && !(k.keys[vk] & 0x80))
        k.down_since_poll[vk] = 1;
    else if (!pressed && k.down_since_poll[vk])
        k.tapped[vk] = 1;
    set_byte(d, k.keys[vk], pressed);
}

// Returns true only if the packet was applied. A packet for a device not marked raw is refused,
// because window messages feed that device and it would be counted twice.
bool DecodeRawInput(DIApplication& d, const void* packet, std::size_t size)
{
    if (!packet || size < sizeof(RAWINPUTHEADER))
        return false;
    RAWINPUTHEADER header;
    // Copied out rather than cast, since the packet pointer carries no promise of alignment.
    std::memcpy(&header, packet, sizeof header);
    const auto* body = static_cast<const unsigned char*>(packet) + offsetof(RAWINPUT, data);
    if (header.dwType == RIM_TYPEMOUSE && size >= kMousePacket && d.mouse && d.mouse->raw) {
        RAWMOUSE m;
        std::memcpy(&m, body, sizeof m);
        decode_mouse(d, m);
        return true;
    }
    if (header.dwType == RIM_TYPEKEYBOARD && size >= kKeyboardPacket && d.keyboard && d.keyboard->raw) {
        RAWKEYBOARD k;
        std::memcpy(&k, body, sizeof k);
        SetKeyEvent(d, k.VKey, k.MakeCode, USHORT(k.Flags & (RI_KEY_E0 | RI_KEY_E1)), !(k.Flags & RI_KEY_BREAK));
        return true;
    }
    return false;
}

} // namespace input

// Moves the current tables to the previous ones and builds new current ones under the lock. It
// must run once per frame: a second call would take the fresh motion and end the one-poll life of
// a tapped key.
long DIApplication::Poll(uint32_t)
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    // The step is done unsigned so that passing the largest value wraps without undefined
    // behaviour, and -1 is followed by 1, so the count never steps onto 0.
    d.pollCount = d.pollCount == -1 ? 1 : int32_t(uint32_t(d.pollCount) + 1u);
    HRESULT result = S_OK;
    if (d.hwnd && tovel::input::ActiveWindow() != d.hwnd) {
        // Another window has the focus: everything reads as released.
        std::memcpy(d.prevKeys, d.keys, sizeof d.keys);
        // The previous keys were saved first, so a key held when the focus went shows as released
        // on this poll.
        std::memset(d.keys, 0, sizeof d.keys);
        if (d.keyboard)
            std::memset(d.keyboard->keys, 0, sizeof d.keyboard->keys);
        d.mousePrev = d.mouseNow;
        d.mouseNow = input::MouseSample{};
        if (d.mouse) {
            // The reset drops pending motion and the last position too, but raw says which path
            // feeds the mouse and has to survive it.
            const uint8_t raw = d.mouse->raw;
            *d.mouse = input::RawMouseState{};
            d.mouse->raw = raw;
        }
        if (d.hasXInput)
            input::FeedXInput(d, nullptr);
        else
            input::FeedPadState(d, nullptr);
    } else {
        std::memcpy(d.prevKeys, d.keys, sizeof d.keys);
        if (d.keyboard) {
            for (int vk = 0; vk < 256; ++vk)
                d.keys[vk] = d.keyboard->tapped[vk] ? uint8_t(0x80) : d.keyboard->keys[vk];
        } else {
            std::memset(d.keys, 0, sizeof d.keys);
        }
        d.mousePrev = d.mouseNow;
        d.mouseNow = input::MouseSample{};
        if (d.mouse) {
            d.mouseNow.dx = d.mouse->dx;
            d.mouseNow.dy = d.mouse->dy;
            d.mouseNow.wheel = d.mouse->wheel;
            std::memcpy(d.mouseNow.buttons, d.mouse->buttons, sizeof d.mouseNow.buttons);
            // Only the sums are drained. The buttons keep their level, as no further message comes
            // while one is held.
            d.mouse->dx = d.mouse->dy = d.mouse->wheel = 0;
        }
        if (d.swapButtons)
            std::swap(d.mouseNow.buttons[0], d.mouseNow.buttons[1]);
        input::pad_read(d, result);
    }
    if (d.keyboard) {
        // The marks cover just the span between two polls. Clearing them after the key table is
        // built, and also without focus, keeps an old tap from showing up later.
        std::memset(d.keyboard->down_since_poll, 0, sizeof d.keyboard->down_since_poll);
        std::memset(d.keyboard->tapped, 0, sizeof d.keyboard->tapped);
    }
    // Stamps move on even when the pad failed: a press stamp left standing would fire every frame.
    input::UpdateRepeatStamps(d);
    // A pad that cannot be read fails every poll: logged once per cause.
    static FailureFilter failure;
    // Another program holding the pad, or a pad pulled out, is passed to the filter as S_OK so
    // that it is not logged as a failure; the caller still gets the real code.
    const bool quiet = result == DIERR_OTHERAPPHASPRIO || result == HRESULT(DIERR_UNPLUGGED);
    if (failure.is_new(quiet ? S_OK : result))
        debug_printf("%s: %s", "DIApplication::Poll", GetHResultText(result));
    return result;
}

// Overwrites the levels with what the system reports as held now, or with released when clear is
// set, then polls so the frame tables follow at once.
long DIApplication::SyncKeyState(bool clear)
{
    DIApplication& d = tovel::input::di_application();
    if (d.mouse) {
        d.mouse->dx = d.mouse->dy = d.mouse->wheel = 0;
        static constexpr int kButtonKeys[5] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
        for (int i = 0; i < 8; ++i) {
            // The table has eight buttons but only five have key codes; testing i < 5 first keeps
            // the index inside kButtonKeys.
            const bool down = !clear && i < 5 && (GetAsyncKeyState(kButtonKeys[i]) & 0x8000);
            input::set_byte(d, d.mouse->buttons[i], down);
        }
    }
    if (d.keyboard) {
        for (int vk = 0; vk < 256; ++vk) {
            // The top bit means held now. The low bit, a press since an earlier call, is masked
            // off.
            const bool down = !clear && vk > 0 && (GetAsyncKeyState(vk) & 0x8000);
            input::set_byte(d, d.keyboard->keys[vk], down);
        }
    }
    return Poll(7);
}

// Returns true only for a WM_INPUT packet that could be read, whether or not it was applied; every
// other message gives false even when it changed a table.
bool DIApplication::ProcessMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    DIApplication& d = tovel::input::di_application();
    switch (message) {
    case WM_INPUTLANGCHANGE:
        BuildKeyMaps();
        return false;
    case WM_INPUT: {
        const auto handle = reinterpret_cast<HRAWINPUT>(lParam);
        UINT size = 0;
        // With a null buffer the call returns 0 and writes the needed size.
        if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0)
            return false;
        // The buffer never shrinks and is reused: a 100-byte packet arriving at a smaller buffer
        // makes it 164 bytes.
        if (d.packet.size() < size)
            d.packet.resize(size + input::kPacketSlack);
        UINT room = UINT(d.packet.size());
        const UINT got = GetRawInputData(handle, RID_INPUT, d.packet.data(), &room, sizeof(RAWINPUTHEADER));
        if (got == UINT(-1) || got == 0)
            return false;
        input::DecodeRawInput(d, d.packet.data(), got);
        return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    // Alt combinations come as system keys; without them a key released while Alt is down
    // would stay pressed.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (d.keyboard && !d.keyboard->raw) {
            // Bits 16 to 23 hold the scan code and bit 24 the extended mark, so 0x011D0001 gives
            // scan code 0x1D with RI_KEY_E0, the right Ctrl key.
            const uint16_t scan = uint16_t((lParam >> 16) & 0xFF);
            const uint16_t flags = (lParam & (1 << 24)) ? RI_KEY_E0 : 0;
            input::SetKeyEvent(d, int(wParam & 0xFF), scan, flags, message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        }
        return false;
    default:
        break;
    }
    if (!d.mouse || d.mouse->raw)
        return false;
    input::RawMouseState& mouse = *d.mouse;
    const bool swap = d.swapButtons != 0;
    switch (message) {
    case WM_MOUSEMOVE: {
        const int32_t pos = int32_t(lParam);
        // The message carries a position, so motion is the difference from the last one: from
        // (100, 50) to (103, 48) adds 3 and -2.
        mouse.dx += input::low_x(pos) - input::low_x(mouse.lastPos);
        mouse.dy += input::high_y(pos) - input::high_y(mouse.lastPos);
        mouse.lastPos = pos;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Poll swaps the first two buttons when swapButtons is set. Storing this one at index 1
        // then makes it come out at index 0, so the message's left button stays the left one.
        input::set_byte(d, mouse.buttons[swap ? 1 : 0], message == WM_LBUTTONDOWN);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        input::set_byte(d, mouse.buttons[swap ? 0 : 1], message == WM_RBUTTONDOWN);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        input::set_byte(d, mouse.buttons[2], message == WM_MBUTTONDOWN);
        break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: {
        // XBUTTON1 is 1 and XBUTTON2 is 2, giving indexes 3 and 4.
        const int button = HIWORD(DWORD(wParam));
        if (button == XBUTTON1 || button == XBUTTON2)
            input::set_byte(d, mouse.buttons[2 + button], message == WM_XBUTTONDOWN);
        break;
    }
    case WM_MOUSEWHEEL:
        mouse.wheel += SHORT(HIWORD(DWORD(wParam)));
        break;
    default:
        break;
    }
    return false;
}
