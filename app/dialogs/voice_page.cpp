// The voice page: which characters' voices play and how loud, in a female and a male group each
// with its own switch, and the switch that stops a playing voice when the player advances.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"
#include "app/dialogs/voice_entries.h"
#include "script_scene/voice/voices.h"
#include "locale/resource_ids.h"

#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/sample_player_local.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "locale/dialogs/localize_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <exception>
#include <memory>
#include <string>

namespace {

using dialogs_local::is_checked;
using dialogs_local::set_checked;

// The volume buttons are created at run time with the id kButtonBase + row, so row 2 has 1102;
// WM_COMMAND finds the row by the same sum.
constexpr int kButtonBase = 1100;

// The rows are the script engine's voice groups, in its order: each row's check box, the switch
// of its group, its value in section "voice" and its sample ("*": the group's last voice).
const VoiceCharacter& row_entry(int row) { return VoiceCharacters()[row]; }
static_assert(kVoiceEntryCount == kVoiceGroupCount);

constexpr dialogs_local::TooltipEntry kTooltips[] = {{IDC_VOICE_MALE, 76}, {IDC_VOICE_FEMALE, 77}, {IDC_VOICE_PAUSE_ON_ADVANCE, 32}, {IDC_VOICE_RESET, 198}, {1350, 222}, {2, 14}};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 6);

// The voice groups' settings are the script engine's, which plays the voices with them.
std::uint32_t& voice_value(int row) { return VoiceGroupStates()[row].setting; }

// Lives on the stack of VoicePageProc while the modal volume dialog runs and reaches it through
// lParam. The dialog edits the volume in place, and the page uses it only if the dialog ended with
// 1. The enabled flag is carried through unchanged so that the mute state survives.
struct VoiceVolumeRequest {
    HWND page;
    int row;
    bool enabled;
    std::int32_t volume;
};

// Reads the registry, not the engine's value in memory. The preset 100 remains if nothing is
// stored, which means full volume with the mute and group bits clear. A stored 0x10050 is volume
// 80 with the voice muted.
std::uint32_t read_entry(int row)
{
    std::uint32_t value = 100;
    RegReadDword(L"voice", row_entry(row).registry_value, &value);
    return value;
}

// Stores what is in memory, so voice_value(row) must be set first.
void write_entry(int row) { RegWriteDword(L"voice", row_entry(row).registry_value, voice_value(row)); }

// Shows the stored value, so a change has to be written to the registry before the refresh.
// Whether the group is on comes from the switches passed in, not from bit 17 of the value.
void refresh_entry(HWND page, int row, const VoiceGroupSwitches& switches)
{
    const VoiceCharacter& e = row_entry(row);
    const std::uint32_t value = read_entry(row);
    const bool muted = (value & kVoiceMutedBit) != 0;
    const bool enabled = e.female ? switches.female : switches.male;
    const auto volume = static_cast<std::int16_t>(value & 0xFFFF);
    EnableWindow(GetDlgItem(page, e.control_id), enabled);
    set_checked(page, e.control_id, !muted);
    wchar_t text[32];
    wsprintfW(text, L"%d %%", volume);
    HWND button = GetDlgItem(page, kButtonBase + row);
    SetWindowTextW(button, text);
    // The check box needs just its group to be on; the volume button also needs the voice to be
    // unmuted.
    EnableWindow(button, enabled && !muted);
}

void refresh_all(HWND page)
{
    // Read once here, so the rows of one refresh agree about their group's state.
    const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
    for (int row = 0; row < GetVoiceGroupCount(); ++row)
        refresh_entry(page, row, switches);
}

// Builds the value anew and changes memory only; write_entry makes it permanent. The group bit
// comes from the stored switches, so these must be up to date before the call. Volume 80, muted,
// with the group off gives 0x50 | 0x10000 | 0x20000 = 0x30050.
void set_voice_entry(int row, std::int32_t volume, bool enabled)
{
    const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
    const bool group_on = row_entry(row).female ? switches.female : switches.male;
    std::uint32_t value = static_cast<std::uint32_t>(std::clamp(volume, 0, 100));
    if (!enabled)
        value |= kVoiceMutedBit;
    if (!group_on)
        value |= kVoiceGroupOffBit;
    voice_value(row) = value;
}

