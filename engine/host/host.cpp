// The host record, the shell's operations and the modal-notice watchers.
#include "engine/host/host.h"
#include "input_audio/input/frame_input.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <windows.h>

namespace tovel::host {

record_t record;

namespace {

functions_t& table()
{
    static functions_t functions;
    return functions;
}

std::int32_t& remembered_cursor()
{
    static std::int32_t shape = CSR_NONE;
    return shape;
}

std::vector<std::pair<modal_notice_t, void*>>& modal_list()
{
    static std::vector<std::pair<modal_notice_t, void*>> list;
    return list;
}

} // namespace

void install(const functions_t& functions) { table() = functions; }

bool main_window_active()
{
    if (table().main_window_active)
        return table().main_window_active();
    // Without a main window (tools, tests) the program counts as active.
    return !record.main_window || tovel::input::ActiveWindow() == record.main_window;
}

void ApplyTextureFilter(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler)
{
    if (table().apply_texture_filter)
        table().apply_texture_filter(min_kind, mag_kind, last_sampler);
}

void PollPadSystemButton()
{
    if (table().poll_pad_system_button)
        table().poll_pad_system_button();
}

void SetCursorType(std::int32_t shape)
{
    remembered_cursor() = shape;
    if (table().set_cursor_type)
        table().set_cursor_type(shape);
}

std::int32_t current_cursor_type()
{
    return table().current_cursor_type ? table().current_cursor_type() : remembered_cursor();
}

void clear_pending_settings()
{
    if (table().clear_pending_settings)
        table().clear_pending_settings();
}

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

void reset()
{
    record = record_t{};
    table() = functions_t{};
    remembered_cursor() = CSR_NONE;
    modal_list().clear();
}

} // namespace tovel::host
