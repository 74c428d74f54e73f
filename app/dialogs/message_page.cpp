// The message page: fast forward, automatic feed, ruby, the colour of read messages, the display
// speed with its live preview and the message window's background density.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"
#include "locale/resource_ids.h"

#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "foundation/transcode/grapheme.h"
#include "app/dialogs/message_font.h"
#include "app/dialogs/message_preview.h"
#include "locale/fonts/font_desc.h"
#include "app/shell_globals.h"
#include "foundation/strings/checked_format.h"
#include "script_scene/message/reading_modes.h"
#include "foundation/settings/registry_settings.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

using dialogs_local::is_checked;
using dialogs_local::set_checked;

constexpr UINT_PTR kPreviewTimer = 3;

// The page's working colour, read from GetWindowColor when the page opens and changed by the
// sliders, edits and reset. It reaches the game only through publish_color, and store_page saves
// the published colour, not this copy.
WindowColorHsv g_working;

// Carries the typing preview from one timer tick to the next: shown counts visible graphemes, with
// -1 before the first update, and accumulated holds the seconds not yet spent on a character or on
// the pause.
struct PreviewState {
    int shown = -1;
    double accumulated = 0.0;
    DWORD last = 0;
    bool started = false;
} g_preview;

constexpr dialogs_local::TooltipEntry kTooltips[] = {
    {IDC_MSG_SKIP_UNREAD, 35},  {IDC_MSG_SKIP_LOW_CANCEL, 29},  {IDC_MSG_RUBY, 34},  {IDC_MSG_SPEED_SLIDER, 181}, {IDC_MSG_AUTO_SPEED_SLIDER, 33},  {IDC_MSG_AUTO_DIALOGUE_ONLY, 36},  {1313, 25},
    {1315, 26},  {1314, 27},  {IDC_MSG_DENSITY_SLIDER, 28},  {1327, 25},  {1328, 26},  {1329, 27},  {IDC_MSG_DENSITY_VALUE, 28},
    {IDC_MSG_RESET, 198}, {IDC_MSG_READ_COLOR, 183}, {IDC_MSG_BUTTON_AUTO_HIDE, 180}, {IDC_MSG_FONT_CHANGE, 203}, {1347, 204}, {2, 14},
};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 20);

// Ties a trackbar and its edit to one member of WindowColorHsv, so that the loops over kComponents
// treat all four components alike.
struct ColorComponent {
    int trackbar, edit, maximum;
    std::int32_t WindowColorHsv::*field;
};
constexpr ColorComponent kComponents[] = {
    {1313, 1327, 359, &WindowColorHsv::hue},
    {1315, 1328, 255, &WindowColorHsv::saturation},
    {1314, 1329, 255, &WindowColorHsv::value},
    {IDC_MSG_DENSITY_SLIDER, IDC_MSG_DENSITY_VALUE, 255, &WindowColorHsv::alpha},
};
static_assert(sizeof kComponents / sizeof kComponents[0] == 4);

// Seconds a character of a message takes at a display speed, as the message window shows it;
// 12 shows a message at once.
double character_interval(int speed) { return CharDrawTimeOfSpeed(speed); }

void update_preview(HWND page)
{
    const DWORD now = timeGetTime();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF6 to
    // 0x0000000A it gives 20. The first update has no earlier time and counts as 0.
    double dt = g_preview.started ? static_cast<DWORD>(now - g_preview.last) / 1000.0 : 0.0;
    g_preview.started = true;
    g_preview.last = now;
    const std::wstring sample = dialogs_local::text(182, L"This Is a Sample Message Display.");
    const int total = CountSampleGraphemes(sample);
    const double interval = character_interval(GetMessageSettings().text_speed);
    // Without a delay the full sample is shown at once. Back at a slower speed, shown equals
    // total, so the preview goes through the pause before it types again.
    if (interval <= 0.0) {
        g_preview.shown = total;
    } else if (g_preview.shown < 0) {
        g_preview.shown = 0;
    } else {
        g_preview.accumulated += dt;
        // The complete sample stays until half a second has accumulated. Only 0.5 is taken off, so
        // a total of 0.51 leaves 0.01 towards the first character of the next round.
        if (g_preview.shown >= total) {
            if (g_preview.accumulated >= 0.5) {
                g_preview.shown = 0;
                g_preview.accumulated -= 0.5;
            }
        } else {
            while (g_preview.shown < total && g_preview.accumulated >= interval) {
                g_preview.accumulated -= interval;
                ++g_preview.shown;
            }
        }
    }
    // Turns the grapheme count into a length in UTF-16 units, since cutting at shown units could
    // split a surrogate pair or part a letter from its combining mark.
    std::size_t units = 0;
    CountSampleGraphemes(sample, &units, g_preview.shown);
    SetDlgItemTextW(page, IDC_MSG_SPEED_SAMPLE, sample.substr(0, units).c_str());
}

