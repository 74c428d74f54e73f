// The input device object's life and its devices: DirectInput, the Raw Input registrations, the
// pad choice (a DirectInput game controller or an XInput slot), the axis range and the report.
#define DIRECTINPUT_VERSION 0x0800
#include "input_audio/input/input_state.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/locks.h"
#include "input_audio/input/device_seams.h"
#include "input_audio/input/di_application_local.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/key_names.h"

#include <windows.h>
#include <dinput.h>
#include <xinput.h>

#include <climits>
#include <cstring>
#include <string>

// InstallPadDevice copies a DIDEVCAPS over PadCaps byte by byte, so the sizes must agree. The
// check covers the size only; the order of the fields has to match as well.
static_assert(sizeof(input::PadCaps) == sizeof(DIDEVCAPS), "PadCaps mirrors DIDEVCAPS");

namespace input {
namespace {

constexpr const char* kTagInitialize = "DIApplication::Initialize";
constexpr const char* kTagSetPadDevice = "DIApplication::SetPadDevice";
constexpr const char* kTagSetPadRange = "DIApplication::SetPadRange";
// InstallPadDevice also logs its first acquire under this tag.
constexpr const char* kTagSetAcquire = "DIApplication::SetAcquire";
// A device that keeps answering "input lost" must not hang the program.
constexpr int kAcquireTries = 16;

// Each pointer may be null on its own, because SetXInputFunctions accepts a single replacement;
// the callers test the one they need.
struct xinput_api_t {
    xinput_get_state_t getState = nullptr;
    xinput_get_capabilities_t getCapabilities = nullptr;
};

xinput_api_t load_system_xinput()
{
    xinput_api_t api;
    // The first library that offers both functions wins. The search flag limits the lookup to the
    // system folder, so a DLL of the same name beside the program is not picked up.
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module)
            continue;
        api.getState = reinterpret_cast<xinput_get_state_t>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "XInputGetState")));
        api.getCapabilities = reinterpret_cast<xinput_get_capabilities_t>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "XInputGetCapabilities")));
        if (api.getState && api.getCapabilities)
            return api; // the library stays loaded for the program's life
        // The pointers lead into the module about to be freed, so they are cleared first;
        // otherwise the last round could return half a pair that points to unloaded code.
        api = {};
        FreeLibrary(module);
    }
    return api;
}

// The system library is loaded on the first call, not at program start. The result is a reference,
// so that SetXInputFunctions can replace the pair for all later calls.
xinput_api_t& xinput_api()
{
    static xinput_api_t api = load_system_xinput();
    return api;
}

void log_failure(const char* tag, HRESULT hr) { debug_printf("%s: %s", tag, GetHResultText(hr)); }

// Releases the pad of either kind and forgets its capabilities.
void drop_pad(DIApplication& d)
{
    if (d.padDevice) {
        d.padDevice->Unacquire();
        d.padDevice.reset();
    }
    // Both kinds of pad are forgotten here, whichever was selected. rangeMin and rangeMax stay as
    // they are.
    d.hasXInput = false;
    d.xinput = XInputPad{};
    d.caps = PadCaps{};
    d.buttonCount = 0;
    d.povCount = 0;
    SelectPadButtonNames(false);
}

// Selects the slot even when no pad is attached; the capabilities then differ only in the missing
// DIDC_ATTACHED flag. It does not release a DirectInput pad, so the caller must have run drop_pad
// before. On any other answer the capabilities stay zero from that call.
void select_xinput_slot(DIApplication& d, uint32_t slot)
{
    d.hasXInput = true;
    d.xinput = XInputPad{};
    d.xinput.userIndex = int32_t(slot);
    XINPUT_CAPABILITIES caps{};
    const DWORD answer = XInputCapabilities(slot, &caps);
    if (answer == ERROR_SUCCESS || answer == ERROR_DEVICE_NOT_CONNECTED) {
        // Every XInput pad reads as the same standard game pad.
        d.caps.size = 48;
        d.caps.flags = answer == ERROR_SUCCESS ? DIDC_ATTACHED : 0;
        // device_type_name reads the low byte, 0x15, as "game pad"; the next byte, 2, is reported
        // as the subtype.
        d.caps.devType = 0x215;
        d.caps.axes = 5;
        d.caps.buttons = 10;
        d.caps.povs = 1;
        d.buttonCount = 10;
    }
    d.povCount = d.caps.povs;
}

