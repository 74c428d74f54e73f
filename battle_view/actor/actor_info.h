// How an actor looks: the "btActor" records (one a body kind: model, sprite or effect, with its
// files, scale, shadow, size, camera pull, hold point and flags), the construction data the battle
// system hands over for a unit, the body maker that turns a record into a puppet, and the state
// motion table. The record table loads on first lookup and lives for the run.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/hud/view.h"
#include "data/fld.h"
#include "foundation/strings/shared_string.h"

namespace tovel::puppet {
class puppet_t;
}

namespace tovel::Interface {

#pragma pack(push, 1)
// One "btActor" record, 136 bytes little-endian.
struct actorinf_t {
    std::int32_t id;
    std::int32_t kind;
    std::int32_t number;
    char model_name[32];
    char start_motion[12];
    float folder_sign; // 'E': the first effect parameter
    float effect_param2;
    float scale;
    float shadow_size;
    float shadow_param;
    float offset_height;
    float offset_depth;
    float camera_pull;
    float width;
    float height;
    float hold_distance;
    float hold_height;
    float hold_distance_2;
    float hold_height_2;
    float hold_tilt;
    float picture_offset[2];
    float picture_scale;
    std::uint8_t unused[4];
    std::uint32_t flags;

    float effect_param1() const { return folder_sign; }
    using fld_less = fld_less_by_id<actorinf_t>;
};
#pragma pack(pop)
static_assert(sizeof(actorinf_t) == 136);

enum actor_flag : std::uint32_t {
    actor_flag_aura1 = 0x1,
    actor_flag_direct_run = 0x2,
    actor_flag_floating = 0x4,
    actor_flag_own_facing = 0x8,
    actor_flag_marker3 = 0x10,
    actor_flag_aura3 = 0x20,
    actor_flag_aura4 = 0x40,
    actor_flag_no_prerun = 0x80,
    actor_flag_faces = 0x100,
    actor_flag_query = 0x400,
    actor_flag_light_blocker = 0x800,
    actor_flag_accessory_mode = 0x1000,
};

using actorinf_table_t = fld_t<actorinf_t, actorinf_t::fld_less>;
actorinf_table_t& actorinf_table();
// The record of an id, or null (the table loads on first use).
const actorinf_t* find_actorinf(std::int32_t id);

// The model name and start motion, read within their bytes.
std::string record_model_name(const actorinf_t& record);
std::string record_start_motion(const actorinf_t& record);

// An aura switched on at construction (kind 0 = none) and its two parameters.
struct aura_entry_t {
    std::int32_t kind = 0;
    float p0 = 0.0f;
    float p1 = 0.0f;
};

// Construction data of an actor.
struct actor_init_t {
    virtual ~actor_init_t() = default;
    UNIT_ID unit = 0;
    std::uint8_t footer_order = 0;
    std::int32_t info_id = 0;
    std::int32_t marker_kind = 0;
    std::int32_t size_cells = 1;
    double shadow_value = 0.0;
    float scale = 1.0f;
    float opacity = 1.0f;
    bool visible = true;
    aura_entry_t aura;
};

// The construction data of a battle unit: actors are built only from this class.
struct unit_actor_init_t : actor_init_t {
    std::int32_t cell[2] = {0, 0};
    // 0-7 the eight directions of 45 degrees; anything else keeps the body's facing.
    std::uint32_t facing_index = 8;
    std::uint8_t turn_option = 0;
    std::uint8_t prerun = 0;
};

// What the actor table hands the constructor.
struct actor_placement_t {
    implement_t* view = nullptr;
    const actorinf_t* record = nullptr;
    std::int32_t cell_x = 0, cell_y = 0;
    vec3 position{0, 0, 0};
    float facing = 0.0f;
    std::uint8_t turn_option = 0;
    std::uint8_t prerun = 0;
};

// ---- bodies

using wide_text_t = basic_string_t<wchar_t>;

// Makes the puppet of a body; the default builds it with the puppet's body maker. Tests and tools
// put their own maker here (reset_actor_state puts the default back).
using puppet_maker_t = std::function<std::shared_ptr<puppet::puppet_t>(core::has_3d_t* layer3d, char kind,
                                                                       const wide_text_t& name, float scale,
                                                                       int body_option, bool unregistered)>;
puppet_maker_t& puppet_maker();

std::shared_ptr<puppet::puppet_t> make_puppet(core::has_3d_t* layer3d, char kind, const wide_text_t& name, float scale,
                                              int body_option, bool unregistered);
// "OBJ\NAME" or "ENEMY\NAME" upper case; a name that starts with ".." is canonicalised. A path
// that does not fit 260 characters gives the empty text.
wide_text_t make_actor_model_path(const actorinf_t& record);
// The sprite name of a record: "BATTLE\ITEM" for kind 'S' with number -1, else "UNIT\CH%03d".
wide_text_t make_actor_sprite_name(const actorinf_t& record);
struct actor_body_t {
    std::shared_ptr<puppet::puppet_t> puppet;
    std::shared_ptr<double> opacity;
};
actor_body_t make_actor_body(core::has_3d_t* layer3d, const actorinf_t& record, bool prerun, float scale,
                             float opacity, bool turn_option, bool registered);
// A hidden body of a record, loaded and kept below the floor; null without a record.
std::shared_ptr<puppet_pair_t> load_actor_puppet(core::has_3d_t* layer3d, std::int32_t info_id);
// Appends the live puppet load accelerator to `keep` (made and made the live one when there is
// none), so the puppets loaded while `keep` holds it share one field map. The program itself only
// watches the live one.
void keep_load_accelerator(std::vector<std::shared_ptr<void>>& keep);
// Every battle made from now on keeps a load accelerator for its life (the battle system's
// creation hook); the shell installs it at start-up.
void install_battle_load_keeper();

// ---- the state motion table

// The entry of a state: 1 STAND, 2-3 HUNGRY, 4 FREEZE, 5 HUG, 6 DAMAGE, 7 DEAD, 8 READY, 9 CHARGE,
// 10 CAST, 11-110 DAMAGE, 111 RUN; 0 and 112 and above none (an empty name).
struct actor_state_motion_t {
    basic_string_t<char8_t> name;
    std::int32_t face = -1;
    bool forced = false;
};
actor_state_motion_t actor_state_motion_name(std::uint32_t state);

// Puts the program-wide state of the actors back (tests): the state-motion table, the facing
// generator (seeded from `facing_seed` when not 0, else from the random source on first use), the
// cached hold tuning, the puppet maker, the marker hold flag, the footer holds and input node, the
// pre-run aura list, the side-show services, the voice scheduler and its next times, and the
// singly spread generator.
void reset_actor_state(std::uint64_t facing_seed = 0);

} // namespace tovel::Interface
