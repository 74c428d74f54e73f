/*
 * Carries one attack's damage as a double from a base value through bonuses, resistances and
 * limits to the final amount. compute_attack_damage sets the order, and it matters, because some
 * steps add, others multiply and several impose a minimum. The steps share an attack_terms_t;
 * base_damage has to run first, since it may replace the element and the passive table that later
 * steps read. Chance rolls go through the streams of the dungeon run record, so an added or
 * dropped roll shifts the later ones. HP is not changed here, but the subject's hit state and the
 * defender's messages are.
 */
#include "battle/logic/attack_damage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "battle/act/targets.h"
#include "battle/logic/attack_effect.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

// Reads a word by its byte offset, because its meaning depends on the passive's kind: an element,
// a race, a condition or an id. An offset that would reach past the record gives 0.
int32_t passive_int(const info::passiveinf_t& record, size_t offset)
{
    int32_t v = 0;
    if (offset + sizeof v <= sizeof record)
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof v);
    return v;
}

// Multiplies in float and widens afterwards, so the float rounding is part of the result: 3 times
// 0.1f gives about 0.300000012. The count must not be negative, as it passes through an unsigned
// type.
double count_times(int32_t count, float value)
{
    return double(float(uint32_t(count)) * value);
}

// Rounds toward zero: 7.9 becomes 7 and -7.9 becomes -7.
double truncate_damage(double damage)
{
    const double magnitude = std::fabs(damage);
    // Past the 32-bit range (and NaN) the integer part is the one out-of-range value.
    if (!(magnitude < 2147483648.0))
        return damage < 0.0 ? -2147483648.0 : 2147483648.0;
    const double whole = double(int32_t(magnitude));
    return damage < 0.0 ? -whole : whole;
}

// The value just below the next power of ten: 350 has two digits after its first, so 10 grows to
// 1000 and the result lies just under it. Anything below 1, and NaN, counts as 1 and gives just
// under 10.
double row_of_nines(double v)
{
    if (!(v >= 1.0))
        v = 1.0;
    double power = 10.0;
    for (int digits = int(std::floor(std::log10(v))); digits > 0 && std::isfinite(power); --digits)
        power *= 10.0;
    return next_double_down(power);
}

// Kills and immunity by race ask for the recorded race, while the race bonuses let the passive
// replace it. 0 means no race, and the callers test for it before they compare.
int32_t unit_race(const unit::unit_t& unit, bool with_override)
{
    if (with_override && unit.has_passive(info::passive::race_override))
        return 0x28000001;
    return unit.data ? unit.data->unit.race : 0;
}

int32_t effect_element(const info::skillinf_t& effect, const unit::unit_t* attacker)
{
    const int32_t element = effect.element;
    // -2 stands for the attacker's own element. Without an attacker the result is -1, which
    // apply_element_affinity leaves alone.
    if (element == -2)
        return attacker ? attacker->attack_element() : -1;
    return element;
}

namespace {

constexpr double largest_float = 3.4028234663852886e38;
constexpr double tiny = 2.2250738585072014e-308;

bool bit(uint8_t byte, int b)
{
    return ((byte >> b) & 1) != 0;
}

double at_least(double v, double floor_value)
{
    // std::max would hand a NaN in its first argument straight back, hence the separate test.
    return std::isnan(v) ? floor_value : std::max(v, floor_value);
}

const info::difficultyinf_t& battle_difficulty(const unit::unit_t* unit)
{
    if (unit && unit->owner && unit->owner->difficulty)
        return *unit->owner->difficulty;
    return data::current_difficulty();
}

float difficulty_float(const info::difficultyinf_t& d, size_t offset)
{
    float v = 0.0f;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&d) + offset, sizeof v);
    return v;
}

bool roll_on(rule_stream stream, double p)
{
    // Taken by reference from the editable record, so the roll moves the stored stream on.
    uint32_t& state = data::dungeon_record().edit().streams[size_t(stream)];
    return data::roll_chance(state, p);
}

