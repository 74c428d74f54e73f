// The input device object: DirectInput 8 with at most one game pad (a DirectInput device or an
// XInput slot), the keyboard and mouse tables fed by Raw Input (or by ordinary window messages
// where Raw Input could not be registered) and the per-button repeat clock.
//
// Once per frame the frame step adds the frame time to `clock` and calls DIApplication::Poll;
// everything else reads the state tables (see device_tables.h) between two polls. The object
// always exists, so a reader never meets a null table: before DIApplication::Initialize and after
// DIApplication::Release it holds no device and every table reads as released.
//
// Threads: the window procedure feeds ProcessMessage and the frame step polls, both on the main
// thread. The input lock (re-entrant) serialises Initialize, the pad operations, Poll and the
// key-map build; ProcessMessage, SyncKeyState and the readers take no lock.
#pragma once

#include "foundation/platform/com_ref.h"
#include "input_audio/input/device_tables.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct HWND__;
struct _GUID;
struct IDirectInput8W;
struct IDirectInputDevice8W;
struct _RTL_CRITICAL_SECTION;

namespace input {

// Keyboard table filled between polls.
struct RawKeyboardState {
    uint8_t keys[256] = {};
    // Keys that went down since the last poll, and those of them already let go again: the poll
    // reads a tap shorter than a frame as down once, so a quick press on a slow frame is not lost.
    uint8_t down_since_poll[256] = {};
    uint8_t tapped[256] = {};
    uint8_t raw = 0; // 1: Raw Input registered; 0: key messages are used
};

// Mouse motion and buttons gathered between polls.
struct RawMouseState {
    int32_t dx = 0, dy = 0;
    int32_t wheel = 0;
    uint8_t buttons[8] = {}; // physical buttons, before the swap
    uint8_t raw = 0;         // 1: Raw Input registered; 0: mouse messages are used
    int32_t lastPos = 0;     // client position of the last WM_MOUSEMOVE: low word x, high word y
};

// The capabilities of the selected pad, laid out as DIDEVCAPS.
struct PadCaps {
    uint32_t size, flags, devType, axes, buttons, povs;
    uint32_t ffSamplePeriod, ffMinTimeResolution, firmwareRevision, hardwareRevision, ffDriverVersion;
};

} // namespace input

class DIApplication : public input::InputState {
public:
    DIApplication();

    // Creates the object's devices (replacing existing ones): DirectInput for the given main
    // window, the key maps. Logs and answers the failure when DirectInput cannot be created.
    static long Initialize(HWND__* window);
    // Unregisters Raw Input, releases the pad and DirectInput, and empties every table.
    static void Release();
    // The object while DirectInput exists, else null.
    static DIApplication* Get();
    // The input lock.
    static _RTL_CRITICAL_SECTION& Lock();

    // Register Raw Input for the mouse / the keyboard and read the system's button, wheel and
    // key-repeat settings. A failed registration leaves the window-message path in use.
    static void SetMouseDevice();
    static void SetKeyboardDevice();
    // Selects the pad: a DirectInput instance (guid, n >= 4), XInput slot n (n < 4), or the first
    // usable pad (no guid, n >= 4). S_FALSE when automatic selection found nothing.
    static long SetPadDevice(const _GUID* guid, uint32_t n);
    // Installs a created DirectInput device as the pad (format, cooperation, caps, acquire,
    // range). Takes its own reference.
    static long InstallPadDevice(IDirectInputDevice8W* device);
    // Sets every pad axis to -1000..1000.
    static long SetPadRange();
    // Acquires (acquire set) or unacquires the DirectInput pad when bit 2 of mask is set.
    static long SetAcquire(uint32_t mask, bool acquire);
    // The per-frame read; the mask is not consulted (callers pass 7).
    static long Poll(uint32_t mask);
    // Rereads the raw tables from the system (clear unset) or flushes them (clear set), then polls.
    static long SyncKeyState(bool clear);
    // Feeds the raw tables from one window message; true only for a consumed WM_INPUT.
    static bool ProcessMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    // Writes the pad report to the log.
    static void ReportDevices();
    // Rebuilds the scan-code maps of the current keyboard layout.
    static void BuildKeyMaps();

