// The sound page: five volume rows (master, music, sound effects, voice, back voice), each with a
// mute box, a trackbar, a number edit and a percent sign, and the voice power switch. Every
// change recomputes the channel levels at once; the registry is written when the page closes.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"
#include "locale/resource_ids.h"

#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/sample_player_local.h"
#include "app/shell_globals.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

using dialogs_local::is_checked;

// The order of these names is load-bearing: reset() casts a kind to int to index its table of
// defaults, so a reordered or inserted name needs the same change there.
enum class RowKind { master, music, sound, voice, back };

// Each player is built on the first call and lives until the program ends. It is handed the
// address of a level field in the channel settings. Master and music would fall through to the
// back voice player here, so VolumeRow asks has_preview() before calling.
VolumeSamplePlayer& sample_player(RowKind kind)
{
    static VolumeSamplePlayer sound(1, L"se076", &GetChannelSettings().sound_effect_level, false, true);
    static VolumeSamplePlayer voice(2, L"Or00020", &GetChannelSettings().voice_level, true, true);
    // The back voices have no sample of their own: dragging their row plays nothing.
    static VolumeSamplePlayer back(2, L"", &GetChannelSettings().back_voice_level, false, true);
    return kind == RowKind::sound ? sound : kind == RowKind::voice ? voice : back;
}

// Ties one kind of channel to its control ids and to the two places its state lives: the volume in
// the shell settings and the mute flag in the channel settings. The row keeps no copy of either,
// so a write through volume() or mute() changes the live setting.
struct VolumeRow {
    RowKind kind;
    int name_id, mute_id, trackbar_id, edit_id, percent_id;
    // Set by attach() and put back to null when the page is destroyed, so it is valid only while
    // the page is open.
    HWND page = nullptr;

    std::uint32_t& volume() const
    {
        auto& v = shell::settings();
        switch (kind) {
        case RowKind::master: return v.MasterVolume;
        case RowKind::music: return v.MusicVolume;
        case RowKind::sound: return v.SoundVolume;
        case RowKind::voice: return v.VoiceVolume;
        default: return v.BackVolume;
        }
    }
    bool has_preview() const { return kind == RowKind::sound || kind == RowKind::voice || kind == RowKind::back; }
    void preview() const
    {
        if (has_preview())
            sample_player(kind).Play();
    }
    void end_preview() const
    {
        if (has_preview())
            sample_player(kind).Stop();
    }
    void refresh_preview() const
    {
        if (has_preview())
            sample_player(kind).ApplyVolume();
    }
    std::int32_t& mute() const
    {
        ChannelSettings& v = GetChannelSettings();
        switch (kind) {
        case RowKind::master: return v.master_mute;
        case RowKind::music: return v.music_mute;
        case RowKind::sound: return v.sound_mute;
        case RowKind::voice: return v.voice_mute;
        default: return v.back_mute;
        }
    }
    // Says whether the row is silent in effect, while mute() is only the row's own flag. With
    // master_mute 1 and music_mute 0, music is muted here although its box stays unchecked.
    bool muted() const { return GetChannelSettings().master_mute || mute(); }
};

// Master has to stay at index 0, because refresh_dependents() starts at index 1 to reach the other
// rows. A reset also runs in this order, so the master mute is already off when the other rows
// decide whether to enable their controls.
std::array<VolumeRow, 5> g_rows = {{
    {RowKind::master, IDC_MASTER_LABEL, IDC_MASTER_ON, IDC_MASTER_SLIDER, IDC_MASTER_VALUE, IDC_MASTER_PERCENT},
    {RowKind::music, IDC_MUSIC_LABEL, IDC_MUSIC_ON, IDC_MUSIC_SLIDER, IDC_MUSIC_VALUE, IDC_MUSIC_PERCENT},
    {RowKind::sound, IDC_SOUND_LABEL, IDC_SOUND_ON, IDC_SOUND_SLIDER, IDC_SOUND_VALUE, IDC_SOUND_PERCENT},
    {RowKind::voice, IDC_VOICE_LABEL, IDC_VOICE_ON, IDC_VOICE_SLIDER, IDC_VOICE_VALUE, IDC_VOICE_PERCENT},
    {RowKind::back, IDC_BACK_VOICE_LABEL, IDC_BACK_VOICE_ON, IDC_BACK_VOICE_SLIDER, IDC_BACK_VOICE_VALUE, IDC_BACK_VOICE_PERCENT},
}};

