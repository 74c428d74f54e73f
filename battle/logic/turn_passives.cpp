/*
 * Works out what a unit gains and loses in its turn step and writes it to the step record as
 * popups, a running total and orders. Amounts gather in two maps by key, gains positive and losses
 * negative; they are then limited, multiplied and taken out key by key, so that each group is
 * shown with its own text. The order of showing matters: the first loss shown settles the record's
 * change kind, and a delay raised by one cue carries over to the lines written after it.
 */
#include "battle/logic/turn_passives.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>

#include "battle/act/log_orders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/attack_damage.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/player_step.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/numeric.h"

namespace tovel::battle::logic {

namespace {

using amount_map_t = std::map<int32_t, double>;

constexpr int32_t poison = 0x24000001;
constexpr int32_t squeezed = 0x24000007;
// Stands in a passive's param where a condition id would otherwise be; such a passive asks for
// activity instead of a condition.
constexpr int32_t key_always = -3;
// Hazards lying on the floor, by btUnit id, and their loss keys.
constexpr int32_t hazard_low = 1015;
constexpr int32_t hazard_high = 1016;
constexpr int32_t key_hazard_low = -4;
constexpr int32_t key_hazard_high = -5;

// Index of the passive value to read: bit 0x02 gives 2, any other hostile bit gives 1, no bit
// gives 0. A side of 0x04 alone is therefore 1 here, but 2 in large_side_of.
int32_t side_of(const unit::unit_t& u)
{
    const uint8_t second = u.hostile_side();
    return (second & 0x02) ? 2 : second ? 1 : 0;
}

int32_t large_side_of(const unit::unit_t& u)
{
    return ((u.hostile_side() & 0x04) || (u.friendly_side() & 0x0C)) ? 2 : side_of(u);
}

// A passive's amount for the unit: its side's value, or the large side's when that is positive.
double passive_amount(const unit::unit_t& u, const info::passiveinf_t& p, int32_t count)
{
    // The sign of the plain side's value decides: a loss or a zero keeps that value, and only a
    // gain is read again for the large side.
    float v = passive_side_value(p, side_of(u));
    if (v > 0.0f)
        v = passive_side_value(p, large_side_of(u));
    return double(count) * double(v);
}

// Files an amount by its sign. Zero makes no entry, so that the callers' tests for empty maps mean
// that nothing happened.
void add_amount(amount_map_t& gains, amount_map_t& losses, int32_t key, double amount)
{
    if (amount == 0.0)
        return;
    amount_map_t& map = amount > 0.0 ? gains : losses;
    auto [it, fresh] = map.try_emplace(key, amount);
    if (fresh)
        return;
    // Under the always key amounts compete instead of adding up: gains of 5 and 8 leave 8, and
    // losses of -5 and -8 leave -8. Under another key the same losses make -13.
    if (key == key_always)
        it->second = amount > 0.0 ? std::max(it->second, amount) : std::min(it->second, amount);
    else
        it->second += amount;
}

void sum_kind(const unit::unit_t& u, info::passive kind, int32_t activity, amount_map_t& gains, amount_map_t& losses)
{
    for (const auto& [p, count] : u.collect_passives(kind)) {
        if (!p)
            continue;
        // The always key counts only for a unit with activity; any other param has to be a
        // condition the unit carries.
        const bool applies = (p->param == key_always && activity > 0) || carries_condition_id(u, p->param);
        if (!applies)
            continue;
        double amount = passive_amount(u, *p, count);
        // Absolute amounts are narrowed to float before they are summed, while fractions keep
        // double precision until they are scaled.
        if (kind == info::passive::turn_amount)
            amount = double(float(amount));
        add_amount(gains, losses, p->param, amount);
    }
}

// The attack row a squeeze or a hazard hits with: the btSkill record of the id, when it is an
// attack (type 2).
const info::skillinf_t* attack_row(int32_t id)
{
    const info::skillinf_t* row = tables::btSkill.find(id);
    return row && effect_kind(*row) == 2 ? row : nullptr;
}

// The damage of an attack row on the defender; 0 when it does not hit (no positive damage).
double attack_row_damage(unit_snapshot_t& attacker, unit_snapshot_t& defender, const info::skillinf_t& row,
                         const info::unitinf_t* source)
{
    // The query reads the attacker's unit, and the HP given to the formula is the defender's.
    passive_query_t query(attacker.unit);
    attack_inputs_t in;
    in.attacker = &attacker;
    in.attacker_query = &query;
    in.defender = &defender;
    in.effect = &row;
    in.source = source;
    in.hp = unit_snapshot_hp(defender);
    const double damage = compute_attack_damage(in).damage;
    return damage > 0.0 ? damage : 0.0;
}

// A held unit is squeezed by the unit holding it: the attack rows its kind-74 passives name,
// count times, under the squeeze's key.
void add_squeeze(unit::unit_t& u, amount_map_t& losses)
{
    const auto partner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_link_first(u));
    if (!partner)
        return;
    // Snapshots are made from shared pointers, so a unit that no shared pointer owns takes no
    // squeeze.
    const auto self = std::dynamic_pointer_cast<unit::unit_t>(u.weak_from_this().lock());
    if (!self)
        return;
    for (const auto& [p, count] : u.collect_passives(info::passive::squeeze)) {
        if (!p)
            continue;
        const info::skillinf_t* row = attack_row(p->param);
        if (!row)
            continue;
        // Both snapshots are made anew for each row. The damage is computed once and multiplied by
        // the count: 4.5 damage with a count of 3 takes 13.5 from the key.
        const snapshot_ptr attacker = make_unit_snapshot(partner);
        const snapshot_ptr defender = make_unit_snapshot(self);
        const double damage = attack_row_damage(*attacker, *defender, *row, nullptr);
        if (damage > 0.0)
            losses[squeezed] -= double(count) * damage;
    }
}

// The first hazard under the unit that hits takes its damage, under the hazard's key.
void add_hazard(unit::unit_t& u, amount_map_t& losses)
{
    system_t* battle = u.owner;
    if (!battle || data_says(u, &info::unitinf_t::immune_to_hazards))
        return;
    const stratum::grid_rect_t area = u.rect();
    // Leaves before any snapshot is made when the unit's rectangle touches no cell of the battle's
    // set.
    if (!battle->rect_hits_cell_set(area))
        return;
    const auto self = std::dynamic_pointer_cast<unit::unit_t>(u.weak_from_this().lock());
    if (!self)
        return;
    // The unit stands on both sides of the formula; the hazard itself comes in through its own
    // record, passed as the source in apply_hazard_damage.
    const snapshot_ptr attacker = make_unit_snapshot(self);
    const snapshot_ptr defender = make_unit_snapshot(self);
    battle->cell_index.any_in_area_if(area, [&](const std::shared_ptr<unit::object_t>& o) {
        return apply_hazard_damage(*o, *attacker, *defender, losses);
    });
}

// Each variant of the text as its own log line; a viewer's lines wait for both units.
void write_text(act::order_list_t& orders, const unit::unit_t& u, const unit::unit_t* viewer, uint32_t text,
                int32_t n, double delay)
{
    for (uint32_t variant = 0; variant < 8; ++variant) {
        data::battle_message_t m = data::expand_text_tags(text, variant);
        // The first empty variant ends the text, so variants after a gap are not shown.
        if (m.text.empty())
            break;
        unit::tagged_name(m, u);
        data::replace_num_tag(m, n);
        auto line = act::make_unit_log_order(uint32_t(u.serial), viewer ? uint32_t(viewer->serial) : 0u,
                                             make_shared_wstring(m.text));
        line->serial = order_serial();
        line->delay = delay;
        orders.push_back(line);
    }
}

void show_gain(act::order_list_t& orders, const unit::unit_t& u, const unit::unit_t* viewer, step_hp_record_t& record,
               uint32_t text, double amount)
{
    // Callers pass every group without checking it first; an absent one arrives as 0 and leaves no
    // trace.
    if (amount <= 0.0)
        return;
    // A gain shows at least 1: 0.3 rounds to 0 and is raised to 1. The rounded number goes to both
    // the total and the popup, so the popups add up to the change.
    const int32_t n = std::max(1, int32_t(data::round_half_even_generic(amount)));
    record.change += n;
    record.extra_values.push_back(n);
    // Text 0 means a popup without a log line.
    if (text != 0)
        write_text(orders, u, viewer, text, n, record.time_terms[0]);
}

// What a loss shows besides its line: every unit mirrors the unit (text 165), the squeeze
// sounds with the unit's squeeze voices (156), a hazard sounds (166, 287) when the view shows the
// unit's cell (no view, no sound); the poison's popups wait a little (15).
void show_loss_cue(act::order_list_t& orders, const unit::unit_t& u, step_hp_record_t& record, uint32_t text)
{
    std::vector<act::voice_entry_t> voices;
    switch (text) {
    case 165:
        if (u.owner) {
            auto mirror = std::make_shared<act::mirror_t>();
            for (const auto& [serial, other] : u.owner->units)
                mirror->more_units.push_back(serial);
            mirror->target = uint32_t(u.data_id());
            mirror->rect = u.rect();
            orders.push_back(mirror);
        }
        // The delay is only ever raised, and it stays in the record, so this loss's line and those
        // written later in the step wait at least 0.5.
        record.time_terms[0] = std::max(record.time_terms[0], 0.5);
        break;
    case 15:
        record.time_terms[1] = std::max(record.time_terms[1], 0.05);
        break;
    case 156:
        voices.push_back({uint32_t(u.serial), 0, 12});
        act::push_se_speak(orders, u, nullptr, u, "sc016", voices);
        break;
    case 166:
    case 287:
        if (u.owner && u.owner->view_hooks.cell_on_screen && u.owner->view_hooks.cell_on_screen(u.x, u.z))
            act::push_se_speak(orders, u, nullptr, u, "sb024", voices);
        break;
    default:
        break;
    }
}

// A loss shown: its cue, its popup value and its line. The first loss of the step gives the step
// its change kind and, for a condition another unit gave, that unit as the inflictor.
void show_loss(act::order_list_t& orders, const unit::unit_t& u, const unit::unit_t* viewer, step_hp_record_t& record,
               uint32_t text, int32_t kind, double amount, const int32_t* inflictor = nullptr)
{
    if (amount >= 0.0)
        return;
    // The cue comes before the line because it may raise time_terms[0], which the line takes as
    // its delay.
    show_loss_cue(orders, u, record, text);
    // -1 marks a record without a kind. Once one loss has set it, later losses leave both the kind
    // and the inflictor alone, so the two stay a pair.
    if (record.change_kind == -1) {
        record.change_kind = kind;
        if (inflictor) {
            record.kind_data[0] = inflictor[0];
            record.kind_data[1] = inflictor[1];
        }
    }
    // The mirror of the gain's rounding: -0.2 becomes -1, so a real loss is never shown as 0.
    const int32_t n = std::min(-1, int32_t(data::round_half_even_generic(amount)));
    record.change += n;
    record.extra_values.push_back(n);
    write_text(orders, u, viewer, text, n, record.time_terms[0]);
}

// The passive sums: fractions of the maximum HP (kind 23), absolute amounts (kind 22), the
// squeeze (kind 74), and poison turned into healing (kind 124) or ignored (kind 76).
void add_passive_sums(unit::unit_t& unit, step_hp_record_t& record, amount_map_t& gains, amount_map_t& losses)
{
    const int32_t activity = get_controller(unit).activity_count;
    const data::condition_map_t* own = unit.condition_map();
    // Without activity and without conditions the whole function is skipped, the squeeze and the
    // poison handling included.
    if (activity <= 0 && (!own || own->empty()))
        return;
    sum_kind(unit, info::passive::turn_fraction, activity, gains, losses);
    // Both maps have to come in empty, because every entry is multiplied by the maximum HP here.
    // The absolute amounts must join after this step, or they would be scaled too.
    if (!gains.empty() || !losses.empty()) {
        // NaN means the base was not filled in yet; a value already in the record is used as it
        // is. With a base of 200, a fraction of -0.05 becomes -10.
        if (std::isnan(record.hp_base))
            record.hp_base = unit.max_hp();
        for (auto* map : {&gains, &losses})
            for (auto& [key, v] : *map)
                v *= record.hp_base;
    }
    amount_map_t absolute_gains, absolute_losses;
    sum_kind(unit, info::passive::turn_amount, activity, absolute_gains, absolute_losses);
    // Merging goes through add_amount so that the always key keeps its rule: 10 from a fraction
    // and an absolute 8 leave 10, where a condition's key would get 18.
    for (const auto& [key, v] : absolute_gains)
        add_amount(gains, losses, key, v);
    for (const auto& [key, v] : absolute_losses)
        add_amount(gains, losses, key, v);
    add_squeeze(unit, losses);
    if (auto it = losses.find(poison); it != losses.end()) {
        // Reversal is asked first and wins over the guard when the unit has both: a poison loss of
        // -12 becomes a gain of 12. Either way the loss entry is gone before the loss factors are
        // applied.
        if (unit.has_passive(info::passive::condition_loss_reversal)) {
            gains[poison] += -it->second;
            losses.erase(it);
        } else if (unit.has_passive(info::passive::condition_loss_guard)) {
            losses.erase(it);
        }
    }
}

} // namespace

