/*
 * Chooses which bag items become appraised and moves stolen items between the party's bag and
 * enemies. A theft runs from the hit test, which remembers its answer per target, to one of two
 * routes by the victim's side. Stealing from the party picks a bag entry by weight, removes it and
 * hands it over, undoing the removal if the thief cannot take it. Stealing from an enemy takes a
 * carried item or makes a new one. Picks by weight load the stealing stream, draw and store it
 * again, so whoever else draws from it must store before the next load.
 */
#include "battle/logic/item_theft.h"

#include <array>
#include <climits>
#include <cmath>
#include <set>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/hit_tests.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/random.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/drops.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_rolls.h"
#include "data/passives.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

struct category_weight_t {
    int32_t category;
    double weight;
};
// Relative weights for a thief that is not picky; a category missing here weighs 0 and cannot be
// chosen through this table. Beside a single 10.0 entry, a 20.0 entry is taken two times out of
// three.
constexpr std::array<category_weight_t, 14> category_weights = {{
    {0x21000020, 3.0}, {0x21000021, 3.0}, {0x21000022, 3.0}, {0x21000023, 3.0}, {0x21000024, 3.0},
    {0x21000030, 6.0}, {0x21000040, 10.0}, {0x21000050, 3.0}, {0x21000060, 20.0}, {0x21000061, 10.0},
    {0x21000062, 1.0}, {0x21000063, 10.0}, {0x21000064, 20.0}, {0x21000065, 10.0},
}};
static_assert(category_weights.size() == 14);

// Drawn with equal chance per slot, so a category listed twice has 2 chances in 13. The draw's
// upper bound of 12 is written out where it is used and must follow the array's size.
constexpr std::array<int32_t, 13> category_draws = {
    0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024, 0x21000030, 0x21000030,
    0x21000040, 0x21000060, 0x21000061, 0x21000061, 0x21000062, 0x21000062,
};
static_assert(category_draws.size() == 13);

int32_t category_of(const info::unitinf_t* record)
{
    return record ? record->base_id : 0;
}

bool picky(const info::unitinf_t* thief_record)
{
    return thief_record && thief_record->picky_thief();
}

bool picky_category(int32_t c)
{
    return c == 0x21000060 || c == 0x21000064;
}

bool is_party(const unit::unit_t& u)
{
    return first_flag_byte(u) != 0;
}

// Either pointer may be null, and the matching tag replacement is then skipped.
void log_text(act::action_t& order, uint32_t text, const unit::unit_t* unit, const data::item_t* item)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    if (unit)
        unit::tagged_name(m, *unit);
    if (item)
        data::replace_item_tag(m, *item);
    shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<4>(order, line);
}

void raise_post_theft(unit::unit_t& thief)
{
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&thief)) {
        ai_t& ai = get_ai(*npc);
        // Only raises the count: 4 becomes 10, but 15 stays 15.
        ai.post_theft_count = std::max(ai.post_theft_count, 10);
    }
}

// Appraises an item the party receives when the dungeon run already knows its kind.
void appraise_by_memory(data::item_t& item)
{
    if (item.id != 0 && item_unappraised(item) && data::dungeon_kind_state(item.id).state == 2)
        item.flags = (item.flags & ~0x18u) | 0x10u;
}

// A shuffle of the candidates by the stealing stream, then the first whose weight exceeds a draw
// times the total (each passed weight taken off the draw); -1 when the walk ends without one.
int32_t weighted_pick(std::vector<weighted_entry_t>& entries, double total)
{
    xorshift32_t engine = load_rule_engine(rule_stream::stealing);
    shuffle_xorshift32(engine, entries);
    // With weights 3, 20 and 10 in shuffled order and a draw of 0.5, u starts at 16.5; 3 is passed
    // and leaves 13.5, and 20 exceeds that, so the second entry is returned. Rounding in the
    // subtractions can let the walk run out, hence the -1 that callers must handle.
    double u = xorshift32_canonical(engine) * total;
    // Stored before the walk, so the stream has moved on even when no entry is returned.
    store_rule_engine(rule_stream::stealing, engine);
    for (const weighted_entry_t& e : entries) {
        if (e.weight > u)
            return e.value;
        u -= e.weight;
    }
    return -1;
}

} // namespace

