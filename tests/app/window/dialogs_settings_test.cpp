// The settings dialog opened over a plain window: each page changes a value, closing stores it
// and tells the owner; each page's reset removes the page's values.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"
#include "app/dialogs/voice_entries.h"
#include "locale/resource_ids.h"

#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/message_font.h"
#include "app/graphics_switches.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "foundation/files/folders.h"
#include "foundation/platform/dpi.h"
#include "locale/language/localize_info.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/sound_play.h"
#include "input_audio/sound/volume_curve.h"
#include "script_scene/voice/voices.h"
#include "tests/app/window/dialogs_test_support.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <dsound.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

using dialogs_test::click;
using dialogs_test::read_main;
using dialogs_test::set_check;
using dialogs_test::fitted_width;
using dialogs_test::width_of;

// Opens the real settings dialog, which blocks the test thread, and operates its pages from timer
// callbacks. run stores a test's actions, starts the timer and opens the dialog; run_actions waits
// for the window, performs the actions and closes it; run then counts the notices in the owner's
// queue. Results are checked in the registry, the settings in memory, the sound layer and the
// renderer. Two tests start a second timer inside their actions to reach the volume dialog opened
// from the voice page. The values listed here are deleted around each test.
const wchar_t* const kTouchedMain[] = {
    L"MasterVolume", L"MusicVolume", L"SoundVolume", L"VoiceVolume", L"BackVolume", L"MasterMute", L"MusicMute",
    L"SoundMute", L"VoiceMute", L"BackMute", L"VoicePower", L"MsgSkipUnseen", L"MsgSkipLowCancel", L"MsgUseRuby",
    L"TextSpeed", L"MsgAutoInterval", L"MsgAutoUnit", L"MsgAutoNoVoiceToSkip", L"MsgAlreadyColor", L"MsgBtnAutoHide",
    L"WndColor", L"WndColorHSV", L"MessageFontJa", L"VoiceSkip", L"CursorSpeed", L"CursorAutoMove", L"BalloonTime",
    L"BalloonEnable", L"BtlSkipEnable", L"BtlReopen", L"BtlTextVisible", L"BtlExclamation", L"BtlSortMode",
    L"LimitDifferenceCG", L"WindowDisguiseType", L"AdvEffectEnable", L"EnableImageCache", L"PauseInactive",
    L"HSceneSkip", L"TextureFilterMin", L"TextureFilterMag",
};

// Global because a timer callback gets no pointer to the caller's data. It may hold references to
// a test's locals, so TearDown empties it.
std::function<void(HWND)> g_actions;

void CALLBACK run_actions(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = GetSettingsDialogWindow();
    if (!dialog)
        return;  // not shown yet: the timer comes again
    // Has to come before the actions: some of them open another modal dialog, whose loop would
    // deliver this timer again and run the actions a second time.
    KillTimer(nullptr, id);
    if (g_actions)
        g_actions(dialog);
    // Closing is part of what is tested, since it is the point at which the open page is stored
    // and the owner is told.
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Does nothing with the notice. run takes it from the queue before it would be dispatched here.
LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// Pages count from 0: sound, message, voice, other and system information.
void select_tab(HWND dialog, int index)
{
    HWND tab = GetDlgItem(dialog, IDC_TABS);
    // TCM_SETCURSEL does not send TCN_SELCHANGE, so the dialog gets the notification by hand;
    // otherwise the tab would change but not the page.
    SendMessageW(tab, TCM_SETCURSEL, index, 0);
    NMHDR header{tab, 1270, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, IDC_TABS, reinterpret_cast<LPARAM>(&header));
}

// TBM_SETPOS moves the thumb without telling the parent, so the scroll message follows.
// TB_ENDTRACK carries no position, which means the page has to ask the control for it, and the
// thumb must be set first. If the control is missing, the assertion leaves only this helper and
// the caller goes on.
void move_trackbar(HWND page, int id, int position)
{
    HWND trackbar = GetDlgItem(page, id);
    ASSERT_NE(trackbar, nullptr) << id;
    SendMessageW(trackbar, TBM_SETPOS, TRUE, position);
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
}

// Gives each test a plain owner window and default settings. The dialog itself is opened by run,
// once or several times in a test, so settings changed in one run are still there in the next run
// of the same test.
class SettingsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        HMODULE resources = marovel::test::program_resources();
        ASSERT_NE(resources, nullptr) << "the game program was not built";
        SetDialogResourceModule(resources);
        // The registry is cleared before the values in memory are reset and the voice entries
        // loaded, so that the loading cannot pick up leftovers.
        clear_registry();
        shell::settings() = shell::MainSettings{};
        ResetSettingsValues();
        ResetMessageFont();
        LoadVoiceEntries();
        WNDCLASSW wc{};
        wc.lpfnWndProc = owner_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"dialogs_test_owner";
        // Fails harmlessly from the second test on, because the class stays registered for the
        // process.
        RegisterClassW(&wc);
        owner_ = CreateWindowW(L"dialogs_test_owner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
        // The reset buttons ask before they act; this answers yes without a dialog.
        dialogs_local::set_confirm_reset_override([](HWND) { return true; });
    }
    void TearDown() override
    {
        dialogs_local::set_confirm_reset_override(nullptr);
        g_actions = nullptr;
        if (owner_)
            DestroyWindow(owner_);
        // Follows the destruction of the owner, so nothing stored up to then survives. The
        // settings in memory are then reset as well, because other tests in the process share
        // them.
        clear_registry();
        shell::settings() = shell::MainSettings{};
        ResetSettingsValues();
        ResetMessageFont();
    }
    static void clear_registry()
    {
        for (const wchar_t* name : kTouchedMain)
            RegDeleteSetting(L"main", name);
        // The name of the font value is asked for at run time, so it is deleted in addition to the
        // fixed names of the list.
        RegDeleteSetting(L"main", MessageFontValueName().c_str());
        for (const wchar_t* name : {L"MENS", L"ORILAN", L"LADIES", L"male", L"female"})
            RegDeleteSetting(L"voice", name);
    }

    // Opens the dialog on a tab, runs the actions inside its message loop, then presses Esc.
    // Returns how many settings-changed notices the owner got.
    int run(int command, std::function<void(HWND)> actions)
    {
        g_actions = std::move(actions);
        // The timer is set before the dialog opens, because OpenSettingsDialog returns only after
        // the dialog has closed. Its loop delivers the ticks, and a tick that comes before the
        // window exists does nothing.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, run_actions);
        OpenSettingsDialog(owner_, command);
        // Stops the timer if the dialog never came up; otherwise run_actions has already done so.
        KillTimer(nullptr, timer);
        int notices = 0;
        MSG msg;
        // PeekMessage returns posted messages, so the notice waits here until the dialog is gone.
        // The filter takes only this message for the owner, and removing it keeps a later run of
        // the same test from counting it again.
        while (PeekMessageW(&msg, owner_, kSettingsChangedMessage, kSettingsChangedMessage, PM_REMOVE))
            ++notices;
        return notices;
    }

    HWND owner_ = nullptr;
};

