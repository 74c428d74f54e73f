/*
 * Turns one bag entry in place into a randomly drawn kind and logs the change. The method finds
 * the entry, draws from a pool of btUnit records, marks the entry appraised and both kinds known,
 * then swaps its info and id. Each early false return comes before the first write, so a refused
 * action leaves the entries and the random stream as they were.
 */
#include "battle/logic/item_transform.h"

#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "data/battle_message.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::logic {

bool sweets_t::compute(snapshot_list_t&)
{
    const int32_t id = data->named_item_id;
    if (id == 0)
        return false;
    data::item_container_t& bag = data::bag().edit();
    // The index is a hint: it counts if that entry still has the id, and a negative one becomes a
    // huge number that fails the size test. A value of entries.size() means not found yet, so both
    // loops below stop at their first match.
    const uint32_t hint = uint32_t(data->named_item_index);
    size_t index = bag.entries.size();
    if (hint < bag.entries.size() && bag.entries[hint].id == id)
        index = hint;
    for (size_t i = 0; i < bag.entries.size() && index == bag.entries.size(); ++i)
        if (bag.entries[i].id == id && !item_appraisal_open(bag.entries[i]))
            index = i;
    // Entries whose appraisal is still open are taken only when the first pass found no other.
    for (size_t i = 0; i < bag.entries.size() && index == bag.entries.size(); ++i)
        if (bag.entries[i].id == id)
            index = i;
    if (index == bag.entries.size())
        return false;

    std::vector<const info::unitinf_t*> pool;
    for (const info::unitinf_t& r : tables::btUnit)
        if (r.transform_target())
            pool.push_back(&r);
    if (pool.empty())
        return false;
    xorshift32_t engine = load_rule_engine(rule_stream::item_transformation);
    const uint32_t draw = engine();
    store_rule_engine(rule_stream::item_transformation, engine);
    const info::unitinf_t* made = pool[draw % pool.size()];

    // Clears 0x08, sets 0x10 and keeps the other bits: 0x0B becomes 0x13.
    bag.entries[index].flags = (bag.entries[index].flags & ~0x18u) | 0x10u;
    if (appraise_and_check_kind(id) && shared)
        shared->appraise_ids.insert(id);
    if (made->id != 0 && appraise_and_check_kind(made->id) && shared)
        shared->appraise_ids.insert(made->id);

    data::item_t& entry = data::bag().edit().entries[index];
    // Copied before the overwrite, because the payload check and the log line still need the old
    // kind.
    const data::item_t former = entry;
    entry.info = made;
    entry.id = made->id;
    if (former.is_equipment() != made->is_equipment())
        debug_printf("sweets: bag entry %u keeps its %s payload as item 0x%08X", unsigned(index),
                     former.is_equipment() ? "equipment" : "stack", uint32_t(made->id));

    data::battle_message_t m;
    if (former.info) {
        m = data::expand_text_tags(253, 0);
        data::replace_item_tag(m, former);
    } else {
        m = data::expand_text_tags(252, 0);
    }
    data::replace_item_tag(m, entry);
    shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<4>(*order, line);
    return true;
}

} // namespace tovel::battle::logic
