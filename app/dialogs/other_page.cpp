// The other settings page: automatic cursor movement, explanation tooltips, window disguise,
// texture filters, battle options and a few switches of the scenario part.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"

#include "app/dialogs/dialog_services_local.h"
#include "foundation/settings/registry_settings.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using dialogs_local::is_checked;
using dialogs_local::set_checked;

constexpr UINT kRefreshLabel = WM_USER + 24;

constexpr dialogs_local::TooltipEntry kTooltips[] = {
    {1206, 66},  {1208, 67},  {1203, 68},  {1205, 69},  {1211, 74},  {1213, 73},  {1352, 192},
    {1214, 55},  {1215, 55},  {1321, 106}, {1209, 140}, {1210, 141}, {1216, 198}, {1212, 194},
    {1330, 115}, {1331, 116}, {1332, 117}, {1333, 118}, {2, 14},
};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 19);

struct NamedText {
    int text;
    const wchar_t* english;
};
constexpr NamedText kDisguises[] = {{158, L"No Disguise"}, {142, L"Completely Black"}, {143, L"Notepad Like"},
                                    {144, L"Minimize to Tray"}};
static_assert(sizeof kDisguises / sizeof kDisguises[0] == 4);
constexpr NamedText kSortModes[] = {{17, L"Do Not Organize"}, {18, L"No Organizing in the Dungeon"},
                                    {19, L"Show Organize Command"}, {20, L"Auto-Organize"}};
static_assert(sizeof kSortModes / sizeof kSortModes[0] == 4);
constexpr NamedText kCursorSpeeds[] = {{81, L"Instant"}, {82, L"Fast"}, {83, L"Medium"}, {84, L"Slow"}};
static_assert(sizeof kCursorSpeeds / sizeof kCursorSpeeds[0] == 4);

// The best minification filter the device offers; without a device, linear.
int g_default_filter_min = 1;

void fill_combo(HWND page, int id, const NamedText* items, int count, int selected)
{
    SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i)
        SendDlgItemMessageW(page, id, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(dialogs_local::text(items[i].text, items[i].english)));
    SendDlgItemMessageW(page, id, CB_SETCURSEL, selected, 0);
}