TEST_F(SettingsDialog, OpensOnTheTabOfTheCommand)
{
    struct Case {
        int command;
        int tab;
    };
    // The last case is a command that belongs to no page and must open the first tab. The one
    // expected notice comes on closing even though nothing was changed.
    for (Case c : {Case{IDM_SETTINGS_OTHER, 3}, Case{IDM_SETTINGS_SOUND, 0}, Case{IDM_SETTINGS_SYSTEM_INFO, 4}, Case{IDM_SETTINGS_VOICE, 2}, Case{12345, 0}}) {
        int selected = -1;
        bool has_page = false;
        EXPECT_EQ(run(c.command,
                      [&](HWND dialog) {
                          selected = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TABS, TCM_GETCURSEL, 0, 0));
                          has_page = GetSettingsPageWindow() != nullptr;
                      }),
                  1);
        EXPECT_EQ(selected, c.tab) << c.command;
        EXPECT_TRUE(has_page) << c.command;
    }
}

TEST_F(SettingsDialog, ClosingWithoutChangesWritesNothing)
{
    // Visits all five pages, so a page that stores its defaults merely because it was shown would
    // be noticed below.
    for (int command : {IDM_SETTINGS_SOUND, IDM_SETTINGS_MESSAGE, IDM_SETTINGS_VOICE, IDM_SETTINGS_OTHER, IDM_SETTINGS_SYSTEM_INFO})
        run(command, [](HWND) {});
    for (const wchar_t* name : kTouchedMain)
        EXPECT_FALSE(RegSettingExists(L"main", name)) << name;
}

TEST_F(SettingsDialog, SoundPageStoresTheVolume)
{
    EXPECT_EQ(run(IDM_SETTINGS_SOUND,
                  [](HWND) {
                      HWND page = GetSettingsPageWindow();
                      move_trackbar(page, 1236, 50);
                      EXPECT_EQ(shell::settings().MusicVolume, 50u);
                      // The setting of 50 is expected to give the level of
                      // ScaleMusicVolume(100.0): the number on the page is not itself the argument
                      // of the volume curve.
                      EXPECT_EQ(GetChannelSettings().music_level, ScaleMusicVolume(100.0));
                      // A number above 100 typed into the edit becomes 100.
                      SetDlgItemTextW(page, IDC_SOUND_VALUE, L"250");
                      // Setting the text makes the edit control send EN_CHANGE, so no notification
                      // has to be sent by hand. Both the setting and the visible number are
                      // brought down from 250 to 100.
                      EXPECT_EQ(shell::settings().SoundVolume, 100u);
                      EXPECT_EQ(GetDlgItemInt(page, IDC_SOUND_VALUE, nullptr, FALSE), 100u);
                      // Muting the master also disables the sound slider, and the voice level
                      // checked after closing drops to 0 although the voice volume was not
                      // touched.
                      set_check(page, 1231, true);
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SOUND_SLIDER)));
                  }),
              1);
    EXPECT_EQ(read_main(L"MusicVolume"), 50u);
    EXPECT_EQ(read_main(L"SoundVolume"), 100u);
    EXPECT_EQ(read_main(L"MasterMute"), 1u);
    EXPECT_EQ(GetChannelSettings().voice_level, 0);
}

