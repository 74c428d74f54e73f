// The youkon list, its sub-menu and the release.
#include "camp/menus/youkon.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/menus/distribute.h"
#include "camp/menus/notices.h"
#include "camp/menus/valet_change.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// Shows the valets' assigned youkon in a list and lets the player hand points out or take them
// back through a small sub-menu. Confirming a list row builds the sub-menu, which places itself
// against the list; its rows carry text ids that on_hover and decide branch on. The points live in
// the game data, so both menus read them again when they draw or decide. release_youkon moves them
// back to the pool, and the money viewer is refreshed after it.
constexpr std::int32_t marked_race = -2;

// The youkon list and its sub-menu give their rows the list's row height.
constexpr double list_row_height = 20.0;

} // namespace

// ---- the list ----

std::wstring youkon_menu_t::data_t::right_text() const
{
    // Index 4 reads the assigned total, while 1 to 3 are the single values. The second argument is
    // an empty text, so a total of 12 shows as plain 12.
    return FormatTranslation(L"%d%s", L"%d%s", {data::valet_youkon(valet_id, 4), L""});
}

void youkon_menu_t::data_t::describe_valet(attachments_t& attachments, bool viewer) const
{
    base_valets_menu_t::data_t::describe_valet(attachments, viewer);
    // One view feeds both the description and the panel, so they show the same numbers. The panel
    // is added even without a balloon viewer.
    const youkon_view_t view = current_youkon(valet_id);
    if (system->balloon_viewer)
        if (auto part = valet_description(*system, valet_id, style, &view))
            attachments.push_back(std::move(part));
    attachments.push_back(youkon_panel(*system, valet_id, view));
}

std::int32_t youkon_menu_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    // The new sub-menu is tested for null and the pointer is then dropped, so this row does not
    // keep it alive.
    return opened_beside(menu, state, make_youkon_sub_menu(*system, menu, valet_id) != nullptr, L"se001");
}

std::unique_ptr<itemlike_data_t> youkon_menu_t::data_t::clone() const
{
    return std::make_unique<data_t>(*system, owner, valet_id);
}

youkon_menu_t::plugin_t::plugin_t(system_t& system)
{
    this->system = &system;
    // The cast gives null when there is no viewer or it has another type, and race_mark then stays
    // empty.
    if (auto* viewer = dynamic_cast<dynamic_youkon_viewer_t*>(system.money_viewer.get()))
        race_mark = viewer->mark_race(marked_race);
}

std::wstring youkon_menu_t::plugin_t::caption() { return camp_text(youkon_text_list); }

std::wstring youkon_menu_t::plugin_t::second_caption() { return camp_text(youkon_text_assigned); }

std::unique_ptr<itemlike_data_t> youkon_menu_t::plugin_t::make_valet_row(std::int32_t valet_id)
{
    // The row gets a weak pointer to its menu, which is empty while no menu is set.
    return std::make_unique<data_t>(*system, menu ? menu->weak_from_this() : std::weak_ptr<node_t>{}, valet_id);
}

std::shared_ptr<itemlike_menu_t> open_youkon_list(node_t& node, inputter::state_t& state)
{
    return open_submenu(node, state, std::make_unique<youkon_menu_t::plugin_t>(*node.system),
                        [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
                            return data.confirm(menu, input);
                        });
}

// ---- the release ----

void release_youkon(std::int32_t valet_id)
{
    play_camp_sound(L"ef098");
    data::valet_record_t* valet = data::find_valet(valet_id);
    if (!valet)
        return;
    data::valets().touch();
    std::int64_t sum = 0;
    for (int i = 1; i <= 3; ++i) {
        sum += valet->youkon[i];
        valet->youkon[i] = 0;
    }
    if (sum != 0) {
        // Added in 64 bits so that the amounts cannot overflow before the clamp. With 5, 3 and 10
        // assigned, a pool of 90 and a limit of 100, 108 is cut to 100 and 8 points are lost,
        // because the valet's values are already zero.
        const std::int64_t pool = std::int64_t(data::signed_value_at(data::youkon_pool)) + sum;
        data::set_signed_value(data::youkon_pool,
                               std::int32_t(std::clamp<std::int64_t>(pool, 0, data::youkon_limit())));
    }
}

// ---- the sub-menu ----

youkon_sub_menu_t::youkon_sub_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<node_t>>& path, std::int32_t valet_id)
    : menu_node_t(self, system, path), valet_id(valet_id)
{
    anchor = {INT_MIN, INT_MIN};
    const auto up = std::dynamic_pointer_cast<menu_node_t>(parent(*this));
    // A NaN x means the list has no usable position; the anchor then keeps INT_MIN, which refresh
    // turns back into NaN.
    if (up && !std::isnan(up->layout.x)) {
        // The left edge lands 47 units inside the list's right edge: x 100 and width 300 give 353.
        // The top follows the cursor's visible row, so y 50 and row 3 give 110.
        anchor.x = round_half_even(double(up->layout.x) + double(up->layout.width) - 7.0 - 40.0);
        anchor.y = round_half_even(double(up->layout.y) + list_row_height * double(visible_cursor_row(*up)));
    }
}

