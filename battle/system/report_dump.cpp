// The battle dump of the console word "log" and the orders in which it lists units and floor
// objects.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/floor/floor.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers.h"
#include "battle/system/console_view.h"
#include "battle/system/report.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/valet.h"
#include "data/btText.h"
#include "data/drops.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/valets.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

constexpr const wchar_t* separator = L"-------------------------";

// The flag decides whether the composed name ignores identification: the bag listing passes false,
// while enemy items and the sort pass true. The returned std::wstring holds its own copy of the
// characters, made before the composed temporary goes away.
std::wstring item_text(const data::item_t& item, bool ignore_identification)
{
    return data::compose_text(item, 0, 5, 10, 3, 8, false, false, ignore_identification).c_str();
}

// An id without a battle text gives an empty name, so the condition list keeps its comma but shows
// nothing for that entry.
std::wstring condition_name(int32_t id)
{
    const data::battle_text_entry_t* text = data::get_battle_text(1, uint32_t(id));
    return text ? std::wstring(data::battle_text_wide(text).c_str()) : std::wstring();
}

// Both tests must hold: a valet_unit_t whose 0x02 bit is clear counts as no companion here, and a
// flagged unit of another class gives null too.
const unit::valet_unit_t* as_companion(const unit::unit_t& u)
{
    if (!(first_flag_byte(u) & 0x02))
        return nullptr;
    return dynamic_cast<const unit::valet_unit_t*>(&u);
}

struct report_key_t {
    int64_t number;
    bool devil;
};

// The key sorts by group: -1 puts the player ahead of companions numbered from 0, and INT32_MAX
// ties the remaining units so that the row id decides among them.
report_key_t report_unit_key(system_t& battle, const unit::unit_t& u)
{
    if (u.is_player())
        return {-1, false};
    if (as_companion(u)) {
        const auto [number, devil] = battle.order_key_of(u);
        return {int64_t(int32_t(number)), devil};
    }
    return {INT32_MAX, false};
}

void write_unit_line(report_stream_t& s, system_t& battle, unit::unit_t& u)
{
    std::wostringstream& out = s.text();
    out << u.display_name();
    out << L" Pos:(" << u.x << L"," << u.z << L")," << data::direction_name(u.dir).c_str();
    out << L" Lv:" << u.level() << L" HP:" << u.effective_hp() << L"/" << u.max_hp();
    // Base stats are read first because passive_stat_bonus takes them as input. They are not
    // printed: a letter is followed by the equipment value and then the passive bonus, so 3 and -1
    // at index 0 come out as " L:+3-1".
    unit::stats_t base{}, extra{}, bonus{};
    u.base_stats(base);
    u.equipment_stats_now(extra);
    u.passive_stat_bonus(bonus, base);
    static const wchar_t letters[4] = {L'L', L'A', L'D', L'M'};
    for (int i = 0; i < 4; ++i)
        write_stat_pair(out, letters[i], extra[i], bonus[i]);

    if (u.is_player()) {
        const int32_t mp_max = unit::party_mp_max();
        // std::clamp is undefined when its upper bound lies below its lower one, so a negative
        // maximum is raised to 0 for the clamp. The maximum printed after the slash stays as read.
        out << L" MP:" << std::clamp(unit::party_mp_raw(), 0, std::max(mp_max, 0)) << L"/" << mp_max;
        out << L" TP:" << std::clamp(unit::party_satiety_raw(), 0, std::max(unit::party_satiety_max(), 0));
        out << L" DP:" << unit::clamp_to_party_gauge(unit::party_gauge_raw()) << L"/" << unit::party_gauge_max();
    } else if (as_companion(u)) {
        const auto [number, devil] = battle.order_key_of(u);
        out << L" order:" << number;
        if (devil)
            out << L".devil";
    } else if (const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&u)) {
        const unit::enemy_state_t& state = enemy->state_record();
        if (!state.items.empty()) {
            out << L" item:";
            for (size_t i = 0; i < state.items.size(); ++i)
                out << (i ? L"," : L"") << item_text(state.items[i], true);
        }
    }

    const std::vector<int32_t> ids = logic::condition_ids(u);
    if (!ids.empty()) {
        out << L" condition:";
        for (size_t i = 0; i < ids.size(); ++i)
            out << (i ? L"," : L"") << condition_name(ids[i]);
    }

    const std::deque<int32_t>& trail = logic::get_controller(u).trail;
    // The width must be above 0 because cell numbers are divided by it. The trail is walked from
    // its back to its front; with width 40, cell 85 is written as (5,2), since 85 % 40 is 5 and 85
    // / 40 is 2.
    if (!trail.empty() && stratum::floor_grid_width > 0) {
        const int64_t w = stratum::floor_grid_width;
        out << L" history:";
        bool first = true;
        for (auto it = trail.rbegin(); it != trail.rend(); ++it, first = false)
            out << (first ? L"" : L",") << L"(" << int32_t(*it % w) << L"," << int32_t(*it / w) << L")";
    }

    if (u.is_player()) {
        out << L" Money:" << data::signed_value_at(data::money);
    } else if (const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&u)) {
        const unit::enemy_state_t& state = enemy->state_record();
        if (state.stock_set && state.stock > 0)
            out << L" Money:" << state.stock;
    }

    const uint8_t first = first_flag_byte(u), second = second_flag_byte(u);
    // Bit 0x08 of the second byte is tested only inside this branch, so on its own it writes
    // nothing. First byte 0x04 with second byte 0x08 gives " mutant(f)(i)"; second byte 0x04 alone
    // gives plain " mutant".
    if ((second & 0x04) || (first & 0x0C)) {
        out << L" mutant";
        if (first & 0x0C)
            out << L"(f)";
        if (second & 0x08)
            out << L"(i)";
    }
    if (second & 0x02)
        out << L" boss";
    if (const unit::valet_unit_t* companion = as_companion(u)) {
        const int32_t id = companion->valet_id;
        // Being in the active list is not enough: a companion there whose condition is below 1.0
        // falls through to the next test and is listed as inactive if is_valet accepts its id. Id
        // 0 ends as ungained.
        if (id != 0 && data::active_valets().get().count(id) && data::valet_condition(id) >= 1.0)
            out << L" active";
        else if (id != 0 && data::is_valet(id))
            out << L" inactive";
        else
            out << L" ungained";
    }
    s.line_end();
}

