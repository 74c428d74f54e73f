// The item-like menu: refresh with its fixed rows, decisions, paging and hover.
#include "camp/menus/itemlike.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/item_order.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/menus/item_data.h"
#include "camp/menus/row_lists.h"
#include "camp/menus/shortcuts.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/captions.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/strings/checked_format.h"
#include "input_audio/input/input_state.h"
#include "menus/toplevel/toplevel.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"

namespace tovel::camp {

namespace {

// The static lives inside the function, so it is built on the first call and can be used by other
// code that runs at start-up. The reference lets set_sort_setting_reader replace the reader; while
// it is empty, sort_setting reads the registry.
std::function<std::int32_t()>& sort_reader()
{
    static std::function<std::int32_t()> reader;
    return reader;
}

std::wstring label_of(std::int32_t text_id) { return camp_text(text_id); }

// Marks whichever persistent container this is stale, so the next save encodes it.
void touch_container(const data::item_container_t* container)
{
    // The match is by address of the decoded container, so a copy with equal entries marks
    // nothing. A container that is none of these three, or null, passes through without effect.
    for (auto* part : {&data::bag(), &data::storage(), &data::delivery_box()})
        if (&part->ensure_decoded() == container)
            part->touch();
}

// The value is a plain int, which is how decide and on_hover tell these rows from data rows. Even
// the grey empty-list row is enabled, because deciding it leaves the list just as the back row
// does.
menu_row_t fixed_row(std::int32_t id, const std::wstring& label, std::uint32_t colour)
{
    menu_row_t row;
    row.label = label;
    row.value = any::CAny(id);
    row.colour = colour;
    row.enabled = true;
    return row;
}

} // namespace

// ---- row values ----

const row_value_t* row_value(const any::CAny& value) { return dynamic_cast<const row_value_t*>(value.body()); }

bool is_row_id(const any::CAny& value) { return value.kind() == any::KIND_INT || value.kind() == any::KIND_UINT; }

// The kind is tested before the conversion. on_hover relies on the 0 to mean that there is no text
// to explain.
std::int32_t row_id(const any::CAny& value) { return is_row_id(value) ? value.as_int() : 0; }

// ---- plugins ----

bool itemlike_plugin_t::is_battle() { return system && system->io_raw && system->io_raw->is_battle(); }

std::int32_t itemlike_plugin_t::confirm_text_row(std::int32_t, bool enabled, inputter::state_t&, itemlike_menu_t&)
{
    if (enabled)
        return io_t::no_opinion;
    play_camp_sound(L"se003");
    return io_t::stay;
}

packed_itemlike_plugin_t::packed_itemlike_plugin_t(system_t& system, data::item_container_t* container,
                                                   std::int32_t caption_id)
    : container(container), caption_id(caption_id)
{
    // The parameter hides the member, hence `this->`. Setting it here lets is_battle and sort work
    // before a menu takes the plugin and sets the same member again.
    this->system = &system;
}

std::int32_t paged_row_count(itemlike_plugin_t& plugin, const paged_item_plugin_t& paging)
{
    if (!paging.paged)
        return 15;
    // Ten entries and the sort row make 11; the back row adds one outside battle and a hidden sort
    // row takes one off. A camp list with its sort row gets 12, a battle list without it 10.
    // sort_row_shown must be current, so refresh calls on_rebuild before it asks for the row
    // count.
    return 11 + (plugin.is_battle() ? 0 : 1) - (paging.sort_row_shown ? 0 : 1);
}

// Just the sign of step counts: a turn moves by one page. From page 2 of 3 a step forward gives
// page 0, or stays on 2 when clamped. pages must be at least 1, since wrapping back from page 0
// gives pages - 1.
bool turn_paged(paged_item_plugin_t& paging, itemlike_menu_t* menu, std::int32_t step, bool clamp)
{
    if (step == 0)
        return false;
    const std::int32_t page = paging.page, pages = paging.pages;
    std::int32_t next = page;
    if (step < 0)
        next = page == 0 ? (clamp ? 0 : pages - 1) : page - 1;
    else
        next = page + 1 >= pages ? (clamp ? pages - 1 : 0) : page + 1;
    // A clamped step at either end, or a list of one page, lands here: false tells the caller that
    // nothing moved, and no rebuild is spent on it.
    if (next == page)
        return false;
    paging.page = next;
    if (menu) {
        // Both the page and this flag are set before relayout, because the rebuild reads them:
        // refresh uses the flag to put the cursor at the top of the new page and then clears it.
        menu->page_turned = 1;
        menu->relayout();
    }
    return true;
}

// Without a target, a system or its io_raw nothing is sorted or marked, as the player's base stats
// come from there. The mark comes after the reordering, so it covers the new order.
void sort_container(system_t* system, data::item_container_t* target)
{
    if (!target || !system || !system->io_raw)
        return;
    const stats_t stats = system->io_raw->get_player_base_stats();
    organize_items(*target, active_player_id(), stats.v);
    touch_container(target);
}

std::int32_t packed_itemlike_plugin_t::row_count() { return paged_row_count(*this, *this); }

bool packed_itemlike_plugin_t::turn_page(std::int32_t step, bool clamp) { return turn_paged(*this, menu, step, clamp); }

std::wstring packed_itemlike_plugin_t::caption()
{
    // The label stays in a local because the format call gets a bare pointer into it, which must
    // remain valid until the call returns. Without a container the caption reads 0/0.
    const std::wstring label = label_of(caption_id);
    const std::uint32_t count = container ? std::uint32_t(container->size()) : 0u;
    const std::uint32_t limit = container ? std::uint32_t(container->limit) : 0u;
    return FormatTranslation(L"%s %u/%u", L"%s %u/%u", {label.c_str(), count, limit});
}

std::wstring packed_itemlike_plugin_t::second_caption()
{
    if (!paged)
        return {};
    return page_caption_text(page, pages);
}

void packed_itemlike_plugin_t::add_rows(itemlike_menu_t& owner, menu_node_t::rows_t& rows)
{
    if (!container)
        return;
    // The range is half open: first is shown, last is not. The numbers are container indexes, not
    // row positions, and make_row gets them as such.
    const item_range_t range = page_items(*this, std::int32_t(container->size()));
    for (std::int32_t i = range.first; i < range.last; ++i)
        add_data_row(rows, make_row(i));
    // refresh clears page_buttons before the build, and on_menu_built reads it to decide on the
    // page buttons. The early return for a missing container therefore leaves the list without
    // them.
    owner.page_buttons = paged && pages >= 2;
}

// Turns a container index into a position among the rows now shown, by asking the rows where their
// entries live. If a sort row stands first and the page starts at entry 10, index 12 is row 3. An
// entry on another page gives -1, as do rows whose holding() is null.
std::int32_t packed_itemlike_plugin_t::map_row(std::int32_t index)
{
    if (!menu)
        return -1;
    for (std::size_t r = 0; r < menu->rows.size(); ++r) {
        const row_value_t* body = row_value(menu->rows[r].value);
        const auto* item = body ? dynamic_cast<const item_data_t*>(body->data.get()) : nullptr;
        if (item && item->holding() && item->holding()->index == index)
            return std::int32_t(r);
    }
    return -1;
}

// Asking is not free of effects: the container is marked for saving even if no sort follows.
// decide also uses the answer as a test, and null makes it refuse the sort row.
data::item_container_t* packed_itemlike_plugin_t::sortable_container()
{
    if (container)
        touch_container(container);
    return container;
}

void packed_itemlike_plugin_t::sort() { sort_container(system, sortable_container()); }

// ---- settings and helpers ----

std::int32_t sort_setting()
{
    // An installed reader wins outright, and the registry is then not consulted. The number is
    // passed on without a range check; refresh treats values other than 0, 1 and 3 like 2.
    if (sort_reader())
        return sort_reader()();
    std::uint32_t value = 2;
    if (!RegReadDword(L"main", L"BtlSortMode", &value))
        return 2;
    return std::int32_t(value);
}

// An empty function takes the reader out again and brings back the registry value.
void set_sort_setting_reader(std::function<std::int32_t()> reader) { sort_reader() = std::move(reader); }

std::wstring fixed_caption(std::int32_t text_id) { return label_of(text_id); }

std::int32_t visible_cursor_row(const menu_node_t& node)
{
    return node.menu ? node.menu->get_visible_row() : node.cursor;
}

std::pair<std::int32_t, std::int32_t> row_anchor(const itemlike_menu_t& list, std::int32_t rows_down)
{
    // NaN marks a list that has not been given a place yet. It must be caught before the rounding
    // below, since converting NaN to an integer is undefined.
    if (std::isnan(list.layout.x))
        return {INT_MIN, INT_MIN};
    // A cursor of -1 counts as the first row, so the anchor cannot rise above the list.
    const std::int32_t visible = std::max(0, visible_cursor_row(list));
    // A list at x 422, y 133 and width 337, with the cursor on its third shown row and rows_down
    // 1, gives x 422 + 337 - 7 = 752 and y 133 + (2 + 1) * 20 = 193.
    return {round_half_even(double(list.layout.x) + double(list.layout.width) - 7.0),
            round_half_even(double(list.layout.y) + double(visible + rows_down) * 20.0)};
}

bool keep_row_submenu(itemlike_menu_t& list, const std::shared_ptr<menu_node_t>& made, inputter::state_t& state)
{
    // With the toolkit in use, a node without a grid menu counts as a failure. It has already been
    // made, so it must be removed here, or it would stay behind with nothing to show.
    if (!made || (toolkit_menus() && !made->menu)) {
        if (made)
            remove_node(*made);
        return false;
    }
    // The fresh store drops whatever position was kept before, so that just the cursor row carries
    // over to the next rebuild.
    list.place = position_restorer_t::store_t{};
    list.place.row = list.cursor;
    state.accept_input = 0;
    return true;
}

std::int32_t active_player_id() { return data::signed_value_at(data::active_player_id); }

std::int32_t round_half_even(double v)
{
    // nearbyint follows the thread's rounding mode, so the mode is set for this call and then put
    // back for other code. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The value
    // must be finite and fit 32 bits.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return std::int32_t(r);
}

// The default width 337 gives 471.5 - 50 = 421.5, which rounds to 422. Width 335 gives 422.5,
// which also rounds to 422.
float list_x(std::int32_t width) { return float(round_half_even((1280.0 - double(width)) * 0.5 - 50.0)); }

namespace {
// Written by settle_input alone, so it keeps the state of the last decision until the next one.
bool g_ctrl_at_decision = false;
bool ctrl_down_now()
{
    const auto& keys = input::di_application().keys;
    // These are the Windows codes for Ctrl in general, left Ctrl and right Ctrl. Bit 0x80 marks a
    // key that is down, and joining the three finds Ctrl whichever entry was filled in.
    return ((keys[0x11] | keys[0xA2] | keys[0xA3]) & 0x80) != 0;
}
} // namespace

void settle_input()
{
    // The Ctrl that came with the decision counts for it, whatever the resynchronised table says.
    g_ctrl_at_decision = ctrl_down_now();
    // This may rewrite the table that ctrl_down_now reads, so the sample above has to come first.
    input::di_application().SyncKeyState(input::key_clear_switch != 0);
    flush_key_messages();
    flush_mouse_messages();
}

// The stored half can keep this true after the key has been released, until another decision
// settles the input.
bool ctrl_held() { return ctrl_down_now() || g_ctrl_at_decision; }

std::int32_t opened_beside(itemlike_menu_t& menu, inputter::state_t& state, bool made, const wchar_t* sound)
{
    // The failure is answered before the list is touched, so a refused window leaves its cursor
    // place, colour and input as they were.
    if (!made) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    menu.place = position_restorer_t::store_t{};
    menu.place.row = menu.cursor;
    state.accept_input = 0;
    reset_appearance_color(menu);
    play_camp_sound(sound);
    return io_t::stay;
}

std::pair<float, float> anchor_position(const node_t* node)
{
    const auto* menu = dynamic_cast<const menu_node_t*>(node);
    // The width test is written as a negated "greater than" so that a NaN width fails along with
    // zero. A menu that is not yet laid out thus gives the "no place" pair.
    if (!menu || !menu->menu || !(menu->menu->laid_out_width() > 0.0f) || std::isnan(menu->layout.x))
        return {float(INT_MIN), float(INT_MIN)};
    // place_x is not const because it asks the plugin, which may override it; hence the cast. With
    // the default place_x, a menu at 422 that is 337 wide gives 422 + 337 - 7 = 752, a 7 unit
    // overlap.
    auto* editable = const_cast<menu_node_t*>(menu);
    return {editable->place_x(menu->layout.x, menu->menu->laid_out_width(), -7.0f), 133.0f};
}

void add_data_row(menu_node_t::rows_t& rows, std::unique_ptr<itemlike_data_t> data)
{
    // A make_row that yields nothing simply leaves its entry out of the list.
    if (!data)
        return;
    menu_row_t row;
    row.label = data->name();
    row.value_text = data->right_text();
    row.enabled = data->is_enabled();
    row.colour = data->color(row.enabled);
    auto body = std::make_unique<row_value_t>();
    // The flag is kept in the body as well as in the row, since decide reads it from the value
    // alone. The data is moved on the next line, so everything asked of it must be read before
    // that.
    body->enabled = row.enabled;
    body->data = std::shared_ptr<const itemlike_data_t>(std::move(data));
    row.value = any::CAny(std::unique_ptr<any::CBody>(std::move(body)));
    rows.push_back(std::move(row));
}

void push_caption(system_t& system, attachments_t& attachments, const caption_record_t& caption)
{
    // The shared pointers in the attachments keep these parts alive for as long as the caller
    // holds the list.
    if (caption.part)
        attachments.push_back(caption.part);
    if (caption.flag && system.balloon_viewer)
        attachments.push_back(system.balloon_viewer->bokeh());
}

// ---- the menu ----

itemlike_menu_t::itemlike_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                 const std::vector<std::weak_ptr<node_t>>& path,
                                 std::unique_ptr<itemlike_plugin_t> plugin_, confirm_t confirm)
    : menu_node_t(self, system, path), plugin(std::move(plugin_)), on_confirm(std::move(confirm))
{
    // Both pointers must be set before other plugin calls: is_battle reads system, and page turns
    // and map_row read menu. The plugin must not be null; open_submenu checks that before it makes
    // a menu.
    plugin->system = &system;
    plugin->menu = this;
    // The handle is held as a member, so the balloon state it stands for is kept until the menu
    // goes.
    if (plugin->uses_balloon() && system.balloon_viewer)
        balloon_hold = plugin->is_battle() ? system.balloon_viewer->bokeh() : system.balloon_viewer->show();
    // A list's rows: the name at the left, the count or price at the right.
    two_columns = true;
    // 1 means no sort row. A plugin without the sorting side keeps it, and one with that side
    // replaces it by its own mode, where 0 permits the row.
    sort_byte = 1;
    if (auto* organizable = dynamic_cast<organizable_t*>(plugin.get()))
        sort_byte = organizable->sort_mode();
    // Camp lists stand left of the screen's middle, whatever opened them (so a list stands in the
    // same place with or without the toolkit); a plugin may move it.
    x = list_x(plugin->width());
    y = 133.0f;
    // The plugin gets the standard place as its starting value, so it can shift the list or set a
    // place of its own.
    plugin->adjust_position(x, y);
    // This comes last because the build reads x, y, sort_byte and the plugin's pointers. During
    // construction the call reaches this class's refresh, not an override in a derived class.
    refresh();
}