// Search state handed through EnumDevices as its context pointer. directInput is borrowed, while
// best holds a reference that whoever ends the search must take over or release.
struct best_pad_t {
    IDirectInput8W* directInput;
    IDirectInputDevice8W* best = nullptr;
    DWORD bestId = 0;
};

// Keeps one device at a time and releases the loser of each comparison. With ids 2, 0, 1 the first
// device is kept, the second replaces it and ends the walk. A device that cannot be created is
// passed over.
BOOL CALLBACK keep_lowest_joystick_id(LPCDIDEVICEINSTANCEW instance, LPVOID context)
{
    auto& search = *static_cast<best_pad_t*>(context);
    IDirectInputDevice8W* device = nullptr;
    if (FAILED(search.directInput->CreateDevice(instance->guidInstance, &device, nullptr)) || !device)
        return DIENUM_CONTINUE;
    DIPROPDWORD id{};
    id.diph.dwSize = sizeof(DIPROPDWORD);
    id.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    id.diph.dwHow = DIPH_DEVICE;
    // A device that cannot tell its id comes after every one that can.
    if (FAILED(device->GetProperty(DIPROP_JOYSTICKID, &id.diph)))
        id.dwData = ULONG_MAX;
    // The strict comparison keeps the device found first when two ids are equal. The test for an
    // empty best lets in a first device whose id is ULONG_MAX.
    if (!search.best || id.dwData < search.bestId) {
        if (search.best)
            search.best->Release();
        search.best = device;
        search.bestId = id.dwData;
        // No id can be lower than 0, so the search may end here.
        return search.bestId == 0 ? DIENUM_STOP : DIENUM_CONTINUE;
    }
    device->Release();
    return DIENUM_CONTINUE;
}

// failure carries the error out of the walk, because a callback can only tell EnumObjects to go on
// or stop.
struct range_job_t {
    IDirectInputDevice8W* device;
    LONG min, max;
    HRESULT failure = S_OK;
};

// Sets the range of one axis and stops at the first that refuses. Axes visited before it already
// have the new range by then, which is why SetPadRange walks them a second time after a failure.
BOOL CALLBACK set_axis_range(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID context)
{
    auto& job = *static_cast<range_job_t*>(context);
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = job.min;
    range.lMax = job.max;
    const HRESULT hr = job.device->SetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr)) {
        job.failure = hr;
        return DIENUM_STOP;
    }
    return DIENUM_CONTINUE;
}

const char* device_type_name(uint32_t type)
{
    // Only the low byte chooses the name, so 0x215 and 0x115 both read as "game pad".
    switch (type & 0xFF) {
    case 0x12: return "mouse";
    case 0x13: return "keyboard";
    case 0x14: return "joystick";
    case 0x15: return "game pad";
    case 0x16: return "steering type";
    case 0x17: return "for Flight Simulator";
    case 0x18: return "for 1st person";
    case 0x1A: return "screen pointer";
    case 0x1B: return "remote control device";
    case 0x1C: return "supplemental";
    default: return "unknown";
    }
}

std::string utf8(const wchar_t* text)
{
    // The length of -1 makes the count include the terminator: 0 means the conversion failed and 1
    // an empty text, and both give an empty string. For "pad" n is 4 and the string gets 3
    // characters; the second call writes its terminator over the string's own.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(size_t(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Raw Input for one device of the generic desktop page, delivered to the focus window.
bool register_raw(USHORT usage, const char* tag)
{
    // SetMouseDevice passes usage 2 and SetKeyboardDevice usage 6. A false result is no reason to
    // give up: the callers store it as raw = 0, which the start-up report shows as
    // "WindowsMessage".
    RAWINPUTDEVICE device{1, usage, 0, nullptr};
    if (RegisterRawInputDevices(&device, 1, sizeof device))
        return true;
    debug_printf("%s: RawInput initialize error. 0x%08x", tag, unsigned(HRESULT_FROM_WIN32(GetLastError())));
    return false;
}

void unregister_raw(USHORT usage)
{
    // The window must be null here, since Windows refuses RIDEV_REMOVE together with a target
    // window.
    RAWINPUTDEVICE device{1, usage, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&device, 1, sizeof device);
}

} // namespace

void SetXInputFunctions(xinput_get_state_t getState, xinput_get_capabilities_t getCapabilities)
{
    // One null alone is kept as given, and the function it stands for then answers "not
    // connected".
    if (!getState && !getCapabilities)
        xinput_api() = load_system_xinput();
    else
        xinput_api() = {getState, getCapabilities};
}

