// The state of one battle: its units and floor objects, the floor record, the master seed and
// the battle's own generators, the turn counters and queues the rules and the main object keep
// between frames, and the cached lists the rules ask for many times a turn.
//
// Ownership: `units` owns every unit by serial and `cell_index` every floor object; the other
// collections hold weak references (`ordered_units` the companions by their order key,
// `units_by_id` units by id, `top_units` the spawned top units). Walks of `ordered_units` follow
// the protocol of battle/logic/unit_walks.h: only the outermost walk erases expired entries.
//
// The battle is a game-mode core (engine/core): its process body steps it each frame and its view
// facade and 3D layer are made with it by the view maker that the battle's view installs at
// start-up (battle/system/system_view.h); a program without the view (the rules' own tests)
// makes battles without a view or 3D layer. It is made only through `make_system` (or the
// running battle's creation, battle/system/running_battle.h). At most one battle runs at a time.
// Game thread only; no locks.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/position_snapshot.h"
#include "battle/logic/unit_walks.h"
#include "battle/system/battle_seed.h"
#include "battle/system/battle_state.h"
#include "battle/system/race_table.h"
#include "battle/system/system_hooks.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "foundation/platform/random.h"

namespace tovel::battle::unit {
class valet_unit_t;
}
namespace tovel::info {
struct difficultyinf_t;
struct floorinf_t;
}
namespace tovel::data {
struct deviltry_skills_t;
struct item_generators_t;
}

namespace tovel::battle::logic {
class floor_cells_t;
}
namespace tovel::stratum {
class implement_t;
class holder_t;
}
namespace tovel::battle::act {
struct action_t;
}
namespace tovel::Interface {
class interface_t;
class implement_t;
} // namespace tovel::Interface

namespace tovel::battle {

// Where the rules and the unit set-up find the floor and the object counter. cells is the floor
// as the rules read it (walls, rooms, exits) and floor the loaded floor itself (its radar); whoever
// loads the floor sets them and keeps it alive for the battle. Without cells the rules see a floor
// of walls only.
struct floor_view_t {
    xorshift128_t* seed = nullptr;
    stratum::implement_t* floor = nullptr;
    int32_t* serial_counter = nullptr;
    const logic::floor_cells_t* cells = nullptr;
};

// The floor information: number and type in word 0 (low 16 bits the number, bits 16-23 the
// type), the floor id, the depth (default level of spawned units), the floor mode, the row in
// the floor table and the floor's map position.
struct floor_info_t {
    uint32_t number_and_type = 0;
    int32_t floor_id = 0;
    int32_t depth = 0;
    int32_t mode = 0;
    int32_t row = 0;
    int32_t map_x = 0;
    int32_t map_z = 0;
};

// A reaction an action provoked, run by the turn flow after the action: a revenge strike
// (code 0, no skill), a counter skill (123) or an alert call (237).
struct reaction_request_t {
    std::weak_ptr<unit::unit_t> reactor;
    std::weak_ptr<unit::unit_t> other;
    int32_t zero = 0;
    const info::skillinf_t* skill = nullptr;
    int32_t code = 0;
};

class main_t;

class system_t : public core::stepping::core_t {
public:
    using unit_ptr = std::shared_ptr<unit::unit_t>;

    // Reads the difficulty, the persistent integers and the dungeon record of the game data.
    // first_flag: while set the escape input ends the battle; mp_restored: the start of the
    // battle restored one point of the party's MP. Made through make_system.
    // layer3d: the battle's 3D layer (may be null), attached once the battle is made.
    system_t(const std::shared_ptr<system_t>& self, std::shared_ptr<core::has_3d_t> layer3d, bool first_flag,
             bool mp_restored);
    ~system_t() override;
    system_t(const system_t&) = delete;
    system_t& operator=(const system_t&) = delete;

    // ---- the battle as a core (system.cpp, system_backup.cpp)
    // The view facade (null in a program without the battle's view) and its implementation.
    Interface::interface_t* view_ref = nullptr;
    Interface::implement_t* view_implementation = nullptr;
    // Held while the battle is set up (actor commands go to the set-up container) and until it
    // begins; both are in the core's token list, as is the stepping token.
    std::shared_ptr<int32_t> setup_token = std::make_shared<int32_t>(0);
    std::shared_ptr<int32_t> run_token = std::make_shared<int32_t>(0);
    // The battle's main object while it lives (made by the first battle step).
    std::weak_ptr<main_t> main_ref;
    // Made by the player's step command, which hands the view a weak reference to it; released as
    // the next command phase begins.
    std::shared_ptr<int32_t> command_token;
    // Set by the initialised step.
    bool aux_byte = false;
    // The unit serials a restored snapshot marked (made by the restore).
    std::unique_ptr<std::set<int32_t>> aux_id_set;
    // The resources this battle's scene loaded: the 3D layer's and every actor's puppet parts.
    std::vector<std::shared_ptr<const void>> collect_scene_resources();
    // The first presentation of a set-up battle; acts only while setup_token is held, and sets
    // aux_byte in every case (battle_view/system).
    void on_initialized();
    // A restored battle marks again, on its view, the units its snapshot had marked (aux_id_set).
    void mark_restored_units();
    // Writes the battle snapshot into an open object (battle/system/snapshot.cpp); true.
    bool store_snapshot(encoder_t& out);
    // Whether the main object is ready for the player's command; false without one.
    bool is_input_ready();
    // The core's speed while the skip input is held: 1.0 while the battle waits for the player's
    // command (unless the setting "BtlSkipEnable" is on), else 5.0.
    double skip_speed() override;
    // Whether the main object walks a planned walk (the turns it runs meanwhile are the player's
    // steps alone); false without one.
    bool is_auto_walking() const;
    // Whether the bag entry is marked for throwing and may be thrown now, as the battle's data
    // interface answers for this battle and its main object (without one, for none); each ask
    // advances the order serial as every data interface does (battle_view/system).
    bool can_throw_marked(int32_t bag_index);
    // Lets the battle's process body park itself at its next draw (the battle has ended).
    void release_stepping_token() { stepping_token_.reset(); }

