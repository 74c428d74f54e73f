// How often an order builder met the same kind of request within one action: a counter per key
// that starts over whenever the battle rules move on to another action (the order serial), and the
// run of requests whose keys share their first byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tovel::battle::logic {

struct action_repeat_history_t {
    bool serial_known = false;
    uint64_t serial = 0;           // the order serial the entries belong to
    int32_t counter = 0;           // every call counts, across actions
    std::map<std::string, int32_t> entries;  // key -> the counter when it was last met
    uint8_t last_first_byte = 0;   // first byte of the last key (0 for an empty key)
    int32_t run_length = 0;        // how many keys in a row began with it
};

// Counts one request under `key` and answers the count stored for it.
int32_t record_action_repeat(action_repeat_history_t& history, const std::string& key);

} // namespace tovel::battle::logic
