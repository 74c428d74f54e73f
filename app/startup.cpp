#include "app/toolkit_link.h"
#include "script_scene/message/message_window.h"
#include "app/startup.h"
#include "camp/core/battle_options.h"
#include "camp/menus/key_config_menus.h"
#include "camp/core/solid_flash.h"
#include "camp/core/system.h"
#include "locale/language/localized_texts.h"
#include "locale/resource_ids.h"

#include "app/battle_services.h"
#include "app/cursor.h"
#include "app/dialogs/language_dialog.h"
#include "app/dialogs/message_font.h"
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/settings_values.h"
#include "app/dialogs/startup_dialog.h"
#include "app/dialog_utils.h"
#include "app/disguise.h"
#include "app/fps_overlay.h"
#include "app/frame_step.h"
#include "app/frame_watch.h"
#include "app/graphics_switches.h"
#include "app/main_window.h"
#include "app/volume.h"
#include "app/scene_hooks.h"
#include "app/scene_host_link.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_script_functions.h"
#include "app/process/scene.h"
#include "app/shell_state.h"
#include "app/shell_text.h"
#include "app/sound_cue_hooks.h"
#include "app/test_start.h"
#include "app/support_mail.h"
#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/early_effects.h"
#include "battle_view/actor/side_services.h"
#include "battle_view/hud/guide.h"
#include "battle/system/env_presets.h"
#include "battle_view/system/battle_play.h"
#include "battle/system/running_battle.h"
#include "data/game_data_chunk.h"
#include "effect_engine/effect_host_link.h"
#include "effect_engine/resources.h"
#include "effect_engine/scene_mgr.h"
#include "effect/visual2/projectile.h"
#include "foundation/files/folders.h"
#include "foundation/files/pak.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/program_facts.h"
#include "foundation/platform/system_information.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/mesh/d3d_object.h"
#include "foundation/transcode/work_buffer.h"
#include "app/dialogs/settings_values.h"
#include "app/dialogs/voice_entries.h"
#include "app/input_startup.h"
#include "app/language_list_file.h"
#include "app/online/update_check.h"
#include "foundation/platform/product.h"
#include "foundation/platform/startup_values.h"
#include "input_audio/music/music_stream.h"
#include "menus/title/title_process.h"
#include "script/engine_functions.h"
#include "script_scene/system_flags.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/sound_play.h"
#include "foundation/platform/current_language.h"
#include "scene/efftest.h"
#include "scene/scene_setting.h"
#include "locale/language/json_access.h"
#include "locale/language/localize_info.h"
#include "menus/save/save_bindings.h"
#include "menus/system_menus.h"
#include "menus/toplevel/toplevel.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

struct DwordSetting {
    const wchar_t* name;
    std::uint32_t* target;
};

void log_product_and_start()
{
    std::uint32_t ms = 0, ls = 0;
    if (const VS_FIXEDFILEINFO* info = GetFileVersionFixedInfo()) {
        ms = info->dwProductVersionMS;
        ls = info->dwProductVersionLS;
    }
    int letter = HIWORD(ls) ? 'a' + HIWORD(ls) - 1 : ' ';
    log_wprintf(L"Product:         %ls%ls%ls Ver.%d.%02d%c%ls", shell::product_title().c_str(), L"", L"",
                int(HIWORD(ms)), int(LOWORD(ms)), letter, L"");
    SYSTEMTIME local{};
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID) {
        GetLocalTime(&local);
        int offset = -zone.Bias;
        log_wprintf(L"Start Time:      %04d-%02d-%02dT%02d:%02d:%02d%+03d:%02d", local.wYear, local.wMonth,
                    local.wDay, local.wHour, local.wMinute, local.wSecond, offset / 60, std::abs(offset % 60));
    } else {
        GetSystemTime(&local);
        log_wprintf(L"Start Time:      %04d-%02d-%02dT%02d:%02d:%02dZ", local.wYear, local.wMonth, local.wDay,
                    local.wHour, local.wMinute, local.wSecond);
    }
    log_wprintf(L"Execute Path:    %ls", GetModulePath());
    log_wprintf(L"Write Path:      %ls", GetWriteBaseFolder(1).c_str());
    log_wprintf(L"Log Path:        %ls", GetLogFilePath());
}