    // ---- the registry ----
    // Enters a unit into `units` under its serial and into `units_by_id` under its record's id.
    void add_unit(const unit_ptr& unit);
    // Enters a companion into `ordered_units` under its order key.
    void register_unit(const unit_ptr& unit, uint32_t order_key);
    // Removes a unit from `units` (the weak maps let it go on their next sweep).
    void remove_unit(uint32_t serial);

    // The player unit: cached weakly, else the first unit in serial order on the player's side.
    std::shared_ptr<unit::player_unit_t> get_player();
    // The player's voice line for a situation (a trap that missed, an item that cancelled it):
    // one entry {player's unit id, 0, situation} when the player can act in that situation and
    // its record speaks; none without a player.
    unit::action_list_t player_voice_lines(int32_t situation);
    const std::vector<int32_t>& unit_cells();
    std::vector<int32_t> special_object_cells();
    bool rect_hits_cell_set(const stratum::grid_rect_t& rect);
    // A special trap on the floor: the first with a final code, else the last with code
    // INT_MIN+2, else the last with INT_MIN+1; the preset when there is none.
    struct special_trap_t {
        std::shared_ptr<unit::object_t> trap;
        int32_t kind = -1;
        int32_t code = 0;
        int32_t word = 0;
        bool byte = false;
    };
    special_trap_t find_special_trap(const special_trap_t& preset);
    special_trap_t find_any_special_trap() { return find_special_trap({}); }
    int32_t count_live_units();
    bool has_any_unit(bool alive);
    bool has_unit(int32_t id, bool alive);
    unit_ptr unit_by_id(int32_t id, bool alive);
    std::pair<int32_t, int32_t> turn_order_key(const unit::unit_t& unit) const;
    std::vector<unit_ptr> find_units(bool alive);
    unit_ptr last_live_unit();
    unit_ptr previous_unit(const unit::unit_t& unit, uint32_t order_key, bool alive);
    unit_ptr next_unit(uint32_t order_key, bool alive);
    unit_ptr first_unit(bool alive);
    struct summon_candidate_t {
        int32_t zero = 0;
        std::shared_ptr<unit::player_unit_t> player;
        const info::unitinf_t* record = nullptr;
    };
    summon_candidate_t summon_candidate(int32_t id, bool alive);
    bool can_summon(int32_t id);
    bool has_live_top();
    // Remembers a spawned top unit.
    void add_top_unit(const unit_ptr& unit) { top_units.push_back(unit); }
    const data::deviltry_skills_t* refresh_valet_skills();

    // Scaled amounts: times the top factor, the turn-warning rate and the difficulty's scale.
    int32_t scaled_amount(int32_t amount, bool top);
    int32_t scaled_config_amount(int32_t entry);
    int32_t scaled_unit_amount() { return scaled_amount(1, has_live_top()); }

    // The level of a unit spawned on this floor: the depth for INT_MIN, plus the difficulty's
    // level offset for the depth in level mode 1 (the strong table for strong units).
    int32_t spawn_level(int32_t level, int32_t level_mode, bool strong) const;

    // ---- floor objects ----
    // Puts a trap (kinds 3, 4, 5, 12) or another fixed object on the floor and files it in the
    // cell index; null for an item kind. level 0 takes the record's level; reveal > 0 shows a
    // concealed trap, < 0 conceals it when its record says so, 0 keeps the record's value. An
    // effect that lays objects hands a callback held by its counter (callback_held_by): the new
    // object's actor stays faded out while the counter lives, that is until the action's discard
    // sub-order lets it go as the action plays; without one the actor shows at once.
    std::shared_ptr<unit::lower_t> add_trap(const info::unitinf_t& record, stratum::grid_point_t cell, int32_t level,
                                            int32_t reveal, const actor_callback_t& callback = nullptr);
    // Puts an item on the floor. mode says why (0 initial items, 2 the scripts' selected item,
    // 1 and above 5 keep the appraisal state as given); the others take the state the dungeon
    // run remembers for the item's kind.
    std::shared_ptr<unit::litem_t> add_item(const info::unitinf_t& record, stratum::grid_point_t cell, int32_t mode,
                                            const data::item_t& entry);

    // Takes a floor item into the party's bag: -1 (nothing changes) for a worn piece or an item
    // the bag refuses, else its index in the bag; the item then leaves the cell index. Telling
    // the view is the caller's.
    int32_t take_floor_item(const unit::litem_t& item);
    // The items under a unit that came onto a new cell, taken into the bag (the skip input
    // leaves them all). Any other floor object there that is not marked never-treated blocks
    // the pickup: nothing is taken and blocked is set, leaving the cell to the phase steps. A
    // cell with items is looked at once: it becomes last_player_cell, and the same cell again
    // takes nothing.
    struct items_under_t {
        std::vector<std::shared_ptr<unit::litem_t>> picked;
        std::vector<std::shared_ptr<unit::litem_t>> left;
        bool blocked = false;
    };
    items_under_t pick_up_items_under(const unit::unit_t& unit);

