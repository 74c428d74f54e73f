/*
 * Runs an enemy from one state record that is filled from defaults and then, for a restored unit,
 * from its saved bytes. Methods that alter the record fetch it first and then mark the saved bytes
 * stale, so save() encodes again after a change and otherwise reuses the bytes. The constructor
 * either sets up a new enemy, perhaps with a carried item, or takes over saved bytes and puts the
 * stored form back. Level, best level and experience move together through the level rule.
 * Passives and sight range are caches beside the record, dropped by invalidate_cache() and rebuilt
 * on demand.
 */
#include "battle/unit/enemy.h"

#include <algorithm>
#include <climits>

#include "battle/logic/controllers.h"
#include "battle/unit/unit_host.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "data/report.h"
#include "data/tuning.h"
#include "data/values.h"

namespace tovel::battle::unit {

namespace {

// max_level() in the header returns the same number as a literal, so the two must change together.
constexpr int32_t enemy_level_cap = 0x7FFF;
constexpr int32_t condition_exempt_id = 0x24000019;

// Keeps exp inside the band of the level and the best level at least the level.
void settle_level(enemy_state_t& s)
{
    // With thresholds 100 and 250 for this level and the next, experience 40 becomes 100 and 300
    // becomes 249. The saved form holds no experience, so this is what gives a restored enemy a
    // value that fits its level. The max() keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    const int32_t lo = data::level_exp_threshold(s.level);
    const int32_t next = data::level_exp_threshold(s.level + 1);
    const int32_t hi = std::max(lo, next == INT32_MAX ? INT32_MAX : next - 1);
    s.exp = std::clamp(s.exp, lo, hi);
    s.best_level = std::max(s.best_level, s.level);
}

data::level_change_t apply_level(enemy_state_t& s, int32_t level, int32_t renormalise)
{
    // The rule works on a record of its own, so the three linked values are copied in and back
    // together; writing the level alone would leave the experience outside its band.
    data::level_record_t record{s.level, s.best_level, s.exp};
    const data::level_change_t change = data::set_capped_level(record, enemy_level_cap, level, renormalise);
    s.level = record.level;
    s.best_level = record.best_level;
    s.exp = record.exp;
    return change;
}

// Saved levels are clamped into what a level record can hold.
int32_t saved_level(const packed_value_t* v, int32_t def)
{
    return std::clamp(data::read_int_value(v, def), 1, enemy_level_cap);
}

data::item_t new_carried_item(const info::unitinf_t* record)
{
    data::item_t item;
    item.id = record->id;
    item.info = record;
    if (record->is_equipment()) {
        item.flags = 1;
    } else {
        item.count = 1;
        item.rot = 0.0f;
    }
    return item;
}

void report_damaged_state(const char* what)
{
    std::wostream& s = data::begin_report("battle\\btUnit", __LINE__, true);
    s << L"enemy state: " << what << L"; defaults kept.";
    data::end_report(s);
}

} // namespace

enemy_state_t default_enemy_state()
{
    enemy_state_t s;
    apply_level(s, 1, 0);
    s.start_level = 0;
    return s;
}

// The elements are positional and decode_enemy_state() reads them by index: 0 to 2 conditions, 3
// level, 4 best level, 5 HP, 6 a single item id, 7 data id, 8 items, 9 start level, 10 stock. Any
// change of order must be made in both functions.
std::vector<uint8_t> encode_enemy_state(const enemy_state_t& s)
{
    data::value_writer_t writer;
    encoder_t& root = writer.root();
    data::encode_condition_map(root, s.conditions);
    pack_int(root, s.level);
    pack_int(root, s.best_level);
    data::pack_double(root, s.hp);
    // Holds the place of element 6, which the decoder still reads as an item id; 0 there adds no
    // item.
    pack_int(root, 0);
    pack_int(root, s.data_id);
    // Carried items take one of three shapes: null for none, the item's own array for one, and for
    // more a list that opens with a string. Two items therefore give three elements, and the
    // leading string tells the decoder that items follow instead of the fields of one item.
    if (s.items.empty()) {
        pack_put_null(root);
    } else if (s.items.size() == 1) {
        encoder_t item = pack_begin_array(root);
        data::encode_item(item, s.items.front());
        pack_end_array(item);
    } else {
        encoder_t list = pack_begin_array(root);
        encoder_put_key(list, "");
        for (const data::item_t& i : s.items) {
            encoder_t item = pack_begin_array(list);
            data::encode_item(item, i);
            pack_end_array(item);
        }
        pack_end_array(list);
    }
    pack_int(root, s.start_level);
    // Null keeps "not set" apart from a stock of 0: an unset stock is worked out from the level in
    // take_stock(), while a stored 0 means nothing is left.
    if (s.stock_set)
        pack_int(root, s.stock);
    else
        pack_put_null(root);
    return writer.finish();
}

bool decode_enemy_state(enemy_state_t& s, const uint8_t* first, const uint8_t* last)
{
    // Having no bytes returns without a report, unlike bytes that do not decode to an array of at
    // least three elements, the number the condition map needs.
    if (!first || first == last)
        return false;
    const uint8_t* cursor = first;
    const packed_value_t root = decode_value(cursor, last, false);
    const packed_value_t::array_t* a = root.array();
    if (!a || a->size() < 3) {
        report_damaged_state("not a saved state");
        return false;
    }
    // From here on nothing refuses the state: each element either reads or keeps its default, so
    // the record is filled in place (a copy would cost its item queue's storage for every enemy
    // of a restored floor).
    enemy_state_t& read = s;
    read.conditions.clear();
    data::decode_condition_map(read.conditions, (*a)[0], (*a)[1], (*a)[2]);
    // A state may have fewer than eleven elements; an index past its end gives null instead of
    // reading outside the array.
    auto at = [&](size_t i) -> const packed_value_t* { return i < a->size() ? &(*a)[i] : nullptr; };
    read.level = saved_level(at(3), 1);
    read.best_level = saved_level(at(4), 1);
    if (const packed_value_t* hp = at(5))
        read.hp = data::unpack_as_double(*hp, read.hp);
    read.items.clear();
    // A non-zero id in element 6 becomes the first carried item, ahead of those in element 8. An
    // id without a record is dropped.
    if (const int32_t old_id = data::read_int_value(at(6), 0); old_id != 0)
        if (const info::unitinf_t* record = tables::btUnit.find(old_id))
            read.items.push_back(new_carried_item(record));
    read.data_id = data::read_int_value(at(7), read.data_id);
    if (const packed_value_t* items = at(8); items && items->array() && !items->array()->empty()) {
        const packed_value_t::array_t& list = *items->array();
        auto take = [&](const packed_value_t& v) {
            data::item_t item = data::decode_item(v);
            // An item whose record is gone cannot be carried.
            if (item.id != 0 && item.info)
                read.items.push_back(item);
        };
        if (packed_value_is_string(list[0])) {
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i].array())
                    take(list[i]);
        } else {
            take(*items);
        }
    }
    // The fallback is the level read above, so this has to come after element 3.
    read.start_level = data::read_int_value(at(9), read.level);
    const value_result_t<int32_t> stock = at(10) ? data::read_optional_int(*at(10)) : value_result_t<int32_t>{};
    read.stock = stock.ok ? stock.value : 0;
    read.stock_set = stock.ok ? 1 : 0;
    settle_level(read);
    return true;
}

