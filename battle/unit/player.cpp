/*
 * Implements the player's unit as a view of program-wide state: HP, conditions and resources live
 * in the party condition, the level in the level record, worn equipment in the bag. Some values
 * derived from passives are worked out on first use and stored back in the party condition, where
 * a reserved value means "not yet known". Equipment totals are cached in the unit itself and
 * dropped when items, base stats or the form change. The free functions at the end read, cap and
 * store the party's resources.
 */
#include "battle/unit/player.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "battle/logic/controllers.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/passive_visitors.h"
#include "battle/unit/unit_host.h"
#include "data/level.h"
#include "data/tuning.h"
#include "data/deviltry.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle::unit {

namespace {

constexpr int32_t condition_form = 0x24000012;
constexpr int32_t condition_hidden = 0x24000035;
constexpr int32_t no_fixed_attack = 0x22FFFFFF;
constexpr int32_t fixed_attack_second = 0x220000F0;

bool hp_floor_on()
{
    return data::difficulty_keeps_one_hp(&data::current_difficulty());
}

data::party_condition_t& party_for_write()
{
    return data::party_condition().edit();
}

const data::party_condition_t& party()
{
    return data::party_condition().get();
}

// The equipment of a record kind (7-9) the unit wears from the bag, or null.
const data::item_t* worn_of_kind(int32_t unit_id, int32_t kind)
{
    if (unit_id == 0)
        return nullptr;
    // The first match in bag order wins. Unit id 0 was turned away above, so equipment with owner
    // 0 is not taken as worn.
    for (const data::item_t& e : data::bag().get().entries)
        if (e.is_equipment() && e.record_kind() == kind && e.owner == unit_id)
            return &e;
    return nullptr;
}

bool holds_condition(const data::condition_map_t& map, int32_t id)
{
    return std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.second.id == id; });
}

// A reading capped by its maximum: the cap when below the value, the value when not negative,
// else 0.
template <typename T>
T capped(T value, T cap)
{
    // With a cap of 100, 120 gives 100, 40 stays 40 and -5 gives 0.
    if (cap < value)
        return cap;
    return value >= T(0) ? value : T(0);
}

// A value held to what the party has: a value below the party's own stands as it is; otherwise
// the party's value, or 0 when the stored value went negative.
template <typename T>
T held_to(T value, T have)
{
    // With 50 in the party, 30 stays 30 and 80 gives 50; with -5 in the party, 80 gives 0.
    if (value < have)
        return value;
    return have >= T(0) ? have : T(0);
}

} // namespace

player_unit_t::player_unit_t(const unit_init_t& init) : unit_t(init)
{
    const data::condition_map_t& carried = party().conditions;
    const bool hide = holds_condition(carried, condition_hidden);
    if (holds_condition(carried, condition_form)) {
        // The form bit is set before `set_data`, which then sees no change of form and does not
        // report changed items during construction.
        type |= 0x04;
        set_data(base_data, true, hide, 0);
    } else {
        type &= ~0x04u;
        if (hide)
            set_data(base_data, false, true, 0);
    }
    logic::get_controller(*this);
}

player_unit_t::~player_unit_t() = default;

int32_t player_unit_t::level() const
{
    return data::player_level().level;
}

int32_t player_unit_t::best_level() const
{
    return data::player_level().best_level;
}

int32_t player_unit_t::max_level() const
{
    return data::level_cap(0);
}

level_change_t player_unit_t::set_level(int32_t)
{
    // The requested level is ignored here; the player's level changes through `set_player_level`
    // or `gain_exp`.
    return {};
}

void player_unit_t::drop_for_new_best_level()
{
    equip_cache_.reset();
    data::on_items_changed();
    invalidate_cache();
}

level_change_t player_unit_t::gain_exp(int32_t amount)
{
    if (amount == 0)
        return {};
    data::level_record_t& record = data::player_level_for_write();
    // The sum is made in 64 bits and then clamped: 2147483000 plus 1000 ends at 2147483647 instead
    // of overflowing.
    const int64_t wanted = int64_t(record.exp) + amount;
    const int32_t exp = int32_t(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX));
    const level_change_t change = data::set_level_from_exp(record, exp, data::level_cap(0));
    if (change.change == 2)
        drop_for_new_best_level();
    return change;
}

