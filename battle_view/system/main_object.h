// The battle's main object: the battle's input and step node. Made by the battle's first step while
// the player exists, it is called once per frame from the battle core's input walk. It tells
// whether the battle waits for the player's command or is still busy playing something, drains the
// follow-up actions the rules queued, runs the phase machine that settles a command (items and
// traps underfoot, the end of the player's turn, the other units' turns), latches command inputs
// while the battle is busy, reads the player's keys, pad and mouse into commands, and removes
// itself once a battle result is recorded. Every change of the battle goes through the rules and
// every change of the screen through the battle's view.
//
// Ownership: the battle core's owned list keeps it alive; the battle holds only a weak reference
// (`main_ref`). Times come from the battle input clock (`main_clock`), which tests and the
// simulator replace. Game thread only.
#pragma once

#include <cfloat>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/floor/grid_types.h"
#include "battle/system/console.h"
#include "battle_view/system/floor_pick.h"
#include "engine/core/frame_record.h"
#include "engine/node/nodes.h"

namespace tovel::data {
class KEYCFG;
}
namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle::unit {
class player_unit_t;
class unit_t;
class lower_t;
class litem_t;
class ltrap_t;
struct action_entry_t;
} // namespace tovel::battle::unit
namespace tovel::battle::logic {
struct action_context_t;
struct auto_walk_t;
}
namespace tovel::driver {
class node_t;
}
namespace tovel::input {
struct key_binding_t;
}
namespace tovel::Interface {
class interface_t;
class cockpit_t;
}

namespace tovel::battle {

class system_t;

// The battle input clock in seconds: the program clock unless a provider is set.
double main_clock();
void set_main_clock(std::function<double()> provider);
// Puts the main object's program-wide input state back: the clock provider, the walk timers and
// the typed text (tests).
void reset_main_input_state();

// The next representable double above x: NaN and +infinity unchanged, ±0 the smallest positive
// denormal.
double next_double_up(double x);
// The battle core's speed while the skip input is held: 1.0 while the battle's main object waits
// for the player's command (unless the setting "BtlSkipEnable" is on), else 5.0.
double main_skip_speed(system_t& battle);
// The radar mode after one step: forward 1→2→3→1, backward 1→3→2→1; a mode outside 1-3 stays.
int32_t next_radar_mode(int32_t mode, int32_t amount);
// The stored radar mode (persistent integer 5): 2 when it is missing or 0.
int32_t stored_radar_mode();
// Gives the HUD radar of the battle's view a mode (the radar is made when missing) and answers
// the mode the radar then shows; without a view the mode asked for.
int32_t show_radar_mode(system_t& battle, int32_t mode);

// An input latch: the time it was written (the lowest finite double while empty), a value and a
// flag.
template <class T> struct timed_value_t {
    double time = -DBL_MAX;
    T value{};
    bool flag = false;
    void set(T v, double now)
    {
        value = v;
        flag = false;
        time = now;
    }
    void clear(T empty)
    {
        value = empty;
        flag = false;
        time = -DBL_MAX;
    }
};

// The player's rectangle at one step of a walk; stepped is 1 for the step the phase machine adds.
struct trail_point_t {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint8_t stepped = 0;
    bool operator==(const trail_point_t&) const = default;
};

// A command read from the movement keys: kind 0 none, 1 a step toward value, 2 wait facing value
// (-1 keeps the facing), 3 the player's special action (the attack).
struct move_command_t {
    int32_t kind = 0;
    int32_t value = -1;
    bool flag = false;
};

// What the pointer rests on: the unit the player would act on at the picked cell, or the player.
struct hover_t {
    bool valid = false;
    // The picked cell the rest was worked out for (INT_MIN: work it out again).
    int32_t cached_x = INT_MIN, cached_y = INT_MIN;
    stratum::grid_rect_t target_rect;
    bool on_player = false;
    // The pointer was not used to turn the player in the last cursor step.
    bool pointer_idle = true;
    // The target is shown (the cursor step marked it); the floor's frame around it while it is.
    bool marked = false;
    std::vector<std::shared_ptr<void>> markers;
    // The pointer was moved since a key last took over.
    bool pointer_active = false;
    float last_x = -1.0f, last_y = -1.0f;
    // Forgets the rest; the next frame works it out again.
    void reset_cell() { cached_x = cached_y = INT_MIN; }
};

// A key reader's answer: a value (0 none) and whether it repeats a held key.
struct key_read_t {
    int32_t value = 0;
    bool repeat = false;
};

class main_t : public suicider::node_t, public suicider::has_on_suicide, public inputter::node_t {
public:
    // The floor objects still to treat after a command, largest btUnit kind first.
    struct lowers_t {
        struct entry_t {
            std::weak_ptr<unit::lower_t> object;
            uint8_t stepped = 0;
        };
        std::vector<entry_t> entries;
        explicit lowers_t(const std::vector<std::pair<std::shared_ptr<unit::lower_t>, uint8_t>>& list);
    };
    // The log lines of the floor object being treated.
    struct message_batch_t {
        struct line_t {
            std::wstring text;
            bool first = false;
        };
        std::vector<line_t> lines;
        system_t* battle = nullptr;
        bool wait_pending = false;
        uint64_t serial = 0;
        explicit message_batch_t(system_t& battle);
        void add_object_lines(const unit::lower_t& object);
        void add_text(uint32_t id, const std::wstring& name, bool first);
        // Queues the lines on the view after the node (the view's main sequence when null).
        std::shared_ptr<driver::node_t> flush(std::shared_ptr<driver::node_t> after);
        void close_with_wait(const std::shared_ptr<driver::node_t>& after);
    };
    // What treating one floor object left.
    struct step_result_t {
        bool suppressed = false;
        bool stop_all = false;
        int32_t index = -1;
        std::shared_ptr<void> guard;
        std::shared_ptr<driver::node_t> sequence;
    };

