#include "battle/floor/grid_types.h"
#include "battle/logic/turn_support.h"

#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"

namespace tovel::battle::logic {

unit_position_snapshot_t take_position_snapshot(const system_t& battle)
{
    unit_position_snapshot_t snapshot;
    snapshot.entries.reserve(battle.units.size());
    refresh_position_snapshot(snapshot, battle);
    return snapshot;
}

namespace {

// A unit's cell index (unit_cell_index) for a walk over many units: the floor's size is asked
// once for each battle the walk meets.
class unit_cells_t {
public:
    int32_t of(const unit::unit_t& u)
    {
        if (!asked_ || u.owner != owner_) {
            asked_ = true;
            owner_ = u.owner;
            const floor_cells_t* floor = owner_ ? owner_->floor_view.cells : nullptr;
            on_floor_ = floor != nullptr;
            width_ = floor ? floor->width() : 0;
            height_ = floor ? floor->height() : 0;
        }
        return on_floor_ ? floor_cells_t::index_in(width_, height_, {u.x, u.z}) : -1;
    }

private:
    bool asked_ = false;
    const system_t* owner_ = nullptr;
    bool on_floor_ = false;
    int32_t width_ = 0, height_ = 0;
};

unit_position_snapshot_t::taken_t taken_now(const system_t& battle)
{
    unit_position_snapshot_t::taken_t t;
    t.battle = &battle;
    t.cell_changes = unit::unit_cell_changes;
    t.units_revision = battle.units_revision;
    t.unit_count = battle.units.size();
    t.floor = battle.floor_view.cells;
    t.width = t.floor ? t.floor->width() : 0;
    t.height = t.floor ? t.floor->height() : 0;
    return t;
}

// The entries name every unit of their battle where it stands: nothing came, went or moved, and
// the floor is the one they were taken on. Asked twice at every unit's step, so made in place.
[[gnu::always_inline]] inline bool snapshot_current(const unit_position_snapshot_t& snapshot)
{
    if (!snapshot.taken)
        return false;
    const unit_position_snapshot_t::taken_t& t = *snapshot.taken;
    const system_t& battle = *t.battle;
    const floor_cells_t* floor = battle.floor_view.cells;
    return t.cell_changes == unit::unit_cell_changes && t.units_revision == battle.units_revision &&
           t.unit_count == battle.units.size() && t.floor == floor &&
           (!floor || (t.width == floor->width() && t.height == floor->height()));
}

} // namespace

namespace {

// The entries made again to match where every unit of the battle stands. Out of line, so that
// the check made before every unit's step saves and restores only what it uses itself.
[[gnu::noinline]] void retake_position_snapshot(unit_position_snapshot_t& snapshot, const system_t& battle)
{
    // An entry that names the same live unit at the same place keeps its reference and takes
    // the cell alone.
    std::vector<unit_position_snapshot_t::entry_t>& entries = snapshot.entries;
    unit_cells_t cells;
    size_t at = 0;
    // A unit of another battle stands on that battle's floor, whose changes the entries do not
    // follow: such a snapshot is walked every time.
    bool own_units = true;
    for (const auto& [serial, u] : battle.units) {
        if (!u)
            continue;
        own_units = own_units && u->owner == &battle;
        const int32_t cell = cells.of(*u);
        if (at < entries.size() && entries[at].named == u.get() && entries[at].serial == serial &&
            !entries[at].unit.expired())
            entries[at].cell = cell;
        else if (at < entries.size())
            entries[at] = {u, serial, cell, u.get()};
        else
            entries.push_back({u, serial, cell, u.get()});
        ++at;
    }
    entries.resize(at);
    snapshot.taken.reset();
    if (own_units)
        snapshot.taken = taken_now(battle);
}

// The units whose cells differ from their entries' (each entry then takes its unit's cell).
[[gnu::noinline]] void note_moved_units(unit_position_snapshot_t& snapshot, moved_units_t& moved)
{
    unit_cells_t cells;
    for (auto& e : snapshot.entries) {
        if (e.unit.expired())
            continue;
        const int32_t now = cells.of(*e.named);
        if (now != e.cell) {
            moved.units[e.serial] = {e.unit.lock(), e.cell};
            e.cell = now;
        }
    }
    // The entries hold every unit's cell again; they name the battle's units while none came or
    // went since they were taken.
    if (snapshot.taken) {
        snapshot.taken->cell_changes = unit::unit_cell_changes;
        if (!snapshot_current(snapshot))
            snapshot.taken.reset();
    }
}

// The units brought in since the entries were taken, as moved units; the waiting list is emptied.
[[gnu::noinline]] void take_pending_units(std::vector<std::weak_ptr<unit::unit_t>>& waiting, moved_units_t& moved)
{
    std::vector<std::weak_ptr<unit::unit_t>> pending;
    pending.swap(waiting);
    for (const auto& w : pending) {
        const std::shared_ptr<unit::unit_t> u = w.lock();
        if (!u)
            continue;
        moved.units.try_emplace(uint32_t(u->serial), u, unit_cell_index(*u));
        moved.new_units = true;
    }
}

} // namespace

void refresh_position_snapshot(unit_position_snapshot_t& snapshot, const system_t& battle)
{
    rules_state().pending_units.clear();
    if (!snapshot.taken || snapshot.taken->battle != &battle || !snapshot_current(snapshot))
        retake_position_snapshot(snapshot, battle);
}

moved_units_t collect_moved_units(unit_position_snapshot_t& snapshot)
{
    moved_units_t moved;
    if (!snapshot_current(snapshot))
        note_moved_units(snapshot, moved);
    std::vector<std::weak_ptr<unit::unit_t>>& waiting = rules_state().pending_units;
    if (!waiting.empty())
        take_pending_units(waiting, moved);
    return moved;
}

facing_search_t find_facing_for_action(const unit::unit_t& unit, const unit::unit_t& target,
                                       const info::skillinf_t* record, bool skip_check)
{
    const facing_search_t none{nullptr, unit.dir};
    if (!record || unit.hp() < 1.0 || target.hp() < 1.0)
        return none;
    if (!skip_check && (unit.is_blocked() || !unit_can_use_skill(unit, *record)))
        return none;
    if ((record->aims_at_allies() && &target == &unit) || can_target_unit_toward(unit, target, *record, unit.dir))
        return {record, unit.dir};
    if (unit.range_limit().unlimited)
        return none;
    for (int32_t i = 1; i <= 3; ++i)
        for (const int32_t d : {stratum::rotate_dir(uint32_t(unit.dir), i), stratum::rotate_dir(uint32_t(unit.dir), -i)})
            if (can_target_unit_toward(unit, target, *record, d))
                return {record, d};
    return none;
}

namespace {

void push_item_line(act::order_list_t& orders, const unit::unit_t& unit, uint32_t text, const std::wstring& name)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    // Data without the text shows no line (not an empty one).
    if (m.text.empty())
        return;
    data::replace_text_tag(m, data::tag_item, name.c_str(), nullptr);
    auto line = act::make_log_order(unit, make_shared_wstring(m.text));
    line->serial = order_serial();
    orders.push_back(line);
}

} // namespace