int combo_selection(HWND page, int id)
{
    return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

void refresh_label(HWND page, int label)
{
    const OtherSettings& o = GetOtherSettings();
    wchar_t text[256];
    if (label == 1204) {
        const NamedText& speed = kCursorSpeeds[std::clamp(o.cursor_speed, 1, 4) - 1];
        wsprintfW(text, dialogs_local::text(80, L"Speed(%s)"), dialogs_local::text(speed.text, speed.english));
        SetDlgItemTextW(page, 1204, text);
        EnableWindow(GetDlgItem(page, 1204), o.cursor_auto_move != 0);
        EnableWindow(GetDlgItem(page, 1205), o.cursor_auto_move != 0);
    } else if (label == 1207) {
        wsprintfW(text, dialogs_local::text(65, L"%d.%d Seconds Until Display"), o.balloon_time / 1000,
                  (o.balloon_time / 100) % 10);
        SetDlgItemTextW(page, 1207, text);
        EnableWindow(GetDlgItem(page, 1207), o.balloon_enable != 0);
        EnableWindow(GetDlgItem(page, 1208), o.balloon_enable != 0);
    }
}

void show_values(HWND page)
{
    const OtherSettings& o = GetOtherSettings();
    const bool windowed = IsSettingsWindowedMode();
    set_checked(page, 1212, o.pause_inactive != 0 || !windowed);
    EnableWindow(GetDlgItem(page, 1212), windowed);
    set_checked(page, 1213, o.adv_effect != 0);
    set_checked(page, 1352, o.image_cache != 0);
    set_checked(page, 1321, o.limit_difference_cg != 0);
    set_checked(page, 1330, o.shadow != 0);
    set_checked(page, 1331, o.glare != 0);
    set_checked(page, 1332, o.bump != 0);
    set_checked(page, 1333, o.reflect != 0);
    SendDlgItemMessageW(page, 1211, CB_SETCURSEL, o.cursor_image, 0);
    fill_combo(page, 1209, kDisguises, 4, o.window_disguise);
    fill_combo(page, 1210, kDisguises, 3, o.fullscreen_disguise);
    set_checked(page, 1206, o.balloon_enable != 0);
    SendDlgItemMessageW(page, 1208, TBM_SETPOS, TRUE, o.balloon_time / 500);
    refresh_label(page, 1207);
    set_checked(page, 1203, o.cursor_auto_move != 0);
    SendDlgItemMessageW(page, 1205, TBM_SETPOS, TRUE, 5 - o.cursor_speed);
    refresh_label(page, 1204);
    set_checked(page, 1336, o.battle_skip != 0);
    set_checked(page, 1337, o.battle_text_visible != 0);
    set_checked(page, 1338, o.battle_reopen != 0);
    set_checked(page, 1358, o.battle_exclamation != 0);
    fill_combo(page, 1359, kSortModes, 4, o.battle_sort_mode);
}

// Without a Direct3D device the filter lists offer nothing; the selection is kept in the
// variables only.
void fill_filters(HWND page)
{
    SendDlgItemMessageW(page, 1214, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageW(page, 1215, CB_RESETCONTENT, 0, 0);
}

void write_if(const wchar_t* name, std::int32_t value, std::int32_t def)
{
    RegWriteDwordIfChanged(L"main", name, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(def));
}

// Reads a check box into a setting; a check box the layout lacks leaves its setting alone.
void take_check(HWND page, int id, std::int32_t& value)
{
    if (GetDlgItem(page, id))
        value = is_checked(page, id) ? 1 : 0;
}

void save_battle_options(HWND page)
{
    OtherSettings& o = GetOtherSettings();
    take_check(page, 1336, o.battle_skip);
    take_check(page, 1337, o.battle_text_visible);
    take_check(page, 1338, o.battle_reopen);
    take_check(page, 1358, o.battle_exclamation);
    write_if(L"BtlSkipEnable", o.battle_skip, 0);
    write_if(L"BtlTextVisible", o.battle_text_visible, 1);
    write_if(L"BtlReopen", o.battle_reopen, 1);
    write_if(L"BtlExclamation", o.battle_exclamation, 1);
    write_if(L"BtlSortMode", o.battle_sort_mode, 2);
}

void store_page(HWND page)
{
    save_battle_options(page);
    OtherSettings& o = GetOtherSettings();
    take_check(page, 1213, o.adv_effect);
    take_check(page, 1352, o.image_cache);
    take_check(page, 1321, o.limit_difference_cg);
    if (IsSettingsWindowedMode())
        take_check(page, 1212, o.pause_inactive);
    write_if(L"BalloonEnable", o.balloon_enable, 1);
    write_if(L"BalloonTime", o.balloon_time, 500);
    write_if(L"AdvEffectEnable", o.adv_effect, 1);
    write_if(L"EnableImageCache", o.image_cache, DefaultImageCache());
    write_if(L"ShadowEnable", o.shadow, 1);
    write_if(L"GlareEnable", o.glare, 1);
    write_if(L"BumpEnable", o.bump, 1);
    write_if(L"ReflectLevel", o.reflect, 1);
    write_if(L"CursorAutoMove", o.cursor_auto_move, 1);
    write_if(L"CursorSpeed", o.cursor_speed, 4);
    write_if(L"CursorImage", o.cursor_image, 0);
    write_if(L"LimitDifferenceCG", o.limit_difference_cg, 0);
    write_if(L"HSceneSkip", o.hscene_skip, 1);
    write_if(L"WindowDisguiseType", o.window_disguise, 2);
    write_if(L"FullScreenDisguiseType", o.fullscreen_disguise, 2);
    if (IsSettingsWindowedMode())
        write_if(L"PauseInactive", o.pause_inactive, 0);
}

void reset_page(HWND page)
{
    OtherSettings& o = GetOtherSettings();
    o = OtherSettings{};
    o.image_cache = DefaultImageCache();
    o.texture_filter_min = g_default_filter_min;
    show_values(page);
    write_if(L"TextureFilterMin", o.texture_filter_min, g_default_filter_min);
    write_if(L"TextureFilterMag", o.texture_filter_mag, 1);
    for (const wchar_t* name :
         {L"BalloonEnable", L"BalloonTime", L"AdvEffectEnable", L"EnableImageCache", L"ShadowEnable", L"GlareEnable",
          L"BumpEnable", L"ReflectLevel", L"CursorAutoMove", L"CursorSpeed", L"CursorImage", L"LimitDifferenceCG",
          L"HSceneSkip", L"WindowDisguiseType", L"FullScreenDisguiseType", L"PauseInactive", L"BtlSkipEnable",
          L"BtlTextVisible", L"BtlReopen", L"BtlExclamation", L"BtlSortMode"})
        RegDeleteSetting(L"main", name);
}

} // namespace

INT_PTR CALLBACK OtherSettingsPageProc(HWND page, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::init_page(page, "133");
        SendDlgItemMessageW(page, 1208, TBM_SETTICFREQ, 1, 0);
        SendDlgItemMessageW(page, 1208, TBM_SETRANGE, FALSE, MAKELPARAM(0, 3));
        SendDlgItemMessageW(page, 1205, TBM_SETTICFREQ, 1, 0);
        SendDlgItemMessageW(page, 1205, TBM_SETRANGE, FALSE, MAKELPARAM(1, 4));
        OtherSettings& o = GetOtherSettings();
        std::uint32_t v = 0;
        if (RegReadDword(L"main", L"TextureFilterMin", &v))
            o.texture_filter_min = static_cast<std::int32_t>(v);
        if (RegReadDword(L"main", L"TextureFilterMag", &v))
            o.texture_filter_mag = static_cast<std::int32_t>(v);
        show_values(page);
        fill_filters(page);
        for (int id : {1334, 1335}) {
            EnableWindow(GetDlgItem(page, id), FALSE);
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
        }
        ShowWindow(GetDlgItem(page, 1318), SW_HIDE);
        dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
        return TRUE;
    }
    case kRefreshLabel:
        refresh_label(page, static_cast<int>(wp));
        return TRUE;
    case WM_HSCROLL: {
        HWND from = reinterpret_cast<HWND>(lp);
        OtherSettings& o = GetOtherSettings();
        const int position = static_cast<int>(SendMessageW(from, TBM_GETPOS, 0, 0));
        if (from == GetDlgItem(page, 1205)) {
            o.cursor_speed = 5 - std::clamp(position, 1, 4);
            refresh_label(page, 1204);
        } else if (from == GetDlgItem(page, 1208)) {
            o.balloon_time = std::clamp(position, 0, 3) * 500;
            refresh_label(page, 1207);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        OtherSettings& o = GetOtherSettings();
        switch (id) {
        case 1203:
            o.cursor_auto_move = is_checked(page, 1203);
            refresh_label(page, 1204);
            return TRUE;
        case 1206:
            o.balloon_enable = is_checked(page, 1206);
            refresh_label(page, 1207);
            return TRUE;
        case 1209:
        case 1210:
        case 1211:
        case 1359:
            if (code == CBN_SELCHANGE) {
                int selected = combo_selection(page, id);
                if (selected >= 0)
                    (id == 1209   ? o.window_disguise
                     : id == 1210 ? o.fullscreen_disguise
                     : id == 1211 ? o.cursor_image
                                  : o.battle_sort_mode) = selected;
            }
            return TRUE;
        case 1214:
        case 1215:
            if (code == CBN_SELCHANGE) {
                int selected = combo_selection(page, id);
                if (selected >= 0) {
                    auto data = static_cast<std::int32_t>(SendDlgItemMessageW(page, id, CB_GETITEMDATA, selected, 0));
                    if (id == 1214) {
                        o.texture_filter_min = data;
                        write_if(L"TextureFilterMin", data, g_default_filter_min);
                    } else {
                        o.texture_filter_mag = data;
                        write_if(L"TextureFilterMag", data, 1);
                    }
                }
            }
            return TRUE;
        case 1330: o.shadow = is_checked(page, id); return TRUE;
        case 1331: o.glare = is_checked(page, id); return TRUE;
        case 1332:
            o.bump = is_checked(page, id);
            EnableWindow(GetDlgItem(page, 1333), o.bump != 0);
            return TRUE;
        case 1333: o.reflect = is_checked(page, id); return TRUE;
        case 1216:
            if (code == BN_CLICKED && dialogs_local::confirm_reset(page))
                reset_page(page);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        store_page(page);
        dialogs_local::destroy_page(page);
        return TRUE;
    default:
        return FALSE;
    }
}
