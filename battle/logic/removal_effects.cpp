/*
 * Changes the battle state at once and leaves suborders and log lines in the current order for the
 * presentation to play later. Burning draws a number for the victim, groups its fuel by item id,
 * takes items one by one with weighted picks and then reports the tally, with one draw state
 * passed through all these steps. Clearing the floor happens in remove_t::compute, while
 * remove_t::apply deals with one target unit at a time and relies on the hit state already in its
 * subject.
 */
#include "battle/logic/removal_effects.h"

#include <climits>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/game_state.h"
#include "data/passives.h"

namespace tovel::battle::logic {

namespace {

bool burnable(const data::item_t& item)
{
    return item.info && item.info->base_id == burnable_item_type && !item.is_equipment() && item.count >= 1;
}

// A chance passes at 1 or more, or above 0 and above a fresh draw.
bool chance_passes(double p, xorshift32_t& draws)
{
    if (p >= 1.0)
        return true;
    // Both certain outcomes, 1 or more and 0 or less, return without drawing, so they leave the
    // stream where it was.
    return p > 0.0 && p > xorshift32_canonical(draws);
}

// One candidate stack: its count and where it lies (bag index or ring position).
struct candidate_t {
    int32_t count = 0;
    size_t index = 0;
    int32_t id = 0;
};

// Candidates grouped by item id (id order), each group in the order the items lie.
using candidates_t = std::map<int32_t, std::vector<candidate_t>>;

template <typename Items>
candidates_t group_burnable(const Items& items)
{
    candidates_t out;
    size_t i = 0;
    for (const data::item_t& item : items) {
        if (burnable(item))
            out[item.id].push_back({item.count, i, item.id});
        // Counts the items that do not burn as well, so index stays a position in items itself;
        // burn_from_bag subscripts the bag with it.
        ++i;
    }
    return out;
}

int32_t group_total(const std::vector<candidate_t>& group)
{
    int64_t total = 0;
    for (const candidate_t& c : group)
        total += c.count;
    // The sum is kept in 64 bits and capped here, so several huge stacks cannot wrap to a negative
    // total.
    return int32_t(std::min<int64_t>(total, INT_MAX));
}

// One stack picked with a weight of its count.
candidate_t pick_weighted(const candidates_t& candidates, xorshift32_t& draws)
{
    std::vector<candidate_t> flat;
    double sum = 0.0;
    for (const auto& [id, group] : candidates)
        for (const candidate_t& c : group) {
            flat.push_back(c);
            sum += c.count;
        }
    // A point on a line where each stack covers a length equal to its count. With counts 2 and 3
    // and a draw of 0.5, u is 2.5; the first stack is too short, u becomes 0.5, and the second is
    // picked.
    double u = xorshift32_canonical(draws) * sum;
    for (const candidate_t& c : flat) {
        if (double(c.count) >= u)
            return c;
        u -= c.count;
    }
    // Catches a remainder that rounding left above the last count. The candidates must not be
    // empty, since back() on an empty vector is undefined; both callers test this first.
    return flat.back();
}

void burn_from_bag(burnt_list_t& burnt, int32_t n, xorshift32_t& draws, int32_t used_item_id)
{
    // One item burns per pass. The groups are rebuilt each time because erasing an emptied stack
    // shifts the positions after it and because the weights change with the counts.
    for (int32_t i = 0; i < n; ++i) {
        data::item_container_t& bag = data::bag().edit();
        candidates_t candidates = group_burnable(bag.entries);
        // The last item of the kind in use is kept out of the fire. With two of them the group
        // stays and one may burn; the next pass then finds a total of 1 and drops the group.
        if (used_item_id != 0)
            if (auto it = candidates.find(used_item_id); it != candidates.end() && group_total(it->second) <= 1)
                candidates.erase(it);
        if (candidates.empty())
            return;
        const candidate_t picked = pick_weighted(candidates, draws);
        ++burnt[picked.id];
        data::item_t& item = bag.entries[picked.index];
        if (item.count > 1)
            --item.count;
        else
            bag.entries.erase(bag.entries.begin() + std::ptrdiff_t(picked.index));
    }
}

void burn_from_enemy(burnt_list_t& burnt, int32_t n, xorshift32_t& draws, unit::enemy_unit_t& enemy)
{
    for (int32_t i = 0; i < n; ++i) {
        const candidates_t candidates = group_burnable(enemy.state_record().items);
        if (candidates.empty())
            return;
        // Only the id of the weighted pick is kept, because the enemy removes the item through a
        // predicate on the id and not by position.
        const int32_t id = pick_weighted(candidates, draws).id;
        const data::item_t removed = enemy.take_item_if([id](const data::item_t& item) { return item.id == id; });
        // The tally grows only when the enemy really handed over that item; otherwise the pass is
        // spent without a result.
        if (removed.id == id)
            ++burnt[id];
    }
}

} // namespace

int32_t cremation_burn_count(xorshift32_t& draws, const info::skillinf_t& effect)
{
    const float x = effect.burn_chance();
    const float a = effect.second_stack_chance();
    const float b = effect.third_stack_chance();
    if (!chance_passes(double(x), draws))
        return 0;
    if (effect.burns_from_user())
        return 1;
    const float y = a + b;
    // Also keeps the division by y below away from zero.
    if (!(y > 0.0f))
        return 1;
    if (!chance_passes(double(y), draws))
        return 1;
    const float z = b / y;
    return chance_passes(double(z), draws) ? 3 : 2;
}

void cremation_report(act::action_t& order, const burnt_list_t& burnt, const unit::unit_t& victim, bool self_mode)
{
    for (const auto& [id, stacks] : burnt) {
        data::battle_message_t m = data::expand_text_tags(91, 0);
        unit::tagged_name(m, victim);
        data::replace_object_tag(m, uint32_t(id));
        data::replace_num_tag(m, stacks);
        tovel::shared_wstring line = make_shared_wstring(m.text);
        // An empty text drops only the log line; the second loop still makes the burn order for
        // that id.
        if (line.empty())
            continue;
        if (self_mode)
            act::push_show_log<3>(order, line);
        else
            act::push_show_log<6>(order, line);
    }
    for (const auto& [id, stacks] : burnt) {
        // Takes auto because the two burn_item_t instantiations are unrelated types that share
        // these fields.
        auto fill = [&](auto so) {
            so->flag = victim.serial;
            so->cell = {victim.x, victim.z};
            so->item_kind = uint32_t(id);
            order.suborders.push_back(std::move(so));
        };
        if (self_mode)
            fill(std::make_unique<act::burn_item_t<3>>());
        else
            fill(std::make_unique<act::burn_item_t<6>>());
    }
}

bool retreat_t::compute(snapshot_list_t&)
{
    data::latest_result_part_t& result = data::latest_result();
    // Only -1 is replaced, so a result that was set earlier stands.
    if (result.get().result == -1)
        result.edit().result = 1;
    auto token = std::make_shared<int32_t>(0);
    if (system)
        system->exit_waits.push_back(token);
    auto so = std::make_unique<act::discard_object_t<7>>();
    so->object = token;
    order->suborders.push_back(std::move(so));
    return true;
}

bool cremation_t::compute(snapshot_list_t& targets)
{
    const bool self_mode = effect->burns_from_user();
    unit::unit_t* player = nullptr;
    std::vector<unit::enemy_unit_t*> enemies;
    if (self_mode) {
        // Leaves before the stored stream is touched, so a self-burning effect used by anyone but
        // the player does not advance it.
        if (!user || !user->unit || !user->unit->is_player())
            return true;
        player = user->unit;
    } else {
        for (const snapshot_ptr& t : targets) {
            if (!t || !t->unit)
                continue;
            if (t->unit->is_player()) {
                player = t->unit;
                continue;
            }
            auto* enemy = dynamic_cast<unit::enemy_unit_t*>(t->unit);
            // Enemies that carry nothing are left out here and so take no draws from the shared
            // state.
            if (enemy && !enemy->state_record().items.empty())
                enemies.push_back(enemy);
        }
    }

    // The draws of this action come from a copy; the stored stream moves on one step.
    xorshift32_t draws = load_rule_engine(rule_stream::cremation);
    xorshift32_t stored = draws;
    stored();
    store_rule_engine(rule_stream::cremation, stored);

    // The player comes first and the enemies follow in target order, all on the same draws, so a
    // change of this order changes what burns for the later victims.
    if (player) {
        const int32_t n = cremation_burn_count(draws, *effect);
        if (n > 0) {
            // The id counts only when the player is the user and a selection exists; otherwise 0
            // switches off the last-item rule in burn_from_bag.
            const bool uses_item = user && user->unit == player && data->subject_id != 0 && data->selection != INT_MIN;
            burnt_list_t burnt;
            burn_from_bag(burnt, n, draws, uses_item ? data->subject_id : 0);
            if (!burnt.empty())
                data::on_items_changed();
            cremation_report(*order, burnt, *player, self_mode);
        }
    }
    for (unit::enemy_unit_t* enemy : enemies) {
        const int32_t n = cremation_burn_count(draws, *effect);
        if (n == 0)
            continue;
        burnt_list_t burnt;
        burn_from_enemy(burnt, n, draws, *enemy);
        cremation_report(*order, burnt, *enemy, self_mode);
    }
    return true;
}

bool remove_t::compute(snapshot_list_t&)
{
    if (!system || !user || !user->unit)
        return true;
    const int32_t mode = effect->removal_bits();
    const bool on_trap = snapshot_on_kind5_trap(*user);
    const stratum::grid_rect_t own = user->unit->rect();
    // Kinds 3 and 12 always stay, 4 to 11 need their bit, and other kinds always go. A mode of
    // 0x18, for example, clears kinds 4 and 5 but keeps 6 to 11.
    auto allowed = [mode](int32_t kind) {
        if (kind == 3 || kind == 12)
            return false;
        if (kind == 4)
            return (mode & 0x08) != 0;
        if (kind == 5)
            return (mode & 0x10) != 0;
        if (kind >= 6 && kind <= 11)
            return (mode & 0x20) != 0;
        return true;
    };
    std::vector<std::shared_ptr<unit::object_t>> doomed;
    system->cell_index.refresh();
    // A copy is walked and the erasing waits until after the loop, so the index does not change
    // under the iteration.
    const std::vector<unit::cell_index_t::entry_t> entries = system->cell_index.entries();
    for (const unit::cell_index_t::entry_t& e : entries) {
        if (!e.object || !e.object->data || !allowed(e.object->data->kind))
            continue;
        const unit::cell_pos_t* at = e.object->position_ref();
        if (!at)
            continue;
        bool removed;
        // A user on such a trap clears only the object in its own cell: with a rectangle from
        // (4,7) to (5,8), that is the one at (4,7). A larger user then matches nothing. Any other
        // user clears the whole floor except objects lying on these traps.
        if (on_trap)
            removed = own.x0 == at->x && own.y0 == at->z && own.x1 == at->x + 1 && own.y1 == at->z + 1;
        else
            removed = !stands_on_kind5_trap(*system, {at->x, at->z, at->x + 1, at->z + 1});
        if (removed)
            doomed.push_back(e.object);
    }
    std::vector<uint32_t> serials;
    for (const auto& object : doomed) {
        serials.push_back(uint32_t(object->serial));
        system->cell_index.erase_serial(object->serial);
    }
    if (!serials.empty()) {
        act::push_erase_actor_ids(*order, serials);
        system->cell_index.bump_version();
    }
    // A nonzero text is logged even when no object was removed.
    if (const int32_t text = effect->removal_text_id(); text != 0) {
        tovel::shared_wstring line = make_shared_wstring(data::expand_text_tags(uint32_t(text), 0).text);
        if (!line.empty())
            act::push_show_log<5>(*order, line);
    }
    return true;
}

bool remove_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !(effect->removal_bits() & 0x02) || !target.unit)
        return false;
    unit::unit_t& t = *target.unit;
    // Only a living unit with no friendly side and without the 0x02 hostile bit can be taken out.
    if (t.hp() < 1.0 || t.friendly_side() != 0 || (t.hostile_side() & 0x02))
        return false;
    // The hit points are not touched; the unit leaves through this mark and the hide order.
    subject.doa = INT_MIN;
    auto so = std::make_unique<act::hide_actor_t>();
    so->unit = uint32_t(t.serial);
    so->channel_a = true;
    so->channel_c = false;
    so->keep = true;
    order->suborders.push_back(std::move(so));
    return true;
}

} // namespace tovel::battle::logic
