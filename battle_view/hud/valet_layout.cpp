// Valet panels joining, binding and leaving, and the once-a-frame relocation into rows.
#include <algorithm>
#include <vector>

#include "battle_view/hud/hud.h"

namespace tovel::Interface {

namespace {
bool alive_visible_owned(const std::shared_ptr<vl_drawer_t>& panel)
{
    return panel && panel->visible && panel->owned();
}

// A row candidate with its sort keys copied out; the shared pointer keeps the panel alive until it
// has been placed.
struct sort_entry_t {
    std::int32_t order;
    bool late;
    std::int32_t character_id;
    std::shared_ptr<vl_drawer_t> panel;
};

// Not late before late; then orders as unsigned (an unbound -1 last); then character ids.
bool row_less(const sort_entry_t& a, const sort_entry_t& b)
{
    if (a.late != b.late)
        return !a.late;
    // The cast turns -1 into 4294967295, so orders 2, -1, 0 sort as 0, 2, -1.
    if (a.order != b.order)
        return std::uint32_t(a.order) < std::uint32_t(b.order);
    // Character ids are the map's keys and therefore distinct, so no two rows tie and the result
    // does not depend on the input order.
    return a.character_id < b.character_id;
}
} // namespace

valet_relocater_t::valet_relocater_t(hud_t* owner_, bool immediate_) : owner(owner_), immediate(immediate_) {}

// Ends itself on its first advance; the relocation itself happens in on_suicide.
bool valet_relocater_t::advance(advancer::state_t&)
{
    suicide();
    return true;
}

void valet_relocater_t::on_suicide(bool by_owner)
{
    // An end caused by the owner must not relocate, and pending limits the work to one run.
    if (by_owner || !pending)
        return;
    pending = false;
    if (owner)
        owner->relocate(immediate);
}

// Merges all requests made before the relocater runs into one relocation. The immediate flag can
// only be raised: requests with false, true, false yield a single immediate relocation.
void hud_t::request_relocation(bool immediate)
{
    auto live = relocater.lock();
    if (live && live->owned()) {
        if (immediate)
            live->immediate = true;
        return;
    }
    auto fresh = std::make_shared<valet_relocater_t>(this, immediate);
    register_panel(core, nullptr, fresh, fresh);
    relocater = fresh;
}

void hud_t::add_valet(std::int32_t character_id, std::int32_t level, bool immediate, double current_hp,
                      double maximum_hp)
{
    if (character_id == 0)
        return;
    auto& entry = valets_by_character[character_id];
    auto panel = entry.lock();
    // A panel still in use is updated in place and keeps its row; one that is gone or leaving is
    // replaced by a new panel, which needs a relocation.
    if (alive_visible_owned(panel)) {
        panel->set_level(level);
        if (panel->set_hp(current_hp, maximum_hp, immediate))
            panel->build_hp(false);
        return;
    }
    entry = make_panel<vl_drawer_t>(core, character_id, level, true, current_hp, maximum_hp);
    request_relocation(immediate);
}

// Works in two directions. A nonzero character_id binds that character's panel to the unit; zero
// unbinds the unit and returns the panel's id through the reference, which remove_valet relies on.
void hud_t::assign_valet_unit(std::int32_t unit_key, vl_drawer_t::order_t order, std::int32_t& character_id,
                              bool immediate)
{
    if (character_id != 0) {
        const auto it = valets_by_character.find(character_id);
        if (it == valets_by_character.end())
            return;
        auto panel = it->second.lock();
        if (!alive_visible_owned(panel)) {
            valets_by_character.erase(it);
            return;
        }
        panel->order = order;
        auto& unit_entry = valets_by_unit[unit_key];
        const bool same = unit_entry.lock() == panel;
        unit_entry = panel;
        if (!same)
            request_relocation(immediate);
        return;
    }
    const auto it = valets_by_unit.find(unit_key);
    if (it == valets_by_unit.end())
        return;
    if (auto panel = it->second.lock()) {
        character_id = panel->character_id;
        // Back to order -1, which sorts behind bound panels that are equally late or not late.
        panel->order = {};
    }
    valets_by_unit.erase(it);
    request_relocation(immediate);
}

void hud_t::remove_valet(std::int32_t unit_key, bool immediate)
{
    request_relocation(immediate);
    std::int32_t character_id = 0;
    assign_valet_unit(unit_key, {}, character_id, immediate);
    if (character_id == 0)
        return;
    const auto it = valets_by_character.find(character_id);
    if (it == valets_by_character.end())
        return;
    auto panel = it->second.lock();
    if (alive_visible_owned(panel)) {
        // From here place() ignores the panel and add_valet would build a new one, so nothing
        // interrupts the slide out.
        panel->visible = false;
        panel->move_to({-300.0f, panel->position.y}, immediate, true);
        // The panel may be listed under several unit keys, so all of them are dropped.
        for (auto u = valets_by_unit.begin(); u != valets_by_unit.end();)
            u = u->second.lock() == panel ? valets_by_unit.erase(u) : std::next(u);
    }
    valets_by_character.erase(character_id);
}

// Lets a DP panel created during a loss fade start at the fade's current alpha.
double hud_t::panel_alpha() const
{
    const auto running = loss.lock();
    return running && running->owned() ? running->alpha : 1.0;
}

void hud_t::relocate(bool immediate)
{
    std::vector<sort_entry_t> rows;
    for (const auto& [character_id, weak] : valets_by_character)
        if (auto panel = weak.lock())
            rows.push_back({panel->order.order, panel->order.late, character_id, panel});
    std::sort(rows.begin(), rows.end(), row_less);

    auto panel = dp.lock();
    std::int32_t row = 0;
    if (rows.empty()) {
        if (panel) {
            if (immediate)
                panel->hide(true);
            else if (panel->hide_timer < 0.0)
                panel->hide_timer = 0.1;
        }
    } else {
        if (panel && panel->owned()) {
            if (panel->hide_timer >= 0.0)
                panel->show(immediate);
        } else {
            panel = make_panel<dp_drawer_t>(core, panel_alpha(), dp_maximum >= 0 ? dp_maximum : party_gauge_maximum());
            dp = panel;
            panel->show(immediate);
        }
        // Both branches above leave panel set, so it can be used without a test.
        panel->set_dp(dp_value, false);
        row = 1;
    }
    for (const auto& r : rows)
        r.panel->place(row++, immediate);
}

} // namespace tovel::Interface
