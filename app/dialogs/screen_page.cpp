// The screen page: its controls, the writes of every change to section "main", the resolution
// list of the screen configuration and the gamepad choice.
#include "app/dialogs/screen_page.h"

#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/settings_dialog.h"
#include "app/graphics_switches.h"
#include "app/main_window.h"
#include "app/online/update_check.h"
#include "app/shell_globals.h"
#include "foundation/strings/checked_format.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/dpi.h"
#include "foundation/platform/modules.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "locale/fonts/font_desc.h"
#include "locale/language/localize_info.h"
#include "locale/language/product_texts.h"
#include "locale/resource_ids.h"

// Has to stand before dinput.h, which chooses its declarations by this value; collect_pads passes
// the same value to DirectInput8Create.
#define DIRECTINPUT_VERSION 0x0800
#include <commctrl.h>
#include <dinput.h>
#include <xinput.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

using dialogs_local::is_checked;
using dialogs_local::set_checked;

constexpr UINT kPageFont = WM_USER + 25;

constexpr dialogs_local::TooltipEntry kTooltips[] = {
    {IDC_SCREEN_FULL, 1},   {IDC_SCREEN_FULL_COLOR, 2},   {IDC_SCREEN_RESOLUTION, 94},  {IDC_SCREEN_RESTORE_RESOLUTION, 105}, {IDC_SCREEN_HIGHEST, 104}, {IDC_SCREEN_STANDARD, 119}, {IDC_SCREEN_VSYNC, 100},
    {IDC_SCREEN_SHADERS, 107}, {IDC_SCREEN_HW_CURSOR, 101}, {IDC_SCREEN_MIPMAPS, 195}, {IDC_SCREEN_NO_DWM, 196}, {IDC_SCREEN_USE_PAD, 108}, {IDC_SCREEN_WHEEL, 127}, {IDC_SCREEN_NO_MOVIE, 109},
    {IDC_SCREEN_NEW_MOVIE, 193}, {IDC_SCREEN_NETWORK, 160}, {IDC_SCREEN_CHECK_UPDATES, 161}, {IDC_SCREEN_RESET, 198}, {IDC_SCREEN_D3D9ON12, 199}, {IDC_SCREEN_PAD_DEVICE, 205}, {IDC_SCREEN_PAD_MODE, 205},
    {1316, 103}, {1317, 97},  {1319, 98},  {1320, 99},  {IDC_CHANGE_LANGUAGE, 246},
};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 26);

// Non-zero while the page fills its pad controls: their notifications must not refill them.
int ScreenPageFilling = 0;

// One XInput port. A port with no pad is listed as well, with connected false, so it can be chosen
// before the pad is plugged in.
struct XInputPad {
    XINPUT_CAPABILITIES caps{};
    DWORD port = 0;
    bool connected = false;
};
// The copied instance data outlives the device and the enumeration; its guidInstance is what is
// stored as PadIdentity.
struct DirectInputPad {
    DIDEVICEINSTANCEW instance{};
    DWORD joystick_id = 0;
};
// collect_pads refills both lists, and the rows of the pad combo box hold indexes into them.
// Whoever refills the lists has to rebuild the combo box too, or its rows could point at other
// pads.
std::vector<XInputPad> g_xinput_pads;
std::vector<DirectInputPad> g_dinput_pads;
// Item data of the pad list: the kind in the high word, the list index in the low word.
constexpr LPARAM kXInputItem = 0x10000;
// The second DirectInput pad gets 0x20000 | 1 = 0x20001. The Please Select row has data 0, which
// matches neither kind.
constexpr LPARAM kDirectInputItem = 0x20000;

// Holds ScreenPageFilling at 1 for one run and lowers it on every way out.
struct FillingGuard {
    // This is a flag, not a count: an inner guard would lower it while the outer one still runs.
    // RefreshPadControls therefore returns before making a guard when the flag is up.
    FillingGuard() { ScreenPageFilling = 1; }
    ~FillingGuard() { ScreenPageFilling = 0; }
    FillingGuard(const FillingGuard&) = delete;
    FillingGuard& operator=(const FillingGuard&) = delete;
};

const wchar_t* text(int index, const wchar_t* english) { return dialogs_local::text(index, english); }

void put(const wchar_t* name, std::uint32_t value) { RegWriteDword(L"main", name, value); }
constexpr auto put_if = dialogs_local::store_setting;
void remove(std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names)
        RegDeleteSetting(L"main", name);
}

std::uint32_t read_main(const wchar_t* name, std::uint32_t fallback)
{
    std::uint32_t value = fallback;
    RegReadDword(L"main", name, &value);
    return value;
}

