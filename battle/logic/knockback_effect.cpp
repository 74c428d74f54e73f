/*
 * Pushes the targets of an action away from its user, passes the push on through units in the way,
 * and deals collision damage. For each target, knockback_t::compute calls knock_target, which lets
 * knockback_push move the units and then turns the resulting push_record_t into log lines, damage
 * and a linked pile-up chain. The revive set is shared by all pushes of one action: it starts with
 * the targets already defeated and grows as collisions defeat more. knockback_ai_test runs the
 * same push as a trial and puts the positions back.
 */
#include "battle/logic/knockback_effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <list>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/act/targets.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_context.h"
#include "battle/logic/attack_effect.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/direction.h"
#include "battle/logic/movement_effects.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/relations.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_point_t;
using stratum::grid_rect_t;

// The value in push_record_t::collisions that means a wall; other values there are the serial of
// the blocking unit.
constexpr int32_t wall = 0;

bool never_knocked(const unit::unit_t& u)
{
    return u.data && u.data->inert();
}

bool marks_pileups(const unit::unit_t& u)
{
    return u.data && u.data->voiced();
}

// The upper edges are exclusive: a rectangle from 2 to 4 holds 2 and 3, not 4.
bool contains(const grid_rect_t& r, grid_point_t p)
{
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

int32_t unit_size(const unit::unit_t& u)
{
    return u.data && u.data->size > 1 ? u.data->size : 1;
}

bool same_side(const unit::unit_t& a, const unit::unit_t& b)
{
    return (a.friendly_side() == 0) == (b.friendly_side() == 0);
}

void log6(act::action_t& order, data::battle_message_t& m)
{
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (!line.empty())
        act::push_show_log<6>(order, line);
}

// An empty text writes no line, since log6 drops it.
void log_named(act::action_t& order, uint32_t text, const unit::unit_t& u)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    unit::tagged_name(m, u);
    log6(order, m);
}

// A pile-up chain walked from the subject: true when any record names the serial.
// One unit pushed along by the one before it: where it stood and stands now, the way it faces
// and its pile-up mark.
std::shared_ptr<act::pileup_t> make_pileup_record(const unit::unit_t& u, int32_t facing, const grid_rect_t& before,
                                                  const grid_rect_t& after, int32_t mark)
{
    auto pile = std::make_shared<act::pileup_t>();
    pile->unit = uint32_t(u.serial);
    pile->kind_id = uint32_t(u.data ? u.data->kind_id : 0);
    pile->flags = u.type;
    pile->rect_before = before;
    pile->rect_after = after;
    // words[2] is left alone here; collision_damage sets it if the unit is defeated in the
    // pile-up.
    pile->words[0] = facing;
    pile->words[1] = mark;
    return pile;
}

bool in_pileup_chain(const std::shared_ptr<act::pileup_t>& first, uint32_t serial)
{
    for (const act::pileup_t* p = first.get(); p; p = p->pileup.get())
        if (p->unit == serial)
            return true;
    return false;
}

// A knockback by a companion could carry a unit out of the player's reach when the player relies
// on reaching it: a condition that asks for it, a darkening companion or a DP-consuming one.
bool knockback_needs_reach_check(system_t& battle)
{
    if (const std::shared_ptr<unit::player_unit_t> player = battle.get_player())
        if (carries_flagged_condition(*player, 51, 7))
            return true;
    for (const auto& [serial, u] : battle.units)
        if (u && ((u->has_passive(info::passive::darkness) && (u->friendly_side() & 0x02)) || is_live_dp_consumer(*u)))
            return true;
    return false;
}

} // namespace

// Saves each unit's HP before raising it to 1, because the push ignores units below 1 HP. Units
// missing from the map are entered and remembered, so that the destructor erases just those.
push_revive_guard::push_revive_guard(system_t& battle, const revive_set_t& revive) : battle_(battle)
{
    for (const auto& u : revive) {
        if (!u)
            continue;
        hp_.emplace_back(u, u->hp());
        u->set_hp(1.0);
        if (!battle_.units.count(uint32_t(u->serial))) {
            battle_.units.emplace(uint32_t(u->serial), u);
            ++battle_.units_revision;
            entered_.push_back(uint32_t(u->serial));
        }
    }
}

