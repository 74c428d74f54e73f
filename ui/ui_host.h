// What the menu toolkit needs of the shell: the settings it reads each frame, the screen and
// display scale, the pointer and cursor services, the clock and whether the input devices exist.
// The shell fills the record at start-up and refreshes the settings every frame; tests fill it
// with their own values and functions. Every function may be left null: the toolkit then uses
// the plain behaviour written beside it.
//
// Main thread only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace ui {

struct host_t {
    // Settings of section "main".
    std::int32_t balloon_enable = 1;   // hover balloons on
    std::int32_t balloon_time = 500;   // milliseconds before a balloon shows
    std::int32_t wheel_enable = 1;     // wheel input on
    std::int32_t cursor_auto_move = 1; // the pointer glides onto menu rows

    // The logical screen, the display scale and the visible part of the screen.
    std::int32_t screen_width = 1280, screen_height = 720;
    double render_scale = 1.0;
    std::int32_t menu_font_size = 25;
    RECT visible_screen{0, 0, 1280, 720};

    // The pointer in the main window's client pixels while that window is active; false (the
    // pointer is nowhere) otherwise. Null: the pointer is nowhere.
    bool (*pointer_position)(POINT& out) = nullptr;
    // Puts the system pointer at a client point of the main window. Null: nothing.
    void (*warp_pointer)(POINT client) = nullptr;
    // The cursor shape (0 default, 1 pointer, 2 over an active part, 4 at once). Null: nothing.
    void (*set_cursor_type)(int shape) = nullptr;
    // The shape last requested. Null: 0.
    int (*requested_cursor_type)() = nullptr;
    // The glide target of the drawn pointer (-1, -1 = none); the glide's progress restarts.
    void (*set_glide_target)(int x, int y) = nullptr;
    // Whether the drawn pointer is still gliding to its target. Null: never.
    bool (*glide_pending)() = nullptr;
    // Seconds of the program clock. Null: GetClockSeconds.
    double (*clock)() = nullptr;
    // Whether the input device object exists / a pad is selected. Null: asks the input layer.
    bool (*input_present)() = nullptr;
    bool (*pad_present)() = nullptr;
};

host_t& host();
// Back to the values above (tests, shutdown).
void reset_host();

// The helpers the toolkit calls; each falls back as described in host_t.
bool pointer_position(POINT& out);
void set_cursor_type(int shape);
int requested_cursor_type();
void set_glide_target(int x, int y);
bool glide_pending();
double now_seconds();
bool input_present();
bool pad_present();

} // namespace ui