    // Whether pad button `index` (0-based) is down now and was up at the previous poll.
    bool pad_went_down(int index) const;

    ComRef<IDirectInput8W> directInput;
    std::unique_ptr<input::RawKeyboardState> keyboard;
    std::unique_ptr<input::RawMouseState> mouse;
    ComRef<IDirectInputDevice8W> padDevice;
    int32_t pollCount = 1; // never 0
    uint8_t changed = 0;   // a key or mouse byte changed since the message loop last looked
    HWND__* hwnd = nullptr;
    int32_t swapButtons = 0;
    input::PadCaps caps{};
    int32_t buttonCount = 0;
    std::vector<uint8_t> packet; // the WM_INPUT buffer; only grows
};

namespace input {

// The pad the player chose, as the settings keep it: "PadEnable", "PadState" and the bytes of
// "PadIdentity" (4: an XInput slot; 16: a DirectInput instance; anything else: the first usable pad).
struct PadChoice {
    bool enabled = true;
    int32_t state = 0;
    const void* identity = nullptr;
    uint32_t identitySize = 0;
};

// The start-up of the input layer after DIApplication::Initialize: under the input lock, Raw Input
// for mouse and keyboard, the chosen pad (falling back to XInput slot 0 when automatic selection
// finds nothing), the "Mouse:" and "Keyboard:" log lines and the pad report. Returns whether a
// pad was selected (always false while the pad is disabled or without the object).
bool StartInputDevices(const PadChoice& choice);

} // namespace input

// MK_-style flags from GetKeyState: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle, 32 X1, 64 X2.
int GetMouseKeyFlags();

namespace tovel::input {

DIApplication& di_application();

// Trigger state of an XInput pad (bit 0 left, bit 1 right); 0 for other pads.
int input_device_mode();

// One key binding: a virtual-key code and a 1-based pad button (0 = none).
struct key_binding_t {
    std::uint8_t key = 0;
    std::int8_t pad_button = 0;
};
// The last entry is the active binding.
std::vector<key_binding_t*>& key_binding_stack();
// The left/right twin of a key code (VK_LCONTROL for VK_CONTROL ...), 0 when it has none.
std::uint8_t key_twin(std::uint8_t key);

// Non-zero when a mode's key state must start cleared.
extern std::int32_t key_clear_switch;

// Releases the devices and puts the tables, the switches and the typed-character history back to
// their start state (tests).
void reset_input_state();

} // namespace tovel::input

namespace tovel::input_info {

// One direction the player gives (keys, a stick, or their combination).
struct direction_t {
    std::int32_t state = -1;  // -1 none, 1 keys, 2 stick
    std::int32_t dir8 = -1;   // 0 up .. 7 up-left, clockwise
    std::int32_t dir4 = -1;   // 0, 2, 4, 6
    std::int32_t repeat = 0;  // 2 new, 1 repeated, -1 held, 0 none
    float angle = std::numeric_limits<float>::quiet_NaN();
    float magnitude = 0;
    double next = std::numeric_limits<double>::infinity();
};

struct input_inf_t {
    direction_t combined, keys, left_stick, right_stick;
    std::int32_t trigger_state = -1;
    float trigger = 0;
    std::int64_t wheel_total = 0;
    std::int32_t wheel_acc = std::numeric_limits<std::int32_t>::max();
    std::int32_t wheel_notches = 0;
    std::int32_t frame_count = 1;
    std::int32_t version = 1;

    // One step from the device tables; now is the game clock, wheelEnabled the WheelEnable
    // setting. Returns the new version.
    std::int32_t update(const ::input::InputState& s, double now, bool wheelEnabled);

    // The logical mouse cursor of one mode: where it is in logical screen units and whether it
    // lies inside the game area. `stamp` moves whenever the position changes.
    struct cursor_t {
        float x;
        float y;
        bool inside = false;
        std::int32_t stamp = 0;
        std::int32_t read_stamp = 0;

        cursor_t();
        // Refreshes the position; `how` is 0 in a frame pass and -1 when the registry asks.
        void update(int how);
    };
};

} // namespace tovel::input_info
