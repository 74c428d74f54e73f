// The youriki list, the rank menu, the rank plan and the purchase.
#include "camp/menus/youriki.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <tuple>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/menus/notices.h"
#include "camp/menus/submenu.h"
#include "camp/menus/valet_change.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/level.h"
#include "data/valets.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// Lists the valets with their youriki and opens a rank menu that buys ranks or resets them to 0.
// youriki_rank_plan is the common source of targets, prices and requirements: the list colours,
// the previews and the rank rows are all worked out from it. Each rank row carries a copy of its
// computed state, which on_hover previews and decide acts on. The rank menu builds itself in its
// constructor and records itself and its progress in two function-level statics, so the list can
// ask right after construction whether the rows were finished. Reset and refusals go through
// notices whose callbacks hold the menu weakly.
std::weak_ptr<youriki_menu_t>& last_menu()
{
    static std::weak_ptr<youriki_menu_t> menu;
    return menu;
}

// One flag serves whichever rank menu was built last. refresh clears it on entry and sets it as
// its last step, so it stays false if the build is left early. There is no locking, so it relies
// on the main thread.
bool& rows_built()
{
    static bool built = false;
    return built;
}

// The skill the valet's master data teaches at a rank (0 when none).
std::int32_t rank_skill(std::int32_t valet_id, std::int32_t rank)
{
    const info::masterinf_t* master = data::find_master(valet_id);
    if (!master)
        return 0;
    // The first entry with a skill, a from of 0x7FFF and a to equal to the rank wins; entries with
    // another from are passed over even if their to matches.
    for (const info::master_entry_t& entry : master->entries)
        if (entry.skill_id != 0 && entry.from == 0x7FFF && entry.to == rank)
            return entry.skill_id;
    return 0;
}

// A battle text of table 0 used as a format with one text.
std::wstring format_with(std::int32_t text_id, const std::wstring& text)
{
    const std::wstring format = camp_text(text_id);
    return FormatTranslation(format.c_str(), L"%s", {text});
}

std::int32_t money() { return data::signed_value_at(data::money); }

} // namespace

// ---- the rank plan ----

youriki_plan_t youriki_rank_plan(std::int32_t valet_id, std::int32_t from, std::int32_t to)
{
    // The check clamps the target, and what follows uses the clamped one, so a request above the
    // limit is priced up to the limit.
    const data::rank_check_t check = data::youriki_rank_check(valet_id, from, to);
    youriki_plan_t plan;
    plan.target = check.target;
    plan.cost = check.cost;
    // Only ranks 1 and up need youriki: the table's requirement of a rank in range, else 0.
    plan.required = data::youriki_rank_skill(check.target);
    // With a limit of 4, going from 2 to 4 gives 1, from 2 to 5 stops at 4 and gives -1, and from
    // 4 to 5 stays at 4 and gives 0.
    plan.sign = from == plan.target ? 0 : to == plan.target ? 1 : -1;
    // A change that cannot be afforded loses its sign but keeps cost, required and target, which
    // the rank menu needs to tell why a rank is refused.
    if (plan.sign != 0 && (money() < plan.cost || data::valet_youriki(valet_id) < plan.required))
        plan.sign = 0;
    return plan;
}

bool buy_youriki_rank(std::int32_t valet_id, std::int32_t gain)
{
    // Refuses zero and negative gains before any data changes, so this path cannot lower a rank.
    if (gain <= 0)
        return false;
    const bool bought = data::rank_up_youriki(valet_id, gain).ok;
    if (bought)
        data::youriki_rank_map().touch();
    return bought;
}

// ---- the list ----

std::wstring youriki_list_t::data_t::right_text() const
{
    return FormatTranslation(L"%d%s", L"%d%s", {data::valet_youriki(valet_id), L""});
}