level_change_t player_unit_t::set_player_level(int32_t new_level)
{
    data::level_record_t& record = data::player_level_for_write();
    const level_change_t change = data::set_capped_level(record, data::level_cap(0), new_level, 0);
    if (change.change == 2)
        drop_for_new_best_level();
    return change;
}

int32_t player_unit_t::clamp_exp(bool reset)
{
    data::level_record_t& record = data::player_level_for_write();
    if (reset)
        record.exp = 0;
    // The caller gets the value from before the clamp, or 0 after a reset.
    const int32_t result = record.exp;
    const int32_t lo = data::level_exp_threshold(record.level);
    const int32_t next = data::level_exp_threshold(record.level + 1);
    // The highest experience of a level is one below the next threshold. With thresholds 100 and
    // 250 the range is 100 to 249, so 300 is stored as 249 and a reset ends at 100. Taking the
    // maximum with `lo` keeps the range valid for `std::clamp`.
    const int32_t hi = std::max(lo, next == INT32_MAX ? INT32_MAX : next - 1);
    record.exp = std::clamp(record.exp, lo, hi);
    record.best_level = std::max(record.best_level, record.level);
    return result;
}

int32_t player_unit_t::effective_kind_id() const
{
    // A worn weapon's kind replaces the unit's own; without one, or without its record, the unit's
    // own kind stands.
    if (const data::item_t* weapon = worn_of_kind(data_id(), 7); weapon && weapon->info)
        return weapon->info->kind_id;
    return kind_id();
}

double player_unit_t::hp() const
{
    return party().hp;
}

void set_player_hp(double value)
{
    // Where the difficulty keeps one HP, a value such as 0.3 or -20 is stored as 1.
    if (hp_floor_on() && value < 1.0)
        value = 1.0;
    party_for_write().hp = value;
}

bool player_unit_t::set_hp_raw(double value, bool, double)
{
    set_player_hp(value);
    return false;
}

int32_t player_unit_t::fixed_attack_id() const
{
    // Stored 0 means not yet worked out. "None" has its own value, `no_fixed_attack`, so a search
    // without a result is not repeated.
    int32_t a = party().fixed_attack_id;
    if (a != 0)
        return a;
    a = no_fixed_attack;
    if (has_passive(info::passive::fixed_attack)) {
        // The ids worn for record kinds 7, 8 and 9, in that order, with 0 for an empty place.
        int32_t worn[3];
        for (int i = 0; i < 3; ++i) {
            const data::item_t* item = worn_of_kind(data_id(), 7 + i);
            worn[i] = item ? item->id : 0;
        }
        // The first passive whose three required values match the worn equipment decides; later
        // ones are not looked at.
        for (const auto& [r, n] : collect_passives(info::passive::fixed_attack)) {
            const int32_t required[3] = {r->param, r->param2, r->param3};
            if (data::check_direction3(worn, required)) {
                a = r->param4;
                break;
            }
        }
    }
    party_for_write().fixed_attack_id = a;
    return a;
}

void player_unit_t::attack_view(attack_view_t& out, int32_t& second) const
{
    const int32_t a = fixed_attack_id();
    if (a == no_fixed_attack) {
        unit_t::attack_view(out, second);
        return;
    }
    out.area_boosts = attack_kind86();
    out.flag = false;
    out.skill_id = a;
    out.mark = 0;
    out.plain = 0;
    second = fixed_attack_second;
}

void player_unit_t::advance_conditions(advance_conditions_result_ex& out)
{
    // The conditions advance before the player's turn, and both add to the same result.
    logic::advance_unit_conditions(*this, out);
    logic::advance_player_turn(*this, out);
}

bool player_unit_t::has_fixed_attack() const
{
    const int32_t a = party().fixed_attack_id;
    if (a != 0)
        return a != no_fixed_attack;
    // With nothing stored yet, the answer comes from an attack view; the fixed branch of
    // `attack_view` sets `plain` to 0.
    attack_view_t view;
    attack_view_copy(view);
    return view.plain == 0;
}

