/*
 * Implements the behaviour that unit classes share: seeding and stirring the generator, position,
 * the gate on actions, HP readings and the dropping of caches. HP and maximum HP are read through
 * virtual calls, so the helpers here follow whatever a derived class answers. A changed record or
 * hidden flag goes through invalidate_cache, after which cached data is rebuilt on demand. The
 * stir clock and counter are shared by the whole program, so a stir depends on how many came
 * before it, whichever unit asked.
 */
#include "battle/unit/unit.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>

#include "battle/logic/controllers.h"
#include "battle/logic/turn_end.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit_host.h"
#include "data/info_records.h"
#include "data/tuning.h"

namespace tovel::battle::unit {

namespace {

constexpr uint32_t default_seed_lo = 0xCBBF7A44u;
constexpr uint32_t default_seed_hi = 0x139408Du;
constexpr int32_t condition_no_action = 0x24000005;

// Zero is handled apart because v >> 32 is undefined for a 32-bit value.
uint32_t rotl(uint32_t v, uint32_t n)
{
    n &= 31;
    return n ? (v << n) | (v >> (32 - n)) : v;
}

uint32_t millisecond_clock()
{
    return timeGetTime();
}

// A function-local static is built on first use, so the clock is ready whatever the order of
// static initialisation.
stir_clock_t& stir_clock()
{
    static stir_clock_t clock = millisecond_clock;
    return clock;
}

uint32_t& stir_counter()
{
    static uint32_t counter = 0;
    return counter;
}

} // namespace

// Serial 10 gives q = 1, so seed_hi is words[1] rotated by 1 and seed_lo is words[2] rotated by
// 10. An all-zero xorshift state would yield zeros forever, hence the fallback.
void unit_seed_words(uint32_t serial, const uint32_t words[4], uint32_t& seed_lo, uint32_t& seed_hi)
{
    const uint32_t q = serial / 7;
    seed_hi = rotl(words[q % 4], q % 32);
    seed_lo = rotl(words[serial % 4], serial % 31);
    if (seed_lo == 0 && seed_hi == 0) {
        seed_lo = default_seed_lo;
        seed_hi = default_seed_hi;
    }
}

// The pointers are shared, not moved, so source stays intact. Only the link half it owns carries
// over; hug.second does not.
void take_over_from(unit_init_t& init, const unit_t& source)
{
    init.log = source.log;
    init.ai = source.ai;
    init.pc = source.pc;
    init.pending = source.pending;
    init.general = source.general;
    init.hug = source.hug.owned;
}

void stir_generator(Xorshift::xorshift_t<64>& generator)
{
    const uint32_t counter = stir_counter()++;
    // With the clock at 1100 and the counter at 3, (20 + 3) % 13 discards 10 draws.
    const uint32_t k = (stir_clock()() / 55 + counter) % 13;
    generator.discard(k);
}

void set_stir_clock(stir_clock_t clock)
{
    stir_clock() = clock ? std::move(clock) : stir_clock_t(millisecond_clock);
}

void set_stir_counter(uint32_t value)
{
    stir_counter() = value;
}

// A unit without a record covers one cell. rng points at this object's own seeds, so a memberwise
// copy would draw from the source's generator. move_to runs in the body because it needs size.
unit_t::unit_t(const unit_init_t& init)
    : object_t(init.owner, init.serial, init.data, init.pending), rng(&seeds), size(init.data ? init.data->size : 1),
      type(init.type), log(init.log), ai(init.ai), pc(init.pc), general(init.general)
{
    seeds.lo = init.seed_lo;
    seeds.hi = init.seed_hi;
    dir = init.dir;
    hug.owned = init.hug;
    move_to(init.x, init.z);
}

unit_t::~unit_t() = default;

void unit_t::move_to(int32_t new_x, int32_t new_z)
{
    x = new_x;
    z = new_z;
    x_end = x + size;
    z_end = z + size;
}

// The pointer leads to a member refreshed only by this call, so after a move a caller must ask
// again to see the new cell.
const cell_pos_t* unit_t::position_ref() const
{
    position_ = {x, z};
    return &position_;
}

int32_t unit_t::kind_id() const
{
    return data ? data->kind_id : 0;
}

// Types 16 and 17 skip the HP test and type 22 skips the condition test; other types must pass
// both.
bool unit_t::can_act(int32_t action_type)
{
    if (action_type != 16 && action_type != 17) {
        if (hp() < 1.0)
            return false;
        if (action_type == 22)
            return true;
    }
    return !has_passive_id(condition_no_action);
}

action_list_t unit_t::actions(int32_t action_type)
{
    action_list_t list;
    if (can_act(action_type))
        offer_actions(list, action_type);
    return list;
}

// Tests the gate itself because it can be called without going through actions.
void unit_t::offer_actions(action_list_t& list, int32_t action_type)
{
    if (can_act(action_type))
        offer_action(list, action_type);
}

double unit_t::clamp_to_hp(double v) const
{
    const double h = hp();
    if (h < 1.0)
        return 0.0;
    return std::min(v, h);
}

double unit_t::effective_hp() const
{
    const double h = hp();
    if (h < 1.0)
        return 0.0;
    return std::min(h, max_hp());
}

bool unit_t::is_hp_low() const
{
    if (hp() < 1.0)
        return true;
    // The floor of 1 keeps the division defined, and clamping to m caps the share at 1: 150 HP of
    // 100 counts as full, 15 of 100 as 0.15.
    const double m = std::max(1.0, max_hp());
    const double h = clamp_to_hp(m);
    return h / m <= tuning::low_hp_fraction();
}

// Returns true if either the record or the hidden flag changed; setting the same pair again keeps
// the caches. The form and extra arguments are ignored here.
bool unit_t::set_data(const info::unitinf_t* record, bool, bool hidden_flag, int32_t)
{
    const bool changed = record != data;
    data = record;
    if ((hidden != 0) == hidden_flag) {
        if (changed)
            invalidate_cache();
        return changed;
    }
    hidden = hidden_flag ? 1 : 0;
    invalidate_cache();
    return true;
}

bool unit_t::foe_exempt() const
{
    return data && data->inert();
}

// The current record decides whether the unit is inert, but the base record can lift the block;
// without a base record the block stands.
bool unit_t::is_blocked() const
{
    return data && data->inert() && !(base_data && base_data->hp_fixed_at_one());
}

double unit_t::max_hp() const
{
    double stats[4];
    compute_stats(stats);
    return stats[0];
}

void unit_t::invalidate_cache()
{
    drop_unit_caches();
}

// References handed out by skill_list die here. The kind bits must go together with the shared
// set, since has_passive trusts them whenever both are present.
void unit_t::drop_unit_caches()
{
    skill_cache_inner_.list.reset();
    skill_cache_outer_.list.reset();
    attack_record_.reset();
    shared_passives_.reset();
    shared_kinds_ = {};
    own_kinds_ = {};
}

std::shared_ptr<object_t> unit_t::forced_target()
{
    logic::log_t& controller = logic::get_controller(*this);
    std::shared_ptr<object_t> target = controller.forced_target.lock();
    // Only a kind-28 passive keeps the forced target for later turns.
    if (target && !has_passive(info::passive::slowness))
        controller.forced_target.reset();
    return target;
}

void unit_t::advance_conditions(advance_conditions_result_ex& out)
{
    logic::advance_unit_conditions(*this, out);
}

void unit_t::equipment_stats_now(stats_t& out) const
{
    double base[4];
    base_stats(base);
    equipment_stats(out, base);
}

// A plain unit has no equipment: this form writes zeros, while add_equipment_stats leaves the
// caller's totals untouched.
void unit_t::equipment_stats(stats_t& out, const stats_t&) const
{
    for (double& v : out)
        v = 0.0;
}

void unit_t::add_equipment_stats(stats_t&, const stats_t&) const {}

stratum::grid_float_t area_centre(const area_target_t& target)
{
    return stratum::grid_cell_centre(target.rect);
}

// The unit keeps only a weak reference, so the reveal ends when the last holder lets go, and the
// next request makes a new token.
std::shared_ptr<int32_t> unit_t::acquire_reveal_token()
{
    if (auto live = reveal_token.lock())
        return live;
    auto made = std::make_shared<int32_t>(1);
    reveal_token = made;
    return made;
}

// With a unit of 10000, a general of -25000 returns -2 and leaves -5000; -9999 returns 0 and
// stays. The 64-bit copy lets even INT32_MIN be negated.
int32_t unit_t::take_general_units()
{
    const int32_t a = tuning::hp_accumulator_unit();
    if (a <= 0)
        return 0;
    const int64_t g = general;
    const int64_t magnitude = std::llabs(g);
    if (magnitude < a)
        return 0;
    const int64_t sign = g >= 0 ? 1 : -1;
    general = int32_t((magnitude % a) * sign);
    return int32_t((magnitude / a) * sign);
}

} // namespace tovel::battle::unit
