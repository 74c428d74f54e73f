/*
 * Chooses the direction and main target for one skill use of a unit, and picks the skill that
 * follows another. An evaluation turns the directions it is given into candidates (a direction
 * with the units its areas hold), narrows them by the skill's flags and the unit's passives, tests
 * the skill's effects on them, and then runs a cascade of target preferences. Later steps rely on
 * state that earlier ones leave in the evaluator, so their order matters. An evaluation also fills
 * the caller's effect memos, can advance random generators, and turns the unit for a while during
 * the effect tests.
 */
#include "battle/logic/skill_targets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "battle/logic/controllers.h"
#include "battle/logic/direction.h"
#include "battle/logic/effect.h"
#include "battle/logic/effect_applies.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/range_table.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/targeting.h"
#include "battle/logic/unit_passive_visitors.h"
#include "battle/logic/unit_walks.h"
#include "battle/logic/warp_link.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

namespace {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// Compares by identity, so another object with the same data id or serial does not count as
// present.
bool has_unit(const unit_list_t& units, const unit::unit_t* u)
{
    return std::any_of(units.begin(), units.end(), [&](const auto& x) { return x.get() == u; });
}

// The current floor's row is of type 3 (the low byte of its type half, byte 14): there a
// companion's attack looks for the enemies' commanders first.
bool commanders_first(const system_t* battle)
{
    const info::floorinf_t* row = battle ? battle->current_floor_row() : nullptr;
    return row && floor_row_type(floor_row_fields(*row).flag_word) == 3;
}

// The upper edges are exclusive: a rectangle with x0 = 2 and x1 = 4 covers the columns 2 and 3,
// which is also why x1 - x0 is the width.
bool rect_has_cell(const stratum::grid_rect_t& r, const stratum::grid_point_t& c)
{
    return c.x >= r.x0 && c.x < r.x1 && c.y >= r.y0 && c.y < r.y1;
}

// The unit leaves the area with the cells of its rectangle.
void drop_from_area(target_area_t& area, const unit::unit_t& u)
{
    // The two erasures are independent: the cells go even when the unit is not listed in the area,
    // and another listed unit that shares those cells loses them too. Loops that call this walk a
    // copy of the unit list, because the erasure would invalidate iterators into it.
    const stratum::grid_rect_t r = u.rect();
    std::erase_if(area.units, [&](const auto& x) { return x.get() == &u; });
    std::erase_if(area.cells, [&](const stratum::grid_point_t& c) { return rect_has_cell(r, c); });
}

// The unit at the other end of the link the unit holds as its first end.
std::shared_ptr<unit::unit_t> linked_partner(const unit::unit_t& u)
{
    // Null comes back in three cases: the unit owns no link, the far end is gone, or the far end
    // is not a unit.
    const unit::hug_t* hug = u.hug.owned.get();
    return hug ? std::dynamic_pointer_cast<unit::unit_t>(hug->second.lock()) : nullptr;
}

// The unit that holds u through its link.
std::shared_ptr<unit::unit_t> link_owner(const unit::unit_t& u)
{
    const std::shared_ptr<unit::hug_t> hug = u.hug.second.lock();
    return hug ? std::dynamic_pointer_cast<unit::unit_t>(hug->first.lock()) : nullptr;
}

// Neither holding a link nor held by a live one.
bool unit_free(const unit::unit_t& u)
{
    // The two halves differ: an owned link counts as soon as it exists, whatever its far end,
    // while the holding side counts only as long as its weak pointer still locks.
    return !u.hug.owned && !u.hug.second.lock();
}

// t belongs to the family block and, for its side, resists every listed condition completely
// (an empty list counts as resisted); a unit without any complete resistance stays a target.
bool resists_fully(unit::family_block_t& block, const std::set<int32_t>& conditions, const unit::unit_t& t)
{
    // A data id without an entry in the block means the unit is outside the family, so nothing is
    // resisted and it stays a target.
    const unit::family_entry_t* entry = unit::family_entry(block, t.data_id());
    if (!entry)
        return false;
    // Side 0 reads column 0, side 1 column 1, and 2 or 3 column 2, because bit 0x02 is tested
    // before the plain non-zero case.
    const size_t column = (t.hostile_side() & 0x02) ? 2 : t.hostile_side() != 0 ? 1 : 0;
    const std::set<int32_t>& resisted = entry->kind3[column];
    // std::includes needs both ranges sorted, which std::set guarantees. Conditions {3, 7} against
    // resisted {3, 5, 7} give true; against {3, 5} they give false, since one gap is enough to
    // keep the unit as a target.
    return std::includes(resisted.begin(), resisted.end(), conditions.begin(), conditions.end());
}

// Serves a single run: the result, the applicability flag and the cached group preference build up
// in the members and are not reset. It keeps references to the input, the unit and the skill, so
// these must outlive it, and the unit and skill pointers in the input must not be null.
class evaluator_t {
public:
    explicit evaluator_t(const skill_evaluation_input_t& in) : in_(in), unit_(*in.unit), skill_(*in.skill)
    {
        const unit::range_limit_t limit = unit_.range_limit();
        sight_ = {limit.value, limit.unlimited};
        room_ = room_index_at(unit_floor(unit_), {unit_.x, unit_.z});
        // Confusion and an unlimited sight both switch the exclusion passive off for the whole
        // evaluation, so the later checks need to test just this flag.
        kind121_active_ = !in.confused && !sight_.no_room && unit_.has_passive(info::passive::target_exclusion);
        range_request_t request;
        request.id = uint32_t(skill_.linked_id);
        const int32_t width = unit_.rect().x1 - unit_.rect().x0;
        const rangeinf_t* range = find_range_offsets(request, width);
        // Needs a range record found for the skill's linked id and the unit's width, a volume
        // equal to that width, and the flag bit. A missing record leaves the mode off.
        nearest_only_ = range && int64_t(range->volume) == width && (range->flags & 0x100);
    }

