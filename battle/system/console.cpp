// The console step: its preconditions, the floor jump, the command words in their order, the
// level steps, the Restore and the escape input.
#include "battle/system/console.h"

#include <cfloat>
#include <climits>
#include <cstring>

#include "battle/logic/pipeline_support.h"
#include "battle/system/console_steps.h"
#include "battle/system/console_view.h"
#include "battle/system/floor_rows.h"
#include "battle/system/report.h"
#include "battle/system/system.h"
#include "battle/unit/valet.h"
#include "data/formulas.h"
#include "data/btConfig.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/level.h"
#include "data/valets.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

constexpr int console_key = 0x5D; // VK_APPS
constexpr int escape_key = 0x1B;
// The result value that floor_jump stores, and that finish stores for a lost battle. As a signed
// number it is -2147483647.
constexpr int32_t value_mark = int32_t(0x80000001u);
// A latest result that already holds this value makes floor_jump refuse.
constexpr int32_t jump_refused_mark = int32_t(0x80000002u);
constexpr int32_t floor_search_index = 33;

// Bit 0x80 means held. The whole byte is compared with the previous one, so a key that stays at
// 0x80 over two steps counts once.
bool went_down(uint8_t now, uint8_t before)
{
    return (now & 0x80) != 0 && now != before;
}

bool matched(const char* word)
{
    return data::typed_sequence_entered(word);
}

} // namespace

// Reads the digits directly before a closing f or F, whatever stands in front of them: "ab12F"
// gives 12. The result 0 means no floor was typed, so "F" and "0F" both give 0.
int32_t typed_floor_number(const std::string& typed)
{
    if (typed.empty() || (typed.back() != 'f' && typed.back() != 'F'))
        return 0;
    size_t first = typed.size() - 1;
    while (first > 0 && typed[first - 1] >= '0' && typed[first - 1] <= '9')
        --first;
    const size_t digits = typed.size() - 1 - first;
    // At most nine digits are accepted, which keeps the number at 999999999 or less, within
    // int32_t.
    if (digits == 0 || digits > 9)
        return 0;
    int64_t n = 0;
    for (size_t i = first; i + 1 < typed.size(); ++i)
        n = n * 10 + (typed[i] - '0');
    return n > INT_MAX ? 0 : int32_t(n);
}

// Each slot is visited without an early stop. The result is false in every case; the call matters
// for its effect on the slots.
bool consume_all_bindings(bool keyboard)
{
    data::KEYCFG& config = data::KEYCFG::instance();
    for (int i = 0; i < data::KEYCFG::kSlotCount; ++i)
        config.slot(i).consume_held_both(data::KEYCFG::make_enables(keyboard));
    return false;
}

bool console_cancel_went_down()
{
    const auto& s = ::input::GetInputState();
    if (went_down(s.keys[escape_key], s.prevKeys[escape_key]))
        return true;
    if (went_down(s.mouseNow.buttons[1], s.mousePrev.buttons[1]))
        return true;
    // The pad's button counts only in device mode 0, while the Escape key and the mouse button
    // work in any mode.
    return input::input_device_mode() == 0 && went_down(s.pad.rgbButtons[1], s.padPrev.rgbButtons[1]);
}

// The battle is kept as a plain pointer and not owned, so it must outlive the console. The view is
// shared and the hooks are moved in.
battle_console_t::battle_console_t(system_t& battle, std::shared_ptr<console_view_t> view, console_hooks_t hooks)
    : battle_(&battle), view_(std::move(view)), hooks_(std::move(hooks))
{
}

battle_console_t::~battle_console_t() = default;

// Clearing the flag marks the input as taken: run refuses a state whose input_enabled is 0.
void battle_console_t::claim(inputter::state_t& state)
{
    state.input_enabled = 0;
}

void battle_console_t::leave_battle()
{
    // The main object may destroy this console: the hook is called from a copy.
    const auto remove = hooks_.remove_self;
    // This has to be a caller's last use of the console, since its members may be gone afterwards.
    // That is why floor_jump, win, finish and escape_input store their results first and return a
    // constant right after it.
    if (remove)
        remove();
}

bool battle_console_t::map_revealed() const
{
    return (data::dungeon_record().get().floor_flags & 1u) != 0;
}

// Bit 0x40 of the difficulty's flag byte: the levels are fixed for this difficulty.
bool battle_console_t::rules_fixed() const
{
    return data::difficulty_fixes_levels(battle_->difficulty);
}

