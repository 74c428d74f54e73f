// The battle options' store, registry writes and settings-changed callbacks.
#include "camp/core/battle_options.h"

#include <array>
#include <utility>
#include <vector>

#include "foundation/settings/registry_settings.h"

namespace tovel::camp {

namespace {

// The rows are indexed by the enumerator's value, so they must stay in the order skip,
// text_visible, exclamation, sort_mode.
constexpr std::array<battle_option_info_t, 4> kOptions{{
    {L"BtlSkipEnable", 0},
    {L"BtlTextVisible", 1},
    {L"BtlExclamation", 1},
    {L"BtlSortMode", 2},
}};

std::size_t index_of(battle_option option)
{
    // A negative value turns into a huge unsigned one, so the single upper bound catches both
    // ends: -1 and 4 both fall back to row 0.
    const auto i = std::size_t(option);
    return i < kOptions.size() ? i : 0;
}

std::array<std::int32_t, 4>& builtin_values()
{
    static std::array<std::int32_t, 4> values{kOptions[0].default_value, kOptions[1].default_value,
                                              kOptions[2].default_value, kOptions[3].default_value};
    return values;
}

battle_option_store_t& store()
{
    static battle_option_store_t installed;
    return installed;
}

// The subscriber owns the token and the list only watches it, so dropping the token is how a
// callback is unsubscribed.
struct subscription_t {
    std::weak_ptr<void> token;
    std::function<void()> callback;
};

std::vector<subscription_t>& subscriptions()
{
    static std::vector<subscription_t> list;
    return list;
}

} // namespace

const battle_option_info_t& battle_option_info(battle_option option) { return kOptions[index_of(option)]; }

void set_battle_option_store(battle_option_store_t installed)
{
    // Both members are needed, since a store with only one would read from one place and write to
    // another. Going back to the built-in values also resets them, so nothing from an earlier run
    // of changes shows through.
    if (!installed.get || !installed.set) {
        store() = {};
        builtin_values() = {kOptions[0].default_value, kOptions[1].default_value, kOptions[2].default_value,
                            kOptions[3].default_value};
        return;
    }
    store() = std::move(installed);
}

std::int32_t battle_option_value(battle_option option)
{
    if (store().get)
        return store().get(option);
    return builtin_values()[index_of(option)];
}

void change_battle_option(battle_option option, std::int32_t value)
{
    if (store().set)
        store().set(option, value);
    else
        builtin_values()[index_of(option)] = value;
    const battle_option_info_t& info = battle_option_info(option);
    RegWriteDwordIfChanged(L"main", info.registry_name, std::uint32_t(value), std::uint32_t(info.default_value));
}

std::shared_ptr<void> subscribe_settings_changed(std::function<void()> callback)
{
    // The number inside is never read; only the token's lifetime counts. A caller that ignores the
    // returned pointer has unsubscribed at once.
    auto token = std::make_shared<int>(0);
    subscriptions().push_back({token, std::move(callback)});
    return token;
}

void notify_settings_changed()
{
    auto& list = subscriptions();
    std::erase_if(list, [](const subscription_t& s) { return s.token.expired(); });
    // A callback may subscribe or unsubscribe: walk a copy.
    const std::vector<subscription_t> now = list;
    // The token is tested again because an earlier callback in this walk may have dropped it. A
    // subscription added during the walk is first called at the next notification.
    for (const auto& s : now)
        if (!s.token.expired() && s.callback)
            s.callback();
}

} // namespace tovel::camp
