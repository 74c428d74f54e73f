// The four battle options the camp's options menu toggles: where their values live, how a change
// reaches the registry, and who hears that a setting changed. The program installs its own
// variables at start-up; until then (tools, tests) the values live here, starting at their
// defaults. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tovel::camp {

enum class battle_option : std::int32_t { skip = 0, text_visible = 1, exclamation = 2, sort_mode = 3 };

struct battle_option_info_t {
    const wchar_t* registry_name;
    std::int32_t default_value;
};
// "BtlSkipEnable" 0, "BtlTextVisible" 1, "BtlExclamation" 1, "BtlSortMode" 2.
const battle_option_info_t& battle_option_info(battle_option option);

struct battle_option_store_t {
    std::function<std::int32_t(battle_option)> get;
    std::function<void(battle_option, std::int32_t)> set;
};
// A store with an empty member gives the built-in store back (its values at the defaults).
void set_battle_option_store(battle_option_store_t store);
std::int32_t battle_option_value(battle_option option);
// Stores the value, then writes it to the registry (section "main", a DWORD) unless it equals the
// default and no value is stored yet. A failed write keeps the value for the run.
void change_battle_option(battle_option option, std::int32_t value);

// Settings-changed notification: each callback is called while its token lives.
std::shared_ptr<void> subscribe_settings_changed(std::function<void()> callback);
void notify_settings_changed();

} // namespace tovel::camp
