#include "battle/logic/turn_flow.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/player_step.h"
#include "battle/logic/relations.h"
#include "battle/logic/reserve_walks.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/turn_gates.h"
#include "battle/logic/turn_passives.h"
#include "battle/logic/turn_support.h"
#include "battle/logic/unit_orderings.h"
#include "battle/logic/unit_turn_steps.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit_class.h"
#include "battle/unit/valet.h"
#include "data/game_state.h"
#include "engine/node/block_pool.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle::logic {

const phase_row_t phase_rows[phase_row_count] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {2, 1}, {3, 1},
                                                 {1, 2}, {2, 2}, {4, 3}, {1, 3}, {2, 3}, {0, 0}};

turn_scope_t::turn_scope_t(system_t& battle, act::order_list_t& orders) : battle(battle), orders(orders)
{
    orders.reserve(orders.size() + battle.units.size() * 120 / 100);
    clear_pending_command();
}

turn_scope_t::~turn_scope_t()
{
    finish();
}

void turn_scope_t::clear_pending_command()
{
    if (const auto player = battle.get_player()) {
        pc_t& pc = get_pc(*player);
        pc.last_action_record = nullptr;
        pc.last_action_id = 0;
    }
}

void turn_scope_t::finish()
{
    if (finished)
        return;
    finished = true;
    // The turn count itself moves on with the player's turn end (its step upkeep), once a turn;
    // count_turn only says whether this turn counts as one.
    if (count_action)
        ++battle.action_count;
    if (count_turn)
        clear_pending_command();
    auto end = block_pool::make_shared<act::turnend_t>();
    end->first_flag = count_action;
    end->reset_step = count_turn;
    orders.push_back(end);
}

