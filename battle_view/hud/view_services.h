// What the view's commands reach outside the battle: script variables, the background music, the
// dungeon record's music number, the setting "BtlSkipEnable", the radar map of the floor, and a
// trace of the HUD commands for the battle simulator. The game wires them at start-up; tests put
// recorders in. An empty entry does nothing (a getter answers 0 or false).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovel::Interface {

struct view_services_t {
    // Script variables; the stored value's high word is 0.
    std::function<void(const char* name, std::uint32_t value)> set_var;
    std::function<std::int32_t(const char* name)> get_var;
    // Background music.
    std::function<void(std::int32_t number, std::int32_t mode, std::int32_t volume)> play_music;
    std::function<void()> stop_music;
    std::function<void(std::int32_t percent, double seconds)> fade_music;
    // The dungeon record's stored music number (false without a record) and its writer, which
    // marks the record changed.
    std::function<bool(std::int32_t& number)> stored_music;
    std::function<void(std::int32_t number)> store_music;
    // The setting "BtlSkipEnable" is non-zero.
    std::function<bool()> skip_enabled;
    // Marks the radar cells (column, row) of the floor.
    std::function<void(std::int32_t x, std::int32_t y)> mark_radar_cell;
    // Every HUD command as it runs, as one line "name args".
    std::function<void(const std::string& line)> trace;
};

view_services_t& view_services();
void reset_view_services();
// One line to the trace when it is set (printf format; a longer line is cut at 511 characters).
void trace_view(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tovel::Interface