    // ---- new units ----
    // An enemy spawned on the floor: level by the depth and the difficulty (level INT_MIN: the
    // depth), side byte by strength, seeds rotated by the cell. Entered into the registry and
    // given its actor on the field, unless the rules present it themselves with an add-actor
    // order (no_actor); a top unit is remembered and its death motion measured once its actor is
    // queued. A mutant of a record marked for it (bit 1 of byte 73) comes as the record's variant
    // in "btRelation" when the unit table has it. Null when the unit cannot be made.
    //
    // With a callback the actor is queued behind what the view plays now (the second container)
    // and stays faded out while the callback lives; the view then runs the callback on the actor
    // (held weakly: one gone by then runs nothing). fade makes the actor come back gradually once
    // the callback is gone, else at once. The cell set goes to the unit's set-up record.
    struct spawn_request_t {
        const info::unitinf_t* record = nullptr;
        stratum::grid_point_t cell{0, 0};
        int32_t direction = 4;
        int32_t level_mode = 0;
        int32_t level = INT_MIN;
        bool strong = false;
        bool mutant = false;
        bool no_actor = false;
        actor_callback_t callback;
        bool fade = false;
        const std::vector<stratum::grid_point_t>* cells = nullptr;
    };
    std::shared_ptr<unit::unit_t> spawn_unit(const spawn_request_t& request);
    // Queues the unit's actor on the field (set up with the battle while its set-up lasts, else
    // in play: behind what the view plays now when a callback is given) through the unit_added
    // placement hook, followed by the callback's fade and run as spawn_request_t says.
    void create_unit_actor(const unit_ptr& unit, const actor_callback_t& callback = nullptr, bool fade = false);
    // Loads the bodies the unit's kind-41 passives name, before its actor may need one.
    void preload_other_bodies(const unit::unit_t& unit);
    // Fades the unit's actor out behind what the view plays now, for as long as owner lives (a
    // unit that burst into others stays faded while the new ones come in). Nothing without a view.
    void queue_actor_fade(const unit::unit_t& unit, const std::shared_ptr<int32_t>& owner);
    // The start state of the generator of a unit the battle places or summons (the player, a
    // companion), from its serial and the battle's seed words: never the all-zero state, which
    // would draw 0 for ever. A spawned enemy's words come from its cell instead.
    void seed_unit(unit::unit_init_t& init) const;
    // A companion joining beside the player: on the nearest free cell around the position (the
    // player's cell when unset); null without a player, when the id is already a unit or no btUnit
    // record, when it has not joined the party, or when no cell is free. Its actor is queued
    // through the unit_added placement hook.
    std::shared_ptr<unit::unit_t> add_valet(int32_t id, stratum::grid_point_t cell, bool keep_direction, bool keep_hp,
                                            bool alive);
    // A companion joining during a turn or an action (a summon or a recall): at the preferred
    // cell when it may stand there, else at the first free cell around the centre rectangle
    // (around the player without one), with full HP, the join key after the last, and the called
    // flag, the source id and the token kept in the unit. Null when can_summon refuses the id or
    // no cell is free; nothing is changed then.
    std::shared_ptr<unit::valet_unit_t> add_valet(int32_t id, int32_t source_id, const std::shared_ptr<int32_t>& token,
                                                  const stratum::grid_rect_t* centre,
                                                  const stratum::grid_point_t* preferred, bool called);
    // The join key of a companion in ordered_units; -1 when it is not there.
    int32_t join_key_of(const unit::unit_t& unit);

    // ---- spawn table and reserves ----
    // The floor's spawn table, filled from the floor's race slots the first time it is asked
    // while it is empty and the floor has a row (ids from the default row, weights from the
    // current one; slots of weight 0 or less left out).
    race_table_t& floor_spawn_table();
    // An enemy placed before the battle that can pass for another kind (kind-84 passives) starts
    // disguised, by the chance of its best kind-84 value; special units never do. True when it
    // was disguised.
    bool disguise_initial_enemy(unit::unit_t& unit);
    // The first spawn after a floor was loaded: the bodies of every race the floor may spawn
    // are loaded now, before any of them is needed (once per floor).
    void preload_floor_races();
    // Enemies spawned next to the position (anywhere when it is unset), one attempt per count:
    // while the floor's population is below its limit (not asked with bypass set), a kind drawn
    // from the spawn table, a mutant with chance p. The units made, in order.
    std::vector<unit_ptr> make_reserves(stratum::grid_point_t position, int32_t direction, int32_t count,
                                        int32_t ignored, bool bypass, float p);
    // Enemies the floor sends on its own (a lure the player carries): count kinds drawn from the
    // spawn table, each on a free cell away from the player and outside the player's room, with
    // its actor queued at once. The handle is the caller's to keep for as long as their arrival
    // plays; no population limit, no mutants. The units made, in order.
    std::vector<unit_ptr> spawn_floor_units(int32_t count, const std::shared_ptr<int32_t>& handle);

