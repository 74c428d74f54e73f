// The shell's published state and the operations behind it.
#include "app/shell_state.h"

#include "app/cursor.h"
#include "app/frame_step.h"
#include "app/graphics_switches.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <windows.h>


namespace tovel::shell {

int_rect_t game_area{0, 0, 1280, 720};
int_size_t screen_size{1280, 720};
HWND__* main_window = nullptr;
std::int32_t pause_switch = 0;
std::int32_t pause_inactive_switch = 0;
double display_scale = 1.0;
double screen_aspect = 16.0 / 9.0;
std::int32_t texture_filter_kind[2] = {1, 1};
std::int32_t shader_use_switch = 1;
std::int32_t mipmap_enabled = 1;

namespace {
std::vector<std::pair<modal_notice_t, void*>>& modal_list()
{
    static std::vector<std::pair<modal_notice_t, void*>> list;
    return list;
}

} // namespace

// Without a main window (tools, tests) the program counts as active; asking the window manager
// then would only bring up a desktop for nothing.
bool main_window_active() { return !main_window || GetActiveWindow() == main_window; }

void ApplyTextureFilter(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler)
{
    ::ApplyTextureFilter(min_kind, mag_kind, last_sampler);
}

void PollPadSystemButton() { ::PollPadSystemButton(); }

void SetCursorType(std::int32_t shape) { ::SetCursorType(shape); }
std::int32_t current_cursor_type() { return RequestedCursorType(); }

void register_modal_notice(modal_notice_t callback, void* user) { modal_list().emplace_back(callback, user); }

void unregister_modal_notice(modal_notice_t callback, void* user)
{
    auto& list = modal_list();
    auto it = std::find(list.begin(), list.end(), std::make_pair(callback, user));
    if (it != list.end())
        list.erase(it);
}

void notify_modal(bool entering)
{
    // A copy: a watcher may unregister itself while it is told.
    auto list = modal_list();
    for (const auto& [callback, user] : list)
        callback(entering, user);
}

void clear_pending_settings() {}

void reset_shell_state()
{
    game_area = {0, 0, 1280, 720};
    screen_size = {1280, 720};
    main_window = nullptr;
    pause_switch = pause_inactive_switch = 0;
    display_scale = 1.0;
    screen_aspect = 16.0 / 9.0;
    texture_filter_kind[0] = texture_filter_kind[1] = 1;
    shader_use_switch = 1;
    mipmap_enabled = 1;
    modal_list().clear();
}

} // namespace tovel::shell