// A localised text with its "%s" replaced by a name (the text is data: it is not a format).
std::wstring with_name(const wchar_t* text, const std::wstring& name)
{
    // A null text gives an empty string, a text without "%s" comes back unchanged, and of several
    // only the first is replaced.
    std::wstring out = text ? text : L"";
    const std::size_t at = out.find(L"%s");
    if (at != std::wstring::npos)
        out.replace(at, 2, name);
    return out;
}

std::wstring trimmed_text(HWND control)
{
    // A null control gives an empty string, and so does a text of nothing but spaces and tabs. For
    // " Anna " the first and last positions are 1 and 4, so four characters from position 1 are
    // kept.
    wchar_t text[1024] = L"";
    if (control)
        GetWindowTextW(control, text, 1024);
    std::wstring name = text;
    const std::size_t first = name.find_first_not_of(L" \t");
    const std::size_t last = name.find_last_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : name.substr(first, last - first + 1);
}

// Makes room for a volume button at the right end of each row's check box. It must run once per
// page and after show_voice_names, because the tooltips take the names from the check boxes.
void add_row_buttons(HWND page)
{
    const UINT dpi = GetDpiForWindow(page);
    // The sizes are given for 96 DPI and scaled: at 144 DPI they become 108 and 6. A DPI of 0,
    // from a failed query, counts as 96.
    const int s72 = MulDiv(72, dpi ? dpi : 96, 96), s4 = MulDiv(4, dpi ? dpi : 96, 96);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
    for (int row = 0; row < GetVoiceGroupCount(); ++row) {
        HWND check = GetDlgItem(page, row_entry(row).control_id);
        if (!check)
            continue;
        RECT rc;
        GetWindowRect(check, &rc);
        // From screen to page coordinates. The rectangle is taken before the check box shrinks, so
        // its right edge is still the row's. At 96 DPI a box from 10 to 210 becomes 124 wide and
        // ends at 134, and the button spans 138 to 210.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        SetWindowPos(check, nullptr, 0, 0, rc.right - rc.left - s72 - s4, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER);
        // For a child window the menu argument carries the control id.
        HWND button = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                      rc.right - s72, rc.top, s72, rc.bottom - rc.top, page,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonBase + row)),
                                      GetModuleHandleW(nullptr), nullptr);
        const std::wstring name = trimmed_text(check);
        AttachTooltip(check, with_name(dialogs_local::text(147, L"Turns the sound of %s ON/OFF."), name).c_str());
        if (button) {
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            // Placing the button directly behind its check box in the window order sets the tab
            // order too; otherwise the new buttons would come after the page's other controls.
            SetWindowPos(button, check, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            AttachTooltip(button, with_name(dialogs_local::text(202, L"Adjust the volume of %s."), name).c_str());
        }
    }
}

// The voice heard while the volume dialog's trackbar is dragged: the script engine's sample for
// the row (for the rows of all other voices, the group's last voice heard); without one the row's
// own name pattern, the heroine's sample line for a row without one, and nothing for a row that
// matches every name.
std::unique_ptr<VolumeSamplePlayer> g_preview;

std::wstring preview_sample(int row)
{
    // An empty result means that there is nothing to play, and preview_voice then creates no
    // player.
    std::wstring sample = SampleVoice(row);
    if (!sample.empty())
        return sample;
    const wchar_t* pattern = row_entry(row).sample_voice;
    if (pattern && wcscmp(pattern, L"*") == 0)
        return {};
    return pattern && *pattern ? pattern : L"Or00020";
}

// The first TB_THUMBTRACK of a drag creates the player; later ones find it and just change its
// volume. Releasing the thumb sends TB_THUMBPOSITION, which stops the sample. Keyboard and page
// steps start no sample, since they come with other codes.
void preview_voice(const VoiceVolumeRequest& request, int code)
{
    if (code == TB_THUMBPOSITION) {
        g_preview.reset();
        return;
    }
    if (code == TB_THUMBTRACK && !g_preview) {
        if (const std::wstring sample = preview_sample(request.row); !sample.empty()) {
            g_preview = std::make_unique<VolumeSamplePlayer>(2, sample.c_str(), &GetChannelSettings().voice_level,
                                                             true, false);
            // The player takes a fraction: a volume of 80 becomes 0.8.
            g_preview->Play(request.volume / 100.0);
        }
    }
    if (g_preview)
        g_preview->ApplyVolume(request.volume / 100.0);
}