youkon_sub_menu_t::~youkon_sub_menu_t() = default;

void youkon_sub_menu_t::refresh()
{
    layout.x = anchor.x == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor.x);
    layout.y = anchor.y == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor.y);
    layout.width = -1.0f;
    layout.visible_rows = -1;
    // This sets just the colour of the release row. The row is still added when nothing is
    // assigned, so decide checks the total again.
    const bool assigned = data::valet_youkon(valet_id, 4) > 0;
    build_menu(
        [&](rows_t& rows, const position_restorer_t::store_t&) {
            const std::pair<std::int32_t, std::uint32_t> spec[] = {
                {youkon_text_assign, 0xFFFFFF00u},
                {youkon_text_release, assigned ? 0xFFFFFFFFu : 0xFF808080u},
                {back_row_id, 0xFFFFFFFFu},
            };
            for (const auto& [id, colour] : spec) {
                menu_row_t row;
                row.label = camp_text(id);
                row.value = any::CAny(id);
                row.colour = colour;
                rows.push_back(std::move(row));
            }
        },
        25);
}

void youkon_sub_menu_t::on_hover(const any::CAny* value, attachments_t& attachments)
{
    // A missing value becomes 0, which matches no row and attaches nothing.
    const std::int32_t v = value ? row_id(*value) : 0;
    if (v == youkon_text_release) {
        // Previews the release on a local view, without touching the valet: values 5, 3 and 10 get
        // the changes -5, -3 and -10, so all three end at 0.
        youkon_view_t view = current_youkon(valet_id);
        for (int i = 1; i <= 3; ++i)
            view.changes[i] = -view.values[i];
        view.index = 4;
        money_viewer_t* viewer = system->money_viewer.get();
        // The youkon viewer is tried first, so a viewer that matches both types shows the pool
        // preview. Without a viewer both casts give null.
        if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(viewer))
            attachments.push_back(youkon->pool_preview(data::valet_youkon(valet_id, 4)));
        else if (auto* money = dynamic_cast<dynamic_money_viewer_t*>(viewer))
            attachments.push_back(money->preview(0));
        if (system->balloon_viewer)
            if (auto part = valet_description(*system, valet_id, 2, &view))
                attachments.push_back(std::move(part));
        return;
    }
    if (v == youkon_text_assign) {
        const youkon_view_t view = current_youkon(valet_id);
        if (system->balloon_viewer)
            if (auto part = valet_description(*system, valet_id, 2, &view))
                attachments.push_back(std::move(part));
        attachments.push_back(youkon_panel(*system, valet_id, view));
        return;
    }
    if (v != 0 && system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_battle_text_help(v));
}

void youkon_sub_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    // Keeps this node alive until the method returns, since closing the menu may drop its last
    // other owner.
    const auto keep = weak_from_this().lock();
    settle_input();
    switch (row_id(value)) {
    case back_row_id:
        play_camp_sound(L"se002");
        handle_result(*this, io_t::close, state);
        return;
    case youkon_text_release: {
        // Builds the release preview afresh, so it is the one showing behind the notice or
        // question.
        attachments.clear();
        on_hover(&value, attachments);
        if (data::valet_youkon(valet_id, 4) < 1) {
            show_notice(camp_text(youkon_text_none_assigned));
            play_camp_sound(L"se003");
            return;
        }
        // The callback copies the id and the system pointer instead of capturing this, so it does
        // not depend on the sub-menu still existing when it runs.
        const std::int32_t valet = valet_id;
        system_t* camp = system;
        reset_appearance_color(*this);
        auto release = [valet, camp] {
            release_youkon(valet);
            if (camp->money_viewer)
                camp->money_viewer->refresh();
        };
        // Input is cut off when the call reports success; otherwise this menu goes on accepting
        // it.
        if (ask_and_commit(*this, valet, youkon_text_release_question, release, false))
            state.accept_input = 0;
        return;
    }
    case youkon_text_assign:
        if (open_distribution(*this, valet_id)) {
            reset_appearance_color(*this);
            play_camp_sound(L"se001");
            state.accept_input = 0;
        } else {
            play_camp_sound(L"se003");
        }
        return;
    default: play_camp_sound(L"se003"); return;
    }
}

std::shared_ptr<youkon_sub_menu_t> make_youkon_sub_menu(system_t& system, menu_node_t& parent, std::int32_t valet_id)
{
    // The constructor sets the anchor from the parent, and this first refresh then builds the
    // rows. A null result is passed on to the caller.
    auto made = make_node<youkon_sub_menu_t>(system, &parent, valet_id);
    if (made)
        made->refresh();
    return made;
}

} // namespace tovel::camp
