// The console's command words, tested in their fixed order; a match empties the typed text, so
// at most one word acts a frame.
#include <cfloat>

#include "battle/logic/cell_entry.h"
#include "battle/system/console.h"
#include "battle/system/console_steps.h"
#include "battle/system/console_view.h"
#include "battle/system/report.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

constexpr int32_t sweet_fruit_row = 0x6000004;
constexpr int32_t value_mark = int32_t(0x80000001u);

// The radar displays the console switches in its own switch word, by word.
struct radar_word_t {
    const char* word;
    uint32_t bits;
};
// "opm" carries all 32 bits and so covers the six single-bit words after it.
constexpr radar_word_t radar_words[] = {{"opm", 0xFFFFFFFFu}, {"rmap", 0x01},  {"runit", 0x02}, {"rportal", 0x04},
                                        {"rtrap", 0x08},      {"rfount", 0x10}, {"ritem", 0x20}};

// The words that change the party's values, in their order after "refresh" and "cure".
constexpr const char* player_word_list[] = {"full",   "dying", "barely",     "flabby", "denied", "hungry", "spup",
                                            "spdn",   "sweetfruit", "itm", "trp",    "route"};

// Builds the report title from the typed word, so "spup" becomes "@SPUP". Only a to z are changed,
// by plain arithmetic and without regard to the locale.
std::string upper_title(const std::string& word)
{
    std::string title = "@";
    for (const char c : word)
        title += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return title;
}

} // namespace

battle_console_t::outcome_t battle_console_t::command_words(inputter::state_t& state, int32_t& level_step,
                                                            const char*& level_title, bool& restore_asked)
{
    if (data::typed_sequence_entered("log")) {
        write_report_header(*battle_, "@LOG");
        write_battle_dump(*battle_, view_.get());
        view_->play_sound(L"se001");
        return outcome_t::stop_false;
    }
    // The answer of `finish` goes straight out and no member is touched after it, because ending
    // the battle may already have destroyed the console.
    if (end_command("lose", 3, 0, state))
        return finish(state, "@LOSE", true) ? outcome_t::stop_true : outcome_t::stop_false;
    if (end_command("esc", 1, 0, state))
        return finish(state, "@ESC", false) ? outcome_t::stop_true : outcome_t::stop_false;
    if (end_command("out", 2, 0, state))
        return finish(state, "@OUT", false) ? outcome_t::stop_true : outcome_t::stop_false;
    if (end_command("next", 4, value_mark, state))
        return finish(state, "@NEXT", false) ? outcome_t::stop_true : outcome_t::stop_false;
    // `go_on` from `win` means the frame is not used up and the tests below continue; any other
    // answer is passed to the caller unchanged.
    if (data::typed_sequence_entered("win")) {
        const outcome_t won = win(state);
        if (won != outcome_t::go_on)
            return won;
    }
    if (data::typed_sequence_entered("save"))
        switch_save();
    for (const radar_word_t& radar : radar_words)
        if (data::typed_sequence_entered(radar.word))
            switch_radar(radar.word, radar.bits, state);
    if (data::typed_sequence_entered("refresh"))
        refresh_conditions();
    if (data::typed_sequence_entered("cure")) {
        write_report_header(*battle_, "@CURE");
        restore_asked = true;
    }
    // The typed-text test stands first in the condition, so `player_words` runs only for the word
    // that matched. The Restore itself is not done here; the flag just tells the caller to do it.
    for (const char* word : player_word_list)
        if (data::typed_sequence_entered(word) && player_words(word, state))
            restore_asked = true;
    // The level words only mark the battle as debugged and hand the step and its title to the
    // caller. In this function the parameter `level_step` hides the method of the same name.
    if (data::typed_sequence_entered("lvu")) {
        battle_->battle_state.debug_used = true;
        level_step = 1;
        level_title = "@LVU";
    } else if (data::typed_sequence_entered("lvd")) {
        battle_->battle_state.debug_used = true;
        level_step = -1;
        level_title = "@LVD";
    }
    return outcome_t::go_on;
}