// Size of the first adapter's current mode. Without a Direct3D object, or when the query fails or
// gives a width of 0, the size of the primary screen comes from the system metrics.
SIZE desktop_size()
{
    D3DDISPLAYMODE mode{};
    D3DApplication* app = D3D_GetApplication();
    if (app && app->d3d && SUCCEEDED(app->d3d->GetAdapterDisplayMode(0, &mode)) && mode.Width)
        return SIZE{LONG(mode.Width), LONG(mode.Height)};
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool device_usable()
{
    D3DApplication* app = D3D_GetApplication();
    return app && app->d3d;
}

bool can_render_windowed()
{
    // Without Direct3D the answer is true, which keeps the full-screen box usable.
    return !device_usable() || (D3D_GetApplication()->caps_bits & D3D_CAPS_WINDOWED_DESKTOP) != 0;
}

// The screen settings changed: the configuration is recomputed and the page shows it.
void apply_screen(HWND page);

// Rebuilds the list from WindowModeList, one row for each entry in the same order. ScreenPageProc
// uses the row number as an index into that list, so rows must not be sorted, skipped or put in
// front.
void fill_resolution_list(HWND page)
{
    HWND combo = GetDlgItem(page, IDC_SCREEN_RESOLUTION);
    if (!combo)
        return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const auto& list = WindowModeList();
    const auto& fullscreen_modes = FullScreenModeList();
    const bool fullscreen = !PresentParameters().Windowed;
    bool several = false;
    for (const auto& e : fullscreen_modes)
        several = several || e.adapter != fullscreen_modes.front().adapter;
    const ScreenChoice& choice = CurrentScreenChoice();
    LRESULT selected = CB_ERR;
    for (const auto& e : list) {
        std::wstring item = ScreenModeText(e, fullscreen, several, fullscreen_modes);
        LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        bool match = e.width == choice.width && e.height == choice.height;
        // Size alone decides for a window. In full screen the same size can appear with several
        // refresh rates or adapters, so these have to match too. The first matching row wins.
        if (fullscreen)
            match = match && e.refresh == choice.refresh && e.adapter == choice.adapter;
        if (match && selected == CB_ERR)
            selected = index;
    }
    // The row added here has no entry in WindowModeList; the range test in ScreenPageProc makes
    // choosing it do nothing.
    if (list.empty()) {
        selected = SendMessageW(combo, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(text(145, L"No compatible resolution available.")));
    }
    SendMessageW(combo, CB_SETCURSEL, WPARAM(selected), 0);
    FitComboDropWidth(combo);
}

// Sets the controls from the present parameters, the device capabilities and the settings, and
// decides which ones are hidden or disabled. on_switches later reads the same boxes, hidden ones
// included, so each must get its state here before a click is handled.
void fill_screen_controls(HWND page)
{
    const D3DPRESENT_PARAMETERS& p = PresentParameters();
    const bool fullscreen = !p.Windowed;
    D3DApplication* app = D3D_GetApplication();
    set_checked(page, IDC_SCREEN_FULL, fullscreen);
    EnableWindow(GetDlgItem(page, IDC_SCREEN_FULL), can_render_windowed());
    // Every system the game runs on has a 32-bit desktop: full colour is not offered.
    set_checked(page, IDC_SCREEN_FULL_COLOR, true);
    EnableWindow(GetDlgItem(page, IDC_SCREEN_FULL_COLOR),
                 fullscreen && device_usable() && (app->caps_bits & D3D_CAPS_FULLSCREEN_X8R8G8B8) != 0);
    ShowWindow(GetDlgItem(page, IDC_SCREEN_FULL_COLOR), SW_HIDE);
    set_checked(page, IDC_SCREEN_VSYNC, p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    set_checked(page, IDC_SCREEN_HW_CURSOR, HardwareCursorSetting());
    EnableWindow(GetDlgItem(page, IDC_SCREEN_HW_CURSOR), !app || (app->caps.CursorCaps & D3DCURSORCAPS_COLOR) != 0);
    set_checked(page, IDC_SCREEN_SHADERS, ShaderSetting());
    set_checked(page, IDC_SCREEN_WHEEL, WheelSetting());
    set_checked(page, IDC_SCREEN_MIPMAPS, shell::settings().MipMap != 0);
    // The box means the opposite of the setting: it is checked when DwmComposition is 0. Where the
    // option is not available it is hidden and unchecked, and on_switches leaves the stored value
    // alone.
    const bool composition = CanDisableComposition();
    ShowWindow(GetDlgItem(page, IDC_SCREEN_NO_DWM), composition ? SW_SHOW : SW_HIDE);
    set_checked(page, IDC_SCREEN_NO_DWM, composition && shell::settings().DwmComposition == 0);
    const bool on12 = Direct3D9On12Available();
    ShowWindow(GetDlgItem(page, IDC_SCREEN_D3D9ON12), on12 ? SW_SHOW : SW_HIDE);
    set_checked(page, IDC_SCREEN_D3D9ON12, on12 && read_main(L"D3D9On12", 0) != 0);
    set_checked(page, IDC_SCREEN_NO_MOVIE, read_main(L"MovieSkip", 0) != 0);
    // Read as signed: on_switches stores 0xFFFFFFFF for the unchecked box, which is -1 here. A
    // missing value gives 0 and counts as checked.
    const auto evr = static_cast<std::int32_t>(read_main(L"EvrMode2", 0));
    set_checked(page, IDC_SCREEN_NEW_MOVIE, evr >= 0);
    ShowWindow(GetDlgItem(page, IDC_SCREEN_NO_MOVIE), SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_SCREEN_NEW_MOVIE), SW_HIDE);
    set_checked(page, IDC_SCREEN_NETWORK, read_main(L"ConnectNetwork", 1) != 0);
    set_checked(page, IDC_SCREEN_CHECK_UPDATES, read_main(L"AutoUpdate", 1) != 0);

    const auto& modes = FullScreenModeList();
    bool several = false;
    for (const auto& e : modes)
        several = several || e.adapter != modes.front().adapter;
    if (HWND highest = GetDlgItem(page, IDC_SCREEN_HIGHEST)) {
        // The button types are numbers inside BS_TYPEMASK, not separate bits, so the old type is
        // cleared before the new one goes in. The split button, whose arrow opens the adapter
        // menu, is used when there are several adapters.
        LONG_PTR style = GetWindowLongPtrW(highest, GWL_STYLE) & ~LONG_PTR(BS_TYPEMASK);
        SendMessageW(highest, BM_SETSTYLE, WPARAM(style | (several ? BS_SPLITBUTTON : BS_PUSHBUTTON)), TRUE);
    }
    fill_resolution_list(page);
}

void apply_screen(HWND page)
{
    // The order matters: fill_screen_controls reads PresentParameters and CurrentScreenChoice, so
    // it shows the outcome and not the click. Callers write their registry values before they call
    // this.
    ApplyScreenSettings(page);
    fill_screen_controls(page);
}

// The highest resolution of an adapter, in full screen.
void set_highest_resolution(HWND page, std::uint32_t adapter)
{
    DisplayModeEntry mode{};
    // If the list has no mode for this adapter, its current desktop mode is taken. When that
    // cannot be read either, nothing is written and the settings stay.
    if (!HighestModeOfAdapter(FullScreenModeList(), adapter, &mode)) {
        D3DApplication* app = D3D_GetApplication();
        D3DDISPLAYMODE desktop{};
        if (!app || !app->d3d || FAILED(app->d3d->GetAdapterDisplayMode(adapter, &desktop)))
            return;
        mode = {desktop.Width, desktop.Height, desktop.RefreshRate, std::uint32_t(desktop.Format), adapter};
    }
    put(L"Fullscreen", 1);
    put(L"ScreenWidth", mode.width);
    put(L"ScreenHeight", mode.height);
    put(L"RefreshRate", mode.refresh);
    put(L"DisplayAdapter", mode.adapter);
    apply_screen(page);
}

void show_adapter_menu(HWND page)
{
    HWND button = GetDlgItem(page, IDC_SCREEN_HIGHEST);
    HMENU menu = CreatePopupMenu();
    if (!menu || !button)
        return;
    std::vector<std::uint32_t> adapters;
    for (const auto& e : FullScreenModeList())
        adapters.push_back(e.adapter);
    // unique drops equal neighbours alone, hence the sort: adapters 0, 1, 0 become 0, 0, 1 and
    // then 0, 1.
    std::sort(adapters.begin(), adapters.end());
    adapters.erase(std::unique(adapters.begin(), adapters.end()), adapters.end());
    for (std::uint32_t adapter : adapters) {
        wchar_t item[256];
        const wchar_t* english = L"#%d Display Monitor \u2014 Set to highest resolution";
        FormatTranslation(item, 256, text(232, english), english, {int(adapter + 1)});
        // The command id is the adapter number plus 1, because TrackPopupMenuEx returns 0 when the
        // menu is dismissed. Adapter 0 has id 1, and the subtraction after the menu turns it back.
        AppendMenuW(menu, MF_STRING, UINT_PTR(adapter + 1), item);
    }
    RECT r{};
    GetWindowRect(button, &r);
    int chosen = int(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTALIGN, r.right, r.bottom, page, nullptr));
    DestroyMenu(menu);
    if (chosen > 0)
        set_highest_resolution(page, std::uint32_t(chosen - 1));
}