enemy_unit_t::enemy_unit_t(const unit_init_t& init, const enemy_init_t& enemy) : npc_unit_t(init)
{
    if (enemy.is_new) {
        stir_generator(seeds);
        enemy_state_t& s = state_record();
        s.start_level = enemy.start_level;
        // A start level of 0 or below starts at level 1.
        data::level_record_t record{};
        data::set_capped_level(record, enemy_level_cap, std::max(enemy.start_level, 1), 0);
        s.level = record.level;
        s.best_level = record.best_level;
        s.exp = record.exp;
        // The base version is called by name because the enemy's own max_hp() returns at least the
        // current HP, and that is still the largest finite double from the default state.
        s.hp = unit_t::max_hp();
        changed();
        // The exclusions are tested before the trial, so an enemy that cannot carry an item makes
        // no draw from the battle's random numbers. A chosen id of 0, or one without a record,
        // leaves it with nothing.
        const bool no_drop = (type & 0x600) || (base_data && base_data->drops_nothing()) ||
                             (data && data->inert()) || (type & 0x0C);
        if (!no_drop && unit_host().battle_trial(owner, tuning::enemy_item_chance())) {
            system_t* battle = owner;
            const int32_t id =
                data::choose_weighted_config_value(false, [battle] { return unit_host().battle_word(battle); });
            if (const info::unitinf_t* record_of_item = id ? tables::btUnit.find(id) : nullptr)
                s.items.push_back(new_carried_item(record_of_item));
        }
    } else {
        // The bytes must be in place and marked valid before the first state_record() call, which
        // decodes them; changed() may follow only after that.
        encoded_ = enemy.saved;
        encoded_valid_ = 1;
        enemy_state_t& s = state_record();
        changed();
        settle_level(s);
        // Inside the constructor this call reaches the enemy's own set_data(), which also writes
        // data_id back. A stored id without a record leaves the unit on the record it was
        // constructed with.
        if (s.data_id != 0)
            if (const info::unitinf_t* form = tables::btUnit.find(s.data_id))
                set_data(form, false, false, 0);
    }
    // Asked after the stored form is back, because the passives are made from the current data
    // record.
    const bool own_mind = has_passive(info::passive::own_mind);
    ai_active = own_mind ? 1 : 0;
    decision_weight_value = 1.0;
    watch_state = own_mind ? -1 : 1;
}