void show_feed_label(HWND page)
{
    // The label is taken from the trackbar's position, so the trackbar must be moved before this
    // is called, as show_switches does.
    const int position = static_cast<int>(SendDlgItemMessageW(page, IDC_MSG_AUTO_SPEED_SLIDER, TBM_GETPOS, 0, 0));
    const AutoFeedSpeed& row = GetAutoFeedSpeed(position);
    wchar_t label[256];
    FormatTranslation(label, 256, dialogs_local::text(20, L"Speed(%s)"), L"Speed(%s)",
                      {dialogs_local::text(row.label_text, row.label)});
    SetDlgItemTextW(page, IDC_MSG_AUTO_SPEED_LABEL, label);
}

void show_color(HWND page)
{
    for (const ColorComponent& c : kComponents) {
        SendDlgItemMessageW(page, c.trackbar, TBM_SETPOS, TRUE, g_working.*c.field);
        // Setting the text makes a single-line edit send EN_UPDATE back to this page, which hands
        // the same number to set_component. All of g_working must therefore hold its final values
        // before show_color runs.
        SetDlgItemInt(page, c.edit, static_cast<UINT>(g_working.*c.field), FALSE);
    }
}

void publish_color(HWND page)
{
    SetWindowColor(g_working);
    // GA_ROOT stops at the dialog's top-level window while GA_ROOTOWNER goes on to the window
    // owning it. If the two are equal there is no owner to repaint; otherwise the owner is redrawn
    // in the new colour while the dialog stays open.
    if (HWND owner = GetAncestor(page, GA_ROOTOWNER); owner && owner != GetAncestor(page, GA_ROOT))
        InvalidateRect(owner, nullptr, FALSE);
}

void show_font_name(HWND page)
{
    SetDlgItemTextW(page, IDC_MSG_FONT_NAME, CurrentMessageFont().logfont.lfFaceName);
}

// Moves one colour component to value (clamped), keeping the trackbar and the edit in step.
// Components whose controls this layout lacks are left alone.
bool set_component(HWND page, const ColorComponent& c, int value)
{
    if (!SyncSliderAndEdit(page, c.trackbar, c.edit, &(g_working.*c.field), value, c.maximum))
        return false;
    publish_color(page);
    return true;
}

void show_switches(HWND page)
{
    const MessageSettings& m = GetMessageSettings();
    set_checked(page, IDC_MSG_SKIP_UNREAD, m.skip_unseen != 0);
    set_checked(page, IDC_MSG_SKIP_LOW_CANCEL, m.skip_low_cancel != 0);
    set_checked(page, IDC_MSG_RUBY, m.use_ruby != 0);
    set_checked(page, IDC_MSG_AUTO_DIALOGUE_ONLY, m.auto_no_voice_to_skip != 0);
    set_checked(page, IDC_MSG_READ_COLOR, m.already_color != 0);
    set_checked(page, IDC_MSG_BUTTON_AUTO_HIDE, m.button_auto_hide != 0);
    SendDlgItemMessageW(page, IDC_MSG_SPEED_SLIDER, TBM_SETPOS, TRUE, m.text_speed);
    SendDlgItemMessageW(page, IDC_MSG_AUTO_SPEED_SLIDER, TBM_SETPOS, TRUE, FindAutoFeedSpeedPosition());
    show_feed_label(page);
}

// Writes hue, saturation, value and alpha as four 32-bit numbers, lowest byte first. A hue of 300,
// which is 0x12C, becomes 2C 01 00 00.
void write_hsv(const WindowColorHsv& c)
{
    unsigned char bytes[16];
    const std::int32_t values[4] = {c.hue, c.saturation, c.value, c.alpha};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(static_cast<std::uint32_t>(values[i]) >> (8 * b));
    RegWriteSetting(L"main", L"WndColorHSV", REG_BINARY, bytes, sizeof bytes);
}

