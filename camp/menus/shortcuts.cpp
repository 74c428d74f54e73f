// The shortcut slots, the shortcut inputs, the registration menu and the shortcut panel.
#include "camp/menus/shortcuts.h"

#include <algorithm>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item.h"
#include "data/item_names.h"
#include "data/level.h"
#include "foundation/strings/checked_format.h"
#include "ui/widget/balloon_box.h"
#include "ui/widget/font_text.h"

namespace tovel::camp {

namespace {

// Skill ids that may always be registered (the shared key and the repositioning set).
constexpr std::int32_t always_registrable[] = {0x10000001, 0x10000050, 0x10000051, 0x10000052};

constexpr std::uint32_t heading_colour = 0xFF3F7F3Fu;
constexpr std::uint32_t line_colour = 0xFF000000u;
constexpr std::uint32_t preview_colour = 0xFFEB9358u;
// Width and height of the balloon; the rectangle in make_shortcut_panel has the same span, 611 to
// 871 and 360 to 620.
constexpr float panel_size = 260.0f;

// The kind is the top byte: 0x10000051 gives 0x10. Shifting unsigned keeps an id with its highest
// bit set from turning negative.
std::int32_t kind_of(std::int32_t id) { return std::int32_t(std::uint32_t(id) >> 24); }

// Holds weak references with the newest panel last, so the list never keeps a panel alive. Expired
// ones are dropped when the next panel is made.
std::vector<std::weak_ptr<shortcut_viewer_t>>& live_panels()
{
    static std::vector<std::weak_ptr<shortcut_viewer_t>> panels;
    return panels;
}

// The bag's entry a shortcut names: same id, and for equipment the same refine value.
const data::item_t* bag_entry_of(const shortcut_entry_t& entry)
{
    // Returns the first match. For plain items sub is ignored; for equipment two pieces with the
    // same id but different levels are different shortcuts.
    for (const data::item_t& e : data::bag().get().entries)
        if (e.id == entry.id && (!e.is_equipment() || e.level == entry.sub))
            return &e;
    return nullptr;
}

// A new entry made from the record, for equipment with the shortcut's refine value.
data::item_t entry_from_record(const info::unitinf_t* record, const shortcut_entry_t& entry, std::uint8_t mode)
{
    data::item_t made(record, mode);
    if (made.is_equipment())
        made.level = entry.sub;
    return made;
}

std::wstring item_name(const data::item_t& item)
{
    // The view is copied into a string of its own within the same expression, before the temporary
    // that it may refer to is gone.
    return std::wstring(data::compose_text(item, 0, 3, 8, 3, 8, true, true, false).view());
}

// A battle text of table 0 used as a format with one text.
std::wstring format_with(std::int32_t text_id, const std::wstring& text)
{
    const std::wstring format = camp_text(text_id);
    return FormatTranslation(format.c_str(), L"%s", {text});
}

} // namespace

// ---- the slots ----

shortcut_entry_t shortcut_at(std::int32_t slot)
{
    // A slot out of range reads as an empty entry, and set_shortcut ignores such a slot, so
    // callers need no range check of their own.
    if (slot < 0 || slot >= shortcut_slots)
        return {};
    const std::int64_t v = data::shortcuts().get()[std::size_t(slot)];
    // The id is in the low 32 bits and sub in the high 32. The value 0x0000000302000005 reads as
    // id 0x02000005 with sub 3.
    return {std::int32_t(std::uint32_t(std::uint64_t(v))), std::int32_t(std::uint32_t(std::uint64_t(v) >> 32))};
}

void set_shortcut(std::int32_t slot, shortcut_entry_t entry)
{
    if (slot < 0 || slot >= shortcut_slots)
        return;
    // Both halves pass through an unsigned 32-bit type; otherwise a negative id would be
    // sign-extended over sub.
    const std::uint64_t v = (std::uint64_t(std::uint32_t(entry.sub)) << 32) | std::uint32_t(entry.id);
    data::shortcuts().edit()[std::size_t(slot)] = std::int64_t(v);
    data::shortcuts().touch();
}

// ---- names and rules ----

std::wstring shortcut_entry_name(const shortcut_entry_t& entry, std::int32_t)
{
    // An id of 0 marks an empty slot, whatever sub holds.
    if (entry.id == 0)
        return camp_text(shortcut_text_empty);
    const std::int32_t kind = kind_of(entry.id);
    // For these kinds the held entry is preferred, because its name reflects the actual article.
    // Without one a temporary entry is made from the record, and failing that the plain text for
    // the id is used.
    if (kind >= 0x02 && kind <= 0x04) {
        if (const data::item_t* held = bag_entry_of(entry))
            return item_name(*held);
        if (const info::unitinf_t* record = tables::btUnit.find(entry.id); record && record->id == entry.id)
            return item_name(entry_from_record(record, entry, 2));
    }
    return camp_text(entry.id, 0, 1);
}

// Kind 0x02 must pass the equip check for the shortcut owner, and kind 0x10 must be in the fixed
// list or among the owner's entries. Other kinds are accepted without a check.
bool may_register_shortcut(const shortcut_entry_t& candidate)
{
    switch (kind_of(candidate.id)) {
    case 0x02: {
        const info::unitinf_t* record = tables::btUnit.find(candidate.id);
        // The id is compared again, so a record found under another id is not used. Without a
        // matching record the candidate is accepted.
        if (!record || record->id != candidate.id)
            return true;
        return data::equip_check(data::item_t(record, 0), shortcut_owner) == 0;
    }
    case 0x10: {
        if (std::find(std::begin(always_registrable), std::end(always_registrable), candidate.id) !=
            std::end(always_registrable))
            return true;
        const info::masterinf_t* master = data::find_master(shortcut_owner);
        // Without a record for the owner no skill can be confirmed, so only the fixed ids above
        // get through.
        if (!master)
            return false;
        for (const info::master_entry_t& e : master->entries)
            if (e.skill_id == candidate.id)
                return true;
        return false;
    }
    default: return true;
    }
}

// ---- the panel ----

shortcut_viewer_t::shortcut_viewer_t(system_t& system, widget::rect_t place, std::int32_t owner, std::int32_t own_slot,
                                     shortcut_entry_t candidate)
    : base_viewer_t(system, place, 0x7FFF8014), owner(owner), own_slot(own_slot), candidate(candidate)
{
    // The heading has index 0 and number -1, which the drawing code reads as "no number". Slot i
    // gets index i + 1, so the index doubles as the row on the panel.
    fixed_.push_back({0, -1, camp_text(shortcut_text_heading), heading_colour});
    if (owner == shortcut_owner)
        for (std::int32_t i = 0; i < shortcut_slots; ++i)
            if (i != own_slot)
                fixed_.push_back({i + 1, slot_number(i), shortcut_entry_name(shortcut_at(i), owner), line_colour});
}

// Shows in the menu's own slot what the hovered row would leave there. The caller holds the only
// lasting reference to the line, so the preview disappears when the returned handle is released.
std::shared_ptr<void> shortcut_viewer_t::preview(std::int32_t text_id)
{
    if (owner != shortcut_owner)
        return {};
    auto line = std::make_shared<line_t>();
    line->index = own_slot + 1;
    line->number = slot_number(own_slot);
    if (text_id == shortcut_text_register || text_id == 80) {
        line->text = shortcut_entry_name(candidate, shortcut_owner);
        line->colour = preview_colour;
    } else if (text_id == shortcut_text_clear || text_id == 81) {
        line->text = camp_text(shortcut_text_empty);
        line->colour = preview_colour;
    } else {
        // With no request hovered, the line shows what the slot holds now, in the line's default
        // colour.
        line->text = shortcut_entry_name(shortcut_at(own_slot), owner);
    }
    // Lines whose handles are gone are removed before the new one is added, so the list does not
    // grow with repeated hovering.
    std::erase_if(previews_, [](const std::weak_ptr<line_t>& p) { return p.expired(); });
    previews_.push_back(line);
    return line;
}

std::vector<shortcut_viewer_t::line_t> shortcut_viewer_t::panel_lines() const
{
    std::vector<line_t> out = fixed_;
    for (const auto& weak : previews_)
        if (auto line = weak.lock())
            out.push_back(*line);
    // Sorting by index drops the preview into the gap left for it: with own slot 2 the fixed lines
    // are 0, 1, 2, 4 and so on, and the preview is 3. The stable sort keeps overlapping previews
    // in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const line_t& a, const line_t& b) { return a.index < b.index; });
    return out;
}

std::vector<viewer_line_t> shortcut_viewer_t::lines() const
{
    std::vector<viewer_line_t> out;
    for (const line_t& line : panel_lines())
        out.push_back({line.number < 0 ? line.text : std::to_wstring(line.number) + L" " + line.text, line.colour});
    return out;
}

void shortcut_viewer_t::make_widgets(const std::vector<viewer_line_t>& shown)
{
    line_widgets_.clear();
    // The argument only tells whether there is anything to draw. The rows come from panel_lines
    // again, because viewer_line_t has no index or separate number.
    if (shown.empty())
        return;
    auto box = std::make_shared<widget::balloon_box_t>(
        widget::rect_t{place.left, place.top, place.left + panel_size, place.top + panel_size});
    line_widgets_.push_back(box);
    widgets_.push(std::static_pointer_cast<draw::node_t>(box));
    auto add_text = [this](const std::wstring& text, float x, float y, std::uint32_t colour) {
        auto widget = std::make_shared<widget::font_text_t>(20, widget::vector2_t{x, y}, colour, 1.0);
        widget->set_text(make_shared_wstring(text));
        widget->set_align(-1, -1);
        widget->order = 1;
        line_widgets_.push_back(widget);
        widgets_.push(std::static_pointer_cast<draw::node_t>(widget));
    };
    for (const line_t& line : panel_lines()) {
        // Rows are 24 apart: with the top at 360, index 3 lands at 360 + 72 + 20 = 452.
        const float y = place.top + 24.0f * float(line.index) + 20.0f;
        if (line.number < 0) {
            add_text(line.text, place.left, y, line.colour);
            continue;
        }
        // Number and name are separate widgets, so the names start at the same x however wide the
        // number is.
        add_text(FormatTranslation(L"%d%s", L"%d%s", {line.number, L""}), place.left + 7.0f, y, line.colour);
        add_text(line.text, place.left + 20.0f, y, line.colour);
    }
}

std::shared_ptr<shortcut_viewer_t> make_shortcut_panel(system_t& system, std::int32_t owner, std::int32_t own_slot,
                                                       shortcut_entry_t candidate)
{
    auto panel = std::make_shared<shortcut_viewer_t>(system, widget::rect_t{611.0f, 360.0f, 871.0f, 620.0f}, owner,
                                                     own_slot, candidate);
    show_viewer(system, panel);
    auto& panels = live_panels();
    std::erase_if(panels, [](const std::weak_ptr<shortcut_viewer_t>& p) { return p.expired(); });
    panels.push_back(panel);
    return panel;
}

std::shared_ptr<shortcut_viewer_t> shown_shortcut_panel()
{
    auto& panels = live_panels();
    // Searches from the newest panel backwards, so when one menu replaces another the later panel
    // is found even if the earlier one is still alive.
    for (auto i = panels.size(); i-- > 0;)
        if (auto live = panels[i].lock())
            return live;
    return {};
}

// ---- the registration menu ----

register_shortcut_menu_t::register_shortcut_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                                   const std::vector<std::weak_ptr<node_t>>& path, std::int32_t slot,
                                                   shortcut_entry_t candidate, attachments_t handles)
    : menu_node_t(self, system, path), slot(slot), candidate(candidate), kept_handles(std::move(handles))
{
    refresh();
}

