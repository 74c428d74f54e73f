// A DirectInput game controller that exists only in memory: the tests set what each call answers
// and what the device state holds, and read back what the input layer asked of it.
#pragma once

// Must stand before dinput.h, which chooses the interface version it declares from this value.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace marovel::test {

// The test owns the object and its lifetime. Every method of the interface is pure virtual, so
// even the calls without a scripted answer need a body here; most of those say E_NOTIMPL.
class fake_pad_device : public IDirectInputDevice8W {
public:
    // Answers of the calls the input layer makes.
    HRESULT format_answer = S_OK, cooperate_answer = S_OK, poll_answer = S_OK, acquire_answer = S_OK;
    // range_answer is returned for every SetProperty call, not only for ranges.
    HRESULT state_answer = S_OK, range_answer = S_OK;
    // After size, flags and type come 4 axes, 12 buttons and 1 hat. EnumObjects does not look at
    // these counts: it goes by axis_count, so a test that changes the number of axes sets both if
    // they are to agree.
    DIDEVCAPS caps{sizeof(DIDEVCAPS), DIDC_ATTACHED, 0x214, 4, 12, 1, 0, 0, 3, 5, 7};
    DIJOYSTATE2 state{};
    int axis_count = 4;

    // What the layer did.
    ULONG references = 1;
    int acquires = 0, unacquires = 0, polls = 0;
    std::vector<LONG> range_min; // one entry per DIPROP_RANGE call
    HWND cooperative_window = nullptr;
    DWORD cooperative_flags = 0;

    fake_pad_device()
    {
        // A hat reports all bits set when centred; the zero left by state{} would mean it is
        // pushed up.
        for (DWORD& pov : state.rgdwPOV)
            pov = 0xFFFFFFFF;
    }

    // The out pointer is cleared even though the call fails, as COM requires.
    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references; }
    // Only counts. Reaching zero does not delete the object, so a test can still read references
    // afterwards and see whether the layer gave back what it held.
    STDMETHOD_(ULONG, Release)() override { return --references; }
    // Copies the whole structure, dwSize included, without checking the size the caller filled in.
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS out) override
    {
        *out = caps;
        return S_OK;
    }
    // Ignores the flags and reports absolute axes only, with instances 0 to axis_count - 1, so 0
    // to 3 by default. Apart from size and type the object's fields are zero. A callback that
    // stops the walk early still gets S_OK from the call.
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID context, DWORD flags) override
    {
        for (int i = 0; i < axis_count; ++i) {
            DIDEVICEOBJECTINSTANCEW object{};
            object.dwSize = sizeof object;
            object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i);
            if (callback(&object, context) == DIENUM_STOP)
                break;
        }
        return S_OK;
    }
    STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(SetProperty)(REFGUID property, LPCDIPROPHEADER header) override
    {
        // DIPROP_RANGE is a small integer dressed up as a GUID reference, so the addresses are
        // compared; comparing the GUIDs by value would read memory at that tiny address. The size
        // check comes before the header is cast to the larger DIPROPRANGE.
        if (&property == &DIPROP_RANGE && header->dwSize == sizeof(DIPROPRANGE))
            range_min.push_back(reinterpret_cast<const DIPROPRANGE*>(header)->lMin);
        return range_answer;
    }
    STDMETHOD(Acquire)() override
    {
        // Counted before the answer is given, so failed attempts show up too.
        ++acquires;
        return acquire_answer;
    }
    STDMETHOD(Unacquire)() override
    {
        ++unacquires;
        return S_OK;
    }
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID out) override
    {
        // A scripted failure comes first and leaves the caller's buffer untouched, whatever size
        // was asked for.
        if (FAILED(state_answer))
            return state_answer;
        // The state is handed out as a DIJOYSTATE2 whatever format was set, so a caller that
        // passes the smaller DIJOYSTATE is refused.
        if (size != sizeof state)
            return DIERR_INVALIDPARAM;
        std::memcpy(out, &state, sizeof state);
        return S_OK;
    }
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    // The format itself is not kept or examined.
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override { return format_answer; }
    STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override
    {
        // Window and flags are recorded even when cooperate_answer is a failure.
        cooperative_window = window;
        cooperative_flags = flags;
        return cooperate_answer;
    }
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEW out) override
    {
        // Only the two names are written; the caller's other fields, GUIDs among them, stay as
        // they were.
        std::wcscpy(out->tszProductName, L"Test Pad");
        std::wcscpy(out->tszInstanceName, L"Pad 1");
        return S_OK;
    }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOW, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    STDMETHOD(Poll)() override
    {
        ++polls;
        return poll_answer;
    }
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffectsInFile)(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WriteEffectToFile)(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERW) override { return E_NOTIMPL; }
};

} // namespace marovel::test