// Global because the path builder is a plain function pointer and cannot capture the folder.
std::wstring g_sound_folder;

std::wstring scratch_sound(int32_t, const wchar_t* name) { return g_sound_folder + L"\\" + name + L".wav"; }

// Sounds started after the player moves the sound-effect slider play at the page's level, and a
// voice row the player muted on the voice page stays silent.
TEST_F(SettingsDialog, SoundsPlayAtTheLevelsOfTheSoundAndVoicePages)
{
    ASSERT_EQ(DirectSound::Initialize(owner_), S_OK);
    g_sound_folder = marovel::test::scratch_folder(L"sound_page_levels");
    const auto wave = marovel::test::make_wave(2, 44100, 16, marovel::test::sine_samples(0.2));
    ASSERT_TRUE(marovel::test::write_file(g_sound_folder + L"\\se001.wav", wave));
    ASSERT_TRUE(marovel::test::write_file(g_sound_folder + L"\\Me00001.wav", wave));
    // The cache is emptied after the builder changes, so a sound loaded earlier under the same
    // name is not used in place of the scratch file.
    tovel::sound::set_sound_path_builder(scratch_sound);
    tovel::sound::ResetSoundCache();
    // levels() gives access to shared state, so a copy is kept to put back at the end.
    const ::sound::Levels saved_levels = ::sound::levels();
    InstallSoundLevelHooks();

    std::vector<DSSound*> before, after, scenario;
    // Started at the old level and left without a mark, as the reference for the comparison with
    // the sound started after the change.
    ASSERT_TRUE(tovel::sound::play(L"se001", 1.0f, 0.0f, &before));
    // A sound of the scenario's sound command (its mark is its kind) follows the slider while
    // it plays, at its own percentage.
    ASSERT_TRUE(tovel::sound::play(L"se001", 1.0f, 0.0f, &scenario));
    scenario[0]->mark = 1;
    // 50 percent is the factor 0.5 in the volume expected below.
    scenario[0]->gainPercent = 50;
    run(IDM_SETTINGS_SOUND, [](HWND) {
        HWND page = GetSettingsPageWindow();
        HWND trackbar = GetDlgItem(page, IDC_SOUND_SLIDER);
        SendMessageW(trackbar, TBM_SETPOS, TRUE, 30);
        // TB_THUMBTRACK is sent while the thumb is still held, with the position 30 in the high
        // word. The level therefore has to change during the drag and not only on release.
        SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 30), reinterpret_cast<LPARAM>(trackbar));
    });
    // DirectSound volumes run from -10000, silence, to 0, full volume, so a level of 10000 becomes
    // 0 and a level of 0 becomes -10000. The sound's own percentage is applied on top of that.
    EXPECT_EQ(scenario[0]->volume, scale_ds_volume(GetChannelSettings().sound_effect_level - 10000, 0.5));
    EXPECT_EQ(shell::settings().SoundVolume, 30u);
    EXPECT_EQ(::sound::levels().effectLevel, GetChannelSettings().sound_effect_level);
    ASSERT_TRUE(tovel::sound::play(L"se001", 1.0f, 0.0f, &after));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0]->volume, GetChannelSettings().sound_effect_level - 10000);
    // Proves that the new level really is lower; the equality above would also hold if the slider
    // had changed nothing.
    EXPECT_LT(after[0]->volume, before[0]->volume);
    // The sounds are released before DirectSound is shut down at the end of the test.
    for (DSSound* s : before)
        s->Release();
    for (DSSound* s : after)
        s->Release();
    for (DSSound* s : scenario)
        s->Release();

    // A voice's volume is looked up by its file name. Switching off the box for the other male
    // voices takes this one from 100 to 0, while the two names checked further down stay at 100.
    EXPECT_EQ(GetVoiceVolume(L"Me00001", false), 100);
    run(IDM_SETTINGS_VOICE, [](HWND) { set_check(GetSettingsPageWindow(), IDC_VOICE_OTHERS_MALE, false); });
    EXPECT_EQ(GetVoiceVolume(L"Me00001", false), 0);
    // A muted voice is refused outright rather than started at volume zero.
    EXPECT_FALSE(tovel::sound::play_named(2, L"Me00001", 0, 1.0f, 0.0f));
    EXPECT_EQ(GetVoiceVolume(L"_system", false), 100);
    EXPECT_EQ(GetVoiceVolume(L"Or00020", false), 100);

    // The builder, the cache and the levels are shared by the process, so they are put back before
    // the sound device goes.
    tovel::sound::set_sound_path_builder(nullptr);
    tovel::sound::ResetSoundCache();
    ::sound::levels() = saved_levels;
    DirectSound::Finalize();
}