push_revive_guard::~push_revive_guard()
{
    for (const auto& [u, hp] : hp_)
        u->set_hp(hp);
    for (uint32_t serial : entered_)
        battle_.units.erase(serial);
    ++battle_.units_revision;
}

// Moves units on the map for real and reports what happened in push. It changes neither HP nor
// facing for good; damage and turning are left to the caller. A pushed unit without an owner is
// not moved.
int32_t knockback_push(unit::unit_t& pusher, unit::unit_t& pushed, const info::skillinf_t& record,
                       push_record_t& push, const revive_set_t& revive)
{
    int32_t direction = pusher.dir;
    if (!record.pushes_along_facing()) {
        const stratum::grid_float_t to = stratum::grid_cell_centre(pushed.rect());
        const stratum::grid_float_t from = stratum::grid_cell_centre(pusher.rect());
        direction = dir8_from_vector(to.x - from.x, to.y - from.y);
    }
    const grid_point_t d = stratum::dir_offset(uint32_t(direction));
    if (!pushed.owner)
        return direction;
    system_t& battle = *pushed.owner;
    const push_revive_guard guard(battle, revive);
    const floor_cells_t& floor = rules_floor(&battle);

    // Must run before move_to: try_emplace keeps the first rectangle, so old_rects holds where the
    // unit stood before its first step however many steps follow.
    auto note_move = [&push](unit::unit_t& u) {
        push.old_rects.try_emplace(u.serial, u.rect());
        if (std::find(push.moved.begin(), push.moved.end(), u.serial) == push.moved.end())
            push.moved.push_back(u.serial);
    };

    // One list entry is one step still to be made, so a push of 3 cells starts as A, A, A. A
    // record with fewer than 1 cell still gives one step.
    std::list<unit::unit_t*> pending(size_t(std::max(1, record.push_cells())), &pushed);
    auto listed = [&pending](const unit::unit_t* v) {
        return std::find(pending.begin(), pending.end(), v) != pending.end();
    };
    // Example: A at x 0 is pushed 3 cells towards B at x 2. A steps to 1 and its next step meets
    // B; A's last entry is removed and B is put in front twice, giving B, B, A. B goes to 3 and 4,
    // then A takes the freed cell 2.
    while (!pending.empty()) {
        bool moved = false;
        for (auto it = pending.begin(); it != pending.end();) {
            unit::unit_t& u = **it;
            const grid_point_t q{u.x + d.x, u.z + d.y};
            if (cell_test_at_offset(u, q, 3)) {
                note_move(u);
                u.move_to(q.x, q.y);
                // A unit stopped in an earlier pass may get free later, so its old collision no
                // longer holds.
                push.collisions.erase(u.serial);
                push.moved_any = true;
                it = pending.erase(it);
                moved = true;
                continue;
            }
            const int32_t size = unit_size(u);
            const grid_rect_t dest{q.x, q.y, q.x + size, q.y + size};
            bool walled = false;
            for (int32_t y = dest.y0; y < dest.y1 && !walled; ++y)
                for (int32_t x = dest.x0; x < dest.x1 && !walled; ++x)
                    walled = cell_is_wall(floor, {x, y});
            // The step stays in the list and is tried again in the next pass, as long as something
            // moved in this one.
            if (walled) {
                push.collisions[u.serial] = wall;
                ++it;
                continue;
            }
            int32_t hard = -1;
            auto front = it;
            bool found = false;
            for (const auto& [serial, v] : battle.units) {
                if (!v || v.get() == &u || v->hp() < 1.0)
                    continue;
                if (size == 1 ? !contains(v->rect(), q) : !rects_overlap(v->rect(), dest))
                    continue;
                // The search goes on after an inert unit: if a pushable unit is in the way too,
                // the push is handed to that one and no collision is recorded for now.
                if (never_knocked(*v)) {
                    hard = v->serial;
                    continue;
                }
                // These units are not pushed and add no collision record. The listed test also
                // keeps a unit that already waits for its steps from being queued again, which
                // would let two blocked units requeue each other without end.
                if (unit_anchored(*v) || v->has_passive(info::passive::warp_guard) || listed(v.get()))
                    continue;
                // Counts the step that hit plus the later ones removed below. The removal happens
                // once, at the first unit found; with a large pusher, each further unit in the way
                // gets the same number of steps.
                size_t entries = 1;
                if (!found) {
                    // The rest of u's steps go to the unit in the way, with the one that hit it.
                    for (auto later = std::next(it); later != pending.end();)
                        if (*later == &u) {
                            later = pending.erase(later);
                            ++entries;
                        } else {
                            ++later;
                        }
                    found = true;
                }
                for (size_t i = 0; i < entries; ++i)
                    front = pending.insert(front, v.get());
            }
            if (found) {
                push.collisions.erase(u.serial);
                // Goes back to the inserted entries so that the unit in front moves first and
                // clears the cell for u, whose own entry is still behind them.
                it = front;
                continue;
            }
            if (hard >= 0)
                push.collisions[u.serial] = hard;
            ++it;
        }
        // A pass without a move would repeat forever. The units still waiting are noted as moved
        // even if they never left their cell, so that the caller can put them in the pile-up
        // chain.
        if (!moved) {
            for (unit::unit_t* u : pending)
                note_move(*u);
            break;
        }
    }
    return direction;
}

