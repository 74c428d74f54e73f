/*
 * Brings companions onto the field and takes units off it, keeping the battle's state and the
 * orders that present it in step. Arrivals go through add_valet_unit, and the callers then show
 * the newcomer either with suborders inside an action or with separate orders. Departures set HP
 * to 0 and remove the unit from the battle, and release its link on the way. Captures combine
 * both: the target leaves first, then its companion arrives in its place.
 */
#include "battle/logic/valet_arrival.h"

#include <deque>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/reward_callbacks.h"
#include "battle/act/suborders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/darkness.h"
#include "battle/logic/defeat.h"
#include "battle/logic/effect.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/drops.h"
#include "data/formulas.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t link_condition = 0x24000007;
constexpr int32_t kind134_condition = 0x2400002B;

// The unit must already be owned by a shared pointer, since shared_from_this cannot create the
// first owner.
std::shared_ptr<unit::unit_t> shared_of(unit::unit_t& unit)
{
    return std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
}

// Sets the turn flags together with spawned, so the controller reads as having already used up the
// turn in which the unit appears.
void mark_arrived(unit::npc_unit_t& unit)
{
    ai_t& ai = get_ai(unit);
    ai.acted = ai.stepped = ai.moved_this_turn = ai.turn_over = ai.spawned = true;
}

// The cockpit fields of a joining companion: data id, the first word of its companion record,
// HP, maximum HP, serial, join key and called flag.
template <typename Cockpit>
void fill_cockpit(Cockpit& c, system_t& battle, unit::valet_unit_t& unit)
{
    c.value = unit.data_id();
    c.flag = unit::valet_record(unit).level;
    c.hp = unit.effective_hp();
    c.max_hp = unit.max_hp();
    c.join_key = battle.join_key_of(unit);
    c.called = unit.called;
}

// Removes the link condition of a linked unit; the removed entries (empty when none was).
data::condition_edit_t unlink(unit::unit_t& unit)
{
    // An unlinked unit yields a default edit, so callers test changed before they use the snapshot
    // as the list from before the removal.
    if (!unit_is_linked(unit))
        return {};
    return data::remove_keyed_entries(unit.condition_map_mut(), link_condition);
}

// The steps both units share when they leave between actions: HP 0, out of the unit map, the
// link released, the log line and the leaving appearance.
void leave_field(act::order_list_t& orders, uint32_t object, unit::unit_t& unit,
                 const std::shared_ptr<unit::unit_t>& extra, uint32_t text)
{
    // The unit is still read after its removal from the battle, for the log line and its
    // rectangle. Callers therefore hold a strong reference and copy the owner pointer before they
    // come here.
    unit.set_hp(0.0);
    if (unit.owner)
        unit.owner->remove_unit(uint32_t(unit.serial));
    collect_unit_and_partner_then_step(orders, unit, extra);
    orders.push_back(act::make_log_order(unit, text_with_unit(text, unit)));
    orders.push_back(act::make_unit_singly_od(object, 31, unit.serial, unit.rect(), 0.0));
}

} // namespace

// An empty result means that no companion was made, so callers check unit before they touch the
// token or build orders.
valet_arrival_t add_valet_unit(system_t& battle, int32_t id, int32_t source_id, const stratum::grid_rect_t* centre,
                               const stratum::grid_point_t* preferred, int32_t e)
{
    if (id == 0 || !battle.can_summon(id))
        return {};
    auto token = std::make_shared<int32_t>(0);
    // Declared outside the branch because centre may point at it until add_valet has run.
    stratum::grid_rect_t tail_rect;
    // Without a given centre the newcomer is placed around the last live unit; if there is none,
    // centre stays null and add_valet gets it that way.
    if (!centre)
        if (auto tail = battle.last_live_unit()) {
            tail_rect = tail->rect();
            centre = &tail_rect;
        }
    auto made = battle.add_valet(id, source_id, token, centre, preferred, e == 1);
    if (!made)
        return {};
    mark_arrived(*made);
    push_pending_weak(made);
    // The result holds a plain pointer and does not keep the unit alive; the local reference ends
    // with this return.
    return {token, made.get()};
}

tovel::shared_wstring valet_arrival_text(int32_t type, const unit::unit_t& unit, int32_t id)
{
    // Ids 0 and 1 name nothing for type 1: type 1 with id 1 takes text 243's fallback, 93, while
    // id 7 takes 243 with a name filled in. Type 2 looks a name up whatever the id.
    const bool named = type == 1 && id != 0 && id != 1;
    data::battle_message_t m = data::expand_text_tags(named ? 243 : type == 2 ? 248 : 93, 0);
    if (named || type == 2) {
        const tovel::shared_wstring& name = data::battle_text_wide(data::get_battle_text(1, uint32_t(id)));
        data::replace_text_tag(m, data::tag_str, name.c_str(), nullptr);
    }
    unit::tagged_name(m, unit);
    return make_shared_wstring(m.text);
}