bool g_font_handler_added = false;

void log_language_information()
{
    const auto& info = localize_info_instance();
    log_printf_utf8("Locale           %s", info.tag.c_str());
    auto list = [](const char* heading, const std::vector<std::string>& lines) {
        if (lines.empty())
            return;
        log_printf_utf8("%s", heading);
        for (const auto& line : lines)
            log_printf_utf8("       %s", line.c_str());
        log_printf_utf8("%s", "");
    };
    list("\nError: Localize information load error.", info.errors);
    list("\nWarning: Localize information load warning.", info.warnings);
}

// The input devices: DirectInput, Raw Input for the mouse and the keyboard, the chosen game pad.
void StartInput()
{
    log_wline(L"\r\n[Input]");
    StartGameInput();
    log_wline(L"");
}

// The shutdown order: a battle still running, scripts, fonts and cursor, GDI+, input, Direct3D,
// sound, COM.
void shutdown(bool gdiplus_started)
{
    auto& st = shell::state();
    // The battle goes while the script state and the device still stand: its teardown keeps its
    // resources in the script state, which then lets them go with everything else.
    tovel::battle::end_battle();
    shell::ResetSceneAndCloseScripts();
    debug_printf("exit: the battle, the scene and the scripts are closed");
    // The scene guides hold device lines and fonts: they go before the device.
    OperationGuides().clear();
    st.shutting_down = true;
    EndDisguise();
    ReleaseCursor();
    ReleaseFpsOverlay();
    // A save or load page still open holds its pictures: they go before the toolkit and the device.
    CloseToplevelForExit();
    shell::StopMenuToolkit();
    ReleaseAllFonts();
    if (g_font_handler_added) {
        D3D_RemoveResetHandler(D3DFont::OnDeviceReset, nullptr);
        g_font_handler_added = false;
    }
    if (gdiplus_started)
        GdiplusShutdown();
    StopGameInput();
    debug_printf("exit: the menus, the fonts and the input are let go");
    D3D_ReleaseApplication();
    debug_printf("exit: the device is let go");
    StopSound();
    CoUninitialize();
    debug_printf("exit: the sound is stopped");
}

} // namespace

void ArgbToHsv(std::uint32_t argb, std::int32_t hsv[4])
{
    int a = int(argb >> 24 & 0xFF), r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    int h = 0, s = 0;
    if (mx != mn) {
        int d = mx - mn;
        if (r == mx)
            h = (g - b) * 60 / d;
        else if (g != mx)
            h = (r - g) * 60 / d + 240;
        else
            h = (b - r) * 60 / d + 120;
        if (h < 0)
            h += 360;
        s = d * 255 / mx;
    }
    hsv[0] = h;
    hsv[1] = s;
    hsv[2] = mx;
    hsv[3] = a;
}

std::uint32_t HsvToArgb(const std::int32_t in[4])
{
    // Stored values come from the user's registry: hue wraps, the others are held to 0..255.
    return HsvToArgb(WindowColorHsv{((in[0] % 360) + 360) % 360, std::clamp(in[1], 0, 255),
                                    std::clamp(in[2], 0, 255), std::clamp(in[3], 0, 255)});
}

void ClampMainSettings()
{
    auto& s = shell::settings();
    if (s.SoundVolume > 100) s.SoundVolume = 95;
    if (s.MusicVolume > 100) s.MusicVolume = 35;
    if (s.VoiceVolume > 100) s.VoiceVolume = 100;
    if (s.BackVolume > 100) s.BackVolume = 100;
    // A cursor speed of 0 would divide the glide by zero.
    if (s.CursorSpeed == 0) s.CursorSpeed = 1;
    if (s.CaptureFormat > 6) s.CaptureFormat = 3;
}