unsigned long XInputState(unsigned long slot, _XINPUT_STATE* state)
{
    const auto& api = xinput_api();
    // A missing entry point looks like an empty slot, so callers need no separate test for a
    // system without XInput.
    return api.getState ? api.getState(slot, state) : ERROR_DEVICE_NOT_CONNECTED;
}

unsigned long XInputCapabilities(unsigned long slot, _XINPUT_CAPABILITIES* caps)
{
    const auto& api = xinput_api();
    return api.getCapabilities ? api.getCapabilities(slot, XINPUT_FLAG_GAMEPAD, caps) : ERROR_DEVICE_NOT_CONNECTED;
}

long AcquirePad(IDirectInputDevice8W* device, bool acquire, const char* tag)
{
    // Starting with "input lost" lets the loop run its first try; any other answer ends it, and so
    // does the sixteenth try.
    HRESULT hr = DIERR_INPUTLOST;
    for (int i = 0; i < kAcquireTries && hr == DIERR_INPUTLOST; ++i)
        hr = acquire ? device->Acquire() : device->Unacquire();
    // Another application having priority is normal while the window is in the background, so it
    // is returned but not logged.
    if (FAILED(hr) && hr != DIERR_OTHERAPPHASPRIO)
        log_failure(tag, hr);
    return hr;
}

void ResetTables(DIApplication& d)
{
    // Assigning through the base resets only the InputState part; the device pointers and the
    // window stay. That part also holds the repeat times and wheel values, so a reset after
    // SetMouseDevice or SetKeyboardDevice puts them back to their defaults.
    static_cast<InputState&>(d) = InputState{};
    ResetPadState(d.pad);
    ResetPadState(d.padPrev);
    d.pollCount = 1;
    d.changed = 0;
}

} // namespace input

DIApplication::DIApplication()
{
    // A zeroed hat would mean pushed up, so both pads need their hats set to centred before the
    // first poll.
    ResetPadState(pad);
    ResetPadState(padPrev);
}

// One lock serves all methods. They nest, as when Initialize calls Release, which works because a
// Windows critical section can be entered again by the thread that holds it.
_RTL_CRITICAL_SECTION& DIApplication::Lock()
{
    static critical_section_t& lock = make_lasting_critical_section();
    return lock;
}

// Answers null until Initialize has made the DirectInput object and again after Release. The
// object itself exists all the time and is reached through di_application.
DIApplication* DIApplication::Get()
{
    DIApplication& d = tovel::input::di_application();
    return d.directInput ? &d : nullptr;
}

// Starts from a clean slate by releasing whatever an earlier call left. It creates no devices;
// StartInputDevices does that and needs this call to have succeeded first.
long DIApplication::Initialize(HWND__* window)
{
    scoped_critical_section lock(Lock());
    Release();
    DIApplication& d = tovel::input::di_application();
    d.dirThreshold = 500;
    BuildKeyMaps();
    IDirectInput8W* created = nullptr;
    const HRESULT hr = DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                          reinterpret_cast<void**>(&created), nullptr);
    // A success code without an object is treated as a failure and reported as E_POINTER.
    if (FAILED(hr) || !created) {
        Release();
        input::log_failure(input::kTagInitialize, FAILED(hr) ? hr : E_POINTER);
        return FAILED(hr) ? hr : E_POINTER;
    }
    d.directInput.reset(created);
    // InstallPadDevice passes this window to SetCooperativeLevel, so it must be set before a
    // DirectInput pad is chosen.
    d.hwnd = window;
    return hr;
}

// Also works on an object that was never initialised, since each device is tested before use;
// Initialize relies on this.
void DIApplication::Release()
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    // The raw flag lives in the device state, so the registrations have to be withdrawn before the
    // two resets below. Only those that succeeded are withdrawn.
    if (d.keyboard && d.keyboard->raw)
        input::unregister_raw(6);
    if (d.mouse && d.mouse->raw)
        input::unregister_raw(2);
    d.keyboard.reset();
    d.mouse.reset();
    // The pad goes before the DirectInput object that created it.
    input::drop_pad(d);
    if (d.directInput) {
        d.directInput.reset();
    }
    d.hwnd = nullptr;
    d.swapButtons = 0;
    input::ResetTables(d);
}