itemlike_menu_t::~itemlike_menu_t()
{
    // The plugin is still alive here and is destroyed after this body, so its own destructor finds
    // no menu instead of one half torn down.
    if (plugin)
        plugin->menu = nullptr;
}

void itemlike_menu_t::refresh()
{
    // 1. Whether the sort row shows (and whether the list sorts at once).
    bool sort_shown = true;
    const std::int32_t setting = sort_setting();
    if (setting == 0) {
        sort_shown = false;
    } else if (setting == 1) {
        sort_shown = !plugin->is_battle();
    } else if (setting == 3) {
        sort_shown = false;
        const std::int32_t mode = plugin->sort_row_mode();
        // Mode 2 sorts at each rebuild whatever sort_byte says, and mode 0 needs a sort_byte of 0.
        // Other modes leave the order alone. The sort runs before the rows are built, because rows
        // copy their entries.
        if ((mode == 0 && sort_byte == 0) || mode == 2)
            if (auto* organizable = dynamic_cast<organizable_t*>(plugin.get()))
                organizable->sort();
    }
    const bool sort_row = sort_shown && sort_byte == 0;
    // This must precede row_count below: a paged plugin stores the flag here and counts its rows
    // from it.
    plugin->on_rebuild(sort_row);

    // 2. Header, caption and layout.
    const std::wstring left = plugin->header_left();
    const std::wstring right = plugin->header_right();
    const bool header = !left.empty() || !right.empty();
    const bool turned = page_turned != 0;
    // Cleared once read, so a later rebuild for another reason does not throw the cursor back to
    // the top.
    page_turned = 0;
    const std::int32_t initial = plugin->initial_cursor();
    // The plugin's own row wins. Otherwise a turned page, or a first build with a sort row, starts
    // on the first row under the header: 1 with a header, 0 without. Other rebuilds leave place
    // alone, so the cursor stays where it was.
    if (initial != -1 || (sort_row && (first_build || turned)))
        place.row = initial != -1 ? initial : (header ? 1 : 0);
    else if (turned)
        place.row = header ? 1 : 0;
    layout.x = x;
    layout.y = y;
    layout.width = float(plugin->width());
    // The header takes a row of its own: a paged camp list with a sort row and a header shows 12 +
    // 1 = 13.
    layout.visible_rows = plugin->row_count() + (header ? 1 : 0);
    sort_row_shown = sort_row;
    header_shown = header;
    page_buttons = false;
    cursor_style = plugin->alt_cursor_style() ? 19 : 18;

    // The builder captures locals of refresh by reference, so it must not be kept and run after
    // refresh returns.
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            const std::wstring prefix = plugin->row_prefix();
            if (header) {
                menu_row_t row;
                row.label = left;
                row.value_text = right;
                row.colour = 0xFF00FFFFu;
                row.enabled = false;
                row.flags = menu2::ITEM_HIDE_CURSOR | menu2::ITEM_UNSELECTABLE | menu2::ITEM_DECIDE_NO_CELL;
                out.push_back(std::move(row));
            }
            if (sort_row)
                out.push_back(fixed_row(sort_row_id, prefix + label_of(sort_row_id), 0xFFFFFFFFu));
            // Counting starts behind the header and the sort row, so that just the plugin's rows
            // are examined. Text rows carry no data, so a list made up of those still gets the
            // empty-list row.
            const std::size_t before = out.size();
            plugin->add_rows(*this, out);
            bool any_data = false;
            for (std::size_t i = before; i < out.size(); ++i)
                if (const row_value_t* body = row_value(out[i].value); body && body->data)
                    any_data = true;
            const std::wstring second = plugin->second_caption();
            captions.push_back({plugin->caption(), 0xFF00FFFFu});
            if (!second.empty())
                captions.push_back({second, 0xFF00FFFFu});
            title = plugin->caption();
            if (!any_data) {
                const bool back_as_text = plugin->has_back_row() && !plugin->is_battle();
                // The plugin may choose another text, but the id stays empty_row_id, by which
                // decide knows that the row leaves the list. The prefix is added when a back row
                // follows, so that both labels line up.
                out.push_back(fixed_row(empty_row_id, (back_as_text ? prefix : L"") + label_of(plugin->empty_text_id()),
                                        0xFFA0A0A0u));
            }
            // Over a battle the back entry is the close button; in the camp a row.
            if (plugin->has_back_row() && plugin->is_battle())
                close_button = back_row_id;
            else if (plugin->has_back_row())
                out.push_back(fixed_row(back_row_id, prefix + label_of(back_row_id), 0xFFFFFFFFu));
        },
        20);
    plugin->after_build(*this, place);
}