    main_t(system_t& battle, int32_t* acknowledged);
    ~main_t() override;
    void on_suicide(bool by_owner) override {}
    // The frame.
    bool input(inputter::state_t& record) override;

    // ---- states (main_object.cpp)
    bool is_busy();
    void note_long_presentation();
    // What the battle waits on, for the log of a battle that takes no command: the main object's
    // own state (turns, hold, menus), every step of the shared and unit sequences with the tree
    // queued behind it and each step's wait, the core's running steps and the live effects.
    std::string describe_waits();
    bool needs_step();
    bool is_ready();
    bool is_idle();
    bool can_command(const inputter::state_t& record);
    // Holds the battle for the seconds (NaN: nothing); a later hold is kept.
    void hold_input(double seconds);
    // Whether the player's input is held: the clock is before the hold's end, or the right button
    // is held over the field. The rules read it for the player's steps (quick steps that are never
    // confused and never halt for what they meet).
    bool input_held() const;
    void update_phase_flags(inputter::state_t& record);
    void refresh(inputter::state_t& record);
    void consume_click(inputter::state_t& record, bool sound);
    // Leaves the battle core; the battle ends its stepping.
    void remove_self();
    // The core's debug overlay shows its text page to a developer holding its key: the keyboard
    // is the overlay's, and the pad's buttons do not count for the battle's bindings meanwhile.
    bool debug_takes_keyboard();
    // While input is allowed the player's skip binding is the input layer's skip key (held skip
    // follows the key configuration) and the player's direction and diagonal keys are its direction
    // keys; otherwise, and when the main object goes, they are taken back.
    void update_input_overrides(const inputter::state_t& record);
    void remove_input_overrides();
    // A box or menu opened from the battle: kept in open_menus (the battle is busy while it lives).
    bool open_modal(const std::shared_ptr<void>& node, bool sound);

    // ---- player actions (player_actions.cpp)
    void run_player_action(inputter::state_t& record);
    void start_player_action(const std::shared_ptr<unit::player_unit_t>& player, inputter::state_t& record,
                             logic::action_context_t& context);
    void run_action(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                    inputter::state_t& record, logic::action_context_t& context);
    void run_special_action(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                            inputter::state_t& record);
    void use_special_skill(const std::shared_ptr<unit::player_unit_t>& player, bool keep, inputter::state_t& record);
    void advance_turn(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                      inputter::state_t& record, int32_t direction);
    void run_turn_with_target(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                              inputter::state_t& record, int32_t direction);
    // A turn in which the player stands still (an equipment change): the still order with the
    // direction (-1 keeps it) and the run flag, then the other units' turns.
    void run_still_turn(act::order_list_t& out, const std::shared_ptr<unit::player_unit_t>& player, bool keep,
                        inputter::state_t& record, int32_t direction, bool run);
    void open_battle_menu(inputter::state_t& record);
    // Opens camp facility kind (1 the battle menu, 10 the shortcut of index) over the battle: true
    // when it opened; the click is consumed with its sound.
    bool open_camp_menu(inputter::state_t& record, int32_t kind, int32_t index);

