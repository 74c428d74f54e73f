// The build-up list and its amount menu.
#include "camp/menus/buildup_menu.h"

#include <climits>
#include <cmath>
#include <limits>
#include <tuple>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/menus/valet_change.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// Sells levels to a valet for money through two linked menus. Confirming a list row builds the
// amount menu, whose refresh prices the affordable level counts into costs and makes one row per
// count; hovering and deciding then index costs by the row's value. A static weak pointer and a
// static flag carry the outcome of the newest refresh back to the list's confirm, so confirm must
// read them after the amount menu is made. A decided amount is applied first, then shown in the
// money viewer and the report, and the menu closes last.
std::weak_ptr<buildup_menu_t>& last_menu()
{
    static std::weak_ptr<buildup_menu_t> menu;
    return menu;
}

// Outlives the menu that set it: after a close it still tells how the last refresh ended, so it
// does not say that a menu is open.
bool& amount_rows()
{
    static bool added = false;
    return added;
}

std::int32_t money() { return data::signed_value_at(data::money); }

} // namespace

// ---- the list ----

std::wstring buildup_list_t::data_t::right_text() const
{
    // Valet 0 stands for no valet and skips the lookup; a missing record leaves the level column
    // blank.
    const data::valet_record_t* record = valet != 0 ? data::get_valet(valet) : nullptr;
    if (!record)
        return {};
    return FormatTranslation(L"%d%s", L"%d%s", {data::valet_level_from_exp(*record), L""});
}

// The cap is tested on the best experience, while the level column shows the current one, so a row
// can be grey with a shown level below the cap. Grey is a colour here, not a lock: the row still
// confirms and opens the notice.
std::uint32_t buildup_list_t::data_t::color(bool enabled) const
{
    return enabled && data::valet_level_from_best_exp(valet) < data::valet_max_level() ? 0xFFFFFFFFu : 0xFF808080u;
}

void buildup_list_t::data_t::describe_valet(attachments_t& attachments, bool viewer) const
{
    if (viewer)
        if (auto part = valet_description(*system, valet_id, style))
            attachments.push_back(std::move(part));
    const std::int32_t level = data::valet_level_from_best_exp(valet);
    // The upper level is clamped to the cap. With a cap of 10, level 9 asks for 9 to 10, and level
    // 10 asks for 10 to 10, which has no step to price; the size check below then skips the
    // preview.
    const std::vector<std::int32_t> one = data::build_up_costs(level, std::min(level + 1, data::valet_max_level()), false);
    if (one.size() >= 2 && system->money_viewer)
        attachments.push_back(system->money_viewer->preview(-one[1]));
}

std::int32_t buildup_list_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    // Making the submenu runs its refresh, which sets the flag and the pointer read below, so this
    // call has to come first.
    if (!open_buildup_submenu(menu, state, *this)) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    if (menu.cursor >= 0 && std::size_t(menu.cursor) < menu.rows.size())
        menu.rows[std::size_t(menu.cursor)].colour = 0xFF40FF80u;
    if (buildup_amount_rows()) {
        play_camp_sound(L"se001");
    } else {
        // The refusal sound plays although the menu did open with its notice row, hence the stay
        // result below instead of refused.
        play_camp_sound(L"se003");
        // Nothing affordable: the one-level preview stays while the menu is open.
        if (auto made = current_buildup_menu())
            describe_valet(made->held_previews, system->balloon_viewer != nullptr);
    }
    return io_t::stay;
}

std::unique_ptr<itemlike_data_t> buildup_list_t::data_t::clone() const
{
    return std::make_unique<data_t>(*system, owner, valet_id);
}

buildup_list_t::plugin_t::plugin_t(system_t& system) : preview_flag(std::make_shared<bool>(true))
{
    // The parameter hides the member of the same name, so this-> is needed.
    this->system = &system;
    buildup_preview_flags().push_back(preview_flag);
}

std::wstring buildup_list_t::plugin_t::caption() { return fixed_caption(buildup_text_list); }

std::wstring buildup_list_t::plugin_t::second_caption() { return fixed_caption(buildup_text_level_column); }

std::unique_ptr<itemlike_data_t> buildup_list_t::plugin_t::make_valet_row(std::int32_t valet_id)
{
    // Without a menu the row gets an empty owner.
    return std::make_unique<data_t>(*system, menu ? menu->weak_from_this() : std::weak_ptr<node_t>{}, valet_id);
}

std::shared_ptr<itemlike_menu_t> open_buildup_list(node_t& node, inputter::state_t& state)
{
    return open_submenu(node, state, std::make_unique<buildup_list_t::plugin_t>(*node.system),
                        [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
                            return data.confirm(menu, input);
                        });
}

bool open_buildup_submenu(itemlike_menu_t& list, inputter::state_t& state, const buildup_list_t::data_t& row)
{
    auto made = make_node<buildup_menu_t>(*list.system, &list, row);
    return keep_row_submenu(list, made, state);
}

// ---- the amount menu ----

std::shared_ptr<buildup_menu_t> current_buildup_menu() { return last_menu().lock(); }

bool buildup_amount_rows() { return amount_rows(); }

buildup_menu_t::buildup_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                               const std::vector<std::weak_ptr<node_t>>& path, const buildup_list_t::data_t& row)
    : itemlike_submenu_t(self, system, path, row.clone())
{
    // Points into the clone this menu owns, not at the list's row, so it stays valid if the list
    // rebuilds its rows.
    valet_row = static_cast<buildup_list_t::data_t*>(this->row.get());
    if (system.balloon_viewer)
        valet_part = valet_description(system, valet_row->valet, 1);
    // Beside the list's cursor row, one row lower.
    std::tie(anchor.x, anchor.y) = anchor_below_cursor(*this);
    // Must come last: refresh reads valet_row and anchor.
    refresh();
}