// A click on one box stores the state of the whole group, so the boxes must show their settings
// before this runs. The caller goes on to on_full_screen, which recomputes the configuration.
void on_switches(HWND page)
{
    put_if(L"Vsync", is_checked(page, IDC_SCREEN_VSYNC) ? 1 : 0, 1);
    put_if(L"HWCursor", is_checked(page, IDC_SCREEN_HW_CURSOR) ? 1 : 0, 1);
    put_if(L"ShaderEnable", is_checked(page, IDC_SCREEN_SHADERS) ? 1 : 0, 1);
    put_if(L"WheelEnable", is_checked(page, IDC_SCREEN_WHEEL) ? 1 : 0, 1);
    auto& s = shell::settings();
    s.MipMap = is_checked(page, IDC_SCREEN_MIPMAPS) ? 1 : 0;
    put_if(L"MipMap", s.MipMap, 1);
    put_if(L"MovieSkip", is_checked(page, IDC_SCREEN_NO_MOVIE) ? 1 : 0, 0);
    put_if(L"EvrMode2", is_checked(page, IDC_SCREEN_NEW_MOVIE) ? 1u : 0xFFFFFFFFu, 0);
    // The box is hidden and unchecked when the option is not available. Storing it then would turn
    // a 0 chosen earlier into 1.
    if (CanDisableComposition()) {
        s.DwmComposition = is_checked(page, IDC_SCREEN_NO_DWM) ? 0 : 1;
        put_if(L"DwmComposition", s.DwmComposition, 1);
    }
    if (Direct3D9On12Available())
        put_if(L"D3D9On12", is_checked(page, IDC_SCREEN_D3D9ON12) ? 1 : 0, 0);
}

