/*
 * Brings a companion into a battle from its party record and settles that record when the
 * companion leaves. The constructor creates or repairs the record, then fixes the form before it
 * asks for passives, since the passive map depends on the form bits. From then on HP and
 * conditions pass through two helpers, one that looks and one that inserts and marks for writing,
 * while level and experience go through the valet list. Passives and sight range are filled on
 * demand and dropped together by invalidate_cache. A shared counter lets others notice that
 * companions have changed.
 */
#include "battle/unit/valet.h"

#include <algorithm>
#include <limits>

#include "battle/unit/decision_slots.h"
#include "battle/unit/unit_class.h"
#include "battle/unit/unit_host.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/tuning.h"
#include "data/valets.h"
#include "data/values.h"

namespace tovel::battle::unit {

namespace {

constexpr int32_t condition_form = 0x24000012;
constexpr int32_t condition_hidden = 0x24000035;
// Stands for full health in a stored record. hp() applies no maximum, so it can return this value
// as it is.
constexpr double largest_hp = std::numeric_limits<double>::max();

int32_t& generation_counter()
{
    static int32_t counter = 0;
    return counter;
}

void advance_generation()
{
    ++generation_counter();
}

// The companion's record in the party's valet map, inserted when missing; marks both stale.
data::valet_condition_t& condition_for_write(int32_t id, bool* inserted = nullptr)
{
    data::party_condition_t& party = data::party_condition().edit();
    auto [it, added] = party.valets.try_emplace(id);
    if (inserted)
        *inserted = added;
    return it->second.edit();
}

// The record as it stands, or null.
const data::valet_condition_t* condition_of(int32_t id)
{
    // Goes through get() and not edit(), so a mere look does not mark the party record stale. The
    // cast serves the lookup alone; nothing is written through it.
    data::party_condition_t& party = const_cast<data::party_condition_t&>(data::party_condition().get());
    auto it = party.valets.find(id);
    return it == party.valets.end() ? nullptr : &it->second.get();
}

bool holds_condition(const data::condition_map_t* map, int32_t id)
{
    // Matches the id inside each entry, not the map key; a null map holds nothing.
    return map && std::any_of(map->begin(), map->end(), [&](const auto& e) { return e.second.id == id; });
}

} // namespace

int32_t valet_generation()
{
    return generation_counter();
}

// valet_id is taken from the record the unit is made with, before any change of form below, so the
// party records stay reachable under the same id afterwards.
valet_unit_t::valet_unit_t(const unit_init_t& init, const valet_init_t& valet)
    : npc_unit_t(init), valet_id(data_id()), state(int32_t(valet.state)), party_slot(valet.party_slot),
      slot_flag(valet.slot_flag ? 1 : 0)
{
    advance_generation();
    // Whether the companion lives on the party's DP is its record's, as it joins; a later form
    // change does not alter it.
    dp_consumer = data && data->consumes_dp() ? 1 : 0;

    bool inserted = false;
    // A first-time companion starts at full health. One with an existing record keeps its HP but
    // joins with at least 1, so a stored 0.3 becomes 1.
    data::valet_condition_t& record = condition_for_write(valet_id, &inserted);
    if (inserted) {
        if (data::valet_record_t* listed = data::find_valet(valet_id))
            data::normalise_valet_exp(*listed, 0);
        record.hp = largest_hp;
    } else {
        record.hp = std::max(1.0, std::max(0.0, record.hp));
    }
    record.state = state;

    // Makes the next refresh_down_state read down from the HP; until then down stays 0 and hp()
    // reports the stored value.
    refresh_pending = 1;
    set_companion_active(true, *this);

    // Conditions carried over in the party record decide the form the companion joins in.
    const data::condition_map_t* carried = condition_map();
    const bool hide = holds_condition(carried, condition_hidden);
    if (holds_condition(carried, condition_form)) {
        // The bit is set first, so set_data finds it already matching form and does not count it
        // as a change.
        type |= 0x08;
        set_data(base_data, true, hide, 0);
    } else {
        type &= ~0x08u;
        if (hide)
            set_data(base_data, false, true, 0);
    }

    // Must follow the form choice: this can build the passive map, which reads the form bits of
    // type.
    const bool own_mind = has_passive(info::passive::own_mind);
    ai_active = own_mind ? 1 : 0;
    decision_weight_value = 1.0;
    watch_state = own_mind ? -1 : 1;
}

valet_unit_t::~valet_unit_t()
{
    // Virtual calls made from here still reach this class's overrides, so the party record can be
    // settled before the unit is gone.
    refresh_down_state(*this);
    advance_generation();
}

void valet_unit_t::save(encoder_t& out) const
{
    unit_t::save(out);
    encoder_put_key(out, "valet");
    encoder_t array = pack_begin_array(out);
    // The array is positional, so readers depend on this order. The slot is packed unsigned: the
    // default -2 is written as 4294967294.
    pack_uint(array, uint32_t(party_slot));
    pack_put_bool(array, slot_flag != 0);
    pack_int(array, state);
    pack_end_array(array);
}

void valet_unit_t::post_to_actor()
{
    refresh_down_state(*this);
    clear_conditions();
    npc_unit_t::post_to_actor();
}

const data::level_record_t& valet_record(const valet_unit_t& unit)
{
    // A static fallback keeps the returned reference valid for a companion that is not listed.
    static const data::level_record_t unlisted{};
    const data::valet_record_t* listed = data::get_valet(unit.valet_id);
    return listed ? *listed : unlisted;
}

int32_t valet_unit_t::level() const
{
    return valet_record(*this).level;
}

int32_t valet_unit_t::best_level() const
{
    return valet_record(*this).best_level;
}

int32_t valet_unit_t::max_level() const
{
    return data::valet_max_level();
}

level_change_t valet_unit_t::set_level(int32_t new_level)
{
    data::valet_record_t* listed = data::find_valet(valet_id);
    if (!listed)
        return {};
    // The last argument is 1 only when the level goes down, for instance from 10 to 8.
    const level_change_t change = data::set_valet_level(*listed, new_level, new_level < listed->level ? 1 : 0);
    if (change.change == 2)
        invalidate_cache();
    return change;
}

level_change_t valet_unit_t::gain_exp(int32_t amount)
{
    if (amount == 0)
        return {};
    data::valet_record_t* listed = data::find_valet(valet_id);
    if (!listed)
        return {};
    const level_change_t change = data::add_valet_exp(*listed, amount);
    if (change.change == 2)
        invalidate_cache();
    // A loss of experience still goes through add_valet_exp but leaves the best experience
    // untouched.
    if (amount > 0)
        data::record_valet_best_exp(*listed);
    return change;
}

int32_t valet_unit_t::clamp_exp(bool reset)
{
    data::valet_record_t* listed = data::find_valet(valet_id);
    if (!listed)
        return 0;
    // Returns the experience held before normalising, or 0 on a reset, so it has to be read before
    // the next call changes it.
    const int32_t before = reset ? 0 : listed->exp;
    data::normalise_valet_exp(*listed, reset ? 1 : 0);
    return before;
}

int32_t valet_unit_t::youriki_rank() const
{
    return data::valet_youriki_rank(valet_id);
}

double valet_unit_t::hp() const
{
    if (down)
        return 0.0;
    const data::valet_condition_t* record = condition_of(valet_id);
    return record ? std::max(0.0, record->hp) : 0.0;
}

void set_valet_hp(valet_unit_t& unit, double value)
{
    // Read before the write, so that crossing 1 can be detected: 5 to 0 advances the generation, 5
    // to 3 does not. While down is set both reads give 0, and nothing advances whatever is stored.
    const double old_hp = unit.hp();
    data::valet_condition_t& record = condition_for_write(unit.valet_id);
    double stored = value == 0.0 ? std::numeric_limits<double>::min() : value;
    if (data::difficulty_keeps_one_hp(&data::current_difficulty()) && stored < 1.0)
        stored = 1.0;
    record.hp = stored;
    const double new_hp = unit.hp();
    if ((old_hp >= 1.0) != (new_hp >= 1.0))
        advance_generation();
}

void set_valet_satiety(valet_unit_t&, int32_t value)
{
    set_party_satiety(value);
}

bool valet_unit_t::set_hp_raw(double value, bool, double)
{
    // The cap flag and the maximum are ignored, so a value above the maximum is stored as given.
    set_valet_hp(*this, value);
    return false;
}

range_limit_t valet_unit_t::range_limit() const
{
    if (has_passive(info::passive::unlimited_range))
        return {0, true};
    // 0 means not yet read. The passive is checked ahead of the cache on each call, so gaining or
    // losing it takes effect at once.
    if (range_cache_ == 0)
        range_cache_ = tuning::sight_range();
    return {range_cache_, false};
}

bool valet_unit_t::set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra)
{
    bool changed = false;
    if (((type & 0x08) != 0) != form) {
        type = form ? (type | 0x08) : (type & ~0x08u);
        invalidate_cache();
        changed = true;
    }
    // The base call stands left of the ||, so it runs even when the form bit alone has already
    // made this a change.
    return unit_t::set_data(record, form, hidden_flag, extra) || changed;
}