void itemlike_menu_t::on_menu_built()
{
    plugin->on_menu_built(*this);
    if (!menu || !page_buttons)
        return;
    // The hooks are stored in the grid menu, so they hold a weak pointer: they neither keep this
    // node alive nor reach it once it is gone. The lock inside holds it during the turn, which
    // rebuilds the menu.
    std::weak_ptr<node_t> weak = weak_from_this();
    auto turner = [weak](std::int32_t step) {
        return [weak, step](inputter::state_t& state, menu2::CMenu2Item*&, any::CAny*&, bool&, bool&) {
            auto self = std::static_pointer_cast<itemlike_menu_t>(weak.lock());
            if (!self || !self->owned())
                return false;
            state.accept_input = 0;
            // Not clamped, so the buttons wrap from the last page to the first and back.
            return self->turn_page(step, false);
        };
    };
    menu->aux1_hook = turner(-1);
    menu->aux2_hook = turner(+1);
    using storage_t = widget::menu::aux_button_t::repeatable_traits_t::storage_t;
    menu->add_aux_button(1, 0x402, 0x403, 0x404, nullptr, any::CAny(std::int32_t(-1)), nullptr,
                         std::make_unique<widget::menu::menu_t::left_traits_t>(std::weak_ptr<storage_t>{}));
    menu->add_aux_button(2, 0x405, 0x406, 0x407, nullptr, any::CAny(std::int32_t(+1)), nullptr,
                         std::make_unique<widget::menu::menu_t::right_traits_t>(std::weak_ptr<storage_t>{}));
}