namespace {

bool battle_decided()
{
    return data::latest_result().ensure_decoded().result != -1;
}

bool is_valet(const unit::unit_t& u)
{
    return unit::as_valet(&u) != nullptr;
}

bool is_enemy(const unit::unit_t& u)
{
    return unit::as_enemy(&u) != nullptr;
}

uint8_t unit_flags(const unit::unit_t& u)
{
    return u.data ? u.data->unit_flags : 0;
}

ai_t* ai_of(unit::unit_t& u)
{
    auto* npc = unit::as_npc(&u);
    return npc ? &get_ai(*npc) : nullptr;
}

// The battle's unit set as a list of its units was taken from it: while the set has not changed
// since, every unit of the list is still in it, and no lookup is needed to tell.
struct unit_set_mark_t {
    uint32_t revision = 0;
    size_t size = 0;
};

unit_set_mark_t mark_unit_set(const system_t& battle)
{
    return {battle.units_revision, battle.units.size()};
}

// Whether u, a unit of the battle's set when the mark was made, is one of its units still.
bool still_in_battle(const system_t& battle, const unit_set_mark_t& mark, const unit::unit_t& u)
{
    if (battle.units_revision == mark.revision && battle.units.size() == mark.size)
        return true;
    return battle.units.count(uint32_t(u.serial)) != 0;
}

// The battle's unit set as a list in its order, and how many companions and enemies it holds,
// taken at the turn's first walk and again once the set was seen to change: the phases' walks
// go along the list instead of stepping through the set's tree from node to node, and a side
// without a unit has nothing to walk for in its rows. Every change of the set moves its revision
// or its size, and a unit's class is its own for good, so while the mark holds every entry is a
// unit of the set (its node, and the set's reference an entry names, stay while it is in the
// set) and the counts hold. No walk of the phases changes the set.
struct turn_roster_t {
    // A unit's class is its own for good, and so is a computer unit's controller once made (it is
    // made at its first use and then kept by the unit): the phases' walks read them here instead
    // of asking the unit at every walk. ai is null until the controller is made (the walk that
    // first needs it asks the unit, which makes it then, as before).
    struct entry_t {
        uint32_t serial = 0;
        const std::shared_ptr<unit::unit_t>* unit = nullptr;
        unit::unit_class_t kind = unit::unit_class_t::other;
        ai_t* ai = nullptr;
    };
    unit_set_mark_t mark;
    bool made = false;
    size_t companions = 0;
    size_t enemies = 0;
    std::vector<entry_t> units;
};

// The roster of the battle's unit set as it is now, taken again once the set changed.
const turn_roster_t& current_roster(const system_t& battle, turn_roster_t& roster)
{
    if (!roster.made || roster.mark.revision != battle.units_revision || roster.mark.size != battle.units.size()) {
        roster.made = true;
        roster.mark = mark_unit_set(battle);
        roster.companions = 0;
        roster.enemies = 0;
        roster.units.clear();
        roster.units.reserve(battle.units.size());
        for (const auto& [serial, u] : battle.units) {
            turn_roster_t::entry_t& e = roster.units.emplace_back();
            e.serial = serial;
            e.unit = &u;
            if (!u)
                continue;
            e.kind = u->unit_class();
            if (unit::is_npc_class(e.kind))
                e.ai = u->ai.get();
            if (e.kind == unit::unit_class_t::valet)
                ++roster.companions;
            else if (e.kind == unit::unit_class_t::enemy)
                ++roster.enemies;
        }
    }
    return roster;
}

// Whether a unit of the roster is of the side: a companion for sides 0 and 1, an enemy for 2 and 3.
bool entry_of_side(const turn_roster_t::entry_t& e, int32_t side)
{
    return e.kind == (side <= 1 ? unit::unit_class_t::valet : unit::unit_class_t::enemy);
}

// ai_of for a unit of the roster: the controller kept in the entry, made first when the unit has
// none yet.
ai_t* entry_ai(turn_roster_t::entry_t& e)
{
    if (!e.ai && unit::is_npc_class(e.kind))
        e.ai = &get_ai(static_cast<unit::npc_unit_t&>(**e.unit));
    return e.ai;
}

// Whether the battle holds a unit of the side (entry_of_side).
bool side_has_units(const system_t& battle, turn_roster_t& roster, int32_t side)
{
    const turn_roster_t& r = current_roster(battle, roster);
    return (side <= 1 ? r.companions : r.enemies) != 0;
}

// The lists a turn's phases fill again at every pass, kept for the turn so that their storage
// is made once. A pass leaves no unit held in them.
struct phase_lists_t {
    std::vector<std::shared_ptr<unit::unit_t>> collected;
    std::vector<std::shared_ptr<unit::unit_t>> held_back;
    // A phase's candidates as the battle's set held them when listed: each one's entry of the
    // roster, and its unit (the sort that follows at once reads them there, as nothing between
    // the listing and the sort changes the set); order, the places in the order they are offered
    // the turn.
    std::vector<turn_roster_t::entry_t> candidates;
    std::vector<unit::unit_t*> listed;
    std::vector<uint32_t> order;
    turn_roster_t roster;
    // The battle's unit set when the turn's set of the units that acted held only the acting
    // unit, a unit of the battle. Every serial the set takes later is a unit of the battle's at
    // that moment, so while no unit came or went since, the set holds units of the battle only,
    // and once it is as large as the battle's unit set every unit has acted.
    unit_set_mark_t acted_from;
    bool acted_from_made = false;
};

// Whether every unit of the battle has acted this turn (false when that cannot be told without
// a walk).
bool every_unit_acted(const turn_captures_t& c, const phase_lists_t& lists)
{
    const system_t& battle = *c.battle;
    return lists.acted_from_made && lists.acted_from.revision == battle.units_revision &&
           lists.acted_from.size == battle.units.size() && c.acted_set.size() == battle.units.size();
}

// The latest action order among the orders from the place given on.
[[gnu::noinline]] void find_latest_action(const act::order_list_t& orders, size_t from,
                                          std::shared_ptr<act::action_t>& latest)
{
    for (size_t i = orders.size(); i > from; --i)
        if (auto a = std::dynamic_pointer_cast<act::action_t>(orders[i - 1])) {
            latest = a;
            return;
        }
}

// The latest action order a callback or a decision left in the list. Asked after every
// candidate's step, which most often leaves no order: that is told here, the walk made apart.
inline void note_latest_action(const act::order_list_t& orders, size_t from, std::shared_ptr<act::action_t>& latest)
{
    if (orders.size() > from)
        find_latest_action(orders, from, latest);
}

// A reaction carried out: the reactor turns to a facing from which its action reaches the
// target and acts. False when no facing was found.
bool carry_out_reaction(act::order_list_t& orders, const reaction_request_t& entry,
                        const std::shared_ptr<unit::unit_t>& reactor, const std::shared_ptr<unit::unit_t>& target)
{
    const info::skillinf_t* record = entry.skill ? entry.skill : reactor->attack_record().skill;
    const facing_search_t found = find_facing_for_action(*reactor, *target, record, entry.zero != 0);
    if (!found.record)
        return false;
    const bool turned = found.direction != reactor->dir;
    action_context_t context = action_context_init(found.record, 0, target, 1);
    context.reaction_flag = entry.zero;
    context.reaction_value = entry.code;
    reactor->dir = found.direction;
    const action_modifiers_t modifiers = pre_roll(*reactor, context);
    execute_action(orders, *reactor, context, &modifiers, nullptr, turned);
    return true;
}

// The player's action and the first reaction it provoked.
void player_step(turn_captures_t& c, const act_callback_t& act)
{
    system_t& battle = *c.battle;
    act::order_list_t& orders = *c.orders;
    battle.reaction_queue.clear();
    const auto relation = push_relation_context_any();
    c.actor = c.acting;
    int32_t flick = 0;
    const size_t before = orders.size();
    if (act(orders, c.latest_action, flick))
        c.last_actor = c.acting;
    note_latest_action(orders, before, c.latest_action);
    if (flick == 1)
        if (auto* player = unit::as_player(c.acting.get()))
            throw_flicked_weapon(orders, *player);
    // The act walked every move through the cell entry already; a player who came onto a new
    // cell picks up what lies there.
    const moved_units_t moved = collect_moved_units(c.snapshot);
    const bool player_moved = std::any_of(moved.units.begin(), moved.units.end(),
                                          [](const auto& entry) { return entry.second.first->is_player(); });
    if (player_moved)
        c.pickup = pick_up_items_at_turn(orders, *c.acting);
    for (auto it = battle.reaction_queue.begin(); it != battle.reaction_queue.end(); ++it) {
        const auto reactor = it->reactor.lock();
        const auto target = it->other.lock();
        if (!reactor || !target)
            continue;
        if (!is_enemy(*reactor) && !(it->skill && (uint32_t(it->skill->id) >> 24) == 0x13))
            continue;
        const reaction_request_t entry = *it;
        battle.reaction_queue.erase(it);
        if (carry_out_reaction(orders, entry, reactor, target))
            c.reacted = true;
        if (ai_t* ai = is_enemy(*reactor) ? ai_of(*reactor) : nullptr)
            ai->extra_pass_blocked = false;
        break;
    }
}

// Operation 4: prepares the hasty units of the side; false when none was.
bool prepare_hasty(turn_captures_t& c, int32_t side, turn_roster_t& roster)
{
    system_t& battle = *c.battle;
    if (!side_has_units(battle, roster, side))
        return false;
    bool any = false;
    for (turn_roster_t::entry_t& e : roster.units) {
        const uint32_t serial = e.serial;
        if (!entry_of_side(e, side))
            continue;
        const std::shared_ptr<unit::unit_t>& u = *e.unit;
        ai_t* ai = entry_ai(e);
        const int32_t check = u->check_kind27();
        if (!ai || check == 0 || ai->extra_pass_blocked || (check < 0 && ai->acted))
            continue;
        ++rules_state().order_serial;
        // The extra pass starts the unit's turn afresh, but it still moved earlier in this turn.
        const bool moved = ai->moved_this_turn;
        ai->reset_turn();
        ai->moved_this_turn = moved;
        c.acted_set.insert(serial);
        any = true;
    }
    if (any)
        (side == 1 ? battle.turn_flag_1 : battle.turn_flag_2) = true;
    return any;
}

// The unit turn steps of a side when its turn-start flag is up.
void side_start(turn_captures_t& c, const phase_row_t& row, bool time_stopped, phase_lists_t& lists)
{
    system_t& battle = *c.battle;
    bool& flag = row.side <= 1 ? battle.turn_flag_1 : battle.turn_flag_2;
    if (!flag)
        return;
    flag = false;
    std::vector<std::shared_ptr<unit::unit_t>>& collected = lists.collected;
    std::vector<std::shared_ptr<unit::unit_t>>& held_back = lists.held_back;
    collected.clear();
    held_back.clear();
    if (!side_has_units(battle, lists.roster, row.side))
        return;
    collected.reserve(battle.units.size());
    for (turn_roster_t::entry_t& e : lists.roster.units) {
        if (!entry_of_side(e, row.side))
            continue;
        const std::shared_ptr<unit::unit_t>& u = *e.unit;
        ai_t* ai = entry_ai(e);
        if ((ai && ai->turn_over) || (row.side >= 2 && (unit_flags(*u) & 0x02)))
            continue;
        if ((row.side == 1 || row.side == 3) && !haste_filter(held_back, u))
            continue;
        collected.push_back(u);
    }
    const unit_set_mark_t taken = mark_unit_set(battle);
    const std::shared_ptr<unit::unit_t> viewer = c.last_actor;
    const bool terminal = row.operation == 0 && row.side == 0;
    for (const auto& u : collected) {
        if (!still_in_battle(battle, taken, *u))
            continue;
        if (auto* valet = unit::as_valet(u.get()))
            companion_turn_step(*valet, *c.orders, viewer, !terminal);
        else if (auto* enemy = unit::as_enemy(u.get()))
            enemy_turn_step(*enemy, *c.orders, viewer);
    }
    // The units the haste filter held back (slowed) still take what lies under them.
    for (const auto& u : held_back) {
        if (!still_in_battle(battle, taken, *u))
            continue;
        step_hp_record_t record = new_step_hp_record();
        auto* valet = unit::as_valet(u.get());
        apply_turn_passive_values(*u, *c.orders, viewer, record, 2, valet ? false : time_stopped);
        if (valet)
            present_death_after_conditions(*c.orders, *valet, record, viewer);
        else
            present_defeat_after_conditions(*c.orders, *u, record, viewer);
    }
    collected.clear();
    held_back.clear();
}

// The player's room looked at again when something asked for it: after the phases, with the
// last action when there is one; at the close of the turn, after the units that came at its end,
// as orders of the list that follow theirs and name the acting unit.
void room_check_step(turn_captures_t& c, bool closing)
{
    if (c.room_check != -1)
        return;
    c.room_check = 0;
    const auto player = c.battle->get_player();
    if (!player)
        return;
    if (closing) {
        std::vector<uint32_t> subjects;
        if (c.battle->units.count(uint32_t(c.acting->serial)))
            subjects.push_back(uint32_t(c.acting->serial));
        run_room_entry_check_for(*c.orders, *player, subjects, false, true);
    } else if (c.latest_action) {
        run_room_entry_check_b(*c.latest_action, *player, false, true);
    } else {
        run_room_entry_check(*c.orders, *player, false, true);
    }
}

void phase_candidates(turn_captures_t& c, int32_t side, bool resume, phase_lists_t& lists)
{
    std::vector<turn_roster_t::entry_t>& out = lists.candidates;
    std::vector<unit::unit_t*>& listed = lists.listed;
    out.clear();
    listed.clear();
    if (!side_has_units(*c.battle, lists.roster, side))
        return;
    if (every_unit_acted(c, lists))
        return;
    out.reserve(c.battle->units.size());
    listed.reserve(c.battle->units.size());
    for (turn_roster_t::entry_t& e : lists.roster.units) {
        const uint32_t serial = e.serial;
        // A unit that acted is passed over first: its side and flags need not be asked.
        if (c.acted_set.count(serial) || !entry_of_side(e, side))
            continue;
        const std::shared_ptr<unit::unit_t>& u = *e.unit;
        if (unit_flags(*u) & 0x02)
            continue;
        ai_t* ai = entry_ai(e);
        if (!u->is_player() && ai) {
            if (resume && (ai->acted || ai->stepped))
                continue;
            if (ai->turn_over && u->hostile_side() != 0)
                continue;
        }
        // A computer unit's controller is its ai_t, found above.
        if (!(u->friendly_side() & 2) && unit_wait_counter(*u, ai) < 0)
            continue;
        out.push_back(e);
        listed.push_back(u.get());
    }
}

// The unit of a listed candidate, held for its step; null once it is no unit of the battle's.
// While the set has not changed since the listing, the roster's entry is the set's own reference
// to it. After a change the unit is looked for by its serial: every unit a battle makes takes a
// serial of its own from the battle's counter, so a unit of the set under the serial is the one
// listed, or none.
std::shared_ptr<unit::unit_t> listed_candidate(const system_t& battle, const unit_set_mark_t& taken,
                                               const turn_roster_t::entry_t& e, const unit::unit_t* listed)
{
    if (battle.units_revision == taken.revision && battle.units.size() == taken.size)
        return *e.unit;
    const auto it = battle.units.find(e.serial);
    if (it == battle.units.end() || it->second.get() != listed)
        return nullptr;
    return it->second;
}

// The reactions queued by a pass, each carried out in its phase form.
void phase_reactions(turn_captures_t& c, const phase_row_t& row)
{
    system_t& battle = *c.battle;
    while (!battle.reaction_queue.empty()) {
        const reaction_request_t entry = battle.reaction_queue.front();
        battle.reaction_queue.pop_front();
        const auto reactor = entry.reactor.lock();
        const auto target = entry.other.lock();
        if (!reactor || !target)
            continue;
        if (reactor->is_player()) {
            const info::skillinf_t* record = entry.skill ? entry.skill : reactor->attack_record().skill;
            const facing_search_t found = find_facing_for_action(*reactor, *target, record, entry.zero != 0);
            if (!found.record)
                continue;
            action_context_t context = action_context_init(found.record, 0, target, 1);
            context.reaction_flag = entry.zero;
            context.reaction_value = entry.code;
            const bool turned = found.direction != reactor->dir;
            reactor->dir = found.direction;
            start_action(*c.orders, *reactor, context, nullptr, turned);
        } else if (is_valet(*reactor)) {
            carry_out_reaction(*c.orders, entry, reactor, target);
            if (row.side >= 2)
                if (ai_t* ai = ai_of(*reactor))
                    ai->extra_pass_blocked = false;
        } else if (is_enemy(*reactor)) {
            carry_out_reaction(*c.orders, entry, reactor, target);
            if (row.side <= 1) {
                if (ai_t* ai = ai_of(*reactor))
                    ai->extra_pass_blocked = false;
                c.reacted = true;
            }
        }
    }
}

// New enemies when the turn count meets the floor's spawn period.
void spawn_step(turn_captures_t& c)
{
    system_t& battle = *c.battle;
    const system_t::turn_floor_t& floor = battle.turn_floor;
    if (!battle.spawning || !floor.has_spawn_record || floor.spawn_period <= 0)
        return;
    const battle_state_t& state = battle.battle_state;
    double factor = 1.0;
    if (state.alert)
        factor += double(state.alert->level);
    if (state.anacoustic)
        factor += double(state.anacoustic->level);
    int32_t period = std::max(1, int32_t(double(floor.spawn_period) * factor));
    uint32_t t = uint32_t(battle.turn_count);
    if (const auto player = battle.get_player(); player && player->check_kind27() != 0) {
        t >>= 1;
        period = std::max(1, period / 2);
    }
    if (t % uint32_t(period) != 0)
        return;
    int32_t wanted = floor.spawn_low;
    if (floor.spawn_high > floor.spawn_low)
        wanted = rule_uniform_int(rule_stream::turn_roll, floor.spawn_low, floor.spawn_high);
    if (wanted < 0)
        return;
    if (state.alert)
        wanted += state.alert->extra;
    if (state.anacoustic)
        wanted += state.anacoustic->extra;
    wanted = std::max(0, wanted);
    int32_t hostile = 0;
    for (const auto& [serial, u] : battle.units)
        if (u && u->hostile_side() != 0 && !(unit_flags(*u) & 0x02) && u->hp() >= 1.0)
            ++hostile;
    if (hostile > wanted)
        return;
    const auto made = battle.make_reserves({INT_MIN, INT_MIN}, 4, 1, 0, false, 0.0f);
    for (const auto& u : made) {
        if (!u)
            continue;
        auto add = std::make_shared<act::add_unit_actor_t>();
        act::set_subjects(*add, c.acting ? uint32_t(c.acting->serial) : 0u, 0);
        add->unit_ref = u;
        add->cell_x = u->x;
        add->cell_y = u->z;
        add->direction = u->dir;
        add->entrance = 1;
        c.orders->push_back(add);
        c.room_check = -1;
    }
}

void turn_end_block(turn_captures_t& c)
{
    system_t& battle = *c.battle;
    spawn_step(c);
    const std::shared_ptr<unit::unit_t> acting = battle.units.count(uint32_t(c.acting->serial)) ? c.acting : nullptr;
    if (expire_alert_modifier(acting, *c.orders, battle.battle_state.alert))
        for (const auto& [serial, u] : battle.units)
            if (u && is_enemy(*u))
                if (ai_t* ai = ai_of(*u))
                    ai->recent_exits.clear();
    if (expire_anacoustic_modifier(acting, *c.orders, battle.battle_state.anacoustic)) {
        // The modifier's passives are gone: every actor shows its conditions as they are now.
        if (acting) {
            unit::reset_shared_passive_set();
            for (const auto& [serial, u] : battle.units)
                if (u) {
                    u->invalidate_cache();
                    refresh_actor_conditions(*c.orders, *u, acting.get());
                }
        } else {
            act::push_condition_orders_for_all(*c.orders, battle.units);
        }
    }
    count_down_reserved_entries(battle, *c.orders);
}

} // namespace