// Bit 0x08 alone means unappraised; with both bits clear the record decides, and an item with 0x10
// set counts as appraised unless its id is 0.
bool item_unappraised(const data::item_t& item)
{
    const uint32_t state = item.flags & 0x18;
    return item.id == 0 || state == 0x08 || (state == 0 && (!item.info || !item.info->identified_by_default()));
}

bool item_worn(const data::item_t& item)
{
    return (item.flags & 0x01) && item.owner != 0;
}

// Both 0x01 and 0x20 must be set, so the masked value is compared with 0x21 instead of being
// tested for nonzero.
bool item_cursed_and_worn(const data::item_t& item)
{
    return (item.flags & 0x21) == 0x21 && item.owner != 0;
}

double steal_category_weight(int32_t category)
{
    for (const category_weight_t& c : category_weights)
        if (c.category == category)
            return c.weight;
    return 0.0;
}

// ---- appraisal ----

bool appraise_t::is_hit(unit_snapshot_t& target)
{
    return target.unit && appraise_miss_test(*this, *this, target) == 0;
}

bool appraise_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    const float chance = effect->effect_chance();
    data::item_container_t& bag = data::bag().edit();
    // A NaN chance selects the whole bag, while a real number selects one random item. The call to
    // isnan is needed because NaN compares unequal even to itself.
    if (std::isnan(chance)) {
        if (subject.hit_state < 2 || !is_hit(target))
            return false;
        for (data::item_t& item : bag.entries) {
            if (!item_unappraised(item))
                continue;
            if (shared)
                shared->appraise_ids.insert(item.id);
            // An item with id 0 is recorded and logged like the others but keeps its flags, so it
            // stays unappraised.
            if (item.id != 0)
                item.flags = (item.flags & ~0x18u) | 0x10u;
            log_text(*order, 103, nullptr, &item);
        }
        return true;
    }
    std::vector<size_t> unappraised;
    for (size_t i = 0; i < bag.entries.size(); ++i)
        if (item_unappraised(bag.entries[i]))
            unappraised.push_back(i);
    if (unappraised.empty()) {
        log_text(*order, 152, nullptr, nullptr);
        return false;
    }
    // Drawn before the hit test, so a miss uses up the stream just as a hit does.
    const int pick = rule_uniform_int(rule_stream::appraisal, 0, int(unappraised.size()) - 1);
    if (subject.hit_state < 2 || !is_hit(target)) {
        log_text(*order, 153, nullptr, nullptr);
        return false;
    }
    data::item_t& item = bag.entries[unappraised[size_t(pick)]];
    if (shared)
        shared->appraise_ids.insert(item.id);
    if (item.id != 0) {
        item.flags = (item.flags & ~0x18u) | 0x10u;
        appraise_items_by_id(item.id);
    }
    // Read again by index, so the text shows the item as appraise_items_by_id left it.
    log_text(*order, 103, nullptr, &data::bag().get().entries[unappraised[size_t(pick)]]);
    return true;
}

// ---- theft ----

bool steal_possible(unit::unit_t& thief, unit::unit_t& target)
{
    if (unit_is_protected(target))
        return false;
    if (thief.is_player())
        return false;
    // A party thief needs a free bag slot even if the item could join a stack, since only the
    // number of entries is compared.
    if (is_party(thief)) {
        const data::item_container_t& bag = data::bag().get();
        return uint32_t(bag.entries.size()) < uint32_t(bag.limit);
    }
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (!enemy)
        return false;
    // With flag 0x02 an enemy may go on stealing while it carries something; without it, holding
    // one item already rules out the theft.
    if (second_flag_byte(thief) & 0x02)
        return true;
    return !enemy->any_state_id([](const data::item_t&) { return true; });
}