// Answers 0 at once unless the user has friendly side bit 0x02. The trial moves real units, so
// there must be no return between the push and restore_unit_positions.
int32_t knockback_ai_test(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record)
{
    if (!(user.friendly_side() & 0x02) || !user.owner)
        return 0;
    system_t& battle = *user.owner;
    unit_positions_t before;
    for (const auto& [serial, u] : battle.units)
        if (u)
            before.emplace(u, grid_point_t{u->x, u->z});
    push_record_t push;
    knockback_push(user, target, record, push, {});
    int32_t answer = 0;
    if (push.moved_any && knockback_needs_reach_check(battle)) {
        const std::shared_ptr<unit::player_unit_t> player = battle.get_player();
        const info::skillinf_t* skill = player ? player->attack_record().skill : nullptr;
        for (size_t i = 0; skill && answer == 0 && i < push.moved.size(); ++i) {
            auto it = battle.units.find(uint32_t(push.moved[i]));
            if (it == battle.units.end() || !it->second)
                continue;
            // Units that ended where they began are skipped; the others are tested at their new
            // place, before the positions are restored. The loop ends at the first one out of
            // reach.
            unit::unit_t& u = *it->second;
            auto was = before.find(it->second);
            if (was != before.end() && was->second == grid_point_t{u.x, u.z})
                continue;
            if (!can_target_unit(*player, u, *skill))
                answer = 1;
        }
    }
    restore_unit_positions(before);
    return answer;
}

// The side tests run in order, so the player never falls under the companion share. Example: 10
// damage with extremes -0.25 and 0.5 is scaled by 1.25 to 12.5, which rounds to the even 12.
int32_t collision_damage_amount(const unit::unit_t& x)
{
    tuning::collider_t who = tuning::collider_t::other;
    if (x.is_player())
        who = tuning::collider_t::player;
    else if (x.friendly_side() & 0x02)
        who = tuning::collider_t::companion;
    else if (x.hostile_side() & 0x02)
        who = tuning::collider_t::boss_side;
    double damage = x.max_hp() * tuning::collision_damage_share(who);
    if (x.has_passive(info::passive::damage_taken_scale)) {
        double lo = 0.0, hi = 0.0;
        x.any_passive(info::passive::damage_taken_scale, value2_extremes_visitor(lo, hi));
        damage *= 1.0 + lo + hi;
    }
    const double rounded = std::floor(round_half_even_double(damage));
    // Written as a negated comparison so that NaN also gives 1. The cap below comes before the
    // cast, since converting a double beyond the int range is undefined.
    if (!(rounded >= 1.0))
        return 1;
    return rounded >= double(INT_MAX) ? INT_MAX : int32_t(rounded);
}