void ReadMainSettings()
{
    auto& s = shell::settings();
    const DwordSetting table[] = {
        {L"MasterVolume", &s.MasterVolume}, {L"SoundVolume", &s.SoundVolume}, {L"MusicVolume", &s.MusicVolume},
        {L"VoiceVolume", &s.VoiceVolume},   {L"BackVolume", &s.BackVolume},   {L"PauseInactive", &s.PauseInactive},
        {L"MipMap", &s.MipMap},             {L"DwmComposition", &s.DwmComposition},
        {L"BalloonEnable", &s.BalloonEnable}, {L"BalloonTime", &s.BalloonTime},
        {L"CursorAutoMove", &s.CursorAutoMove}, {L"CursorSpeed", &s.CursorSpeed}, {L"CursorImage", &s.CursorImage},
        {L"WindowDisguiseType", &s.WindowDisguiseType}, {L"FullScreenDisguiseType", &s.FullScreenDisguiseType},
        {L"CaptureFormat", &s.CaptureFormat}, {L"BtlTextVisible", &s.BtlTextVisible},
        {L"MovieSkip", &s.MovieSkip},       {L"EvrMode2", &s.EvrMode2},
    };
    for (const auto& entry : table)
        RegReadDword(L"main", entry.name, entry.target);
    std::int32_t hsv[4]{};
    std::uint32_t got = 0;
    if (RegReadSetting(L"main", L"WndColorHSV", hsv, sizeof hsv, &got) && got == sizeof hsv) {
        std::copy(hsv, hsv + 4, s.WndColorHSV);
        s.WndColor = HsvToArgb(hsv);
    } else {
        RegReadDword(L"main", L"WndColor", &s.WndColor);
        ArgbToHsv(s.WndColor, s.WndColorHSV);
    }
    ClampMainSettings();
    // The scripts see the player's movie skip as system flag 10.
    SetMovieSkipSetting(std::int32_t(s.MovieSkip));
    // The settings pages' values, and the channel levels the sound layer plays at.
    LoadSettingsValues();
}

bool OpenMainWindow()
{
    auto& st = shell::state();
    auto& s = shell::settings();
    if (!CreateMainWindow())
        return false;
    SetWindowMode(PresentParameters().Windowed ? 0 : 1);
    RestoreWindowPosition();
    // Square corners: the picture is letter-boxed up to the window's edge.
    DWORD corners = 1;
    DwmSetWindowAttribute(st.main_window, 33, &corners, sizeof corners);
    if (!s.DwmComposition && CanDisableComposition())
        DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
    return true;
}

bool CreateGameDevice()
{
    auto& st = shell::state();
    auto& s = shell::settings();
    log_wline(L"\r\n[Direct3D]");
    D3DPRESENT_PARAMETERS& p = PresentParameters();
    if (p.Windowed) {
        p.BackBufferWidth = UINT(st.client_width);
        p.BackBufferHeight = UINT(st.client_height);
    }
    p.hDeviceWindow = st.main_window;
    if (FAILED(D3DApp::SetDevice(&p, D3DDEVTYPE_HAL))) {
        MessageBoxW(st.main_window, shell::text_or_empty(47), GetErrorCaption(), MB_ICONERROR);
        return false;
    }
    D3DApplication* app = D3D_GetApplication();
    if (!(app->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP))
        s.MipMap = 0;
    D3D_DispInfo();
    // Effects load their textures at the field's texture reduction and are hosted from now on.
    SetEffectTextureQuality(static_cast<int>(ReadScreenSettings().FieldReduce));
    InstallEffectHost();
    InstallEffectSceneBindings();
    D3D_GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ComputeLetterBox();
    return true;
}

bool StartWindowAndDevice() { return OpenMainWindow() && CreateGameDevice(); }

void StartSound()
{
    log_wline(L"\r\n[DirectSound]");
    HWND window = shell::state().main_window;
    // Without a sound device the game runs silent: every sound call answers E_FAIL.
    if (SUCCEEDED(DirectSound::Initialize(window))) {
        music::CreateMusicWindow(window);
        InstallSoundCueHooks();
    }
}

void StopSound()
{
    RemoveSoundCueHooks();
    music::DestroyMusicWindow();
    DirectSound::Finalize();
}

void StopWindowAndDevice()
{
    auto& st = shell::state();
    if (st.main_window)
        DestroyWindow(st.main_window);
    st.main_window = nullptr;
    if (st.window_menu)
        DestroyMenu(st.window_menu);
    st.window_menu = nullptr;
    ReleaseCursor();
    ReleaseFpsOverlay();
    ReleaseAllFonts();
    RemoveEffectHost();
    CloseToplevelForExit();
    D3D_ReleaseApplication();
}