void DIApplication::SetMouseDevice()
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    const bool raw = input::register_raw(2, "DIApplication::SetMouseDevice");
    // The state is created even when the registration failed; raw then stays 0, and DecodeRawInput
    // ignores mouse packets.
    d.mouse = std::make_unique<input::RawMouseState>();
    d.mouse->raw = raw ? 1 : 0;
    d.swapButtons = GetSystemMetrics(SM_SWAPBUTTON) ? 1 : 0;
    // With a wheel the three values are 120, 60 and 59; without one all are 0, and the last line's
    // test keeps wheelHalfLess from becoming -1.
    d.wheelDelta = GetSystemMetrics(SM_MOUSEWHEELPRESENT) ? WHEEL_DELTA : 0;
    d.wheelHalf = d.wheelDelta / 2;
    d.wheelHalfLess = d.wheelHalf > 0 ? d.wheelHalf - 1 : 0;
}

void DIApplication::SetKeyboardDevice()
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    const bool raw = input::register_raw(6, "DIApplication::SetKeyboardDevice");
    d.keyboard = std::make_unique<input::RawKeyboardState>();
    d.keyboard->raw = raw ? 1 : 0;
    UINT delay = 0;
    DWORD speed = 0;
    // Windows gives the delay as 0 to 3, which becomes 0.25 to 1 second; 0.5 stands in when the
    // query fails.
    d.repeatDelay = SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ? (delay + 1) * 0.25 : 0.5;
    // The speed runs from 0 to 31, about 2.5 to 30 repeats a second. Speed 31 gives 1.2 / 30 =
    // 0.04 seconds, the same as the fallback, and speed 0 gives 0.48.
    d.repeatInterval = SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0) ? 1.2 / (speed * 27.5 / 31 + 2.5)
                                                                                  : 0.04;
}

// An n below 4 names an XInput slot and wins over a guid. Otherwise a guid names a DirectInput
// device, and without one the first attached XInput pad is taken, then the DirectInput controller
// with the lowest joystick id. S_FALSE means that nothing was found. The old pad is dropped in
// every case.
long DIApplication::SetPadDevice(const _GUID* guid, uint32_t n)
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    input::drop_pad(d);
    if (n >= 4 && !guid) {
        // Finding a pad sets n below 4, which ends the loop and leads into the XInput branch
        // below.
        for (uint32_t slot = 0; slot < 4 && n >= 4; ++slot) {
            XINPUT_CAPABILITIES caps{};
            if (input::XInputCapabilities(slot, &caps) == ERROR_SUCCESS)
                n = slot;
        }
    }
    if (n < 4) {
        input::select_xinput_slot(d, n);
        SetPadRange();
        return S_OK;
    }
    if (!d.directInput) {
        if (!guid)
            return S_FALSE;
        input::log_failure(input::kTagSetPadDevice, E_FAIL);
        return E_FAIL;
    }
    ComRef<IDirectInputDevice8W> device;
    if (guid) {
        const HRESULT hr = d.directInput->CreateDevice(*guid, device.put(), nullptr);
        if (FAILED(hr) || !device) {
            input::log_failure(input::kTagSetPadDevice, FAILED(hr) ? hr : E_POINTER);
            return FAILED(hr) ? hr : E_POINTER;
        }
    } else {
        input::best_pad_t search{d.directInput.get()};
        d.directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, input::keep_lowest_joystick_id, &search,
                                   DIEDFL_ATTACHEDONLY);
        if (!search.best)
            return S_FALSE;
        // Takes over the reference the search held. InstallPadDevice adds its own, so this one is
        // released when the method returns.
        device.reset(search.best);
    }
    return InstallPadDevice(device.get());
}

// Borrows the device and adds a reference only once every query has succeeded. The old pad is
// dropped first, so a failure leaves no pad selected.
long DIApplication::InstallPadDevice(IDirectInputDevice8W* device)
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    input::drop_pad(d);
    if (!device)
        return E_POINTER;
    // This format delivers a DIJOYSTATE2, the layout PadState begins with. DirectInput needs a
    // data format before a device can be acquired.
    HRESULT hr = device->SetDataFormat(&c_dfDIJoystick2);
    if (SUCCEEDED(hr))
        hr = device->SetCooperativeLevel(d.hwnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    DIDEVICEINSTANCEW instance{};
    // DirectInput rejects a structure whose dwSize is not filled in; the same holds for the
    // capabilities below.
    instance.dwSize = sizeof instance;
    if (SUCCEEDED(hr))
        hr = device->GetDeviceInfo(&instance);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    if (SUCCEEDED(hr))
        hr = device->GetCapabilities(&caps);
    if (FAILED(hr)) {
        input::log_failure(input::kTagSetPadDevice, hr);
        return hr;
    }
    std::memcpy(&d.caps, &caps, sizeof caps);
    d.buttonCount = int32_t(caps.dwButtons);
    d.povCount = caps.dwPOVs;
    device->AddRef();
    d.padDevice.reset(device);
    SelectPadButtonNames(true);
    // The result is ignored on purpose of the flow: the pad stays installed if it cannot be
    // acquired yet, and SetAcquire can try again.
    input::AcquirePad(device, true, input::kTagSetAcquire);
    SetPadRange();
    return S_OK;
}