    // ---- placement cells ----
    // The floor's candidate cells (cell indices) for new objects: passable cells (only those
    // outside rooms, or every room cell, when asked), less the excluded rectangle, the player's
    // room when asked and the floor has 2 rooms or more; empty when fewer than 10 remain. A
    // margin d keeps cells away from the player (narrowed down to 0 while fewer than 10 remain).
    // Occupied cells come first, free cells last, each part shuffled with a copy of the placing
    // generator, which itself moves on by one output per list.
    std::vector<int32_t> make_placement_filter(int32_t margin, bool exclude_player_room, bool outside_rooms_only,
                                               bool room_cells, const stratum::grid_rect_t* excluded);
    // The floor's placement cells outside the excluded rectangle (none when fewer than 10).
    std::vector<int32_t> collect_placement_cells(const stratum::grid_rect_t* excluded)
    {
        return make_placement_filter(0, false, false, false, excluded);
    }
    // Takes a cell for the record from the back of the list: with the room-balance chance first a
    // cell of a least-filled room, else the first cell the record may enter. A direction of 8 or
    // more is drawn; a position set in full is kept.
    bool choose_placement_cell(const info::unitinf_t& record, stratum::grid_point_t& position, int32_t& direction,
                               const std::vector<int32_t>& list, double balance_chance);
    // The warp's pick: at most tries cells from the back of the list, the first the record may
    // enter; false when none.
    bool pick_placement(const info::unitinf_t& record, const std::vector<int32_t>& list, int32_t tries,
                        stratum::grid_point_t& out);

    // Drops the cached cell lists (units or floor objects changed).
    void drop_unit_cells() { unit_cells_cache.reset(); }
    void drop_object_cells() { object_cells_cache.reset(); }

    // The battle's difficulty record and what it waives (the MP of the player's skills).
    void set_difficulty(const info::difficultyinf_t* record);

    // ---- members ----
    const info::difficultyinf_t* difficulty = nullptr;
    xorshift128_t seed{0, 0, 0, 0};
    battle_state_t battle_state;
    int32_t serial_counter = 1;
    floor_info_t floor_info;
    // x + y times the floor width; -1 outside the floor.
    static int32_t cell_number(int32_t x, int32_t y)
    {
        return int32_t(stratum::grid_cell_index(uint32_t(x), uint32_t(y)));
    }
    uint32_t floor_weather = 0;
    floor_view_t floor_view;

    std::weak_ptr<unit::player_unit_t> player_cache;
    struct every_unit_cache_t {
        logic::unit_map_t<unit::unit_t> units;
        uint32_t revision = 0;
        size_t unit_count = 0;
        bool made = false;
    };
    every_unit_cache_t every_unit_cache;
    logic::unit_map_t<unit::unit_t> ordered_units;
    int32_t walk_depth = 0;
    std::map<uint32_t, std::pair<int32_t, int32_t>> turn_keys;
    std::map<int32_t, std::weak_ptr<unit::unit_t>> units_by_id;
    std::map<uint32_t, unit_ptr> units;
    // Every change of `units` (a unit added, removed, or the whole set cleared) moves this on.
    uint32_t units_revision = 0;
    // Every unit of `units` by serial, as the walks over all of the battle's units take them
    // (battle/logic/battle_walks.h), with the depth of those walks. Made again once `units`
    // changed, but never while such a walk runs: a walk nested in another sees the map the outer
    // one walks.
    logic::unit_map_t<unit::unit_t>& every_unit_map();
    int32_t every_unit_walk_depth = 0;
    unit::cell_index_t cell_index;
    std::vector<std::weak_ptr<unit::unit_t>> top_units;
    std::unique_ptr<std::vector<int32_t>> unit_cells_cache;
    std::unique_ptr<std::vector<int32_t>> object_cells_cache;

    battle_generators_t generators;
    std::unique_ptr<race_table_t> race_table;
    Xorshift::xorshift_t<64>* default_generator = &generators.rtrap;

    bool no_first_flag = false;
    bool mp_restored_flag = false;
    bool first_flag = false;
    bool floor_loaded_flag = false;
    bool begun_flag = false;
    bool stage_entry_flag = true;
    int32_t rate_index = -1;
    // The rate factor of scaled_amount as this battle read it, and the level it was read for.
    int32_t rate_factor_for = INT_MIN;
    double rate_factor = 1.0;
    bool aux_flag = false;
    std::set<int32_t> lyki;
    std::set<int32_t> lyriki;

    int32_t acknowledged_turns[2] = {0, 0};
    int32_t pc_turns = 1, ex_turns = 0, en_turns = 1, tw_turns = 0;
    // Set by the turn whose player step came onto floor objects that the phase steps treat
    // (a trap, a stop): the others have not had their turn yet, and the counter that lets them
    // is left behind; the main object takes it when it counts the turn.
    bool turn_cut_by_objects = false;
    bool turn_flag_1 = true, turn_flag_2 = true;
    // Pending decisions of waiting units run once in the battle's first round; a restore sets it
    // again when the enemies have not had their first turn yet (en_turns == 1).
    bool first_round_wake = true;
    bool npc_wake_pending = false;
    int32_t last_player_cell = -1;
    int32_t victory_wait = 0;
    int32_t general_word_2 = 0;
    bool general_flag_2 = false;
    int32_t general_flag_1 = 0;
    bool general_flag_3 = false;
    bool finish_asap = false;
    bool save_disabled = false;
    std::unique_ptr<std::deque<int32_t>> hi;

    // The decision slots of computer-controlled units: the battle's decision count, the units
    // (by serial) waiting for an opponent to come close, and whether the battle is idle (no
    // check installed: never).
    int32_t decision_count = 0;
    std::set<uint32_t> waiting_units;
    std::function<bool()> idle_check;
    // Action orders whose record asks the battle to keep track of them (btSkill byte 81 bit 4).
    std::vector<std::weak_ptr<act::action_t>> registered_actions;