void PlayShellSoundFile(const char* name)
{
    const wchar_t* path = create_file_name_narrow(kReadSound, name);
    if (!path || !*path)
        return;
    // DirectSound attenuation: 0 is full volume, -10000 silence.
    PlaySoundFile(path, GetEffectiveVolumes().sound - 10000, 0x80, 1.0f);
}

// The seams of the game's layers that the shell fills before the first script runs, one list a
// layer, lowest layer first. The device, sound, menu and script seams follow in RunProgram, each
// where what it needs exists.
namespace {

struct game_seam_t {
    const char* what;
    void (*install)();
};

// foundation: the log's UTF-8 lines (the language documents' reports among them) convert as every
// other UTF-8 text of the game does.
const game_seam_t foundation_seams[] = {
    {"log UTF-8 conversion", [] { set_utf8_log_converter(Utf8ToWideTemp); }},
};
// data: a load, a restart or a new game forgets the last game's sounds and voice counters.
const game_seam_t data_seams[] = {
    {"sounds forgotten by the game-data reset",
     [] { tovel::data::add_game_data_reset_hook(tovel::sound::ResetSoundsForNewGame, tovel::data::reset_step::sound); }},
};
// engine: the host record's operations.
const game_seam_t engine_seams[] = {
    {"host functions", tovel::shell::install_host_functions},
};
// battle: its game data and scenery rows.
const game_seam_t battle_seams[] = {
    {"battle data hooks", tovel::battle::install_battle_data_hooks},
    // A floor's weather and kept-floor position come from its scenery field's row.
    {"field environment presets", tovel::battle::use_field_env_presets},
};
// battle view: battles are made with their view, and the view reaches the shell.
const game_seam_t battle_view_seams[] = {
    {"battle play", tovel::battle::install_battle_play},
    // Scripts show the operation guide over their scenes.
    {"operation guide bindings", tovel::Interface::install_guide_bindings},
    // The battle's view reaches the script variables, the music and the player's settings.
    {"battle view services", InstallBattleViewServices},
    // Battles keep their shared model loads; footers read the player's "BtlTextVisible".
    {"battle load keeper", tovel::Interface::install_battle_load_keeper},
    // Battles make the effects they draw as they are made, and keep what those load.
    {"battle effects made early", tovel::Interface::install_battle_effects_early},
    // Battles keep the operation guide's fonts, lines and backdrop.
    {"battle guide keeper", tovel::Interface::install_battle_guide_keeper},
    {"footer text setting", [] { tovel::Interface::text_visible_setting_word() = &shell::settings().BtlTextVisible; }},
};
// camp: a race's figure as the field actors picture it.
const game_seam_t camp_seams[] = {
    {"camp figure maker", InstallCampFigureMaker},
};
// app: the shell's own sounds.
const game_seam_t app_seams[] = {
    {"shell sounds", [] { shell::set_play_shell_sound(PlayShellSoundFile); }},
};

template <std::size_t N>
void InstallSeams(const game_seam_t (&seams)[N])
{
    for (const game_seam_t& seam : seams)
        seam.install();
}

} // namespace

void InstallGameHooks()
{
    InstallSeams(foundation_seams);
    InstallSeams(data_seams);
    InstallSeams(engine_seams);
    InstallSeams(battle_seams);
    InstallSeams(battle_view_seams);
    InstallSeams(camp_seams);
    InstallSeams(app_seams);
}

namespace {

// Phases of the start-up, in the order RunProgram runs them. A phase that answers false has
// already ended the program (the player was told, or chose to leave), and RunProgram returns.

// The program's own initialisers, the language documents as the file layer's language chooser,
// then the seams of the lower layers (InstallGameHooks); nothing reads a setting before.
void InstallEarlySeams()
{
    RunStartupInitialisers();
    // The file layer asks for the language folder; the language documents answer it from here on.
    set_language_chooser([] { localize_info_instance(); });
    InstallGameHooks();
}

// COM for the dialogs and the data folders under the product's key; whether Direct3D 9 on 12
// is there, asked before any device exists.
bool StartComAndDataFolders()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool has_9on12 = Direct3D9On12Available();
    wchar_t product_key[128];
    swprintf(product_key, 128, L"%ls\\%ls", product::kMakerKey, product::kProductKey);
    RegisterDataFolders(product_key);
    return has_9on12;
}