data::passive_map_ptr valet_unit_t::passive_map() const
{
    return made_passives();
}

const data::passive_map_ptr& valet_unit_t::made_passives() const
{
    if (!passive_holder_) {
        // Any of the bits 0x400, 0x04 and 0x08 counts as a form here, a wider test than the single
        // bit set_data changes.
        const bool form = (type & 0x400) || (type & 0x0C);
        // The skill list asks for the passives again; that nested request builds the map from
        // the inner list, and this one then finds it made.
        const std::vector<data::skill_list_element_t> skills = skill_list().entries;
        data::ensure_valet_passives(passive_holder_, data, skills, form);
        keep_own_passive_kinds(*passive_holder_);
    }
    return passive_holder_;
}

data::condition_map_t& valet_unit_t::condition_map_mut()
{
    // Inserts a record when there is none and marks it stale even if the caller changes nothing;
    // condition_map serves for reading.
    return condition_for_write(valet_id).conditions;
}

const data::condition_map_t* valet_unit_t::condition_map() const
{
    static const data::condition_map_t none;
    const data::valet_condition_t* record = condition_of(valet_id);
    return record ? &record->conditions : &none;
}

void valet_unit_t::invalidate_cache()
{
    passive_holder_.reset();
    range_cache_ = 0;
    unit_t::invalidate_cache();
}