pending_prompt_query_t& pending_prompt_query()
{
    static pending_prompt_query_t query;
    return query;
}

bool has_pending_prompt(const system_t& battle)
{
    const pending_prompt_query_t& query = pending_prompt_query();
    return query && query(battle);
}

act::order_list_t& run_turn(act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& acting,
                            const act_callback_t& act, bool keep_turn, bool resume)
{
    system_t& battle = *acting->owner;
    act::order_list_t local;
    // Every enemy's turn step announces itself: room for an order a unit and a few more, as much
    // as the turn's scope asks for, so that it finds the room made.
    local.reserve(battle.units.size() * 120 / 100 + 8);
    {
        turn_scope_t scope(battle, local);
        turn_captures_t c;
        c.battle = &battle;
        c.orders = &local;
        c.acting = acting;
        // The battle's kept entries, made to match where every unit stands now; handed back
        // when the turn ends (a turn inside this one finds none and takes its own).
        c.snapshot = std::exchange(battle.turn_positions, {});
        refresh_position_snapshot(c.snapshot, battle);
        if (act && !resume)
            player_step(c, act);
        c.acted_set.insert(uint32_t(acting->serial));
        const unit_set_mark_t acted_from = mark_unit_set(battle);
        const bool acting_in_battle = battle.units.count(uint32_t(acting->serial)) != 0;
        if (resume)
            scope.count_action = false;
        if (c.pickup)
            scope.count_turn = false;
        int32_t first = 0;
        if (keep_turn || c.pickup)
            first = phase_row_count - 1;
        // A walk under way: the player's step alone, no phase, nothing counted.
        const bool prompt = has_pending_prompt(battle);
        if (prompt) {
            first = phase_row_count;
            scope.count_action = false;
            scope.count_turn = false;
        }
        const bool time_stopped = battle.battle_state.stw.has_value();
        bool reduced = keep_turn || c.pickup || prompt;
        battle.turn_cut_by_objects = c.pickup && !prompt;
        int32_t passes = 0;
        phase_lists_t lists;
        lists.acted_from = acted_from;
        lists.acted_from_made = acting_in_battle;
        for (int32_t i = first; i < phase_row_count;) {
            const phase_row_t& row = phase_rows[i];
            if (c.reacted && row.side >= 2)
                c.reacted = false;
            if (battle.extra_turns) {
                std::unique_ptr<std::deque<int32_t>> queue = std::move(battle.extra_turns);
                for (const int32_t serial : *queue) {
                    auto it = battle.units.find(uint32_t(serial));
                    if (it == battle.units.end() || !it->second)
                        continue;
                    const std::shared_ptr<unit::unit_t> u = it->second;
                    if (unit::as_npc(u.get()) && u->data && u->data->hp_fixed_at_one())
                        npc_act_step(c, u, 0, 1, true, false);
                }
            }
            if (battle_decided())
                break;
            if (c.stop) {
                scope.count_turn = false;
                reduced = true;
                break;
            }
            if (row.operation == 4) {
                if (prepare_hasty(c, row.side, lists.roster)) {
                    ++i;
                } else if (row.side == 1) {
                    while (i < phase_row_count && phase_rows[i].side == 1)
                        ++i;
                } else {
                    break;
                }
                continue;
            }
            side_start(c, row, time_stopped, lists);
            phase_candidates(c, row.side, resume, lists);
            const unit_set_mark_t taken = mark_unit_set(battle);
            // Nothing since the candidates were listed changed the battle's unit set.
            order_phase_places(lists.listed, row.side, battle, acting, lists.order);
            const size_t acted_before = c.acted_set.size();
            const size_t count_before = local.size();
            battle.reaction_queue.clear();
            for (const uint32_t place : lists.order) {
                const std::shared_ptr<unit::unit_t> u =
                    listed_candidate(battle, taken, lists.candidates[place], lists.listed[place]);
                if (!u)
                    continue;
                const size_t decided_from = local.size();
                const candidate_result_t r = act_candidate(c, row.side, count_before, u, row.operation, true);
                note_latest_action(local, decided_from, c.latest_action);
                if (r.result == 1 && u->hp() >= 1.0 && c.latest_action && acts_again(*u, *c.latest_action)) {
                    const size_t again_from = local.size();
                    act_candidate(c, row.side, count_before, u, row.operation, true);
                    note_latest_action(local, again_from, c.latest_action);
                }
                if (r.result == 2 && u->hp() >= 1.0)
                    act_candidate(c, row.side, count_before, u, 2, false);
                if (local.size() > count_before || c.stop)
                    break;
            }
            phase_reactions(c, row);
            if (c.stop) {
                scope.count_turn = false;
                reduced = true;
                break;
            }
            const bool stay = battle.extra_turns || local.size() > count_before || c.acted_set.size() > acted_before;
            if (++passes >= max_phase_passes) {
                // A turn always ends: the cap is logged once a run.
                static bool logged = false;
                if (!logged)
                    debug_printf("turn: %d phase passes in one turn; the turn ends here", passes);
                logged = true;
                break;
            }
            if (!stay)
                ++i;
        }
        room_check_step(c, false);
        if (!reduced && !time_stopped)
            turn_end_block(c);
        room_check_step(c, true);
        scope.finish();
        battle.turn_positions = std::exchange(c.snapshot, {});
    }
    if (orders.empty())
        orders.swap(local);
    else
        orders.insert(orders.end(), std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()));
    return orders;
}