    // The companion change counter (the rules' companion_changes) when the skill list was last
    // counted; one below it in a new battle.
    int32_t valet_skill_stamp = 0;
    const data::deviltry_skills_t* valet_skills = nullptr;

    // Serials of units an attack spared at 1 HP, oldest first.
    std::deque<int32_t> spared_serials;
    // The battle's turn counter and action counter (the cell memories compare with them).
    int32_t turn_count = 0;
    // Turns that passed while time stood still.
    int32_t stopped_turn_count = 0;
    int32_t action_count = 0;
    // Reactions queued by the running action, oldest first.
    std::deque<reaction_request_t> reaction_queue;
    // Where the units stood at the last turn's last step: a turn starts from it, so that while
    // no unit came, went or moved since, it finds its entries made (the turn holds it meanwhile).
    logic::unit_position_snapshot_t turn_positions;
    // Where the units stand, by column, for the nearest-unit questions of the hostile order.
    logic::unit_origins_t unit_origins;
    // The last noise: {turn, unit serial}.
    std::pair<int32_t, int32_t> noise_stamp{0, 0};
    // Companions waiting for a friendly unit's move before they decide.
    std::vector<std::weak_ptr<unit::unit_t>> move_watchers;
    // An object waiting to be discarded with the next action's presentation.
    std::shared_ptr<void> pending_discard;
    // Objects that live exactly as long as the battle (the field side's shared model loads).
    std::vector<std::shared_ptr<void>> kept_for_battle;
    // The rectangles units dashed through ({rectangle, flag}), oldest first, for the view.
    std::vector<std::pair<stratum::grid_rect_t, int32_t>> trail;
    // Tokens of retreats: the battle ends as a retreat once the presentation dropped one.
    std::vector<std::weak_ptr<int32_t>> exit_waits;
    using view_hooks_t = tovel::battle::view_hooks_t;
    view_hooks_t view_hooks;
    // Every unit with a kind-79 passive counts as inside a special area.
    bool area_flag = false;
    // Units queued for an extra turn (serials), made on demand.
    std::unique_ptr<std::deque<int32_t>> extra_turns;
    // What the turn flow reads of the floor: the spawn record (period in turns, 0 or less: no
    // spawning; the wanted count, drawn from [low, high] when high is larger) and the floor's
    // step rules (no hunger, the hunger-rate flag with its minimum step and factor, at most one
    // HP lost a step, no death of friendly units).
    struct turn_floor_t {
        bool has_spawn_record = false;
        int16_t spawn_period = 0;
        int8_t spawn_low = 0;
        int8_t spawn_high = 0;
        bool no_hunger = false;
        bool hunger_rate = false;
        int32_t min_hunger_step = 0;
        double hunger_factor = 0.0;
        bool one_hp_loss = false;
        bool no_death = false;
    };
    turn_floor_t turn_floor;
    // Whether new enemies spawn at the turn's end; the battle's HP drain switch and mode (mode 2
    // never drains); the step counter of the party's satiety; the two flags of a finished step.
    // (The cell of the last pickup is last_player_cell.) (The regeneration block is the battle state's state_word_1.)
    bool spawning = true;
    bool drain_switch = false;
    int32_t battle_mode = 0;
    int32_t satiety_steps = 0;
    bool step_flags[2] = {false, false};
    // What the markers show: a mode (0 none, 1 blind) and the ids of the marked objects.
    struct marker_state_t {
        int32_t mode = 0;
        std::set<int32_t> ids;
    };
    marker_state_t marker_state;
    // The BtlExclamation setting, read when the battle is made: enemies coming into sight note
    // themselves for the exclamation over the player. The first set holds the units that went out
    // of sight since the battle last waited for a command, the second the enemies that came into
    // sight (not straight back); the view's discard of their sighting handles keeps `notice_ref`
    // alive until the enemies show.
    bool exclamation = false;
    std::set<int32_t> first_notice_set;
    std::set<int32_t> second_notice_set;
    std::weak_ptr<int32_t> notice_ref;
    // The battle's cost waivers: waive_mp_cost takes no MP for the player's actions (the menus
    // ask it too), set from the difficulty (set_difficulty); waive_satiety_cost keeps the player's
    // satiety through actions and steps.
    static constexpr uint8_t waive_mp_cost = 0x02;
    static constexpr uint8_t waive_satiety_cost = 0x20;
    uint8_t cost_waivers = 0;
    bool waives(uint8_t bits) const { return (cost_waivers & bits) != 0; }
    // Set when a unit of the other side was defeated in this battle.
    bool defeat_mark = false;
    // What the capture hooks answered for defeated units: {result, cell} pairs and cells, in
    // order.
    std::vector<std::pair<int32_t, int32_t>> capture_results;
    std::vector<int32_t> capture_cells;
    // The companions that captures of this battle made: {companion unit id, cell number of the
    // centre of the player (of the captured unit without a player)}, in order.
    std::vector<std::pair<int32_t, int32_t>> captured_valets;
    // Kotodama gained in this battle: {kotodama id, cell number}, in order; the main object
    // announces and empties them.
    std::vector<std::pair<int32_t, int32_t>> kotodama_results;

