// The other settings page: automatic cursor movement, explanation tooltips, window disguise,
// texture filters, battle options and a few switches of the scenario part. The cursor, tooltip,
// disguise, filter, pause and unit-information switches are the shell's own settings and change
// at once; the texture filters are also stored at once and a frame is drawn behind the dialog.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"
#include "locale/resource_ids.h"

#include "app/cursor.h"
#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "app/frame_step.h"
#include "app/graphics_switches.h"
#include "app/shell_globals.h"
#include "foundation/strings/checked_format.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "locale/language/localized_texts.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using dialogs_local::is_checked;
using dialogs_local::set_checked;

constexpr UINT kRefreshLabel = WM_USER + 24;
constexpr std::uint32_t kDefaultCursorImage = 2;

constexpr dialogs_local::TooltipEntry kTooltips[] = {
    {IDC_OTHER_TOOLTIPS, 66},  {IDC_OTHER_TOOLTIP_DELAY, 67},  {IDC_OTHER_AUTO_CURSOR, 68},  {IDC_OTHER_CURSOR_SPEED, 69},  {IDC_OTHER_CURSOR, 74},  {IDC_OTHER_ADV_EFFECT, 73},  {IDC_OTHER_IMAGE_CACHE, 192},
    {IDC_OTHER_FILTER_MIN, 55},  {IDC_OTHER_FILTER_MAX, 55},  {1321, 106}, {IDC_OTHER_DISGUISE_WINDOW, 140}, {IDC_OTHER_DISGUISE_FULL, 141}, {IDC_OTHER_RESET, 198}, {IDC_OTHER_PAUSE_INACTIVE, 194},
    {1330, 115}, {1331, 116}, {1332, 117}, {1333, 118}, {2, 14},
};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 19);

struct NamedText {
    int text;
    const wchar_t* english;
};
// The position in the array is the stored setting value, so the order must not change: 2 is
// Notepad Like, the value a reset chooses. The full-screen list takes just the first three
// entries, which leaves out Minimize to Tray; place a new entry with that cut in mind.
constexpr NamedText kDisguises[] = {{158, L"No Disguise"}, {142, L"Completely Black"}, {143, L"Notepad Like"},
                                    {144, L"Minimize to Tray"}};
static_assert(sizeof kDisguises / sizeof kDisguises[0] == 4);
// The battle texts come from the application table, not the main one.
constexpr NamedText kSortModes[] = {{17, L"Do Not Organize"}, {18, L"No Organizing in the Dungeon"},
                                    {19, L"Show Organize Command"}, {20, L"Auto-Organize"}};
static_assert(sizeof kSortModes / sizeof kSortModes[0] == 4);
// These numbers index the application table, so attach_battle_tooltips looks them up through
// app_text; entries moved to kTooltips would be looked up by attach_tooltips instead.
constexpr dialogs_local::TooltipEntry kBattleTooltips[] = {{IDC_OTHER_BATTLE_SKIP, 10}, {IDC_OTHER_UNIT_INFO, 11}, {1338, 15}, {IDC_OTHER_SORT, 14}, {IDC_OTHER_BATTLE_SURPRISE, 16}};
static_assert(sizeof kBattleTooltips / sizeof kBattleTooltips[0] == 5);
constexpr NamedText kCursorSpeeds[] = {{81, L"Instant"}, {82, L"Fast"}, {83, L"Medium"}, {84, L"Slow"}};
static_assert(sizeof kCursorSpeeds / sizeof kCursorSpeeds[0] == 4);
// The index is the value of TextureFilterMin and TextureFilterMag. From 2 up, value n stands for
// an anisotropy of 1 << (n - 1): 2 gives x2, 5 gives x16. filter_offered relies on this.
constexpr NamedText kFilters[] = {{56, L"None"},           {57, L"Linear"},         {58, L"Anisotropy(x2)"},
                                  {59, L"Anisotropy(x4)"}, {60, L"Anisotropy(x8)"}, {61, L"Anisotropy(x16)"}};
static_assert(sizeof kFilters / sizeof kFilters[0] == 6);

const wchar_t* app_text(int index, const wchar_t* english)
{
    // A null text and an empty one both count as missing, so the result is null only if the caller
    // passes null as the English text.
    const wchar_t* text = get_localized_text(LocalizedTextApp, static_cast<std::uint32_t>(index));
    return text && *text ? text : english;
}