long DIApplication::SetPadRange()
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    // No device call is needed, because XInputToJoyState scales each reading to this range itself.
    if (d.hasXInput) {
        d.rangeMin = -1000;
        d.rangeMax = 1000;
        return S_OK;
    }
    if (!d.padDevice)
        return E_FAIL;
    input::range_job_t job{d.padDevice.get(), -1000, 1000};
    const HRESULT enumerated = d.padDevice->EnumObjects(input::set_axis_range, &job, DIDFT_AXIS);
    // Both results count: a stopped walk still returns success, and only job.failure tells that an
    // axis refused.
    if (SUCCEEDED(enumerated) && SUCCEEDED(job.failure)) {
        d.rangeMin = -1000;
        d.rangeMax = 1000;
        return enumerated;
    }
    if (FAILED(job.failure))
        input::log_failure(input::kTagSetPadRange, job.failure);
    if (FAILED(enumerated))
        input::log_failure(input::kTagSetPadRange, enumerated);
    // rangeMin and rangeMax still hold the former range here, so the second walk gives it back to
    // the axes that had already changed.
    input::range_job_t restore{d.padDevice.get(), d.rangeMin, d.rangeMax};
    const HRESULT again = d.padDevice->EnumObjects(input::set_axis_range, &restore, DIDFT_AXIS);
    if (FAILED(again))
        return again;
    // A range that could not be set is a failure even when the walk itself went well.
    return FAILED(enumerated) ? enumerated : job.failure;
}

long DIApplication::SetAcquire(uint32_t mask, bool acquire)
{
    scoped_critical_section lock(Lock());
    DIApplication* d = Get();
    if (!d)
        return E_FAIL;
    // Only bit 4 of the mask concerns a device that can be acquired. Other bits, an XInput pad or
    // no pad at all are a success with nothing done.
    if (!d->padDevice || !(mask & 4))
        return S_OK;
    return input::AcquirePad(d->padDevice.get(), acquire, input::kTagSetAcquire);
}

void DIApplication::ReportDevices()
{
    scoped_critical_section lock(Lock());
    DIApplication& d = tovel::input::di_application();
    if (d.hasXInput) {
        debug_printf("Game Controller: XInput");
        debug_printf("  User index: %d", d.xinput.userIndex);
    } else if (d.padDevice) {
        DIDEVICEINSTANCEW instance{};
        instance.dwSize = sizeof instance;
        d.padDevice->GetDeviceInfo(&instance);
        debug_printf("Game Controller: DirectInput");
        debug_printf("  Device name: %s(%s)", input::utf8(instance.tszProductName).c_str(),
                     input::utf8(instance.tszInstanceName).c_str());
        debug_printf("  Firmware Revision: %d", int(d.caps.firmwareRevision));
        debug_printf("  Hardware Revision: %d", int(d.caps.hardwareRevision));
        debug_printf("  Driver Version: %d", int(d.caps.ffDriverVersion));
    } else {
        debug_printf("Game Controller: No devices.");
        return;
    }
    // The XInput type is written out because the capabilities stay zero when the slot's query
    // failed with an unexpected error.
    const uint32_t type = d.hasXInput ? 0x215 : d.caps.devType;
    debug_printf("  Device Type: %s (0x%02x, sub:0x%02x)", input::device_type_name(type), unsigned(type & 0xFF),
                 unsigned((type >> 8) & 0xFF));
    debug_printf("  Axes: %d", int(d.caps.axes));
    debug_printf("  Buttons: %d", int(d.caps.buttons));
    debug_printf("  POVs: %d", int(d.caps.povs));
}