// Pairs a control id with a tooltip number. A row's trackbar and edit carry the same number, so
// both show the same help.
constexpr dialogs_local::TooltipEntry kTooltips[] = {
    {IDC_MASTER_SLIDER, 184}, {IDC_MUSIC_SLIDER, 42}, {IDC_SOUND_SLIDER, 43},  {IDC_VOICE_SLIDER, 44},  {IDC_BACK_VOICE_SLIDER, 234}, {IDC_MASTER_VALUE, 184}, {IDC_MUSIC_VALUE, 42},
    {IDC_SOUND_VALUE, 43},  {IDC_VOICE_VALUE, 44}, {IDC_BACK_VOICE_VALUE, 234}, {IDC_MASTER_ON, 185}, {IDC_MUSIC_ON, 186}, {IDC_SOUND_ON, 187}, {IDC_VOICE_ON, 188},
    {IDC_BACK_VOICE_ON, 189}, {IDC_VOICE_POWER, 49}, {IDC_VOLUME_RESET, 198}, {2, 14},
};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 18);

// Brings the trackbar and the edit in line with the stored volume, writing only where they differ.
// The comparison also ends a loop: SetDlgItemInt makes the edit send EN_UPDATE, which leads
// through on_command() back here, and the second pass finds the number equal.
void show_value(const VolumeRow& row)
{
    HWND trackbar = GetDlgItem(row.page, row.trackbar_id);
    if (SendMessageW(trackbar, TBM_GETPOS, 0, 0) != LRESULT(row.volume()))
        SendMessageW(trackbar, TBM_SETPOS, TRUE, LPARAM(row.volume()));
    BOOL ok = FALSE;
    UINT shown = GetDlgItemInt(row.page, row.edit_id, &ok, FALSE);
    // An edit that holds no number counts as different, so the stored volume is written back into
    // it. Text such as "035" reads as 35 and is left as typed when the volume is 35.
    if (!ok || shown != row.volume())
        SetDlgItemInt(row.page, row.edit_id, row.volume(), FALSE);
    row.refresh_preview();
}

// The box follows the row's own flag, but the trackbar, edit and percent sign follow muted(), so
// the master mute greys them too. The box itself stays enabled, which lets a row's own mute be
// changed while master is muted.
void show_mute(const VolumeRow& row)
{
    if (is_checked(row.page, row.mute_id) != (row.mute() != 0))
        dialogs_local::set_checked(row.page, row.mute_id, row.mute() != 0);
    BOOL enable = row.muted() ? FALSE : TRUE;
    EnableWindow(GetDlgItem(row.page, row.trackbar_id), enable);
    EnableWindow(GetDlgItem(row.page, row.edit_id), enable);
    EnableWindow(GetDlgItem(row.page, row.percent_id), enable);
    row.refresh_preview();
}

// Recomputes the published levels; the master row touches every channel.
void apply(const VolumeRow& row)
{
    // Has to run before the message below, which sends the music_level as it stands after the
    // recalculation.
    ApplyChannelLevels();
    // The playing music follows its level at once.
    if (row.kind == RowKind::master || row.kind == RowKind::music)
        if (HWND music_window = music::GetMusicWindow())
            SendMessageW(music_window, music::kLevel, WPARAM(GetChannelSettings().music_level), 0);
}

// Only the master flag affects other rows, through muted(), so for the other kinds this does
// nothing.
void refresh_dependents(const VolumeRow& row)
{
    if (row.kind == RowKind::master)
        for (std::size_t i = 1; i < g_rows.size(); ++i)
            show_mute(g_rows[i]);
}