    // ---- phase steps (phase_steps.cpp)
    void run_phase();
    void finish_player_turn();
    void run_turn_step(const std::shared_ptr<unit::player_unit_t>& player, bool keep, bool first);

    // ---- floor objects (floor_pickups.cpp)
    step_result_t pick_up_item(const std::shared_ptr<unit::litem_t>& item, unit::player_unit_t& player,
                               message_batch_t& batch);
    step_result_t trigger_trap(const std::shared_ptr<unit::ltrap_t>& trap,
                               const std::shared_ptr<unit::player_unit_t>& player, message_batch_t& batch,
                               bool passive);
    // The trap's own skill (the btSkill record of the trap's id) run through the rules on the
    // player; what the rules answer (below 0: the player was moved), 0 without a skill.
    int32_t run_trap_skill(const std::shared_ptr<unit::ltrap_t>& trap, unit::player_unit_t& player,
                           message_batch_t& batch, bool works);
    std::shared_ptr<void> ask_at_stop(const std::shared_ptr<driver::node_t>& sequence,
                                      const std::shared_ptr<unit::ltrap_t>& trap, unit::player_unit_t& player,
                                      message_batch_t& batch);
    // The two-choice question (stops at pits and the defeat): on_leave runs on no, and on yes after
    // the click wait; on_stay runs with the box when it opens.
    std::shared_ptr<void> make_two_choice_query(const std::wstring& question, const std::wstring& caption,
                                                std::function<void()> on_leave,
                                                std::function<void(const std::shared_ptr<void>& box)> on_stay);
    // What a stop's answer carries to the floor-exit ending: the stop's code (INT_MIN+1 next ...
    // INT_MIN+8 rescue), whether it is a pit, and the player's serial.
    struct stop_record_t {
        int32_t code = 0;
        bool is_pit = false;
        int32_t player_serial = 0;
    };
    // The floor-exit ending: the player falling out of sight at a pit, then result 4 with the
    // stop's code as its value (as the console's win records it) unless a result is recorded; the
    // input ends.
    void finish_floor_exit(const stop_record_t& stop);
    // The pit's presentation while its question is open: the player falls out of sight and holds
    // until the box is answered.
    void play_exit_sequence(const stop_record_t& stop, const std::weak_ptr<void>& box);

    // ---- movement and facing (move_input.cpp)
    move_command_t read_move_command(inputter::state_t& record);
    int32_t read_facing_key(inputter::state_t& record);
    // The cancel press with the hold binding: the direction of the first unit the player can
    // target, clockwise from its facing (the nearest when there is one in every direction); -1.
    int32_t cancel_facing();
    void face_direction(int32_t direction, bool reset_hover = false);
    // The pointer's rest: worked out again when the picked cell changed.
    void update_hover();
    // The cursor step: the rest is marked, and a moved pointer turns the player toward it.
    void update_hover_markers();
    // The pointer step: the floor cell under the pointer.
    void pick_cursor(const inputter::state_t& record);
    // A key took over from the pointer.
    void reset_pointer();
    // The turn guide: the floor's grid and the facing rays while the hold binding is held in the
    // command phase.
    void update_turn_guide();
    void refresh_turn_guide();
    // The range preview: the cells the player's attack reaches in its facing, shown a tenth of a
    // second after the facing settles; hide drops it.
    void update_range_preview(bool hide);
    // The picked cell's index on the floor, -1 off the floor.
    int32_t picked_cell_index() const;
    // A click latched over the field: the player turns toward the unit (or the cell) and attacks.
    move_command_t click_turn(unit::player_unit_t& player, bool left_held);
    // Walking by holding the left button toward the pointer.
    move_command_t mouse_walk(unit::player_unit_t& player, bool left_held, bool left_pressed, bool right_held,
                              inputter::state_t& record);
    // ---- command keys (command_keys.cpp)
    key_read_t read_menu_key(inputter::state_t& record, bool sample);
    key_read_t read_shortcut_key(inputter::state_t& record, bool sample);
    key_read_t read_skill_key(inputter::state_t& record, bool sample);
    bool use_skill_by_key(inputter::state_t& record, int32_t skill_id);
    // A box or window opened by the player's click or key: kept in open_menus, the click consumed
    // with its sound, the next repeated input swallowed.
    bool open_modal_from_click(inputter::state_t& record, const std::shared_ptr<void>& node);
    // The operation manual (F2, the configuration menu's manual command).
    bool open_manual(inputter::state_t& record);
    // The wheel or the scroll keys: the battle log's history window.
    bool open_log_scroll(inputter::state_t& record, int32_t amount);
    // The HUD of the battle's view; null without one.
    Interface::cockpit_t* cockpit() const;
    bool run_move_command(inputter::state_t& record, const move_command_t& command);