std::uint32_t youriki_list_t::data_t::color(bool enabled) const
{
    if (!enabled)
        return 0xFF808080u;
    const std::int32_t rank = data::valet_youriki_rank(valet_id);
    const std::int32_t limit = data::youriki_rank_limit(valet_id);
    // Checked before the requirement, so a valet with rank 0 and limit 0 also comes out yellow.
    if (rank >= limit)
        return 0xFFFFFF00u;
    if (rank > 0)
        return 0xFFFFFFFFu;
    // Just the requirement of rank 1 is used here. Being short of money does not turn the row
    // grey.
    const youriki_plan_t first = youriki_rank_plan(valet_id, 0, 1);
    return limit > 0 && data::valet_youriki(valet_id) >= first.required ? 0xFFFFFFFFu : 0xFF808080u;
}

void youriki_list_t::data_t::describe_valet(attachments_t& attachments, bool viewer) const
{
    base_valets_menu_t::data_t::describe_valet(attachments, viewer);
    if (system->balloon_viewer)
        if (auto part = valet_description(*system, valet_id, 3))
            attachments.push_back(std::move(part));
    if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer.get())) {
        const std::int32_t rank = data::valet_youriki_rank(valet_id);
        // Previews the price of the next rank as a loss, so a price of 500 is passed as -500. At
        // the limit the target is clamped to the current rank, and the preview is 0.
        attachments.push_back(youkon->preview(-youriki_rank_plan(valet_id, rank, rank + 1).cost));
    }
    attachments.push_back(youriki_panel(*system, valet_id, 0));
}

void youriki_list_t::data_t::preview_rank_change(attachments_t& attachments, bool viewer, std::int32_t from,
                                                 std::int32_t to, std::int32_t stored_rank) const
{
    if (viewer)
        if (auto part = valet_description(*system, valet_id, 3))
            attachments.push_back(std::move(part));
    // The growth and the price follow the clamped target, while the panel below takes to - from as
    // given, so callers pass a to within the valet's limit. A reset from rank 3 gives a growth of
    // -3, a price of 0 and a panel change of -3.
    const youriki_plan_t plan = youriki_rank_plan(valet_id, from, to);
    if (system->balloon_viewer) {
        const valet_growth_t growth{0, plan.target - stored_rank};
        if (auto part = valet_description(*system, valet_id, 3, nullptr, &growth))
            attachments.push_back(std::move(part));
    }
    if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer.get()))
        attachments.push_back(youkon->preview(-plan.cost));
    attachments.push_back(youriki_panel(*system, valet_id, to - from));
}

std::int32_t youriki_list_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    // The constructor already runs refresh, so the rows_built flag tested below belongs to this
    // new menu.
    auto made = make_node<youriki_menu_t>(*system, &menu, *this);
    if (!keep_row_submenu(menu, made, state)) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    // Marks the row whose menu is open. The cursor may be outside the rows, hence the check on
    // both ends.
    if (menu.cursor >= 0 && std::size_t(menu.cursor) < menu.rows.size())
        menu.rows[std::size_t(menu.cursor)].colour = 0xFF40FF80u;
    if (youriki_rows_built()) {
        play_camp_sound(L"se001");
    } else {
        play_camp_sound(L"se003");
        // With no finished rows to hover, the new menu gets this valet's ordinary description
        // instead.
        describe_valet(made->attachments, system->balloon_viewer != nullptr);
    }
    return io_t::stay;
}

std::unique_ptr<itemlike_data_t> youriki_list_t::data_t::clone() const
{
    return std::make_unique<data_t>(*system, owner, valet_id);
}

std::wstring youriki_list_t::plugin_t::caption() { return fixed_caption(youriki_text_list); }

std::wstring youriki_list_t::plugin_t::second_caption() { return fixed_caption(youriki_text_value); }

std::unique_ptr<itemlike_data_t> youriki_list_t::plugin_t::make_valet_row(std::int32_t valet_id)
{
    // As the row's owner is weak, a row does not keep its menu alive.
    return std::make_unique<data_t>(*system, menu ? menu->weak_from_this() : std::weak_ptr<node_t>{}, valet_id);
}