    // Skills the player performs after the current action: the follow-up queue (first: it was
    // empty before the entry came) and the hand-over heap (the smallest priority on top). The
    // battle's input step empties both.
    struct follow_up_t {
        const info::skillinf_t* record = nullptr;
        uint8_t first = 0;
    };
    std::deque<follow_up_t> follow_ups;
    struct handover_entry_t {
        const info::skillinf_t* record = nullptr;
        int32_t reaction_flag = 0;
        int32_t reaction_value = -1;
        int32_t priority = 0;
        uint8_t byte = 0;
        // The order of arrival: equal priorities run in it.
        uint64_t arrival = 0;
    };
    std::vector<std::unique_ptr<handover_entry_t>> handovers;
    uint64_t handover_arrivals = 0;
    // Player actions asked for from outside a command (the battle's menus and script calls): the
    // queued ones run as soon as the battle is free, the command ones only once it can take a
    // command, one a frame, oldest first. A request without a record is dropped.
    struct action_request_t {
        const info::skillinf_t* record = nullptr;
        int32_t target = 0;
        int32_t slot = -1;
    };
    std::deque<std::shared_ptr<action_request_t>> queued_actions;
    std::deque<std::shared_ptr<action_request_t>> command_actions;
    // The condition icons refresh a quarter second after the turn count last changed.
    int32_t refresh_stamp = 0;
    double refresh_timer = 0.0;
    // Adds a hand-over and restores the heap order.
    void push_handover(std::unique_ptr<handover_entry_t> entry);
    // Takes the top hand-over out (null when there is none): the smallest priority, equal
    // priorities in arrival order.
    std::unique_ptr<handover_entry_t> pop_handover();

    // The amount rolled for a tuned reward (the defeat DP by unit class, the pipeline's DP): the
    // entry's scaled amount (scaled_config_amount).
    int32_t roll_reward(int32_t entry);
    // Whether a defeated unit rewards as a special one (the third defeat DP class): whether its
    // spawn marked it special (bit 1 or 2 of its second flag byte, bit 2 or 3 of its first).
    bool is_special_unit(const unit::unit_t& unit) const;

    // ==== floors, placement, unit order and turn warnings ====
    // (battle/system/floor_loading.cpp, floor_progression.cpp, unit_order.cpp, turn_warnings.cpp,
    // player_placement.cpp)

    // ---- floor loading ----
    // What the battle knows of the floor it loaded, so that a restored battle loads it again:
    // kind 1 generated from a rank, kind 2 built at a map position.
    struct floor_descriptor_t {
        int32_t kind = 0;
        int32_t version = 0;
        int32_t rank = 0;
        int16_t x = 0;
        int16_t z = 0;
        std::string name;
    };
    std::optional<floor_descriptor_t> floor_descriptor;
    using floor_loader_t = tovel::battle::floor_loader_t;
    floor_loader_t floor_loader;
    // Loads the floor the persistent integers name (6 floor word, 7 floor id, 18 its second word)
    // by the floor's type; false without a floor row or when the floor cannot be made.
    bool load_stratum(bool environment);
    bool load_stratum_by_rank(int32_t style, int32_t rank, const std::string& name, int32_t version,
                              bool environment);
    bool load_stratum_at(int32_t x, int32_t z, const std::string& name, int32_t version, bool environment);
    bool finish_floor_load(const std::string& name, int32_t version, bool environment);
    // The weather word of a floor: bits 0-7 the weather (1 rain, 2 snow), bit 8 first time in the
    // game, 0x200 rain (or the preset's wet flag), 0x400 snow.
    uint32_t compute_floor_weather();
    void reset_floor_caches();
    // The current floor row (persistent integer 7 as loaded), null when the table has none.
    const info::floorinf_t* current_floor_row() const;
    // _BTL_NextFloor: moves the persistent floor integers on (a branch floor, back from one, or
    // the next floor row); false when nothing changed.
    bool next_floor(bool first, bool second, bool third);
    // The debug console's maze value: above 0 a kept floor of type 2 is entered as type 3.
    int32_t debug_maze = 0;
    // The floor made by the battle's own holder and the rules' view of it.
    std::shared_ptr<stratum::holder_t> floor_holder;
    std::shared_ptr<logic::floor_cells_t> floor_holder_cells;

    // ---- unit order ----
    // The order key of a registered unit: {number, flag}; keys with the flag clear come first.
    std::pair<uint32_t, bool> order_key_of(const unit::unit_t& unit) const;
    // Enters a companion under its key; a key already taken gives the one after the greatest.
    void register_unit_keyed(const unit_ptr& unit, uint32_t number, bool flag);
    // Puts the live units in key order with strictly increasing keys.
    void normalize_unit_order();
    // Enters restored companions after every other unit, then normalises.
    void reorder_valets(std::vector<unit_ptr> companions);
    uint32_t player_serial_or_zero();

    // ---- turn warnings ----
    // Announces a long stay on the floor when the ex-turns since `tw_turns` pass the next
    // configured threshold (btConfig 53 levels, 54 + 3i thresholds); quiet shows no log line.
    void check_turn_warnings(bool quiet);
    void announce_turn_warning(int32_t level, bool quiet);
    int32_t warning_announced = 0;
    int32_t warning_threshold = 0;
    int32_t warning_level = 0;
    int32_t warning_seen_turns = 0;
    using warning_hooks_t = tovel::battle::warning_hooks_t;
    warning_hooks_t warning_hooks;

    // ---- units and objects the scripts add ----
    // Chooses the direction (8 or more: drawn) and, unless both coordinates are set, a cell in a
    // room away from the player by the margin; false when no cell fits.
    bool place_unit_anywhere(const info::unitinf_t& record, stratum::grid_point_t& position, int32_t& direction,
                             int32_t margin, bool exclude_player_room, double balance_chance);
    // _BTL_AddAnyUnit: an enemy (kind 1) or a trap or fixed object of any other kind but 0 and 2,
    // at (x, y) (each INT_MIN: chosen), with the margin lowered until a cell fits. The serial of
    // what was made, 0 when nothing was.
    int32_t add_any_unit(int32_t id, int32_t x, int32_t y, int32_t direction, int32_t level, int32_t flags);