    // Makes the main object and enters it into the battle core's owned list and input walk.
    static std::shared_ptr<main_t> make(system_t& battle);

    // ---- fields
    std::weak_ptr<main_t> self;
    data::KEYCFG* keycfg = nullptr;
    system_t* system = nullptr;
    // The developer console and its text listeners (made by the console hook).
    std::unique_ptr<battle_console_t> console;
    std::vector<std::shared_ptr<void>> console_listeners;
    std::vector<std::weak_ptr<void>> open_menus;
    double last_walk_time = 0.0;
    int32_t* turn_ack = nullptr;
    // The last direction the player asked for that was not walked.
    std::unique_ptr<int32_t> step_record;
    bool command_ready = false;
    bool command_phase = false;
    bool quiet = false;
    // The wheel's notch count the scroll step saw last (the core's logical input counts them).
    int32_t wheel_position = 0;
    bool undecided = true;
    bool defeat_armed = true;
    int32_t phase_mode = 0;
    int32_t step_phase = 0;
    std::shared_ptr<lowers_t> pending_step;
    bool repeat_latch = false;
    bool menu_key_held = false;
    bool cancel_key = false;
    bool view_key_held = false;
    std::vector<trail_point_t> trail;
    bool latched = false;
    bool latch_suppressed = false;
    timed_value_t<int32_t> cell_latch{-DBL_MAX, -1, false};
    timed_value_t<int16_t> move_latch;
    timed_value_t<int16_t> menu_latch;
    timed_value_t<int32_t> shortcut_latch;
    timed_value_t<int32_t> command_latch;
    double hold_until = 0.0;
    // Since when the presentation has kept the battle busy (NaN while it is not), and whether
    // that long presentation was logged.
    double busy_since = std::numeric_limits<double>::quiet_NaN();
    bool long_presentation_logged = false;
    // The frames of that busy while, for its log: a slow machine shows many seconds over few frames
    // and little presentation time, a frame that stands still (a window without focus, a pause)
    // shows frames that do not run.
    struct busy_frames_t {
        uint32_t frames = 0, running = 0, window_active = 0;
        double seconds = 0.0;
        void count(const inputter::state_t& record);
    } busy_frames;
    // The frames whose input this object has been handed (the key walk tells a frame it was not
    // read in from the one before).
    uint64_t input_frames = 0;
    static constexpr double long_presentation_seconds = 20.0;
    // The skip binding registered with the input layer (null while none is), and the handles of
    // the key configuration's direction and diagonal key sets on the input layer's stacks (0 while
    // not pushed).
    std::unique_ptr<input::key_binding_t> skip_override;
    int32_t direction_keys_handle = 0;
    int32_t diagonal_keys_handle = 0;
    // The walk a walk skill planned, walked one step a frame while the battle is free.
    std::unique_ptr<logic::auto_walk_t> auto_walk;
    // What the view binding shows while it is held in the command phase: the floor's grid and
    // the frame of the room the player stands in (of the cells around the player in a corridor).
    struct room_watch_t {
        std::shared_ptr<void> grid, frame;
    };
    std::unique_ptr<room_watch_t> room_watch;
    cursor_pick_t pick;
    hover_t hover;
    std::shared_ptr<void> guide_grid, guide_facing;
    struct range_preview_t {
        double timer = 0.0;
        int32_t facing = -1;
        std::shared_ptr<void> marker;
    } range_preview;
    // The pointer position the facing read saw last.
    float previous_pointer_x = cursor_pick_t::none, previous_pointer_y = cursor_pick_t::none;
    // The menu and shortcut keys were read without camp menus to open (logged once).
    bool menu_missing_logged = false;
    // Told what the frame did (commands read, phase changes); the simulator prints it.
    std::function<void(const std::string& event)> trace;
    void note(const std::string& event)
    {
        if (trace)
            trace(event);
    }
    // Shown every order list a player's command made, before it plays; the simulator prints it.
    std::function<void(const act::order_list_t& orders)> trace_orders;

private:
    enum class frame_go_t { on, results, end };
    void latch_inputs(inputter::state_t& record);
    void clear_latches();
    frame_go_t follow_ups(inputter::state_t& record);
    void walk_step(inputter::state_t& record);
    // Starts a requested action with its target and slot; false (the request dropped) without a
    // record or a player.
    bool start_request(const info::skillinf_t* action, int32_t target, int32_t slot, inputter::state_t& record);
    template <class Request> bool start_requested(const std::shared_ptr<Request>& request, const char* kind,
                                                  inputter::state_t& record);
    // The companion call the dungeon record holds, answered: the companion arrives.
    void arrive_pending_valet();
    // The units waiting for the player's move decide; true when they made orders (played at once).
    bool wake_waiting_units();
    // The units that asked while the battle was busy decide now that it waits for a command.
    void run_queued_decisions();
    // What the command phase keeps up each frame: turn warnings, the first round's wake, the
    // condition icons.
    void command_phase_upkeep(inputter::state_t& record);
    void read_commands(inputter::state_t& record);
    void radar_step(inputter::state_t& record);
    void scroll_step(inputter::state_t& record);
    // The floor's entry voice as the first command phase begins: on a kind-3 floor not greeted
    // yet, the lines of the units that greet it; elsewhere the player's, once the dungeon asks.
    void play_entry_voice();
    // The view binding held in the command phase shows the room; let go, the room is hidden.
    void update_room_watch();
    void defeat(inputter::state_t& record);
    void victory(inputter::state_t& record);
};

// The battle's gains announced to the scripts, each step once the battle is ready: captures
// (`capture_results`, "BtlArg0" the captured id), youkon (`capture_cells`, equal cells counted,
// "BtlArg1" the count) and kotodama (`kotodama_results`, "BtlArg0" the low 16 bits of the id and
// "BtlArg1" bits 20-23). Each empties its list; false when the list was empty. Equal entries are
// announced once, in the order of their first appearance.
bool present_captures(system_t& battle);
// A named light of the battle's view: the scripts' event of that name ("win_event", "capture",
// "youkon", "kotodama") played through the battle's scene host; done runs once it has played (at
// once when the battle has no scene host).
std::shared_ptr<driver::node_t> named_light(Interface::interface_t& view, const std::string& name,
                                            std::function<void()> done);
bool present_youkon(system_t& battle);
bool present_kotodama(system_t& battle);

// The voice lines of an action list (unit id, situation) said on the battle's view after what it
// shows now.
void speak_voice_lines(system_t& battle, const std::vector<unit::action_entry_t>& entries);

// The trap rate: count times rate of every kind-13 passive of the player and of every companion
// still in the battle.
double trap_rate_sum(system_t& battle, const unit::unit_t& player);
// Whether a kind-4 trap the player stepped on fires: a dud (btConfig float 30) fires only by a
// positive trap rate; otherwise a negative rate is the chance that it fails. Draws on the trap
// generator.
bool stepped_trap_fires(system_t& battle, const unit::unit_t& player);
// Uses up one bag item that a kind-70 passive of the player names (not a worn piece): its name,
// or none when no item was used.
std::optional<std::wstring> use_cancel_item(unit::player_unit_t& player);

// The cells the player's attack reaches in its facing (passable cells only), as cell numbers.
std::vector<int32_t> attack_reach_cells(system_t& battle, const unit::unit_t& player);

// The player controller's keep byte for the player's turn: it holds only while the player keeps
// its kind-27 passive (cleared otherwise).
bool player_keep_flag(unit::player_unit_t& player);
// The player's step toward the direction (0-7) when the player may step there; the cell entry's
// orders are appended. Facing the direction in any case.
bool player_walk(act::order_list_t& orders, unit::player_unit_t& player, int32_t direction);
// What the running battle waits on (main_t::describe_waits), or nothing when no battle runs.
// Main thread only: the watch over the message loop asks for it when the loop comes round after
// a stop.
std::string describe_running_battle_waits();
// An id as the traces write it: 0x and eight hex digits.
std::string id_text(int32_t id);
// The main text of a battle text (category, id), empty when there is none.
std::wstring battle_text_of(uint32_t category, uint32_t id);
// The number of variants of battle log text id (0 when it is missing).
int32_t battle_text_variant_count(uint32_t id);

// Reads a latch: empty when written more than 0.3 s ago; the latch is cleared either way.
template <class T> T take_latch(timed_value_t<T>& latch, T empty)
{
    const bool fresh = main_clock() - latch.time <= 0.3;
    const T value = fresh ? latch.value : empty;
    latch.clear(empty);
    return value;
}

} // namespace tovel::battle