// The token's discard and the cockpit panel of a companion that arrived inside an action.
void push_arrival_suborders(system_t& battle, act::action_t& order, const valet_arrival_t& arrival)
{
    auto discard = std::make_unique<act::discard_object_t<3>>();
    discard->object = arrival.token;
    order.suborders.push_back(std::move(discard));
    auto cockpit = std::make_unique<act::add_valet_cockpit_so>();
    fill_cockpit(*cockpit, battle, *arrival.unit);
    cockpit->unit = uint32_t(arrival.unit->serial);
    order.suborders.push_back(std::move(cockpit));
}

// Returns null and leaves order, work and out untouched when no companion could be made, so a
// caller that reads out must set it beforehand or check the result.
unit::valet_unit_t* summon_valet(system_t& battle, act::action_t& order, snapshot_list_t& work, int32_t id,
                                 int32_t source_id, const stratum::grid_rect_t* centre,
                                 const stratum::grid_point_t* preferred, int32_t type, int32_t e,
                                 snapshot_ptr* out)
{
    const valet_arrival_t arrival = add_valet_unit(battle, id, source_id, centre, preferred, e);
    if (!arrival.unit)
        return nullptr;
    unit::valet_unit_t& unit = *arrival.unit;
    snapshot_ptr snapshot = make_unit_snapshot(shared_of(unit));
    work.push_back(snapshot);
    if (out)
        *out = snapshot;
    push_arrival_suborders(battle, order, arrival);
    // The same e has two uses: add_valet_unit compares it with 1, and here it is the id of the
    // name in the line.
    tovel::shared_wstring line = valet_arrival_text(type, unit, e);
    act::push_show_log<3>(order, line);
    return &unit;
}

// The counterpart of summon_valet for use outside an action: it takes no snapshot and appends
// whole orders instead of suborders. With no centre to pass, placement starts from the last live
// unit.
unit::valet_unit_t* add_valet_with_orders(system_t& battle, act::order_list_t& orders, int32_t id, int32_t source_id,
                                          const stratum::grid_point_t* preferred, int32_t e, uint32_t holder)
{
    const valet_arrival_t arrival = add_valet_unit(battle, id, source_id, nullptr, preferred, e);
    if (!arrival.unit)
        return nullptr;
    unit::valet_unit_t& unit = *arrival.unit;
    orders.push_back(act::make_discard_order(holder, arrival.token));
    orders.push_back(act::make_unit_singly_od(holder, 35, unit.serial, unit.rect(), 0.0));
    auto cockpit = std::make_shared<act::add_valet_cockpit_t>();
    act::set_subjects(*cockpit, holder, 0);
    fill_cockpit(*cockpit, battle, unit);
    cockpit->target = uint32_t(unit.serial);
    orders.push_back(cockpit);
    const tovel::shared_wstring text = valet_arrival_text(2, unit, e);
    // A holder of 0 means that no unit stands behind the arrival, so the line goes out as a log
    // order without a subject.
    if (holder)
        orders.push_back(act::make_unit_log_order(holder, 0, text));
    else
        orders.push_back(act::make_act_log_order(text));
    return &unit;
}

void settle_captures(system_t& battle, act::action_t& order, snapshot_list_t& targets)
{
    for (const snapshot_ptr& t : targets) {
        if (!t || !t->unit || first_flag_byte(*t->unit))
            continue;
        unit::unit_t& u = *t->unit;
        // Looked up with find, so a target without a subject is skipped and no empty subject is
        // added to the order.
        const auto subject = order.subjects.find(uint32_t(u.serial));
        if (subject == order.subjects.end() || !subject->second)
            continue;
        const int32_t outcome = subject->second->capture_outcome;
        // Outcomes 1, 2 and 4 are settled here; with another value, such as 0 or 3, the target
        // stays as it is.
        if (outcome != 1 && outcome != 2 && outcome != 4)
            continue;
        t->excluded = 1;
        const std::shared_ptr<unit::unit_t> keep = shared_of(u);
        // Rectangle and cell are copied before the removal, because the companion is placed by
        // them afterwards.
        const stratum::grid_rect_t rect = u.rect();
        const stratum::grid_point_t cell{u.x, u.z};
        // A target that has already fallen or left the battle skips the removal, so it is not
        // erased twice, but it can still turn into a companion below.
        if (u.hp() >= 1.0 && battle.units.count(uint32_t(u.serial))) {
            // What it had taken from the party stays: stolen items land beside it, its money
            // goes back.
            if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&u)) {
                const act::reward_callbacks_t callbacks = act::make_reward_suborder_callbacks(order, u, false);
                std::deque<data::item_t> stolen;
                // Moves the stolen items out while the enemy is still on the field, as they are
                // dropped around its position; entries with id 0 are empty and are passed over.
                enemy->clear_state_ids(stolen);
                for (const data::item_t& item : stolen)
                    if (item.id != 0)
                        drop_item_near(u, item, 5, callbacks);
                collect_carried_amount(u, callbacks);
            }
            u.set_hp(0.0);
            battle.remove_unit(uint32_t(u.serial));
            auto erase = std::make_unique<act::erase_actor_t>();
            erase->unit = uint32_t(u.serial);
            order.suborders.push_back(std::move(erase));
        }
        const info::captureinf_t* c = data::capture_find(u.data_id());
        // Without a capture record, or on a floor that forbids summons, the target is gone but no
        // companion takes its place.
        if (!c || rules_state().floor_no_summon)
            continue;
        const valet_arrival_t arrival = add_valet_unit(battle, c->result_id, 0, &rect, &cell, 0);
        if (arrival.unit)
            push_arrival_suborders(battle, order, arrival);
    }
}