// The characters' names of the current language ("voice_name" of section "product", by check
// box id) replace the names of the dialog resource.
void show_voice_names(HWND page)
{
    // Names are looked up by the check box's control id; a row without an entry keeps the text it
    // has.
    LocalizedDialogRecord names;
    ReadLocalizedDialogRecord(names, "voice_name", "product", true);
    for (int row = 0; row < GetVoiceGroupCount(); ++row) {
        const VoiceCharacter& e = row_entry(row);
        auto it = names.table.find(e.control_id);
        if (it != names.table.end() && GetDlgItem(page, e.control_id))
            SetDlgItemTextW(page, e.control_id, it->second.c_str());
    }
}

// The dialog opens under the mouse: its client area centred on the cursor, raised by the height
// of a small caption, its size kept.
void centre_client_on_cursor(HWND dialog)
{
    // Without a cursor position the dialog stays where it is.
    POINT cursor{};
    if (!GetCursorPos(&cursor))
        return;
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // The distance from the client area's present centre to the cursor, applied below to the
    // window's corner, so the frame's size need not be known. With the client area starting at 300
    // and 200 wide, a cursor at 500 gives a shift of 100.
    const int dx = cursor.x - (origin.x + client.right / 2);
    const int dy = cursor.y - GetSystemMetrics(SM_CYSMCAPTION) - (origin.y + client.bottom / 2);
    SetWindowPos(dialog, nullptr, window.left + dx, window.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The slider and the edit box both report their changes here, with 100 as the upper limit.
void sync_volume(HWND dialog, VoiceVolumeRequest& request, int value)
{
    SyncSliderAndEdit(dialog, IDC_VOICE_SLIDER, IDC_VOICE_VALUE, &request.volume, value, 100);
}

} // namespace

VoiceGroupSwitches ReadVoiceGroupSwitches()
{
    // A missing switch keeps the preset 1, so a group is on unless a zero is stored. The result is
    // filled in the order of the struct's members, male before female; swapping them would still
    // compile.
    std::uint32_t male = 1, female = 1;
    RegReadDword(L"voice", L"male", &male);
    RegReadDword(L"voice", L"female", &female);
    return {male != 0, female != 0};
}

std::uint32_t GetVoiceEntryValue(int row)
{
    // A row out of range gives 100: full volume, not muted, group on.
    return row >= 0 && row < GetVoiceGroupCount() ? voice_value(row) : 100;
}

void LoadVoiceEntries()
{
    const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
    for (int row = 0; row < GetVoiceGroupCount(); ++row) {
        // A stored value means the group was set up before.
        if (RegSettingExists(L"voice", row_entry(row).registry_value))
            VoiceGroupStates()[row].needs_init = 0;
        // The group bit is worked out from the switches again, so an outdated stored bit has no
        // effect: 0x20050 with the group on loads as 0x50. The registry value itself is left as it
        // is.
        std::uint32_t value = read_entry(row) & ~kVoiceGroupOffBit;
        if (!(row_entry(row).female ? switches.female : switches.male))
            value |= kVoiceGroupOffBit;
        voice_value(row) = value;
    }
}

namespace {

// The request pointer is null until WM_INITDIALOG has stored it, and messages can arrive earlier,
// so the handlers that use it test it first.
INT_PTR voice_volume_message(HWND dialog, UINT message, WPARAM wp, LPARAM lp)
{
    auto* request = reinterpret_cast<VoiceVolumeRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::localize_dialog(dialog, "149");
        request = reinterpret_cast<VoiceVolumeRequest*>(lp);
        // Stored before the controls are filled, because setting the edit box's text raises
        // EN_UPDATE, whose handler fetches the request from here.
        SetWindowLongPtrW(dialog, DWLP_USER, lp);
        SendDlgItemMessageW(dialog, IDC_VOICE_SLIDER, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageW(dialog, IDC_VOICE_SLIDER, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendDlgItemMessageW(dialog, IDC_VOICE_SLIDER, TBM_SETPOS, TRUE, request->volume);
        // Three digits are enough for 100 but still allow 999; the limit passed on by sync_volume
        // deals with the rest.
        SendDlgItemMessageW(dialog, IDC_VOICE_VALUE, EM_LIMITTEXT, 3, 0);
        SetDlgItemInt(dialog, IDC_VOICE_VALUE, static_cast<UINT>(request->volume), FALSE);
        centre_client_on_cursor(dialog);
        wchar_t title[1024] = L"";
        // The dialog has no name of its own for the voice; it borrows the text of the row's check
        // box on the page, which already holds the localised name.
        HWND check = GetDlgItem(request->page, row_entry(request->row).control_id);
        GetDlgItemTextW(request->page, row_entry(request->row).control_id, title, 1024);
        SetWindowTextW(dialog, title);
        const std::wstring tip = check ? with_name(dialogs_local::text(202, L"Adjust the volume of %s."),
                                                   trimmed_text(check))
                                       : dialogs_local::text(44, L"Adjust the volume of the voice.");
        AttachTooltip(GetDlgItem(dialog, IDC_VOICE_SLIDER), tip.c_str());
        AttachTooltip(GetDlgItem(dialog, IDC_VOICE_VALUE), tip.c_str());
        return TRUE;
    }
    case WM_HSCROLL:
        if (request) {
            // The position is asked from the trackbar, since WM_HSCROLL carries it for the thumb
            // codes alone. The request is brought up to date before the preview, which reads its
            // volume.
            sync_volume(dialog, *request, static_cast<int>(SendDlgItemMessageW(dialog, IDC_VOICE_SLIDER, TBM_GETPOS, 0, 0)));
            preview_voice(*request, LOWORD(wp));
        }
        return TRUE;
    case WM_DESTROY:
        // Stops a sample that is still playing when the dialog closes in the middle of a drag.
        g_preview.reset();
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_VOICE_VALUE && HIWORD(wp) == EN_UPDATE && request) {
            BOOL ok = FALSE;
            // An empty box reads as 0. The cap of 1000 keeps a large unsigned number from turning
            // negative in the cast to int.
            UINT n = GetDlgItemInt(dialog, IDC_VOICE_VALUE, &ok, FALSE);
            sync_volume(dialog, *request, static_cast<int>(std::min(n, 1000u)));
        } else if (LOWORD(wp) == IDOK) {
            // 1 tells the page to take over the request's volume; the 0 of the other ways out
            // makes it ignore the changes.
            EndDialog(dialog, 1);
        } else if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR CALLBACK VoiceVolumeDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp)
{
    // Nothing thrown may cross the system's frames: a failed message (an allocation for the
    // preview's name, say) is logged once and the dialog goes on.
    try {
        return voice_volume_message(dialog, message, wp, lp);
    } catch (const std::exception& e) {
        static bool logged = false;
        if (!logged)
            debug_printf("voice volume dialog: %s\n", e.what());
        logged = true;
    } catch (...) {
    }
    return FALSE;
}

INT_PTR CALLBACK VoicePageProc(HWND page, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::init_page(page, "148");
        // The order matters: the names go into the check boxes first, then add_row_buttons copies
        // them into the tooltips.
        show_voice_names(page);
        add_row_buttons(page);
        const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
        set_checked(page, IDC_VOICE_PAUSE_ON_ADVANCE, GetVoiceSkip() != 0);
        set_checked(page, IDC_VOICE_MALE, switches.male);
        set_checked(page, IDC_VOICE_FEMALE, switches.female);
        dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
        refresh_all(page);
        // Runs the font handler below once at the start, so that the two group check boxes are
        // fitted to their texts from the beginning.
        SendMessageW(page, kDialogFontMessage, 0, 0);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDC_VOICE_MALE || id == IDC_VOICE_FEMALE) {
            const bool male = is_checked(page, IDC_VOICE_MALE), female = is_checked(page, IDC_VOICE_FEMALE);
            // "On" is the default and is written only over an existing value, so a player who
            // changed nothing gets no registry entry. "Off" is written in either case.
            if (!male || RegSettingExists(L"voice", L"male"))
                RegWriteDword(L"voice", L"male", male ? 1 : 0);
            if (!female || RegSettingExists(L"voice", L"female"))
                RegWriteDword(L"voice", L"female", female ? 1 : 0);
            const bool clicked_female = id == IDC_VOICE_FEMALE;
            for (int row = 0; row < GetVoiceGroupCount(); ++row) {
                if ((row_entry(row).female != 0) != clicked_female)
                    continue;
                const bool on = clicked_female ? female : male;
                // Just the group bit changes, so volume and mute survive: 0x10050 becomes 0x30050
                // when the group is switched off and 0x10050 again when it is switched on.
                voice_value(row) = (voice_value(row) & ~kVoiceGroupOffBit) | (on ? 0 : kVoiceGroupOffBit);
                // A row without a stored value changes in memory only; LoadVoiceEntries derives
                // its group bit from the switches at the next start.
                if (RegSettingExists(L"voice", row_entry(row).registry_value))
                    write_entry(row);
            }
            refresh_all(page);
            return TRUE;
        }
        for (int row = 0; row < GetVoiceGroupCount(); ++row) {
            if (id == row_entry(row).control_id) {
                // Starts from the stored value and changes the mute bit alone, so the volume
                // returns when the voice is switched on again.
                std::uint32_t value = read_entry(row);
                value = is_checked(page, id) ? (value & ~kVoiceMutedBit) : (value | kVoiceMutedBit);
                voice_value(row) = value;
                write_entry(row);
                refresh_all(page);
                return TRUE;
            }
            if (id == kButtonBase + row && code == BN_CLICKED) {
                const std::uint32_t value = read_entry(row);
                VoiceVolumeRequest request{page, row, (value & kVoiceMutedBit) == 0,
                                           static_cast<std::int16_t>(value & 0xFFFF)};
                // Cancelling gives 0 and a dialog that could not be created -1; in both cases
                // neither memory nor registry changes.
                if (DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_VOICE_VOLUME), page, VoiceVolumeDialogProc,
                                    reinterpret_cast<LPARAM>(&request)) == 1) {
                    // The value goes to memory first, because write_entry stores it from there,
                    // and the refresh then reads it back from the registry.
                    set_voice_entry(row, request.volume, request.enabled);
                    write_entry(row);
                    refresh_all(page);
                }
                return TRUE;
            }
        }
        if (id == IDC_VOICE_RESET && code == BN_CLICKED) {
            if (!dialogs_local::confirm_reset(page))
                return TRUE;
            GetVoiceSkip() = 0;
            // The box has to be cleared along with the value, because WM_DESTROY takes the setting
            // from the box and would bring the old one back.
            set_checked(page, IDC_VOICE_PAUSE_ON_ADVANCE, false);
            RegDeleteSetting(L"main", L"VoiceSkip");
            // The switches are deleted before the rows are reset: set_voice_entry reads them
            // again, finds them missing and so on, and leaves the group bit clear.
            RegDeleteSetting(L"voice", L"male");
            RegDeleteSetting(L"voice", L"female");
            set_checked(page, IDC_VOICE_MALE, true);
            set_checked(page, IDC_VOICE_FEMALE, true);
            for (int row = 0; row < GetVoiceGroupCount(); ++row) {
                set_voice_entry(row, 100, true);
                // Rows without a stored value need none, since a missing value already reads as
                // 100.
                if (RegSettingExists(L"voice", row_entry(row).registry_value))
                    write_entry(row);
            }
            refresh_all(page);
            return TRUE;
        }
        return FALSE;
    }
    case kDialogFontMessage:
        dialogs_local::reapply_dialog_fonts(page, wp, lp != 0);
        // The group check boxes fit their texts, which differ in length from one language to
        // the next, at the page's font.
        FitCheckBoxToText(GetDlgItem(page, IDC_VOICE_MALE));
        FitCheckBoxToText(GetDlgItem(page, IDC_VOICE_FEMALE));
        return TRUE;
    case WM_DESTROY:
        // The advance switch is taken over when the page closes, not at each click. The check box
        // can still be read, because child windows are destroyed after their parent's WM_DESTROY.
        GetVoiceSkip() = is_checked(page, IDC_VOICE_PAUSE_ON_ADVANCE) ? 1 : 0;
        RegWriteDwordIfChanged(L"main", L"VoiceSkip", static_cast<std::uint32_t>(GetVoiceSkip()), 0);
        dialogs_local::destroy_page(page);
        return TRUE;
    default:
        return FALSE;
    }
}