enemy_unit_t::~enemy_unit_t() = default;

enemy_state_t& enemy_unit_t::build_state_record() const
{
    state_ = default_enemy_state();
    // Bytes marked stale are ignored here. Calling changed() before the state is built would
    // therefore replace a restored enemy's saved state with the defaults, which is why writers
    // fetch the record first.
    if (!encoded_.empty() && encoded_valid_ == 1)
        decode_enemy_state(state_, encoded_.data(), encoded_.data() + encoded_.size());
    state_.built = 1;
    return state_;
}

void enemy_unit_t::save(encoder_t& out) const
{
    unit_t::save(out);
    if (!encoded_valid_) {
        encoded_ = encode_enemy_state(state_record());
        encoded_valid_ = 1;
    }
    encoder_put_key(out, "npc");
    encoder_put_binary(out, encoded_.data(), encoded_.data() + encoded_.size());
}

// A negative x counts as absent unless type bit 0x100 is set; past that, the hide test decides.
bool enemy_unit_t::is_present()
{
    if (x < 0 && !(type & 0x100))
        return false;
    return !hide_test();
}

void enemy_unit_t::stir()
{
    if (!(type & 0x200))
        return;
    stir_generator(seeds);
    logic::stir_ai(*this);
}

int32_t enemy_unit_t::level() const
{
    return state_record().level;
}

int32_t enemy_unit_t::best_level() const
{
    return state_record().best_level;
}

// Asking for the current level returns early and leaves the encoded bytes and caches valid.
// Renormalising is requested only when the level goes down.
level_change_t enemy_unit_t::set_level(int32_t new_level)
{
    enemy_state_t& s = state_record();
    if (new_level == s.level)
        return {};
    changed();
    const int32_t old_level = s.level;
    const level_change_t change = apply_level(s, new_level, new_level < old_level ? 1 : 0);
    // The start level moves by the change that really took place, after the cap, not by the one
    // asked for: going from 10 to 15 turns a start level of 8 into 13. The sum is done in 64 bits
    // so that it cannot overflow before the clamp.
    s.start_level = int32_t(std::clamp<int64_t>(int64_t(s.start_level) + s.level - old_level, INT32_MIN, INT32_MAX));
    if (change.change == 2)
        invalidate_cache();
    return change;
}

double enemy_unit_t::hp() const
{
    return state_record().hp;
}

double enemy_unit_t::max_hp() const
{
    if (data && data->inert())
        return data->hp_fixed_at_one() ? 1.0 : unit_t::max_hp();
    // HP may stand above the computed maximum, and the maximum then follows it: 120 HP against a
    // computed 100 gives 120, which keeps shares of the maximum at 1 or below. max_hp_again()
    // gives 100 in that case.
    return std::max(unit_t::max_hp(), hp());
}

double enemy_unit_t::max_hp_again() const
{
    if (data && data->hp_fixed_at_one())
        return 1.0;
    return unit_t::max_hp();
}