    skill_evaluation_t run();

private:
    bool target_ok(const unit::unit_t& t) const;
    bool kind121_names_target(const unit::unit_t& t) const;
    bool prefers_other_groups();
    bool target_in_reach(const unit::unit_t& t) const;
    // A kind-116 or kind-130 passive of the unit that names the skill picks t out: by its flag
    // (byte 24) t holds, or lacks, the passive id at byte 16.
    bool named_by_passive(info::passive kind, const unit::unit_t& t) const;
    bool passes_applicability(const std::shared_ptr<unit::unit_t>& t);
    std::shared_ptr<unit::unit_t> pick_main_target(int32_t d, const unit_list_t& units);
    std::shared_ptr<unit::unit_t> pick_best_or_random(int32_t d, const unit_list_t& units);
    // The directions to try: the given order, the facing first when its areas reach the unit.
    std::vector<int32_t> direction_order(uint32_t range_id, bool committed);
    // Narrows one direction's areas by the skill's flags and the unit's passives.
    void narrow_by_skill(std::vector<target_area_t>& areas);
    // Drops the units the skill would waste itself on, and the areas left out of reach.
    void drop_unwanted_targets(std::vector<target_area_t>& areas, bool heal_only,
                               unit::family_block_t* resist_block, const std::set<int32_t>& resist_conditions);
    std::vector<skill_candidate_t> search_directions();
    void scan_applicability(std::vector<skill_candidate_t>& candidates);
    std::vector<skill_candidate_t> cascade(const std::vector<skill_candidate_t>& candidates);
    // One selector: the candidates holding a unit that qualifies; main(d, qualifying) records
    // the main target of a kept candidate.
    template <typename Qualifies, typename Main>
    std::vector<skill_candidate_t> select(const std::vector<skill_candidate_t>& candidates, Qualifies qualifies,
                                          Main main);
    std::vector<skill_candidate_t> select_by_unit(const std::vector<skill_candidate_t>& candidates,
                                                  const std::shared_ptr<unit::unit_t>& x);