bool battle_console_t::player_words(const std::string& word, inputter::state_t& state)
{
    const std::string title = upper_title(word);
    // May be null, so each word that works on the player tests it before use.
    auto player = battle_->get_player();
    auto confirm = [&] {
        claim(state);
        view_->play_sound(L"se001");
    };
    // "full" leaves before the shared ending: here it neither claims the input nor plays the
    // confirming sound, and it is the one word whose answer can be true.
    if (word == "full") {
        write_report_header(*battle_, title.c_str());
        bool restore_asked = false;
        full(restore_asked);
        return restore_asked;
    }
    // These three need the player and test for it before the header, so without one they leave no
    // trace in the log and make no sound.
    if (word == "route" || word == "spup" || word == "spdn") {
        if (!player)
            return false;
        write_report_header(*battle_, title.c_str());
        if (word == "route") {
            // The way from the player to the cell under the pointer, for the developer's log.
            const int32_t to = hooks_.cursor_cell ? hooks_.cursor_cell() : -1;
            // With the pointer off the floor, or no hook set, the target is -1. An empty route
            // writes no line, but the word is still confirmed.
            const std::wstring route = route_text(*battle_, logic::unit_cell_index(*player), to);
            if (!route.empty()) {
                std::wostream& log = LOG::get_logstream();
                log << L"route " << route;
                write_crlf_flush(log);
            }
        } else {
            // Read before the maximum changes and set again afterwards, so that the current value
            // passes through `set_party_mp` under the new maximum and the panel shows what came
            // out.
            const int32_t mp = unit::party_mp();
            const int32_t max_mp = data::signed_value_at(data::party_mp_max);
            // The maximum moves in steps of 2 and "spdn" stops at 2: 10 becomes 8, while 3 becomes
            // 2 rather than 1.
            data::set_signed_value(data::party_mp_max, word == "spup" ? max_mp + 2 : std::max(max_mp - 2, 2));
            unit::set_party_mp(mp);
            view_->show_party_mp(unit::party_mp_raw(), unit::party_mp_max());
        }
        confirm();
        return false;
    }
    // From here on the header is written even without a player; the branches below then skip their
    // change but mostly still reach the confirmation.
    write_report_header(*battle_, title.c_str());
    if (word == "dying") {
        if (player) {
            player->set_hp(1.0);
            const double hp = player->hp(), max_hp = player->max_hp();
            view_->set_footer_number(player->serial, hp, max_hp, player->is_hp_low());
            view_->update_dp_drawer(hp, max_hp);
        }
    } else if (word == "barely") {
        for_each_companion(*battle_, [&](unit::unit_t& unit) { barely_step(*view_, unit); });
    } else if (word == "flabby") {
        if (player) {
            unit::set_party_mp(0);
            view_->show_party_mp(unit::party_mp_raw(), unit::party_mp_max());
        }
    } else if (word == "denied") {
        // A gauge already at 0 is neither set nor drawn again, though the word is still confirmed.
        if (player && unit::party_gauge_raw() > 0.0f) {
            unit::set_party_gauge(0.0f);
            view_->show_party_dp(int32_t(unit::party_gauge_raw()));
        }
    } else if (word == "hungry") {
        if (player) {
            unit::set_party_satiety(0);
            view_->refresh_subject(player->serial, unit::party_satiety_raw(), unit::party_satiety_max(), true);
        }
    } else if (word == "sweetfruit") {
        // The row stays null both without a player and when the table has no such row. Either way
        // nothing is placed and the branch below refuses.
        const info::unitinf_t* row = player ? tables::btUnit.find(sweet_fruit_row) : nullptr;
        std::shared_ptr<unit::litem_t> placed;
        if (row)
            placed = battle_->add_item(*row, {player->x, player->z}, 0, data::item_t(row, 0));
        // A refusal returns before `confirm`, so the input is not claimed and only the refusing
        // sound is heard.
        if (!placed) {
            view_->play_sound(L"se003");
            return false;
        }
        view_->refresh_markers(map_revealed());
    } else if (word == "itm" || word == "trp") {
        // Both choices are members of the same type, so the reference binds to the hook itself and
        // copies nothing. With the hook unset the markers are still refreshed.
        const auto& place = word == "itm" ? hooks_.place_items_once : hooks_.place_traps_once;
        if (place)
            place();
        view_->refresh_markers(map_revealed());
    }
    confirm();
    return false;
}

} // namespace tovel::battle