    // ---- player placement ----
    // The cell a player placed without (x, y) takes: the middle of a room chosen by the next
    // output of gen_a (not advanced), the floor's centre cell on a floor without rooms; a given
    // coordinate is kept.
    stratum::grid_point_t player_start_cell(stratum::grid_point_t cell);
    // Makes the player unit of a unit id at the cell (mode 5 placing, 1 switching the active
    // player): the party HP carries over when it was lower, every other player unit is taken out
    // of the battle and persistent integer 0 becomes the id. Null without a btUnit row.
    std::shared_ptr<unit::player_unit_t> make_player_unit(int32_t id, stratum::grid_point_t cell, int32_t direction,
                                                          int32_t mode);
    // _BTL_SetPlayer's placement: the player (at the start cell when the cell is unset, direction
    // -1 as 4) and every active companion, each next to the one made before it.
    struct placement_result_t {
        bool ok = false;
        std::shared_ptr<unit::player_unit_t> player;
        std::vector<unit_ptr> companions;
    };
    placement_result_t set_player(int32_t id, stratum::grid_point_t cell, int32_t direction, bool keep_hp);
    // The placement side of switching the active party member: without a player the member is
    // placed as _BTL_SetPlayer places it with no cell given (a room's middle, not (-1, -1));
    // with one the member takes over the player's cell and direction in mode 1. Null when no
    // unit was made.
    std::shared_ptr<unit::player_unit_t> place_active_player(int32_t id);
    // After _BTL_SetPlayer's placement: the party carries into the battle only the conditions
    // marked to be kept, and companions who stayed away forget theirs.
    void place_party();
    // One unit of the party: its conditions not marked to be kept fall away (the unit takes back
    // the record it was made with); the player of a run that is still being set up (persistent
    // integer 22 above 0) gets back, through skill 0x1000055, the conditions of that skill it
    // lost, and integer 22 becomes -1. What changed is shown on the unit's actor.
    using condition_settlement_t = tovel::battle::condition_settlement_t;
    condition_settlement_t place_unit_conditions(unit::unit_t& unit, bool player);
    using player_link_t = tovel::battle::player_link_t;
    using placement_hooks_t = tovel::battle::placement_hooks_t;
    placement_hooks_t placement_hooks;

    // ==== filling a floor ====
    // (battle/system/floor_records.cpp, initial_stops.cpp, initial_traps.cpp, initial_items.cpp,
    // initial_enemies.cpp, reward_items.cpp, floor_hook.cpp, camera_looks.cpp)

    // ---- floor rows relative to the current floor ----
    // The floor row offset rows away (positive: the deepest row up to offset ids on whose depth
    // is not beyond the current one; negative: the same the other way); the current row when none
    // qualifies or the offset is 0.
    const info::floorinf_t* floor_record_at(int32_t offset) const;
    // The rows the difficulty names for the floor's items, stops, rewards and captures, each
    // worked out once per battle.
    const info::floorinf_t* item_floor_record();
    const info::floorinf_t* stop_floor_record();
    const info::floorinf_t* reward_floor_record();
    const info::floorinf_t* capture_floor_record();
    struct floor_record_cache_t {
        bool computed = false;
        const info::floorinf_t* row = nullptr;
    };
    floor_record_cache_t floor_record_cache[4];

    // ---- initial stops, traps, items ----
    // BTL_AddInitialStop: the floor's stops (units and fixed objects) in two passes; true when
    // one was placed.
    bool add_initial_stop_set();
    // One pass of stop placement: the count from the range, the stop tables of the difficulty
    // (the fixed ones when forced), units outside rooms only with the unit flag, the special
    // stops 1013-1016 only with the special flag.
    bool add_initial_stops(int8_t min, int8_t max, bool unit_flag, bool special_flag, bool force);
    // The weight factor of stop 1014 (NaN until first asked): grows with the floor's races whose
    // btUnit byte 72 has its top bit set.
    double stop_1014_factor();
    double stop_1014_factor_cache = __builtin_nan("");
    // _BTL_AddInitialTrap (use maximum: the debug console's count): true when a trap was placed.
    bool add_initial_traps(bool use_maximum, bool exclude);
    // The traps of the difficulty drawn by weight (unique traps at most once by draw), after the
    // fixed traps when asked. The number placed.
    int32_t scatter_traps(const info::floorinf_t* row, int32_t count, bool exclude, bool restricted, bool fixed);
    // BTL_AddInitialItem (use maximum: every range at its maximum): true when an item was placed.
    bool add_initial_items(bool use_maximum);
    // The quotas of the item categories (index 0 the total) for the item floor row; empty when
    // the row gives no item. Exposed for the tests of the balancing.
    std::vector<int32_t> item_quotas(const info::floorinf_t& row, bool use_maximum);
    // A new item of the record put on a cell chosen from the list; the placed object or null.
    std::shared_ptr<unit::litem_t> place_new_item(const info::unitinf_t& record, const std::vector<int32_t>& list);