    const skill_evaluation_input_t& in_;
    unit::unit_t& unit_;
    const info::skillinf_t& skill_;
    room_range_t sight_;
    int32_t room_ = -1;
    // Filled in run() after the fixed-mode exit. The record pointers also serve as keys into the
    // caller's memo map.
    std::vector<const info::skillinf_t*> records_;
    // Set by scan_applicability once some effect test gives a code other than not_applicable.
    // While it is false, passes_applicability accepts every unit and run() does not filter by
    // marks.
    bool applies_ = false;
    // Set when the areas do not depend on the direction. The search then stops early, and run()
    // works out the direction from the main target instead.
    bool direction_free_stop_ = false;
    bool kind121_active_ = false;
    bool nearest_only_ = false;
    int32_t group_preference_ = -1; // not yet known
    // Held as a member so that the token lives as long as the evaluator, through the search and
    // the cascade.
    std::shared_ptr<int32_t> reveal_;
    std::set<int32_t> facing_set_;
    // Its main targets are keyed by direction, so changing the chosen direction means storing the
    // target again under the new key.
    skill_evaluation_t result_;
};

// Sparing companions holds even under confusion; the other refusals are lifted by it. A unit that
// is not a companion refuses exempt units outright, while a companion refuses them only under a
// link that allows any skill.
bool evaluator_t::target_ok(const unit::unit_t& t) const
{
    if (skill_.spares_companions() && (t.friendly_side() & 0x02))
        return false;
    if (!in_.confused) {
        if (!(unit_.friendly_side() & 0x02)) {
            if (t.friend_exempt())
                return false;
        } else {
            if (skill_.spares_player() && t.is_player())
                return false;
            if (in_.link && in_.link->any_skill && t.friend_exempt())
                return false;
        }
    }
    return !(kind121_active_ && kind121_names_target(t));
}

bool evaluator_t::kind121_names_target(const unit::unit_t& t) const
{
    bool matched = false;
    // The answer arrives through matched, which the visitor writes; the return value of
    // any_passive is not used.
    unit_.any_passive(info::passive::target_exclusion, compare_params_visitor(skill_.id, t.data_id(), matched));
    return matched;
}

bool evaluator_t::named_by_passive(info::passive kind, const unit::unit_t& t) const
{
    const int32_t id = skill_.id;
    return unit_.any_passive(kind, own_list_visitor(t, id));
}

bool evaluator_t::target_in_reach(const unit::unit_t& t) const
{
    // With an unlimited sight the distance and room test is skipped, and target_ok alone decides.
    return target_ok(t) && (sight_.no_room || in_range_or_same_room(unit_, t, room_, sight_));
}

bool evaluator_t::passes_applicability(const std::shared_ptr<unit::unit_t>& t)
{
    // When the scan found no effect that applies to anyone, there is nothing to judge by, and
    // refusing here would leave the cascade without targets.
    if (!applies_)
        return true;
    std::set<int32_t> facings;
    effect_candidate_t candidate{t};
    bool any = false;
    // The test stands to the left of || so that it runs for every record, even after a hit. The
    // candidate's mark and the facings gather over all records, and a short circuit would lose
    // what the later ones report.
    for (const info::skillinf_t* e : records_)
        any = effect_applies_to_target(unit_, candidate, *e, (*in_.memos)[e], &facings) || any;
    if (!any)
        return true;
    // One facing reported by any record is enough to refuse the unit, even if another record
    // marked it.
    return candidate.marked && facings.empty();
}

// Expects a list that is not empty, since it takes the front or a remainder by the size.
// Companions and nearest-only skills get a scored choice first; the others go straight to the
// random pick.
std::shared_ptr<unit::unit_t> evaluator_t::pick_best_or_random(int32_t d, const unit_list_t& units)
{
    if ((unit_.friendly_side() & 0x02) || nearest_only_) {
        const stratum::grid_float_t c = stratum::grid_cell_centre(unit_.rect());
        candidate_criteria_t criteria;
        criteria.verdict = [this](const std::shared_ptr<unit::unit_t>& u) { return passes_applicability(u); };
        criteria.origin_x = c.x;
        criteria.origin_y = c.y;
        criteria.direction = d;
        criteria.reference = unit_.rect();
        const auto best = pick_best_candidate_unit(units.begin(), units.end(), criteria);
        // The scored pick can come back as the end of the list or as the acting unit itself; both
        // fall through to the choice below.
        if (best != units.end() && best->get() != &unit_)
            return *best;
    }
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit_);
    if (!npc)
        return units.front();
    // The generator is taken by reference so that its advance stays with the unit. Every pick here
    // uses up one draw, so adding or removing a call shifts the later picks from this stream. A
    // draw of 7 over 3 units takes index 1.
    xorshift64_t& g = get_ai(*npc).rng[1];
    return units[g() % units.size()];
}

// The unit's group: (data id - 200 above 299, else the data id) / 10.
int32_t unit_group(const unit::unit_t& u)
{
    // Ids 300 to 309 become 100 to 109 and so land in group 10 together with the units that really
    // carry 100 to 109; 299 is not shifted and gives group 29.
    const int32_t id = u.data_id();
    return (id > 299 ? id - 200 : id) / 10;
}

bool evaluator_t::prefers_other_groups()
{
    // The first call settles the answer at 0 or 1 and later calls reuse it, so the tables are read
    // at most once per evaluation.
    if (group_preference_ < 0) {
        // A skill that lays a condition whose record marks it (byte 50 bit 7) is kept from the
        // acting unit's own group when others stand by.
        group_preference_ = 0;
        // Several records can share one skill id, so the whole range is walked until one of them
        // settles the preference.
        const auto [first, last] = tables::btSkill.equal_range(skill_.id);
        for (const info::skillinf_t* r = first; r != last && group_preference_ == 0; ++r) {
            if (skill_effect_kind(*r) != 4)
                continue;
            const info::conditioninf_t* c = tables::btCondition.find(skill_.condition_id());
            if (c && (reinterpret_cast<const uint8_t*>(c)[50] & 0x80))
                group_preference_ = 1;
        }
    }
    return group_preference_ == 1;
}

std::shared_ptr<unit::unit_t> evaluator_t::pick_main_target(int32_t d, const unit_list_t& units)
{
    if (units.empty())
        return nullptr;
    // A lone unit is returned before any generator is touched, so it costs no draw.
    if (units.size() == 1)
        return units.front();
    if (!in_.confused && !sight_.no_room) {
        const int32_t own = unit_group(unit_);
        unit_list_t others;
        bool same = false;
        for (const auto& u : units) {
            if (unit_group(*u) == own)
                same = true;
            else
                others.push_back(u);
        }
        // The table lookup stands last, so it runs only for a mixed list. With an own group of 10
        // and units of the groups 10, 12 and 12, a skill with the preference chooses between the
        // two of group 12; without it, among all three.
        if (same && !others.empty() && prefers_other_groups())
            return others.size() == 1 ? others.front() : pick_best_or_random(d, others);
    }
    return pick_best_or_random(d, units);
}

