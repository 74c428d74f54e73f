// What the application shell publishes to the rest of the program. The values live in the
// engine's host record (engine/host/host.h), which the shell fills; the names below are the
// shell's own handles on it. install_host_functions hands the engine the shell's operations at
// start-up. Main thread only.
#pragma once

#include <cstdint>

#include "engine/host/host.h"
#include "graphics/field/field_switches.h"

namespace tovel::shell {

using host::int_rect_t;
using host::int_size_t;

inline int_rect_t& game_area = host::record.game_area;
inline int_size_t& screen_size = host::record.screen_size;
inline HWND__*& main_window = host::record.main_window;
inline std::int32_t& pause_switch = host::record.pause_switch;
inline std::int32_t& pause_inactive_switch = host::record.pause_inactive_switch;
inline double& display_scale = host::record.display_scale;
inline double& screen_aspect = host::record.screen_aspect;
inline std::int32_t (&texture_filter_kind)[2] = host::record.texture_filter_kind;
inline std::int32_t& shader_use_switch = ::shaders_allowed;
inline std::int32_t& mipmap_enabled = host::record.mipmap_enabled;

using host::main_window_active;
using host::notify_modal;
using host::register_modal_notice;
using host::unregister_modal_notice;
using host::modal_notice_t;
using host::settings_applied_message;
using host::system_menu_command;

// Sets MINFILTER, MAGFILTER and MAXANISOTROPY of samplers 0..last_sampler from the kinds.
void ApplyTextureFilter(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler);
// Polls the input devices and posts WM_COMMAND IDM_SYSTEM_MENU ("System &Menu") to the main window when
// the pad's system button went down.
void PollPadSystemButton();
// Selects the mouse cursor shape; 4 applies at once, the others at the next cursor update.
void SetCursorType(std::int32_t shape);
// The shape last passed to SetCursorType.
std::int32_t current_cursor_type();
// Settings the settings dialog left for the modes to pick up; emptied by a core on 1046.
void clear_pending_settings();

// Hands the engine the operations above (start-up).
void install_host_functions();

// Puts every value above back to its start-up state and installs the operations again (tests).
void reset_shell_state();

} // namespace tovel::shell
