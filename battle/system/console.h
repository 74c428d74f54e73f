// The battle's developer console. While the battle waits for the player's command, the developer
// holds the Applications key and types a word; the console finds the word at the end of the
// typed characters (the input layer's typed-character history) and acts at once: it ends the
// battle with a chosen result, jumps to another floor, dumps the battle into the debug log,
// switches saving and the radar displays, changes the party's values and levels, and adds items
// and traps. Most words write a report header into the debug log and confirm with a sound. The
// same step also ends an escapable battle on the cancel input. Nothing is shown on the screen
// besides the view commands the words queue.
//
// The main object owns one console and calls `run` once a frame; it hands over, through the
// hooks, what only it knows. When `run` answers true the frame is used up; when the battle was
// ended the main object has already been asked to remove itself (which may destroy the console).
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/frame_record.h"

namespace tovel::battle {

class system_t;
class console_view_t;

struct console_hooks_t {
    // The player's command is awaited (the main object's command phase).
    std::function<bool()> command_phase;
    // The main object leaves the battle's input for good. May destroy the console: nothing of it
    // is touched afterwards.
    std::function<void()> remove_self;
    // System flag 1 of the script engine (saving allowed); without it "save" is refused.
    std::function<int32_t&()> save_flag;
    // One pass of the initial item placement with the count 1, and of the initial trap
    // placement; unset: nothing is placed.
    std::function<void()> place_items_once;
    std::function<void()> place_traps_once;
    // The floor hook's radar set-up, run again after a radar switch; unset: nothing.
    std::function<void()> apply_floor_radar;
    // The floor cell under the mouse pointer as a cell number (-1 off the floor); unset: none.
    std::function<int32_t()> cursor_cell;
};

class battle_console_t {
public:
    battle_console_t(system_t& battle, std::shared_ptr<console_view_t> view, console_hooks_t hooks);
    ~battle_console_t();
    battle_console_t(const battle_console_t&) = delete;
    battle_console_t& operator=(const battle_console_t&) = delete;

    // The frame's console step; true when the battle ended or the input was used up.
    bool run(inputter::state_t& state);

    system_t& battle() { return *battle_; }
    console_view_t& view() { return *view_; }

private:
    enum class outcome_t { go_on, stop_false, stop_true };
    outcome_t floor_jump(inputter::state_t& state);
    outcome_t command_words(inputter::state_t& state, int32_t& level_step, const char*& level_title,
                            bool& restore);
    bool end_command(const char* word, int32_t kind, int32_t value, inputter::state_t& state);
    bool finish(inputter::state_t& state, const char* title, bool lose);
    outcome_t win(inputter::state_t& state);
    void switch_save();
    void switch_radar(const char* word, uint32_t bits, inputter::state_t& state);
    void refresh_conditions();
    void full(bool& restore);
    bool level_step(int32_t step, const char* title);
    void restore(inputter::state_t& state);
    bool escape_input(inputter::state_t& state);
    // True when the word asks for the Restore.
    bool player_words(const std::string& word, inputter::state_t& state);
    void claim(inputter::state_t& state);
    // Asks the main object to leave the battle's input; nothing of the console is touched after.
    void leave_battle();
    bool map_revealed() const;
    bool rules_fixed() const;

    system_t* battle_;
    std::shared_ptr<console_view_t> view_;
    console_hooks_t hooks_;
};

// Whether the typed characters end with the floor-jump form: digits and "f" or "F". The value is
// read by hand; more than 9 digits, or a value above INT_MAX, is no floor jump (0).
int32_t typed_floor_number(const std::string& typed);

// Marks every binding of the key configuration as used, so that keys held now stop firing until
// they are released; the pad counts only with the keyboard flag and in pad mode 0. False.
bool consume_all_bindings(bool keyboard);

// Whether a cancel input went down since the previous poll: Escape, the right mouse button, or
// the second pad button while the pad mode is 0.
bool console_cancel_went_down();

} // namespace tovel::battle