std::vector<int32_t> evaluator_t::direction_order(uint32_t range_id, bool committed)
{
    std::vector<int32_t> order = in_.directions;
    if (in_.facing_first && skill_.aims_at_allies()) {
        // The facing goes first when its own areas are free of direction or reach the unit.
        action_targets_t facing;
        // A trial run for the facing alone. Its areas serve just this test and are computed again
        // when the search reaches that direction.
        ai_target_cells(facing, skill_, seeded_range_init(range_id), unit_, unit_.dir, committed, in_.confused);
        const bool first = facing.fixed || std::any_of(facing.areas.begin(), facing.areas.end(), [&](const target_area_t& a) {
                               return rects_overlap(a.rect, unit_.rect());
                           });
        const auto it = std::find(order.begin(), order.end(), unit_.dir);
        // This is a swap and not a rotation: {0, 1, 2, 3} with facing 2 becomes {2, 1, 0, 3}. The
        // order counts later, because among otherwise equal candidates the earliest wins. A facing
        // missing from the given directions is not added.
        if (first && it != order.end() && it != order.begin())
            std::iter_swap(order.begin(), it);
    }
    return order;
}

// Works on the areas in place, and the steps build on each other. The nearest-only cut comes
// first, so when the nearest unit is spared by a later step, the farther ones do not move up in
// its place.
void evaluator_t::narrow_by_skill(std::vector<target_area_t>& areas)
{
    if (nearest_only_)
        for (target_area_t& a : areas) {
            if (a.units.size() < 2)
                continue;
            // Distances of 1, 1 and 3 leave the two units at 1. The minimum is taken per area, so
            // a unit dropped from one area can stay in another.
            int least = INT_MAX;
            for (const auto& u : a.units)
                if (u)
                    least = std::min(least, rect_distance(unit_.rect(), u->rect()));
            const unit_list_t units = a.units;
            for (const auto& u : units)
                if (u && rect_distance(unit_.rect(), u->rect()) > least)
                    drop_from_area(a, *u);
        }
    // Unlike the matching refusal in target_ok, this one does not look at confusion. The focus
    // unit loses its cells as well, in every area.
    if (skill_.spares_player() && (unit_.friendly_side() & 0x02) && in_.focus_unit)
        for (target_area_t& a : areas)
            drop_from_area(a, *in_.focus_unit);
    if (kind121_active_)
        for (target_area_t& a : areas) {
            const unit_list_t units = a.units;
            for (const auto& u : units)
                if (u && kind121_names_target(*u))
                    drop_from_area(a, *u);
        }
    if (!skill_.spares_user() && skill_.self_only_by_chance()) {
        // Kind 99: by chance the skill is kept for the user alone.
        float q = NAN;
        for (const auto& [record, count] : unit_.collect_passives(info::passive::self_only_chance))
            if (record->param == skill_.id && (std::isnan(q) || passive_side_value(*record, 0) < q))
                q = passive_side_value(*record, 0);
        const bool self_in = std::any_of(areas.begin(), areas.end(),
                                         [&](const target_area_t& a) { return has_unit(a.units, &unit_); });
        // The draw stands before self_in, so it is used up whenever a matching passive exists,
        // even if the user is in none of the areas. Swapping the two would change the later draws
        // of this generator.
        if (!std::isnan(q) && bernoulli_xorshift64(*in_.copy2, q) && self_in)
            for (target_area_t& a : areas) {
                const stratum::grid_rect_t r = unit_.rect();
                std::erase_if(a.units, [&](const auto& u) { return u.get() != &unit_; });
                std::erase_if(a.cells, [&](const stratum::grid_point_t& c) { return !rect_has_cell(r, c); });
            }
    }
    if (skill_.spares_user()) {
        // Others are looked for across all areas together. If the user is the sole unit anywhere,
        // it stays a target; if another unit stands in any area, the user leaves every area,
        // including one where it was alone.
        const bool others = std::any_of(areas.begin(), areas.end(), [&](const target_area_t& a) {
            return std::any_of(a.units.begin(), a.units.end(),
                               [&](const auto& u) { return u && u->serial != unit_.serial; });
        });
        if (others)
            for (target_area_t& a : areas)
                drop_from_area(a, unit_);
    }
    if (skill_.refused_while_linked())
        for (target_area_t& a : areas)
            if (std::none_of(a.units.begin(), a.units.end(), [](const auto& u) { return u && unit_free(*u); })) {
                a.units.clear();
                a.cells.clear();
            }
}