int32_t valet_unit_t::decide(int32_t argument)
{
    return npc_unit_t::decide(argument);
}

double valet_unit_t::decision_weight()
{
    return valet_concealment_value(*this);
}

std::shared_ptr<unit_t> valet_unit_t::previous_in_chain(int32_t key, int32_t flags)
{
    return unit_host().previous_unit(owner, *this, key, flags);
}

std::shared_ptr<void> valet_unit_t::chain_lookup(int32_t key)
{
    return unit_host().chain_entry(owner, *this, key);
}

chain_segment_t valet_unit_t::chain_segment()
{
    return chain_segment_of(*this);
}

void set_companion_active(bool active, unit_t& companion)
{
    const valet_unit_t* valet = as_valet(&companion);
    data::set_valet_active(valet ? valet->valet_id : companion.data_id(), active);
}

void refresh_down_state(valet_unit_t& unit)
{
    if (unit.refresh_pending) {
        unit.refresh_pending = 0;
        unit.down = unit.hp() < 1.0 ? 1 : 0;
    }
    data::remove_keyed_entries(unit.condition_map_mut(), condition_form);
    // Tested before the stored HP is raised, or a fallen companion could read as healthy and stay
    // active. With 0.4 stored and a refresh pending, down becomes 1, the companion leaves the
    // active set and the record is refilled, yet hp() still gives 0 because down is set.
    if (unit.hp() < 1.0 && unit.valet_id != 0)
        set_companion_active(false, unit);
    if (data::valet_condition(unit.valet_id) < 1.0)
        data::set_valet_condition(unit.valet_id, largest_hp);
}

} // namespace tovel::battle::unit
