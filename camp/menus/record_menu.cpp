// The record menu, its two lists and their rows.
#include "camp/menus/record_menu.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <map>
#include <set>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "data/btConfig.h"
#include "data/info_records.h"
#include "data/info_rules.h"
#include "data/level.h"
#include "data/valets.h"

namespace tovel::camp {

namespace {

// Shows a two-entry menu whose lists set out races and valets with three numbers each.
// open_record_menu makes the top menu, and its decide opens a list through plugin_t, which
// collects the rows once with record_rows and hands out clones of them. Active rows read their
// numbers from the current valets, while inactive rows carry a copy of an inheritance record.
// Either kind of row formats its right-hand text while it is constructed, so that text stays as it
// was until a clone is made.
constexpr std::int32_t column_width = 8;
// Race-table tags: the race of a unit, and the bits of the tags that name a known race.
constexpr std::uint32_t race_tag = 0x00040020u;
// Tested as a mask, unlike race_tag, which must match the whole tag. A tag of 0x20 shares a bit
// with 0x7B and passes; a tag of 0x04 does not.
constexpr std::uint32_t known_race_bits = 0x7Bu;

// The bytes a text takes in UTF-8 (the columns are counted in bytes).
std::size_t utf8_length(const std::wstring& text)
{
    // Counts one to three bytes per unit: U+0041 takes 1, U+00E9 takes 2, U+3042 takes 3. A high
    // surrogate counts 4 together with the unit after it, which is skipped; as the last unit it
    // has no partner and counts 3.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = std::uint32_t(text[i]);
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            n += 4, ++i;
        else
            n += 3;
    }
    return n;
}

// The text right-aligned in `width` bytes.
std::wstring right_aligned(const std::wstring& text, std::size_t width)
{
    const std::size_t n = utf8_length(text);
    // The test comes before the subtraction because the sizes are unsigned and would wrap. "42" in
    // 8 bytes gets six spaces; a text longer than the width is kept whole and pushes later columns
    // to the right.
    return std::wstring(n < width ? width - n : 0, L' ') + text;
}

std::wstring number_columns(const std::array<std::int32_t, 3>& numbers)
{
    // Three columns of 8 give 24 bytes as long as each number has at most 8 characters.
    // make_right_text uses the same 24, so a change of column_width must be made there too.
    std::wstring out;
    for (const std::int32_t v : numbers)
        out += right_aligned(std::to_wstring(v), column_width);
    return out;
}

// The sort key of list 77: the name's Japanese reading in Japanese, else the name.
std::wstring sort_key(std::int32_t id, std::uint32_t table)
{
    return camp_text(id, is_japanese_language() ? 2 : 0, table);
}

std::int32_t opened_row_colour_mark(menu_node_t& menu)
{
    // The cursor can be negative or past the rows, so it is checked before a row is coloured; the
    // cursor is returned either way.
    if (menu.cursor >= 0 && std::size_t(menu.cursor) < menu.rows.size())
        menu.rows[std::size_t(menu.cursor)].colour = 0xFF40FF80u;
    return menu.cursor;
}

} // namespace

std::int32_t recorded_level(std::int32_t experience)
{
    // The level rules work on a record, so a temporary one is filled and only its level is kept.
    // No valet is touched.
    data::level_record_t scratch;
    data::set_level_from_exp(scratch, experience, data::level_cap(0));
    return scratch.level;
}

// ---- rows ----

std::uint32_t record_menu_t::data_t::color(bool) const
{
    // The enabled argument is ignored and kind alone decides. Kind 2 comes only from the valets of
    // the record list; the race list uses 0 and 1.
    switch (kind) {
    case 0: return 0xFF808080u;
    case 2: return 0xFFFFFF00u;
    default: return 0xFFFFFFFFu;
    }
}

void record_menu_t::data_t::describe(attachments_t& attachments, std::int32_t) const
{
    if (!system->balloon_viewer)
        return;
    // An unknown race shows its name only. Inactive rows of kind 1 end at the name as well,
    // through their own preview_attachments, so only a known active row asks for a valet
    // description.
    if (kind == 0)
        name_balloon(attachments);
    else
        preview_attachments(attachments);
}

std::int32_t record_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t&) const
{
    play_camp_sound(L"se001");
    // A row has no action of its own: confirming it just answers close to the list.
    return io_t::close;
}

void record_menu_t::data_t::make_right_text()
{
    if (kind != 0) {
        right = number_columns(numbers());
        return;
    }
    const std::wstring text = camp_text(record_text_unknown);
    const std::int32_t n = std::int32_t(utf8_length(text));
    // Centres the text in 24 bytes, then moves it 3 to the right. For 9 bytes, left is 7 + 3 = 10
    // and rest is 24 - 9 - 10 = 5. The clamps to 0 matter for long texts, since a negative count
    // cast to size_t would ask for a huge string.
    const std::int32_t left = std::max(0, (24 - n) / 2 + 3);
    const std::int32_t rest = std::max(0, 24 - n - left);
    right = std::wstring(std::size_t(left), L' ') + text + std::wstring(std::size_t(rest), L' ');
}

