// The lower menu: rows from the data interface's tests, and the battle actions behind them.
#include "camp/menus/lower_menu.h"

#include <algorithm>
#include <limits>

#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/notices.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/submenu.h"
#include "camp/menus/tool_target.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/tuning.h"

namespace tovel::camp {

namespace {

// Builds a short list of commands for one item or floor object and runs the chosen one. The
// constructor picks the thing and calls refresh, which asks io what is allowed and stores the
// command ids in the rows, negated where a command is not allowed. decide reads the id back: back
// cancels, anything else goes to act, which either calls io or opens a further menu and says so
// through opened. decide then passes act's result to handle_result and shows a refusal notice when
// that answers false. on_hover reads the same signed ids to attach captions and previews.
enum lower_id : std::int32_t {
    id_back = 43,
    id_use = 83,
    id_equip = 84,
    id_act_near = 86,
    id_act_far = 87,
    id_throw = 88,
    id_pick_up = 90,
    id_swap = 91,
    id_equip_alt = 95,
    id_object = 97,
};

// The fixed skill actions of the three modes (near, far, throw).
constexpr std::int32_t mode_skills[3] = {0x10000020, 0x10000029, 0x1000002A};

// The item's use skill when the item is known and carries no payload.
const info::skillinf_t* use_skill_of(const data::item_t& item)
{
    // Null for an unidentified item or a piece of equipment. on_hover then skips the use caption,
    // while push_mode_targets passes the null on beside the mode's own skill.
    return data::is_identified(item) && !item.is_equipment() ? find_skill(item.id) : nullptr;
}

void add_command(menu_node_t::rows_t& rows, std::int32_t id, bool enabled)
{
    menu_row_t row;
    row.label = camp_text(id);
    // The sign carries the enabled state: row 86 stores 86 when allowed and -86 when not. act has
    // no case for a negative id, so a grey row ends as a refusal, and decide and on_hover negate
    // it again to find its texts.
    row.value = any::CAny(enabled ? id : -id);
    row.colour = enabled ? 0xFFFFFFFFu : 0xFF808080u;
    row.enabled = enabled;
    rows.push_back(std::move(row));
}

} // namespace

lower_menu_t::lower_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                           const std::vector<std::weak_ptr<node_t>>& path, const underfoot_lists_t& lists)
    : menu_node_t(self, system, path)
{
    // Items win over objects: a floor object is looked at only when no item lies there, so at most
    // one of the two members is set. The rest of the class relies on that when it tests item
    // first.
    if (!lists.items.empty())
        item = std::make_shared<data::item_t>(lists.items.front());
    else if (!lists.objects.empty())
        object = lists.objects.front();
    if (system.balloon_viewer && item) {
        item_show[0] = system.balloon_viewer->show();
        item_show[1] = system.balloon_viewer->item_card(*item, 0, false);
    }
    const auto up = parent(*this);
    const auto anchor = anchor_position(up.get());
    // INT_MIN marks a parent without a position. The comparison as float is exact because INT_MIN
    // is a power of two, negated.
    anchor_x = anchor.first == float(INT_MIN) ? INT_MIN : std::int32_t(anchor.first);
    // Only x follows the parent; y is the fixed 133 whenever there is a position at all.
    anchor_y = anchor_x == INT_MIN ? INT_MIN : 133;
    refresh();
}

lower_menu_t::~lower_menu_t()
{
    // The card is released before the show it was requested after, the reverse of the
    // constructor's order.
    item_show[1].reset();
    item_show[0].reset();
}

void lower_menu_t::refresh()
{
    // Set again on each refresh, since the row builder below only ever clears it.
    keep_on_switch = true;
    // NaN stands for "no position given" in the layout, so the INT_MIN mark must be translated
    // here and not cast to a coordinate.
    layout.x = anchor_x == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor_x);
    layout.y = anchor_y == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor_y);
    layout.width = -1.0f;
    layout.visible_rows = -1;
    if (item)
        title = std::wstring(data::compose_text(*item, 0, 5, 10, 3, 8, true, true, false).view());
    else if (object)
        title = camp_text(object->id, 0, 1);
    else
        title.clear();
    build_menu(
        [this](rows_t& rows, const position_restorer_t::store_t&) {
            if (item || object)
                captions.push_back({title, 0xFF00FFFFu});
            if (item) {
                // Items of record kind 6 get neither a use nor an equip row; the rows further down
                // are still added for them.
                if (item->record_kind() != 6) {
                    if (item->is_equipment()) {
                        add_command(rows, id_equip, io->can_pick_equip(item.get()));
                        // With an equip row present, on_switch_player calls relayout instead of
                        // the base class's handling.
                        keep_on_switch = false;
                    } else {
                        add_command(rows, id_use, io->can_use_skill_record(item.get()));
                    }
                }
                // One test decides all three ways of acting, so those rows are enabled or grey
                // together.
                const bool marked = io->is_marked_unit(item.get());
                add_command(rows, id_act_near, marked);
                add_command(rows, id_throw, marked);
                add_command(rows, id_act_far, marked);
                add_command(rows, id_pick_up, io->can_pick_up(item.get()));
                add_command(rows, id_swap, io->is_equippable_kind(item.get()));
            } else if (object) {
                add_command(rows, id_object, io->has_target_of(*object));
            }
            // Over a battle the back entry is the close button; in the camp a row.
            if (io && io->is_battle()) {
                close_button = std::int32_t(id_back);
            } else {
                menu_row_t back;
                back.label = camp_text(id_back);
                back.value = any::CAny(std::int32_t(id_back));
                rows.push_back(std::move(back));
            }
        },
        25);
}