// Fills a list whose row number is itself the setting value, which needs a combo box that does not
// sort. A selected value beyond the last row, such as 3 in the three-row full-screen disguise
// list, leaves the list without a selection.
void fill_combo(HWND page, int id, const NamedText* items, int count, std::uint32_t selected, bool app_table)
{
    SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        const wchar_t* text = app_table ? app_text(items[i].text, items[i].english)
                                        : dialogs_local::text(items[i].text, items[i].english);
        SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendDlgItemMessageW(page, id, CB_SETCURSEL, selected, 0);
}

int combo_selection(HWND page, int id)
{
    return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

// Rebuilds one label from the settings in memory, not from the trackbar, so callers change the
// setting first. The label and its trackbar are enabled together by the switch they belong to. An
// id other than the two labels does nothing.
void refresh_label(HWND page, int label)
{
    const auto& sh = shell::settings();
    wchar_t text[256];
    if (label == IDC_OTHER_CURSOR_SPEED_LABEL) {
        // Speeds count from 1, so entry 0 is speed 1. The clamp keeps a stored value outside 1-4
        // from indexing past the table: 0 reads as 1 (Instant) and 9 as 4 (Slow). The setting
        // itself stays as it is.
        const NamedText& speed = kCursorSpeeds[std::clamp<std::uint32_t>(sh.CursorSpeed, 1, 4) - 1];
        FormatTranslation(text, 256, dialogs_local::text(80, L"Speed(%s)"), L"Speed(%s)",
                          {dialogs_local::text(speed.text, speed.english)});
        SetDlgItemTextW(page, IDC_OTHER_CURSOR_SPEED_LABEL, text);
        EnableWindow(GetDlgItem(page, IDC_OTHER_CURSOR_SPEED_LABEL), sh.CursorAutoMove != 0);
        EnableWindow(GetDlgItem(page, IDC_OTHER_CURSOR_SPEED), sh.CursorAutoMove != 0);
    } else if (label == IDC_OTHER_TOOLTIP_DELAY_LABEL) {
        // BalloonTime is in milliseconds. 1500 gives 1500 / 1000 = 1 and (1500 / 100) % 10 = 5,
        // shown as 1.5; anything finer than a tenth is cut off.
        FormatTranslation(text, 256, dialogs_local::text(65, L"%d.%d Seconds Until Display"),
                          L"%d.%d Seconds Until Display",
                          {int(sh.BalloonTime / 1000), int((sh.BalloonTime / 100) % 10)});
        SetDlgItemTextW(page, IDC_OTHER_TOOLTIP_DELAY_LABEL, text);
        EnableWindow(GetDlgItem(page, IDC_OTHER_TOOLTIP_DELAY_LABEL), sh.BalloonEnable != 0);
        EnableWindow(GetDlgItem(page, IDC_OTHER_TOOLTIP_DELAY), sh.BalloonEnable != 0);
    }
}

// What the device offers for one direction of the texture filter (minification or
// magnification); nothing without a device.
bool filter_offered(int value, bool minification)
{
    const D3DApplication* app = D3D_GetApplication();
    if (!app)
        return false;
    const DWORD caps = app->caps.TextureFilterCaps;
    switch (value) {
    case 0: return (caps & (minification ? D3DPTFILTERCAPS_MINFPOINT : D3DPTFILTERCAPS_MAGFPOINT)) != 0;
    case 1: return (caps & (minification ? D3DPTFILTERCAPS_MINFLINEAR : D3DPTFILTERCAPS_MAGFLINEAR)) != 0;
    // Values 2 to 5 need the anisotropic capability for this direction and a high enough device
    // maximum: value 4 asks for a MaxAnisotropy of at least 1 << 3 = 8.
    default:
        return (caps & (minification ? D3DPTFILTERCAPS_MINFANISOTROPIC : D3DPTFILTERCAPS_MAGFANISOTROPIC)) != 0 &&
               app->caps.MaxAnisotropy >= (1u << (value - 1));
    }
}

// Lists just the filters the device offers, so rows and values drift apart: if linear is missing,
// value 2 sits in row 1. The value is therefore attached as item data, and WM_COMMAND reads that
// instead of the row number. When the selected value is not offered, no row is selected and the
// setting is left alone.
void fill_filter(HWND page, int id, bool minification, std::uint32_t selected)
{
    SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
    for (int value = 0; value < 6; ++value) {
        if (!filter_offered(value, minification))
            continue;
        LRESULT item = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(dialogs_local::text(kFilters[value].text,
                                                                                        kFilters[value].english)));
        if (item < 0)
            continue;
        SendDlgItemMessageW(page, id, CB_SETITEMDATA, item, value);
        if (std::uint32_t(value) == selected)
            SendDlgItemMessageW(page, id, CB_SETCURSEL, item, 0);
    }
}