void on_full_screen(HWND page)
{
    const bool fullscreen = is_checked(page, IDC_SCREEN_FULL);
    if (!fullscreen) {
        const ScreenSettings s = ReadScreenSettings();
        // On a 1920 x 1080 desktop a stored 1920 x 1200 or 1280 x 1080 is dropped, since reaching
        // the desktop in one direction is enough; 1280 x 720 stays.
        const SIZE desktop = desktop_size();
        // A size that fills the desktop cannot be a window: back to the default window size.
        if (LONG(s.ScreenWidth) >= desktop.cx || LONG(s.ScreenHeight) >= desktop.cy)
            remove({L"ScreenWidth", L"ScreenHeight", L"DisplayAdapter"});
    }
    put_if(L"Fullscreen", fullscreen ? 1 : 0, 0);
    apply_screen(page);
}

void on_image_quality(HWND page)
{
    // The page of this layout has no image-quality list: its selection reads as 0.
    auto selection = std::uint32_t(SendDlgItemMessageW(page, 1316, CB_GETCURSEL, 0, 0));
    // No selection is CB_ERR, which becomes 0xFFFFFFFF as unsigned and so counts as 0.
    if (selection > 2)
        selection = 0;
    put(L"DrawMode", selection);
    // Selection 0 writes 0 to these three values, 1 sets FieldReduce alone, and 2 sets
    // FieldReduce, CharReduce and a DepthFormat of 73.
    put(L"DepthFormat", selection > 1 ? 73 : 0);
    put(L"FieldReduce", selection >= 1 ? 1 : 0);
    put(L"CharReduce", selection >= 2 ? 1 : 0);
    apply_screen(page);
}

// The order counts: on_image_quality ends in apply_screen, which recomputes the configuration and
// refills the controls, so the screen values have to be gone before it. The pad values follow with
// a refresh of their own.
void reset_page(HWND page)
{
    remove({L"Fullscreen", L"Fullcolor", L"DepthFormat", L"FieldReduce", L"CharReduce", L"HWCursor", L"Vsync",
            L"ShaderEnable", L"WheelEnable", L"MipMap", L"DwmComposition", L"D3D9On12", L"MovieSkip", L"EvrMode2"});
    auto& s = shell::settings();
    s.MipMap = 1;
    s.DwmComposition = 1;
    remove({L"ScreenWidth", L"ScreenHeight", L"RefreshRate", L"DisplayAdapter"});
    if (IsWindowEnabled(GetDlgItem(page, IDC_SCREEN_HW_CURSOR))) {
        set_checked(page, IDC_SCREEN_HW_CURSOR, true);
        put(L"HWCursor", 1);
    }
    SendDlgItemMessageW(page, 1316, CB_SETCURSEL, 0, 0);
    on_image_quality(page);
    remove({L"PadEnable", L"PadState", L"PadIdentity"});
    RefreshPadControls(page);
    // The controls were last filled by apply_screen above, before these values changed, so the
    // memory copy, the registry and the two boxes are set one by one.
    s.ConnectNetwork = 1;
    s.AutoUpdate = 1;
    put(L"ConnectNetwork", 1);
    put(L"AutoUpdate", 1);
    set_checked(page, IDC_SCREEN_NETWORK, true);
    set_checked(page, IDC_SCREEN_CHECK_UPDATES, true);
}