// After a run that did not end cleanly ("SafetyQuit" still set), the notice asks whether to go
// on (and "SafetyPause" turns on the pause while inactive); false when the player cancels.
bool AnswerSafetyNotice(HINSTANCE instance)
{
    std::uint32_t safety = 0;
    if (RegReadDword(L"main", L"SafetyQuit", &safety) && safety) {
        std::uint32_t pause = 0;
        if (RegReadDword(L"main", L"SafetyPause", &pause) && pause) {
            shell::settings().PauseInactive = 1;
            RegWriteDword(L"main", L"PauseInactive", 1);
        }
        if (DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_NOTICE), nullptr, NoticeDialogProc, 0) == IDCANCEL) {
            CoUninitialize();
            return false;
        }
    }
    return true;
}

// A new log, and the archives beside the program mounted; false for a damaged archive.
bool MountGameArchives()
{
    SaveFileBuffer(GetLogFilePath(), "", 0, false);
    // The archives beside the program, whatever folder the program was started from.
    MountArchives(CreateFileName(ReadFolderTable, kReadRaw, L"*.pak"));
    // A damaged archive (cut short, altered) holds the game's scripts and pictures: the game
    // cannot run without them. The player is told which file it is, and the program ends.
    if (const std::vector<std::wstring> damaged = DamagedArchives(); !damaged.empty()) {
        log_product_and_start();
        // The archive by its file name; the log keeps the whole path.
        const std::wstring file = PathFindFileNameW(damaged.front().c_str());
        const std::wstring text = L"The game's archive \"" + file +
                                  L"\" is damaged and cannot be read, so the game cannot start.\r\n\r\nInstall "
                                  L"the game again to mend the file.";
        MessageBoxW(nullptr, text.c_str(), shell::product_title().c_str(), MB_ICONERROR);
        debug_wprintf(L"exit: the archive \"%s\" is damaged; the game ends", damaged.front().c_str());
        CoUninitialize();
        return false;
    }
    return true;
}

// The client size, the system, the product and the languages in the log; the client size.
SIZE LogSystemAndClient()
{
    auto& st = shell::state();
    SIZE client = DefaultClientSize();
    st.client_width = client.cx;
    st.client_height = client.cy;
    GetSystemInformation();
    log_product_and_start();
    log_language_information();
    return client;
}

// The Direct3D object (on 9 on 12 when the player's "D3D9On12" asks and it is there), then the
// settings of section "main" and the shell's script functions; false when there is no Direct3D.
bool CreateApplicationAndReadSettings(bool has_9on12)
{
    std::uint32_t prefer_9on12 = 0;
    RegReadDword(L"main", L"D3D9On12", &prefer_9on12);
    if (!has_9on12)
        prefer_9on12 = 0;
    if (!D3D_CreateApplication(prefer_9on12 != 0)) {
        shutdown(false);
        return false;
    }
    ReadMainSettings();
    InstallSettingsScriptFunction();
    InstallShellScriptFunctions();
    return true;
}

// Damaged language documents named to the player; the language chosen when there are several
// and none is set (a choice restarts the program); false when the program ends here.
bool ChooseLanguage(HINSTANCE instance)
{
    // A damaged language document is named to the player once the log has it; the game goes on in
    // its compiled-in English, and the language setting is left as it is for a mended file.
    const std::vector<std::wstring>& damaged_languages = localize_info_instance().damaged_documents;
    for (const std::wstring& file : damaged_languages) {
        const std::wstring text = L"The language file \"" + file +
                                  L"\" is damaged and cannot be read.\r\n\r\nThe game goes on with its own English "
                                  L"texts. Install the game again to mend the file.";
        MessageBoxW(nullptr, text.c_str(), shell::product_title().c_str(), MB_ICONWARNING);
    }
    int languages = shell::language_count();
    if (languages == 1 && damaged_languages.empty()) {
        if (std::uint16_t id = shell::language_id(0))
            RegWriteDword(L"main", L"Language", id);
    } else if (languages > 1) {
        std::uint32_t language = 0;
        if (!RegReadDword(L"main", L"Language", &language) || language == 0 || language > 0xFFFF) {
            INT_PTR answer = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LANGUAGE), nullptr, LanguageDialogProc, 1);
            if (answer == 1) {
                if (RestartProgram()) {
                    shutdown(false);
                    return false;
                }
                MessageBoxW(nullptr, shell::text_or_empty(245), shell::product_title().c_str(), MB_ICONWARNING);
            } else if (answer == 2) {
                shutdown(false);
                return false;
            }
        }
    }
    return true;
}

