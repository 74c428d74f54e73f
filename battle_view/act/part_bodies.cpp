/*
 * Looks up the code that plays a motion part by the part's exact class, and lists the units an
 * action touches. The body table is built on first use by four registration calls and is read-only
 * afterwards. install_part_bodies has to run before the motion records can reach it through their
 * hooks; each hook call then takes typeid of the part and forwards its arguments to the entry
 * found. The target functions share one walk that merges the action's target list with its subject
 * map, so they agree on order and length.
 */
#include "battle_view/act/part_bodies.h"

#include <set>

#include "battle/act/part_hook.h"
#include "data/info_records.h"

namespace tovel::battle::act {

namespace {

const part_body_table_t& filled()
{
    // A function-local static is built once, at the first call, so no other static object has to
    // exist before it. Registration assigns by class, so if two of these calls added the same part
    // class, the later one would win.
    static const part_body_table_t table = [] {
        part_body_table_t t;
        add_movement_part_bodies(t);
        add_appearance_part_bodies(t);
        add_damage_part_bodies(t);
        add_effect_part_bodies(t);
        return t;
    }();
    return table;
}

void run_prepare(const part_t& part, execute_context_t& context, const action_t& action, double time,
                 timing_t& timing)
{
    const auto& table = filled().prepares;
    // The key is the dynamic class, so a class derived from a registered part needs an entry of
    // its own. A part without an entry is passed over silently.
    const auto found = table.find(std::type_index(typeid(part)));
    if (found != table.end())
        found->second(part, context, action, time, timing);
}

void run_emit(const part_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
              double time, timing_t& timing, const motion_t& motion, bool secondary)
{
    const auto& table = filled().emits;
    const auto found = table.find(std::type_index(typeid(part)));
    if (found != table.end())
        found->second(part, cursors, context, action, time, timing, motion, secondary);
}

} // namespace

// Looks at the emit table alone: a part class that registered just a prepare body counts as having
// none.
bool has_part_body(const std::type_index& type)
{
    return filled().emits.count(type) != 0;
}

void install_part_bodies()
{
    part_prepare_hook() = &run_prepare;
    part_emit_hook() = &run_emit;
}

namespace {

// Walks the targets in order; `visit` gets each unit and, for an entry of the map, its subject.
template <class Action, class Visit> void walk_targets(Action& action, Visit&& visit)
{
    // Holds subjects already handed out, by address and not by unit. If the list names unit 7
    // twice and the map has one subject for it, the first entry gets that subject and the second
    // is visited as the plain target with a null subject.
    std::set<const subject_t*> used;
    for (auto& t : action.targets) {
        subject_t* found = nullptr;
        for (const auto& [id, subject] : action.subjects)
            if (subject && subject->unit == t.unit && !used.count(subject.get())) {
                found = subject.get();
                break;
            }
        if (found) {
            used.insert(found);
            visit(*found, found);
        } else {
            visit(t, nullptr);
        }
    }
    // What the list did not claim follows in map order; null map entries are skipped here as
    // above.
    for (const auto& [id, subject] : action.subjects)
        if (subject && !used.count(subject.get()))
            visit(*subject, subject.get());
}

} // namespace

// The result points into the action, so it is valid while the action lives and its targets and
// subjects are not changed.
std::vector<part_target_t> part_targets(const action_t& action)
{
    std::vector<part_target_t> out;
    out.reserve(action.targets.size() + action.subjects.size());
    walk_targets(action, [&out](const unit_t& unit, const subject_t* subject) { out.push_back({&unit, subject}); });
    return out;
}

std::vector<unit_t*> target_units(action_t& action)
{
    std::vector<unit_t*> out;
    out.reserve(action.targets.size() + action.subjects.size());
    walk_targets(action, [&out](unit_t& unit, const subject_t*) { out.push_back(&unit); });
    return out;
}

std::vector<const unit_t*> target_units(const action_t& action)
{
    std::vector<const unit_t*> out;
    out.reserve(action.targets.size() + action.subjects.size());
    walk_targets(action, [&out](const unit_t& unit, const subject_t*) { out.push_back(&unit); });
    return out;
}

int target_class(const unit_t& target)
{
    // Two hits on a unit that is not excluded give 1. An excluded unit with three hits falls
    // through to the second test and gives 2 or 3 by its second_hits.
    if (!target.excluded && target.hits >= 2)
        return 1;
    return target.second_hits == 0 ? 2 : 3;
}

int unit_size(const detail::pre_unit_t& unit)
{
    if (!unit.kind_record)
        return 1;
    const int32_t size = static_cast<const info::unitinf_t*>(unit.kind_record)->size;
    return size < 1 ? 1 : size;
}

} // namespace tovel::battle::act
