/*
 * Numbers requests by key within one action; a new order serial empties the entries, while the
 * counter and the run of first bytes carry on.
 */
#include "battle/logic/action_repeat.h"

#include "battle/logic/rules_state.h"

namespace tovel::battle::logic {

int32_t record_action_repeat(action_repeat_history_t& history, const std::string& key)
{
    const uint64_t serial = order_serial();
    if (!history.serial_known || history.serial != serial) {
        history.entries.clear();
        history.serial = serial;
        history.serial_known = true;
    }
    ++history.counter;
    history.entries[key] = history.counter;
    const uint8_t first = key.empty() ? 0 : uint8_t(key.front());
    // Keys ab, ac, b give runs of 1, 2, 1.
    if (history.run_length > 0 && first == history.last_first_byte) {
        ++history.run_length;
    } else {
        history.last_first_byte = first;
        history.run_length = 1;
    }
    return history.counter;
}

} // namespace tovel::battle::logic