bool battle_console_t::run(inputter::state_t& state)
{
    // A latest result other than -1 means the battle's outcome is already set, so no further input
    // is handled.
    if (!hooks_.command_phase || !hooks_.command_phase() || !state.input_enabled ||
        data::latest_result().get().result != -1)
        return false;

    int32_t step = 0;
    const char* step_title = nullptr;
    bool restore_asked = false;
    // With the console key held, a typed floor number is tried before the command words. Either of
    // them can end the step with true or false, and then the restore and the escape input below
    // are skipped.
    if ((::input::GetInputState().keys[console_key] & 0x80) != 0) {
        const outcome_t jump = floor_jump(state);
        if (jump != outcome_t::go_on)
            return jump == outcome_t::stop_true;
        const outcome_t words = command_words(state, step, step_title, restore_asked);
        if (words != outcome_t::go_on)
            return words == outcome_t::stop_true;
    } else if (battle_->battle_state.debug_used) {
        if (matched("uu"))
            step = 1, step_title = "@UU";
        else if (matched("nn"))
            step = -1, step_title = "@NN";
    }
    // A level step that is carried out also asks for the restore, which runs after it and so fills
    // up to the new maximum. When the difficulty fixes the levels, level_step returns false and
    // asks for nothing.
    if (step != 0 && level_step(step, step_title))
        restore_asked = true;
    if (restore_asked)
        restore(state);
    return escape_input(state);
}

battle_console_t::outcome_t battle_console_t::floor_jump(inputter::state_t& state)
{
    const int32_t n = typed_floor_number(data::typed_characters());
    if (n == 0)
        return outcome_t::go_on;
    data::typed_sequence_entered(nullptr);

    // A refusal plays its sound and ends the step with false, without claiming the input or
    // changing the latest result.
    auto refuse = [&] {
        view_->play_sound(L"se003");
        return outcome_t::stop_false;
    };
    // The upper 16 bits hold the type. Bit 0x8000 or a non-zero low byte forbids the jump:
    // 0x00000005 passes, 0x00010005 does not.
    const uint32_t type_word = battle_->floor_info.number_and_type >> 16;
    if ((type_word & 0x8000) || (type_word & 0xFF))
        return refuse();
    const data::dungeon_globals_t& dungeon = data::dungeon_globals();
    int64_t category;
    // The category is the thousands part of the floor row ids: kind 1 with rank 2 gives 12, kind 3
    // with rank 2 gives 17. Other kinds have no jump.
    switch (dungeon.dungeon_kind) {
    case 0: category = 0; break;
    case 1: category = int64_t(dungeon.maze_rank) + 10; break;
    case 3: category = int64_t(dungeon.maze_rank) + 15; break;
    default: return refuse();
    }
    if (category < 0)
        return refuse();
    // The search starts one below the wanted id, so floor 5 of category 12 looks for a row after
    // 12004. The sum is 64 bits wide and checked before it is narrowed.
    const int64_t after = category * 1000 + n - 1;
    const info::floorinf_t* row = after < INT_MAX ? floor_row_after(int32_t(after)) : nullptr;
    // The row found may belong to a later category. Floor 1500 of category 12 searches after
    // 13499, and an id from there on divides to 13 or more, so it is refused.
    if (!row || row->id / 1000 != category)
        return refuse();
    data::latest_result_t& result = data::latest_result().edit();
    if (result.value == jump_refused_mark)
        return refuse();

    // The report is written before the result changes, while the battle still describes the floor
    // being left.
    std::wostream& log = LOG::get_logstream();
    log << L"@" << n << L"F";
    write_crlf_flush(log);
    write_report_header(*battle_, "before");
    write_floor_line(log, "after ", row->id, row->floor_level, floor_row_fields(*row).flag_word);
    write_crlf_flush(log);
    write_crlf_flush(log);

    result.result = 4;
    result.value = value_mark;
    // The result carries only the mark; the target floor's row id travels separately in this
    // signed value.
    data::set_signed_value(floor_search_index, row->id);
    claim(state);
    view_->play_sound(L"se001");
    leave_battle();
    return outcome_t::stop_true;
}