namespace {

// The player's action: remembered as the controller's last command, then run through the
// pipeline (a split action runs its two halves there).
bool player_act(const std::shared_ptr<unit::unit_t>& player, action_context_t& context, act::order_list_t& orders,
                int32_t& flick)
{
    const info::skillinf_t* record = context.second_record ? context.second_record : context.record;
    if (auto* p = unit::as_player(player.get())) {
        pc_t& pc = get_pc(*p);
        pc.last_action_record = record;
        pc.last_action_id = record ? record->id : 0x10000080;
    }
    return start_action(orders, *player, context, nullptr, false, nullptr, &flick) != 0;
}

} // namespace

act::order_list_t& run_turn_with_context(act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& player,
                                         bool keep_turn, action_context_t& context)
{
    ++rules_state().order_serial;
    act_callback_t act;
    if (context.record || context.second_record) {
        ++rules_state().order_serial;
        act = [&player, &context](act::order_list_t& list, std::shared_ptr<act::action_t>&, int32_t& flick) {
            return player_act(player, context, list, flick);
        };
    } else {
        act = [](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) { return false; };
    }
    return run_turn(orders, player, act, keep_turn, false);
}

act::order_list_t& run_turn_with_default_skill(act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& player,
                                               bool keep_turn)
{
    ++rules_state().order_serial;
    if (const info::skillinf_t* record = player->attack_record().skill) {
        action_context_t context = action_context_init(record, 0, nullptr, 0);
        return run_turn_with_context(orders, player, keep_turn, context);
    }
    return run_turn(orders, player,
                    [](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) { return false; }, keep_turn,
                    false);
}

} // namespace tovel::battle::logic