buildup_menu_t::~buildup_menu_t() = default;

void buildup_menu_t::refresh()
{
    // Cleared before the build, so the early return for the notice row leaves it false.
    amount_rows() = false;
    last_menu() = std::static_pointer_cast<buildup_menu_t>(std::static_pointer_cast<menu_node_t>(weak_from_this().lock()));
    const std::int32_t valet = valet_row->valet;
    // Passing true limits the steps to what the money pays for; the call with false below ignores
    // money and so tells a short purse from the level cap.
    costs = data::valet_build_up_values(valet, true);
    const bool affordable = costs.size() > 1;
    // An anchor x of INT_MIN means there is no position beside the list. The layout then gets NaN
    // coordinates, as it does for the notice row.
    const bool placed = affordable && anchor.x != INT_MIN;
    layout.x = placed ? float(anchor.x) : std::numeric_limits<float>::quiet_NaN();
    layout.y = placed ? float(anchor.y) : std::numeric_limits<float>::quiet_NaN();
    layout.width = -1.0f;
    layout.visible_rows = affordable ? 10 : 1;
    if (affordable) {
        // The row for one level, just above back.
        place = position_restorer_t::store_t{};
        // Rows run from the most levels down to one, then back. With costs {0, 100, 250} they are
        // 2 levels, 1 level, back, and 3 - 2 = 1 puts the cursor on the 1 level row.
        place.row = std::int32_t(costs.size()) - 2;
    }
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            if (!affordable) {
                const bool can_grow = data::valet_build_up_values(valet, false).size() > 1;
                // The line gets no value, and decide relies on that to treat it as a cancel.
                menu_row_t line;
                line.label = camp_text(can_grow ? buildup_text_money_short : buildup_text_at_cap);
                out.push_back(std::move(line));
                return;
            }
            const std::wstring format = camp_text(buildup_text_levels);
            for (std::int32_t i = std::int32_t(costs.size()) - 1; i >= 1; --i) {
                menu_row_t line;
                line.label = FormatTranslation(format.c_str(), L"%d", {i});
                line.value = any::CAny(i);
                out.push_back(std::move(line));
            }
            menu_row_t back;
            back.label = camp_text(back_row_id);
            // A bool value, so decide can tell back from the integer level counts.
            back.value = any::CAny(true);
            out.push_back(std::move(back));
            amount_rows() = true;
        },
        20);
}

std::int32_t buildup_menu_t::on_input_id(std::int32_t input_id, bool, bool) { return amount_page_keys(input_id); }

void buildup_menu_t::on_hover(const any::CAny* value, attachments_t& attachments)
{
    // The shared helper deals with the back row; what remains should be a level count.
    if (!value || hover_amount_back(*system, *value, attachments))
        return;
    if (value->kind() != any::KIND_INT || !system->money_viewer)
        return;
    const std::int32_t i = value->as_int();
    // Guards the index into costs; element 0 is no purchase and has no preview.
    if (i <= 0 || std::size_t(i) >= costs.size())
        return;
    attachments.push_back(system->money_viewer->preview(-costs[std::size_t(i)]));
    if (system->balloon_viewer) {
        const valet_growth_t growth{i, 0};
        if (auto part = valet_description(*system, valet_row->valet, valet_row->style, nullptr, &growth))
            attachments.push_back(std::move(part));
    }
}

void buildup_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    // Closing can remove this node from the tree; the held reference keeps the object alive until
    // decide returns.
    const auto keep = weak_from_this().lock();
    settle_input();
    if (value.kind() == any::KIND_BOOL) {
        if (value.as_int() != 0) {
            play_camp_sound(L"se002");
            handle_result(*this, io_t::close, state);
        }
        return;
    }
    if (value.kind() != any::KIND_INT) {
        // The single notice row decides like cancel.
        cancel(state, from_mouse);
        return;
    }
    const std::int32_t i = value.as_int();
    if (i <= 0) {
        handle_result(*this, io_t::close, state);
        return;
    }
    // A count beyond the current costs is refused and the menu stays open.
    if (std::size_t(i) >= costs.size()) {
        play_camp_sound(L"se003");
        return;
    }
    const std::int32_t valet = valet_row->valet;
    // Taken before the build-up, since the report needs the old state to set against the new one.
    const valet_info_t before = get_valet_info(valet);
    // A failed build-up returns before the viewers, the effect and the report are touched, and
    // leaves the menu open for another choice.
    if (!data::build_up_valet(valet, i).valid) {
        play_camp_sound(L"se003");
        return;
    }
    data::valets().touch();
    if (money_viewer_t* viewer = system->money_viewer.get()) {
        // Only a viewer that counts money takes the new amount (the camp's pool viewer does not).
        auto* cash = dynamic_cast<dynamic_money_viewer_t*>(viewer);
        if ((cash && cash->mode() == 0) || dynamic_cast<dynamic_youkon_viewer_t*>(viewer))
            viewer->set_amount(money());
        viewer->refresh();
    }
    play_buildup_effect(*system);
    valet_change_t change{valet, before, {}};
    // Made after the build-up and handed to the change, which holds it along with the earlier
    // snapshot.
    if (system->balloon_viewer)
        if (auto part = valet_description(*system, valet, 1))
            change.handles.push_back(std::move(part));
    std::shared_ptr<void> report;
    show_valet_change_report(std::move(change), report, *system, nullptr, -0.075f);
    handle_result(*this, io_t::close, state);
}

} // namespace tovel::camp