void on_pad_choice(HWND page)
{
    HWND combo = GetDlgItem(page, IDC_SCREEN_PAD_DEVICE);
    // The list is disabled while RefreshPadControls rebuilds it and while the page is destroyed,
    // and a notification from then must not store a pad.
    if (!combo || !IsWindowEnabled(combo))
        return;
    LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
        return;
    LPARAM data = LPARAM(SendMessageW(combo, CB_GETITEMDATA, WPARAM(selected), 0));
    // Data 0x10002 is kind 0x10000 with index 2. The index is checked against the list, and the
    // Please Select row, with data 0, fits neither branch and stores nothing.
    const std::size_t index = std::size_t(data & 0xFFFF);
    if ((data & ~LPARAM(0xFFFF)) == kXInputItem && index < g_xinput_pads.size()) {
        // A port is stored as a 4-byte number and a DirectInput pad as a 16-byte GUID under the
        // same name; ReadPadIdentity tells them apart by size.
        put(L"PadIdentity", g_xinput_pads[index].port);
    } else if ((data & ~LPARAM(0xFFFF)) == kDirectInputItem && index < g_dinput_pads.size()) {
        const GUID& guid = g_dinput_pads[index].instance.guidInstance;
        RegWriteSetting(L"main", L"PadIdentity", REG_BINARY, &guid, sizeof guid);
    }
}

void on_network(HWND page, int id)
{
    auto& s = shell::settings();
    if (id == IDC_SCREEN_NETWORK) {
        s.ConnectNetwork = is_checked(page, IDC_SCREEN_NETWORK) ? 1 : 0;
        put_if(L"ConnectNetwork", s.ConnectNetwork, 1);
        return;
    }
    s.AutoUpdate = is_checked(page, IDC_SCREEN_CHECK_UPDATES) ? 1 : 0;
    put_if(L"AutoUpdate", s.AutoUpdate, 1);
    // The check runs just when both settings are on; ConnectNetwork is read back from the
    // registry. A result of 1 closes the dialog that holds the page, with 2 as that dialog's
    // result.
    if (s.AutoUpdate && read_main(L"ConnectNetwork", 1) != 0) {
        HWND parent = GetParent(page);
        if (CheckForUpdate(parent ? parent : page) == 1 && parent)
            EndDialog(parent, 2);
    }
}

void init_page(HWND page)
{
    dialogs_local::localize_dialog(page, "146");
    // The resolution texts are in columns: a fixed-pitch font of the console size.
    dialogs_local::set_console_font(GetDlgItem(page, IDC_SCREEN_RESOLUTION));
    PreparePageWindow(page);
    HICON icon = static_cast<HICON>(LoadImageW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDI_GAME), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (icon)
        SendMessageW(page, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetWindowTextW(page, GetProductTitle().c_str());
    dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
    apply_screen(page);
    {
        // This block has to end before RefreshPadControls is called, which returns at once while
        // the flag is up and would leave the pad controls unfilled.
        FillingGuard filling;
        HWND mode = GetDlgItem(page, IDC_SCREEN_PAD_MODE);
        SendMessageW(mode, CB_RESETCONTENT, 0, 0);
        // The item data is the PadState value itself, 0 for automatic and 1 for choose.
        // RefreshPadControls finds the row by it and WM_COMMAND writes it back.
        LRESULT automatic = SendMessageW(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(208, L"Automatic")));
        SendMessageW(mode, CB_SETITEMDATA, WPARAM(automatic), 0);
        LRESULT choose = SendMessageW(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(209, L"Choose")));
        SendMessageW(mode, CB_SETITEMDATA, WPARAM(choose), 1);
        FitComboDropWidth(mode);
    }
    RefreshPadControls(page);
    PostMessageW(page, kPageFont, 0, 0);
    SetActiveWindow(GetAncestor(page, GA_ROOT));
}

// Called by EnumDevices for an attached game controller, with the IDirectInput8W object as
// context. The device is opened just to read its joystick id and is released again; one that
// cannot be opened or gives no id is left out, and the enumeration goes on.
BOOL CALLBACK CollectDirectInputPad(LPCDIDEVICEINSTANCEW instance, LPVOID context)
{
    auto* input = static_cast<IDirectInput8W*>(context);
    IDirectInputDevice8W* device = nullptr;
    if (SUCCEEDED(input->CreateDevice(instance->guidInstance, &device, nullptr)) && device) {
        DIPROPDWORD property{};
        property.diph.dwSize = sizeof property;
        property.diph.dwHeaderSize = sizeof property.diph;
        property.diph.dwHow = DIPH_DEVICE;
        if (SUCCEEDED(device->GetProperty(DIPROP_JOYSTICKID, &property.diph)))
            g_dinput_pads.push_back({*instance, property.dwData});
        device->Release();
    }
    return DIENUM_CONTINUE;
}

