// The field actor: one battle unit's body on the 3D battle field. It owns the unit's puppet, keeps
// the unit's field position, facing and size, and is the anchor of everything drawn with the unit:
// auras, condition icons, footer, marker, fades, floating, motion commands and holding by another
// actor. Presentation and rules read an actor only through `action_informer_t`, so a unit that has
// left the field can still be measured: when the last reference goes, the actor leaves a
// `residuum_t` snapshot in the view's residue map.
//
// Actors are made by the view's actor table (`make_actor`, pre-shared: the constructor has its weak
// self) and held by shared references; commands hold them weakly. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/decorations.h"
#include "battle_view/actor/footer.h"
#include "foundation/memory/pre_shared.h"
#include "puppet/forward.h"

namespace tovel::Interface {

class conditions_t;
class aura_t;

class action_informer_t {
public:
    virtual ~action_informer_t() = default;
    virtual const actorinf_t* info() const = 0;
    virtual const vec3* center() const = 0;
    virtual const vec3* aim_point() const = 0;
    virtual const vec3* position() const = 0;
    virtual const float* scale_factors() const = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual float base_scale() const = 0;
    virtual float camera_pull() const = 0;
};

// What is left of an actor once it is gone.
class residuum_t : public action_informer_t {
public:
    const actorinf_t* info() const override { return record; }
    const vec3* center() const override { return &display; }
    const vec3* aim_point() const override { return &display; }
    const vec3* position() const override { return &field; }
    const float* scale_factors() const override { return factors; }
    float width() const override { return width_; }
    float height() const override { return height_; }
    float base_scale() const override { return base_scale_; }
    float camera_pull() const override { return pull_; }

    const actorinf_t* record = nullptr;
    vec3 display{0, 0, 0};
    vec3 field{0, 0, 0};
    float factors[2] = {1, 1};
    float width_ = 0, height_ = 0, base_scale_ = 0, pull_ = 0;
};

// A fade timing: a bool (true: instant, false: the default duration) or a duration in seconds
// (0 or less: instant).
using timing_t = std::variant<bool, double>;

class actor_t : public noncopyable, public pre_shared::enable_pre_shared_from_this<actor_t>, public action_informer_t {
public:
    class scaler_t;
    class fader_t;
    class floating_t;
    class hug_t;
    class invert_color_t;
    class stop_passive_t;
    struct placement_snapshot_t {
        vec3 position{0, 0, 0};
        vec3 center_offset{0, 0, 0};
        float scale_ratio[2] = {1, 1};
        float relative_facing = 0.0f;
    };

    actor_t(const std::shared_ptr<actor_t>& self, const unit_actor_init_t& init, const actor_placement_t& placement);
    ~actor_t() override;

    // ---- informer
    const actorinf_t* info() const override { return record; }
    const vec3* center() const override { return &display_position; }
    const vec3* aim_point() const override { return &display_position; }
    const vec3* position() const override { return &field_position; }
    const float* scale_factors() const override;
    float width() const override;
    float height() const override;
    float base_scale() const override { return base_scale_; }
    float camera_pull() const override;

    // ---- placement and scale
    void set_position(const vec3& p);
    void update_display_position();
    bool is_held() const;
    std::shared_ptr<float> add_scale_factor(float value);
    void update_scale();
    void scale(float target, double duration);
    std::shared_ptr<double> add_opacity_factor(double value);
    // Turns the actor to a yaw: `facing`, and the body's facing unless it keeps its own or is held.
    void turn_to(float yaw);
    placement_snapshot_t snapshot_placement() const;

    // ---- motions and body
    void set_state_motion(std::int32_t state, bool on, bool restart);
    void change_body(std::int32_t info_id, float scale, float opacity, std::int32_t marker_kind);

    // ---- fades and floating (fades.cpp)
    void fade_in_out(bool show, bool instant);
    void time_alpha(double a, double b, double c, double d);
    void set_floating(bool on);
    void unfade(const std::weak_ptr<void>& owner, const timing_t& in, const timing_t& out, std::int32_t mode);

    // ---- holding (hug.cpp)
    void hug_by(const std::shared_ptr<actor_t>& holder, bool skip_lift);
    void hug_by_at_once(const std::shared_ptr<actor_t>& holder);
    void invert_while(const std::shared_ptr<const void>& owner, bool flag);
    bool is_inverted();