// Damages x, logs it and returns the record for the caller to attach. slot is x's own pile-up
// record, or null when x is the target; is_target decides whether a defeat mark goes to the
// subject or to that slot.
std::unique_ptr<act::displacement_t> knockback_t::collision_damage(unit::unit_t& x, act::subject_t& subject,
                                                                   act::pileup_t* slot, const grid_rect_t& rect,
                                                                   int32_t back, bool is_target,
                                                                   revive_set_t& revive)
{
    const int32_t damage = collision_damage_amount(x);
    const double max_hp = x.max_hp();
    const double before = x.clamp_to_hp(max_hp);
    x.set_hp_raw(before - damage, false, max_hp);
    const double after = x.hp();
    const bool defeated = after < 1.0;
    if (defeated) {
        if (marks_pileups(x)) {
            // 16 marks a defeated unit on the acting unit's side, 17 one on the other side or a
            // defeat without a known user.
            const int32_t type = user && user->unit && same_side(x, *user->unit) ? 16 : 17;
            if (is_target)
                subject.trigger_types.push_back(type);
            else if (slot)
                slot->words[2] = type;
        }
        auto self = std::static_pointer_cast<unit::unit_t>(x.shared_from_this());
        // Joining the set keeps the unit a body in the pushes of later targets. It is added once,
        // because the guard saves HP per entry: a second entry would save the temporary 1 HP and
        // restore that last.
        if (std::find(revive.begin(), revive.end(), self) == revive.end())
            revive.push_back(self);
    }
    data::battle_message_t m = data::expand_text_tags(14, 0);
    unit::tagged_name(m, x);
    data::replace_num_tag(m, damage);
    data::replace_col_tag(m, L"[]");
    log6(*order, m);

    auto record = std::make_unique<act::displacement_t>();
    record->unit = uint32_t(x.serial);
    record->flags = x.type;
    record->direction = back;
    record->rect_before = rect;
    record->rect_after = x.rect();
    record->values = act::hp_ex(before, after, max_hp, -double(damage), false, defeated ? 1 : 0);
    // The blow may wake or free the unit as any damage does; its lines wait for the collision.
    if (cure_by_damage(*order, x, nullptr, false, 2))
        push_actor_condition_so(*order, x, true);
    return record;
}