// The system page names the graphics adapter and the sound device the game runs on, with their
// driver versions, from the graphics and sound layers.
TEST_F(SettingsDialog, SystemPageNamesTheAdapterAndTheSoundDevice)
{
    // The page reports the devices in use, so a real Direct3D device and a real sound device must
    // exist before it opens. The small windowed back buffer is enough for that.
    D3D_SetMainWindow(owner_);
    ASSERT_TRUE(D3D_CreateApplication(false));
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(owner_, 64, 64, false);
    ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
    ASSERT_EQ(DirectSound::Initialize(owner_), S_OK);
    std::wstring adapter, adapter_version, sound, sound_version;
    run(IDM_SETTINGS_SYSTEM_INFO, [&](HWND) {
        HWND page = GetSettingsPageWindow();
        auto read = [&](int id) {
            wchar_t text[512] = L"";
            GetDlgItemTextW(page, id, text, 512);
            return std::wstring(text);
        };
        adapter = read(IDC_SYS_GRAPHICS);
        adapter_version = read(IDC_SYS_GRAPHICS_VERSION);
        // The log view's fixed-pitch font is as high as the language's console size.
        LOGFONTW log_font{};
        const HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(page, IDC_SYS_DETAILS, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        ASSERT_NE(GetObjectW(font, sizeof log_font, &log_font), 0);
        // The language gives the size in points, and the expected height is converted with the
        // screen's resolution, so the check holds at other display scalings.
        EXPECT_EQ(log_font.lfHeight, PointsToLogicalHeight(localize_info_instance().consolesize));
        // Every drive's item fits the drive list beside its scroll bar.
        HWND drives = GetDlgItem(page, IDC_SYS_DRIVE);
        const int count = int(SendMessageW(drives, CB_GETCOUNT, 0, 0));
        EXPECT_GT(count, 0);
        HDC dc = GetDC(drives);
        const HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(drives, WM_GETFONT, 0, 0)));
        LONG widest = 0;
        for (int i = 0; i < count; ++i) {
            wchar_t item[256] = L"";
            // CB_GETLBTEXT is not told the size of the buffer, so the length is asked first. 255
            // characters and the terminator just fit; a longer item is left out of the
            // measurement.
            if (SendMessageW(drives, CB_GETLBTEXTLEN, i, 0) >= 256)
                continue;
            const int length = int(SendMessageW(drives, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item)));
            SIZE size{};
            GetTextExtentPoint32W(dc, item, length, &size);
            widest = std::max(widest, size.cx);
        }
        SelectObject(dc, old_font);
        ReleaseDC(drives, dc);
        EXPECT_GE(SendMessageW(drives, CB_GETDROPPEDWIDTH, 0, 0), widest + GetSystemMetrics(SM_CYVSCROLL));
        sound = read(IDC_SYS_SOUND);
        sound_version = read(IDC_SYS_SOUND_VERSION);
    });
    // Read before D3D_ReleaseApplication below, while the application that owns the identifier
    // still exists.
    const D3DADAPTER_IDENTIFIER9& id = D3D_GetApplication()->identifier;
    // Description is a char array, so each char is widened by itself to compare it with the page's
    // text.
    EXPECT_EQ(adapter, std::wstring(id.Description, id.Description + strlen(id.Description)));
    wchar_t expected[32];
    // The version is four 16-bit numbers in two 32-bit halves, highest first. HighPart 0x001F0000
    // and LowPart 0x000F1234 give "31.00.15.4660".
    wsprintfW(expected, L"%d.%02d.%02d.%04d", int(HIWORD(id.DriverVersion.HighPart)),
              int(LOWORD(id.DriverVersion.HighPart)), int(HIWORD(id.DriverVersion.LowPart)),
              int(LOWORD(id.DriverVersion.LowPart)));
    EXPECT_EQ(adapter_version, expected);
    const auto& drivers = GetSoundDriverInfo();
    // With no driver known, the name is empty but the version still has its full form, made of
    // zeros.
    if (drivers.empty()) {
        EXPECT_EQ(sound, L"");
        EXPECT_EQ(sound_version, L"0.00.00.0000");
    } else {
        EXPECT_EQ(sound, drivers.front().name);
        wsprintfW(expected, L"%d.%02d.%02d.%04d", int(HIWORD(drivers.front().versionHigh)),
                  int(LOWORD(drivers.front().versionHigh)), int(HIWORD(drivers.front().versionLow)),
                  int(LOWORD(drivers.front().versionLow)));
        EXPECT_EQ(sound_version, expected);
    }
    DirectSound::Finalize();
    D3D_ReleaseApplication();
}