void discard_on(rule_stream stream)
{
    xorshift32_t engine = load_rule_engine(stream);
    xorshift32_discard(engine, 1);
    // Without storing the engine again, the skipped draw would not count for later rolls.
    store_rule_engine(stream, engine);
}

bool own_list_empty(const unit::unit_t& unit)
{
    const data::condition_map_t* map = unit.condition_map();
    return !map || map->empty();
}

// The condition-linked kinds: an entry applies when its word names a carried condition, or is INT_MIN and
// the unit carries a condition marked by btCondition byte 50 bit 3.
double condition_linked_sum(const unit::unit_t& unit, info::passive kind, int32_t side)
{
    double sum = 0.0;
    // The binary search below relies on these ids being in ascending order.
    const std::vector<int32_t> carried = condition_ids(unit);
    for (const auto& [record, count] : unit.collect_passives(kind)) {
        const int32_t v = passive_int(*record, 16);
        const bool applies = v == INT_MIN ? carries_flagged_condition(unit, 50, 3)
                                          : std::binary_search(carried.begin(), carried.end(), v);
        // Each applying record adds its value once, whatever its count.
        if (applies)
            sum += passive_side_value(*record, side);
    }
    return sum;
}

// The most negative and the most positive of a float field over the records, added as floats.
struct extremes_t {
    // Both start at 0, so bonuses of one sign do not stack: 0.5, 0.25 and -0.25 give 0.5 - 0.25 =
    // 0.25.
    float low = 0.0f;
    float high = 0.0f;
    void add(float v)
    {
        if (v < low)
            low = v;
        if (v > high)
            high = v;
    }
    double sum() const { return double(low + high); }
};

// A unit's kind-79 damage passives count while its controller finds it inside a marked area
// (the presence state the cell entry keeps: 1 inside, -1 outside, 0 not tracked).
int32_t controller_presence(const unit::unit_t& unit)
{
    return unit.log ? unit.log->area_presence : 0;
}

// The four stat values of a record standing in for an attacker, at the battle's level.
void source_stats(const info::unitinf_t& source, const unit::unit_t* attacker, double (&out)[4])
{
    // Level 1 without a battle, and never below 1 with one.
    int32_t level = attacker && attacker->owner ? attacker->owner->floor_info.depth : 1;
    data::compute_level_stats(std::max(level, 1), {}, source, out);
}

// Text 177 for each of the player's worn equipment whose kind-67 passive names the race.
void note_race_immunity(unit_snapshot_t& defender, const unit::unit_t& player, int32_t race)
{
    const data::item_container_t& bag = data::bag().ensure_decoded();
    for (const data::item_t& item : bag.entries) {
        // Only equipment worn by this very player counts; an owner of 0 means nobody wears it.
        if (!item.is_equipment() || item.owner == 0 || item.owner != player.data_id())
            continue;
        bool names = false;
        for (const auto& [record, count] :
             data::item_passives_of_kind(item, info::passive::spares_race, player.data_id(), true))
            names = names || passive_int(*record, 16) == race;
        if (!names)
            continue;
        data::battle_message_t m = data::expand_text_tags(177, 0);
        data::replace_item_tag(m, item);
        unit::tagged_name(m, *defender.unit);
        defender.changes.messages.push_back(make_shared_wstring(m.text));
    }
}

} // namespace