bool itemlike_menu_t::turn_page(std::int32_t step, bool clamp)
{
    if (!plugin->is_paged() || plugin->page_count() <= 1)
        return false;
    return plugin->turn_page(step, clamp);
}

// Input 3 turns back and 4 forward. A held key clamps, so it stops at the end page, while a fresh
// press there wraps round. The answer is -1 when the page changed and 0 otherwise.
std::int32_t itemlike_menu_t::on_input_id(std::int32_t input_id, bool repeat, bool)
{
    if (input_id != 3 && input_id != 4)
        return 0;
    return turn_page(input_id == 3 ? -1 : +1, repeat) ? -1 : 0;
}

bool itemlike_menu_t::on_shortcut(std::int32_t slot, inputter::state_t& state)
{
    // Registering takes precedence when a plugin offers both uses of the digits.
    const bool registers = plugin->digit_register();
    if (!registers && !plugin->digit_confirm())
        return false;
    // Holds this menu through the call, since the decision below may close it while its members
    // are still in use.
    const auto keep = weak_from_this().lock();
    state.accept_input = 0;
    if (registers) {
        const any::CAny* value = cursor_value();
        const row_value_t* body = value ? row_value(*value) : nullptr;
        const itemlike_data_t* data = body ? body->data.get() : nullptr;
        // A fixed row has no data, and a key whose first part is 0 names nothing to register. Both
        // are refused with the sound, yet the input still counts as handled.
        if (!data || data->key().first == 0 || !data->is_registrable()) {
            play_camp_sound(L"se003");
            return true;
        }
        const auto [id, sub] = data->key();
        const bool opened = open_register_shortcut_menu(*this, state, slot, shortcut_entry_t{id, sub}, attachments);
        play_camp_sound(opened ? L"se001" : L"se003");
        return true;
    }
    // The slot counts the fixed rows too: with a sort row and no header, slot 0 is the sort row. A
    // number past the end is swallowed without a sound.
    if (slot < 0 || slot >= std::int32_t(rows.size()))
        return true;
    set_cursor(slot);
    // A copy, because the decision can rebuild the rows and so destroy the one it was started
    // from.
    const menu_row_t row = rows[std::size_t(slot)];
    decide(row, row.value, state, false);
    return true;
}