// Runs after narrow_by_skill, and not for units whose data lets them choose skills freely. It
// first drops single units, then judges the areas by what is left in them.
void evaluator_t::drop_unwanted_targets(std::vector<target_area_t>& areas, bool heal_only,
                                        unit::family_block_t* resist_block,
                                        const std::set<int32_t>& resist_conditions)
{
    if (heal_only)
        for (target_area_t& a : areas) {
            const unit_list_t units = a.units;
            for (const auto& u : units)
                if (u && u->hp() >= u->max_hp())
                    for (target_area_t& b : areas)
                        drop_from_area(b, *u);
        }
    if (resist_block)
        for (target_area_t& a : areas) {
            const unit_list_t units = a.units;
            for (const auto& u : units)
                if (u && resists_fully(*resist_block, resist_conditions, *u))
                    for (target_area_t& b : areas)
                        drop_from_area(b, *u);
        }
    if (result_.requires_ids || result_.excludes_ids)
        for (target_area_t& a : areas) {
            const unit_list_t units = a.units;
            for (const auto& u : units) {
                if (!u)
                    continue;
                if ((result_.requires_ids && named_by_passive(info::passive::target_requires_ids, *u)) ||
                    (result_.excludes_ids && !named_by_passive(info::passive::target_excludes_ids, *u)))
                    drop_from_area(a, *u);
            }
        }
    // An area that is already empty stays, for skills that commit without targets. A single unit
    // must itself be acceptable and in reach.
    std::erase_if(areas, [&](const target_area_t& a) {
        if (a.units.empty())
            return false;
        if (a.units.size() == 1)
            return !(a.units.front() && target_in_reach(*a.units.front()));
        bool covered = false, accepted = false;
        for (const auto& u : a.units) {
            if (!u)
                continue;
            const stratum::grid_rect_t r = u->rect();
            // With several units, only those that still stand on a cell of the area have a say.
            // One accepted unit keeps the area along with the refused ones, and an area in which
            // no unit covers a cell is kept as well.
            if (std::any_of(a.cells.begin(), a.cells.end(),
                            [&](const stratum::grid_point_t& c) { return rect_has_cell(r, c); })) {
                covered = true;
                accepted = accepted || target_in_reach(*u);
            }
        }
        return covered && !accepted;
    });
}

std::vector<skill_candidate_t> evaluator_t::search_directions()
{
    std::vector<skill_candidate_t> candidates;
    const bool heal_only = !data_says(unit_, &info::unitinf_t::chooses_skills_freely) && skill_.aims_at_allies() &&
                           uint32_t(skill_.linked_id) != range_default_area && !in_.fixed_mode && !in_.confused &&
                           std::any_of(records_.begin(), records_.end(), [](const info::skillinf_t* e) {
                               return effect_kind(*e) == 3 && e->restored_quantity() == 23 &&
                                      e->tests_hit();
                           });
    // Units of the acting unit's family that resist every condition the skill lays are no
    // target of it.
    unit::family_block_t* resist_block = nullptr;
    std::set<int32_t> resist_conditions;
    if (!data_says(unit_, &info::unitinf_t::chooses_skills_freely) && skill_.aims_at_foes() && !skill_.is_special() &&
        !in_.fixed_mode && !in_.confused)
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit_))
            resist_block = unit::family_block(*npc);
    // For any other effect kind the set stays empty, and an empty set counts as fully resisted.
    // Every unit with an entry in the family block is then dropped.
    if (resist_block && skill_effect_kind(skill_) == 4)
        for (const info::skillinf_t* e : records_)
            if (e->tests_hit())
                resist_conditions.insert(e->condition_id());
    const uint32_t range_id =
        skill_has_area_range(skill_) ? effective_area_range_id(skill_) : uint32_t(range_every_cell);
    const bool committed = skill_.commits_empty();
    for (int32_t d : direction_order(range_id, committed)) {
        action_targets_t targets;
        // The result is built anew for each direction, so the narrowing below cannot leak into the
        // next one.
        ai_target_cells(targets, skill_, seeded_range_init(range_id), unit_, d, committed, in_.confused);
        std::vector<target_area_t>& areas = targets.areas;
        narrow_by_skill(areas);
        if (!data_says(unit_, &info::unitinf_t::chooses_skills_freely))
            drop_unwanted_targets(areas, heal_only, resist_block, resist_conditions);
        if (!areas.empty()) {
            skill_candidate_t c;
            c.direction = d;
            for (const target_area_t& a : areas)
                for (const auto& u : a.units)
                    if (u && !has_unit(c.units, u.get()))
                        c.units.push_back(u);
            // Areas can list the same unit twice, hence the check above. Sorting by serial makes
            // the order independent of the areas, which matters because later code takes the front
            // unit or an index drawn at random.
            std::sort(c.units.begin(), c.units.end(), [](const auto& a, const auto& b) { return a->serial < b->serial; });
            // A candidate without units is kept only for a skill that commits without targets.
            if (!c.units.empty() || committed)
                candidates.push_back(std::move(c));
        }
        // Areas that do not depend on the direction would come out the same for the remaining
        // directions, so one candidate under the current facing is enough.
        if (targets.fixed && !candidates.empty()) {
            candidates.back().direction = unit_.dir;
            direction_free_stop_ = true;
            break;
        }
    }
    return candidates;
}

