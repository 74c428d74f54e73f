// A battle scenario of the simulator: the floor, the seeds and the units, read from JSON.
// Anything malformed throws scenario_error naming the place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/platform/random.h"

namespace battlesim {

struct scenario_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct scenario_unit_t {
    std::string label;
    uint32_t id = 0;
    int32_t x = 0, y = 0;
    int32_t facing = 4;
    int32_t level = 1;
    std::string side = "enemy"; // player, valet, commander, enemy, neutral
    double hp = -1.0;           // < 0: full
    uint32_t view = 0x22000002;
    std::vector<int32_t> conditions;
    // The turns each listed condition lasts; 0 or less: it lasts the whole battle.
    double condition_turns = 1.0;
    std::vector<int32_t> skills; // btSkill ids
};

// A trap or another fixed object on the floor, by btUnit id.
struct scenario_trap_t {
    std::string label;
    uint32_t id = 0;
    int32_t x = 0, y = 0;
    int32_t level = 0;  // 0: the record's level
    int32_t reveal = 0; // > 0 shown, < 0 concealed as the record says, 0 as built
};

// An item lying on the floor, by btUnit id.
struct scenario_item_t {
    std::string label;
    uint32_t id = 0;
    int32_t x = 0, y = 0;
    int32_t count = 1;
    // Lies unidentified ("unknown": true); identified otherwise.
    bool unknown = false;
};

// An entry of the bag, by btUnit id.
struct scenario_bag_entry_t {
    uint32_t id = 0;
    int32_t count = 1;
    // Unidentified ("unknown": true); identified otherwise.
    bool unknown = false;
};

// What the recording view answers when the camera looks ask for the camera: skipping, the orbit,
// the eye's distance to its target, the saved orbit, the distance channel's default transition
// time and the display's and the screen's aspect ratios.
struct scenario_camera_t {
    bool skipping = false;
    double yaw = 0.0, pitch = 0.0, distance = 0.0, eye_distance = 0.0;
    double saved_yaw = 0.0, saved_pitch = 0.0, saved_distance = 0.0;
    double default_time = 1.0;
    double display_aspect = 16.0 / 9.0, screen_aspect = 16.0 / 9.0;
};

// The floor the fill functions read: the current btFloorMarovel row, the depth and the floor word
// (the floor number in its low half, the floor type in bits 16-23), and the btDifficulty row.
struct scenario_stratum_t {
    bool set = false;
    int32_t floor = 0;
    int32_t depth = 0;
    uint32_t word = 0;
    bool has_difficulty = false;
    int32_t difficulty = 0;
};

// Bytes of a loaded table's record changed before the battle is made: the record of an id in
// btUnit, btFloorMarovel, btDifficulty, btPassive, btSkill, btMaster or a drop table, a value of a type at a byte offset.
struct scenario_patch_t {
    struct value_t {
        size_t offset = 0;
        std::string type; // i8, u8, i16, u16, i32, u32, f32
        int64_t integer = 0;
        double real = 0.0;
    };
    std::string table;
    int32_t id = 0;
    std::vector<value_t> values;
};

struct scenario_t {
    // Drawn floor: '#' wall, '.' passage, 'a'..'z' cells of rooms 1..26.
    std::vector<std::string> rows;
    // Or a generated floor: the btRoom key, the 16-byte state of the floor request and its mode.
    bool generated = false;
    uint32_t floor_key = 0;
    xorshift128_t floor_seed{0, 0, 0, 0};
    int32_t floor_mode = 0;
    std::vector<int32_t> persistent; // persistent integers from index 0
    xorshift128_t xorshift{1, 2, 3, 4};
    // The millisecond clock the units' generators are stirred with (the stir counter starts at 0),
    // so that a run is the same every time.
    uint32_t clock = 0;
    // Units take their own generators from the battle's seed as the game's placement and spawns
    // give them; "unit_seeds": false leaves every unit's generator empty instead.
    bool unit_seeds = true;
    std::vector<scenario_unit_t> units;
    std::vector<scenario_trap_t> traps;
    std::vector<scenario_item_t> items;
    std::vector<scenario_bag_entry_t> bag;
    scenario_stratum_t stratum;
    std::vector<scenario_patch_t> patches;
    // Battle texts the demo data lacks: (group, id) -> text, set before the battle is made.
    struct text_t {
        uint32_t group = 0;
        uint32_t id = 0;
        std::string text;
    };
    std::vector<text_t> texts;
    // Script variables set before the battle is made ("Difficulty": the battle and the skill rows
    // read it through the game's one reader).
    std::vector<std::pair<std::string, int32_t>> variables;
    // Lua chunks run one by one over the built battle with the battle's script functions
    // ("probe --commands"); "script" names the turn list of "run --turns".
    std::vector<std::string> lua;
    scenario_camera_t camera;
};

scenario_t read_scenario(const std::string& json_text);

} // namespace battlesim