void itemlike_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    if (!on_confirm)
        return;
    // handle_result can remove this menu from the tree, and cursor_style is written after it
    // returns. This reference keeps the object alive until then.
    const auto keep = weak_from_this().lock();
    settle_input();
    // Answers of 2 and above are those that on_leave may replace; lower ones pass unchanged. An
    // on_leave without an opinion lets the first answer stand.
    auto leave_over = [&](std::int32_t result) {
        if (result >= 2) {
            const std::int32_t leave = plugin->on_leave(state);
            if (leave != io_t::no_opinion)
                result = leave;
        }
        return result;
    };
    if (is_row_id(value)) {
        const std::int32_t id = row_id(value);
        if (id == back_row_id || id == empty_row_id) {
            play_camp_sound(L"se002");
            std::int32_t result = plugin->on_leave(state);
            // Leaving without an opinion closes the list, while another answer from the plugin is
            // taken as it is.
            handle_result(*this, result == io_t::no_opinion ? io_t::close : result, state);
            return;
        }
        if (id == sort_row_id) {
            auto* organizable = dynamic_cast<organizable_t*>(plugin.get());
            if (organizable && organizable->sortable_container()) {
                play_camp_sound(L"se001");
                organizable->sort();
                // The shown rows hold copies in the old order, so they must be rebuilt after the
                // sort.
                relayout();
                handle_result(*this, io_t::stay, state);
            } else {
                play_camp_sound(L"se003");
                handle_result(*this, io_t::refused, state);
            }
            return;
        }
        // A bare id carries no enabled flag, so it is passed as enabled. Text rows below hand over
        // the flag from their body.
        handle_result(*this, leave_over(plugin->confirm_text_row(id, true, state, *this)), state);
        return;
    }
    const row_value_t* body = row_value(value);
    if (!body)
        return;
    if (!body->data) {
        handle_result(*this, leave_over(plugin->confirm_text_row(body->text_id, body->enabled, state, *this)), state);
        return;
    }
    // A disabled data row reaches neither on_confirm nor handle_result, so on_leave is not asked
    // and the list stays open.
    if (!body->enabled) {
        cursor_style = 18;
        play_camp_sound(L"se003");
        return;
    }
    // The row data may go with a rebuild: hold it through the call.
    const std::shared_ptr<const itemlike_data_t> data = body->data;
    std::int32_t result = on_confirm(*this, *data, state, from_mouse);
    if (result == io_t::rebuild)
        cursor_style = plugin->alt_cursor_style() ? 19 : 18;
    if (!handle_result(*this, leave_over(result), state))
        cursor_style = 18;
}

