/*
 * Gives a computer-controlled unit a chance, once per battle turn, to react to a neighbour by
 * stepping aside or back. refresh builds the data from the unit's passives; observe then rolls the
 * chance and looks for a trigger through the applicable and check of the concrete kind. The
 * trigger waits as a weak reference until take_target hands it out or expire drops it. The rolls
 * draw on generators shared per key, so one unit's roll shifts the sequence the next unit sees.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/step_behaviours.h"

#include <algorithm>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t condition_no_back_step = 0x24000004;
constexpr int32_t no_view_skill = 0x22000001;

// The shared generator of a key, seeded from the persistent integers 8 to 11 on first use.
xorshift64_t& step_generator(int32_t key)
{
    std::map<int32_t, xorshift64_t>& table = rules_state().step_generators;
    auto it = table.find(key);
    if (it != table.end())
        return it->second;
    const uint32_t k = uint32_t(key);
    const uint32_t lo = ~uint32_t(data::signed_value_at(11)) ^ uint32_t(data::signed_value_at(9)) ^ k;
    const uint32_t hi = ~uint32_t(data::signed_value_at(10)) ^ uint32_t(data::signed_value_at(8)) ^ k;
    xorshift64_t g;
    // A xorshift generator with an all-zero state yields zeros for ever, so in that case the
    // constructed state is kept.
    if (lo != 0 || hi != 0)
        g.set_state((uint64_t(hi) << 32) | lo);
    return table.emplace(key, g).first->second;
}

// The battle's turn counter is kept with the persistent integers.
int32_t battle_turn()
{
    return data::signed_value_at(32);
}

} // namespace

int direction_away(const stratum::grid_rect_t& a, const stratum::grid_rect_t& b)
{
    float ax, ay, bx, by;
    rect_centre(a, ax, ay);
    rect_centre(b, bx, by);
    // The vector runs from a to b, and four eighth-turns reverse it: if b lies in direction 2 from
    // a, the result is 6.
    const int d = dir8_from_vector(bx - ax, by - ay);
    return stratum::rotate_dir(uint32_t(d), 4);
}

void bs_step_t::data_t::observe(unit::unit_t& self, unit::unit_t& opponent, int32_t rng_key)
{
    const int32_t now = battle_turn();
    if (turn == now)
        return;
    pending = false;
    // Stamped before any test, so the first opponent observed in a turn settles it: a failed roll
    // is not repeated for a later opponent.
    turn = now;
    target.reset();
    if (!applicable(self, opponent))
        return;
    xorshift64_t& g = step_generator(rng_key);
    // A lost roll keeps whatever it drew. This copy is put back only when the roll succeeds but no
    // trigger turns up.
    const xorshift64_t before = g;
    if (!bernoulli_xorshift64(g, chance))
        return;
    std::shared_ptr<unit::unit_t> found;
    // The opponent is asked first. An answer of 0 ends the search at once, while -1 widens it to
    // the units of the battle.
    const int r = check(self, opponent);
    if (r == 1) {
        found = std::static_pointer_cast<unit::unit_t>(opponent.shared_from_this());
    } else if (r != 0 && self.owner) {
        // The live units in serial order, the unit itself included.
        std::vector<std::shared_ptr<unit::unit_t>> units;
        for (const auto& [serial, u] : self.owner->units)
            if (u && unit_alive(*u))
                units.push_back(u);
        for (const auto& u : units) {
            const int c = check(self, *u);
            if (c == 1) {
                found = u;
                break;
            }
            if (c == 0)
                break;
        }
    }
    if (found) {
        target = found;
        pending = true;
    } else {
        // A trial without a trigger draws nothing.
        g = before;
    }
}

void bs_step_t::refresh(unit::unit_t& self)
{
    refresh_pending = false;
    // Fresh data starts with turn -1, so the next observe rolls again even if this turn was
    // already tried.
    if (self.has_passive(passive_kind))
        data = make_data(self, passive_kind);
}

void bs_step_t::observe(unit::unit_t& self, unit::unit_t& opponent)
{
    if (data)
        data->observe(self, opponent, rng_key);
}

std::shared_ptr<unit::unit_t> bs_step_t::take_target()
{
    if (!data)
        return nullptr;
    // The lock gives null if the unit has been destroyed since it was recorded.
    std::shared_ptr<unit::unit_t> t = data->target.lock();
    data->target.reset();
    data->pending = false;
    return t;
}

void bs_step_t::expire()
{
    if (!data)
        return;
    // Ageing takes two calls: the first clears pending but leaves the target available to
    // take_target, the second drops the target.
    if (data->pending)
        data->pending = false;
    else
        data->target.reset();
}

namespace {

// The largest float at byte 32 among the unit's passives of the kind, at least 0.
template <typename Data>
std::unique_ptr<Data> data_with_chance(unit::unit_t& self, info::passive kind)
{
    auto d = std::make_unique<Data>();
    self.any_passive(kind, max_value_visitor(d->chance));
    return d;
}

} // namespace

std::unique_ptr<bs_step_t::data_t> side_step_t::make_data(unit::unit_t& self, info::passive kind)
{
    return data_with_chance<data_t>(self, kind);
}

std::unique_ptr<bs_step_t::data_t> back_step_t::make_data(unit::unit_t& self, info::passive kind)
{
    auto d = data_with_chance<data_t>(self, kind);
    self.any_passive(kind, collect_param_visitor(d->guard_ids));
    // std::unique removes only neighbouring repeats, hence the sort: {7, 3, 7} becomes {3, 7}.
    std::sort(d->guard_ids.begin(), d->guard_ids.end());
    d->guard_ids.erase(std::unique(d->guard_ids.begin(), d->guard_ids.end()), d->guard_ids.end());
    return d;
}

bool side_step_t::data_t::applicable(unit::unit_t& self, unit::unit_t& opponent)
{
    const floor_cells_t& floor = unit_floor(self);
    const int32_t room = room_index_at(floor, {self.x, self.z});
    // Two units outside the rooms would both have index -1 and compare equal, so -1 is ruled out
    // first.
    return room != -1 && room_index_at(floor, {opponent.x, opponent.z}) == room;
}

int side_step_t::data_t::check(unit::unit_t& self, unit::unit_t& other)
{
    // Never 0, so an opponent that is not adjacent sends observe on to the other units.
    return rect_adjacent(unit_rect(self), unit_rect(other)) ? 1 : -1;
}

bool back_step_t::data_t::applicable(unit::unit_t& self, unit::unit_t& opponent)
{
    (void)opponent;
    // Arms the watch scan in check, so applicable has to run first in each turn.
    scan_pending = true;
    return !self.has_passive_id(condition_no_back_step);
}

int back_step_t::data_t::check(unit::unit_t& self, unit::unit_t& other)
{
    const stratum::grid_rect_t mine = unit_rect(self);
    if (!rect_adjacent(mine, unit_rect(other)))
        return -1;
    if (scan_pending && self.owner) {
        // The scan's answer does not depend on other, so one run serves the remaining checks of
        // this turn.
        scan_pending = false;
        // The first unit of the player's side that could keep watch decides: next to us, no
        // back step at all.
        for (const auto& [serial, u] : self.owner->units) {
            if (!u || u->friendly_side() == 0 || !unit_alive(*u) || unit_is_hidden(*u) ||
                u->attack_record().linked_id == no_view_skill)
                continue;
            if (rect_adjacent(mine, unit_rect(*u)))
                return 0;
            // A first watcher that is not adjacent ends the scan too; later ones are not
            // consulted.
            break;
        }
    }
    // A unit carrying one of these passives cannot be the trigger, but the search goes on.
    for (int32_t id : guard_ids)
        if (other.has_passive_id(id))
            return -1;
    const int d = direction_away(mine, unit_rect(other));
    if (d == -1 || !self.owner)
        return -1;
    const stratum::grid_point_t s = dir_step(d);
    const info::unitinf_t* record = self.data;
    // Kind 1 tests the floor and the units standing there. Without a record the unit counts as id
    // 0 and one cell wide.
    if (!cell_enterable(*self.owner, {clamped_add(self.x, s.x), clamped_add(self.z, s.y)}, record ? record->id : 0,
                        record ? record->size : 1, 1, false, nullptr))
        return -1;
    return 1;
}

} // namespace tovel::battle::logic