void write_object_line(report_stream_t& s, const unit::object_t& object)
{
    std::wostringstream& out = s.text();
    out << object.display_name();
    if (const unit::cell_pos_t* at = object.position_ref())
        out << L" Pos:(" << at->x << L"," << at->z << L")";
    if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object)) {
        if (trap->no != 0) {
            // The named codes sit just above INT32_MIN. Another nonzero number is printed as
            // unsigned hex, so INT32_MIN + 4 reads 80000004. std::dec must follow, because the
            // base sticks to the stream and later numbers would come out in hex.
            switch (trap->no) {
            case INT32_MIN + 1: out << L" next"; break;
            case INT32_MIN + 2: out << L" skip"; break;
            case INT32_MIN + 3: out << L" exit"; break;
            case INT32_MIN + 5: out << L" exit2"; break;
            case INT32_MIN + 7: out << L" retreat"; break;
            case INT32_MIN + 8: out << L" rescue"; break;
            default: out << L" no:" << std::hex << uint32_t(trap->no) << std::dec; break;
            }
        }
        // INT32_MAX stands for no remaining count and is left out.
        if (trap->rem < INT32_MAX)
            out << L" remain:" << trap->rem;
        if (trap->ext)
            out << L" hide";
    }
    s.line_end();
}

void write_drop_table(report_stream_t& s, const wchar_t* label, const std::vector<int32_t>& fixed,
                      const data::drop_candidates_t& weighted)
{
    std::wostringstream& out = s.text();
    out << label;
    for (const int32_t id : fixed)
        out << L' ' << data::drop_id_text(id).c_str();
    // Fixed entries stay on the label's line without wrapping. That line must end before the mark
    // is taken, or its characters would count towards the length of the first wrapped line.
    s.line_end();
    s.mark_line_start();
    for (const data::weighted_id_t& entry : weighted.entries)
        if (entry.weight > 0.0)
            s.write_wrapped_name(data::drop_id_text(entry.id).c_str());
    s.line_end();
}

} // namespace

bool report_unit_less(system_t& battle, const unit::unit_t& a, const unit::unit_t& b)
{
    const report_key_t ka = report_unit_key(battle, a), kb = report_unit_key(battle, b);
    // The devil flag outranks the number: a devil companion with order 0 still comes after an
    // enemy, whose number is INT32_MAX.
    if (ka.devil != kb.devil)
        return !ka.devil;
    if (ka.number != kb.number)
        return ka.number < kb.number;
    return a.data_id() < b.data_id();
}