double apply_element_affinity(double damage, int32_t element, const unit_snapshot_t& defender,
                              const passive_query_t* attacker, bool with_attacker)
{
    // Only elements 0 to 2 can be resisted or strengthened; anything else leaves the damage as it
    // came.
    if (element < 0 || element > 2 || !defender.unit)
        return damage;
    const int side = defender.side;
    double resist = 0.0;
    double negative = 0.0;
    for (const auto& [record, count] : defender.unit->collect_passives(info::passive::element_resistance)) {
        const int32_t e = passive_int(*record, 16);
        const int32_t mode = passive_int(*record, 20);
        // INT_MIN covers every element. Entries with a positive mode have no part in this sum.
        if ((e != element && e != INT_MIN) || mode > 0)
            continue;
        const double v = count_times(count, passive_side_value(*record, side));
        resist += v;
        if (mode < 0)
            negative += v;
    }
    // Makes resistances of negative mode count twice over: 0.5 alone becomes 0.5 + 0.5 * 0.5 =
    // 0.75, so 100 damage falls to 25, the same as halving it twice.
    if (negative != 0.0)
        resist += (1.0 - negative) * negative;
    double bonus = 0.0;
    if (with_attacker && attacker)
        for (const auto& [record, count] : attacker->collect_passives(info::passive::element_bonus))
            if (passive_int(*record, 16) == element)
                bonus += count_times(count, passive_side_value(*record, side));
    // Bonus and resistance are added before they multiply: a bonus of 0.25 against a resistance of
    // 0.5 turns 100 into 75. A resistance above 1 plus the bonus makes the damage negative.
    return damage * (bonus - resist + 1.0);
}

double apply_attacker_modifier(double damage, info::passive kind, const passive_query_t& attacker,
                               const info::skillinf_t& effect)
{
    if (!attacker.has_passive(kind))
        return damage;
    const bool restricted_ok = effect.is_item_use() && effect.seal_group_b();
    const info::passiveinf_t* last = nullptr;
    // Entries do not stack; the last fitting one in the collection's order wins. An entry whose
    // word is 1 needs an effect that passes both tests above.
    for (const auto& [record, count] : attacker.collect_passives(kind))
        if (passive_int(*record, 16) != 1 || restricted_ok)
            last = record;
    if (!last)
        return damage;
    // With value2 0.5 and value 10, damage 100 becomes 100 + 50 + 10 = 160.
    return damage + damage * double(last->value2) + double(last->value);
}

double apply_defender_modifier(double damage, info::passive kind, const unit::unit_t& defender)
{
    if (!defender.has_passive(kind))
        return damage;
    const data::passive_counts_t entries = defender.collect_passives(kind);
    if (entries.empty())
        return damage;
    // The last entry alone applies here as well, by the same formula but with no restriction on
    // the effect.
    const info::passiveinf_t& last = *entries.rbegin()->first;
    return damage + damage * double(last.value2) + double(last.value);
}

double critical_chance(const info::skillinf_t& effect, const unit::unit_t& user, const unit_snapshot_t& defender,
                       bool special)
{
    const int32_t a = effect.critical_percent();
    const int32_t b = effect.miss_percent();
    const int32_t c = effect.kill_percent();
    // Once the three percentages reach 100, the miss share drops out: 50, 30 and 30 give 50 / 80 =
    // 0.625. Below that, 30 is simply 0.3. The tiny lower bound keeps the divisor above zero.
    if (a != 0)
        return a + b + c >= 100 ? a / std::max(tiny, double(a + c)) : a / 100.0;
    double p = 0.0;
    // The passives below help physical attacks only, and a user marked never physical gets nothing
    // from them.
    const bool phys = (user.data && user.data->never_physical()) ? false : bit(effect.attack_flags(0), 0);
    if (!phys || !defender.unit)
        return p;
    const unit::unit_t& d = *defender.unit;
    const bool special_defender = bit(second_flag_byte(d), 2) || (first_flag_byte(d) & 0x0C) != 0;
    for (const auto& [record, count] : user.collect_passives(info::passive::critical_chance)) {
        if (passive_int(*record, 16) != 0 && !special)
            continue;
        double chance = 0.0;
        if (special_defender) {
            // Against a special defender the chance is a whole number of ten-thousandths, so 2500
            // means 0.25; INT_MIN means the passive does not work on it.
            const int32_t w = passive_int(*record, 20);
            if (w == INT_MIN)
                continue;
            chance = w / 10000.0;
        } else {
            chance = passive_side_value(*record, defender.side);
        }
        if (!std::isnan(chance))
            p = std::max(p, chance);
    }
    return p;
}