std::shared_ptr<itemlike_menu_t> open_youriki_list(node_t& node, inputter::state_t& state)
{
    return open_submenu(node, state, std::make_unique<youriki_list_t::plugin_t>(*node.system),
                        [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
                            return data.confirm(menu, input);
                        });
}

// ---- the rank menu ----

std::shared_ptr<youriki_menu_t> current_youriki_menu() { return last_menu().lock(); }

bool youriki_rows_built() { return rows_built(); }

youriki_menu_t::youriki_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                               const std::vector<std::weak_ptr<node_t>>& path, const youriki_list_t::data_t& chosen)
    : menu_node_t(self, system, path)
{
    // Takes its own copy, so the menu does not depend on the list's row staying alive. The cast is
    // valid because clone makes a youriki_list_t::data_t; a change to clone's type has to be
    // matched here.
    row.reset(static_cast<youriki_list_t::data_t*>(chosen.clone().release()));
    if (system.balloon_viewer)
        description = valet_description(system, row->valet_id, 3);
    // refresh reads both row, through valet_id(), and the anchor, so it has to stay the last step
    // of the constructor.
    std::tie(anchor.x, anchor.y) = anchor_below_cursor(*this);
    refresh();
}

youriki_menu_t::~youriki_menu_t() = default;

void youriki_menu_t::refresh()
{
    rows_built() = false;
    // Stored weakly, so current_youriki_menu returns null once the menu is gone.
    last_menu() = std::static_pointer_cast<youriki_menu_t>(std::static_pointer_cast<menu_node_t>(weak_from_this().lock()));

    const std::int32_t valet = valet_id();
    const info::unitinf_t* unit = valet != 0 ? tables::btUnit.find(valet) : nullptr;
    // Affects just the ranks that pass every other test; they then get state 1 instead of 0.
    const bool unusable = valet == 0 || !unit || unit->earns_no_youriki();
    const std::int32_t limit = data::youriki_rank_limit(valet);
    rank = data::valet_youriki_rank(valet);
    const std::int32_t youriki = data::valet_youriki(valet);
    const std::int32_t cash = money();

    skills.clear();
    for (std::int32_t r = 1; r <= limit; ++r) {
        // The plan starts at the current rank, so the cost adds up: at rank 1, with ranks 2 and 3
        // priced at 200 and 300, the row for rank 3 costs 500. A limit of 0 gives no rank rows.
        const youriki_plan_t plan = youriki_rank_plan(valet, rank, r);
        skill_t skill;
        // The order decides which reason is shown: reached first, then youriki, then money. With
        // 40 youriki and 100 money, an unreached rank that needs 50 and costs 150 gets state 3; if
        // it needed 30 it would get state 4.
        if (rank >= plan.target)
            skill.state = 2;
        else if (plan.required >= 1 && plan.required > youriki)
            skill.state = 3;
        else if (plan.cost >= 1 && plan.cost > cash)
            skill.state = 4;
        else
            skill.state = unusable ? 1 : 0;
        // Reached ranks show what they cost from rank 0.
        skill.cost = plan.cost < 1 ? youriki_rank_plan(valet, 0, r).cost : plan.cost;
        skill.skill_id = rank_skill(valet, r);
        skill.record = skill.skill_id != 0 ? tables::btSkill.find(skill.skill_id) : nullptr;
        skill.target = plan.target;
        // Counted from the rank at build time and later passed to buy_youriki_rank as it is, so
        // rows must not outlive a rank change. A purchase therefore closes the menu and a reset
        // rebuilds it.
        skill.gain = plan.target - rank;
        skill.required = plan.required;
        skills.push_back(skill);
    }

    // The cursor starts on the last rank that can be bought, else on back.
    std::int32_t cursor_row = std::int32_t(skills.size()) + 1;
    // With 5 ranks the rows are 0 to 4, reset is 5 and back is 6, the starting value. States 2, 0,
    // 0, 3, 3 overwrite it with 1 and then 2, the last one that can be bought.
    for (std::size_t i = 0; i < skills.size(); ++i)
        if (skills[i].state == 0)
            cursor_row = std::int32_t(i);
    place = position_restorer_t::store_t{};
    place.row = cursor_row;

    layout.x = anchor.x == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor.x);
    layout.y = anchor.y == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor.y);
    layout.width = -1.0f;
    layout.visible_rows = -1;
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({camp_text(valet, 0, 1), 0xFF00FFFFu});
            for (const skill_t& skill : skills) {
                // States 1, 3 and 4 share the refused text; decide tells them apart when the row
                // is chosen.
                const std::int32_t format = skill.state == 0   ? youriki_text_available
                                            : skill.state == 2 ? youriki_text_rank_reached
                                                               : youriki_text_refused;
                menu_row_t line;
                line.label = format_with(format, skill.skill_id != 0 ? camp_text(skill.skill_id, 0, 1) : L"");
                line.colour = skill.state == 0 ? 0xFFFFFFFFu : 0xFF808080u;
                // The row carries the whole skill_t by value, so on_hover and decide need no index
                // into skills. The record pointer inside is copied but not owned.
                line.value = any::CAny(std::unique_ptr<any::CBody>(std::make_unique<youriki_rank_value_t>(skill)));
                out.push_back(std::move(line));
            }
            menu_row_t reset;
            reset.label = camp_text(youriki_text_reset);
            // The label stays the same at rank 0, but the value changes, which sends decide to the
            // refusal notice instead of the question.
            reset.value = any::CAny(std::int32_t(rank > 0 ? youriki_text_reset : youriki_text_reset_refused));
            reset.colour = rank > 0 ? 0xFFFFFFFFu : 0xFF808080u;
            out.push_back(std::move(reset));
            menu_row_t back;
            back.label = camp_text(back_row_id);
            back.value = any::CAny(std::int32_t(back_row_id));
            out.push_back(std::move(back));
        },
        20);
    rows_built() = true;
}

