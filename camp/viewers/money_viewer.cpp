// The money viewers: amounts by currency, the change count and the previews.
#include "camp/viewers/money_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camp/core/facility.h"
#include "camp/core/system.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "script/script_engine.h"

namespace tovel::camp {

namespace {
// Shows stored amounts that count smoothly towards their new value, with a pending change beside
// them. A set_amount() writes the game state first and then calls refresh(), which starts a count
// that advance() moves on and shown_amount() reads. Derived classes decide where the amount lives:
// saved values, a script variable or items in the bag. Previews and race marks are held weakly, so
// they vanish when their holders let go and change no stored amount.
const char* const kotodama_var = "TMP_KOTODAMA";

// Held values shown while their holders live: the newest live one counts.
std::shared_ptr<std::int32_t> hold_value(std::vector<std::weak_ptr<std::int32_t>>& held, std::int32_t value)
{
    auto holder = std::make_shared<std::int32_t>(value);
    std::erase_if(held, [](const std::weak_ptr<std::int32_t>& p) { return p.expired(); });
    held.push_back(holder);
    return holder;
}

// Values are not summed: with 100 and then -50 held, the result is -50. No live holder gives 0,
// the same as a held 0.
std::int32_t newest_value(const std::vector<std::weak_ptr<std::int32_t>>& held)
{
    for (auto i = held.size(); i-- > 0;)
        if (auto live = held[i].lock())
            return *live;
    return 0;
}
} // namespace

std::int32_t currency_item_count()
{
    // Summed in 64 bits and capped at INT32_MAX, so many stacks cannot overflow the result.
    std::int64_t total = 0;
    for (const auto& e : data::bag().get().entries)
        if (e.id == currency_item_id)
            total += e.stack_count();
    return std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
}

money_viewer_t::money_viewer_t(system_t& system, std::int32_t mode)
    : base_viewer_t(system, widget::rect_t{status_panel_left, 60.0f, 1240.0f, 110.0f}, 0x7FFF8012), mode_(mode)
{
}

money_viewer_t::~money_viewer_t() = default;

std::shared_ptr<void> money_viewer_t::preview(std::int32_t delta) { return hold_value(previews_, delta); }

std::int32_t money_viewer_t::pending() const { return newest_value(previews_); }

void money_viewer_t::refresh()
{
    // Has to be read before to_ changes, since a finished count reports to_. Refreshing in
    // mid-count goes on from the number on screen: at 150 on the way from 100 to 200, a new amount
    // of 50 counts down from 150.
    from_ = shown_amount();
    to_ = amount();
    // With nothing to count, the time is set straight to its end.
    elapsed_ = from_ == to_ ? count_seconds : 0.0;
}

std::int32_t money_viewer_t::shown_amount() const
{
    if (elapsed_ >= count_seconds)
        return std::int32_t(to_);
    const double t = elapsed_ / count_seconds;
    // Linear between the two ends: halfway from 100 to 200 shows 150.
    return std::int32_t(std::lround(from_ + (to_ - from_) * t));
}

bool money_viewer_t::advance(advancer::state_t& record)
{
    if (elapsed_ < count_seconds)
        elapsed_ = std::min(count_seconds, elapsed_ + std::max(0.0, record.advance_time));
    return true;
}

namespace {
// An amount with its pending change: red for a cost, blue for a gain, yellow without one.
viewer_line_t amount_line(const std::wstring& label, std::int32_t amount, std::int32_t change)
{
    wchar_t line[128];
    if (change != 0)
        std::swprintf(line, 128, L"%ls %d (%+d)", label.c_str(), amount, change);
    else
        std::swprintf(line, 128, L"%ls %d", label.c_str(), amount);
    return {line, change < 0 ? 0xFFFF796Au : change > 0 ? 0xFF6AB5FFu : 0xFFFFFF00u};
}
} // namespace

std::vector<viewer_line_t> money_viewer_t::lines() const { return {amount_line(label(), shown_amount(), pending())}; }

dynamic_money_viewer_t::dynamic_money_viewer_t(system_t& system, std::int32_t mode) : money_viewer_t(system, mode)
{
    // Set here and not in the base constructor, where a virtual call would not reach this class's
    // amount(). Equal ends mean that opening the viewer shows the amount without a count.
    to_ = from_ = amount();
}

std::int32_t dynamic_money_viewer_t::amount() const
{
    switch (mode_) {
    case 1: return currency_item_count();
    case 2: return std::max(0, Script::GetVar(kotodama_var));
    default: return std::max(0, data::signed_value_at(data::money));
    }
}

void dynamic_money_viewer_t::set_amount(std::int32_t value)
{
    value = std::max(0, value);
    switch (mode_) {
    case 1: {
        // Only ever removes currency items, newest entry first.
        auto& bag = data::bag().edit();
        std::int32_t count = currency_item_count();
        // Going backwards keeps the indexes still to visit valid when an entry is removed. For
        // stacks of 2 and 4 and a value of 1, the last stack goes entirely and the first loses
        // one. A value at or above the count removes nothing.
        for (auto i = bag.entries.size(); i-- > 0 && count > value;) {
            data::item_t* e = &bag.entries[i];
            if (e->id != currency_item_id)
                continue;
            while (count > value) {
                // False: the entry went with its last unit (later entries moved up).
                const bool still = bag.remove_one(e, false);
                --count;
                if (!still)
                    break;
            }
        }
        break;
    }
    case 2: Script::SetVar(kotodama_var, value); break;
    default: data::set_signed_value(data::money, value); break;
    }
    // Comes after the write, because refresh() reads amount() as its new goal.
    refresh();
}

std::wstring dynamic_money_viewer_t::label() const
{
    if (mode_ == 1) {
        const auto& name = data::battle_text_wide(data::get_battle_text(1, std::uint32_t(currency_item_id)));
        // The item's own name is preferred; the fixed word serves when that text is empty.
        if (!name.view().empty())
            return std::wstring(name.view());
        return L"Tokens";
    }
    return mode_ == 2 ? L"Kotodama" : L"Money";
}

youkon_pool_viewer_t::youkon_pool_viewer_t(system_t& system) : money_viewer_t(system, 0) { to_ = from_ = amount(); }

std::int32_t youkon_pool_viewer_t::amount() const { return std::max(0, data::signed_value_at(data::youkon_pool)); }

void youkon_pool_viewer_t::set_amount(std::int32_t value)
{
    data::set_signed_value(data::youkon_pool, std::max(0, value));
    refresh();
}

std::wstring youkon_pool_viewer_t::label() const { return L"Youkon"; }

dynamic_youkon_viewer_t::dynamic_youkon_viewer_t(system_t& system) : money_viewer_t(system, 0)
{
    // Two lines: the frame reaches down to just above the status viewer.
    place.bottom = 130.0f;
    to_ = from_ = amount();
}

// The counted amount here is the money; the pool is read separately in lines().
std::int32_t dynamic_youkon_viewer_t::amount() const { return std::max(0, data::signed_value_at(data::money)); }

void dynamic_youkon_viewer_t::set_amount(std::int32_t value)
{
    data::set_signed_value(data::money, std::max(0, value));
    refresh();
}

std::vector<viewer_line_t> dynamic_youkon_viewer_t::lines() const
{
    std::vector<viewer_line_t> out = money_viewer_t::lines();
    // The pool figure is read directly at each call, so it jumps to a new value while the money
    // line counts. Its pending gain comes from pool_previews_, apart from the money previews.
    out.push_back(amount_line(L"Youkon", std::max(0, data::signed_value_at(data::youkon_pool)), newest_value(pool_previews_)));
    return out;
}

std::shared_ptr<void> dynamic_youkon_viewer_t::pool_preview(std::int32_t gain) { return hold_value(pool_previews_, gain); }

std::shared_ptr<void> dynamic_youkon_viewer_t::mark_race(std::int32_t race) { return hold_value(races_, race); }

// Gives 0 when no mark is held, so a mark of race 0 cannot be told from none.
std::int32_t dynamic_youkon_viewer_t::marked_race() const { return newest_value(races_); }

} // namespace tovel::camp