register_shortcut_menu_t::~register_shortcut_menu_t() = default;

// Decides which of the two rows is allowed. No candidate allows neither, a slot that already holds
// the candidate allows only clearing, and otherwise registering depends on may_register_shortcut.
// The two are never allowed together.
void register_shortcut_menu_t::refresh()
{
    const shortcut_entry_t entry = shortcut_at(slot);
    if (candidate.id == 0) {
        may_register = may_clear = false;
    } else if (entry == candidate) {
        may_register = false;
        may_clear = true;
    } else {
        may_clear = false;
        may_register = may_register_shortcut(candidate);
    }
    // The cursor starts on the allowed row, 0 for registering and 1 for clearing. If neither is
    // allowed the stored place is left alone.
    if (may_register || may_clear) {
        place = position_restorer_t::store_t{};
        place.row = may_register ? 0 : 1;
    }
    layout.x = 243.0f;
    layout.y = 158.0f;
    layout.width = -1.0f;
    layout.visible_rows = -1;
    const bool in_battle = io && io->is_battle();
    // Made on the first build, before the cursor's first preview.
    if (!panel)
        panel = make_shortcut_panel(*system, shortcut_owner, slot, candidate);
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({FormatTranslation(L"%u %s", L"%u %s",
                                                  {unsigned(slot_number(slot)),
                                                   shortcut_entry_name(candidate, shortcut_owner)}),
                                0xFF00FFFFu});
            const std::wstring player = camp_text(shortcut_owner, 0, 1);
            const std::pair<std::int32_t, bool> spec[] = {{shortcut_text_register, may_register},
                                                          {shortcut_text_clear, may_clear}};
            // Both rows are added in either case, so their positions stay fixed. A row that is not
            // allowed is only greyed and can still be chosen; decide refuses it.
            for (const auto& [id, on] : spec) {
                menu_row_t line;
                line.label = format_with(id, player);
                // The request travels in the row's value; on_hover and decide get it back with a
                // dynamic_cast, which yields null for the back row.
                line.value = any::CAny(std::unique_ptr<any::CBody>(std::make_unique<shortcut_request_t>(id, shortcut_owner)));
                line.colour = on ? 0xFFFFFFFFu : 0xFF808080u;
                out.push_back(std::move(line));
            }
            // Over a battle the back entry is the close button; in the camp a row.
            if (in_battle) {
                close_button = back_row_id;
            } else {
                menu_row_t back;
                back.label = camp_text(back_row_id);
                back.value = any::CAny(std::int32_t(back_row_id));
                out.push_back(std::move(back));
            }
        },
        25);
}