range_limit_t player_unit_t::range_limit() const
{
    // Tested before the stored limit and not stored itself, so the passive takes effect even when
    // a limit is already known.
    if (has_passive(info::passive::unlimited_range))
        return {0, true};
    if (const int32_t cached = party().range_limit; cached != 0)
        return {cached, false};
    // The largest source wins, they are not added: a stage range of 4 with bonuses 3 and 5 gives
    // 5. The result is at least 2, so it cannot be mistaken for the stored 0 that means unknown.
    int32_t r = 2;
    if (const int32_t stage = unit_host().stage_range(owner); stage >= 3)
        r = stage;
    if (has_passive(info::passive::range_bonus))
        for (const auto& [p, n] : collect_passives(info::passive::range_bonus))
            r = std::max(r, p->param);
    party_for_write().range_limit = r;
    return {r, false};
}

void player_unit_t::post_to_actor()
{
    // The current room is handed over before the waiting presentation object.
    if (pc && pc->current_room)
        attach_to_actor(std::shared_ptr<void>(pc->current_room));
    unit_t::post_to_actor();
}

int32_t player_unit_t::kind16_flags() const
{
    // Unknown is -1 here, because 0 is a valid result when no passive sets a flag.
    if (party().kind16_flags != -1)
        return party().kind16_flags;
    int32_t flags = 0;
    if (has_passive(info::passive::party_flags))
        for (const auto& [p, n] : collect_passives(info::passive::party_flags))
            flags |= p->param;
    party_for_write().kind16_flags = flags;
    return flags;
}

void player_unit_t::passive_stat_bonus(stats_t& out, const stats_t& base) const
{
    unit_t::passive_stat_bonus(out, base);
    if (data::dungeon_record_t* run = data::dungeon_record_if_exists())
        out[0] += run->get().real_value;
}

const player_unit_t::equip_cache_t& player_unit_t::equipment_totals(const stats_t& base) const
{
    // The totals hold for one item generation and one set of base stats, so a change in either
    // drops them.
    if (equip_cache_ && (equip_cache_->generation != data::item_state_generation() ||
                         !std::equal(std::begin(base), std::end(base), std::begin(equip_cache_->base))))
        equip_cache_.reset();
    if (!equip_cache_) {
        auto made = std::make_unique<equip_cache_t>();
        made->generation = data::item_state_generation();
        // The base is kept with the totals so that the next call can compare it.
        std::copy(std::begin(base), std::end(base), made->base);
        data::sum_item_stats(made->totals, made->base, data_id(), data::bag().get(), nullptr, false);
        equip_cache_ = std::move(made);
    }
    return *equip_cache_;
}

void player_unit_t::equipment_stats(stats_t& out, const stats_t& base) const
{
    const equip_cache_t& cache = equipment_totals(base);
    std::copy(std::begin(cache.totals), std::end(cache.totals), out);
}

void player_unit_t::add_equipment_stats(stats_t& inout, const stats_t& base) const
{
    const equip_cache_t& cache = equipment_totals(base);
    // Adds to the stats passed in, where `equipment_stats` overwrites them.
    for (int i = 0; i < 4; ++i)
        inout[i] += cache.totals[i];
}

bool player_unit_t::set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra)
{
    bool changed = false;
    if (((type & 0x04) != 0) != form) {
        // The form bit changes before the base class call, so code reached from there sees the new
        // form.
        type = form ? (type | 0x04) : (type & ~0x04u);
        equip_cache_.reset();
        data::on_items_changed();
        unit_t::invalidate_cache();
        changed = true;
    }
    // The base call stands first in the `||`, so it runs even when the form has already changed,
    // and a change of form alone still returns true.
    return unit_t::set_data(record, form, hidden_flag, extra) || changed;
}

data::passive_map_ptr player_unit_t::passive_map() const
{
    return data::active_player();
}

const data::passive_map_t* player_unit_t::passive_map_in_place(data::passive_map_ptr&) const
{
    // Points straight at the active map, so the holder argument stays unused.
    return &data::active_player_in_place();
}

data::condition_map_t& player_unit_t::condition_map_mut()
{
    return party_for_write().conditions;
}

const data::condition_map_t* player_unit_t::condition_map() const
{
    return &party().conditions;
}

void player_unit_t::collect_kind32_values(std::vector<int32_t>& out) const
{
    unit_t::collect_kind32_values(out);
    if (unit_host().kind32_stage_flag(owner))
        out.push_back(0x2400001E);
}

void player_unit_t::invalidate_cache()
{
    equip_cache_.reset();
    data::on_items_changed();
    unit_t::invalidate_cache();
}

std::shared_ptr<unit_t> player_unit_t::previous_in_chain(int32_t, int32_t)
{
    // The player comes first in the party order of `chain_segment_of`, so no unit precedes it.
    return nullptr;
}

