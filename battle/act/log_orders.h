// Battle log orders: a line of the log is either a sub-order of an action, shown at a moment of
// its presentation (show_log_t<N>), or a stand-alone order in the list (log_t). Every line carries
// the order serial of the step that made it. The pushers append to an action's sub-orders; the
// makers build stand-alone lines for one unit or a pair.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"

namespace tovel::battle::act {

// Appends a show_log_t<N>, taking the caller's text over (the handle is left empty).
template <int N>
show_log_t<N>& push_show_log(action_t& action, shared_wstring& text)
{
    static_assert(N == 0 || (N >= 3 && N <= 8), "log kinds 1 and 2 have no pusher");
    std::unique_ptr<show_log_t<N>> line;
    if constexpr (N == 0)
        line = std::make_unique<show_log_t<0>>(0, std::move(text), std::weak_ptr<void>());
    else
        line = std::make_unique<show_log_t<N>>(std::move(text), std::weak_ptr<void>());
    show_log_t<N>& ref = *line;
    action.suborders.push_back(std::move(line));
    return ref;
}

// Appends a show_log_t<N> sharing the caller's text.
template <int N>
show_log_t<N>& push_show_log_copy(action_t& action, const shared_wstring& text)
{
    static_assert(N == 3 || N == 4 || N == 8, "shared log lines come in kinds 3, 4 and 8");
    auto line = std::make_unique<show_log_t<N>>(text, std::weak_ptr<void>());
    show_log_t<N>& ref = *line;
    action.suborders.push_back(std::move(line));
    return ref;
}

// The rules' log timing (-4 .. 4, 0 the ordinary moment, 5 no line) as a log line of the action;
// timing 0 takes the default. Anything outside -4 .. 5 shows at the ordinary moment.
void push_show_log_by_timing(action_t& action, int32_t default_timing, const shared_wstring& text, int32_t timing);

std::unique_ptr<log_t> make_act_log_order(const shared_wstring& text);
std::unique_ptr<log_t> make_unit_act_log_order(unit_id_t unit, const shared_wstring& text);
// With another unit (non-zero) the line waits for both; without, for the unit alone.
std::shared_ptr<log_t> make_unit_log_order(unit_id_t unit, unit_id_t other, const shared_wstring& text);
std::shared_ptr<log_t> make_unit_log_order_delayed(unit_id_t unit, unit_id_t other, const shared_wstring& text,
                                                   double delay);

} // namespace tovel::battle::act