void register_shortcut_menu_t::on_hover(const any::CAny* value, attachments_t& attachments)
{
    // Stays 0 for the back row or no row, which makes preview show the slot's current content.
    std::int32_t text_id = 0;
    if (value) {
        if (row_id(*value) == back_row_id && system->balloon_viewer)
            attachments.push_back(system->balloon_viewer->show_battle_text_help(back_row_id));
        if (const auto* request = dynamic_cast<const shortcut_request_t*>(value->body());
            request && request->unit == shortcut_owner)
            text_id = request->text_id;
    }
    // The handle goes into the hover attachments, which thereby decide how long the preview line
    // lives.
    if (panel)
        if (auto line = panel->preview(text_id))
            attachments.push_back(std::move(line));
}

void register_shortcut_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    const auto keep = weak_from_this().lock();
    settle_input();
    if (row_id(value) == back_row_id) {
        play_camp_sound(L"se002");
        handle_result(*this, io_t::close, state);
        return;
    }
    const auto* request = dynamic_cast<const shortcut_request_t*>(value.body());
    const bool registering = request && (request->text_id == shortcut_text_register || request->text_id == 80);
    const bool clearing = request && (request->text_id == shortcut_text_clear || request->text_id == 81);
    // Checks the flags from refresh again, because greyed rows reach this point too. Requests for
    // another unit are refused.
    if (!request || request->unit != shortcut_owner || !((registering && may_register) || (clearing && may_clear))) {
        play_camp_sound(L"se003");
        return;
    }
    // Clearing writes a default entry, the same value that shortcut_at returns for a slot out of
    // range.
    set_shortcut(slot, registering ? candidate : shortcut_entry_t{});
    play_camp_sound(L"se001");
    handle_result(*this, io_t::close, state);
}