void reset_page(HWND page)
{
    MessageSettings& m = GetMessageSettings();
    m = MessageSettings{};
    g_working = WindowColorHsv{};
    show_color(page);
    publish_color(page);
    show_switches(page);
    // The message font of every language goes back to its default.
    for (const std::wstring& name : RegListSettingNames(L"main"))
        if (name.size() >= 11 && _wcsnicmp(name.c_str(), L"MessageFont", 11) == 0)
            RegDeleteSetting(L"main", name.c_str());
    // Reloading must follow the deletions: with no stored value left it takes the language default
    // and tells the listener, and only then is the name shown the new one.
    LoadMessageFont();
    show_font_name(page);
    // Removing WndColorHSV here lasts past closing the page: store_page writes it only if the
    // value exists or the colour differs from the default.
    for (const wchar_t* name : {L"MsgSkipUnseen", L"MsgSkipLowCancel", L"MsgUseRuby", L"TextSpeed", L"MsgAutoInterval",
                                L"MsgAutoUnit", L"MsgAutoNoVoiceToSkip", L"MsgAlreadyColor", L"MsgBtnAutoHide",
                                L"WndColor", L"WndColorHSV"})
        RegDeleteSetting(L"main", name);
}

void store_page(HWND page)
{
    // The check boxes are read back only here, so ticking one takes effect when the page closes.
    // Text speed, feed speed and colour were already put into the shared settings as their sliders
    // moved.
    MessageSettings& m = GetMessageSettings();
    m.skip_unseen = is_checked(page, IDC_MSG_SKIP_UNREAD);
    m.skip_low_cancel = is_checked(page, IDC_MSG_SKIP_LOW_CANCEL);
    m.use_ruby = is_checked(page, IDC_MSG_RUBY);
    m.auto_no_voice_to_skip = is_checked(page, IDC_MSG_AUTO_DIALOGUE_ONLY);
    m.already_color = is_checked(page, IDC_MSG_READ_COLOR);
    m.button_auto_hide = is_checked(page, IDC_MSG_BUTTON_AUTO_HIDE);
    const auto put = dialogs_local::store_setting;
    put(L"MsgSkipUnseen", m.skip_unseen, 0);
    put(L"MsgSkipLowCancel", m.skip_low_cancel, 0);
    put(L"MsgUseRuby", m.use_ruby, 1);
    put(L"TextSpeed", m.text_speed, 8);
    put(L"MsgAutoInterval", m.auto_interval, 1000);
    put(L"MsgAutoUnit", m.auto_unit, 60);
    put(L"MsgAutoNoVoiceToSkip", m.auto_no_voice_to_skip, 0);
    put(L"MsgAlreadyColor", m.already_color, 0);
    put(L"MsgBtnAutoHide", m.button_auto_hide, 0);
    const WindowColorHsv color = GetWindowColor();
    put(L"WndColor", HsvToArgb(color), 0x99FFFFFFu);
    // A default colour adds no value of its own, but an existing one is rewritten even then, or
    // the old colour would remain. The HSV form is kept beside WndColor because a grey in ARGB no
    // longer tells its hue.
    if (RegSettingExists(L"main", L"WndColorHSV") || !(color == WindowColorHsv{}))
        write_hsv(color);
}

} // namespace