void youriki_menu_t::on_hover(const any::CAny* value, attachments_t& attachments)
{
    const bool viewer = system->balloon_viewer != nullptr;
    if (value) {
        if (const auto* rank_value = dynamic_cast<const youriki_rank_value_t*>(value->body())) {
            // A rank already reached must not preview a drop: at rank 3, hovering rank 1 gives
            // max(3, 1) = 3, so the change is 0.
            row->preview_rank_change(attachments, viewer, rank, std::max(rank, rank_value->skill.target), rank);
            return;
        }
        if (row_id(*value) == youriki_text_reset) {
            row->preview_rank_change(attachments, viewer, rank, 0, rank);
            return;
        }
    }
    // Reached by the back row, the refused reset and a missing value; a preview of 0 stands for no
    // change.
    if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer.get()))
        attachments.push_back(youkon->preview(0));
    if (value && row_id(*value) == back_row_id && system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_battle_text_help(back_row_id));
    attachments.push_back(youriki_panel(*system, valet_id(), 0));
}

void youriki_menu_t::restore_attachments()
{
    // Drops the saved handles rather than copying them back, and leaves the display to
    // notify_cursor.
    saved.clear();
    notify_cursor();
}

void youriki_menu_t::notice_then_restore(std::int32_t text_id)
{
    // The copy holds on to what the cursor showed while the notice is open, even if attachments
    // changes meanwhile.
    saved = attachments;
    // The menu may be gone when the notice closes. The weak pointer then locks to null and the
    // callback does nothing.
    std::weak_ptr<node_t> weak = weak_from_this();
    show_notice(camp_text(text_id), [weak] {
        if (auto self = std::dynamic_pointer_cast<youriki_menu_t>(weak.lock()))
            self->restore_attachments();
    });
}