std::shared_ptr<void> player_unit_t::chain_lookup(int32_t key)
{
    return unit_host().chain_entry(owner, *this, key);
}

chain_segment_t player_unit_t::chain_segment()
{
    return chain_segment_of(*this);
}

chain_segment_t chain_segment_of(const unit_t& u)
{
    // The order of this list is the order of the chain: the player, if at least 1 HP is left, then
    // the party units as the host gives them, without empty entries.
    std::vector<std::shared_ptr<unit_t>> party;
    if (auto player = unit_host().player(u.owner); player && player->hp() >= 1.0)
        party.push_back(player);
    for (auto& member : unit_host().party_units(u.owner))
        if (member)
            party.push_back(std::move(member));
    auto it = std::find_if(party.begin(), party.end(), [&](const auto& p) { return p.get() == &u; });
    // A unit outside the list, such as a player below 1 HP, gets an empty segment.
    if (it == party.end())
        return {};
    const size_t at = size_t(it - party.begin());
    auto adjacent = [&](size_t a, size_t b) {
        // Diagonal neighbours count as adjacent, and so do units on the same cell.
        return std::abs(party[a]->x - party[b]->x) <= 1 && std::abs(party[a]->z - party[b]->z) <= 1;
    };
    // The segment grows both ways while neighbours in party order stand next to each other. With
    // five units, the asked one at 2 and a gap only between 0 and 1, it covers 1 to 4 and the
    // index is 1.
    size_t first = at;
    while (first > 0 && adjacent(first - 1, first))
        --first;
    size_t last = at;
    while (last + 1 < party.size() && adjacent(last, last + 1))
        ++last;
    chain_segment_t out;
    out.units.assign(party.begin() + std::ptrdiff_t(first), party.begin() + std::ptrdiff_t(last) + 1);
    out.index = int32_t(at - first);
    return out;
}

// ---- party resources ----

int32_t party_mp_raw()
{
    // The stored value as it is; `party_mp` gives the one held between 0 and the maximum.
    return party().mp;
}

int32_t party_satiety_raw()
{
    return party().satiety;
}

float party_gauge_raw()
{
    return party().gauge;
}

int32_t party_mp_max()
{
    return data::signed_value_at(data::party_mp_max);
}

int32_t party_mp()
{
    return capped(party().mp, party_mp_max());
}

int32_t clamp_to_party_mp(int32_t value)
{
    return held_to(value, party().mp);
}

void set_party_mp(int32_t value)
{
    // Stored without a limit; the cap is applied when `party_mp` reads it.
    party_for_write().mp = value;
}

int32_t party_satiety_max()
{
    const int32_t a = tuning::satiety_bound();
    int32_t bonus = 0;
    if (data::dungeon_record_t* run = data::dungeon_record_if_exists())
        bonus = run->get().satiety_bonus;
    // With base 100, bonus 50 and bound 120 the maximum is 120; without a dungeon record it is
    // 100. A negative sum gives 0.
    const int32_t e = int32_t(std::clamp<int64_t>(int64_t(tuning::satiety_base()) + bonus, INT32_MIN, INT32_MAX));
    return capped(e, a);
}

int32_t party_satiety()
{
    return capped(party().satiety, party_satiety_max());
}

int32_t clamp_to_party_satiety(int32_t value)
{
    return held_to(value, party().satiety);
}

void set_party_satiety(int32_t value)
{
    party_for_write().satiety = value;
}

float party_gauge_max()
{
    // The deviltry costs at the top level, once for the program's life.
    static const float gauge_max = [] {
        data::deviltry_holder holder;
        data::replace_deviltry_skills(holder, data::build_deviltry_skills(99));
        // If no skills result, the maximum is 0.
        return holder ? float(holder->max_cost) : 0.0f;
    }();
    return gauge_max;
}

float clamp_to_party_gauge(float value)
{
    return held_to(value, party().gauge);
}

void set_party_gauge(float value)
{
    party_for_write().gauge = value;
}

party_status_max_t party_status_max(const unit_t& unit)
{
    double stats[4];
    unit.compute_stats(stats);
    // Only the first value depends on the unit; the other three belong to the party as a whole.
    return {stats[0], party_mp_max(), party_satiety_max(), party_gauge_max()};
}

} // namespace tovel::battle::unit