bool has_stealable_item(unit::unit_t& target, const info::skillinf_t&, const info::unitinf_t* thief_record)
{
    const bool choosy = picky(thief_record);
    if (is_party(target)) {
        for (const data::item_t& item : data::bag().get().entries)
            if (item.info && !item_cursed_and_worn(item) && (!choosy || picky_category(category_of(item.info))))
                return true;
        return false;
    }
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&target);
    if (!enemy)
        return false;
    // A picky thief may try an enemy whatever it carries until the item_taken mark is set, which
    // steal_from_enemy does when it makes an item.
    if (choosy && !get_ai(*enemy).item_taken)
        return true;
    return enemy->any_state_id([choosy](const data::item_t& item) {
        return item.info && (!choosy || picky_category(category_of(item.info)));
    });
}

// Gives 0 when a theft can work. Otherwise the answer is 1, or 2 for a user with flag 0x02 when
// the flag argument is 1.
int32_t ai_test_steal(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect, int32_t flag)
{
    if (steal_possible(user, target) && has_stealable_item(target, effect, user.data))
        return 0;
    if ((second_flag_byte(user) & 0x02) && flag == 1)
        return 2;
    return 1;
}

bool steal_t::is_hit(unit_snapshot_t& target)
{
    if (!target.unit || !user->unit || !steal_possible(*user->unit, *target.unit))
        return false;
    // steal_possible is asked anew each time, as the thief's room can change, while the answer
    // about the target is kept, so taking its last item does not turn an earlier hit into a miss.
    const auto it = miss_memo.find(target.unit->serial);
    if (it != miss_memo.end())
        return it->second == 0;
    const bool miss = unit_snapshot_marked(target) || !has_stealable_item(*target.unit, *effect, user->unit->data);
    miss_memo[target.unit->serial] = miss ? 1 : 0;
    return !miss;
}

bool steal_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !is_hit(target))
        return false;
    if (is_party(*target.unit))
        return steal_from_party(target);
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(target.unit))
        return steal_from_enemy(target, *enemy);
    return false;
}

bool steal_t::steal_from_party(unit_snapshot_t& target)
{
    unit::unit_t& thief = *user->unit;
    unit::unit_t& victim = *target.unit;
    bool guarded = victim.has_passive(info::passive::belongings_guard);
    // A victim with flag 0x02 is also covered by the player's guard, not just its own.
    if (!guarded && (first_flag_byte(victim) & 0x02) && system)
        if (const auto player = system->get_player())
            guarded = player->has_passive(info::passive::belongings_guard);
    if (guarded) {
        log_text(*order, 179, &thief, nullptr);
        return false;
    }
    const bool choosy = picky(thief.data);
    const bool victim_is_player = victim.is_player();
    data::item_container_t& bag = data::bag().edit();
    std::vector<weighted_entry_t> candidates;
    double total = 0.0;
    for (size_t i = 0; i < bag.entries.size(); ++i) {
        const data::item_t& item = bag.entries[i];
        if (item_cursed_and_worn(item))
            continue;
        double w = 0.0;
        if (choosy) {
            if (item.info && picky_category(category_of(item.info)))
                w = 1.0;
        } else if (item_worn(item)) {
            // For a thief that is not picky, worn pieces bypass the category table: they weigh 20
            // when the victim is the player and 0 otherwise. has_stealable_item does not look at
            // weights, so it can accept a theft that finds no candidate here.
            w = victim_is_player ? 20.0 : 0.0;
        } else if (item.info) {
            w = steal_category_weight(category_of(item.info));
        }
        if (w > 0.0) {
            candidates.push_back({w, int(i)});
            total += w;
        }
    }
    if (candidates.empty()) {
        log_text(*order, 179, &thief, nullptr);
        return false;
    }
    const int32_t picked = weighted_pick(candidates, total);
    if (picked < 0) {
        log_text(*order, 179, &thief, nullptr);
        return false;
    }
    const size_t index = size_t(picked);
    // This untouched copy is what a failed handover restores, including owner and count.
    const data::item_t original = bag.entries[index];
    data::item_t stolen = original;
    if (stolen.is_equipment())
        stolen.owner = 0;
    else
        stolen.count = 1;
    // The thief's side takes it before it leaves the bag; otherwise it stays where it was.
    if (is_party(thief) && data::bag().get().can_add(stolen) != 0) {
        log_text(*order, 179, &thief, nullptr);
        return false;
    }
    if (!original.is_equipment() && original.count > 1) {
        bag.entries[index].count -= 1;
    } else {
        if (item_worn(original)) {
            bag.entries[index].owner = 0;
            data::on_items_changed();
        }
        bag.entries.erase(bag.entries.begin() + std::ptrdiff_t(index));
    }
    if (!give_stolen_item(target, stolen, 92)) {
        // Nothing is lost: the item goes back to its place in the bag.
        data::item_container_t& back = data::bag().edit();
        if (!original.is_equipment() && original.count > 1 && index < back.entries.size()) {
            back.entries[index].count += 1;
        } else {
            // The index is capped at the bag's size because the insert position must not lie past
            // the end. The copy still has its owner, so a worn piece is worn again and the change
            // is announced once more.
            back.entries.insert(back.entries.begin() + std::ptrdiff_t(std::min(index, back.entries.size())), original);
            if (item_worn(original))
                data::on_items_changed();
        }
        log_text(*order, 179, &thief, nullptr);
        return false;
    }
    return true;
}