void youriki_menu_t::answer_reset(bool yes)
{
    const std::int32_t valet = valet_id();
    if (!yes) {
        restore_attachments();
        return;
    }
    data::set_valet_youriki_rank_by_id(valet, 0);
    data::youriki_rank_map().touch();
    // Reads the rank back, and reports success only if it really is 0. Otherwise the display is
    // restored without a notice.
    if (data::valet_youriki_rank(valet) != 0) {
        restore_attachments();
        return;
    }
    // The rank, prices and gains in the rows are based on the old rank, so they are rebuilt before
    // the notice appears and its callback moves on to them.
    refresh();
    play_camp_sound(L"ef098");
    std::weak_ptr<node_t> weak = weak_from_this();
    show_notice(format_with(youriki_text_reset_done, camp_text(valet, 0, 1)), [weak] {
        if (auto self = std::dynamic_pointer_cast<youriki_menu_t>(weak.lock()))
            self->restore_attachments();
    });
}

void youriki_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    // Closing the menu below may release its last other owner, so this reference lasts until the
    // method returns.
    const auto keep = weak_from_this().lock();
    settle_input();
    const std::int32_t valet = valet_id();
    if (const auto* rank_value = dynamic_cast<const youriki_rank_value_t*>(value.body())) {
        const skill_t skill = rank_value->skill;
        switch (skill.state) {
        case 0: {
            // Taken before the purchase, because the change report needs the valet's old values.
            const valet_info_t before = get_valet_info(valet);
            // On failure nothing was bought, so the menu stays open with its rows as they were.
            if (!buy_youriki_rank(valet, skill.gain)) {
                play_camp_sound(L"se003");
                return;
            }
            if (system->money_viewer)
                system->money_viewer->refresh();
            play_buildup_effect(*system);
            valet_change_t change{valet, before, {}};
            // Both parts are made after the purchase and so describe the new rank. They are moved
            // into the report's data, which takes over the handles.
            if (system->balloon_viewer)
                if (auto part = valet_description(*system, valet, 3))
                    change.handles.push_back(std::move(part));
            change.handles.push_back(youriki_panel(*system, valet, 0));
            std::shared_ptr<void> report;
            show_valet_change_report(std::move(change), report, *system, nullptr, -0.075f);
            handle_result(*this, io_t::close, state);
            return;
        }
        case 2: notice_then_restore(youriki_text_reached); break;
        case 3: notice_then_restore(youriki_text_too_low); break;
        case 4: notice_then_restore(youriki_text_money_short); break;
        // State 1 has no notice of its own and is answered with just the refusal sound.
        default: break;
        }
        play_camp_sound(L"se003");
        return;
    }
    switch (row_id(value)) {
    case back_row_id:
        play_camp_sound(L"se002");
        handle_result(*this, io_t::close, state);
        return;
    case youriki_text_reset: {
        // Saved before the question opens; each path through answer_reset ends in
        // restore_attachments, directly or when the final notice closes.
        saved = attachments;
        play_camp_sound(L"se001");
        std::weak_ptr<node_t> weak = weak_from_this();
        const bool asked = ask_question(format_with(youriki_text_reset_question, camp_text(valet, 0, 1)), L"",
                                        [weak](bool yes) {
                                            if (auto self = std::dynamic_pointer_cast<youriki_menu_t>(weak.lock()))
                                                self->answer_reset(yes);
                                        });
        // Input is cut off when the question was really opened; if it was not, the menu must go on
        // taking input.
        if (asked)
            state.accept_input = 0;
        return;
    }
    case youriki_text_reset_refused:
        notice_then_restore(youriki_text_reset_refused);
        play_camp_sound(L"se003");
        return;
    default: play_camp_sound(L"se003"); return;
    }
}

} // namespace tovel::camp