void collect_pads()
{
    g_xinput_pads.clear();
    g_dinput_pads.clear();
    using GetCapabilities = DWORD(WINAPI*)(DWORD, DWORD, XINPUT_CAPABILITIES*);
    // Looked up once and kept for the run, also when it failed. The newer libraries are tried
    // first; with none of them the pointer is null and the XInput pads are left out.
    static GetCapabilities get_capabilities = [] {
        for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"})
            if (module_handle_t module = LoadLibraryFromSystem(name))
                if (FARPROC proc = GetProcAddress(module, "XInputGetCapabilities"))
                    return reinterpret_cast<GetCapabilities>(reinterpret_cast<void*>(proc));
        return GetCapabilities{};
    }();
    if (get_capabilities) {
        for (DWORD port = 0; port < 4; ++port) {
            XInputPad pad;
            pad.port = port;
            DWORD status = get_capabilities(port, XINPUT_FLAG_GAMEPAD, &pad.caps);
            if (status == ERROR_SUCCESS || status == ERROR_DEVICE_NOT_CONNECTED) {
                pad.connected = status == ERROR_SUCCESS;
                g_xinput_pads.push_back(pad);
            }
        }
    }
    using Create = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
    static Create create = [] {
        module_handle_t module = LoadLibraryFromSystem(L"dinput8.dll");
        FARPROC proc = module ? GetProcAddress(module, "DirectInput8Create") : nullptr;
        return reinterpret_cast<Create>(reinterpret_cast<void*>(proc));
    }();
    IDirectInput8W* input = nullptr;
    if (create && SUCCEEDED(create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                   reinterpret_cast<void**>(&input), nullptr)) &&
        input) {
        // The entries collected by the callback are copies, so the object can be released as soon
        // as the enumeration returns.
        input->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectDirectInputPad, input, DIEDFL_ATTACHEDONLY);
        input->Release();
    }
}

} // namespace

// Numbers are padded to four places so that the rows line up in a fixed-pitch font. Full-screen
// rows add the refresh rate and, with several adapters, the adapter number counted from 1. The
// notes follow in brackets, and a row can have two.
std::wstring ScreenModeText(const DisplayModeEntry& e, bool fullscreen, bool several_adapters,
                            const std::vector<DisplayModeEntry>& fullscreen_modes)
{
    wchar_t item[128];
    if (!fullscreen)
        _snwprintf(item, 127, L"%4d x %4d", int(e.width), int(e.height));
    else if (several_adapters)
        _snwprintf(item, 127, L"#%d  %4d x %4d %dHz", int(e.adapter + 1), int(e.width), int(e.height), int(e.refresh));
    else
        _snwprintf(item, 127, L"%4d x %4d %dHz", int(e.width), int(e.height), int(e.refresh));
    // _snwprintf writes no terminator when the text fills the 127 characters it may use.
    item[127] = L'\0';
    std::wstring result = item;
    auto note = [&](int index, const wchar_t* english) { result += L" (" + std::wstring(text(index, english)) + L")"; };
    // 1366 x 768 differs from 16:9 by less than 0.001 and gets no note; 1920 x 1200 gives about
    // -0.18 (taller) and 2560 x 1080 about 0.59 (wider). A height of 0 counts as no difference.
    const double difference = e.height ? double(e.width) / double(e.height) - 16.0 / 9.0 : 0.0;
    if (difference > 0.01)
        note(78, L"Wider Than Standard");
    else if (difference < -0.01)
        note(79, L"Taller Than Standard");
    if (!fullscreen) {
        // A window size counts as available when the first adapter has a full-screen mode of the
        // same size, at whatever refresh rate.
        bool available = std::any_of(fullscreen_modes.begin(), fullscreen_modes.end(), [&](const DisplayModeEntry& m) {
            return m.adapter == 0 && m.width == e.width && m.height == e.height;
        });
        if (!available)
            note(93, L"Full Screen Not Available");
    }
    return result;
}

std::uint32_t HighestModeAdapter(const std::vector<DisplayModeEntry>& modes)
{
    if (modes.empty())
        return 0;
    const DisplayModeEntry* best = &modes.front();
    for (const auto& e : modes) {
        int fe = DisplayModeFitScale(e), fb = DisplayModeFitScale(*best);
        // The first difference decides: fit scale, height, width, then the lower adapter number,
        // then refresh. With equal scale and size on adapters 0 and 1, adapter 0 wins even if 1
        // has the higher refresh rate.
        bool better = fe != fb                  ? fe > fb
                      : e.height != best->height ? e.height > best->height
                      : e.width != best->width   ? e.width > best->width
                      : e.adapter != best->adapter ? e.adapter < best->adapter
                                                   : e.refresh > best->refresh;
        if (better)
            best = &e;
    }
    return best->adapter;
}

bool HighestModeOfAdapter(const std::vector<DisplayModeEntry>& modes, std::uint32_t adapter, DisplayModeEntry* mode)
{
    // Walks from the back and takes the first hit, so the list must hold an adapter's highest mode
    // last. Without a hit *mode is left as it was.
    for (auto it = modes.rbegin(); it != modes.rend(); ++it)
        if (it->adapter == adapter) {
            *mode = *it;
            return true;
        }
    return false;
}

