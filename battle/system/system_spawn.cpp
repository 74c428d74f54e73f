// New units during a battle: spawned enemies and joining companions.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/step_tests.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "data/numeric.h"
#include "data/tuning.h"
#include "data/valets.h"

namespace tovel::battle {

namespace {

// The unit a mutant of the record turns into: the first kind-49 relation whose target the unit
// table has, followed on while the target has a variant of its own; the record itself when it
// has none. A chain that comes back to a record it passed stops there.
const info::unitinf_t* mutant_variant(const info::unitinf_t* record)
{
    std::vector<int32_t> seen;
    while (record && record->takes_relation_variant() &&
           std::find(seen.begin(), seen.end(), record->id) == seen.end()) {
        seen.push_back(record->id);
        const info::unitinf_t* variant = nullptr;
        const auto [first, last] = tables::btRelation.equal_range(record->id);
        for (const info::relationinf_t* r = first; r != last && !variant; ++r)
            if (r->kind == info::relation::mutant_variant)
                variant = tables::btUnit.find(r->target_id);
        if (!variant)
            break;
        record = variant;
    }
    return record;
}

} // namespace

std::shared_ptr<unit::unit_t> system_t::spawn_unit(const spawn_request_t& asked)
{
    if (!asked.record)
        return nullptr;
    spawn_request_t request = asked;
    if (request.mutant)
        request.record = mutant_variant(request.record);
    int32_t level = spawn_level(request.level, request.level_mode, request.strong);
    uint8_t side = request.strong ? 2 : request.mutant ? 0 : 1;
    if (request.mutant) {
        side |= 0x0C;
        level = data::saturate_to_int32(double(level) + double(tuning::mutant_level_offset()));
    }
    const int32_t x = request.cell.x, y = request.cell.y;
    uint32_t words[4];
    spawn_seeds(seed, x, y, words);

    unit::unit_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = request.record;
    init.x = x;
    init.z = y;
    init.dir = request.direction;
    init.type = uint32_t(side) << 8;
    unit::unit_seed_words(uint32_t(init.serial), words, init.seed_lo, init.seed_hi);
    init.cells = request.cells;
    unit::enemy_init_t enemy;
    enemy.is_new = true;
    enemy.start_level = level == INT_MIN ? INT_MIN + 1 : level;
    auto made = std::make_shared<unit::enemy_unit_t>(init, enemy);
    add_unit(made);
    preload_other_bodies(*made);
    if (!request.no_actor)
        create_unit_actor(made, request.callback, request.fade);
    // A top unit's death motion is read from its body, which its actor has asked for by now.
    if (second_flag_byte(*made) & 0x02) {
        note_dead_time(*made);
        add_top_unit(made);
    }
    return made;
}

void system_t::preload_other_bodies(const unit::unit_t& unit)
{
    std::vector<int32_t> bodies;
    for (const auto& [passive, count] : unit.collect_passives(info::passive::other_bodies))
        if (passive)
            for (const int32_t id : {passive->param, passive->param2, passive->param3})
                if (id != INT_MIN)
                    bodies.push_back(id);
    if (!bodies.empty() && view_ref && snapshot_view_hooks().preload_puppets)
        snapshot_view_hooks().preload_puppets(*this, bodies);
}

void system_t::create_unit_actor(const unit_ptr& unit, const actor_callback_t& callback, bool fade)
{
    if (unit && placement_hooks.unit_added)
        placement_hooks.unit_added(unit, callback, fade);
}

actor_callback_t callback_held_by(const std::shared_ptr<void>& owner)
{
    static std::function<void()> nothing;
    if (!owner)
        return nullptr;
    // Shares the owner's count: the callback expires exactly when the owner does.
    return actor_callback_t(owner, &nothing);
}

void system_t::queue_actor_fade(const unit::unit_t& unit, const std::shared_ptr<int32_t>& owner)
{
    if (view_hooks.fade_out_actor)
        view_hooks.fade_out_actor(uint32_t(unit.serial), owner);
}

void system_t::seed_unit(unit::unit_init_t& init) const
{
    const uint32_t words[4] = {seed.x, seed.y, seed.z, seed.w};
    unit::unit_seed_words(uint32_t(init.serial), words, init.seed_lo, init.seed_hi);
}

std::shared_ptr<unit::unit_t> system_t::add_valet(int32_t id, stratum::grid_point_t cell, bool keep_direction,
                                                  bool keep_hp, bool alive)
{
    const summon_candidate_t candidate = summon_candidate(id, alive);
    if (!candidate.record || !data::get_valet(id))
        return nullptr;
    const int32_t player_dir = candidate.player->dir;
    const int32_t direction = keep_direction ? player_dir : stratum::rotate_dir(uint32_t(player_dir), 2);
    // The companion stands on the nearest free cell around the position (its own cell when that is
    // free), searched from the way it faces: never on the player or a companion placed before.
    const info::unitinf_t& record = *candidate.record;
    const int32_t size = record.size > 0 ? record.size : 1;
    const stratum::grid_point_t origin = cell.x != INT_MIN && cell.y != INT_MIN
                                             ? cell
                                             : stratum::grid_point_t{candidate.player->x, candidate.player->z};
    const logic::cell_search_t found = logic::nearest_passable_neighbour(
        origin, uint32_t(direction) < 8 ? direction : 0, logic::spiral_offset,
        [&](stratum::grid_point_t c) { return logic::cell_enterable(*this, c, record.id, size, 1, false, nullptr); }, 0,
        nullptr);
    if (!found.found)
        return nullptr;
    unit::unit_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = candidate.record;
    init.x = found.point.x;
    init.z = found.point.y;
    init.dir = direction;
    init.type = 0x02;
    seed_unit(init);
    auto made = std::make_shared<unit::valet_unit_t>(init, unit::valet_init_t{});
    if (!keep_hp)
        made->set_hp(DBL_MAX);
    // A companion joins with only the conditions marked to be kept.
    if (data::remove_unkept_entries(made->condition_map_mut()).changed)
        made->invalidate_cache();
    add_unit(made);
    // The new companion takes the order after the last one.
    const uint32_t order = ordered_units.empty() ? 0 : ordered_units.rbegin()->first + 1;
    register_unit(made, order);
    create_unit_actor(made);
    return made;
}

} // namespace tovel::battle