void lower_menu_t::on_switch_player(std::int32_t value)
{
    if (keep_on_switch)
        menu_node_t::on_switch_player(value);
    else
        relayout();
}

std::int32_t lower_menu_t::act(std::int32_t id, inputter::state_t& state, bool& opened)
{
    // The battle marks the input consumed through this when it starts the action.
    auto consumed = std::make_shared<bool>(false);
    // The callback shares ownership of the flag, so it stays valid even if it is called after act
    // has returned. Only a call made before the check further down can still affect this input.
    const io_t::callback_t done = [consumed] { *consumed = true; };
    // Passed to io by address in several cases below. If it is still true at the end, act plays a
    // sound; if cleared, act stays silent.
    bool stay = true;
    std::int32_t r = io_t::refused;
    bool acted = true;
    switch (id) {
    case id_use:
        if (!item) {
            acted = false;
            break;
        }
        // Use codes 1, 3 and 6 need a target first. The tool menu gets its own copy of the item,
        // and opened makes decide return without handling a result, as no action has run yet.
        if (item->info && item->info->is_plain_item() &&
            (item->info->item.use_code == 1 || item->info->item.use_code == 3 || item->info->item.use_code == 6)) {
            tool_ref_t tool;
            tool.tool_item = std::make_shared<data::item_t>(*item);
            opened = true;
            open_tool_menu(*this, state, item->info->item.use_code, std::move(tool), true);
            return io_t::stay;
        }
        r = io->use_underfoot_item(item.get(), done, 0, 0);
        break;
    case id_equip:
    case id_equip_alt:
        if (!item) {
            acted = false;
            break;
        }
        r = io->pick_up_and_equip(*item, &stay, done);
        break;
    case id_act_near:
    case id_act_far:
    case id_throw: {
        if (!item) {
            acted = false;
            break;
        }
        underfoot_t below;
        below.item = *item;
        // The row picks the mode: 86 gives 0, 87 gives 1 and 88 gives 2, the same numbers on_hover
        // uses for the target caption, so the two must be changed together.
        r = io->use_underfoot_item_as(below, &stay, done, id == id_act_near ? 0 : id == id_act_far ? 1 : 2);
        break;
    }
    case id_pick_up:
        if (!item) {
            acted = false;
            break;
        }
        r = io->pick_up_underfoot(item.get(), &stay);
        break;
    case id_swap: {
        if (!item) {
            acted = false;
            break;
        }
        // The swap list takes ownership of this separate copy of the item. As with the tool menu,
        // opened tells decide that nothing is finished yet.
        auto below = std::make_shared<underfoot_t>();
        below->item = *item;
        const std::wstring name(data::compose_text(*item, 0, 3, 8, 3, 8, true, true, false).view());
        opened = true;
        open_submenu(*this, state, std::make_unique<swap_menu_t::plugin_t>(*system, name, std::move(below)), confirm_row);
        return io_t::stay;
    }
    case id_object:
        if (!object) {
            acted = false;
            break;
        }
        r = io->use_floor_object(*object);
        // Floor objects have no stay output from io, so the flag is cleared by hand and no menu
        // sound plays, whatever the result.
        stay = false;
        break;
    default: acted = false; break;
    }
    // Reached by grey rows, whose ids are negative, and by an item or object command whose thing
    // is absent. Nothing was passed to io, so this returns before the follow-up work.
    if (!acted) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    if (*consumed)
        state.accept_input = 0;
    // Only results above refused count as an action here; a plain refusal skips the follow-up and
    // gets the se003 sound below.
    if (r > io_t::refused)
        run_after_menu_action(true, false, false);
    if (stay)
        play_camp_sound(r != io_t::refused ? L"se001" : L"se003");
    return r;
}

