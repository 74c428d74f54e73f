// The puppet: one displayed battle body (an actor's figure, a thrown item) standing on the 3D
// field. It owns its body (model, sprite or effect, puppet/holder.h) and what is drawn with it: the
// ground shadow, locus trails, accessories, the face and the motion player with its passive
// motions. Other code tints, fades, brightens, inverts and lifts it through request lists: a
// request is a shared value the caller keeps; the puppet holds it weakly and combines the live
// ones, so dropping the handle withdraws the request.
//
// Callers hold a `puppet_t` handle, which makes the puppet and puts it in the core's advancer
// container and the 3D layer's render container (both weak). The puppet lives while a shared
// reference exists. Every frame: `advance` (sub-stepped by the body's rate and a live trail's
// sample rate), then `prepare` once and `draw` once per render layer.
//
// Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/render_context.h"
#include "engine/node/nodes.h"
#include "foundation/memory/pre_shared.h"
#include "puppet/definition.h"
#include "puppet/event_host.h"
#include "puppet/holder.h"

namespace tovel::core {
class core_t;
class has_3d_t;
} // namespace tovel::core

namespace tovel::puppet {

class implement_t;
class puppet_t;

using face_id = std::int32_t;
struct face_spec_t {
    face_id id = -1;
    bool forced = false;
};

// The record handed to the owner's render callback around each pass that draws a model body.
struct render_callback_param_t {
    virtual ~render_callback_param_t() = default;
};
struct model_render_callback_param_t : render_callback_param_t {
    puppet_t* owner = nullptr;
    bool begin = false;
    std::int32_t stage = 0;
    std::uint32_t word_a = 0;
    std::uint32_t word_b = 0;
};

using event_callback_t = std::function<void(puppet_t* owner, std::uint32_t id, double value)>;
using render_callback_t = std::function<bool(const render_callback_param_t&)>;

// A colour request: R, G, B, A from 0 to 1.
struct rgba_t {
    float r = 1, g = 1, b = 1, a = 1;
};

// A passive callback: stored, cloned and tested for presence only.
class passive_callback_t {
public:
    virtual ~passive_callback_t() = default;
    virtual std::unique_ptr<passive_callback_t> clone() const = 0;
};

// The face (expression) of a model body: one material whose texture is swapped for face pictures.
// Textures are the graphics layer's counted textures; the face object holds one count of each
// (taken and dropped by `hold`), and `swap` puts a texture into the face material.
class face_t {
public:
    struct frame_t {
        double seconds = 0.0;
        void* texture = nullptr;
    };
    struct entry_t {
        bool is_sequence = false;
        void* texture = nullptr;
        std::vector<frame_t> frames;
    };
    using fallback_table_t = std::unordered_map<face_id, std::vector<face_id>>;

    face_t() = default;
    ~face_t();
    face_t(const face_t&) = delete;
    face_t& operator=(const face_t&) = delete;

    // Shows a face: -1 not available, 0 already current, 1 applied.
    int select_face(face_id id);
    void reselect_face();
    std::shared_ptr<face_id> push_face(face_id id);
    // Sequence stepping from the puppet's advance.
    void step(double seconds);
    void apply_texture(void* texture);
    void keep_alive(keep_alive_t& out) const;

