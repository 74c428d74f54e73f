// The program-wide state of the application shell: the main window, the pause and activation
// switches the frame step reads, the letter box the picture is drawn into, the settings of
// section "main" read at start-up, and the seams through which the shell reaches the outside
// world (opening documents and mail links, playing sounds). Main thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace shell {

// Program messages of the main window.
constexpr UINT kMsgQuit = WM_USER + 10;
constexpr UINT kMsgTrayNotify = WM_USER + 11;
constexpr UINT kMsgWait = WM_USER + 12;  // wParam milliseconds, at most kMaxWaitMs
constexpr DWORD kMaxWaitMs = 5000;
constexpr UINT kMsgDpiRefresh = WM_USER + 16;
constexpr UINT kMsgMessageBox = WM_USER + 17;
constexpr UINT kMsgActivation = WM_USER + 18;
constexpr UINT kMsgModeError = WM_USER + 19;
constexpr UINT kMsgReacquire = WM_USER + 20;
constexpr UINT kMsgCloseIme = WM_USER + 21;
constexpr UINT kMsgSettingsChanged = WM_USER + 22;
constexpr UINT kMsgTextInput = WM_USER + 23;
constexpr UINT kMsgPageDpi = WM_USER + 25;
constexpr UINT kMsgCreated = WM_USER + 26;

struct ShellState {
    HINSTANCE instance = nullptr;
    HWND main_window = nullptr;
    HMENU window_menu = nullptr;
    HMENU fullscreen_popup = nullptr;
    HACCEL accelerators = nullptr;

    // Frame step switches.
    int paused = 0;
    int window_active = 1;
    int dialog_box_mode = 0;
    int dialog_nesting = 0;
    int single_step = 0;
    int skip_draw = 0;
    int second_step = 0;
    int display_mode_retry = 0;
    bool loop_running = false;

    // Window procedure.
    bool exit_requested = false;
    bool window_destroyed = false;
    bool shutting_down = false;
    int click_activation = 0;
    bool system_menu_allowed = true;
    bool windowed_style = true;

    // Letter box and sizes.
    int client_width = 1280, client_height = 720;
    RECT letter_box{0, 0, 1280, 720};
    bool letter_box_valid = false;
    double screen_scale = 1.0;
    double letter_box_aspect = 16.0 / 9.0;
    RECT fullscreen_window_rect{};
    // The DPI the windowed frame was last sized for (0 before the window is made).
    unsigned window_dpi = 0;
    // Pixels of the message font: 25 at the logical screen size, scaled with the client size.
    int message_font_size = 25;
};

ShellState& state();
// Back to the start-up values (tests).
void reset_state();

// The settings of section "main" the shell keeps for the run.
struct MainSettings {
    std::uint32_t PauseInactive = 0;
    std::uint32_t MipMap = 1;
    std::uint32_t DwmComposition = 1;
    std::uint32_t CursorAutoMove = 1;
    std::uint32_t CursorSpeed = 4;
    std::uint32_t CursorImage = 2;
    std::uint32_t WindowDisguiseType = 2;
    std::uint32_t FullScreenDisguiseType = 2;
    std::uint32_t CaptureFormat = 3;
    std::uint32_t BtlTextVisible = 1;
    std::uint32_t MovieSkip = 0;
    std::uint32_t EvrMode2 = 0;
    std::uint32_t BalloonEnable = 1;
    std::uint32_t BalloonTime = 500;
    std::uint32_t MasterVolume = 100, SoundVolume = 95, MusicVolume = 35, VoiceVolume = 100, BackVolume = 100;
    std::int32_t WndColorHSV[4] = {0, 0, 255, 153};
    std::uint32_t WndColor = 0x99FFFFFF;
    std::uint32_t ConnectNetwork = 0;
    std::uint32_t AutoUpdate = 0;
    std::uint32_t TextureFilterMin = 1;
    std::uint32_t TextureFilterMag = 1;
};
MainSettings& settings();

// Outside world seams: tests replace them so that nothing outside is launched.
using ShellOpenFn = bool (*)(HWND owner, const wchar_t* target, int show);
using PlaySoundFn = void (*)(const char* name);
// Opens a document, folder or link with the shell; true when the shell accepted it.
bool shell_open(HWND owner, const wchar_t* target, int show);
void set_shell_open(ShellOpenFn fn);
// Plays one of the shell's sounds ("se001"...).
void play_shell_sound(const char* name);
void set_play_shell_sound(PlaySoundFn fn);

// Section "main" helpers.
void write_main_dword(const wchar_t* name, std::uint32_t value);

} // namespace shell