void lower_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    // Keeps this menu alive until the function returns, because cancel and handle_result can close
    // it and drop the other references.
    const auto keep = weak_from_this().lock();
    settle_input();
    // A value that is no row id becomes 0, which no command uses, so act refuses it.
    const std::int32_t v = is_row_id(value) ? row_id(value) : 0;
    if (v == id_back) {
        cancel(state, from_mouse);
        return;
    }
    bool opened = false;
    const std::int32_t r = act(v, state, opened);
    // A submenu now has the input; handling the result here as well would act on a choice that has
    // not been made.
    if (opened)
        return;
    if (r >= 0)
        data_changed_flag() = true;
    // For a grey use row v is -83, so the notice is looked up under 83. An id without such a text
    // shows no box.
    if (!handle_result(*this, r, state))
        show_refusal_notice(v < 0 ? -v : v);
}

void lower_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& out)
{
    const std::int32_t v = value && is_row_id(*value) ? row_id(*value) : 0;
    if (v == 0)
        return;
    const std::int32_t id = v < 0 ? -v : v;
    // This card gets the signed v, so the enabled state goes along with it; the card at the end of
    // the function gets the plain id and the item.
    if (system->facility_raw && system->facility_raw->is_plain_facility() && system->balloon_viewer)
        out.push_back(system->balloon_viewer->command_card(v));
    if (item) {
        switch (id) {
        case id_use:
            if (const info::skillinf_t* skill = use_skill_of(*item)) {
                push_caption(*system, out, io->get_targets(skill));
                // A refining item previews what it would make of the worn equipment it aims at.
                const std::int32_t target_kind = skill->effect_param2;
                if (system->status_viewer && skill->effect_kind == 14 && (target_kind == 7 || target_kind == 8)) {
                    auto& bag = data::bag().ensure_decoded();
                    // Target kinds 7 and 8 map to the worn slots 0 and 1. The lookup can answer
                    // null or the bag's end, and both mean there is nothing to preview.
                    const data::item_t* worn = bag.find_worn(active_player_id(), target_kind - 7);
                    if (worn && worn != bag.end()) {
                        const std::int64_t limit = tuning::refine_limit();
                        // The sum is made in 64 bits so it cannot overflow before it is clamped.
                        // With a worn level of 4, a skill parameter of 2 and a limit of 5, 6 is
                        // clamped to 5 and the preview shows a change of 1; at level 5 already,
                        // nothing changes and no preview is made.
                        const std::int64_t level =
                            std::clamp<std::int64_t>(std::int64_t(worn->level) + skill->effect_param, -limit, limit);
                        if (level != worn->level) {
                            // The new level goes into a copy, so hovering never alters the item in
                            // the bag.
                            data::item_t changed = *worn;
                            changed.level = std::int32_t(level);
                            if (auto holder = status_preview(*system, &changed, true, std::int32_t(level - worn->level)))
                                out.push_back(holder);
                        }
                    }
                }
            }
            break;
        case id_equip:
        case id_equip_alt:
            // An unidentified piece gets no status view, so hovering does not reveal its values.
            if (data::is_identified(*item) && system->status_viewer)
                if (auto holder = system->status_viewer->entry_view(*item, 1, active_player_id()))
                    out.push_back(holder);
            break;
        case id_act_near:
        case id_act_far:
        case id_throw:
            push_mode_targets(*system, *io, out, id == id_act_near ? 0 : id == id_act_far ? 1 : 2, *item);
            break;
        default: break;
        }
    }
    if (!camp_text(id, 1).empty() && system->balloon_viewer)
        out.push_back(system->balloon_viewer->command_card(id, item.get()));
}

void push_mode_targets(system_t& system, io_t& io, std::vector<std::shared_ptr<void>>& attachments,
                       std::int32_t mode, const data::item_t& item)
{
    // Guards the index into mode_skills, which has exactly three entries; any other mode adds no
    // caption.
    if (mode < 0 || mode > 2)
        return;
    if (const info::skillinf_t* skill = find_skill(mode_skills[mode]))
        push_caption(system, attachments, io.get_targets_of(skill, use_skill_of(item)));
}

std::shared_ptr<lower_menu_t> make_lower_menu(node_t& node, const underfoot_lists_t& lists)
{
    // With both lists empty no node is created, so the constructor can count on having an item or
    // an object.
    if (lists.items.empty() && lists.objects.empty())
        return {};
    return make_node<lower_menu_t>(*node.system, &node, lists);
}

} // namespace tovel::camp
