// Which units an action defeats, in the order the sequence presents them: its targets, the units
// pushed along or crashed into that fell, then the actor.
#include "battle_view/act/action_sequence.h"

#include <set>

#include "battle_view/act/part_bodies.h"

namespace tovel::battle::act {

namespace {

defeat_entry entry_from(const pre_unit_t& u, const unit_t* target, int32_t mode, int32_t cause, int32_t outcome)
{
    defeat_entry e;
    e.target = target;
    e.unit = u.unit;
    e.kind_id = u.kind_id;
    e.kind_record = u.kind_record;
    e.rect = u.rect_after;
    e.flags = u.flags;
    e.mode = mode;
    e.cause = cause;
    e.outcome = outcome;
    return e;
}

} // namespace

void mark_chain_unit(std::set<uint32_t>& moved, const displacement_t* entry)
{
    if (entry)
        moved.insert(entry->unit);
}

void add_chain_defeat_entry(std::set<uint32_t>& listed, std::vector<defeat_entry>& out, const pre_unit_t& unit,
                            const displacement_t* entry)
{
    // A push or crash that emptied the unit's HP marks it in its record: the unit fell there.
    if (!entry || entry->values.kind == 0 || listed.count(entry->unit))
        return;
    defeat_entry e = entry_from(unit, nullptr, 1, 0, 0);
    e.unit = entry->unit;
    e.rect = entry->rect_after;
    e.flags = entry->flags;
    e.late = true;
    out.push_back(e);
    listed.insert(entry->unit);
}

std::vector<defeat_entry> collect_defeats(const action_t& action)
{
    std::vector<defeat_entry> out;
    out.reserve(action.targets.size() + action.subjects.size() + 1);
    std::set<uint32_t> listed;
    if (action.user.doa != 0)
        listed.insert(action.user.unit);
    std::set<uint32_t> moved;
    for (const part_target_t& t : part_targets(action)) {
        if (!t.subject)
            continue;
        mark_chain_unit(moved, t.subject->displacement.get());
        for (const pileup_t* p = t.subject->pileup.get(); p; p = p->pileup.get()) {
            mark_chain_unit(moved, p->displacement.get());
            mark_chain_unit(moved, p->crash.get());
        }
    }
    auto add_target = [&](const unit_t& t, bool displaced) {
        if (t.doa == 0 && t.defeat_value <= 0)
            return;
        defeat_entry e = entry_from(t, &t, t.doa, t.dead_reason, t.defeat_value);
        e.late = moved.count(t.unit) != 0 || displaced;
        out.push_back(e);
        listed.insert(t.unit);
    };
    for (const part_target_t& t : part_targets(action))
        add_target(*t.unit, t.subject && (t.subject->displacement || t.subject->pileup));
    // Units pushed along or crashed into that fell: the target's own displacement, then each
    // element of its pile-up chain with its displacement and its crash.
    for (const part_target_t& t : part_targets(action)) {
        if (!t.subject)
            continue;
        add_chain_defeat_entry(listed, out, *t.unit, t.subject->displacement.get());
        for (const pileup_t* p = t.subject->pileup.get(); p; p = p->pileup.get()) {
            add_chain_defeat_entry(listed, out, *p, p->displacement.get());
            add_chain_defeat_entry(listed, out, *p, p->crash.get());
        }
    }
    if (action.user.doa != 0) {
        defeat_entry e = entry_from(action.user, &action.user, action.user.doa, action.user.dead_reason,
                                    action.user.defeat_value);
        e.defeater = &action.user;
        out.push_back(e);
    }
    return out;
}
} // namespace tovel::battle::act