// False tells the walk in add_hazard to try the next object: one that is no hazard, has no attack
// row or does no damage does not use up the turn's single hit.
bool apply_hazard_damage(const unit::object_t& object, unit_snapshot_t& attacker, unit_snapshot_t& defender,
                         std::map<int32_t, double>& losses)
{
    const info::unitinf_t* record = object.data;
    if (!record || (record->id != hazard_low && record->id != hazard_high))
        return false;
    const info::skillinf_t* row = attack_row(record->id);
    if (!row)
        return false;
    const double damage = attack_row_damage(attacker, defender, *row, record);
    if (damage <= 0.0)
        return false;
    losses[record->id == hazard_low ? key_hazard_low : key_hazard_high] -= damage;
    return true;
}

// The steps depend on their order: gather, limit to one HP, apply the factors, split by key, show.
// The factors act on the limited losses, and the split empties the maps as it goes.
void apply_turn_passive_values(unit::unit_t& unit, act::order_list_t& orders,
                               const std::shared_ptr<unit::unit_t>& viewer, step_hp_record_t& record, int parts,
                               bool time_stopped)
{
    if (time_stopped)
        return;
    amount_map_t gains, losses;
    if (parts & 1)
        add_passive_sums(unit, record, gains, losses);
    if (parts & 2)
        add_hazard(unit, losses);
    if (gains.empty() && losses.empty())
        return;
    // The limit holds for each key, not for the sum: losses of -7 and -0.5 become -1 and -0.5. A
    // factor of 2 applied afterwards can still bring the first to -2.
    if (unit.owner && unit.owner->turn_floor.one_hp_loss && unit.friendly_side() != 0)
        for (auto& [key, v] : losses)
            v = std::max(v, -1.0);
    std::map<int32_t, double> multipliers;
    // Factors for the same key add up, each times its count: 0.5 and 0.25 make 0.75. INT_MIN in
    // param2 marks a passive that names no key.
    for (const auto& [p, count] : unit.collect_passives(info::passive::loss_factor))
        if (p && p->param2 != INT_MIN)
            multipliers[p->param2] += double(count) * double(p->value);
    for (const auto& [key, m] : multipliers) {
        auto it = losses.find(key);
        if (it == losses.end())
            continue;
        it->second *= m;
        // A negative factor turns the loss into a gain: -10 times -0.5 gives 5. A factor of 0
        // leaves a zero in the losses, which show_loss passes over.
        if (m < 0.0) {
            gains[key] += it->second;
            losses.erase(it);
        }
    }
    // Removes what it returns, so that whatever is left in the map afterwards can be summed as the
    // other amounts.
    auto take = [](amount_map_t& map, int32_t key) {
        auto it = map.find(key);
        if (it == map.end())
            return 0.0;
        const double v = it->second;
        map.erase(it);
        return v;
    };
    const double gain_poison = take(gains, poison), gain_4 = take(gains, 0x24000004),
                 gain_always = take(gains, key_always);
    // Takes in every key not removed above, including hazard or squeeze losses that a negative
    // factor turned into gains.
    double gain_other = 0.0;
    for (const auto& [key, v] : gains)
        gain_other += v;
    const double loss_poison = take(losses, poison), loss_7 = take(losses, 0x24000007), loss_2 = take(losses, -2),
                 loss_4 = take(losses, -4), loss_5 = take(losses, -5);
    // The always key is not taken out of the losses, so its loss is shown with the other ones.
    double loss_other = 0.0;
    for (const auto& [key, v] : losses)
        loss_other += v;
    // Shown first so that its longer delay reaches the lines of all the groups below; when
    // present, it also sets the change kind ahead of them.
    show_loss(orders, unit, viewer.get(), record, 165, 5, loss_2);
    show_gain(orders, unit, viewer.get(), record, 16, gain_other);
    show_gain(orders, unit, viewer.get(), record, 164, gain_poison);
    show_gain(orders, unit, viewer.get(), record, 138, gain_4);
    show_gain(orders, unit, viewer.get(), record, 0, gain_always);
    show_loss(orders, unit, viewer.get(), record, 14, 3, loss_other);
    // Who gave the poison and the squeeze, as the condition's arrival kept it in the run record.
    const data::dungeon_run_t& run = data::dungeon_record().get();
    // The first number of each pair ends up in kind_data[0], which the defeat gate looks up as a
    // btUnit id when the player falls.
    const int32_t poisoner[2] = {run.count_a, int32_t(run.count_b)};
    const int32_t squeezer[2] = {run.count_c, int32_t(run.count_d)};
    show_loss(orders, unit, viewer.get(), record, 15, 1, loss_poison, poisoner);
    // The change kind depends on whether a squeezer is known: 0 with one, 1 without.
    show_loss(orders, unit, viewer.get(), record, 156, squeezer[0] == 0 ? 1 : 0, loss_7, squeezer);
    show_loss(orders, unit, viewer.get(), record, 166, 5, loss_4);
    show_loss(orders, unit, viewer.get(), record, 287, 5, loss_5);
}

} // namespace tovel::battle::logic