// The first-run questions ("ConnectNetwork", then "AutoUpdate" as it), the update check and the
// language list file; false when the updater took over.
bool AskNetworkAndCheckUpdate()
{
    auto& s = shell::settings();
    if (!RegReadDword(L"main", L"ConnectNetwork", &s.ConnectNetwork)) {
        int answer = MessageBoxW(nullptr, shell::text_or_empty(112), GetConfirmationCaption(),
                                 MB_YESNO | MB_ICONINFORMATION);
        s.ConnectNetwork = answer == IDYES ? 1 : 0;
        RegWriteDword(L"main", L"ConnectNetwork", s.ConnectNetwork);
    }
    if (!RegReadDword(L"main", L"AutoUpdate", &s.AutoUpdate)) {
        s.AutoUpdate = s.ConnectNetwork;
        RegWriteDword(L"main", L"AutoUpdate", s.AutoUpdate);
    }
    if (IsAutoUpdateAllowed() && CheckForUpdate(nullptr)) {
        // The updater took over; it replaces the program's files.
        shutdown(false);
        return false;
    }
    WriteLanguageListFile();
    return true;
}

// The start-up dialog; false when the player cancels it.
bool PassStartupDialog(HINSTANCE instance)
{
    if (RunStartupDialog(instance) == IDCANCEL) {
        shutdown(false);
        return false;
    }
    return true;
}

// The message font for the client size, "SafetyQuit" set for this run, the main window, the
// sound, the device, the input and GDI+; false (shut down) when the window or the device fails.
bool OpenWindowSoundAndDevice(SIZE client)
{
    auto& st = shell::state();
    st.message_font_size = int(std::min(client.cx / 1280.0, client.cy / 720.0) * 25);
    LoadMessageFont();
    RegWriteDword(L"main", L"SafetyQuit", 1);
    if (!OpenMainWindow()) {
        shutdown(false);
        return false;
    }
    StartSound();
    // Sounds and voices follow the player's volumes, mutes, ducking and voice rows.
    InstallSoundLevelHooks();
    if (!CreateGameDevice()) {
        shutdown(false);
        return false;
    }
    StartInput();

    bool gdiplus = GdiplusInitialize();
    if (!gdiplus || !D3D_GetDevice()) {
        shutdown(gdiplus);
        return false;
    }
    return true;
}

// What needs the device: its reset handlers, the scene host, the models' shader path, the field
// options, the menu toolkit, the cursor and the texture filters; then the window on the
// adapter's monitor, the save folders and the save bindings.
void StartDeviceServices()
{
    auto& s = shell::settings();
    D3D_AddResetHandler(D3DFont::OnDeviceReset, nullptr);
    g_font_handler_added = true;
    D3D_AddResetHandler(ScriptResetHandler, nullptr);
    shell::InstallSceneHost();
    // Models choose their shader path by the player's "ShaderEnable" setting as well as the device.
    D3D_SetMeshShaderPathQuery(IsPixelShaderEnabled);
    SyncFieldOptions();
    shell::StartMenuToolkit();
    SetCursorType(0);
    s.TextureFilterMin = std::uint32_t(GetBestTextureFilter());
    s.TextureFilterMag = 1;
    RegReadDword(L"main", L"TextureFilterMin", &s.TextureFilterMin);
    RegReadDword(L"main", L"TextureFilterMag", &s.TextureFilterMag);
    UseTextureFilters();
    tovel::shell::mipmap_enabled = std::int32_t(s.MipMap);
    PlaceOnAdapterMonitor();
    CopySaveLocations();
    InstallSaveBindings();
}