bool register_shortcut_menu_t::on_shortcut(std::int32_t pressed, inputter::state_t& state)
{
    // The menu's own slot and numbers out of range are reported as not handled. From here on the
    // press counts as handled, even when no new menu opens.
    if (pressed < 0 || pressed >= shortcut_slots || pressed == slot)
        return false;
    const auto keep = weak_from_this().lock();
    auto up = std::dynamic_pointer_cast<menu_node_t>(parent(*this));
    if (!up) {
        play_camp_sound(L"se003");
        return true;
    }
    // The new menu opens beside the list that opened this one and takes this one's place.
    inputter::state_t copy = state;
    // This menu is removed only after the new one exists, so a failure leaves it in place. The
    // candidate and the kept handles pass on to the new menu.
    if (open_register_shortcut_menu(*up, copy, pressed, candidate, kept_handles)) {
        remove_node(*this);
        play_camp_sound(L"se001");
    } else {
        play_camp_sound(L"se003");
    }
    state.accept_input = 0;
    return true;
}

bool open_register_shortcut_menu(menu_node_t& node, inputter::state_t& state, std::int32_t slot,
                                 shortcut_entry_t candidate, const attachments_t& handles)
{
    // The parent's cursor place is captured before the child is made and written back only on
    // success.
    const position_restorer_t::store_t kept = capture_store(node);
    auto made = make_node<register_shortcut_menu_t>(*node.system, &node, slot, candidate, handles);
    // With toolkit menus, a node that built no menu counts as a failure and is removed again, so
    // no empty child stays under the parent.
    if (!made || (toolkit_menus() && !made->menu)) {
        if (made)
            remove_node(*made);
        return false;
    }
    node.place = kept;
    state.accept_input = 0;
    return true;
}

} // namespace tovel::camp