// Needs a successful Initialize, otherwise it returns false without touching a device. The result
// speaks only of the pad and is also false when the choice has pads disabled.
bool input::StartInputDevices(const PadChoice& choice)
{
    scoped_critical_section lock(DIApplication::Lock());
    DIApplication* d = DIApplication::Get();
    if (!d)
        return false;
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    bool padReady = false;
    if (choice.enabled) {
        HRESULT hr;
        uint32_t slot = 0;
        // The size of the stored identity tells its kind: 4 bytes are an XInput slot, 16 a
        // DirectInput instance GUID. Copying with memcpy puts no demand on the alignment of the
        // stored bytes.
        if (choice.state > 0 && choice.identity && choice.identitySize == 4) {
            std::memcpy(&slot, choice.identity, 4);
            hr = DIApplication::SetPadDevice(nullptr, slot);
        } else if (choice.state > 0 && choice.identity && choice.identitySize == sizeof(GUID)) {
            GUID instance;
            std::memcpy(&instance, choice.identity, sizeof instance);
            hr = DIApplication::SetPadDevice(&instance, 0xFFFFFFFF);
        } else {
            // 0xFFFFFFFF without a guid asks for the automatic search. If that finds nothing, slot
            // 0 is selected although it is empty, so the result is still a success.
            hr = DIApplication::SetPadDevice(nullptr, 0xFFFFFFFF);
            if (hr != S_OK)
                hr = DIApplication::SetPadDevice(nullptr, 0);
        }
        padReady = SUCCEEDED(hr);
    }
    if (d->mouse) {
        debug_printf("Mouse: %s", d->mouse->raw ? "RawInput" : "WindowsMessage");
        if (d->swapButtons)
            debug_printf("  Swap the left and right buttons.");
    } else {
        debug_printf("Mouse: Uninitialized.");
    }
    if (d->keyboard)
        debug_printf("Keyboard: %s", d->keyboard->raw ? "RawInput" : "WindowsMessage");
    else
        debug_printf("Keyboard: Uninitialized.");
    DIApplication::ReportDevices();
    return padReady;
}

// The leading :: reaches the free function; without it the method would call itself.
void DIApplication::BuildKeyMaps() { ::BuildKeyMaps(); }

bool DIApplication::pad_went_down(int index) const
{
    if (index < 0 || index >= 128)
        return false;
    // True only in the poll where the button goes down, since the previous reading must show it
    // up.
    return (pad.rgbButtons[index] & 0x80) && !(padPrev.rgbButtons[index] & 0x80);
}

int GetMouseKeyFlags()
{
    // GetKeyState sets the top bit of its signed result for a key that is down, hence the test for
    // a negative value. The sum uses the MK_ bits of mouse messages: left button with Control
    // gives 1 + 8 = 9.
    auto down = [](int vk) { return GetKeyState(vk) < 0; };
    return (down(VK_LBUTTON) ? 1 : 0) | (down(VK_RBUTTON) ? 2 : 0) | (down(VK_SHIFT) ? 4 : 0)
           | (down(VK_CONTROL) ? 8 : 0) | (down(VK_MBUTTON) ? 16 : 0) | (down(VK_XBUTTON1) ? 32 : 0)
           | (down(VK_XBUTTON2) ? 64 : 0);
}

namespace tovel::input {

std::int32_t key_clear_switch = 0;

// Created on first use and shared by all callers; GetInputState hands out the InputState part of
// this same object.
DIApplication& di_application()
{
    static DIApplication app;
    return app;
}

// The leading :: matters: inside this namespace a plain input:: would mean tovel::input, and the
// function would call itself.
int input_device_mode() { return ::input::input_device_mode(); }

std::vector<key_binding_t*>& key_binding_stack()
{
    static std::vector<key_binding_t*> stack;
    return stack;
}

// Pairs a sided modifier with its generic key, and a generic one with its left side. It does not
// always lead back: VK_RCONTROL gives VK_CONTROL, which gives VK_LCONTROL. 0 means the key has no
// twin.
std::uint8_t key_twin(std::uint8_t key)
{
    switch (key) {
    case VK_CONTROL: return VK_LCONTROL;
    case VK_SHIFT: return VK_LSHIFT;
    case VK_MENU: return VK_LMENU;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
    }
}

// Release covers the devices and tables; the binding stack, the switch and the typed characters
// live outside that object and are cleared here. Clearing the stack drops the pointers without
// deleting the bindings.
void reset_input_state()
{
    DIApplication::Release();
    key_binding_stack().clear();
    key_clear_switch = 0;
    tovel::data::typed_characters().clear();
}

} // namespace tovel::input