    std::vector<entry_t> entries;
    void* initial_texture = nullptr;
    std::shared_ptr<const fallback_table_t> fallbacks;
    face_spec_t base_face{-1, false};
    std::deque<std::weak_ptr<face_id>> requests;
    face_id current_id = -1;
    void* applied_texture = nullptr;
    const std::vector<frame_t>* sequence = nullptr;
    std::int32_t frame_index = 0;
    double frame_timer = 0.0;
    // Puts a texture into the face material (null empties it); empty in headless faces.
    std::function<void(void* texture)> swap;
    // Adds (+1) or drops (-1) one count of a texture.
    std::function<void(void* texture, int delta)> hold;
    // The graphics object the face material belongs to, and its release.
    std::shared_ptr<void> object;
};

// A standing motion request, held by its caller; the puppet keeps it weakly.
struct passive_t {
    u8string_t name;
    face_spec_t face;
    std::unique_ptr<passive_callback_t> callback;
    std::int32_t layer = 0;
    bool random_start = false;
    bool repeat = false;
};

class locus_t;
class shadow_t;
class accessory_t;
struct implement_loci_t;

// What the events of one playing motion leave behind: accessory tokens and the current trail.
struct locater_list_t {
    accessory_tokens_t tokens;
    std::weak_ptr<locus_t> locus;
};

// The timeline player of one motion.
class player_t {
public:
    enum plaied : int { not_started = 0, started = 1 };
    // Given a part (null: the motion has ended); may replace or delete the player.
    using callback_t = std::function<int(const anime_part_t* part)>;

    player_t(anime_ptr motion, int direct, bool random_start, bool repeat, std::weak_ptr<passive_t> passive,
             double min_length);
    // Whether a part started during this call. After the end callback the player is not touched.
    bool advance(double step, puppet_t* owner, event_host_t& puppet, const callback_t& callback);