bool enemy_unit_t::set_hp_raw(double value, bool cap, double maximum)
{
    // The replacement comes before the cap test, so a request for full HP ends at the maximum and
    // returns false.
    if (value >= 99999.0)
        value = maximum;
    enemy_state_t& s = state_record();
    changed();
    // With HP 30 and a maximum of 50, a capped 70 stores 50 and returns false, while an uncapped
    // 70 is stored whole and returns true. Decreases, and units fixed at 1 HP, skip this branch
    // even with cap set.
    if (cap && value > s.hp && !(data && data->hp_fixed_at_one())) {
        s.hp = std::min(maximum, value);
        return false;
    }
    s.hp = value;
    return value > maximum;
}

bool enemy_unit_t::is_hp_low() const
{
    if (type & 0x200)
        return unit_t::is_hp_low();
    const double h_now = hp();
    if (h_now < 1.0)
        return true;
    // A maximum below 1 is raised to 1 so that the division below cannot be by zero.
    const double m = std::max(1.0, max_hp());
    const double h = std::min(h_now, m);
    const double t = tuning::enemy_low_hp_first();
    const double u = tuning::enemy_low_hp_last();
    double threshold = t;
    // The threshold runs in a straight line from the first value at level 1 to the last at level
    // 100 and stays there beyond. With 0.1 and 0.4, level 34 gives 0.1 + 0.3 * 33 / 99 = 0.2, so
    // 19 of 100 HP is low. The min and max let the line fall as well as rise.
    if (t != u)
        threshold = std::clamp(t + (u - t) * double(level() - 1) / 99.0, std::min(t, u), std::max(t, u));
    return h / m <= threshold;
}

range_limit_t enemy_unit_t::range_limit() const
{
    if (has_passive(info::passive::unlimited_range))
        return {0, true};
    // 0 means the range has not been read since the last invalidate_cache().
    if (range_cache_ == 0)
        range_cache_ = tuning::sight_range();
    return {range_cache_, false};
}

bool enemy_unit_t::set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra)
{
    const bool changed_record = unit_t::set_data(record, form, hidden_flag, extra);
    // made_passives() depends on this bit, so flipping it must drop the cached passives even when
    // the record stays the same. False is returned only if neither the record nor the bit changed.
    if (((type & 0x400) != 0) != form) {
        type = form ? (type | 0x400) : (type & ~0x400u);
        invalidate_cache();
    } else if (!changed_record) {
        return false;
    }
    enemy_state_t& s = state_record();
    changed();
    s.data_id = data_id() == base_id() ? 0 : data_id();
    return true;
}

bool enemy_unit_t::carries(int32_t condition_id) const
{
    const data::condition_map_t& map = state_record().conditions;
    // Compares the id inside each entry and not the map's key, so the key a condition is stored
    // under does not matter.
    return std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.second.id == condition_id; });
}

// cannot_act() answers with this result, so a change here also decides whether the enemy can act.
bool enemy_unit_t::foe_exempt() const
{
    return (data && data->inert()) || carries(condition_exempt_id);
}

bool enemy_unit_t::condition_exempt() const
{
    return carries(condition_exempt_id);
}

bool enemy_unit_t::is_blocked() const
{
    return unit_t::is_blocked() || carries(condition_exempt_id);
}

bool enemy_unit_t::friend_exempt() const
{
    return carries(condition_exempt_id);
}

// The returned copy shares ownership, so the caller's map survives an invalidate_cache() that
// happens while it is in use.
data::passive_map_ptr enemy_unit_t::passive_map() const
{
    return made_passives();
}

const data::passive_map_ptr& enemy_unit_t::made_passives() const
{
    if (!passives_cache_) {
        const bool form = (type & 0x400) || (type & 0x0C);
        // The skill list asks for the passives again; that nested request builds the map from
        // the inner list, and this one then finds it made.
        const std::vector<data::skill_list_element_t> skills = skill_list().entries;
        data::ensure_shared_object(passives_cache_, data, skills, form);
        // After a nested request the filter runs twice on the same map, so it must give the same
        // result when repeated.
        keep_own_passive_kinds(*passives_cache_);
    }
    return passives_cache_;
}

// Writes through the returned reference cannot be noticed here, so the bytes are marked stale in
// advance. A caller that writes after a later save() must ask for the map again, or that change is
// missing from the next one.
data::condition_map_t& enemy_unit_t::condition_map_mut()
{
    enemy_state_t& s = state_record();
    changed();
    return s.conditions;
}

const data::condition_map_t* enemy_unit_t::condition_map() const
{
    return &state_record().conditions;
}

void enemy_unit_t::invalidate_cache()
{
    passives_cache_.reset();
    range_cache_ = 0;
    unit_t::invalidate_cache();
}

