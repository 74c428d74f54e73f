// Stand-in for the shell's published state until the application shell is built: plain start-up
// values, and the operations reduced to what the engine needs to run.
#include "app/shell_state.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <windows.h>

#include "input_audio/input/input_state.h"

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

// The sampler filters belong to the device, which the shell reaches through the graphics layer;
// until that link exists the user's filter choice is not applied.
void ApplyTextureFilter(std::int32_t, std::int32_t, std::int32_t) {}

void PollPadSystemButton()
{
    auto& di = input::di_application();
    di.Poll(7);
    if (di.pad_went_down(9) && main_window)
        PostMessageW(main_window, WM_COMMAND, system_menu_command, 0);
}

namespace {
std::int32_t cursor_type = 1;
}
void SetCursorType(std::int32_t shape) { cursor_type = shape; }
std::int32_t current_cursor_type() { return cursor_type; }

void register_modal_notice(modal_notice_t callback, void* user) { modal_list().emplace_back(callback, user); }

void unregister_modal_notice(modal_notice_t callback, void* user)
{
    auto& list = modal_list();
    auto it = std::find(list.begin(), list.end(), std::make_pair(callback, user));
    if (it != list.end())
        list.erase(it);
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
    cursor_type = 1;
}

} // namespace tovel::shell