// Units without the passive keep the condition. The removal emits no orders, so nothing is
// presented for it here.
void drop_kind134_condition(unit::unit_t& unit)
{
    if (unit.has_passive(info::passive::dp_consumer))
        data::remove_keyed_entries(unit.condition_map_mut(), kind134_condition);
}

// The strong reference and the copied owner outlast leave_field, which takes the unit out of the
// battle; the hide and darkness orders after it still need them.
bool take_valet_off(act::order_list_t& orders, uint32_t object, unit::valet_unit_t& unit,
                    const std::shared_ptr<unit::unit_t>& extra)
{
    const std::shared_ptr<unit::unit_t> keep = shared_of(unit);
    system_t* battle = unit.owner;
    drop_kind134_condition(unit);
    leave_field(orders, object, unit, extra, 238);
    push_dead_to_hide_order(orders, unit, 0);
    if (battle)
        push_show_dark_order(*battle, orders, extra.get(), false);
    return true;
}

bool take_enemy_off(act::order_list_t& orders, uint32_t object, unit::unit_t& unit,
                    const std::shared_ptr<unit::unit_t>& extra)
{
    const std::shared_ptr<unit::unit_t> keep = shared_of(unit);
    system_t* battle = unit.owner;
    leave_field(orders, object, unit, extra, 239);
    if (battle) {
        // Emitted after leave_field, so the defeat orders are built for a unit that already has 0
        // HP and is out of the battle.
        emit_defeat_orders(orders, *battle, unit, &unit, nullptr, 3, 0);
        push_show_dark_order(*battle, orders, extra.get(), false);
    }
    return true;
}

void take_units_off(act::order_list_t& orders, uint32_t object, const std::vector<std::shared_ptr<unit::unit_t>>& units,
                    const std::shared_ptr<unit::unit_t>& extra)
{
    for (const std::shared_ptr<unit::unit_t>& u : units) {
        if (!u)
            continue;
        // The link is released first, so its condition change is ordered ahead of the unit's
        // departure. Units that are not companions lose their link here but stay on the field.
        const data::condition_edit_t removed = unlink(*u);
        if (removed.changed)
            emit_condition_change_orders_ex(orders, *u, removed.snapshot, condition_ids(*u), {}, extra, 0, 0);
        if (auto* valet = dynamic_cast<unit::valet_unit_t*>(u.get()))
            take_valet_off(orders, object, *valet, extra);
    }
}

void withdraw_units(system_t& battle, act::action_t& order, std::vector<std::shared_ptr<unit::unit_t>>& units,
                    bool silent)
{
    for (std::shared_ptr<unit::unit_t>& entry : units) {
        if (!entry)
            continue;
        unit::unit_t& u = *entry;
        act::subject_t& subject = order_subject(order, u);
        // A unit with hit state 1 is not withdrawn and keeps its entry in the list. State 0
        // becomes 2, and other states are left alone.
        if (subject.hit_state == 1)
            continue;
        if (subject.hit_state == 0)
            subject.hit_state = 2;
        // Must come before clear_conditions, which would wipe the link as well and leave no change
        // to build these orders from.
        const data::condition_edit_t removed = unlink(u);
        if (removed.changed)
            emit_condition_change_orders(order, u, removed.snapshot, condition_ids(u), {}, 1, 0);
        u.clear_conditions();
        subject.withdrawal = 3;
        battle.remove_unit(uint32_t(u.serial));
        drop_kind134_condition(u);
        u.set_hp(0.0);
        // Silent suppresses just the log line; the unit is withdrawn in the same way.
        if (!silent) {
            tovel::shared_wstring line = text_with_unit(238, u);
            act::push_show_log<3>(order, line);
        }
        apply_to_unit_and_partner(order, u);
        // Clearing the entry marks it as withdrawn, so what remains non-null afterwards are the
        // units that were passed over. This may drop the last reference, so u must not be used
        // beyond this point.
        entry.reset();
    }
}

} // namespace tovel::battle::logic