bool pick_up_items_at_turn(act::order_list_t& orders, unit::unit_t& unit)
{
    if (!unit.owner)
        return true;
    const system_t::items_under_t under = unit.owner->pick_up_items_under(unit);
    for (const auto& item : under.picked) {
        auto pop = std::make_shared<act::pop_item_t>();
        pop->item_kind = uint32_t(item->item.id);
        pop->cell = {unit.x, unit.z};
        pop->flag = true;
        orders.push_back(pop);
        std::shared_ptr<act::del_unit_actor_t> gone = act::make_del_unit_actor_order(uint32_t(item->serial));
        act::set_subjects(*gone, uint32_t(unit.serial), 0);
        orders.push_back(gone);
        std::vector<act::voice_entry_t> no_voices;
        act::push_se_speak(orders, unit, nullptr, unit, "sb050", no_voices);
        push_item_line(orders, unit, 9, item->display_name());
    }
    for (const auto& item : under.left)
        push_item_line(orders, unit, 114, item->display_name());
    return under.blocked;
}

int32_t unit_wait_counter(unit::unit_t& unit, log_t* held)
{
    log_t& controller = held ? *held : get_controller(unit);
    if (controller.wait_counter != 0 && !unit.has_passive(info::passive::slowness))
        controller.wait_counter = 0;
    return controller.wait_counter;
}

namespace {

template <class Show>
bool expire_modifier(const std::shared_ptr<unit::unit_t>& acting, act::order_list_t& orders,
                     std::optional<battle_state_t::alert_t>& slot, uint32_t text)
{
    if (!slot)
        return false;
    if (--slot->value > 0)
        return false;
    slot.reset();
    const uint32_t id = acting ? uint32_t(acting->serial) : 0u;
    auto show = std::make_shared<Show>();
    act::set_subjects(*show, id, 0);
    show->on = false;
    orders.push_back(show);
    const data::battle_message_t m = data::expand_text_tags(text, 0);
    auto line = act::make_unit_log_order(id, 0, make_shared_wstring(m.text));
    line->serial = order_serial();
    orders.push_back(line);
    return true;
}

} // namespace

bool expire_alert_modifier(const std::shared_ptr<unit::unit_t>& acting, act::order_list_t& orders,
                           std::optional<battle_state_t::alert_t>& slot)
{
    return expire_modifier<act::show_alert_t>(acting, orders, slot, 149);
}

bool expire_anacoustic_modifier(const std::shared_ptr<unit::unit_t>& acting, act::order_list_t& orders,
                                std::optional<battle_state_t::alert_t>& slot)
{
    return expire_modifier<act::show_anacoustic_t>(acting, orders, slot, 263);
}

} // namespace tovel::battle::logic
