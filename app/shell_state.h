// What the application shell publishes to the rest of the program: the window and game-area
// layout, the pause switches, display and texture settings, the cursor shape, the pad's system
// button and the modal-dialog notification. Set by the shell on the main thread; read by the
// engine's cores, guards and drawers.
#pragma once

#include <cstdint>

struct HWND__;

// Mouse cursor shapes: 0 none, 1 the normal arrow; 4 switches at once.
enum CSRTYPE : std::int32_t { CSR_NONE = 0, CSR_ARROW = 1, CSR_IMMEDIATE = 4 };

namespace tovel::shell {

struct int_rect_t {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct int_size_t {
    std::int32_t width = 0, height = 0;
};

// Client-pixel rectangle the logical 1280 x 720 screen is drawn into, and the back-buffer size.
extern int_rect_t game_area;
extern int_size_t screen_size;
extern HWND__* main_window;
// Non-zero holds every mode; the second only while the main window is inactive.
extern std::int32_t pause_switch;
extern std::int32_t pause_inactive_switch;
// min(screen width / 1280, screen height / 720).
extern double display_scale;
// Screen width / height.
extern double screen_aspect;
// Minification and magnification kinds: 0 point, 1 linear, 2 or more anisotropic.
extern std::int32_t texture_filter_kind[2];
// 0 while fixed-function drawing must not take a shader path.
extern std::int32_t shader_use_switch;
extern std::int32_t mipmap_enabled;

// Whether the active window is the main window.
bool main_window_active();
// Sets MINFILTER, MAGFILTER and MAXANISOTROPY of samplers 0..last_sampler from the kinds.
void ApplyTextureFilter(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler);
// Polls the input devices and posts WM_COMMAND 41020 ("System &Menu") to the main window when
// the pad's system button went down.
void PollPadSystemButton();
// Selects the mouse cursor shape; 4 applies at once, the others at the next cursor update.
void SetCursorType(std::int32_t shape);
// The shape last passed to SetCursorType.
std::int32_t current_cursor_type();

// Called with true when a modal dialog opens and false when it closes.
using modal_notice_t = void (*)(bool entering, void* user);
void register_modal_notice(modal_notice_t callback, void* user);
void unregister_modal_notice(modal_notice_t callback, void* user);
// Tells every registered watcher (the shell, when a modal dialog opens or closes).
void notify_modal(bool entering);
// Settings the settings dialog left for the modes to pick up; emptied by a core on 1046.
void clear_pending_settings();

// Settings-applied message posted after the settings dialog closes (WM_USER + 22).
constexpr unsigned settings_applied_message = 1046;
constexpr unsigned system_menu_command = 41020;

// Puts every value above back to its start-up state (tests).
void reset_shell_state();

} // namespace tovel::shell
