// The shortcuts menu and its rows.
#include "camp/menus/shortcuts_menu.h"

#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/skill_menus.h"
#include "camp/menus/skill_target.h"
#include "camp/menus/tool_target.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_names.h"
#include "foundation/strings/checked_format.h"
#include "camp/core/openers.h"
#include "camp/menus/storage_menus.h"
#include "ui/widget/image_tables.h"

namespace tovel::camp {

namespace {

// Id kinds (the id's top byte).
constexpr std::int32_t kind_player_skill = 0x10;
constexpr std::int32_t kind_player_skill_2 = 0x14;
constexpr std::int32_t kind_valet_skill = 0x12;
// The skill records whose targets the floor actions show (put down, throw, throw far).
constexpr std::int32_t floor_action_skills[3] = {0x10000020, 0x10000029, 0x1000002A};

std::int32_t kind_of(std::int32_t id) { return std::int32_t(std::uint32_t(id) >> 24); }

std::wstring numbered(std::int32_t number, const std::wstring& text)
{
    return FormatTranslation(L"%d {00}%s", L"%d {00}%s", {number, text});
}

bool identified(const data::item_t& e)
{
    const std::uint32_t state = e.flags & data::item_appraisal_mask;
    return state == 0x10 || state == 0x18 || (state == 0 && e.info && e.info->identified_by_default());
}

io_t* io_of(const system_t* system) { return system ? system->io_raw : nullptr; }

} // namespace

// ---- rows ----

std::wstring shortcuts_menu_t::empty_data_t::name() const { return numbered(number, camp_text(shortcut_text_empty)); }

std::wstring shortcuts_menu_t::devoid_data_t::name() const
{
    std::wstring text = numbered(number, camp_text(entry.id, 0, 1));
    if (entry.is_equipment() && entry.level != 0)
        text += FormatTranslation(L" %+d", L" %+d", {entry.level});
    return text;
}

void shortcuts_menu_t::devoid_data_t::balloon_text(attachments_t& attachments) const
{
    if (system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_item_help(entry));
}

std::wstring shortcuts_menu_t::have_data_t::name() const
{
    std::int32_t icon = 0;
    if (entry.is_equipment() && entry.owner != 0)
        if (const widget::imageinf_t* image = widget::find_image((entry.owner & 0xFFFFF) | 0x21100000))
            icon = image->icon;
    return FormatTranslation(L"%d {%02x}%s", L"%d {%02x}%s",
                             {number, unsigned(icon) & 0xFFu,
                              std::wstring(data::compose_text(entry, 0, 3, 8, 3, 8, true, true, false).view())});
}

std::wstring shortcuts_menu_t::have_data_t::right_text() const
{
    if (entry.is_equipment())
        return {};
    std::int64_t count = 0;
    for (const data::item_t& e : data::bag().get().entries)
        if (e.id == entry.id && identified(e))
            count += e.is_equipment() ? 1 : e.count;
    const std::int32_t stack = entry.info ? entry.info->item.stack_limit : 0;
    if (count > 1 || stack > 1)
        return FormatTranslation(L"x%d     ", L"x%d     ", {static_cast<long long>(count)});
    return {};
}

std::int32_t shortcuts_menu_t::have_data_t::action() const
{
    if (computed != 0)
        return computed;
    io_t* io = io_of(system);
    if (!io)
        return computed = 1;
    const auto view = io->get_floor_view();
    const std::int32_t index = place.index;
    if (entry.is_equipment()) {
        if (entry.owner == active_player_id()) {
            if (io->can_unequip(index, false))
                return computed = 7;
        } else if (io->can_equip(index, false)) {
            return computed = 6;
        }
    }
    const std::int32_t usable = io->is_usable_item_now(index);
    if (usable < 0)
        return computed = 1;
    if (usable > 0 && entry.info) {
        const std::int32_t kind = entry.info->kind;
        if (kind == 6 || kind == 10 || kind == 11) {
            switch (entry.info->item.use_code) {
            case 1: return computed = 2;
            case 2: return computed = 3;
            case 3: return computed = 4;
            case 6: return computed = 11;
            default: break;
            }
        }
        if (!entry.info->no_shortcut_use())
            return computed = 5;
    }
    if (!io->can_drop(index, false))
        return computed = 1;
    if (io->can_throw(index, 0))
        return computed = 8;
    if (io->can_throw_at(index, 2))
        return computed = 10;
    if (!io->can_throw(index, 1) && io->can_throw(index, 2))
        return computed = 10;
    return computed = 9;
}

void shortcuts_menu_t::have_data_t::balloon_text(attachments_t& attachments) const
{
    io_t* io = io_of(system);
    if (!io)
        return;
    switch (action()) {
    case 2:
    case 3:
    case 4:
    case 11: {
        const auto room = io->get_room_of_player();
        if (room.first)
            attachments.push_back(std::const_pointer_cast<void>(room.first));
        break;
    }
    case 5:
        if (const info::skillinf_t* skill = find_skill(entry.id))
            push_caption(*system, attachments, io->get_targets(skill));
        break;
    case 8:
    case 9:
    case 10:
        if (const info::skillinf_t* skill = find_skill(floor_action_skills[action() - 8])) {
            const info::skillinf_t* own = !entry.is_equipment() && identified(entry) ? find_skill(entry.id) : nullptr;
            push_caption(*system, attachments, io->get_targets_of(skill, own));
        }
        break;
    default: break;
    }
}

std::int32_t shortcuts_menu_t::have_data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    io_t* io = io_of(system);
    const std::int32_t index = place.index;
    std::int32_t r = io_t::refused;
    switch (action()) {
    case 2:
    case 4:
    case 11: {
        const std::int32_t use_kind = action() == 2 ? 1 : action() == 4 ? 3 : 6;
        if (open_tool_menu(menu, state, use_kind, tool_ref_t{entry.id, index, nullptr}, false))
            return io_t::stay;
        return io_t::refused;
    }
    case 5: r = io ? io->use_in_camp(index, 0, 0, 0) : io_t::refused; break;
    case 6: r = io ? io->equip(index, 0) : io_t::refused; break;
    case 7: r = io ? io->unequip(index) : io_t::refused; break;
    case 8:
    case 9:
    case 10: r = io ? io->use_item_on(index, state, action() - 8) : io_t::refused; break;
    default:
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    if (r == io_t::refused) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    state.accept_input = 0;
    play_camp_sound(L"se001");
    return io_t::close_all;
}

shortcuts_menu_t::skill_data_t::skill_data_t(std::unique_ptr<itemlike_data_t> wrapped, std::int32_t number, bool usable,
                                             const info::skillinf_t* record, std::int32_t skill_id, cost_t cost)
    : wrapped(std::move(wrapped)), number(number), usable(usable), record(record), skill_id(skill_id), cost(cost)
{
}

shortcuts_menu_t::skill_data_t::skill_data_t(const skill_data_t& other)
    : itemlike_data_t(other), common_data_t(other), wrapped(other.wrapped->clone()), number(other.number),
      usable(other.usable), record(other.record), skill_id(other.skill_id), cost(other.cost)
{
}

std::wstring shortcuts_menu_t::skill_data_t::name() const { return numbered(number, camp_text(skill_id, 0, 1)); }

std::wstring shortcuts_menu_t::skill_data_t::right_text() const
{
    if (!record)
        return {};
    switch (cost) {
    case cost_t::player: return skill_cost_text(L" ", *record, data::skills_shown_free());
    case cost_t::companion: return valet_skill_cost_text(L" ", *record);
    default: return {};
    }
}

// ---- the slots' rows ----

namespace {

const data::skill_list_element_t* find_element(const std::vector<data::skill_list_element_t>& list, std::int32_t id)
{
    for (const auto& element : list)
        if (element.entry && element.entry->skill_id == id)
            return &element;
    return nullptr;
}

std::unique_ptr<itemlike_data_t> skill_row(system_t& system, const shortcut_entry_t& slot, std::int32_t number,
                                           const std::vector<data::skill_list_element_t>& mastered)
{
    using cost_t = shortcuts_menu_t::skill_data_t::cost_t;
    std::int32_t id = slot.id;
    if (id == generic_skill_key) {
        bool usable = false;
        for (const auto& element : mastered) {
            const info::skillinf_t* skill = element.entry ? find_skill(element.entry->skill_id) : nullptr;
            if (uses_generic_key(skill)) {
                id = skill->id;
                usable = true;
                break;
            }
        }
        const info::skillinf_t* record = find_skill(id);
        return std::make_unique<shortcuts_menu_t::skill_data_t>(std::make_unique<skill_menu_t::data_t>(system, id), number,
                                                                usable, record, id, cost_t::player);
    }
    const info::skillinf_t* record = find_skill(id);
    if (is_reposition_skill(record))
        return std::make_unique<shortcuts_menu_t::skill_data_t>(std::make_unique<repos_menu_t::data_t>(system, id), number,
                                                                !data::active_valets().get().empty(), record, id,
                                                                cost_t::none);
    const bool usable = find_element(mastered, id) != nullptr;
    if (slot.sub != 0 && data::valets().get().count(slot.sub))
        return std::make_unique<shortcuts_menu_t::skill_data_t>(
            std::make_unique<summon2_menu_t::data_t>(system, slot.sub, usable ? record : nullptr), number, usable, record,
            id, cost_t::player);
    return std::make_unique<shortcuts_menu_t::skill_data_t>(std::make_unique<skill_menu_t::data_t>(system, id), number,
                                                            usable, record, id, cost_t::player);
}

} // namespace

void add_shortcut_rows(system_t& system, menu_node_t::rows_t& rows)
{
    if (data::signed_values().empty() || active_player_id() != shortcut_owner) {
        for (std::int32_t slot = 0; slot < shortcut_slots; ++slot)
            add_data_row(rows, std::make_unique<shortcuts_menu_t::empty_data_t>(system, slot_number(slot)));
        return;
    }
    io_t* io = io_of(&system);
    const std::vector<data::skill_list_element_t> mastered =
        io ? io->get_master_ranges() : std::vector<data::skill_list_element_t>{};
    const std::vector<data::skill_list_element_t> lent =
        io ? io->get_valet_skills() : std::vector<data::skill_list_element_t>{};
    const auto& bag = data::bag().get().entries;
    for (std::int32_t slot = 0; slot < shortcut_slots; ++slot) {
        const shortcut_entry_t entry = shortcut_at(slot);
        const std::int32_t n = slot_number(slot);
        const std::int32_t kind = kind_of(entry.id);
        if (entry.id == 0) {
            add_data_row(rows, std::make_unique<shortcuts_menu_t::empty_data_t>(system, n));
            continue;
        }
        if (kind == kind_player_skill || kind == kind_player_skill_2) {
            add_data_row(rows, skill_row(system, entry, n, mastered));
            continue;
        }
        if (kind == kind_valet_skill) {
            const data::skill_list_element_t* element = find_element(lent, entry.id);
            const bool own_usable = !element || element->enabled;
            add_data_row(rows, std::make_unique<shortcuts_menu_t::skill_data_t>(
                                   std::make_unique<devil_menu_t::data_t>(system, entry.id, own_usable), n,
                                   element != nullptr, find_skill(entry.id), entry.id,
                                   shortcuts_menu_t::skill_data_t::cost_t::companion));
            continue;
        }
        // Items: the bag's entry with this key, else the record's.
        std::int32_t found = -1;
        for (std::size_t i = 0; i < bag.size(); ++i)
            if (bag[i].id == entry.id && (!bag[i].is_equipment() || bag[i].level == entry.sub)) {
                found = std::int32_t(i);
                break;
            }
        if (found >= 0) {
            add_data_row(rows, std::make_unique<shortcuts_menu_t::have_data_t>(system, bag[std::size_t(found)], found, n));
            continue;
        }
        const info::unitinf_t* record = tables::btUnit.find(entry.id);
        if (record && record->id == entry.id) {
            data::item_t made(record, 2);
            if (made.is_equipment())
                made.level = entry.sub;
            add_data_row(rows, std::make_unique<shortcuts_menu_t::devoid_data_t>(system, made, n));
        } else {
            add_data_row(rows, std::make_unique<shortcuts_menu_t::empty_data_t>(system, n));
        }
    }
}

// ---- the plugin ----

shortcuts_menu_t::plugin_t::plugin_t(system_t& system, std::int32_t initial_row) : initial_row(initial_row)
{
    this->system = &system;
}

void shortcuts_menu_t::plugin_t::adjust_position(float& x, float& y)
{
    x = 160.0f;
    y = 140.0f;
}

std::wstring shortcuts_menu_t::plugin_t::caption() { return fixed_caption(shortcuts_text_menu); }

std::wstring shortcuts_menu_t::plugin_t::second_caption() { return fixed_caption(shortcuts_text_cost); }

void shortcuts_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows) { add_shortcut_rows(*system, rows); }

std::int32_t shortcuts_menu_t::plugin_t::initial_cursor() { return take_initial_row(initial_row); }

std::shared_ptr<itemlike_menu_t> open_shortcuts_menu(node_t& node, inputter::state_t& state)
{
    return open_submenu(node, state, std::make_unique<shortcuts_menu_t::plugin_t>(*node.system, 0), confirm_row);
}

std::shared_ptr<node_t> make_shortcuts_menu(system_t& system, std::int32_t slot)
{
    return make_node<itemlike_menu_t>(system, nullptr,
                                      std::unique_ptr<itemlike_plugin_t>(
                                          std::make_unique<shortcuts_menu_t::plugin_t>(system, slot)),
                                      itemlike_menu_t::confirm_t(confirm_row));
}

} // namespace tovel::camp
