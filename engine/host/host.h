// What the engine reads of the program that hosts it: the window and game-area layout, the pause
// switches, display and texture settings, and a few operations of the shell (the cursor shape,
// the texture filter, the pad's system button, the pending settings). The engine owns the record
// and the table; the application shell fills both at start-up and keeps the record current. Until
// the shell installs its operations, each one has a quiet default (tools and tests run the engine
// without a shell). Modal-dialog notices are kept here too: the shell tells, the cores listen.
// Main thread only.
#pragma once

#include <cstdint>

#include "locale/resource_ids.h"

struct HWND__;

// Mouse cursor shapes: 0 none, 1 the normal arrow; 4 switches at once.
enum CSRTYPE : std::int32_t { CSR_NONE = 0, CSR_ARROW = 1, CSR_IMMEDIATE = 4 };

namespace tovel::host {

struct int_rect_t {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct int_size_t {
    std::int32_t width = 0, height = 0;
};

struct record_t {
    // Client-pixel rectangle the logical 1280 x 720 screen is drawn into, and the back-buffer size.
    int_rect_t game_area{0, 0, 1280, 720};
    int_size_t screen_size{1280, 720};
    HWND__* main_window = nullptr;
    // Non-zero holds every mode; the second only while the main window is inactive.
    std::int32_t pause_switch = 0;
    std::int32_t pause_inactive_switch = 0;
    // min(screen width / 1280, screen height / 720).
    double display_scale = 1.0;
    // Screen width / height.
    double screen_aspect = 16.0 / 9.0;
    // Width / height of the monitor the game started on, measured when the main window is made.
    // Wide displays widen the battle's framing looks by it.
    double display_aspect = 16.0 / 9.0;
    // Minification and magnification kinds: 0 point, 1 linear, 2 or more anisotropic.
    std::int32_t texture_filter_kind[2] = {1, 1};
    // Mip-mapping of the 3D scene's samplers ("MipMap").
    std::int32_t mipmap_enabled = 1;
    // Wheel input on ("WheelEnable"): the cores count wheel notches only while it is set.
    std::int32_t wheel_enable = 1;
};

// The one record of the run.
extern record_t record;

// The shell's operations. A null entry keeps the default named beside it.
struct functions_t {
    // Default: no main window, or it is the active window.
    bool (*main_window_active)() = nullptr;
    // Sets MINFILTER, MAGFILTER and MAXANISOTROPY of samplers 0..last_sampler. Default: nothing.
    void (*apply_texture_filter)(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler) = nullptr;
    // Polls the input devices and posts system_menu_command to the main window when the pad's
    // system button went down. Default: nothing.
    void (*poll_pad_system_button)() = nullptr;
    // Selects the mouse cursor shape; 4 applies at once, the others at the next cursor update.
    // Default: the shape is only remembered.
    void (*set_cursor_type)(std::int32_t shape) = nullptr;
    // The shape last selected. Default: the one remembered.
    std::int32_t (*current_cursor_type)() = nullptr;
    // Empties the settings the settings dialog left for the modes. Default: nothing.
    void (*clear_pending_settings)() = nullptr;
};
void install(const functions_t& functions);

// Calls through the installed table.
bool main_window_active();
void ApplyTextureFilter(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler);
void PollPadSystemButton();
void SetCursorType(std::int32_t shape);
std::int32_t current_cursor_type();
void clear_pending_settings();

// Called with true when a modal dialog opens and false when it closes.
using modal_notice_t = void (*)(bool entering, void* user);
void register_modal_notice(modal_notice_t callback, void* user);
void unregister_modal_notice(modal_notice_t callback, void* user);
// Tells every registered watcher (the shell, when a modal dialog opens or closes).
void notify_modal(bool entering);

// Settings-applied message posted after the settings dialog closes (WM_USER + 22).
constexpr unsigned settings_applied_message = 1046;
constexpr unsigned system_menu_command = IDM_SYSTEM_MENU;

// The record back to its start-up values, the defaults back in the table, no watchers (tests).
void reset();

} // namespace tovel::host