void record_menu_t::data_t::name_balloon(attachments_t& attachments) const
{
    if (system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_text(name(), L"", 0, 0));
}

record_menu_t::active_data_t::active_data_t(system_t& system, std::int32_t id, std::int32_t kind, std::int32_t race)
    : data_t(system, id, kind, race)
{
    // Called here and not in data_t's constructor because it uses the virtual numbers(), which is
    // pure in data_t and cannot be dispatched to this class until the base is built.
    make_right_text();
}

// In active rows the race field holds a unit id, as record_rows passes it, so the name comes from
// text table 1. Inactive rows hold a race number there and use table 9; the two must not be mixed.
std::wstring record_menu_t::active_data_t::name() const { return camp_text(race, 0, 1); }

std::unique_ptr<itemlike_data_t> record_menu_t::active_data_t::clone() const
{
    // Building a new row reads the valet's numbers again, but kind is copied and not worked out
    // anew.
    return std::make_unique<active_data_t>(*system, id, kind, race);
}

std::array<std::int32_t, 3> record_menu_t::active_data_t::numbers() const
{
    const data::valet_record_t* valet = data::get_valet(race);
    // A unit without a valet record gives zeros. Unknown rows do not get here while being built,
    // as make_right_text skips numbers() for kind 0.
    if (!valet)
        return {0, 0, 0};
    return {data::valet_level_from_exp(*valet), data::valet_youriki(race), data::valet_youkon(race, 4)};
}

void record_menu_t::active_data_t::preview_attachments(attachments_t& attachments) const
{
    if (auto part = valet_description(*system, race, 0))
        attachments.push_back(std::move(part));
}

record_menu_t::inactive_data_t::inactive_data_t(system_t& system, std::int32_t id, std::int32_t kind, std::int32_t race,
                                                const data::inheritance_t& record, bool valid)
    : data_t(system, id, kind, race), record(record), valid(valid)
{
    // Must run after record and valid are initialised, because numbers() reads both.
    make_right_text();
}

std::wstring record_menu_t::inactive_data_t::name() const { return camp_text(race, 0, 9); }

std::unique_ptr<itemlike_data_t> record_menu_t::inactive_data_t::clone() const
{
    return std::make_unique<inactive_data_t>(*system, id, kind, race, record, valid);
}

std::array<std::int32_t, 3> record_menu_t::inactive_data_t::numbers() const
{
    // In the lists made here, invalid records go with kind 0, whose right text is the unknown
    // text, so these placeholder numbers are seen only by a direct caller of numbers().
    if (!valid)
        return {1, 0, 0};
    // The record stores experience, so the level is worked out from it. Youkon entry 0 is left out
    // of the total: entries 5, 1, 2, 3 give 6.
    return {recorded_level(record.best_exp), record.youriki, record.youkon[1] + record.youkon[2] + record.youkon[3]};
}

// ---- the lists ----

std::vector<std::unique_ptr<record_menu_t::data_t>> record_rows(system_t& system, bool with_records)
{
    std::vector<std::unique_ptr<record_menu_t::data_t>> out;
    const auto& valets = data::valets().get();
    if (!with_records) {
        for (const info::racenoinf_t* r = tables::btRaceNo.begin(); r != tables::btRaceNo.end(); ++r) {
            if (r->tag != race_tag)
                continue;
            // Looks the unit id up in the valet list: a match makes the row known, otherwise it
            // stays in the list as unknown. This list keeps the table's order.
            const std::int32_t kind = valets.count(r->unit_id) ? 1 : 0;
            out.push_back(std::make_unique<record_menu_t::active_data_t>(system, r->unit_id, kind, r->unit_id));
        }
        return out;
    }
    // Keyed by name: a name already listed drops the later row.
    std::map<std::wstring, std::unique_ptr<record_menu_t::data_t>> by_name;
    // Shared by the three passes below, so their order is a priority: a race held by a valet hides
    // its inheritance record, and either hides the plain table row. With a valet of race 12, both
    // later entries for 12 are skipped.
    std::set<std::int32_t> races;
    auto add = [&by_name](std::wstring key, std::unique_ptr<record_menu_t::data_t> row) {
        by_name.try_emplace(std::move(key), std::move(row));
    };
    for (const auto& [id, valet] : valets) {
        const std::int32_t race = data::race_number(id).value;
        // A valet whose race number is 0 is still listed and leaves no mark in the set; the two
        // later passes skip race 0 altogether.
        if (race != 0 && !races.insert(race).second)
            continue;
        add(sort_key(id, 1), std::make_unique<record_menu_t::active_data_t>(system, id, 2, id));
    }
    for (const auto& [race, record] : data::inheritance_map().get()) {
        if (race == 0 || !races.insert(race).second)
            continue;
        add(sort_key(race, 9), std::make_unique<record_menu_t::inactive_data_t>(system, race, 1, race, record, true));
    }
    for (const info::racenoinf_t* r = tables::btRaceNo.begin(); r != tables::btRaceNo.end(); ++r) {
        // The insert comes last on purpose: a table row rejected by its tag or value must not mark
        // its race as listed.
        if ((r->tag & known_race_bits) == 0 || r->value == 0 || !races.insert(r->value).second)
            continue;
        add(sort_key(r->value, 9),
            std::make_unique<record_menu_t::inactive_data_t>(system, r->value, 0, r->value, data::inheritance_t{}, false));
    }
    // The map iterates in key order, which gives the sorting. Keys compare by character value, not
    // by language rules.
    for (auto& [key, row] : by_name)
        out.push_back(std::move(row));
    return out;
}