// False means that nothing was handed over, which lets steal_from_party put the item back. The
// text id applies to an enemy thief; a party thief gets its own text.
bool steal_t::give_stolen_item(unit_snapshot_t& target, const data::item_t& item, uint32_t text_id)
{
    if (item.id == 0)
        return false;
    unit::unit_t& thief = *user->unit;
    if (is_party(thief)) {
        if (item_worn(item) || data::bag().get().can_add(item) != 0)
            return false;
        data::item_t taken = item;
        appraise_by_memory(taken);
        data::bag().edit().add_or_stack(taken);
        target.changes.item_taken = true;
        log_text(*order, 154, nullptr, &taken);
        return true;
    }
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (!enemy)
        return false;
    enemy->add_item(item);
    target.changes.item_taken = true;
    log_text(*order, text_id, nullptr, &item);
    raise_post_theft(thief);
    return true;
}

bool steal_t::steal_from_enemy(unit_snapshot_t& target, unit::enemy_unit_t& enemy)
{
    unit::unit_t& thief = *user->unit;
    const bool choosy = picky(thief.data);
    auto takeable = [choosy](const data::item_t& item) {
        return item.info && (!choosy || picky_category(category_of(item.info)));
    };
    // A party thief with a full bag takes only what fits; check before the enemy lets go.
    data::item_t item;
    bool held = false;
    if (is_party(thief)) {
        bool fits = false;
        enemy.any_state_id([&](const data::item_t& e) {
            if (takeable(e) && data::bag().get().can_add(e) == 0)
                fits = true;
            return fits;
        });
        if (fits) {
            item = enemy.take_item_if([&](const data::item_t& e) {
                return takeable(e) && data::bag().get().can_add(e) == 0;
            });
            held = item.id != 0;
        } else if (enemy.any_state_id(takeable)) {
            // Something takeable is carried but nothing fits: the theft fails here instead of
            // making a new item.
            log_text(*order, 179, &thief, nullptr);
            return false;
        }
    } else {
        item = enemy.take_item_if(takeable);
        held = item.id != 0;
    }
    // Reached with nothing taken from the enemy: the drop tables are tried by chance first, and
    // the weighted config value below serves when that yields no item.
    if (!held) {
        data::dungeon_record().edit();
        const double chance = tuning::steal_drop_chance();
        xorshift32_t engine = load_rule_engine(rule_stream::stealing);
        const bool roll = bernoulli_xorshift32(engine, chance);
        // Must be stored before the category draw, which uses the same stream.
        store_rule_engine(rule_stream::stealing, engine);
        if (roll) {
            const int32_t c1 = category_draws[size_t(rule_uniform_int(rule_stream::stealing, 0, 12))];
            // Two categories bring a partner that cannot be drawn directly: 0x21000060 adds
            // 0x21000064, and 0x21000061 adds 0x21000065.
            const int32_t c2 = c1 == 0x21000060 ? 0x21000064 : c1 == 0x21000061 ? 0x21000065 : 0;
            std::vector<drop_candidate_t> candidates;
            const int32_t difficulty = system && system->difficulty ? system->difficulty->id : 0;
            const double total =
                collect_drop_candidates(difficulty, system ? system->floor_info.depth : 0, c1, c2, candidates);
            if (!candidates.empty()) {
                std::vector<weighted_entry_t> entries;
                for (size_t i = 0; i < candidates.size(); ++i)
                    entries.push_back({candidates[i].weight, int(i)});
                // The total must be the sum of the entries' weights, which collect_drop_candidates
                // returns for the rows it added.
                const int32_t picked = weighted_pick(entries, total);
                if (picked >= 0) {
                    const info::unitinf_t* r = candidates[size_t(picked)].record;
                    item = data::item_t(r, 0);
                    if (r->is_plain_item())
                        item.count = std::max(1, r->item.stack_init);
                    data::settle_item_kind_state(item, data::fallback_item_generators(), 0, 0);
                }
            }
        }
        if (item.id == 0) {
            data::random_words_t words = [this]() -> uint32_t {
                return system ? system->default_generator->operator()() : 0u;
            };
            const int32_t id = data::choose_weighted_config_value(false, words);
            const info::unitinf_t* r = tables::btUnit.find(id);
            if (r && r->id == id && r->is_item())
                item = data::item_t(r, 0);
        }
        if (item.id == 0)
            return false;
        get_ai(enemy).item_taken = true;
    }
    if (is_party(thief)) {
        if (data::bag().get().can_add(item) != 0) {
            // Nothing is lost: an item the enemy held goes back to it; a made one is not made.
            if (held)
                enemy.add_item(item);
            log_text(*order, 179, &thief, nullptr);
            return false;
        }
        appraise_by_memory(item);
        data::bag().edit().add_or_stack(item);
        target.changes.item_taken = true;
        log_text(*order, 154, nullptr, &item);
        return true;
    }
    if (!dynamic_cast<unit::enemy_unit_t*>(&thief)) {
        if (held)
            enemy.add_item(item);
        return false;
    }
    static_cast<unit::enemy_unit_t&>(thief).add_item(item);
    target.changes.item_taken = true;
    log_text(*order, 154, nullptr, &item);
    raise_post_theft(thief);
    return true;
}