TEST_F(SettingsDialog, MessagePageStoresSwitchesAndFeedSpeed)
{
    EXPECT_EQ(run(IDM_SETTINGS_MESSAGE,
                  [](HWND) {
                      HWND page = GetSettingsPageWindow();
                      set_check(page, 1257, true);
                      // Position 0 is expected to mean an interval of 2000, so the slider's
                      // position is not the stored number. MsgAutoUnit is stored along with it as
                      // 100 although no control for it was moved.
                      move_trackbar(page, 1260, 0);
                      EXPECT_EQ(GetMessageSettings().auto_interval, 2000u);
                      // 300 is brought down to 255, the largest value of one byte, and the window
                      // colour then has all four bytes at 0xFF.
                      SetDlgItemTextW(page, IDC_MSG_DENSITY_VALUE, L"300");
                      EXPECT_EQ(GetDlgItemInt(page, IDC_MSG_DENSITY_VALUE, nullptr, FALSE), 255u);
                      EXPECT_EQ(shell::settings().WndColor, 0xFFFFFFFFu);
                  }),
              1);
    EXPECT_EQ(read_main(L"MsgSkipUnseen"), 1u);
    EXPECT_EQ(read_main(L"MsgAutoInterval"), 2000u);
    EXPECT_EQ(read_main(L"MsgAutoUnit"), 100u);
    EXPECT_EQ(read_main(L"WndColor"), 0xFFFFFFFFu);
    // The colour is stored a second time as a block of 16 bytes, in which the limited density of
    // 255 appears at offset 12. The size is checked first so that this offset is known to have
    // been filled.
    unsigned char hsv[16] = {};
    std::uint32_t size = 0;
    ASSERT_TRUE(RegReadSetting(L"main", L"WndColorHSV", hsv, sizeof hsv, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(hsv[12], 255);
}

TEST_F(SettingsDialog, VoicePageStoresRowsAndGroups)
{
    EXPECT_EQ(run(IDM_SETTINGS_VOICE,
                  [](HWND) {
                      HWND page = GetSettingsPageWindow();
                      set_check(page, 1191, false);
                      set_check(page, 1309, true);
                      set_check(page, 1308, false);
                      // Switching off the female group disables its rows and the button of row 1,
                      // while the box for the other male voices stays usable.
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_VOICE_ORILAN)));
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1101)));
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_VOICE_OTHERS_MALE)));
                  }),
              1);
    std::uint32_t mens = 0;
    ASSERT_TRUE(RegReadDword(L"voice", L"MENS", &mens));
    // 0x10064 is 0x10000 plus 100: switching a row off sets a flag above the volume, so the volume
    // is still there when the row is switched on again.
    EXPECT_EQ(mens, 0x10064u);
    // Row 1 carries the group's bit in memory, but its own value is not written. The registry
    // keeps the group's state only under "female", so a row does not look changed because its
    // group was switched off.
    EXPECT_EQ(GetVoiceEntryValue(1) & kVoiceGroupOffBit, kVoiceGroupOffBit);
    EXPECT_FALSE(RegSettingExists(L"voice", L"ORILAN"));
    // Starts at 1 so that the expected 0 can only come from the read.
    std::uint32_t female = 1;
    ASSERT_TRUE(RegReadDword(L"voice", L"female", &female));
    EXPECT_EQ(female, 0u);
    EXPECT_EQ(read_main(L"VoiceSkip"), 1u);
}

// The voice page's "Male" and "Female" fit their texts when the page opens, and again when the
// page's font comes anew over longer captions, as another language's are.
TEST_F(SettingsDialog, VoicePageFitsItsGroupBoxesToTheirTexts)
{
    run(IDM_SETTINGS_VOICE, [](HWND) {
        HWND page = GetSettingsPageWindow();
        for (int id : {IDC_VOICE_MALE, IDC_VOICE_FEMALE}) {
            HWND box = GetDlgItem(page, id);
            ASSERT_NE(box, nullptr) << id;
            // Equality is asked for, not just enough room: the box must be neither too narrow nor
            // wider than its text.
            EXPECT_EQ(width_of(box), fitted_width(box)) << "check box " << id << " as the page opened";
        }
        const wchar_t* longer[] = {L"M\u00e4nnliche Stimmen aller Nebenfiguren", L"Weibliche Stimmen aller Nebenfiguren"};
        HWND male = GetDlgItem(page, IDC_VOICE_MALE), female = GetDlgItem(page, IDC_VOICE_FEMALE);
        const int before = width_of(male);
        SetWindowTextW(male, longer[0]);
        SetWindowTextW(female, longer[1]);
        // Changing a caption does not have to resize the box; the font message is the moment at
        // which the page measures the texts again.
        SendMessageW(page, kDialogFontMessage, 0, 0);
        // Shows that the longer caption really needed more room, so the equality below is not met
        // by the old width.
        EXPECT_GT(width_of(male), before);
        EXPECT_EQ(width_of(male), fitted_width(male));
        EXPECT_EQ(width_of(female), fitted_width(female));
    });
}