// Counts in each candidate how many pairs of record and unit come out marked: two records that
// each mark three units give 6. It also sets applies_, so it has to run before the cascade calls
// passes_applicability.
void evaluator_t::scan_applicability(std::vector<skill_candidate_t>& candidates)
{
    std::set<int32_t> in_facing;
    const int32_t facing = unit_.dir;
    for (const info::skillinf_t* e : records_) {
        if (!effect_considered(*e))
            continue;
        const effect_test_fn test = effect_class_applies(effect_kind(*e));
        if (!test)
            continue;
        effect_memo_t& memo = (*in_.memos)[e];
        for (skill_candidate_t& c : candidates) {
            // The unit is turned to the candidate's direction for the tests and turned back after
            // each record. An exit added between the two must restore the facing as well.
            unit_.dir = c.direction;
            unit_list_t order = c.units;
            // The first unit with an applicable effect sets option for those after it, so moving
            // players to the front lets them decide it. The partition is stable and keeps the
            // serial order otherwise.
            if (effect_kind(*e) == 37 && (unit_.hostile_side() & 0x02))
                std::stable_partition(order.begin(), order.end(),
                                      [](const auto& u) { return u->is_player(); });
            int32_t option = 0;
            for (const auto& u : order) {
                const int32_t code = memo_effect_test(unit_, effect_candidate_t{u}, *e, memo, test, option);
                if (code == applies_marked)
                    ++c.marks;
                else if (code == applies_in_facing)
                    in_facing.insert(c.direction);
                if (code != not_applicable) {
                    applies_ = true;
                    // Stays 0 until the first applicable code, then holds 1 for a marked one or 2
                    // for another, and goes into the tests of the remaining units. It starts over
                    // for each candidate and record.
                    if (option == 0)
                        option = code == applies_marked ? 1 : 2;
                }
            }
        }
        unit_.dir = facing;
    }
    // Done after all records, so that marks from a later record cannot bring back a direction that
    // an earlier one ruled out. With its marks at 0, run() drops the direction unless the skill
    // commits without targets.
    for (skill_candidate_t& c : candidates)
        if (in_facing.count(c.direction))
            c.marks = 0;
}

template <typename Qualifies, typename Main>
std::vector<skill_candidate_t> evaluator_t::select(const std::vector<skill_candidate_t>& candidates,
                                                   Qualifies qualifies, Main main)
{
    // Each selector starts with an empty map, so one that keeps nothing leaves no main target of
    // an earlier attempt behind.
    result_.main_targets.clear();
    std::vector<skill_candidate_t> kept;
    for (const skill_candidate_t& c : candidates) {
        unit_list_t qualifying;
        for (const auto& u : c.units)
            if (u && qualifies(u))
                qualifying.push_back(u);
        if (qualifying.empty())
            continue;
        // The candidate is kept with its full unit list and not just the qualifying units; the
        // comparison by number of units in run() relies on that.
        kept.push_back(c);
        result_.main_targets[c.direction] = main(c.direction, qualifying);
    }
    return kept;
}

std::vector<skill_candidate_t> evaluator_t::select_by_unit(const std::vector<skill_candidate_t>& candidates,
                                                           const std::shared_ptr<unit::unit_t>& x)
{
    // This leaves the main targets uncleared, which does no harm in the cascade: a selector that
    // failed before it has already left them empty.
    if (!x)
        return {};
    return select(
        candidates, [&](const std::shared_ptr<unit::unit_t>& u) { return u == x && passes_applicability(u); },
        [&](int32_t, const unit_list_t&) { return x; });
}