// Rows are appended and the returned total covers only those added here, so pass an empty vector
// when the two are used together.
double collect_drop_candidates(int32_t difficulty, int32_t floor, int32_t c1, int32_t c2,
                               std::vector<drop_candidate_t>& out)
{
    double total = 0.0;
    std::set<int32_t> seen;
    auto consider = [&](const info::droppedinf_t& row) {
        const int32_t cls = int32_t(uint32_t(row.id) >> 24);
        if (row.id < 0 || row.id <= 0xFFFFFF || cls == 1 || cls == 38 || cls == 41 || cls == 42)
            return;
        const double w = data::drop_weight(row, floor);
        // Written as a negation so that a NaN weight is dropped along with zero and negative ones.
        if (!(w > 0.0))
            return;
        const info::unitinf_t* r = tables::btUnit.find(row.id);
        if (!r || r->id != row.id || r->kind < 6 || r->kind > 11)
            return;
        if (r->base_id != c1 && r->base_id != c2)
            return;
        out.push_back({w, r});
        total += w;
    };
    for (const info::droppedinf_t& row : data::difficulty_drop_table(difficulty)) {
        if (!data::difficulty_row_enabled(row))
            continue;
        // Noted before the row is weighed: an enabled row with weight 0 thus keeps the same id in
        // the kind table from being used, while a disabled row leaves it open.
        seen.insert(row.id);
        consider(row);
    }
    for (const info::droppedinf_t& row : data::kind_drop_table())
        if (!seen.count(row.id))
            consider(row);
    return total;
}

} // namespace tovel::battle::logic