data::item_t enemy_unit_t::add_item(const data::item_t& item)
{
    // Fields that do not apply to the kind of item are cleared: count and rot for equipment, level
    // and appends for the rest, owner for both. The return value is the item as stored, which may
    // differ from the argument.
    data::item_t stored = item;
    if (stored.is_equipment()) {
        stored.count = 0;
        stored.rot = 0.0f;
        stored.owner = 0;
    } else {
        stored.owner = 0;
        stored.level = 0;
        stored.appends[0] = stored.appends[1] = 0;
    }
    enemy_state_t& s = state_record();
    changed();
    s.items.push_back(stored);
    return stored;
}

bool enemy_unit_t::any_state_id(const std::function<bool(const data::item_t&)>& predicate) const
{
    const enemy_state_t& s = state_record();
    return std::any_of(s.items.begin(), s.items.end(), [&](const data::item_t& i) { return predicate(i); });
}

bool enemy_unit_t::any_item_mut(const std::function<bool(data::item_t&)>& predicate)
{
    enemy_state_t& s = state_record();
    // Marked before the loop because the predicate may edit an item and still return false.
    changed();
    for (data::item_t& i : s.items)
        if (predicate(i))
            return true;
    return false;
}

data::item_t enemy_unit_t::take_item_if(const std::function<bool(const data::item_t&)>& predicate)
{
    enemy_state_t& s = state_record();
    for (auto it = s.items.begin(); it != s.items.end(); ++it)
        if (predicate(*it)) {
            // Copied out before erase(), which destroys the element. When nothing matches, a
            // default item is returned and the encoded bytes stay valid.
            data::item_t taken = *it;
            s.items.erase(it);
            changed();
            return taken;
        }
    return {};
}

void enemy_unit_t::clear_state_ids(std::deque<data::item_t>& out)
{
    enemy_state_t& s = state_record();
    if (s.items.empty())
        return;
    // Items are appended to out in carrying order, after whatever it already holds.
    changed();
    for (data::item_t& i : s.items)
        out.push_back(std::move(i));
    s.items.clear();
}

int32_t enemy_unit_t::take_stock(const take_effect_t& effect) const
{
    const enemy_state_t& s = state_record();
    // A set stock wins over the effect's rule even at 0, so an emptied enemy does not fill up
    // again from its level.
    if (s.stock_set)
        return std::max(s.stock, 0);
    if (effect.kind == 62 && effect.rule)
        return data::scaled_count(*effect.rule, s.level);
    return 0;
}

int32_t enemy_unit_t::add_take_stock(int32_t amount)
{
    enemy_state_t& s = state_record();
    // Counting starts from 0 when no stock is set. The result is the amount really added: with
    // room for 1 more below INT32_MAX, adding 5 returns 1, and a negative amount adds nothing.
    const int64_t b = s.stock_set ? std::max(s.stock, 0) : 0;
    const int64_t c = amount < 0 ? b : std::min<int64_t>(b + amount, INT32_MAX);
    if (c - b < 1)
        return 0;
    s.stock = int32_t(c);
    s.stock_set = 1;
    changed();
    return int32_t(c - b);
}

int32_t enemy_unit_t::take_from_stock(const take_effect_t& effect, int32_t amount)
{
    if (effect.kind != 62 || !effect.rule)
        return 0;
    // The rule's count limits a single take and also serves as the starting stock while none is
    // set. With a count of 10, taking 4 leaves 6; asking for 20 next is limited to 10, leaves 0
    // and returns 6.
    const int32_t c = data::scaled_count(*effect.rule, level());
    const int32_t d = take_stock(effect);
    const int32_t wanted = std::max(amount, 0);
    const int32_t n = std::max(d - std::min(wanted, c), 0);
    if (d - n <= 0)
        return 0;
    enemy_state_t& s = state_record();
    s.stock = n;
    s.stock_set = 1;
    changed();
    return d - n;
}

int32_t enemy_unit_t::take_all_stock()
{
    enemy_state_t& s = state_record();
    if (!s.stock_set || s.stock <= 0)
        return 0;
    const int32_t old = s.stock;
    // stock_set stays 1, so take_stock() goes on answering 0 instead of the level's count.
    s.stock = 0;
    changed();
    return old;
}

} // namespace tovel::battle::unit