// A matching word claims the input and stores the outcome, but does not leave the battle; finish
// does that. Kinds 1 and 2 store just the result, kind 3 also whether a boss lives, and kind 4 the
// given value. Any other kind leaves the result as it was.
bool battle_console_t::end_command(const char* word, int32_t kind, int32_t value, inputter::state_t& state)
{
    if (!word) {
        data::typed_sequence_entered(nullptr);
        return false;
    }
    if (!matched(word))
        return false;
    claim(state);
    view_->play_sound(L"se001");
    data::latest_result_t& result = data::latest_result().edit();
    switch (kind) {
    case 1:
    case 2: result.result = kind; break;
    case 3: {
        result.result = 3;
        bool boss = false;
        // A unit with bit 0x02 counts as a living boss from 1 hit point upwards, so one at 0.5
        // does not.
        for (const auto& [serial, unit] : battle_->units)
            if (unit && (second_flag_byte(*unit) & 0x02) && unit->hp() >= 1.0) {
                boss = true;
                break;
            }
        result.boss_alive = boss;
        break;
    }
    case 4:
        result.result = 4;
        result.value = value;
        break;
    default: break;
    }
    return true;
}

bool battle_console_t::finish(inputter::state_t& state, const char* title, bool lose)
{
    // The header is written first because it reads the battle, which leave_battle may take away.
    write_report_header(*battle_, title);
    if (lose)
        data::latest_result().edit().value = value_mark;
    leave_battle();
    return true;
}

// Works in two stages. If the special trap lookup supplies a result, the battle ends with it.
// Otherwise orders to defeat the enemies are run and the battle goes on, with no result stored
// here. With nothing to defeat, the step continues.
battle_console_t::outcome_t battle_console_t::win(inputter::state_t& state)
{
    const data::latest_result_t& now = data::latest_result().get();
    system_t::special_trap_t preset;
    preset.kind = now.result;
    preset.code = now.value;
    preset.word = int32_t(now.flags);
    preset.byte = now.boss_alive;
    const system_t::special_trap_t answer = battle_->find_special_trap(preset);
    // Kind -1 means no answer, and the latest result stays untouched. It is read again below, so
    // both cases meet in one test.
    if (answer.kind != -1) {
        data::latest_result_t& result = data::latest_result().edit();
        result.result = answer.kind;
        result.value = answer.code;
        result.boss_alive = answer.byte;
    }
    if (data::latest_result().get().result != -1) {
        write_report_header(*battle_, "@WIN");
        claim(state);
        view_->play_sound(L"se001");
        leave_battle();
        return outcome_t::stop_true;
    }
    act::order_list_t orders;
    logic::debug_defeat_all_enemies(orders, *battle_);
    if (!orders.empty()) {
        write_report_header(*battle_, "@WIN massacre");
        view_->run_orders(orders);
        view_->play_sound(L"se001");
        return outcome_t::stop_false;
    }
    view_->play_sound(L"se003");
    return outcome_t::go_on;
}

void battle_console_t::switch_save()
{
    if (battle_->save_disabled || !hooks_.save_flag) {
        view_->play_sound(L"se003");
        return;
    }
    // The hook returns a reference, so the assignment changes the flag where it is kept. A
    // non-zero value of any size becomes 0.
    int32_t& flag = hooks_.save_flag();
    flag = flag == 0 ? 1 : 0;
    write_report_header(*battle_, flag ? "@SAVE on " : "@SAVE off");
    view_->play_sound(flag ? L"se001" : L"se002");
}

