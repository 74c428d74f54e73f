// Identifying items by id: the floor's items whose id a test accepts become identified and show
// their new names in footers, and so do the items enemies carry. The action pipeline uses it for
// the ids an action appraised (an item used or thrown, appraisal effects).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "battle/logic/rules_forward.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {
struct item_t;
}
namespace tovel::info {
struct unitinf_t;
}
namespace tovel::battle::unit {
class litem_t;
}

namespace tovel::battle::logic {

using item_id_test_t = std::function<bool(int32_t item_id)>;

// Whether an item still waits for identification: no id, marked unidentified, or unmarked with
// no record or a record not known by default.
bool item_unidentified(const data::item_t& item);
// Every unidentified floor item whose id the test accepts is marked identified (id 0 is offered
// but keeps its state) and gets a footer sub-order with its new name; then every accepted item
// the enemies carry is marked identified.
void identify_floor_items(system_t& battle, act::action_t& order, const item_id_test_t& accept);
// The same walk for a caller outside an action: each accepted floor item is handed to notify
// with its name record (null for an item without one) instead of getting a footer sub-order.
using identified_item_notify_t = std::function<void(unit::litem_t& item, const info::unitinf_t* name)>;
void identify_floor_items_to(system_t& battle, const identified_item_notify_t& notify, const item_id_test_t& accept);
// The name an identified floor item shows in its footer.
tovel::shared_wstring identified_item_label(const unit::litem_t& item);
// Whether the bag holds an entry of the id.
bool bag_holds_item(int32_t item_id);
// The appraisal of an action: the ids are identified on the floor and on enemies.
void appraise_ids_now(system_t& battle, act::action_t& order, const std::set<int32_t>& ids);

} // namespace tovel::battle::logic