void fill_cursors(HWND page)
{
    SendDlgItemMessageW(page, IDC_OTHER_CURSOR, CB_RESETCONTENT, 0, 0);
    for (const CursorRecord& record : CursorTable())
        SendDlgItemMessageW(page, IDC_OTHER_CURSOR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.picture.c_str()));
    SendDlgItemMessageW(page, IDC_OTHER_CURSOR, CB_SETCURSEL, shell::settings().CursorImage, 0);
}

// One idle step of the main loop, so that the game behind the dialog shows the change.
void redraw_game()
{
    if (shell::state().main_window)
        IdleStep();
}

// Copies the settings in memory to the controls, when the page opens and again after a reset.
// Setting a check, a row or a trackbar position from code sends no BN_CLICKED, CBN_SELCHANGE or
// WM_HSCROLL, so the handlers do not run in response.
void show_values(HWND page)
{
    const OtherSettings& o = GetOtherSettings();
    const auto& sh = shell::settings();
    const bool windowed = IsSettingsWindowedMode();
    // In full screen the box is shown checked and disabled whatever the setting says. The setting
    // is not touched here, and store_page skips the box in that mode so that the forced check is
    // not saved.
    set_checked(page, IDC_OTHER_PAUSE_INACTIVE, sh.PauseInactive != 0 || !windowed);
    EnableWindow(GetDlgItem(page, IDC_OTHER_PAUSE_INACTIVE), windowed);
    set_checked(page, IDC_OTHER_ADV_EFFECT, o.adv_effect != 0);
    set_checked(page, IDC_OTHER_IMAGE_CACHE, o.image_cache != 0);
    set_checked(page, 1321, o.limit_difference_cg != 0);
    // Shadow needs pixel shaders, bump needs pixel and vertex shaders, and reflection needs both
    // and bump as well. A disabled box still shows the stored choice.
    const bool pixel = IsPixelShaderEnabled(), both = pixel && IsVertexShaderEnabled();
    if (HWND shadow = GetDlgItem(page, 1330)) {
        set_checked(page, 1330, o.shadow != 0);
        EnableWindow(shadow, pixel);
    }
    set_checked(page, 1331, o.glare != 0);
    set_checked(page, 1332, o.bump != 0);
    EnableWindow(GetDlgItem(page, 1332), both);
    set_checked(page, 1333, o.reflect != 0);
    EnableWindow(GetDlgItem(page, 1333), both && o.bump != 0);
    SendDlgItemMessageW(page, IDC_OTHER_CURSOR, CB_SETCURSEL, sh.CursorImage, 0);
    fill_combo(page, 1209, kDisguises, 4, sh.WindowDisguiseType, false);
    fill_combo(page, 1210, kDisguises, 3, sh.FullScreenDisguiseType, false);
    set_checked(page, IDC_OTHER_TOOLTIPS, sh.BalloonEnable != 0);
    SendDlgItemMessageW(page, IDC_OTHER_TOOLTIP_DELAY, TBM_SETPOS, TRUE, sh.BalloonTime / 500);
    refresh_label(page, IDC_OTHER_TOOLTIP_DELAY_LABEL);
    set_checked(page, IDC_OTHER_AUTO_CURSOR, sh.CursorAutoMove != 0);
    // The trackbar runs opposite to the setting, so that its right end is the fastest: speed 1
    // goes to position 4, speed 4 to position 1. WM_HSCROLL applies the same subtraction to get
    // back.
    SendDlgItemMessageW(page, IDC_OTHER_CURSOR_SPEED, TBM_SETPOS, TRUE, 5 - std::clamp<std::uint32_t>(sh.CursorSpeed, 1, 4));
    refresh_label(page, IDC_OTHER_CURSOR_SPEED_LABEL);
    fill_filter(page, 1214, true, sh.TextureFilterMin);
    fill_filter(page, 1215, false, sh.TextureFilterMag);
    set_checked(page, IDC_OTHER_BATTLE_SKIP, o.battle_skip != 0);
    set_checked(page, IDC_OTHER_UNIT_INFO, sh.BtlTextVisible != 0);
    set_checked(page, 1338, o.battle_reopen != 0);
    set_checked(page, IDC_OTHER_BATTLE_SURPRISE, o.battle_exclamation != 0);
    fill_combo(page, 1359, kSortModes, 4, std::uint32_t(o.battle_sort_mode), true);
}

