// Valet records: lookups, joining, level and experience, build-up, stats, youkon and youriki.
#include "data/valets.h"
#include "data/level.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "data/formulas.h"
#include "data/info_rules.h"
#include "data/tuning.h"

namespace tovel::data {

namespace {

// A missing id reads as 0, so absent and 0 mean the same to callers; store_or_erase relies on this
// when it drops zero entries.
int32_t map_value(id_map_t& map, int32_t id)
{
    const auto& m = map.get();
    auto it = m.find(id);
    return it != m.end() ? it->second : 0;
}

// Stores value under id, or erases the id's entry for 0.
void store_or_erase(id_map_t& map, int32_t id, int32_t value)
{
    auto& m = map.edit();
    if (value != 0)
        m[id] = value;
    else
        m.erase(id);
}

// The stored best only rises. A missing entry counts as 0, so a negative value is never stored,
// and the map is opened for editing only when the value really grows.
void raise_best_exp(int32_t id, int32_t exp)
{
    if (exp == 0)
        return;
    if (map_value(best_exp_map(), id) < exp)
        best_exp_map().edit()[id] = exp;
}

int32_t money_now() { return signed_value_at(money); }

} // namespace

const valet_record_t* get_valet(int32_t id)
{
    if (id == 0)
        return nullptr;
    const valet_map_t& m = valets().get();
    auto it = m.find(id);
    return it != m.end() ? &it->second : nullptr;
}

// Opens the map for editing even when the id turns out to be absent; code that only reads goes
// through get_valet instead.
valet_record_t* find_valet(int32_t id)
{
    if (id == 0)
        return nullptr;
    valet_map_t& m = valets().edit();
    auto it = m.find(id);
    return it != m.end() ? &it->second : nullptr;
}

bool is_valet(int32_t id) { return get_valet(id) != nullptr; }

int32_t valet_level(int32_t id)
{
    const valet_record_t* r = get_valet(id);
    return r ? r->level : 0;
}

void set_valet_active(int32_t id, bool active)
{
    if (id == 0)
        return;
    if (active)
        active_valets().edit().insert(id);
    else
        active_valets().edit().erase(id);
}

// A valet already present comes back unchanged with false, and the requested level is then
// ignored. An id of 0 or one unknown to btUnit adds nothing and gives an empty result.
valet_join_t add_valet(int32_t id, int32_t level)
{
    if (id == 0)
        return {};
    valet_map_t& m = valets().edit();
    auto found = m.find(id);
    if (found != m.end())
        return {&found->second, false};
    const info::unitinf_t* unit = tables::btUnit.find(id);
    if (!unit)
        return {};
    valet_record_t record;
    record.id = unit->id;
    record.flag = (unit->member_flags >> 2) & 1;
    int32_t linked = race_number(id).value;
    if (linked != 0) {
        auto& inheritance = inheritance_map().get();
        auto it = inheritance.find(linked);
        if (it != inheritance.end()) {
            // Copied before the erase, which would leave the iterator dangling. The inheritance is
            // used up by this join, so a later one can't take it again.
            inheritance_t stored = it->second;
            inheritance_map().edit().erase(linked);
            // Each field is limited by what the earlier ones already took. With a total of 50 and
            // a record starting at zeros, stored values 30, 15 and 10 become 30, 15 and 5.
            for (int f = 1; f <= 3; ++f)
                record.youkon[f] = std::max(0, std::min(stored.youkon[f], valet_youkon_limit(record, f)));
            store_or_erase(valet_youriki_map(), id, stored.youriki);
            store_or_erase(youriki_rank_map(), id, stored.youriki_rank);
            store_or_erase(best_exp_map(), id, stored.best_exp);
        }
    }
    // From here on the record inside the map is used; changes to the local one would no longer
    // reach it.
    valet_record_t& r = m.emplace(id, record).first->second;
    int32_t default_level = unit->unit.min_level;
    set_valet_level(r, default_level, 0);
    int32_t requested = std::max(level, 1);
    // A request can only lower the starting level. With a default of 20, a request for 5 sets
    // level 5 but notes the experience held at level 20 as the best, while a request for 30 leaves
    // 20.
    if (requested < default_level) {
        int32_t noted = r.exp;
        set_valet_level(r, requested, 1);
        raise_best_exp(id, noted);
    }
    return {&r, true};
}

valet_join_t add_captured_valet(int32_t id, int32_t level)
{
    valet_join_t j = add_valet(id, level);
    // Also true for a valet that was already present, so the attempts are cleared in that case
    // too.
    if (j.record)
        capture_attempts().edit().erase(id);
    return j;
}

// Copies the three values as they are, without applying the level cap. A risen best level is
// reported first (2), then a risen level (1), then a fallen one (-1); from and to are best levels
// in each case. Going from level 10, best 15 to level 12, best 15 gives {1, 15, 15}.
level_change_t assign_valet_level(valet_record_t& record, const level_record_t& source)
{
    int32_t old_level = record.level, old_best = record.best_level;
    record.level = source.level;
    record.best_level = source.best_level;
    record.exp = source.exp;
    valets().touch();
    if (record.best_level > old_best)
        return {2, old_best, record.best_level};
    if (record.level > old_level)
        return {1, old_best, record.best_level};
    if (record.level < old_level)
        return {-1, old_best, record.best_level};
    return {};
}

// The cap is read from the table at the first call and kept for the life of the process, so a
// later table reload doesn't change it.
int32_t valet_max_level()
{
    static std::once_flag once;
    static int32_t value = 99;
    std::call_once(once, [] { value = tuning::valet_level_cap(); });
    return value;
}

level_change_t set_valet_level(valet_record_t& record, int32_t level, int32_t reset)
{
    valets().touch();
    return set_capped_level(record, valet_max_level(), level, reset);
}

level_change_t add_valet_exp(valet_record_t& record, int32_t delta)
{
    valets().touch();
    // Summed in 64 bits and clamped, since two large int32 values could overflow. The sum is not
    // floored at 0 here, unlike in set_valet_exp.
    int64_t sum = int64_t(record.exp) + delta;
    int32_t exp = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    return set_level_from_exp(record, exp, valet_max_level());
}

level_change_t set_valet_exp(valet_record_t& record, int32_t exp)
{
    valets().touch();
    return set_level_from_exp(record, std::max(exp, 0), valet_max_level());
}

void normalise_valet_exp(valet_record_t& record, int32_t reset)
{
    valets().touch();
    normalise_level_exp(record, reset);
}

int32_t valet_remaining_exp(int32_t id)
{
    const valet_record_t* r = get_valet(id);
    if (!r || r->level >= valet_max_level())
        return 0;
    int32_t t = level_exp_threshold(r->level + 1);
    // INT32_MAX as the threshold is taken to mean that there is no next level to reach, so nothing
    // remains.
    if (t == INT32_MAX)
        return 0;
    return std::max(0, t - r->exp);
}

int32_t valet_best_exp(const valet_record_t& record) { return map_value(best_exp_map(), record.id); }

void record_valet_best_exp(const valet_record_t& record)
{
    if (record.exp != 0 && get_valet(record.id))
        raise_best_exp(record.id, record.exp);
}

// Raises the stored best experience from the valet's current one; no level is changed.
void update_valet_best_level(int32_t id)
{
    if (const valet_record_t* r = get_valet(id))
        record_valet_best_exp(*r);
}

int32_t valet_level_from_exp(const valet_record_t& record)
{
    // The level is worked out on a scratch record, so the valet itself stays untouched. If the
    // best experience gives level 20 and the valet stands at 5, the answer is 20.
    level_record_t scratch;
    set_level_from_exp(scratch, valet_best_exp(record), level_cap(0));
    return std::max(scratch.level, record.level);
}

int32_t valet_level_from_best_exp(int32_t id)
{
    const valet_record_t* r = get_valet(id);
    return r ? valet_level_from_exp(*r) : 0;
}

// While the guard is open, the valet carries its best experience in place of its current one, with
// the level derived from it. close() brings the saved experience back, so code in between works on
// the best progress.
valet_exp_guard::valet_exp_guard(int32_t id, bool keep_best) : id_(id), saved_exp_(0), keep_best_(keep_best)
{
    valet_record_t* r = find_valet(id);
    if (!r)
        return;
    saved_exp_ = r->exp;
    set_level_from_exp(*r, valet_best_exp(*r), 32767);
}

valet_exp_guard::~valet_exp_guard() { close(); }

void valet_exp_guard::close()
{
    // close() may be called early and runs again from the destructor; only the first call acts.
    if (!open_)
        return;
    open_ = false;
    if (id_ == 0)
        return;
    // Looked up again rather than kept as a pointer, so a record removed in the meantime is simply
    // skipped.
    valet_record_t* r = find_valet(id_);
    if (!r)
        return;
    // Must come before the restore below, which overwrites the experience reached while the guard
    // was open.
    if (keep_best_)
        raise_best_exp(id_, r->exp);
    set_level_from_exp(*r, saved_exp_, 32767);
}

// The index in the result is the number of levels gained, and the value is the total price. From 5
// to 7 with table values 100 for level 6 and 150 for level 7, it gives {0, 100, 250}; with a money
// limit of 200, {0, 100}. It is empty when there is no level to gain.
std::vector<int32_t> build_up_costs(int32_t from, int32_t to, bool limit_by_money)
{
    const std::vector<int32_t>& table = level_value_table();
    std::vector<int32_t> out;
    if (table.empty())
        return out;
    from = std::max(from, 0);
    int32_t last = int32_t(table.size()) - 1;
    to = std::min(to, last);
    if (!(from < to && from < last))
        return out;
    int64_t sum = 0;
    int32_t money_left = money_now();
    out.push_back(0);
    for (int32_t level = from + 1; level <= to; ++level) {
        sum += table[size_t(level)];
        // The running sum stays in 64 bits; only the stored price is capped, so it can't wrap to a
        // negative amount.
        int32_t clipped = int32_t(std::min<int64_t>(sum, INT32_MAX));
        if (limit_by_money && clipped > money_left)
            break;
        out.push_back(clipped);
    }
    return out;
}

std::vector<int32_t> valet_build_up_values(int32_t id, bool limit_by_money)
{
    const valet_record_t* r = get_valet(id);
    if (!r)
        return {};
    return build_up_costs(valet_level_from_exp(*r), valet_max_level(), limit_by_money);
}

// Every refusal comes before the first change, so a failed call costs nothing and alters nothing.
// The work is done under a guard on the best experience, and the valet's own experience is put
// back at the end.
build_up_report_t build_up_valet(int32_t id, int32_t steps)
{
    build_up_report_t report;
    if (id == 0 || steps < 1 || !find_valet(id))
        return report;
    std::vector<int32_t> costs = valet_build_up_values(id, false);
    // Entry 0 is the free zero step, so the size check must be >=: with {0, 100, 250}, 2 steps
    // pass and 3 are refused.
    if (size_t(steps) >= costs.size() || costs[size_t(steps)] > money_now())
        return report;
    int32_t cost = costs[size_t(steps)];
    valet_exp_guard guard(id, true);
    valet_record_t* r = find_valet(id);
    int32_t old_level = r->level, old_best = r->best_level, top = valet_max_level();
    // Experience beyond the old level's threshold is carried over: with 1200 held and a threshold
    // of 1000, 200 is added again after the raise.
    int32_t extra = std::max(0, r->exp - level_exp_threshold(old_level));
    int32_t target = old_level + steps;
    set_valet_level(*r, target, 0);
    if (extra > 0) {
        add_valet_exp(*r, extra);
        // The carried experience may push the level past the target; it is set back, so no more
        // levels are gained than were paid for.
        if (r->level > target)
            set_valet_level(*r, target, 0);
    }
    // Only when this very build-up reaches the top level, not when the valet was already there.
    if (old_level < top && top <= r->level)
        normalise_valet_exp(*r, 1);
    set_signed_value(money, money_now() - cost);
    // Read while the guard is still open, as closing derives the level from the saved experience
    // again.
    report.change = r->level > old_level ? (r->level > old_best ? 2 : 1) : r->level < old_level ? -1 : 0;
    report.from = old_best;
    report.to = r->best_level;
    report.valid = true;
    guard.close();
    return report;
}

void stats_at_level(const info::unitinf_t& record, int32_t level, double (&out)[4])
{
    compute_level_stats(level, level_stats_options_t{}, record, out);
}

void valet_stats(int32_t id, double (&out)[4])
{
    const info::unitinf_t* unit = tables::btUnit.find(id);
    // For an unknown unit out is left as it was, so the caller must have filled it beforehand.
    if (!unit)
        return;
    const valet_record_t* r = get_valet(id);
    stats_at_level(*unit, r ? r->level : unit->unit.min_level, out);
}

double valet_condition(int32_t id)
{
    if (id == 0)
        return 0.0;
    const party_condition_t& p = party_condition().get();
    auto it = p.valets.find(id);
    // Without an entry the answer is the largest finite double, which no finite maximum exceeds;
    // an id of 0 gives 0 instead.
    if (it == p.valets.end())
        return 1.7976931348623157e308;
    return const_cast<valet_condition_part_t&>(it->second).get().hp;
}

bool set_valet_condition(int32_t id, double value)
{
    if (id == 0)
        return false;
    party_condition_t& p = party_condition().edit();
    // Creates the entry if the valet has none yet. The value is stored without any clamping.
    p.valets[id].edit().hp = value;
    return true;
}

// Youkon.

int32_t youkon_limit()
{
    return std::max(0, tuning::youkon_pool_limit());
}

// Returns the change really made, not the one asked for: with a limit of 999, going from 990 to
// 1010 stores 999 and returns 9.
int32_t set_youkon(int32_t value)
{
    int32_t old = signed_value_at(youkon_pool);
    int32_t v = std::clamp(value, 0, youkon_limit());
    set_signed_value(youkon_pool, v);
    return v - old;
}

int32_t valet_youkon(int32_t id, int32_t field)
{
    const valet_record_t* r = get_valet(id);
    if (!r)
        return 0;
    if (field >= 0 && field <= 3)
        return r->youkon[field];
    if (field == 4)
        return r->youkon[1] + r->youkon[2] + r->youkon[3];
    return 0;
}

// Never null: an unknown id gets a shared row of zeros. Otherwise the pointer leads into the
// record itself and is valid only as long as that record is.
const int32_t* valet_youkon_fields(int32_t id)
{
    static const int32_t zeros[4] = {0, 0, 0, 0};
    const valet_record_t* r = get_valet(id);
    return r ? r->youkon : zeros;
}

int32_t valet_youkon_limit(const valet_record_t& record, int32_t field)
{
    int32_t total = tuning::valet_youkon_total();
    if (field == 4)
        return total;
    if (field < 0 || field > 3)
        return 0;
    // What the three values leave free, plus what this field already holds. With a total of 50 and
    // values 10, 20 and 5, field 2 may reach 50 - 35 + 20 = 35.
    return total - (record.youkon[1] + record.youkon[2] + record.youkon[3]) + record.youkon[field];
}

int32_t valet_youkon_limit_by_id(int32_t id, int32_t field)
{
    const valet_record_t* r = get_valet(id);
    return r ? valet_youkon_limit(*r, field) : 0;
}

int32_t youkon_cost(const valet_record_t& record, int32_t field, int32_t target)
{
    if (field < 0 || field > 3)
        return 0;
    int32_t current = record.youkon[field];
    // The target is clamped first, so only reachable points are priced. From 20 to a target of 40
    // with a limit of 35 and a price of 100, the cost is 1500; lowering a value costs 0.
    int32_t t = std::max(0, std::min(target, valet_youkon_limit(record, field)));
    int32_t diff = t - current;
    if (diff < 1)
        return 0;
    int64_t cost = int64_t(tuning::youkon_point_price()) * diff;
    return int32_t(std::clamp<int64_t>(cost, 0, INT32_MAX));
}

int32_t youkon_add_cost(int32_t id, int32_t field, int32_t delta)
{
    const valet_record_t* r = get_valet(id);
    if (delta == 0 || id == 0 || !r || field < 0 || field > 3)
        return 0;
    return youkon_cost(*r, field, r->youkon[field] + delta);
}

// Takes no money itself; youkon_cost only quotes the price, so charging is up to the caller.
int32_t set_valet_youkon(int32_t id, int32_t field, int32_t value)
{
    if (field < 0 || field > 3)
        return 0;
    const valet_record_t* current = get_valet(id);
    if (!current)
        return 0;
    int32_t v = std::max(0, std::min(value, valet_youkon_limit(*current, field)));
    // An unchanged value leaves before the record is opened for editing and before
    // on_items_changed runs.
    if (v == current->youkon[field])
        return 0;
    valet_record_t* r = find_valet(id);
    int32_t old = r->youkon[field];
    r->youkon[field] = v;
    on_items_changed();
    return v - old;
}

// Youriki.

int32_t youriki_limit()
{
    int32_t ranks = tuning::youriki_rank_count();
    int32_t best = 0;
    // The highest requirement is searched for because nothing here makes the table ascend; the
    // bound of 1000 keeps a huge table count from stretching the loop.
    for (int32_t r = 1; r <= ranks && r <= 1000; ++r)
        best = std::max(best, tuning::youriki_rank_requirement(r));
    return ranks < 1 ? 0 : best;
}

int32_t youriki_rank_skill(int32_t rank)
{
    if (rank < 1 || rank > tuning::youriki_rank_count())
        return 0;
    return tuning::youriki_rank_requirement(rank);
}

int32_t valet_youriki(int32_t id) { return id == 0 ? 0 : map_value(valet_youriki_map(), id); }

// The caller passes the stored value as current. It is not read again here, and both the early
// exit and the returned difference depend on it.
int32_t set_valet_youriki(int32_t id, int32_t current, int32_t value)
{
    int32_t v = std::clamp(value, 0, std::max(0, youriki_limit()));
    if (v == current)
        return 0;
    store_or_erase(valet_youriki_map(), id, v);
    return v - current;
}

int32_t youriki_rank_limit(int32_t id)
{
    const info::masterinf_t* m = find_master(id);
    if (!m)
        return 0;
    int32_t b = 0;
    for (const info::master_entry_t& e : m->entries)
        if (e.skill_id != 0)
            b = std::max(b, e.from == 0x7FFF ? int32_t(e.to) : 32767);
    return std::min(b, tuning::youriki_rank_count());
}

int32_t valet_youriki_rank(int32_t id) { return id == 0 ? 0 : map_value(youriki_rank_map(), id); }

int32_t set_valet_youriki_rank(int32_t id, int32_t current, int32_t rank)
{
    int32_t v = std::clamp(rank, 0, std::max(0, youriki_rank_limit(id)));
    if (v == current)
        return 0;
    store_or_erase(youriki_rank_map(), id, v);
    return v - current;
}

int32_t set_valet_youriki_rank_by_id(int32_t id, int32_t rank)
{
    return set_valet_youriki_rank(id, valet_youriki_rank(id), rank);
}

rank_check_t youriki_rank_check(int32_t id, int32_t current, int32_t wanted)
{
    rank_check_t c;
    c.target = std::clamp(wanted, 0, std::max(0, youriki_rank_limit(id)));
    c.requirement = tuning::youriki_rank_requirement(c.target);
    // State 1 means the wanted rank can be had as asked, -1 that it was clamped, 0 that nothing
    // would change. From rank 2 wanting 5 with a limit of 4, the target is 4, the state -1, and
    // the cost the prices of ranks 3 and 4.
    c.state = current == c.target ? 0 : wanted == c.target ? 1 : -1;
    if (current + 1 <= c.target) {
        int64_t cost = 0;
        for (int32_t k = current + 1; k <= c.target; ++k)
            cost += tuning::youriki_rank_price(k);
        c.cost = int32_t(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
    }
    // Too little money or youriki also gives state 0, but target, cost and requirement stay filled
    // in for the caller to show.
    if (c.state != 0 && (money_now() < c.cost || valet_youriki(id) < c.requirement))
        c.state = 0;
    return c;
}

rank_check_t youriki_rank_check_to(int32_t id, int32_t wanted)
{
    return youriki_rank_check(id, valet_youriki_rank(id), wanted);
}

rank_check_t youriki_rank_check_by(int32_t id, int32_t steps)
{
    int32_t current = valet_youriki_rank(id);
    return youriki_rank_check(id, current, current + steps);
}

rank_up_t rank_up_youriki(int32_t id, int32_t steps)
{
    if (id == 0 || steps < 1)
        return {};
    int32_t rank = valet_youriki_rank(id);
    int32_t youriki = valet_youriki(id);
    int32_t cash = money_now();
    rank_check_t c = youriki_rank_check_by(id, steps);
    // Tests the target rather than the state, so a request beyond the limit still raises the valet
    // as far as it goes. Youriki only has to be reached; just the money is spent.
    if (rank < c.target && c.requirement <= youriki && c.cost <= cash) {
        set_valet_youriki_rank_by_id(id, c.target);
        set_signed_value(money, cash - c.cost);
        return {1, true};
    }
    return {};
}

// Without a record the level passed on is 0, while the rank is looked up by id in its own map.
double valet_stats_with_rank(int32_t id, double base)
{
    const valet_record_t* r = get_valet(id);
    return valet_stats_with_passives(id, r ? r->level : 0, valet_youriki_rank(id), base);
}

} // namespace tovel::data