    // ---- decorations (auras.cpp, icons.cpp, footer.cpp, markers.cpp)
    void set_aura(const aura_entry_t& entry, bool on);
    // The condition icons (an empty list drops them) and the auras the conditions bring: entries
    // of one kind merge to the larger of each parameter (from 0); every listed kind is switched on
    // again, a kind listed last time and not now is switched off.
    void set_conditions(const std::vector<std::int32_t>& ids, const std::vector<aura_entry_t>& auras);
    void set_footer_text(const basic_string_t<wchar_t>& text);
    void set_footer_number(std::int32_t mode, double value, double maximum);
    void set_footer_value(const basic_string_t<wchar_t>& text, std::int32_t mode, double value, double maximum);
    void add_marker_blocker(const std::weak_ptr<void>& token);
    void set_marker_cell(std::int32_t x, std::int32_t y);

    puppet::puppet_t* puppet() const { return body.get(); }

    // Where the radar shows the actor: the newest live position override (kept alive by `keep`),
    // else the display position.
    struct radar_point_t {
        const vec3* position = nullptr;
        std::shared_ptr<vec3> keep;
    };
    radar_point_t radar_position() const;

    // Members in the order the actor keeps them.
    std::shared_ptr<puppet::puppet_t> body;
    std::shared_ptr<double> height_fade;
    bool turn_option = false;
    double shadow_value = 0.0;
    std::weak_ptr<std::map<UNIT_ID, residuum_t>> residue_map;
    vec3 field_position{0, 0, 0};
    vec3 center_offset{0, 0, 0};
    vec3 display_position{0, 0, 0};
    float base_facing = 0.0f;
    float facing_bias = 0.0f;
    float facing = 0.0f;
    std::weak_ptr<void> fade_node;
    std::shared_ptr<double> fade_alpha;
    bool visible = true;
    std::unique_ptr<std::unordered_map<std::int32_t, std::shared_ptr<puppet::passive_t>>> state_motions;
    std::vector<std::shared_ptr<void>> attachments;
    std::shared_ptr<conditions_t> conditions;
    std::shared_ptr<footer_t> footer;
    std::array<std::shared_ptr<aura_t>, 22> auras{};
    std::map<std::int32_t, aura_entry_t> condition_auras;
    float aura_params[2] = {1.0f, 1.0f};
    std::shared_ptr<floating_t> floating;
    std::int32_t info_id = 0;
    const actorinf_t* record = nullptr;
    std::weak_ptr<hug_t> hug;
    std::shared_ptr<double> initial_opacity;
    float base_scale_ = 1.0f;
    float body_scale = 1.0f;
    float scale_base = 1.0f;
    float body_scale_ratio = 1.0f;
    std::vector<std::weak_ptr<float>> scale_factors_;
    std::weak_ptr<stop_passive_t> stop_holder;
    std::weak_ptr<invert_color_t> invert_holder;
    std::int32_t light_index = -1;
    bool light_was_on = false;
    std::uint32_t saved_ambient = 0;
    bool ambient_changed = false;
    implement_t* view = nullptr;
    UNIT_ID unit = 0;
    std::uint8_t footer_order = 0;
    std::int32_t size_cells = 1;
    marker_t marker;
    std::vector<std::shared_ptr<void>> kept;
    // The horizontal moves running on the actor that hold their token (each counts itself once,
    // from its start until its end or its end of life).
    std::int32_t move_tokens = 0;
    bool prerun = false;
    double carry_time = 0.0;
    std::vector<std::shared_ptr<void>> pending_motions;
    std::shared_ptr<fader_t> fader;
    std::vector<std::weak_ptr<vec3>> position_overrides;
    std::shared_ptr<void> face;

private:
    void install_model_callback();
    void apply_shadow();
};

// Makes an actor (the pre-shared factory).
std::shared_ptr<actor_t> make_actor(const unit_actor_init_t& init, const actor_placement_t& placement);

// A shared scale matrix: the shared identity for (1, 1), else Scaling(sx, sy, 1).
graphic::matrix_holder_t make_scale_matrix(float sx, float sy);

// Live movement tokens of an actor after dropping expired ones from the back.
bool actor_is_moving(actor_t& actor);

// The room of a cell on the running battle's floor (-1 for none or no battle).
std::int32_t room_of_cell(std::int32_t x, std::int32_t y);
// Puts the facing generator back: seeded with `seed` when not 0, else from the random source on
// its first draw.
void reset_facing_generator(std::uint64_t seed);

// The world point of a grid point per axis (NaN stays NaN; INT_MIN is unset).
vec3 cell_to_world(float x, float y);
vec3 cell_to_world(std::int32_t x, std::int32_t y);

} // namespace tovel::Interface