constexpr auto write_if = dialogs_local::store_setting;

// Reads a check box into a setting. The layout lacks the check boxes of LimitDifferenceCG and
// BtlReopen: a check box the page does not have leaves its setting as it was, so closing the
// page never overwrites a choice made elsewhere.
template <typename T>
void take_check(HWND page, int id, T& value)
{
    if (GetDlgItem(page, id))
        value = is_checked(page, id) ? 1 : 0;
}

// The check boxes of this group have no case in WM_COMMAND; their state is collected here when the
// page closes. The sort mode is different: its list updates battle_sort_mode at each selection, so
// it is written without reading the control.
void save_battle_options(HWND page)
{
    OtherSettings& o = GetOtherSettings();
    auto& sh = shell::settings();
    take_check(page, 1336, o.battle_skip);
    take_check(page, 1337, sh.BtlTextVisible);
    take_check(page, 1338, o.battle_reopen);
    take_check(page, 1358, o.battle_exclamation);
    write_if(L"BtlSkipEnable", std::uint32_t(o.battle_skip), 0);
    write_if(L"BtlTextVisible", sh.BtlTextVisible, 1);
    write_if(L"BtlReopen", std::uint32_t(o.battle_reopen), 1);
    write_if(L"BtlExclamation", std::uint32_t(o.battle_exclamation), 1);
    write_if(L"BtlSortMode", std::uint32_t(o.battle_sort_mode), 2);
}

// Called from WM_DESTROY, which a window gets before its children are destroyed, so the check
// boxes can still be read. Boxes without a handler of their own are collected before their
// settings are written. The texture filters are absent because they are stored when they change.
void store_page(HWND page)
{
    save_battle_options(page);
    OtherSettings& o = GetOtherSettings();
    auto& sh = shell::settings();
    take_check(page, 1213, o.adv_effect);
    take_check(page, 1352, o.image_cache);
    take_check(page, 1321, o.limit_difference_cg);
    const bool windowed = IsSettingsWindowedMode();
    if (windowed)
        take_check(page, 1212, sh.PauseInactive);
    write_if(L"BalloonEnable", sh.BalloonEnable, 1);
    write_if(L"BalloonTime", sh.BalloonTime, 500);
    write_if(L"AdvEffectEnable", std::uint32_t(o.adv_effect), 1);
    write_if(L"EnableImageCache", std::uint32_t(o.image_cache), std::uint32_t(DefaultImageCache()));
    write_if(L"ShadowEnable", std::uint32_t(o.shadow), 1);
    write_if(L"GlareEnable", std::uint32_t(o.glare), 1);
    write_if(L"BumpEnable", std::uint32_t(o.bump), 1);
    write_if(L"ReflectLevel", std::uint32_t(o.reflect), 1);
    SyncFieldOptions();
    write_if(L"CursorAutoMove", sh.CursorAutoMove, 1);
    write_if(L"CursorSpeed", sh.CursorSpeed, 4);
    write_if(L"CursorImage", sh.CursorImage, kDefaultCursorImage);
    write_if(L"LimitDifferenceCG", std::uint32_t(o.limit_difference_cg), 0);
    write_if(L"HSceneSkip", std::uint32_t(o.hscene_skip), 1);
    write_if(L"WindowDisguiseType", sh.WindowDisguiseType, 2);
    write_if(L"FullScreenDisguiseType", sh.FullScreenDisguiseType, 2);
    if (windowed)
        write_if(L"PauseInactive", sh.PauseInactive, 0);
    ApplyImageCacheSetting();
}