// Pushes one target, then rebuilds the collision as a chain: target, nearest unit, next nearest
// and so on. HP changes only after the push, once the guard has put its own changes back.
void knockback_t::knock_target(act::subject_t& subject, unit_snapshot_t& target, revive_set_t& revive)
{
    if (!target.unit || !user || !user->unit || !system)
        return;
    unit::unit_t& k = *target.unit;
    if (subject.hit_state < 2 || never_knocked(k) || unit_anchored(k) || k.has_passive(info::passive::warp_guard))
        return;
    // A unit already carried along in the pile-up of another subject of this order is not pushed a
    // second time.
    for (const auto& [key, s] : order->subjects)
        if (s && in_pileup_chain(s->pileup, uint32_t(k.serial)))
            return;
    release_link_owner(*order, k);

    push_record_t push;
    const int32_t direction = knockback_push(*user->unit, k, *effect, push, revive);
    // Four of eight directions is half a turn: pushed units are shown facing back towards where
    // the push came from.
    const int32_t back = stratum::rotate_dir(uint32_t(direction), 4);
    log_named(*order, (k.friendly_side() != 0) ? 204 : 205, k);
    subject.rect_after = k.rect();
    subject.facing = back;

    // The guard has ended by now, so defeated units it had entered on the map are not found here
    // and get neither a record nor damage.
    std::vector<unit::unit_t*> others;
    for (int32_t serial : push.moved)
        if (serial != k.serial)
            if (auto it = system->units.find(uint32_t(serial)); it != system->units.end() && it->second)
                others.push_back(it->second.get());
    const stratum::grid_float_t centre = stratum::grid_cell_centre(k.rect());
    auto distance = [&centre](const unit::unit_t* u) {
        const stratum::grid_float_t c = stratum::grid_cell_centre(u->rect());
        return std::hypot(double(c.x) - centre.x, double(c.y) - centre.y);
    };
    // Nearest to the target's final place first, which gives the order of the chain; units at
    // equal distance keep the order in which they were noted.
    std::stable_sort(others.begin(), others.end(),
                     [&](const unit::unit_t* a, const unit::unit_t* b) { return distance(a) < distance(b); });

    unit::unit_t* prev = &k;
    act::pileup_t* prev_slot = nullptr;
    // Points at the link to fill next: first the subject's own, then the pileup member of the
    // record added last.
    std::shared_ptr<act::pileup_t>* next_slot = &subject.pileup;
    auto rect_of = [&](const unit::unit_t* u) {
        auto it = push.old_rects.find(u->serial);
        return it != push.old_rects.end() ? it->second : u->rect();
    };
    // A null slot means the target itself, whose displacement belongs to the subject rather than
    // to a pile-up record.
    auto hang = [&](act::pileup_t* slot, std::unique_ptr<act::displacement_t> record) {
        if (slot)
            slot->displacement = std::move(record);
        else
            subject.displacement = std::move(record);
    };
    // Each link costs two blows: one to the unit that ran in, kept as its displacement, and one to
    // the unit it hit, kept as crash. With target K and units B and C behind it, K is hit once, B
    // twice and C once.
    for (unit::unit_t* u : others) {
        u->dir = back;
        auto pile = make_pileup_record(*u, back, rect_of(u), u->rect(), marks_pileups(*u) ? 12 : 0);
        *next_slot = pile;
        next_slot = &pile->pileup;
        log_named(*order, 206, *u);
        hang(prev_slot, collision_damage(*prev, subject, prev_slot, prev == &k ? subject.rect_before : rect_of(prev),
                                         back, prev == &k, revive));
        pile->crash = collision_damage(*u, subject, pile.get(), pile->rect_before, back, false, revive);
        log_named(*order, 208, *u);
        prev = u;
        prev_slot = pile.get();
    }

    // Only the last unit of the chain can have met a wall or an inert unit here; without a
    // collision record it simply ran out of steps, and nothing more is dealt.
    auto stop = push.collisions.find(prev->serial);
    if (stop == push.collisions.end())
        return;
    if (stop->second != wall) {
        auto it = system->units.find(uint32_t(stop->second));
        if (it != system->units.end() && it->second)
            log_named(*order, 206, *it->second);
    } else {
        data::battle_message_t m = data::expand_text_tags(207, 0);
        unit::tagged_name(m, *prev);
        data::replace_col_tag(m, (prev->is_player()) ? L"[ff8000]" : L"[80ffff]");
        log6(*order, m);
    }
    // The last unit takes one more blow for the stop. The unit that blocked it is named in the log
    // but takes no damage.
    hang(prev_slot, collision_damage(*prev, subject, prev_slot, prev == &k ? subject.rect_before : rect_of(prev),
                                     back, prev == &k, revive));
}

bool knockback_t::compute(snapshot_list_t& targets, int32_t)
{
    // Built before the first push, so targets defeated by the hit itself count as bodies from the
    // start.
    revive_set_t revive;
    for (const snapshot_ptr& t : targets)
        if (t && t->unit_ref && t->unit_ref->hp() < 1.0)
            revive.push_back(t->unit_ref);
    std::vector<std::pair<unit::unit_t*, act::subject_t*>> knocked;
    for (const snapshot_ptr& t : targets) {
        if (!t || !t->unit)
            continue;
        act::subject_t* subject = nullptr;
        // Searched from the back, so the last subject with this serial is used if the order holds
        // several.
        for (auto it = order->subjects.rbegin(); it != order->subjects.rend() && !subject; ++it)
            if (it->second && it->second->unit == uint32_t(t->unit->serial))
                subject = it->second.get();
        if (!subject)
            continue;
        knock_target(*subject, *t, revive);
        knocked.emplace_back(t->unit, subject);
    }
    // Turning waits until all pushes are done, because a later pile-up may set the facing of an
    // earlier target. It also replaces the facing that knock_target stored in the subject.
    if (effect->turns_pushed_units())
        for (const auto& [u, subject] : knocked) {
            u->dir = stratum::rotate_dir(uint32_t(u->dir), 4);
            subject->facing = u->dir;
        }
    return true;
}

} // namespace tovel::battle::logic