// Binds the row to the new page and fills its controls from the settings. The page handle comes
// first because show_value() and show_mute() look their controls up through it.
void attach(VolumeRow& row, HWND page)
{
    row.page = page;
    HWND trackbar = GetDlgItem(page, row.trackbar_id);
    // A tick interval of 1000 on a range of 0 to 100 leaves no ticks between the two ends.
    SendMessageW(trackbar, TBM_SETTICFREQ, 1000, 0);
    SendMessageW(trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    // The limit leaves room for numbers above 100, such as 12345; on_command() brings those down
    // to 100.
    SendDlgItemMessageW(page, row.edit_id, EM_LIMITTEXT, 5, 0);
    show_value(row);
    show_mute(row);
}

// Returns false when the message belongs to another row's trackbar, so the page procedure can
// offer it to the next row.
bool on_scroll(VolumeRow& row, HWND trackbar, int code)
{
    if (trackbar != GetDlgItem(row.page, row.trackbar_id))
        return false;
    auto v = std::uint32_t(std::clamp(static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0)), 0, 100));
    if (v != row.volume()) {
        row.volume() = v;
        apply(row);
        show_value(row);
    }
    // The new level is applied before the sample is played or stopped. Dragging sends
    // TB_THUMBTRACK repeatedly and letting go sends TB_THUMBPOSITION; keyboard steps send other
    // codes and change the volume without a sample.
    if (code == TB_THUMBPOSITION)
        row.end_preview();
    else if (code == TB_THUMBTRACK)
        row.preview();
    return true;
}

// Handles the row's edit and mute box, and returns true once the command was its own, even if
// nothing changed.
bool on_command(VolumeRow& row, int id, int code)
{
    if (id == row.edit_id && code == EN_UPDATE) {
        BOOL ok = FALSE;
        UINT n = GetDlgItemInt(row.page, row.edit_id, &ok, FALSE);
        n = std::min(n, 100u);
        // Typing 150 gives n = 100, which is stored, and show_value() then rewrites the text to
        // 100. Emptying the edit at volume 35 makes ok false, so nothing is stored and
        // show_value() puts 35 back.
        if (ok && n != row.volume()) {
            row.volume() = n;
            apply(row);
        }
        show_value(row);
        return true;
    }
    if (id == row.mute_id && code == BN_CLICKED) {
        std::int32_t m = is_checked(row.page, row.mute_id) ? 1 : 0;
        if (m != row.mute()) {
            row.mute() = m;
            apply(row);
            // Runs after the flag is stored, since the other rows read the new master flag to
            // enable or grey their controls.
            refresh_dependents(row);
            show_mute(row);
        }
        return true;
    }
    return false;
}

void reset(VolumeRow& row)
{
    // Indexed by RowKind, so music, with the value 1, gets 35 and sound, with 2, gets 95.
    // store_volume_settings() passes the same figures and has to change with them.
    static constexpr std::uint32_t kDefaults[] = {100, 35, 95, 100, 100};
    row.end_preview();
    row.volume() = kDefaults[static_cast<int>(row.kind)];
    row.mute() = 0;
    apply(row);
    refresh_dependents(row);
    show_value(row);
    show_mute(row);
}

// Hides the row's controls and spreads the remaining rows over the space: master stays, and music,
// sound and voice move by 16, 32 and 48, so each gap grows by 16. The hidden row stays in g_rows
// and is still reset and stored.
void hide_back_voice_row(HWND page)
{
    for (int id : {IDC_BACK_VOICE_LABEL, IDC_BACK_VOICE_ON, IDC_BACK_VOICE_SLIDER, IDC_BACK_VOICE_VALUE, IDC_BACK_VOICE_PERCENT})
        ShowWindow(GetDlgItem(page, id), SW_HIDE);
    auto move_down = [page](std::initializer_list<int> ids, int pixels) {
        for (int id : ids)
            MoveDialogControl(page, id, pixels);
    };
    move_down({IDC_VOLUME_RULE}, 8);
    move_down({IDC_MUSIC_LABEL, IDC_MUSIC_ON, IDC_MUSIC_SLIDER, IDC_MUSIC_VALUE, IDC_MUSIC_PERCENT}, 16);
    move_down({IDC_SOUND_LABEL, IDC_SOUND_ON, IDC_SOUND_SLIDER, IDC_SOUND_VALUE, IDC_SOUND_PERCENT}, 32);
    move_down({IDC_VOICE_LABEL, IDC_VOICE_ON, IDC_VOICE_SLIDER, IDC_VOICE_VALUE, IDC_VOICE_PERCENT}, 48);
}

// Looks for the archive beside the executable, once per run: -1 means not looked yet, then 0 or 1
// is kept. A file added or removed later is not noticed until the next start.
bool back_voice_archive_present()
{
    static int present = -1;
    if (present < 0) {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        present = 0;
        // A result of MAX_PATH means the path was cut off. That, like a failed call, leaves the
        // answer at absent.
        if (n > 0 && n < MAX_PATH) {
            wchar_t* slash = wcsrchr(path, L'\\');
            // The name takes 13 characters plus its terminator. With the slash at 243, the last
            // one allowed, it starts at 244 and the terminator lands at 257, inside the 260 of the
            // buffer.
            if (slash && (slash - path) + 16 < MAX_PATH) {
                wcscpy(slash + 1, L"backvoice.pak");
                present = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
            }
        }
    }
    return present == 1;
}