// Resets the settings in memory, the controls and the registry, and needs all three. Closing the
// page runs store_page, which reads the check boxes and writes the settings from memory, so a
// value reset in the registry alone would be written back with its old content.
void reset_page(HWND page)
{
    OtherSettings& o = GetOtherSettings();
    auto& sh = shell::settings();
    o = OtherSettings{};
    o.image_cache = DefaultImageCache();
    sh.CursorAutoMove = 1;
    sh.CursorSpeed = 4;
    // Keeps the index inside the table: with two cursors min(2, 1) selects row 1. An empty table
    // is handled apart because size() - 1 would wrap around to a huge number.
    sh.CursorImage = CursorTable().empty() ? kDefaultCursorImage
                                           : std::min<std::uint32_t>(kDefaultCursorImage,
                                                                     std::uint32_t(CursorTable().size() - 1));
    sh.BalloonEnable = 1;
    sh.BalloonTime = 500;
    sh.WindowDisguiseType = 2;
    sh.FullScreenDisguiseType = 2;
    sh.PauseInactive = 0;
    sh.BtlTextVisible = 1;
    sh.TextureFilterMin = std::uint32_t(DefaultTextureFilterMin());
    sh.TextureFilterMag = 1;
    show_values(page);
    // The filters are stored here since store_page does not write them, and UseTextureFilters
    // follows so that the frame drawn at the end shows them.
    write_if(L"TextureFilterMin", sh.TextureFilterMin, std::uint32_t(DefaultTextureFilterMin()));
    write_if(L"TextureFilterMag", sh.TextureFilterMag, 1);
    UseTextureFilters();
    // These values are deleted, not overwritten. A setting added to store_page belongs in this
    // list too.
    for (const wchar_t* name :
         {L"BalloonEnable", L"BalloonTime", L"AdvEffectEnable", L"EnableImageCache", L"ShadowEnable", L"GlareEnable",
          L"BumpEnable", L"ReflectLevel", L"CursorAutoMove", L"CursorSpeed", L"CursorImage", L"LimitDifferenceCG",
          L"HSceneSkip", L"WindowDisguiseType", L"FullScreenDisguiseType", L"PauseInactive", L"BtlSkipEnable",
          L"BtlTextVisible", L"BtlReopen", L"BtlExclamation", L"BtlSortMode"})
        RegDeleteSetting(L"main", name);
    redraw_game();
}

void attach_battle_tooltips(HWND page)
{
    for (const dialogs_local::TooltipEntry& tip : kBattleTooltips) {
        const wchar_t* text = app_text(static_cast<int>(tip.text), L"");
        if (*text)
            AttachTooltip(GetDlgItem(page, tip.control), text);
    }
}

} // namespace

