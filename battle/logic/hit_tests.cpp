/*
 * Decides whether an attack, curse, appraisal or unequip effect misses a target. Each test first
 * settles the cases that need no roll, then goes through memoised, which keeps one answer per
 * target serial in the effect's memo. The attack test also records evasions on the target
 * snapshot, and these are read before the memo. The three status tests differ in their checks of
 * target and bag but share status_roll.
 */
#include "battle/logic/hit_tests.h"

#include <cmath>

#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item_container.h"

namespace tovel::battle::logic {

namespace {

// The memo frame: a stored answer, else the roll's answer stored.
template <typename Roll>
int32_t memoised(has_is_hit_t& memo, const unit_snapshot_t& target, Roll roll)
{
    // The lookup tests for presence, not value, because a stored 0 (a hit) must also stop a second
    // draw.
    const int32_t key = target.unit->serial;
    if (auto it = memo.miss_memo.find(key); it != memo.miss_memo.end())
        return it->second;
    const int32_t result = roll();
    memo.miss_memo[key] = result;
    return result;
}

float status_chance(const action_t& effect)
{
    // NaN stands for "no chance to roll": without a record the status takes without a draw, and
    // the curse and appraisal tests skip their bag search.
    return effect.effect ? effect.effect->effect_chance() : NAN;
}

bool record_exempt(const unit::unit_t& u)
{
    return u.data && u.data->inert();
}

} // namespace

bool attack_hit_roll(double p, int32_t side)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // chances.
    if (!(p > 0.0))
        return false;
    return rule_roll_pair(rule_stream::attack_hit, p, side != 0);
}

int32_t attack_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target)
{
    // These flags belong to the target snapshot, not to the effect's memo, so another effect
    // object given the same snapshot also misses without drawing.
    if (target.changes.evaded_by_reaction || target.changes.evaded_by_chance)
        return 1;
    return memoised(memo, target, [&]() -> int32_t {
        unit::unit_t& t = *target.unit;
        const info::skillinf_t& record = *effect.effect;
        const uint8_t categories = record.attack_flags(0);
        if (t.hp() < 1.0)
            return 1;
        // This flag and the call mark below skip both evasions and the miss percentage, but not
        // the check on hp above, whose miss still stands.
        if ((record.attack_flags(1) & 0x08) != 0)
            return 0;
        if (effect.data && effect.data->call_mark != 0)
            return 0;
        if (t.has_passive(info::passive::reaction_evasion)) {
            // Set before the outcome is known, so it stays true even when the reaction does not
            // evade.
            target.changes.reaction_checked = true;
            if (effect.reflect_test(target) != 2 && (categories & 1) != 0) {
                target.changes.evaded_by_reaction = true;
                return 1;
            }
        }
        if (t.has_passive(info::passive::evasion)) {
            double v = 0.0;
            t.any_passive(info::passive::evasion, hit_bonus_visitor(categories, v));
            // True means the evasion succeeded, so it yields a miss. If the visitor leaves v at 0,
            // nothing is drawn and the miss percentage still gets its turn.
            if (attack_hit_roll(v, target.side)) {
                target.changes.evaded_by_chance = true;
                return 1;
            }
        }
        const int32_t miss = record.miss_percent();
        if (miss == 0)
            return 0;
        // The percentage becomes a fraction: 25 gives probability 0.25 of a miss.
        return attack_hit_roll(miss / 100.0, target.side) ? 1 : 0;
    });
}

int32_t status_roll(double chance)
{
    // This must come first: every comparison with NaN is false, so NaN would otherwise reach the
    // draw and come out as a miss.
    if (std::isnan(chance))
        return 0;
    data::dungeon_record().edit();
    if (chance >= 1.0)
        return 0;
    if (chance <= 0.0)
        return 1;
    // A chance of 0.25 takes on a draw of 0.2 but not on 0.25, since equality is a miss.
    return chance > rule_canonical(rule_stream::curse_appraisal) ? 0 : 1;
}

int32_t curse_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target)
{
    unit::unit_t& t = *target.unit;
    if (t.hp() < 1.0 || record_exempt(t))
        return 1;
    const bool curse = effect.effect && effect.effect->curses();
    if (curse && t.has_passive(info::passive::equipment_guard))
        return 1;
    const float chance = status_chance(effect);
    if (!std::isnan(chance)) {
        bool found = false;
        for (const data::item_t& item : data::bag().ensure_decoded().entries) {
            // Both bits 0x01 and 0x20 must be set. A cursing row needs an owned item without 0x20,
            // any other row one that has it; one such item is enough.
            const bool locked = (item.flags & 0x21) == 0x21;
            if ((item.flags & 1) != 0 && item.owner != 0 && locked == !curse) {
                found = true;
                break;
            }
        }
        if (!found)
            return 1;
    }
    // The checks above run again on each call, so a change in the bag can turn a stored hit into a
    // miss.
    return memoised(memo, target, [chance] { return status_roll(chance); });
}

int32_t appraise_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target)
{
    unit::unit_t& t = *target.unit;
    if (t.hp() < 1.0 || record_exempt(t))
        return 1;
    const float chance = status_chance(effect);
    if (!std::isnan(chance)) {
        bool found = false;
        for (const data::item_t& item : data::bag().ensure_decoded().entries) {
            const uint32_t state = item.flags & 0x18;
            // An item qualifies with id 0, with 0x08 set and 0x10 clear, or with both bits clear
            // when its record is absent or not identified by default.
            if (item.id == 0 || state == 0x08 ||
                (state == 0 && (!item.info || !item.info->identified_by_default()))) {
                found = true;
                break;
            }
        }
        if (!found)
            return 1;
    }
    return memoised(memo, target, [chance] { return status_roll(chance); });
}

int32_t unequip_miss_test(action_t& effect, has_is_hit_t& memo, unit_snapshot_t& target)
{
    unit::unit_t& t = *target.unit;
    if (!t.is_player())
        return 1;
    const int32_t word = effect.effect ? effect.effect->equipment_slots() : 0;
    data::item_container_t& bag = data::bag().ensure_decoded();
    bool passes = false;
    for (int32_t i = 0; i < 3 && !passes; ++i) {
        // Bits 0 to 2 stand for record kinds 7 to 9: a word of 5 looks at kinds 7 and 9. Without a
        // record the word is 0 and the test misses.
        if ((word & (1 << i)) == 0)
            continue;
        for (const data::item_t& item : bag.entries)
            if (item.is_equipment() && item.owner == t.data_id() && item.record_kind() == 7 + i) {
                // The first item of this kind held by the target decides for the kind; a refusal
                // moves on to the next bit.
                passes = bag.can_unequip(&item) == 0;
                break;
            }
    }
    if (!passes)
        return 1;
    const float chance = status_chance(effect);
    return memoised(memo, target, [chance] { return status_roll(chance); });
}

} // namespace tovel::battle::logic
