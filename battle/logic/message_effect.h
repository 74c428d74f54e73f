// The message effect (kind 69): one battle text per action, written in its before-compute hook
// in the log kind its record asks for. The text may name items chosen in a menu just before: the
// menus remember those names in a short-lived program-wide list keyed by who uses what, and the
// message of the matching action takes them out of the list into its text (each into its tag,
// oldest first). Names nobody used are dropped once they are 30 seconds old.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "battle/logic/effect.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {
struct item_t;
}

namespace tovel::battle::logic {

struct remembered_name_t {
    double time = 0.0;
    int32_t user_key = 0; // a unit id (class 0) or a unit serial (class 32)
    int32_t use_key = 0;  // an item id (classes 2 to 8, 0x21) or a skill id (classes 16, 0x22)
    int32_t tag = 2;
    std::wstring colour = L"[ffff40]";
    tovel::shared_wstring name;
};

// The list, oldest first.
std::multimap<double, remembered_name_t>& remembered_names();
// Remembers the display name of a chosen item (nothing for an item without a record).
void remember_item_name(int32_t user_key, int32_t use_key, const data::item_t& entry);
// Puts an element into the list under the given time, after any of the same time; the list takes
// over its text.
void notice_queue_insert(double time, remembered_name_t element);
// The clock the list reads (seconds); null restores the program clock.
void set_message_clock(std::function<double()> clock);

class message_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};

} // namespace tovel::battle::logic