PadSettings ReadPadSettings()
{
    PadSettings s;
    std::uint32_t value = 0;
    // A missing PadEnable keeps the default of PadSettings, while a missing PadState means not
    // chosen.
    if (RegReadDword(L"main", L"PadEnable", &value))
        s.enabled = value != 0;
    s.chosen = RegReadDword(L"main", L"PadState", &value) && value != 0;
    return s;
}

// The kind says what was found: 2 a port, 3 a GUID, 1 a value that is missing or has another size.
// With wanted at 0 or below, the default PadIdentity is returned and the registry is not read.
PadIdentity ReadPadIdentity(int wanted)
{
    PadIdentity id;
    if (wanted <= 0)
        return id;
    id.kind = 1;
    unsigned char stored[16] = {};
    std::uint32_t size = 0;
    if (!RegReadSetting(L"main", L"PadIdentity", stored, sizeof stored, &size))
        return id;
    if (size == 4) {
        id.kind = 2;
        id.port = std::uint32_t(stored[0]) | std::uint32_t(stored[1]) << 8 | std::uint32_t(stored[2]) << 16 |
                  std::uint32_t(stored[3]) << 24;
    } else if (size == 16) {
        id.kind = 3;
        std::memcpy(&id.guid, stored, sizeof id.guid);
    }
    return id;
}

int WritePadState(std::uint32_t value)
{
    // ReadPadSettings takes a missing PadState as 0, so a 0 is not written where there is none,
    // and -255 reports that. Otherwise the result is 1 for a write that worked and 0 for one that
    // failed.
    if (value == 0 && !RegSettingExists(L"main", L"PadState"))
        return -255;
    return RegWriteDword(L"main", L"PadState", value) ? 1 : 0;
}

// Brings the pad controls in line with the registry. Pads are looked for just when pad use is on
// and the mode is choose; otherwise the device list stays empty and disabled.
void RefreshPadControls(HWND page)
{
    if (ScreenPageFilling != 0)
        return;
    FillingGuard filling;
    const PadSettings settings = ReadPadSettings();
    set_checked(page, IDC_SCREEN_USE_PAD, settings.enabled);
    HWND mode = GetDlgItem(page, IDC_SCREEN_PAD_MODE);
    EnableWindow(mode, settings.enabled);
    const LRESULT modes = SendMessageW(mode, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < modes; ++i)
        if (SendMessageW(mode, CB_GETITEMDATA, WPARAM(i), 0) == LRESULT(settings.chosen ? 1 : 0))
            SendMessageW(mode, CB_SETCURSEL, WPARAM(i), 0);
    HWND pads = GetDlgItem(page, IDC_SCREEN_PAD_DEVICE);
    EnableWindow(pads, FALSE);
    SendMessageW(pads, CB_RESETCONTENT, 0, 0);
    if (!settings.enabled || !settings.chosen)
        return;
    const PadIdentity stored = ReadPadIdentity(1);
    // PadState is 0 while the pads are collected and goes back to 1 at the end. If the program
    // ends in between, the next run reads the mode as automatic and does not collect pads here.
    WritePadState(0);
    collect_pads();
    LRESULT selected = CB_ERR;
    auto add = [&](const std::wstring& item, LPARAM data, bool is_stored) {
        // Item texts are shown as they are: a name holding "%" is not a format.
        LRESULT index = SendMessageW(pads, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (index < 0)
            return;
        SendMessageW(pads, CB_SETITEMDATA, WPARAM(index), data);
        if (is_stored)
            selected = index;
    };
    for (std::size_t i = 0; i < g_xinput_pads.size(); ++i) {
        const XInputPad& pad = g_xinput_pads[i];
        wchar_t item[1025];
        FormatTranslation(item, 1025, text(207, L"XInput: Port %d  %s"), L"XInput: Port %d  %s",
                          {int(pad.port + 1), pad.connected ? text(206, L"Connecting") : L""});
        add(item, kXInputItem | LPARAM(i), stored.kind == 2 && stored.port == pad.port);
    }
    for (std::size_t i = 0; i < g_dinput_pads.size(); ++i) {
        const DirectInputPad& pad = g_dinput_pads[i];
        add(pad.instance.tszInstanceName, kDirectInputItem | LPARAM(i),
            stored.kind == 3 && IsEqualGUID(stored.guid, pad.instance.guidInstance));
    }
    // The stored pad was not found or none was chosen, so an extra row asks for a choice.
    // on_pad_choice ignores its data of 0, and selecting it changes nothing.
    if (selected == CB_ERR) {
        selected = SendMessageW(pads, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(215, L"Please Select")));
        SendMessageW(pads, CB_SETITEMDATA, WPARAM(selected), 0);
    }
    SendMessageW(pads, CB_SETCURSEL, WPARAM(selected), 0);
    FitComboDropWidth(pads);
    EnableWindow(pads, TRUE);
    WritePadState(1);
}