TEST_F(SettingsDialog, OtherPageStoresAndKeepsSettingsWithoutControls)
{
    // These two values have no control on the page. They are written before LoadSettingsValues so
    // that the copy in memory holds them, and storing the page must bring back the same 1 and 0.
    ASSERT_TRUE(RegWriteDword(L"main", L"LimitDifferenceCG", 1));
    ASSERT_TRUE(RegWriteDword(L"main", L"BtlReopen", 0));
    LoadSettingsValues();
    EXPECT_EQ(run(IDM_SETTINGS_OTHER,
                  [](HWND) {
                      HWND page = GetSettingsPageWindow();
                      set_check(page, 1336, true);
                      // Position 4 shows as "Instant" and is stored as CursorSpeed 1, so the
                      // position and the stored value are different scales.
                      move_trackbar(page, 1205, 4);
                      wchar_t label[128] = L"";
                      GetDlgItemTextW(page, IDC_OTHER_CURSOR_SPEED_LABEL, label, 128);
                      EXPECT_STREQ(label, L"Speed(Instant)");
                      // Position 3 stands for 1.5 seconds and is stored in milliseconds as 1500.
                      move_trackbar(page, 1208, 3);
                      GetDlgItemTextW(page, IDC_OTHER_TOOLTIP_DELAY_LABEL, label, 128);
                      EXPECT_STREQ(label, L"1.5 Seconds Until Display");
                      set_check(page, 1206, false);
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_OTHER_TOOLTIP_DELAY)));
                  }),
              1);
    EXPECT_EQ(read_main(L"BtlSkipEnable"), 1u);
    EXPECT_EQ(read_main(L"CursorSpeed"), 1u);
    EXPECT_EQ(read_main(L"BalloonTime"), 1500u);
    EXPECT_EQ(read_main(L"BalloonEnable"), 0u);
    EXPECT_EQ(read_main(L"LimitDifferenceCG"), 1u);
    EXPECT_EQ(read_main(L"BtlReopen"), 0u);
}