    anime_ptr motion;
    std::map<double, const anime_part_t*> parts;
    std::multimap<double, const event_t*> events;
    double time = 0.0;
    double end = 0.0;
    bool random_start = false;
    bool last_part = false;
    bool direct = false;
    std::weak_ptr<passive_t> passive;
    bool repeat = false;
    std::unique_ptr<locater_list_t> locaters;
    // Set when the puppet replaced or dropped this player during its own walk: the walk stops.
    bool retired = false;
    // While the puppet starts the motion: an end reached then counts as not started, so a motion
    // that ends at once cannot restart itself from its own start.
    bool starting = false;
    bool ended_while_starting = false;
};

// Batch loading shares one field-map object between the puppets it makes while it lives.
struct load_accelerator_storage_t {
    std::shared_ptr<void> field_map;
    bool in_use = false;
};
std::shared_ptr<load_accelerator_storage_t> current_load_accelerator();
std::shared_ptr<load_accelerator_storage_t> make_load_accelerator();

class implement_t : public advancer::node_t,
                    public render::node_t,
                    public render_param_t,
                    public event_host_t,
                    public pre_shared::enable_pre_shared_from_this<implement_t> {
public:
    using shared_t = puppet::shared_t;
    using anime_inf_t = puppet::anime_inf_t;
    using locus_param_t = puppet::locus_param_t;
    using passive_t = puppet::passive_t;
    using player_t = puppet::player_t;
    using face_t = puppet::face_t;

    // A puppet with the given body; `default_passives` adds "BASIC" and "STAND".
    implement_t(const std::shared_ptr<implement_t>& self, puppet_t* owner, core::has_3d_t* layer3d, char kind,
                const wstring_t& name, float base_scale, std::unique_ptr<holder_t> body, bool default_passives);
    ~implement_t() override;

    // --- advancer and render node
    bool advance(advancer::state_t& record) override;
    void prepare(const graphic::rendered_camera_t& camera) override;
    void draw(render::context_t& context) override;
    // The frame step without a container: step seconds, time advancing or not.
    void advance_by(double step, bool time_advances);
    // Prepare with an explicit camera (eye and projection); null: no render state, no projection.
    void prepare_with(const graphic::rendered_camera_t* camera, const core::render_context_t* state);
    void draw_pass(const core::render_context_t& state);
    // A body-and-parts advance with the step and a prepare without a render state.
    void refresh(double step);

    // --- render parameters
    bool has_param() const override { return render_param_ != nullptr; }
    void get_param(placement_t& out) const override;
    bool check_invert() override;

    // --- requests
    std::shared_ptr<double> push_opacity(double value);
    void push_colours(const std::vector<std::shared_ptr<rgba_t>>& colours);
    void push_brightness(const std::vector<std::shared_ptr<float>>& values);
    void push_invert(const std::shared_ptr<bool>& request);
    void update_pull();
    void set_pull(float param_pull, float pull_base);
    void set_render_callback(render_callback_t callback);
    void set_event_callback(event_callback_t callback) { event_callback = std::move(callback); }
    // The render hook of model bodies (before and after each pass that draws the model).
    bool render_callback_hook(CModel* model, bool begin, std::int32_t stage, std::uint32_t word_a,
                              std::uint32_t word_b);

    // --- motions
    anime_inf_t* find_anime(const u8string_t& name, bool looping);
    double motion_length(const u8string_t& name);
    // The handle keeps the request alive; an empty name gives a handle that controls nothing.
    std::shared_ptr<passive_t> add_passive(const u8string_t& name, face_spec_t face,
                                           const passive_callback_t* callback, std::int32_t layer, bool flag,
                                           bool allow_duplicate);
    std::shared_ptr<passive_t> play_passive(const u8string_t& name, std::int32_t layer, bool flag, bool allow_duplicate,
                                       face_id face, bool forced);
    struct play_result_t {
        bool started = false;
        const played_timing_t* timing = nullptr;
    };
    play_result_t play_motion(const u8string_t& name, face_id face, bool forced, bool marker, double min_length);
    void select_passive(bool force);
    bool start_anime(anime_inf_t& motion, face_id face, bool forced);
    locater_list_t* locater_list();

    // --- parts
    std::unique_ptr<locater_t> make_locater(const u8string_t& frame);
    void set_shadow(float size, const float offset[3], float percent, float aspect);
    void begin_locus(std::uint32_t locus, const std::shared_ptr<const locus_param_t>& param) override;
    // The style of the definition's default trail, its picture loaded, kept with the puppet for
    // its trails from now on (once: a later call keeps what the first kept).
    void keep_default_locus_style();
    void set_accessory(std::uint32_t slot, const wstring_t& name, bool flag);
    void copy_accessory(std::uint32_t slot, const accessory_t& source);
    void remove_accessory(std::uint32_t slot);
    void keep_accessories_alive(keep_alive_t& out) const;
    std::shared_ptr<implement_t> clone();

    // --- event host
    void notify_event(puppet_t* owner, std::uint32_t id, double value) override;
    std::unique_ptr<locater_t> locater_at(std::uint32_t index) override;
    float smoke_scale() const override { return base_scale * scale_factor[0]; }
    accessory_tokens_t* accessory_tokens(bool create) override;
    void show_accessory(std::uint32_t slot, const float position[3], const float rotation[3], const float scale[3],
                        const std::shared_ptr<std::int32_t>& token) override;
    void animate_accessory(std::uint32_t slot, const u8string_t& animation, const u8string_t& next) override;

    core::has_3d_t* layer3d = nullptr;
    core::core_t* core = nullptr;
    char kind = 0;
    puppet_t* owner = nullptr;
    event_callback_t event_callback;
    render_callback_t render_callback;
    std::shared_ptr<void> invert_guard;
    std::shared_ptr<shared_t> definitions;
    puppet_def_t* definition = nullptr;
    std::unique_ptr<holder_t> body;
    std::unique_ptr<shadow_t> shadow;
    std::unique_ptr<std::vector<std::shared_ptr<accessory_t>>> accessories;
    std::unique_ptr<face_t> face;
    std::unique_ptr<implement_loci_t> loci;
    bool was_visible = false;
    std::unique_ptr<player_t> player;
    std::weak_ptr<passive_t> current_passive;
    std::deque<std::weak_ptr<passive_t>> passives;
    bool passives_dirty = false;
    std::uint32_t colour = 0xFFFFFFFF;
    float brightness = 1.0f;
    float opacity = 1.0f;
    std::unique_ptr<std::vector<std::weak_ptr<rgba_t>>> colour_requests;
    std::unique_ptr<std::vector<std::weak_ptr<float>>> brightness_requests;
    std::unique_ptr<std::vector<std::weak_ptr<double>>> opacity_requests;
    std::uint32_t alpha = 0;
    std::vector<std::weak_ptr<bool>> invert_requests;
    float offset[3] = {0, 0, 0};
    float base_position[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    float base_scale = 1.0f;
    float scale_factor[2] = {1.0f, 1.0f};
    float scale[2] = {1.0f, 1.0f};
    float place_a = 0.0f;
    float place_b = 0.0f;
    float pull = 1.0f;
    std::unique_ptr<std::vector<std::weak_ptr<float>>> pull_overrides;
    float pull_effective = 1.0f;
    float pull_base = 1.0f;
    float pull_motion = std::numeric_limits<float>::quiet_NaN();
    float param_pull = 0.0f;
    struct render_record_t {
        float lift = 0.0f;
        float scale_x = 0.0f;
        float scale_y = 0.0f;
        float position[3] = {0, 0, 0};
    };
    std::unique_ptr<render_record_t> render_param_;
    float place_c = std::numeric_limits<float>::quiet_NaN();
    std::shared_ptr<passive_t> basic_passive;
    std::shared_ptr<passive_t> stand_passive;
    // The eye the camera pull moves towards, and the projection of the last prepare (tests
    // and the 3D layer set the camera through prepare).
    float projected_depth = 0.0f;
    int walking_ = 0;
    std::vector<std::unique_ptr<player_t>> retired_players_;

private:
    // Replaces (or with null drops) the player; during a walk the old one is kept until it ends.
    void replace_player(std::unique_ptr<player_t> next);
    void sub_step(double step);
    void body_and_parts_advance(double step, advancer::state_t* record);
    int player_callback(const anime_part_t* part);
    bool advance_player(double step);
    void combine_requests();
    void recompute_effective_pull();
    float eye_[3] = {0, 0, 0};
};

// The handle through which actors, commands and projectiles hold and drive a puppet.
class puppet_t : public noncopyable {
public:
    puppet_t() = default;
    // Makes the puppet of (kind, name) with the body of its kind and registers it unless asked
    // not to. layer3d may be null (no containers, no shadow).
    puppet_t(core::has_3d_t* layer3d, char kind, const wstring_t& name, float base_scale, int body_option,
             bool unregistered);
    // A puppet with a body given by the caller (tests, tools).
    puppet_t(core::has_3d_t* layer3d, char kind, const wstring_t& name, float base_scale,
             std::unique_ptr<holder_t> body, bool default_passives, bool unregistered);

    implement_t* operator->() const { return raw; }
    implement_t* get() const { return raw; }
    explicit operator bool() const { return raw != nullptr; }
    std::shared_ptr<puppet_t> clone() const;

    std::shared_ptr<implement_t> body;
    implement_t* raw = nullptr;

private:
    void register_in_containers(bool unregistered);
};

// Builds the puppet of an effect body (".EFFECT_<id>").
void make_effect_puppet(puppet_t& out, core::has_3d_t* layer3d, const std::int32_t& effect_id,
                        const bool& spawn_flag, const std::int32_t& param_int, const float& base_scale,
                        const float& param_a, const float& param_b, const std::int32_t& unregistered);

// Moves `point` towards the eye so that it lies `distance` nearer (but not nearer than 5 units,
// nor moved outwards); the ratio of the new distance to the old, 1 when unmoved.
float pull_point(const float eye[3], float distance, float point[3]);

// Resets the puppets' program-wide state (tests): the definition cache, the shadow batch, the
// trail-texture cache, the alpha cells, the saved light list, the load accelerator and the
// sprite's random-start generator.
void reset_puppet_state();

} // namespace tovel::puppet