void battle_console_t::switch_radar(const char* word, uint32_t bits, inputter::state_t& state)
{
    battle_state_t& states = battle_->battle_state;
    uint32_t& owned = states.switch_words[4];
    bool on;
    if (bits == 0xFFFFFFFFu) {
        // The full mask switches everything together: if even one bit is on, all go off, and only
        // from 0 do all go on.
        owned = owned == 0 ? 0xFFFFFFFFu : 0;
        on = owned != 0;
    } else {
        // Other masks flip their own bits: 0x1 on 0x5 leaves 0x4 and reports off. With a mask of
        // several bits, one left set is enough to report on.
        owned ^= bits;
        on = (owned & bits) != 0;
    }
    char title[32];
    std::snprintf(title, sizeof title, "@%s ", word);
    for (char* c = title; *c; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    std::string full = std::string(title) + (on ? "on " : "off");
    write_report_header(*battle_, full.c_str());
    claim(state);
    view_->play_sound(on ? L"se001" : L"se002");

    // The combined switches must be recomputed before the view reads word 0, because the change
    // above was made in word 4.
    states.recompute_switches();
    view_->set_radar_switches(states.switch_words[0]);
    view_->update_radar(map_revealed());
    if (hooks_.apply_floor_radar)
        hooks_.apply_floor_radar();
}

void battle_console_t::refresh_conditions()
{
    write_report_header(*battle_, "@REFRESH");
    act::order_list_t orders;
    if (auto player = battle_->get_player())
        condition_sweep(orders, *player);
    for_each_companion(*battle_, [&](unit::unit_t& unit) { condition_sweep(orders, unit); });
    // The orders of the player and the companions are gathered first and run as one list; an empty
    // list is not run.
    if (!orders.empty())
        view_->run_orders(orders);
    view_->play_sound(L"se001");
}

void battle_console_t::full(bool& restore_asked)
{
    // Set before the levels are checked, so the restore is asked for even when the difficulty
    // fixes the levels.
    restore_asked = true;
    if (rules_fixed())
        return;
    const int32_t cap = data::level_cap(0);
    bool level_set = false;
    int32_t level = 0;
    auto player = battle_->get_player();
    if (player) {
        const data::level_change_t change = player->set_player_level(cap);
        level_set = change.change != 0;
        level = change.to;
    }
    // Without a player unit, or when it reports no change, the stored player level is raised
    // directly. The view is told only if one of the two ways changed it.
    if (!level_set) {
        const data::level_change_t change =
            data::set_capped_level(data::player_level_for_write(), data::level_cap(0), cap, 0);
        level_set = change.change != 0;
        level = change.to;
    }
    if (level_set)
        view_->show_player_level(level);
    for_each_companion(*battle_, [&](unit::unit_t& unit) { full_step(*view_, unit); });
    // This pass goes over the stored records, so it also reaches companions that have no unit in
    // the battle. Records already at their limit report no change and are skipped.
    for (auto& [id, record] : data::valets().edit()) {
        const data::level_change_t change = data::set_capped_level(record, data::valet_max_level(), 99, 0);
        if (change.change == 0)
            continue;
        data::update_valet_best_level(id);
        view_->show_valet_level(id, record.level);
    }
}

bool battle_console_t::level_step(int32_t step, const char* title)
{
    if (rules_fixed())
        return false;
    write_report_header(*battle_, title);
    if (auto player = battle_->get_player()) {
        const data::level_change_t change = player->set_player_level(data::player_level().level + step);
        if (change.change != 0)
            view_->show_player_level(change.to);
    }
    // True even if there is no player or the level could not move, so run still asks for the
    // restore.
    return true;
}

void battle_console_t::restore(inputter::state_t& state)
{
    if (auto player = battle_->get_player()) {
        // The oversized amounts here and below ask for a complete fill. What the view shows is
        // read back afterwards, not taken from the request.
        player->set_hp(DBL_MAX);
        const double hp = player->hp(), max_hp = player->max_hp();
        view_->update_dp_drawer(hp, max_hp);
        view_->set_footer_number(player->serial, hp, max_hp, player->is_hp_low());
        unit::set_party_mp(0x7FFFFFFF);
        view_->show_party_mp(unit::party_mp(), unit::party_mp_max());
        unit::set_party_satiety(0x7FFFFFFF);
        view_->refresh_subject(player->serial, unit::party_satiety(), unit::party_satiety_max(), false);
        unit::set_party_gauge(32767.0f);
        view_->show_party_dp(int32_t(unit::clamp_to_party_gauge(unit::party_gauge_raw())));
    }
    for_each_companion(*battle_, [&](unit::unit_t& unit) { cure_step(*view_, unit); });

    // The ids are copied first because the loop below writes conditions, which should not happen
    // while the same container is being walked.
    std::vector<int32_t> ids;
    for (const auto& [id, condition] : data::party_condition().get().valets)
        ids.push_back(id);
    for (const int32_t id : ids) {
        // Companions below 1 are left out, so this loop does not bring back a fallen one.
        if (data::valet_condition(id) < 1.0)
            continue;
        double hp, max_hp;
        if (auto unit = battle_->unit_by_id(id, false)) {
            unit->set_hp(DBL_MAX);
            hp = unit->hp();
            max_hp = unit->max_hp();
        } else {
            // A companion without a unit in the battle is filled through its stored condition, and
            // its maximum comes from the first of its stats.
            data::set_valet_condition(id, DBL_MAX);
            hp = data::valet_condition(id);
            double stats[4] = {0, 0, 0, 0};
            data::valet_stats(id, stats);
            max_hp = stats[0];
        }
        view_->show_valet_hp(id, hp, max_hp);
    }
    claim(state);
    view_->play_sound(L"se001");
}

bool battle_console_t::escape_input(inputter::state_t& state)
{
    // The cancel input counts only while first_flag is set. It then stores result 1, the same as
    // kind 1 of end_command.
    if (!battle_->first_flag || !console_cancel_went_down())
        return false;
    claim(state);
    view_->play_sound(L"se002");
    data::latest_result().edit().result = 1;
    leave_battle();
    return true;
}

} // namespace tovel::battle