// Changes reach memory when a control reports them, or on destruction for boxes without a case
// here; the registry follows in store_page, apart from the texture filters. TRUE marks a message
// as handled, FALSE leaves it to the dialog manager.
INT_PTR CALLBACK OtherSettingsPageProc(HWND page, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::init_page(page, "133");
        SendDlgItemMessageW(page, IDC_OTHER_TOOLTIP_DELAY, TBM_SETTICFREQ, 1, 0);
        // Positions 0-3 stand for 0 to 1500 ms in steps of 500. Both ranges are set before
        // show_values runs, because a trackbar keeps its position inside the range it has.
        SendDlgItemMessageW(page, IDC_OTHER_TOOLTIP_DELAY, TBM_SETRANGE, FALSE, MAKELPARAM(0, 3));
        SendDlgItemMessageW(page, IDC_OTHER_CURSOR_SPEED, TBM_SETTICFREQ, 1, 0);
        SendDlgItemMessageW(page, IDC_OTHER_CURSOR_SPEED, TBM_SETRANGE, FALSE, MAKELPARAM(1, 4));
        auto& sh = shell::settings();
        RegReadDword(L"main", L"TextureFilterMin", &sh.TextureFilterMin);
        RegReadDword(L"main", L"TextureFilterMag", &sh.TextureFilterMag);
        // show_values just selects a cursor row, so the rows must exist before it runs.
        fill_cursors(page);
        show_values(page);
        for (int id : {1334, 1335}) {
            EnableWindow(GetDlgItem(page, id), FALSE);
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
        }
        ShowWindow(GetDlgItem(page, IDC_OTHER_HIDDEN_CHECK), SW_HIDE);
        attach_battle_tooltips(page);
        dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
        // Posted, not sent, so that the fonts are applied after WM_INITDIALOG has returned.
        PostMessageW(page, kDialogFontMessage, 0, 0);
        return TRUE;
    }
    case kRefreshLabel:
        refresh_label(page, static_cast<int>(wp));
        return TRUE;
    case WM_HSCROLL: {
        HWND from = reinterpret_cast<HWND>(lp);
        auto& sh = shell::settings();
        // The position is asked from the trackbar itself, because WM_HSCROLL carries it in wParam
        // just for the thumb codes.
        const int position = static_cast<int>(SendMessageW(from, TBM_GETPOS, 0, 0));
        if (from == GetDlgItem(page, IDC_OTHER_CURSOR_SPEED)) {
            sh.CursorSpeed = std::uint32_t(5 - std::clamp(position, 1, 4));
            refresh_label(page, IDC_OTHER_CURSOR_SPEED_LABEL);
        } else if (from == GetDlgItem(page, IDC_OTHER_TOOLTIP_DELAY)) {
            sh.BalloonTime = std::uint32_t(std::clamp(position, 0, 3) * 500);
            refresh_label(page, IDC_OTHER_TOOLTIP_DELAY_LABEL);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        OtherSettings& o = GetOtherSettings();
        auto& sh = shell::settings();
        switch (id) {
        case IDC_OTHER_AUTO_CURSOR:
            sh.CursorAutoMove = is_checked(page, IDC_OTHER_AUTO_CURSOR) ? 1 : 0;
            refresh_label(page, IDC_OTHER_CURSOR_SPEED_LABEL);
            return TRUE;
        case IDC_OTHER_TOOLTIPS:
            sh.BalloonEnable = is_checked(page, IDC_OTHER_TOOLTIPS) ? 1 : 0;
            refresh_label(page, IDC_OTHER_TOOLTIP_DELAY_LABEL);
            return TRUE;
        case IDC_OTHER_DISGUISE_WINDOW:
        case IDC_OTHER_DISGUISE_FULL:
        case IDC_OTHER_CURSOR:
        case IDC_OTHER_SORT:
            if (code == CBN_SELCHANGE) {
                int selected = combo_selection(page, id);
                if (selected >= 0) {
                    if (id == IDC_OTHER_SORT)
                        o.battle_sort_mode = selected;
                    else
                        (id == IDC_OTHER_DISGUISE_WINDOW ? sh.WindowDisguiseType : id == IDC_OTHER_DISGUISE_FULL ? sh.FullScreenDisguiseType : sh.CursorImage) =
                            std::uint32_t(selected);
                }
            }
            return TRUE;
        case IDC_OTHER_FILTER_MIN:
        case IDC_OTHER_FILTER_MAX:
            if (code == CBN_SELCHANGE) {
                int selected = combo_selection(page, id);
                if (selected >= 0) {
                    // The row number is not the filter value when the device lacks a filter, so
                    // the value comes from the item data that fill_filter attached.
                    auto data = std::uint32_t(SendDlgItemMessageW(page, id, CB_GETITEMDATA, selected, 0));
                    if (id == IDC_OTHER_FILTER_MIN) {
                        sh.TextureFilterMin = data;
                        write_if(L"TextureFilterMin", data, std::uint32_t(DefaultTextureFilterMin()));
                    } else {
                        sh.TextureFilterMag = data;
                        write_if(L"TextureFilterMag", data, 1);
                    }
                    UseTextureFilters();
                    redraw_game();
                }
            }
            return TRUE;
        case 1330:
        case 1331:
        case 1332:
        case 1333:
            // These four change in memory and on the screen at once; store_page writes them to the
            // registry when the page closes.
            if (code == BN_CLICKED) {
                std::int32_t checked = is_checked(page, id) ? 1 : 0;
                (id == 1330 ? o.shadow : id == 1331 ? o.glare : id == 1332 ? o.bump : o.reflect) = checked;
                // Testing bump alone is enough here: this box can be clicked just while both
                // shader kinds are on, because show_values disables it otherwise. The reflect
                // setting keeps its value while its box is disabled.
                if (id == 1332)
                    EnableWindow(GetDlgItem(page, 1333), o.bump != 0);
                redraw_game();
            }
            return TRUE;
        case IDC_OTHER_RESET:
            if (code == BN_CLICKED && dialogs_local::confirm_reset(page))
                reset_page(page);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case kDialogFontMessage:
        dialogs_local::reapply_dialog_fonts(page, wp, lp != 0);
        // The two check boxes over group-box frames fit their texts again at the new size.
        FitCheckBoxToText(GetDlgItem(page, IDC_OTHER_AUTO_CURSOR));
        FitCheckBoxToText(GetDlgItem(page, IDC_OTHER_TOOLTIPS));
        return TRUE;
    case WM_DESTROY:
        store_page(page);
        dialogs_local::destroy_page(page);
        return TRUE;
    default:
        return FALSE;
    }
}