INT_PTR CALLBACK ScreenPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        init_page(page);
        return TRUE;
    case kPageFont:
        dialogs_local::reapply_dialog_fonts(page, wparam, lparam != 0);
        FitCheckBoxToText(GetDlgItem(page, IDC_SCREEN_NETWORK));
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // BCN_DROPDOWN comes from the arrow of the split button; a click on the button itself
        // arrives as BN_CLICKED and takes the adapter that HighestModeAdapter picks.
        if (header && header->idFrom == IDC_SCREEN_HIGHEST && header->code == BCN_DROPDOWN) {
            show_adapter_menu(page);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wparam), code = HIWORD(wparam);
        switch (id) {
        case IDC_SCREEN_RESOLUTION:
            if (code == CBN_SELCHANGE) {
                LRESULT selected = SendDlgItemMessageW(page, IDC_SCREEN_RESOLUTION, CB_GETCURSEL, 0, 0);
                const auto& list = WindowModeList();
                if (selected >= 0 && std::size_t(selected) < list.size()) {
                    const DisplayModeEntry& e = list[std::size_t(selected)];
                    put(L"ScreenWidth", e.width);
                    put(L"ScreenHeight", e.height);
                    put(L"RefreshRate", e.refresh);
                    put(L"DisplayAdapter", e.adapter);
                    apply_screen(page);
                }
            }
            return TRUE;
        case IDC_SCREEN_HIGHEST:
            if (code == BN_CLICKED)
                set_highest_resolution(page, HighestModeAdapter(FullScreenModeList()));
            return TRUE;
        case IDC_SCREEN_STANDARD:
            if (code == BN_CLICKED) {
                if (RegSettingExists(L"main", L"Fullscreen"))
                    put(L"Fullscreen", 0);
                const SIZE size = DefaultClientSize();
                put(L"ScreenWidth", std::uint32_t(size.cx));
                put(L"ScreenHeight", std::uint32_t(size.cy));
                put(L"RefreshRate", 0);
                put(L"DisplayAdapter", 0);
                apply_screen(page);
            }
            return TRUE;
        case IDC_SCREEN_FULL_COLOR: case IDC_SCREEN_VSYNC: case IDC_SCREEN_SHADERS: case IDC_SCREEN_HW_CURSOR: case IDC_SCREEN_MIPMAPS: case IDC_SCREEN_NO_DWM: case IDC_SCREEN_WHEEL: case IDC_SCREEN_NO_MOVIE: case IDC_SCREEN_NEW_MOVIE:
        case IDC_SCREEN_D3D9ON12:
            if (code == BN_CLICKED) {
                // on_switches stores the values and has to come first; on_full_screen then
                // recomputes the configuration from them.
                on_switches(page);
                on_full_screen(page);
            }
            return TRUE;
        case IDC_SCREEN_FULL:
            if (code == BN_CLICKED)
                on_full_screen(page);
            return TRUE;
        case IDC_SCREEN_RESTORE_RESOLUTION:
            if (code == BN_CLICKED) {
                remove({L"ScreenWidth", L"ScreenHeight", L"RefreshRate", L"DisplayAdapter"});
                apply_screen(page);
            }
            return TRUE;
        case 1316:
            if (code == CBN_SELCHANGE)
                on_image_quality(page);
            return TRUE;
        case IDC_SCREEN_USE_PAD:
            if (code == BN_CLICKED) {
                put_if(L"PadEnable", is_checked(page, IDC_SCREEN_USE_PAD) ? 1 : 0, 1);
                RefreshPadControls(page);
            }
            return TRUE;
        case IDC_SCREEN_PAD_MODE:
            if (code == CBN_SELCHANGE && ScreenPageFilling == 0) {
                LRESULT selected = SendDlgItemMessageW(page, IDC_SCREEN_PAD_MODE, CB_GETCURSEL, 0, 0);
                if (selected >= 0) {
                    // RefreshPadControls works from the registry, so the new PadState is written
                    // before it is called.
                    WritePadState(std::uint32_t(SendDlgItemMessageW(page, IDC_SCREEN_PAD_MODE, CB_GETITEMDATA, WPARAM(selected), 0)));
                    RefreshPadControls(page);
                }
            }
            return TRUE;
        case IDC_SCREEN_PAD_DEVICE:
            if (code == CBN_SELCHANGE && ScreenPageFilling == 0)
                on_pad_choice(page);
            return TRUE;
        case IDC_SCREEN_NETWORK:
        case IDC_SCREEN_CHECK_UPDATES:
            if (code == BN_CLICKED)
                on_network(page, id);
            return TRUE;
        case IDC_SCREEN_RESET:
            if (code == BN_CLICKED && dialogs_local::confirm_reset(page))
                reset_page(page);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        EnableWindow(GetDlgItem(page, IDC_SCREEN_PAD_DEVICE), FALSE);
        dialogs_local::release_dialog_fonts(page);
        return TRUE;
    default:
        return FALSE;
    }
}