void itemlike_menu_t::cancel(inputter::state_t& state, bool)
{
    const auto keep = weak_from_this().lock();
    play_camp_sound(L"se002");
    state.accept_input = 0;
    // The same leaving path as the back row, but open to a menu without on_confirm, where decide
    // does nothing.
    const std::int32_t result = plugin->on_leave(state);
    handle_result(*this, result == io_t::no_opinion ? io_t::close : result, state);
}

void itemlike_menu_t::on_hover(const any::CAny* value, attachments_t& out)
{
    if (!value)
        return;
    const row_value_t* body = row_value(*value);
    // Data rows explain themselves, even when the plugin has no use for the balloon; the tests
    // below concern text and fixed rows.
    if (body && body->data) {
        body->data->balloon_text(out);
        return;
    }
    if (!plugin->uses_balloon() || !system->balloon_viewer)
        return;
    const std::int32_t id = body ? body->text_id : row_id(*value);
    if (id != 0)
        out.push_back(system->balloon_viewer->show_battle_text_help(id));
}

void itemlike_menu_t::on_switch_player(std::int32_t value)
{
    // The plugin may claim the switch and have this list rebuilt in place; otherwise the common
    // menu behaviour applies.
    if (plugin->rebuild_on_switch(*this))
        relayout();
    else
        menu_node_t::on_switch_player(value);
}

std::shared_ptr<itemlike_menu_t> open_submenu(node_t& node, inputter::state_t& state,
                                              std::unique_ptr<itemlike_plugin_t> plugin,
                                              itemlike_menu_t::confirm_t confirm)
{
    std::shared_ptr<itemlike_menu_t> made;
    // The plugin and the confirm function are given up here, whether or not a node comes of it. A
    // null plugin skips this and shares the failure path below, which leaves the input unconsumed.
    if (plugin)
        made = make_node<itemlike_menu_t>(*node.system, &node, std::move(plugin), std::move(confirm));
    if (!made) {
        play_camp_sound(L"se003");
        return {};
    }
    play_camp_sound(L"se001");
    state.accept_input = 0;
    return made;
}

} // namespace tovel::camp