// Slider and edit changes act on the shared settings at once, and WM_DESTROY writes them to the
// registry; nothing in this procedure takes them back. A font choice and a confirmed reset change
// the registry immediately.
INT_PTR CALLBACK MessagePageProc(HWND page, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::init_page(page, "137");
        g_working = GetWindowColor();
        // Ranges come before positions: a trackbar starts with 0 to 100 and clamps to it, so a hue
        // of 359 set by show_color would end up at 100. The speed sliders get theirs before
        // show_switches for the same reason.
        for (const ColorComponent& c : kComponents) {
            SendDlgItemMessageW(page, c.trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, c.maximum));
            SendDlgItemMessageW(page, c.edit, EM_LIMITTEXT, 3, 0);
        }
        show_color(page);
        SendDlgItemMessageW(page, IDC_MSG_SPEED_SLIDER, TBM_SETTICFREQ, 1, 0);
        SendDlgItemMessageW(page, IDC_MSG_SPEED_SLIDER, TBM_SETRANGE, FALSE, MAKELPARAM(0, 12));
        SendDlgItemMessageW(page, IDC_MSG_AUTO_SPEED_SLIDER, TBM_SETTICFREQ, 1, 0);
        SendDlgItemMessageW(page, IDC_MSG_AUTO_SPEED_SLIDER, TBM_SETRANGE, FALSE, MAKELPARAM(0, kAutoFeedSpeedCount - 1));
        show_switches(page);
        show_font_name(page);
        // The state outlives the page. Without a fresh start, reopening the page would count the
        // whole time it was closed as one step.
        g_preview = PreviewState{};
        update_preview(page);
        SetTimer(page, kPreviewTimer, 10, nullptr);
        dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
        return TRUE;
    }
    case WM_TIMER:
        update_preview(page);
        return TRUE;
    case WM_HSCROLL: {
        HWND from = reinterpret_cast<HWND>(lp);
        MessageSettings& m = GetMessageSettings();
        if (from == GetDlgItem(page, IDC_MSG_SPEED_SLIDER)) {
            m.text_speed = static_cast<std::int32_t>(SendMessageW(from, TBM_GETPOS, 0, 0));
        } else if (from == GetDlgItem(page, IDC_MSG_AUTO_SPEED_SLIDER)) {
            const AutoFeedSpeed& row = GetAutoFeedSpeed(static_cast<int>(SendMessageW(from, TBM_GETPOS, 0, 0)));
            m.auto_unit = row.unit;
            m.auto_interval = row.interval;
            show_feed_label(page);
        } else {
            // Which colour trackbar moved isn't worked out. Each one present is read and set to
            // its own position; for those that didn't move, that is the value they already had.
            for (const ColorComponent& c : kComponents)
                if (HWND trackbar = GetDlgItem(page, c.trackbar))
                    set_component(page, c, static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0)));
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (code == EN_UPDATE) {
            for (const ColorComponent& c : kComponents)
                if (c.edit == id) {
                    BOOL ok = FALSE;
                    UINT n = GetDlgItemInt(page, id, &ok, FALSE);
                    // Capped while still unsigned, because a huge number would turn negative as an
                    // int. 1000 is above every maximum, so set_component still clamps it to 359 or
                    // 255. An empty field reads as 0.
                    set_component(page, c, static_cast<int>(std::min(n, 1000u)));
                    return TRUE;
                }
            return FALSE;
        }
        if (id == IDC_MSG_FONT_CHANGE && code == BN_CLICKED) {
            ChooseMessageFont(page);
            show_font_name(page);
            return TRUE;
        }
        if (id == IDC_MSG_RESET && code == BN_CLICKED) {
            if (dialogs_local::confirm_reset(page))
                reset_page(page);
            return TRUE;
        }
        return FALSE;
    }
    case kDialogFontMessage:
        dialogs_local::reapply_dialog_fonts(page, wp, lp != 0);
        return TRUE;
    case WM_DESTROY:
        // A window gets WM_DESTROY before its children are destroyed, so store_page can still read
        // the check boxes. The timer is stopped first, and destroy_page comes last.
        KillTimer(page, kPreviewTimer);
        store_page(page);
        dialogs_local::destroy_page(page);
        return TRUE;
    default:
        return FALSE;
    }
}

// Without units_of_first it counts the whole string. With it, the walk stops at the grapheme
// numbered first and reports where that one begins: for "abc" and 2 the result is 2 units. If the
// string has no more than first graphemes, the full length is reported, so the caller's substr
// keeps everything.
int CountSampleGraphemes(const std::wstring& s, std::size_t* units_of_first, int first)
{
    int count = 0;
    std::size_t units = s.size();
    ForEachGrapheme(s.c_str(), static_cast<int>(s.size()), [&](const GRAPHEME::SSEGMENT& g) {
        if (units_of_first && count == first) {
            units = static_cast<std::size_t>(g.begin);
            return false;
        }
        ++count;
        return true;
    });
    if (units_of_first)
        *units_of_first = units;
    return count;
}