// Tries the selectors in a fixed order of preference and returns the first result that is not
// empty. Where it hands back the unfiltered candidates, no main target is recorded yet, and run()
// may pick one. An empty return ends the evaluation without a chosen direction.
std::vector<skill_candidate_t> evaluator_t::cascade(const std::vector<skill_candidate_t>& candidates)
{
    system_t* battle = unit_.owner;
    auto linked = [&]() {
        std::vector<skill_candidate_t> r = select_by_unit(candidates, linked_partner(unit_));
        return r.empty() ? select_by_unit(candidates, link_owner(unit_)) : r;
    };
    auto player = [&]() { return select_by_unit(candidates, battle ? battle->get_player() : nullptr); };
    auto companions = [&]() -> std::vector<skill_candidate_t> {
        bool living = false;
        if (battle)
            walk_units(battle->ordered_units, battle->walk_depth, [&](uint32_t, unit::unit_t& u) {
                // Living means at least 1.0 hp, so a unit left with 0.5 does not count.
                living = living || u.hp() >= 1.0;
                return false;
            });
        if (!living)
            return {};
        return select(
            candidates,
            [&](const std::shared_ptr<unit::unit_t>& u) {
                return (u->friendly_side() & 0x02) && passes_applicability(u);
            },
            [&](int32_t d, const unit_list_t& q) {
                const int32_t first = rect_distance(unit_.rect(), q.front()->rect());
                unit_list_t same;
                for (const auto& u : q)
                    if (rect_distance(unit_.rect(), u->rect()) == first)
                        same.push_back(u);
                return pick_main_target(d, same);
            });
    };
    auto commanders = [&]() {
        return select(
            candidates,
            [&](const std::shared_ptr<unit::unit_t>& u) {
                return (u->hostile_side() & 0x02) && passes_applicability(u);
            },
            [](int32_t, const unit_list_t& q) { return q.front(); });
    };
    auto hostiles = [&]() {
        return select(
            candidates,
            [&](const std::shared_ptr<unit::unit_t>& u) {
                return u->hostile_side() != 0 && !u->friend_exempt() && passes_applicability(u);
            },
            [&](int32_t d, const unit_list_t& q) { return pick_main_target(d, q); });
    };
    auto others = [&]() {
        return select(
            candidates,
            [&](const std::shared_ptr<unit::unit_t>& u) { return u.get() != &unit_ && passes_applicability(u); },
            [&](int32_t d, const unit_list_t& q) { return pick_main_target(d, q); });
    };
    const bool companion = (unit_.friendly_side() & 0x02) != 0;
    const bool aimed = skill_.aims_at_foes();
    std::vector<skill_candidate_t> r;
    if (companion && aimed) {
        // On a floor of type 3 (its row's type byte) a companion goes for the commanders first.
        if (commanders_first(battle) && !(r = commanders()).empty())
            return r;
        if (!(r = hostiles()).empty())
            return r;
        // While following through a warp, a freely aimed skill keeps its candidates even though no
        // hostile unit qualified.
        if (in_.link && is_warp_follow(*in_.link) && skill_aims_freely(skill_) && !candidates.empty())
            return candidates;
        if (skill_.aims_at_allies()) {
            if (!(r = player()).empty())
                return r;
            if (!skill_.spares_companions() && !(r = companions()).empty())
                return r;
        }
        return {};
    }
    if (companion) {
        if (!(r = linked()).empty())
            return r;
        if (!skill_.spares_player() && !(r = player()).empty())
            return r;
        if (!skill_.spares_companions() && !(r = companions()).empty())
            return r;
        if (!(r = hostiles()).empty())
            return r;
        return candidates;
    }
    if (aimed) {
        // The short circuit leaves r with the result that succeeded; the player is tried only when
        // the linked units gave nothing.
        if (!(r = linked()).empty() || !(r = player()).empty())
            return r;
        if (!skill_.spares_companions() && !(r = companions()).empty())
            return r;
        if (!(r = hostiles()).empty())
            return r;
        if (data_says(unit_, &info::unitinf_t::chooses_skills_freely) || ((unit_.hostile_side() & 0x02) && skill_.commander_skill()))
            return candidates;
        return {};
    }
    return others();
}