record_menu_t::plugin_t::plugin_t(system_t& system, bool with_records) : with_records(with_records)
{
    this->system = &system;
    caption_text = camp_text(with_records ? record_text_records : record_text_races);
    // The three headings use the same width and alignment as number_columns, so they stand over
    // their numbers.
    header = right_aligned(camp_text(record_text_level, 3), column_width) +
             right_aligned(camp_text(record_text_youriki), column_width) +
             right_aligned(camp_text(record_text_youkon), column_width);
    records = record_rows(system, with_records);
}

void record_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows)
{
    // Clones go to the menu and the originals stay in records, so the rows can be added again when
    // the list is rebuilt.
    for (const auto& row : records)
        add_data_row(rows, row->clone());
}

// ---- the top menu ----

record_menu_t::record_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                             const std::vector<std::weak_ptr<node_t>>& path)
    : menu_node_t(self, system, path)
{
    if (system.balloon_viewer)
        balloon_show = system.balloon_viewer->show();
    anchor = anchor_position(parent(*this).get());
    refresh();
}

record_menu_t::~record_menu_t() { balloon_show.reset(); }

void record_menu_t::refresh()
{
    // INT_MIN as x means the parent has no position; both coordinates then become NaN together.
    const bool placed = anchor.first != float(INT_MIN);
    layout.x = placed ? anchor.first : std::numeric_limits<float>::quiet_NaN();
    layout.y = placed ? anchor.second : std::numeric_limits<float>::quiet_NaN();
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({camp_text(record_text_menu), 0xFF00FFFFu});
            // The casts give the braced list a single element type, which a range-for over it
            // needs.
            for (const std::int32_t id : {std::int32_t(record_text_races), std::int32_t(record_text_records), back_row_id}) {
                menu_row_t line;
                line.label = camp_text(id);
                line.value = any::CAny(std::int32_t(id));
                out.push_back(std::move(line));
            }
        },
        20);
}

void record_menu_t::on_hover(const any::CAny* value, attachments_t& attachments)
{
    const std::int32_t v = value ? row_id(*value) : 0;
    if (v != 0 && system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_battle_text_help(v));
}

void record_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    // Holds a reference so that closing through handle_result cannot destroy the menu while this
    // function is still running.
    const auto keep = weak_from_this().lock();
    settle_input();
    const std::int32_t v = row_id(value);
    switch (v) {
    case back_row_id:
        play_camp_sound(L"se002");
        handle_result(*this, io_t::close, state);
        return;
    case record_text_races:
    case record_text_records: {
        opened_row_colour_mark(*this);
        // The entry chosen becomes the with_records flag: 77 opens the record list and 76 the race
        // list. The callback leaves the answer to the row's own confirm.
        open_submenu(*this, state, std::make_unique<plugin_t>(*system, v == record_text_records),
                     [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
                         return data.confirm(menu, input);
                     });
        return;
    }
    default: play_camp_sound(L"se003"); return;
    }
}

bool open_record_menu(node_t& node, inputter::state_t& state)
{
    auto made = make_node<record_menu_t>(*node.system, &node);
    // When toolkit menus are in use, a node without a menu counts as a failure and is removed
    // again, so no unseen node stays in the tree.
    if (!made || (toolkit_menus() && !made->menu)) {
        if (made)
            remove_node(*made);
        return false;
    }
    // Input is blocked only after success; on failure the state is left as it was for the caller.
    state.accept_input = 0;
    return true;
}

} // namespace tovel::camp