// Reads the settings structures and not the controls, so it does not depend on the state of the
// page's windows. The reset command deletes the same names, and a value added here belongs in that
// list too.
void store_volume_settings()
{
    const ChannelSettings& v = GetChannelSettings();
    const auto& sh = shell::settings();
    const auto put = dialogs_local::store_setting;
    put(L"MasterVolume", sh.MasterVolume, 100);
    put(L"SoundVolume", sh.SoundVolume, 95);
    put(L"MusicVolume", sh.MusicVolume, 35);
    put(L"VoiceVolume", sh.VoiceVolume, 100);
    put(L"BackVolume", sh.BackVolume, 100);
    put(L"MasterMute", v.master_mute, 0);
    put(L"SoundMute", v.sound_mute, 0);
    put(L"MusicMute", v.music_mute, 0);
    put(L"VoiceMute", v.voice_mute, 0);
    put(L"BackMute", v.back_mute, 0);
    put(L"VoicePower", v.voice_power, 0);
}

} // namespace

INT_PTR CALLBACK VolumePageProc(HWND page, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG:
        dialogs_local::init_page(page, "143");
        for (VolumeRow& row : g_rows)
            attach(row, page);
        dialogs_local::set_checked(page, IDC_VOICE_POWER, GetChannelSettings().voice_power != 0);
        if (!back_voice_archive_present())
            hide_back_voice_row(page);
        dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        for (VolumeRow& row : g_rows)
            if (on_command(row, id, code))
                return TRUE;
        if (id == IDC_VOICE_POWER) {
            ChannelSettings& c = GetChannelSettings();
            c.voice_power = is_checked(page, IDC_VOICE_POWER) ? 1 : 0;
            // The player hears the change on one voice at the voice level.
            const wchar_t* path = CreateFileName(ReadFolderTable, kReadVoice, L"Or00020");
            // Subtracting 10000 moves the level onto the DirectSound scale: 10000 becomes 0, full
            // volume, and 0 becomes -10000, silence. With the switch off the gain is 1.0f. Without
            // a path the switch still changes, but nothing plays.
            if (path && *path)
                PlaySoundFile(path, c.voice_level - 10000, 0x80, c.voice_power ? c.voice_power_gain : 1.0f);
            return TRUE;
        }
        if (id == IDC_VOLUME_RESET && code == BN_CLICKED) {
            // Declining leaves every volume, mute flag and registry value as it was.
            if (!dialogs_local::confirm_reset(page))
                return TRUE;
            for (VolumeRow& row : g_rows)
                reset(row);
            ChannelSettings& v = GetChannelSettings();
            v.voice_power_gain = 2.0f;
            v.voice_power = 0;
            if (IsWindowEnabled(GetDlgItem(page, IDC_VOICE_POWER)))
                dialogs_local::set_checked(page, IDC_VOICE_POWER, false);
            for (const wchar_t* name : {L"MasterVolume", L"SoundVolume", L"MusicVolume", L"VoiceVolume",
                                        L"BackVolume", L"MasterMute", L"SoundMute", L"MusicMute", L"VoiceMute",
                                        L"BackMute", L"VoicePower"})
                RegDeleteSetting(L"main", name);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HSCROLL:
        // lp carries the handle of the trackbar that moved, and the rows are tried in turn until
        // one recognises it.
        for (VolumeRow& row : g_rows)
            if (on_scroll(row, reinterpret_cast<HWND>(lp), LOWORD(wp)))
                return TRUE;
        return FALSE;
    case kDialogFontMessage:
        dialogs_local::reapply_dialog_fonts(page, wp, lp != 0);
        return TRUE;
    case WM_DESTROY:
        // The voices end at the voice level: the back-voice row stops first.
        for (RowKind kind : {RowKind::back, RowKind::voice, RowKind::sound})
            sample_player(kind).Stop();
        store_volume_settings();
        dialogs_local::destroy_page(page);
        // The rows outlive the page, so their handles are cleared and the next WM_INITDIALOG binds
        // them afresh.
        for (VolumeRow& row : g_rows)
            row.page = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}