// The filter lists' choices reach the renderer at once, not at the next start; the page's reset
// gives it the device's best minification filter again.
TEST_F(SettingsDialog, OtherPageFiltersReachTheRendererAtOnce)
{
    D3D_SetMainWindow(owner_);
    ASSERT_TRUE(D3D_CreateApplication(false));
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(owner_, 64, 64, false);
    ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
    // A reference to the renderer's own array, so each read below sees its present state. Element
    // 0 is the minification filter and element 1 the magnification filter.
    std::int32_t(&kinds)[2] = tovel::shell::texture_filter_kind;
    // Both start at 1 so that choosing "None", which is 0, is a visible change in either element.
    kinds[0] = kinds[1] = 1;
    // Searches by the data of the items and not by position, so the test does not depend on the
    // order of the list. The notification is sent by hand because CB_SETCURSEL does not cause it.
    // A value the list does not offer gives false.
    auto choose = [](HWND page, int combo, std::uint32_t value) {
        HWND list = GetDlgItem(page, combo);
        const int count = int(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            if (std::uint32_t(SendMessageW(list, CB_GETITEMDATA, i, 0)) == value) {
                SendMessageW(list, CB_SETCURSEL, i, 0);
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                return true;
            }
        return false;
    };
    std::pair<std::int32_t, std::int32_t> after_min, after_mag, after_reset;
    run(IDM_SETTINGS_OTHER, [&](HWND) {
        HWND page = GetSettingsPageWindow();
        EXPECT_TRUE(choose(page, 1214, 0)) << "no \"None\" for minification";
        // Copied while the dialog is still open, because the test is about the moment of the
        // choice and not about closing.
        after_min = {kinds[0], kinds[1]};
        EXPECT_TRUE(choose(page, 1215, 0)) << "no \"None\" for magnification";
        after_mag = {kinds[0], kinds[1]};
        click(page, IDC_OTHER_RESET);
        after_reset = {kinds[0], kinds[1]};
    });
    EXPECT_EQ(after_min, std::make_pair(0, 1));
    EXPECT_EQ(after_mag, std::make_pair(0, 0));
    // The pairs go from (0, 1) to (0, 0), so each list touches only its own element. The reset
    // then gives the first element the device's best filter and the second 1.
    EXPECT_EQ(after_reset, std::make_pair(std::int32_t(GetBestTextureFilter()), 1));
    kinds[0] = kinds[1] = 1;
    D3D_ReleaseApplication();
}

TEST_F(SettingsDialog, ResetDeletesThePageValues)
{
    struct Case {
        int command;
        int reset_button;
        const wchar_t* value;
        const wchar_t* section;
    };
    const Case cases[] = {
        {IDM_SETTINGS_SOUND, IDC_VOLUME_RESET, L"MusicVolume", L"main"}, {IDM_SETTINGS_MESSAGE, IDC_MSG_RESET, L"MsgSkipUnseen", L"main"},
        {IDM_SETTINGS_MESSAGE, IDC_MSG_RESET, L"MessageFontJa", L"main"}, {IDM_SETTINGS_VOICE, IDC_VOICE_RESET, L"VoiceSkip", L"main"},
        {IDM_SETTINGS_VOICE, IDC_VOICE_RESET, L"female", L"voice"},     {IDM_SETTINGS_OTHER, IDC_OTHER_RESET, L"BtlSkipEnable", L"main"},
        {IDM_SETTINGS_OTHER, IDC_OTHER_RESET, L"CursorSpeed", L"main"},
    };
    for (const Case& c : cases) {
        // Each value is stored first, so its absence afterwards is the work of the reset. It is
        // loaded too, so the page opens with a value that differs from having none.
        ASSERT_TRUE(RegWriteDword(c.section, c.value, 0));
        LoadSettingsValues();
        run(c.command, [&](HWND) { click(GetSettingsPageWindow(), c.reset_button); });
        // Checked after the dialog has closed, so a page that stores the default again on closing
        // would fail as well.
        EXPECT_FALSE(RegSettingExists(c.section, c.value)) << c.value;
    }
    // The settings in memory must return to the default too, which is 35 for the music.
    EXPECT_EQ(shell::settings().MusicVolume, 35u);
}

TEST_F(SettingsDialog, SwitchingTabsStoresTheLeftPage)
{
    run(IDM_SETTINGS_MESSAGE, [](HWND dialog) {
        set_check(GetSettingsPageWindow(), 1258, true);
        // Leaving the tab has to store the page, since the check that follows runs while the
        // dialog is still open.
        select_tab(dialog, 2);
        EXPECT_EQ(read_main(L"MsgSkipLowCancel"), 1u);
        select_tab(dialog, 1);
        // The page is asked for again because changing tabs replaces it; the one now open must
        // show the stored choice.
        EXPECT_TRUE(dialogs_local::is_checked(GetSettingsPageWindow(), IDC_MSG_SKIP_LOW_CANCEL));
    });
}

// The volume dialog of a voice row opens under the mouse: its client area centred on the cursor,
// raised by the height of a small caption.
HWND g_owner_dialog = nullptr;
// (-1, -1) means that the volume dialog has not been measured.
POINT g_volume_centre{-1, -1};

void CALLBACK read_volume_dialog(HWND, UINT, UINT_PTR id, DWORD)
{
    // The settings dialog is open as well, so it is handed over to tell the two apart.
    HWND volume = dialogs_test::shown_dialog(g_owner_dialog);
    if (!volume)
        return;  // not shown yet: the timer comes again
    KillTimer(nullptr, id);
    RECT client{};
    GetClientRect(volume, &client);
    POINT origin{0, 0};
    ClientToScreen(volume, &origin);
    // A client rectangle starts at (0, 0), so right and bottom are its size. A client area of 300
    // by 100 at (270, 258) has its centre at (420, 308).
    g_volume_centre = {origin.x + client.right / 2, origin.y + client.bottom / 2};
    SendMessageW(volume, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(SettingsDialog, VoiceVolumeDialogOpensUnderTheMouse)
{
    ASSERT_TRUE(SetCursorPos(420, 330));
    POINT cursor{};
    // The position is read back because the system keeps the cursor within the screen, which may
    // differ from the point asked for.
    ASSERT_TRUE(GetCursorPos(&cursor));
    g_volume_centre = {-1, -1};
    run(IDM_SETTINGS_VOICE, [](HWND dialog) {
        g_owner_dialog = dialog;
        // Set before the click, because the click does not return until the volume dialog has
        // closed. Its loop delivers the ticks of this second timer.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, read_volume_dialog);
        click(GetSettingsPageWindow(), 1100 + 1);
        KillTimer(nullptr, timer);
    });
    EXPECT_EQ(g_volume_centre.x, cursor.x);
    // With the cursor at 330 and a small caption of 22 pixels, the centre is expected at 308.
    EXPECT_EQ(g_volume_centre.y, cursor.y - GetSystemMetrics(SM_CYSMCAPTION));
}

// Dragging the volume dialog's trackbar plays the row's sample on a loop while the dialog is
// open: an "Others" row its group's last voice heard, the heroine's row her sample line, an
// "Others" row whose group has not spoken yet nothing. Each voice file has its own length, so
// the looping voice tells which one the preview took.
struct preview_seen_t {
    int voices = 0;        // voice sounds live while the thumb is dragged
    // This and the length describe the last voice found, so they are meaningful only when exactly
    // one is live.
    bool looping = false;
    double seconds = 0;
};
preview_seen_t g_preview_seen;
// -1 means that the count was never taken, which keeps a dialog that failed to open from passing
// as silence.
int g_voices_after_close = -1;

void CALLBACK drag_volume_thumb(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND volume = dialogs_test::shown_dialog(g_owner_dialog);
    if (!volume)
        return;  // not shown yet: the timer comes again
    KillTimer(nullptr, id);
    HWND trackbar = GetDlgItem(volume, IDC_VOICE_SLIDER);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 40);
    // Sends the drag without a release, as the preview has to start while the thumb is held.
    SendMessageW(volume, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 40), reinterpret_cast<LPARAM>(trackbar));
    g_preview_seen = {};
    for (DSSound* sound : GetDirectSound()->sounds) {
        // Mark 2 is the kind of the voices; other sounds in the device's list do not count.
        if (sound->mark != 2)
            continue;
        ++g_preview_seen.voices;
        g_preview_seen.looping = (sound->GetStatus() & DSBSTATUS_LOOPING) != 0;
        sound->GetLength(&g_preview_seen.seconds);
    }
    // The dialog is closed only after the sounds have been counted, since closing it ends the
    // preview.
    SendMessageW(volume, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(SettingsDialog, VoiceRowsPreviewTheirGroupsLastVoice)
{
    ASSERT_EQ(DirectSound::Initialize(owner_), S_OK);
    const std::wstring folder = marovel::test::scratch_folder(L"voice_preview");
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\voice").c_str(), nullptr));
    struct voice_file_t {
        const wchar_t* name;
        double seconds;
    };
    // The lengths differ by at least 0.1 seconds, ten times the tolerance used below, so a length
    // identifies its file.
    for (voice_file_t v : {voice_file_t{L"Me_0007", 0.3}, voice_file_t{L"Or00020", 0.2}, voice_file_t{L"La_0003", 0.45}})
        ASSERT_TRUE(marovel::test::write_file(folder + L"\\voice\\" + v.name + L".ogg",
                                              marovel::test::make_wave(2, 44100, 16, marovel::test::sine_samples(v.seconds))));
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    marovel::test::use_program_folder(folder + L"\\");

    struct case_t {
        int row;
        const wchar_t* heard;  // the voice the scenario played last, or none
        double preview;        // the looping sample's length; 0: nothing plays
    };
    // The second case repeats row 0 without a voice and must stay silent, which also shows that
    // the first case was forgotten. Row 1 plays its own sample of 0.2 seconds without having been
    // heard.
    const case_t cases[] = {
        {0, L"Me_0007", 0.3},
        {0, nullptr, 0.0},
        {2, L"La_0003", 0.45},
        {1, nullptr, 0.2},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.heard ? " after a voice" : " before any voice"));
        // Clears what the previous case left in memory; the stored S_ values go before the entries
        // are loaded again, so an old sample cannot come back through the registry.
        ResetVoiceState();
        for (const wchar_t* value : {L"S_MENS", L"S_ORILAN", L"S_LADIES"})
            RegDeleteSetting(L"voice", value);
        LoadVoiceEntries();
        if (c.heard)
            GetVoiceVolume(c.heard, true);  // as the scenario's voice command asks before it plays
        g_preview_seen = {};
        g_voices_after_close = -1;
        run(IDM_SETTINGS_VOICE, [&](HWND dialog) {
            g_owner_dialog = dialog;
            const UINT_PTR timer = SetTimer(nullptr, 0, 50, drag_volume_thumb);
            click(GetSettingsPageWindow(), 1100 + c.row);
            KillTimer(nullptr, timer);
            // Counted after the click has returned, when the volume dialog is closed but the
            // settings dialog is still open. The preview must therefore end with the volume dialog
            // itself.
            g_voices_after_close = 0;
            for (DSSound* sound : GetDirectSound()->sounds)
                g_voices_after_close += sound->mark == 2;
        });
        if (c.preview > 0) {
            EXPECT_EQ(g_preview_seen.voices, 1);
            EXPECT_TRUE(g_preview_seen.looping);
            EXPECT_NEAR(g_preview_seen.seconds, c.preview, 0.01);
        } else {
            EXPECT_EQ(g_preview_seen.voices, 0);
        }
        EXPECT_EQ(g_voices_after_close, 0) << "the preview ends with the dialog";
    }

    ResetVoiceState();
    for (const wchar_t* value : {L"S_MENS", L"S_ORILAN", L"S_LADIES"})
        RegDeleteSetting(L"voice", value);
    marovel::test::use_program_folder(L"");
    DirectSound::Finalize();
}

// The System page's log view repaints whole when scrolled: its procedure is put in front once,
// however often the player switches the detailed view on and off.
TEST_F(SettingsDialog, LogViewRepaintsThroughItsOwnProcedureInstalledOnce)
{
    LONG_PTR procedure = 0, previous = 0;
    run(IDM_SETTINGS_SYSTEM_INFO, [&](HWND) {
        HWND page = GetSettingsPageWindow();
        HWND log_view = GetDlgItem(page, IDC_SYS_DETAILS);
        ASSERT_NE(log_view, nullptr);
        // The second switching on is the one that matters: installing the procedure again would
        // save RepaintEditProc as the procedure to pass messages on to.
        for (bool on : {true, false, true}) {
            set_check(page, IDC_SYS_DETAILED_VIEW, on);
            // Reads the control's own style bit, because IsWindowVisible also depends on the
            // windows above it.
            EXPECT_EQ((GetWindowLongW(log_view, GWL_STYLE) & WS_VISIBLE) != 0, on);
        }
        // Read while the dialog is open, since the control is gone by the time run returns.
        // GWLP_USERDATA holds the procedure that was there before.
        procedure = GetWindowLongPtrW(log_view, GWLP_WNDPROC);
        previous = GetWindowLongPtrW(log_view, GWLP_USERDATA);
        // Sends a scroll and a repaint through the installed procedure, so the way on to the
        // edit's own procedure is exercised too.
        SendMessageW(log_view, WM_VSCROLL, SB_LINEDOWN, 0);
        UpdateWindow(log_view);
    });
    EXPECT_EQ(procedure, reinterpret_cast<LONG_PTR>(RepaintEditProc));
    EXPECT_NE(previous, 0);
    EXPECT_NE(previous, reinterpret_cast<LONG_PTR>(RepaintEditProc)) << "installed once: the edit's own procedure is kept";
}

} // namespace