namespace {

// What every step of one attack's damage reads: the inputs, the effect's parameter bytes and
// what follows from them.
struct attack_terms_t {
    // The terms refer to the caller's objects and own none of them, so they must not outlive the
    // inputs.
    const attack_inputs_t& in;
    const info::skillinf_t& effect;
    unit_snapshot_t& attacker;
    unit_snapshot_t& defender;
    passive_query_t& query;
    // Either unit may be null, so every step tests before it reads one.
    const unit::unit_t* au;
    const unit::unit_t* du;
    uint8_t p0, p1, p2, p3;
    int32_t race_id;
    double multiplier;
    double addend;
    // Not fixed: base_damage replaces it for a thrown item or a source record.
    int32_t element;
    bool ignores_defence;
    // 0 when the effect needs no finishing blow, 1 when the attacker has one, -1 when it lacks it.
    int32_t finishing_blow;
    bool phys;
    int32_t side;
};

attack_terms_t attack_terms(const attack_inputs_t& in)
{
    // The effect, both snapshots and the attacker's query are read without a test, so the caller
    // must supply all four.
    const info::skillinf_t& effect = *in.effect;
    passive_query_t& query = *in.attacker_query;
    const unit::unit_t* au = in.attacker->unit;
    const uint8_t p0 = effect.attack_flags(0);
    int32_t finishing_blow = 0;
    if (bit(p0, 6))
        finishing_blow = query.has_passive(info::passive::finishing_blow) ? 1 : -1;
    // The values are matched to the fields by position, so both lists have to keep the same order.
    return {in,
            effect,
            *in.attacker,
            *in.defender,
            query,
            au,
            in.defender->unit,
            p0,
            effect.attack_flags(1),
            effect.attack_flags(2),
            effect.attack_flags(3),
            effect.attack_race(),
            effect.effect_value,
            effect.effect_value2,
            effect_element(effect, au),
            bit(p0, 7) || in.lead,
            finishing_blow,
            au && au->data && au->data->never_physical() ? false : bit(p0, 0),
            in.defender->side};
}

// The base damage of an item thrown as a lead's attack: the item's own stats, element and
// passives.
double item_base_damage(attack_terms_t& a, attack_outcome_t& out)
{
    const data::item_t& item = *a.in.item;
    const info::unitinf_t& item_record = *item.info;
    double stats[4] = {0, 0, 0, 0};
    const double ones[4] = {1, 1, 1, 1};
    data::add_item_stats(item, stats, ones, nullptr);
    double base = 0.0;
    // Only one stat of the item counts. An item that fits none of these cases keeps a base of 0
    // and works through the addend alone.
    if (item_record.raises_third_stat())
        base = stats[3];
    else if (item_record.kind == 7 || item_record.kind == 6)
        base = stats[1];
    else if (item_record.kind == 8)
        base = stats[2];
    out.special = true;
    a.element = item_record.item_element();
    // A thrown item cannot borrow the attacker's element, so -2 becomes no element.
    if (a.element == -2)
        a.element = -1;
    out.item_passives =
        std::make_shared<data::passive_map_t>(data::build_keyed_map(item, a.au ? a.au->data_id() : 0, true));
    // From here on, the query is pointed at the item's passives. The outcome owns that table and
    // so has to live as long as the query uses it.
    a.query.table = out.item_passives.get();
    // The addend goes in before the multiplier: base 10, addend 5 and multiplier 2 give 30, where
    // the usual formula in base_damage gives 25.
    return (a.addend + base) * a.multiplier;
}

// Base damage.
double base_damage(attack_terms_t& a, attack_outcome_t& out)
{
    const attack_inputs_t& in = a.in;
    const unit::unit_t* au = a.au;
    if (bit(a.p1, 5) && in.lead && in.item && in.item->info)
        return item_base_damage(a, out);
    // Large enough to outlast the steps between; finish_damage then puts an amount based on the
    // defender's HP in its place.
    if (bit(a.p1, 3))
        return largest_float;
    // A fixed amount: neither stats nor the multiplier touch it, but the later steps still do.
    if (bit(a.p0, 4))
        return a.addend;
    // The first flag set in this order picks the stat, so when several are set the earlier one
    // wins.
    const int32_t k = bit(a.p1, 4) ? 28 : bit(a.p0, 2) ? 19 : bit(a.p0, 3) ? 23 : bit(a.p0, 1) ? 4 : 2;
    double base = 0.0;
    if (in.source) {
        a.element = a.effect.element == -2 ? -1 : a.effect.element;
        double stats[4] = {0, 0, 0, 0};
        source_stats(*in.source, au, stats);
        // A source record has only four stats, so a higher number gives 0 rather than reading past
        // the array.
        base = k >= 1 && k <= 4 ? stats[k - 1] : 0.0;
    } else {
        base = stat_value(a.attacker, a.defender, k, 0.0);
        if (au && au->is_player() && k == 2) {
            double sm = 0.0, sa = 0.0;
            for (const auto& [record, count] : au->collect_passives(info::passive::attack_stat_bonus)) {
                sm += count_times(count, record->value2);
                sa += count_times(count, record->value);
            }
            // A positive bonus always raises the value: with 0.5, a base of 10 becomes 15 and one
            // of -10 becomes -5.
            if (sm != 0.0)
                base *= base < 0.0 ? 1.0 - sm : 1.0 + sm;
            if (sa != 0.0)
                base += sa;
        }
        if (bit(a.p2, 2) && au && au->is_player())
            base *= std::max(1.0, double(unit::party_mp()));
    }
    out.special = a.effect.is_special();
    // An effect that needs a finishing blow the attacker lacks falls back to the bare stat.
    return a.finishing_blow == -1 ? base : a.multiplier * base + a.addend;
}

// Instant kill: whether the attack kills its target outright.
bool rolls_instant_kill(const attack_terms_t& a)
{
    const attack_inputs_t& in = a.in;
    const unit::unit_t* du = a.du;
    // These cases end before any roll and leave the kill stream untouched.
    const bool exempt = !du || bit(a.p1, 3) || (second_flag_byte(*du) & 0x06) != 0 ||
                        (first_flag_byte(*du) & 0x0C) != 0 || in.source;
    if (exempt)
        return false;
    const int32_t race = unit_race(*du, false);
    const int32_t pa = a.effect.critical_percent(), pb = a.effect.miss_percent(), pc = a.effect.kill_percent();
    if (bit(a.p1, 0) && race != 0 && race == a.race_id)
        return true;
    // A kill percentage settles the matter alone, and the passives below are not asked. As for
    // criticals, the miss share drops out at 100: 50, 30 and 30 give 30 / 80 = 0.375.
    if (pc != 0) {
        const double p = pa + pb + pc >= 100 ? pc / std::max(tiny, double(pa + pc)) : pc / 100.0;
        return roll_on(rule_stream::kill, p);
    }
    if (bit(a.p1, 7))
        return roll_on(rule_stream::kill, tuning::effect_kill_chance());
    if (!a.phys)
        return false;
    bool named = false;
    // A passive naming the target's race kills without a roll.
    if (race != 0)
        for (const auto& [record, count] : a.query.collect_passives(info::passive::race_kill))
            named = named || passive_int(*record, 16) == race;
    if (named)
        return true;
    bool kill = false;
    if (a.query.has_passive(info::passive::instant_kill) && !du->has_passive(info::passive::instant_kill_guard)) {
        // An ordinary attack skips one draw first, so its rolls start one place further along the
        // stream than those of a special one.
        if (!a.effect.is_special())
            discard_on(rule_stream::kill);
        for (const auto& [record, count] : a.query.collect_passives(info::passive::instant_kill)) {
            double p = passive_side_value(*record, a.side);
            if (in.order_flag)
                p *= tuning::ordered_kill_factor();
            if (!(p > 0.0))
                continue;
            // One roll for each count until one succeeds: two at 0.5 kill in 75 percent of cases.
            for (int32_t i = 0; i < count && !kill; ++i)
                kill = roll_on(rule_stream::kill, p);
            if (kill)
                break;
        }
    }
    return kill;
}

// Rate x: race, conditions, category and critical bonuses.
double rate_x(const attack_terms_t& a, bool critical)
{
    const attack_inputs_t& in = a.in;
    const unit::unit_t* au = a.au;
    const unit::unit_t* du = a.du;
    // Bonuses add up on this 1 before anything is multiplied: 0.5 and 0.25 together give 1.75.
    double x = 1.0;
    if (a.phys && a.query.has_passive(info::passive::race_bane) && du) {
        const int32_t race = unit_race(*du, true);
        if (race != 0)
            for (const auto& [record, count] : a.query.collect_passives(info::passive::race_bane))
                if (passive_int(*record, 16) == race)
                    x += count_times(count, record->value2);
    }
    if (bit(a.p2, 5) && a.race_id != 0 && du && a.race_id == unit_race(*du, true))
        x += tuning::race_match_bonus();
    // Left out for a lead's attack and for a source record, where the attacker's own conditions
    // and category bonuses do not apply.
    if (!in.lead && !in.source && au) {
        if (a.phys && !own_list_empty(*au))
            x += condition_linked_sum(*au, info::passive::condition_linked_dealt, a.side);
        extremes_t e;
        for (const auto& [record, count] : a.query.collect_passives(info::passive::category_bonus)) {
            const int32_t id = passive_int(*record, 20);
            const int32_t category = passive_int(*record, 16);
            // INT_MIN fits every effect, otherwise the ids must agree; the category must also
            // match the effect's flag.
            if ((id == INT_MIN || id == a.effect.id) &&
                ((category == 1 && bit(a.p0, 0)) || (category == 3 && bit(a.p0, 1))))
                e.add(record->value2);
        }
        x += e.sum();
    }
    if (du) {
        extremes_t e;
        for (const auto& [record, count] : du->collect_passives(info::passive::damage_taken_scale))
            e.add(record->value2);
        x += e.sum();
    }
    if (critical)
        x += tuning::critical_factor_bonus();
    if (a.finishing_blow != -1) {
        const double f = a.effect.finishing_blow_factor();
        // A factor below 1 scales everything gathered so far, while a larger one adds only its
        // excess: 1.5 becomes 0.75 with 0.5, but 2.5 with 2.
        x = f < 1.0 ? f * x : x + (f - 1.0);
    }
    return x;
}

// The defender's factor against this attacker.
double factor_against_attacker(const attack_terms_t& a, double damage)
{
    if (a.in.source || !a.du || !a.au)
        return damage;
    double m = 1.0;
    const int32_t attacker_id = a.au->data_id();
    for (const auto& [record, count] : a.du->collect_passives(info::passive::attacker_factor))
        for (size_t o : {16u, 20u, 24u, 28u})
            if (passive_int(*record, o) == attacker_id) {
                m += count_times(count, record->value2);
                // A record that names the attacker in several of its four words still counts once.
                break;
            }
    // The minimum is 0 here, not 1, so these passives can cancel the damage altogether.
    return at_least(m * damage, 0.0);
}

// Rate y: category bonuses of both sides, conditions and the proximity aura.
double rate_y(const attack_terms_t& a, bool special)
{
    const attack_inputs_t& in = a.in;
    const unit::unit_t* du = a.du;
    double y = 1.0;
    // An entry whose word is 1 counts for special attacks only.
    if (!in.lead && !in.source)
        for (const auto& [record, count] : a.query.collect_passives(info::passive::damage_dealt_bonus))
            if (passive_int(*record, 16) != 1 || special)
                y += count_times(count, record->value2);
    if (du) {
        for (const auto& [record, count] : du->collect_passives(info::passive::damage_taken_bonus))
            y += count_times(count, record->value2);
        if (!own_list_empty(*du))
            y += condition_linked_sum(*du, info::passive::condition_linked_taken, a.side);
    }
    if (!in.source) {
        auto presence_bonus = [&y](const unit::unit_t* u, float info::passiveinf_t::*value) {
            // The aura works only while the unit is known to be inside the area; outside and not
            // tracked both give nothing.
            if (!u || !u->has_passive(info::passive::proximity_aura) || controller_presence(*u) <= 0)
                return;
            double high = 0.0, low = 0.0;
            for (const auto& [record, count] : u->collect_passives(info::passive::proximity_aura)) {
                const double v = count_times(count, (*record).*value);
                high = std::max(high, v);
                low = std::min(low, v);
            }
            // Only the strongest bonus and the strongest penalty count, each already multiplied by
            // its count.
            y += high + low;
        };
        // The same passive serves both sides: the attacker gains by one field, the defender is
        // changed by the other.
        presence_bonus(a.au, &info::passiveinf_t::value);
        presence_bonus(du, &info::passiveinf_t::value2);
    }
    return y;
}

// Late modifiers: the category modifiers, condition doublings, the difficulty and the kind-44
// factor.
double late_modifiers(const attack_terms_t& a, double damage)
{
    const unit::unit_t* au = a.au;
    const unit::unit_t* du = a.du;
    const bool physical_or_other = bit(a.p0, 0) || bit(a.p0, 1);
    // Each step here asks for positive damage, so an amount that resistance brought to zero or
    // below passes through unchanged.
    if (damage > 0.0 && physical_or_other)
        damage = apply_attacker_modifier(
            damage, bit(a.p0, 0) ? info::passive::physical_damage_dealt : info::passive::other_damage_dealt, a.query,
            a.effect);
    if (damage > 0.0 && du) {
        // Applies as long as the unit on the other end of the hug still exists.
        if (!du->hug.second.expired())
            damage = apply_defender_modifier(damage, info::passive::hugged_damage_taken, *du);
        if (damage > 0.0 && physical_or_other)
            damage = apply_defender_modifier(
                damage, bit(a.p0, 0) ? info::passive::physical_damage_taken : info::passive::other_damage_taken, *du);
    }
    // The factors multiply one another: all three together give 2 * 1.5 * 0.5 = 1.5.
    if (damage > 0.0) {
        double f = 1.0;
        if (bit(a.p2, 1) && au && carries_flagged_condition(*au, 51, 4))
            f = 2.0;
        if (bit(a.p3, 0) && du && carries_flagged_condition(*du, 51, 4))
            f *= 1.5;
        if (bit(a.p1, 2))
            f *= 0.5;
        if (f != 1.0)
            damage *= f;
    }
    if (damage > 0.0 && du) {
        const info::difficultyinf_t& d = battle_difficulty(du);
        const double g = difficulty_float(d, second_flag_byte(*du) == 0 ? 12 : 16);
        // A factor above 1 always applies, one below 1 only without full reflection. Positive
        // damage keeps at least 1.
        if (g > 1.0 || (g < 1.0 && !du->has_passive(info::passive::full_reflection)))
            damage = at_least(g * damage, 1.0);
    }
    if (damage > 0.0 && du) {
        double s = 0.0;
        for (const auto& [record, count] : du->collect_passives(info::passive::loss_factor))
            if ((a.element >= 0 && a.element <= 2 && passive_int(*record, 16) == a.element) ||
                passive_int(*record, 24) == a.effect.id)
                s += count_times(count, record->value);
        // The sum is the factor itself, not an addition to 1: one value of 0.5 halves the damage,
        // two leave it as it was. A sum of 0 means no change.
        if (s != 0.0)
            damage *= s;
    }
    return damage;
}

// Finishing: rounding, kills, the HP floors of the effect and the difficulty, race immunity.
double finish_damage(const attack_terms_t& a, double damage, bool kill)
{
    const attack_inputs_t& in = a.in;
    const unit::unit_t* au = a.au;
    const unit::unit_t* du = a.du;
    // Truncated before the limits below, which may put a fraction back on purpose.
    damage = truncate_damage(damage);
    if (bit(a.p1, 6))
        damage = 1.0;
    if (kill) {
        // Takes the largest of the three amounts: maximum HP 350, HP 120 and damage 80 give just
        // under 1000, more than the target can have.
        damage = row_of_nines(std::max({a.defender.max_hp, in.hp, damage}));
    } else if (bit(a.p1, 3)) {
        const double h = a.defender.max_hp;
        // At least the maximum HP and at most just under the next whole number: 350 gives a value
        // just below 351.
        damage = std::max(h, std::nextafter(std::floor(h + 1.0), 0.0));
    }
    const info::difficultyinf_t& difficulty = battle_difficulty(du ? du : au);
    if (a.finishing_blow == -1 || bit(a.p2, 0) ||
        (data::difficulty_keeps_one_hp(&difficulty) && du && first_flag_byte(*du) != 0))
        if (in.hp - damage < 1.0)
            damage = in.hp - 1.0000000000000002;
    if (data::difficulty_softens_blows(&difficulty) && damage > 1.0 && du && first_flag_byte(*du) != 0 &&
        !du->has_passive(info::passive::full_reflection))
        damage = 1.0;
    // Overrides everything before it, a kill's amount included; the outcome's kill mark stays as
    // rolled.
    if (bit(a.p0, 5))
        return 0.0;
    if (damage > 0.0 && a.phys && du) {
        const int32_t race = unit_race(*du, false);
        bool immune = false;
        if (race != 0 && a.query.has_passive(info::passive::spares_race))
            for (const auto& [record, count] : a.query.collect_passives(info::passive::spares_race))
                immune = immune || passive_int(*record, 16) == race;
        // Tested last, so immunity also cancels the damage of a kill. The message appears only
        // when the attacker is the player.
        if (immune) {
            damage = 0.0;
            if (au && au->is_player())
                note_race_immunity(a.defender, *au, race);
        }
    }
    return damage;
}

} // namespace

