/*
 * Turns text into log lines by two routes: sub-orders appended to a given action, and stand-alone
 * orders handed back to the caller, who owns them and has to queue them. The constructors read the
 * order serial themselves, so a line is numbered when it is built, not when it is queued. The
 * stand-alone constructors differ in the units they record and in the wait flag, and the makers
 * pick between them or override that flag.
 */
#include "battle/act/log_orders.h"

#include <utility>

#include "battle/logic/rules_state.h"

namespace tovel::battle::act {

show_log_t<0>::show_log_t(int32_t kind, shared_wstring text, std::weak_ptr<void> source)
    : timing_suborder_t<0>(kind), serial(logic::order_serial()), text(std::move(text)), source(std::move(source))
{
}

log_t::log_t(const shared_wstring& text) : serial(logic::order_serial()), text(text)
{
    wait = false;
}

log_t::log_t(unit_id_t unit, const shared_wstring& text, double delay)
    : toppable_t(unit), serial(logic::order_serial()), text(text), delay(delay)
{
    wait = true;
}

log_t::log_t(std::vector<unit_id_t>& subjects, const shared_wstring& text, double delay)
    : serial(logic::order_serial()), text(text), delay(delay)
{
    more_units = std::move(subjects);
    // A moved-from vector is only promised to be valid, so this clear is what guarantees the
    // caller an empty list.
    subjects.clear();
    wait = false;
}

void push_show_log_by_timing(action_t& action, int32_t default_timing, const shared_wstring& text, int32_t timing)
{
    if (timing == 0)
        timing = default_timing;
    // Shifts -4 .. 5 onto 0 .. 9; timing 0 with default -2 gives k = 2, a show_log_t<2>. The sum
    // is 64-bit so that a timing near INT32_MAX cannot overflow.
    const int64_t k = int64_t(timing) + 4;
    auto push = [&](auto line) { action.suborders.push_back(std::move(line)); };
    switch (k) {
    case 0: push(std::make_unique<show_log_t<0>>(0, text, std::weak_ptr<void>())); break;
    case 1: push(std::make_unique<show_log_t<1>>(text, std::weak_ptr<void>())); break;
    case 2: push(std::make_unique<show_log_t<2>>(text, std::weak_ptr<void>())); break;
    case 3: push(std::make_unique<show_log_t<3>>(text, std::weak_ptr<void>())); break;
    case 5: push(std::make_unique<show_log_t<5>>(text, std::weak_ptr<void>())); break;
    case 6: push(std::make_unique<show_log_t<6>>(text, std::weak_ptr<void>())); break;
    case 7: push(std::make_unique<show_log_t<7>>(text, std::weak_ptr<void>())); break;
    case 8: push_show_log_copy<8>(action, text); break;
    case 9: break;
    default: push_show_log_copy<4>(action, text); break;
    }
}

std::unique_ptr<log_t> make_act_log_order(const shared_wstring& text)
{
    return std::make_unique<log_t>(text);
}

std::unique_ptr<log_t> make_unit_act_log_order(unit_id_t unit, const shared_wstring& text)
{
    auto order = std::make_unique<log_t>(unit, text, 0.0);
    // The unit constructor has just turned wait on; this maker keeps the unit but not the wait.
    order->wait = false;
    return order;
}

std::shared_ptr<log_t> make_unit_log_order_delayed(unit_id_t unit, unit_id_t other, const shared_wstring& text,
                                                   double delay)
{
    if (other) {
        // The pair constructor empties the vector it is given, so it needs a named local one.
        std::vector<unit_id_t> subjects{unit, other};
        return std::make_shared<log_t>(subjects, text, delay);
    }
    return std::make_shared<log_t>(unit, text, delay);
}

std::shared_ptr<log_t> make_unit_log_order(unit_id_t unit, unit_id_t other, const shared_wstring& text)
{
    return make_unit_log_order_delayed(unit, other, text, 0.0);
}

} // namespace tovel::battle::act