bool object_report_less(const unit::object_t& a, const unit::object_t& b)
{
    if (a.data_id() != b.data_id())
        return a.data_id() < b.data_id();
    const auto* ia = dynamic_cast<const unit::litem_t*>(&a);
    const auto* ib = dynamic_cast<const unit::litem_t*>(&b);
    // Texts are composed only when the entry comparison finds no difference. If just one of the
    // two objects is an item, the serial decides at once.
    if (ia && ib) {
        if (const int c = data::compare_item_entries(ia->item, ib->item))
            return c < 0;
        const std::wstring ta = item_text(ia->item, true), tb = item_text(ib->item, true);
        // Characters are compared as unsigned 16-bit values, so the order does not depend on
        // whether wchar_t is signed.
        if (ta != tb)
            return std::lexicographical_compare(ta.begin(), ta.end(), tb.begin(), tb.end(),
                                                [](wchar_t x, wchar_t y) { return uint16_t(x) < uint16_t(y); });
    }
    return a.serial < b.serial;
}

void write_battle_dump(system_t& battle, console_view_t* view, report_stream_t::sink_t out)
{
    report_stream_t s(std::move(out));
    auto separator_line = [&] {
        s.text() << separator;
        s.line_end();
    };
    separator_line();

    std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    const int32_t player_row = player ? player->data_id() : 0;
    for (const data::item_t& entry : data::bag().get()) {
        // A bag entry is listed on either ground: its row works by mere possession, or it is
        // equipment whose owner is the player's row id.
        const bool listed = entry.info && entry.info->grants_by_possession();
        const bool worn = entry.is_equipment() && entry.owner == player_row;
        if (!listed && !worn)
            continue;
        s.text() << item_text(entry, false);
        s.line_end();
    }
    separator_line();

    // The shared pointers are copied into local vectors, so sorting leaves the battle's own
    // containers untouched and the units stay alive while they are written.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : battle.units)
        if (u)
            units.push_back(u);
    std::vector<std::shared_ptr<unit::object_t>> objects;
    for (const unit::cell_index_t::entry_t& e : battle.cell_index.entries())
        if (e.object)
            objects.push_back(e.object);
    std::stable_sort(units.begin(), units.end(),
                     [&](const auto& a, const auto& b) { return report_unit_less(battle, *a, *b); });
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return object_report_less(*a, *b); });
    for (const auto& u : units)
        write_unit_line(s, battle, *u);
    for (const auto& object : objects)
        write_object_line(s, *object);
    separator_line();
    // The grid below goes straight to the log stream instead of through s. Without this flush,
    // party and unit lines still held in s would appear after the grid.
    s.flush();

    if (battle.floor_view.floor) {
        std::wostream& log = LOG::get_logstream();
        const std::string grid = battle.floor_view.floor->dump_floor();
        // Each byte of the grid text becomes one wide character; no multi-byte decoding takes
        // place.
        log << std::wstring(grid.begin(), grid.end());
        log.flush();
    }
    separator_line();

    const int32_t difficulty = battle.difficulty ? battle.difficulty->id : 0;
    const int32_t level = battle.floor_info.depth;
    write_drop_table(s, L"item", data::list_fixed_items(level, difficulty),
                     data::collect_drop_entries(level, difficulty));
    write_drop_table(s, L"extra", data::list_fixed_extras(level, difficulty),
                     data::collect_extra_candidates(level, difficulty));
    write_drop_table(s, L"trap", data::list_fixed_traps(level, difficulty),
                     data::collect_trap_candidates(level, difficulty));
    const int32_t selector = data::stop_selector();
    // Stoppers depend on the selector as well as on level and difficulty, so the same selector
    // value goes to the fixed and the weighted list.
    write_drop_table(s, L"stopper", data::list_fixed_stoppers(level, selector, difficulty),
                     data::collect_stopper_candidates(level, selector, difficulty));

    // The view writes into the dump's own stream, which keeps the battle log between the drop
    // tables and the closing separator.
    if (view)
        view->write_battle_log(s.text());
    separator_line();
    s.flush();
}

} // namespace tovel::battle