attack_outcome_t compute_attack_damage(const attack_inputs_t& in)
{
    attack_outcome_t out;
    attack_terms_t a = attack_terms(in);
    double damage = base_damage(a, out);

    bool kill = false;
    // Without a subject no kill is rolled and no critical is tested, so such a calculation leaves
    // the kill stream alone.
    if (in.subject) {
        kill = rolls_instant_kill(a);
        in.subject->kill = kill;
    }

    // Critical hit, else the defence.
    bool critical = false;
    // A kill skips the critical test. A critical hit gains the bonus and also ignores the defence,
    // since the subtraction lies in the other branch.
    if (in.subject && in.effect_object && !kill && in.effect_object->critical_test(a.defender, out.special)) {
        critical = true;
        in.subject->hit_state = 3;
        damage += tuning::critical_damage_bonus();
    } else if (!a.ignores_defence) {
        // Half of the defence counts: damage 100 against 40 leaves 80.
        damage -= 0.5 * stat_value(a.attacker, a.defender, 16, 0.0);
    }
    // Even an overwhelming defence leaves 1, so the rates below have something to multiply.
    damage = at_least(damage, 1.0);

    damage = at_least(damage * rate_x(a, critical), 1.0);
    damage = factor_against_attacker(a, damage);
    // Reflected damage skips the element step. For a lead's attack or a source record only the
    // defender's resistance counts, not the attacker's bonus.
    if (!in.reflected)
        damage = apply_element_affinity(damage, a.element, a.defender, &a.query, !in.lead && !in.source);
    damage = rate_y(a, out.special) * damage;
    damage = late_modifiers(a, damage);
    out.kill = kill;
    out.damage = finish_damage(a, damage, kill);
    return out;
}

} // namespace tovel::battle::logic