// The top-level menus' host, the camp with its pad and battle options, and the top-level list
// drawn each frame.
void InstallToplevelAndCamp()
{
    {
        toplevel_host_t host;
        host.enable_dialog_box = [](bool enter) { EnableDialogBox(enter); };
        host.restart_script = shell::RestartFirstScript;
        host.windowed = [] { return shell::state().windowed_style; };
        host.disguise_available = [] { return IsDisguiseActive() || ConfiguredDisguiseKind() != 0; };
        InstallToplevelHost(host);
    }
    tovel::camp::install_camp();
    // The key configuration offers the pad's bindings only when a pad was found.
    tovel::camp::set_pad_found(GamePadReady());
    // The camp's battle options menu changes the program's own variables.
    tovel::camp::set_battle_option_store(
        {[](tovel::camp::battle_option option) -> std::int32_t {
             const OtherSettings& other = GetOtherSettings();
             switch (option) {
             case tovel::camp::battle_option::skip: return other.battle_skip;
             case tovel::camp::battle_option::text_visible: return std::int32_t(shell::settings().BtlTextVisible);
             case tovel::camp::battle_option::exclamation: return other.battle_exclamation;
             case tovel::camp::battle_option::sort_mode: return other.battle_sort_mode;
             }
             return 0;
         },
         [](tovel::camp::battle_option option, std::int32_t value) {
             OtherSettings& other = GetOtherSettings();
             switch (option) {
             case tovel::camp::battle_option::skip: other.battle_skip = value; break;
             case tovel::camp::battle_option::text_visible: shell::settings().BtlTextVisible = std::uint32_t(value); break;
             case tovel::camp::battle_option::exclamation: other.battle_exclamation = value; break;
             case tovel::camp::battle_option::sort_mode: other.battle_sort_mode = value; break;
             }
         }});
    AddPerFrameCallback(&tovel::camp::draw_toplevel_list, nullptr, 0);
}

// The voices, the script scene, the title (its command line, the test start, the pause, the
// choice and the screen mapping), the sprites' reduction, the effect test and the script
// variables, ready for the first script.
void InstallScenesAndTitle()
{
    LoadVoiceEntries();
    InstallScriptScene();
    tovel::title::SetTitleCommandLine(GetCommandLineW());
    ApplyTestStartOption(GetCommandLineW());
    {
        tovel::title::TitleSystem title;
        title.paused = [] { return shell::state().paused != 0; };
        title.choice_open = IsChoiceOpen;
        title.screen_map = [](float& scale, float& x, float& y) {
            const auto& st = shell::state();
            scale = float(st.screen_scale);
            x = float(st.letter_box_valid ? st.letter_box.left : 0);
            y = float(st.letter_box_valid ? st.letter_box.top : 0);
            return true;
        };
        tovel::title::SetTitleSystem(title);
    }
    // Sprites of scene objects and the thrown pictures of effects load at the character reduction.
    const int charReduce = static_cast<int>(ReadScreenSettings().CharReduce);
    brasca::scene_options().CharReduce = charReduce;
    SetThrowSheetReduction(charReduce);
    brasca::InstallEffectTest();
    InitScriptVars(true, false);
}

// The first script, the message loop until the window closes, then "SafetyQuit" cleared and the
// shutdown.
void RunGameAndShutDown(HINSTANCE instance)
{
    auto& st = shell::state();
    shell::StartFirstScript();

    st.accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    StartFrameWatch();
    RunMessageLoop();
    StopFrameWatch();

    RefreshWorkStringBuffer();
    RegWriteDword(L"main", L"SafetyQuit", 0);
    shutdown(true);
}

} // namespace

int RunProgram(HINSTANCE instance)
{
    shell::state().instance = instance;
    // A second start leaves the running game alone: it touches neither the log nor the settings.
    if (FindRunningInstance())
        return 0;
    InstallEarlySeams();
    const bool has_9on12 = StartComAndDataFolders();
    if (!AnswerSafetyNotice(instance) || !MountGameArchives())
        return 0;
    const SIZE client = LogSystemAndClient();
    if (!CreateApplicationAndReadSettings(has_9on12) || !ChooseLanguage(instance))
        return 0;
    LoadCursorTable();
    if (!AskNetworkAndCheckUpdate() || !PassStartupDialog(instance) || !OpenWindowSoundAndDevice(client))
        return 0;
    StartDeviceServices();
    InstallToplevelAndCamp();
    InstallScenesAndTitle();
    RunGameAndShutDown(instance);
    return 0;
}