// The passive flags and the fixed target are set first, because the search reads the flags and the
// fixed mode needs the target. An early return leaves the result without a chosen direction,
// except in fixed mode, which sets one itself.
skill_evaluation_t evaluator_t::run()
{
    if (skill_.aims_at_allies() && unit_.hide_test())
        reveal_ = unit_.acquire_reveal_token();
    const int32_t id = skill_.id;
    result_.requires_ids = unit_.has_passive(info::passive::target_requires_ids) &&
                           unit_.any_passive(info::passive::target_requires_ids, param2_equals_visitor(id));
    result_.excludes_ids = unit_.has_passive(info::passive::target_excludes_ids) &&
                           unit_.any_passive(info::passive::target_excludes_ids, param2_equals_visitor(id));
    if (!in_.confused && skill_aims_freely(skill_)) {
        const std::shared_ptr<unit::unit_t> partner = linked_partner(unit_);
        // The partner becomes the fixed target only if the two stand on opposite sides, one
        // friendly and the other hostile, in either order.
        if (partner && target_ok(*partner) &&
            ((unit_.friendly_side() != 0 && partner->hostile_side() != 0) ||
             (unit_.hostile_side() != 0 && partner->friendly_side() != 0)))
            result_.fixed_target = partner;
    }
    if (in_.fixed_mode) {
        if (result_.fixed_target) {
            // With a fixed target no direction is chosen here, and -1 says so to the caller.
            result_.direction = -1;
            return result_;
        }
        result_.direction = in_.direction_given ? in_.direction : unit_.dir;
        return result_;
    }
    records_ = effect_records_of(skill_);
    std::vector<skill_candidate_t> candidates;
    if (result_.fixed_target) {
        const stratum::grid_float_t a = stratum::grid_cell_centre(unit_.rect());
        const stratum::grid_float_t b = stratum::grid_cell_centre(result_.fixed_target->rect());
        const int d = dir8_from_vector(b.x - a.x, b.y - a.y);
        // A negative value means the centres give no direction; the unit then keeps its facing.
        // The fixed target replaces the search, but its candidate still passes the filters and the
        // cascade below.
        candidates.push_back({d < 0 ? unit_.dir : d, 0, {result_.fixed_target}});
    } else {
        candidates = search_directions();
    }
    if (in_.link && is_warp_follow(*in_.link))
        std::erase_if(candidates, [&](const skill_candidate_t& c) { return c.direction != in_.link->second.facing; });
    if (skill_.prefers_facing()) {
        const bool facing_present = std::any_of(candidates.begin(), candidates.end(),
                                                [&](const skill_candidate_t& c) { return c.direction == unit_.dir; });
        // For an ordinary skill the other directions go only if the facing is among the
        // candidates. A skill that commits without targets drops them regardless, which can leave
        // nothing.
        if (skill_.commits_empty() || facing_present)
            std::erase_if(candidates, [&](const skill_candidate_t& c) { return c.direction != unit_.dir; });
    }
    if (candidates.empty())
        return result_;
    scan_applicability(candidates);
    // Marks mean something only if an effect applied somewhere. Without that check, a skill whose
    // effects gave no answer would lose every candidate here.
    if (applies_ && !skill_.commits_empty())
        std::erase_if(candidates, [](const skill_candidate_t& c) { return c.marks < 1; });
    if (candidates.empty())
        return result_;
    candidates = cascade(candidates);
    // The choice: the candidates with the most units (or, for the plain areas, those with units).
    if (candidates.size() > 1) {
        const uint32_t range = uint32_t(skill_.second_id);
        const bool plain = range == 0 || range == range_default_area || range == range_units_at_pick;
        const bool any_units = std::any_of(candidates.begin(), candidates.end(),
                                           [](const skill_candidate_t& c) { return !c.units.empty(); });
        // Plain ranges do not compare numbers: with 1 and 4 units, the earlier direction wins even
        // if it is the one with 1.
        if (plain && any_units) {
            std::erase_if(candidates, [](const skill_candidate_t& c) { return c.units.empty(); });
        } else {
            // The sort is stable, so ties keep the search order: counts of 2, 3 and 3 leave the
            // two with 3, and the first of them is chosen.
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const skill_candidate_t& a, const skill_candidate_t& b) {
                                 return a.units.size() > b.units.size();
                             });
            const size_t most = candidates.front().units.size();
            std::erase_if(candidates, [&](const skill_candidate_t& c) { return c.units.size() != most; });
        }
    }
    if (candidates.empty())
        return result_;
    const skill_candidate_t& chosen = candidates.front();
    int32_t d = chosen.direction;
    if (direction_free_stop_) {
        const auto it = result_.main_targets.find(d);
        // Main targets are stored as weak pointers, so a found entry can still fail to lock; the
        // direction then stays as it is.
        if (const std::shared_ptr<unit::unit_t> t = it != result_.main_targets.end() ? it->second.lock() : nullptr) {
            const stratum::grid_float_t a = stratum::grid_cell_centre(unit_.rect());
            const stratum::grid_float_t b = stratum::grid_cell_centre(t->rect());
            const int nd = dir8_from_vector(b.x - a.x, b.y - a.y);
            d = nd < 0 ? unit_.dir : nd;
            // Stored again under the new direction, since the code below and the returned
            // direction look it up by that key.
            result_.main_targets[d] = t;
        }
    }
    if (!in_.confused && !skill_.spares_companions() && chosen.units.size() > 1) {
        bool keep = false;
        if (unit_.hostile_side() != 0 && has_unit(chosen.units, in_.focus_unit)) {
            // For a nearest-only skill the recorded target is erased and chosen anew below from
            // all units of the candidate. Otherwise the focus unit's presence leaves the cascade's
            // choice untouched, even if there is none.
            if (nearest_only_)
                result_.main_targets.erase(d);
            else
                keep = true;
        }
        if (!keep) {
            const auto it = result_.main_targets.find(d);
            const std::shared_ptr<unit::unit_t> t = it != result_.main_targets.end() ? it->second.lock() : nullptr;
            // Fills the gap when the cascade recorded no target, or replaces one that is gone or
            // not among the chosen units. A valid target stays and costs no further draw.
            if (!t || !has_unit(chosen.units, t.get()))
                result_.main_targets[d] = pick_main_target(d, chosen.units);
        }
    }
    result_.direction = d;
    return result_;
}

} // namespace

// Builds a new evaluator for each call, so only the input's memos and generators and the unit's
// own state carry over between calls.
skill_evaluation_t evaluate_skill_targets(const skill_evaluation_input_t& input)
{
    evaluator_t evaluator(input);
    return evaluator.run();
}

// Looks at the first chaining record alone. Null means that nothing follows: no such record, a
// first choice equal to the skill itself, or no choice found in the table.
const info::skillinf_t* next_follow_up_skill(unit::unit_t& unit, const info::skillinf_t& skill)
{
    const std::vector<const info::skillinf_t*> records = effect_records_of(skill);
    const auto it = std::find_if(records.begin(), records.end(),
                                 [](const info::skillinf_t* e) { return effect_kind(*e) == 50; });
    if (it == records.end())
        return nullptr;
    const int32_t a_id = (*it)->chain_skill_id();
    // Keeps a skill from following itself through its first choice; the second choice is then not
    // looked at either.
    if (a_id == skill.id)
        return nullptr;
    const info::skillinf_t* a = tables::btSkill.find(a_id);
    const int32_t b_id = (*it)->chain_other_skill_id();
    // An id of 0 means there is no second choice, so the table is not asked for it.
    const info::skillinf_t* b = b_id != 0 ? tables::btSkill.find(b_id) : nullptr;
    if (!b)
        return a;
    if (!a)
        return b;
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    if (!npc)
        return a;
    // The draw happens only when both skills exist and the unit has an AI; each then has an even
    // chance. Other units take the first choice.
    return bernoulli_xorshift64(get_ai(*npc).rng[2], 0.5) ? b : a;
}

} // namespace tovel::battle::logic