    // ---- initial enemies ----
    // _BTL_AddInitialEnemy (kind 1: the first is a mutant, 2: mutants by chance) and
    // _BTL_AddInitialRescueEnemy (kind 0, count 1): count INT_MIN takes the floor's range.
    // A mutant reserved by BTL_ReserveMutant (kinds other than 1) comes once per call: for the
    // first race drawn that the player has defeated before, when the dungeon run's mutant roll
    // succeeds and the race can be captured; it is one enemy more than asked.
    bool add_initial_enemies(int32_t kind, int32_t count);
    // The roll of a reserved mutant of the race (the run's mutant count grows when it comes).
    bool reserved_mutant_roll(int32_t id);
    // BTL_ReserveMutant: the reservation is kept with the battle.
    void reserve_mutant()
    {
        if (general_flag_1 == 0)
            general_flag_1 = 1;
    }

    // ---- rewards ----
    // The reward switches: ordinary kotodama, boss kotodama, ordinary youkon, boss youkon,
    // ordinary youriki, boss youriki. The cancellers clear them.
    bool reward_switches[6] = {true, true, true, true, true, true};
    // _BTL_AddRewardItem: equipment, armour, accessories and tools around the cell, bonus items
    // by chance, then the kotodama (1) or the boss youkon (minus its amount), else 0. The item
    // generators are left as they were found.
    int32_t add_reward_items(int32_t x, int32_t y, int32_t direction, int32_t kotodama, bool exclude, float bonus);
    // A reward item just put on the floor: its entry is settled as a reward's (the property
    // generators, the row's stack, appraised as rewards are), it drops onto its cell and its
    // name shows beneath it. False for no item.
    bool finish_reward_item(const std::shared_ptr<unit::litem_t>& item, const info::floorinf_t* floor_row,
                            data::item_generators_t& generators);
    // The kotodama text id a defeat grants (0: none); the youkon chance (0, 1 ordinary, 2 boss)
    // and amount; the youriki chance of a defeated unit (0, 1, 2).
    uint32_t kotodama_reward(int32_t value, bool boss);
    int32_t youkon_chance(bool boss, int32_t variant);
    int32_t youkon_amount(int32_t kind);
    int32_t youriki_chance(int32_t id, const unit::unit_t& unit, int32_t variant);
    bool capture_group_check(const unit::unit_t& unit);
    std::set<int32_t> captured_groups;
    using script_queries_t = tovel::battle::script_queries_t;
    script_queries_t script_queries;
    std::optional<int32_t> get_stage_rank(int32_t rank);
    // The floor's stage rank (bosses of rank 2 and 3 get their rank skills): the script is asked
    // once a battle, with the floor's number; 0 without an answer.
    int32_t stage_rank();
    std::optional<int32_t> stage_rank_answer;
    bool stage_rank_asked = false;

    // ---- summons, floor hook, popups, dead time ----
    // The longest death motion of the spawned units (NaN before the first).
    double dead_time = __builtin_nan("");
    // Asks the view for the death motion's length of a spawned unit (unset: none).
    std::function<double(const unit::unit_t& unit)> death_motion_length;
    void note_dead_time(const unit::unit_t& unit);
    // Announces each companion skill that became available since the last look.
    void added_summons();
    // Bag items with a growth passive transform by chance and grow; true when one transformed.
    bool mature_bag_items();
    // The floor's reveal flags on the radar and the unit markers.
    void apply_floor_radar(uint32_t reveal_flags);
    void popup_kotodama(uint32_t text_id, bool flag, stratum::grid_point_t cell);
    void popup_youkon(int32_t n, bool flag, stratum::grid_point_t cell);
    using fill_command_t = tovel::battle::fill_command_t;
    std::function<void(const fill_command_t& command)> fill_view;
    void push_fill_command(fill_command_t command);

    // ---- camera looks ----
    using look_request_t = tovel::battle::look_request_t;
    bool look_boss(const look_request_t& request);
    bool look_player(double time);
    std::shared_ptr<int32_t> boss_light_owner;
    bool orbit_changed = false;
    using camera_state_t = tovel::battle::camera_state_t;
    std::function<camera_state_t()> camera_state;

private:
    // Construction steps 11 and 12 and the teardown of the view (system.cpp).
    void finish_core();
    void release_view();
    std::shared_ptr<core::has_3d_t> layer3d_part_;
    core::has_adv_t adv_part_;
    std::shared_ptr<int32_t> stepping_token_ = std::make_shared<int32_t>(1);
    std::shared_ptr<void> view_owner_;

    // Floor-object walk shared by the cached cell lists.
    std::vector<int32_t> sorted_cells(bool objects);
    // The ordered_units entry of a unit: by its key, else by a search from the first entry.
    logic::unit_map_t<unit::unit_t>::iterator find_ordered(const unit::unit_t& unit, uint32_t order_key);
};

// A new battle system: first_flag makes it escapable, mp_restored tells that its start restored
// one point of the party's MP.
std::shared_ptr<system_t> make_system(bool first_flag, bool mp_restored);

// Forgets the companions' skill set shared by every battle (the reset of the game data).
void drop_valet_skill_cache();

// Alive: the unit exists and has at least 1 HP.
inline bool is_alive(const unit::unit_t& unit)
{
    return unit.hp() >= 1.0;
}

// The side bytes of a unit's type word: the first (bit 0 player, bit 1 companion) and the
// second (bit 1 top unit).
inline uint8_t first_flag_byte(const unit::unit_t& unit)
{
    return uint8_t(unit.type);
}
inline uint8_t second_flag_byte(const unit::unit_t& unit)
{
    return uint8_t(unit.type >> 8);
}

// The setting "BtlExclamation" every new battle reads; the program installs it at start-up
// (without it battles are made with the setting off).
void set_exclamation_setting(std::function<bool()> query);

} // namespace tovel::battle
