// The 3D layer of a core: the field renderer of the current field and its models, the scene
// record (the loaded and the live field settings, the target camera and perspective, a running
// eye glide, camera shakes), the render nodes of eight render layers and the round shadows. Each
// frame it smooths the camera towards its target and advances the effects or the field; when the
// core draws it renders the field and calls back at the field's pass points to draw render nodes,
// shadows, effect groups and the core's 2D draw nodes in a fixed order with fixed blend presets.
// It also supplies two lines of camera text to the core's debug overlay.
//
// Lifetime: made by the core's owner (battle, camp), attached once per input frame; the core holds
// a plain pointer. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <d3d9.h>

#include "engine/core/render_context.h"
#include "engine/core/round_shadow.h"
#include "engine/debugdraw/debug_draw.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "engine/node/containers.h"
#include "engine/node/nodes.h"
#include "foundation/platform/random.h"
#include "graphics/field/field_setting.h"

class CFieldMap;
class CModel;

namespace tovel::core {

class core_t;

class has_3d_t {
public:
    // Draw nodes of negative order are drawn inside the 3D scene (layer 0), those of order 0 and
    // above after it (layer 1).
    enum LAYER : std::int32_t { LAYER_SCENE = 0, LAYER_OVERLAY = 1 };

    class implement_t;

    has_3d_t();
    ~has_3d_t();
    has_3d_t(const has_3d_t&) = delete;
    has_3d_t& operator=(const has_3d_t&) = delete;

    // Puts the layer into the core's advancer and inputter containers and registers it with the
    // core's debug overlay.
    void attach(core_t& core);
    // Draws the frame: `prepare` once before the scene, `per_layer` for each layer.
    void draw(const std::function<void()>& prepare, const std::function<void(LAYER)>& per_layer);

    implement_t& implementation() { return *implementation_; }
    std::shared_ptr<implement_t> shared() const { return implementation_; }

private:
    std::shared_ptr<implement_t> implementation_;
};

// The order range of a layer's draw nodes.
inline void layer_order_range(has_3d_t::LAYER layer, std::int32_t& low, std::int32_t& high)
{
    if (layer == has_3d_t::LAYER_SCENE) {
        low = INT32_MIN;
        high = -1;
    } else {
        low = 0;
        high = INT32_MAX;
    }
}

// A render node of the 3D layer draws in one render layer (0-7).
class render_layer_node_t : public render::node_t {
public:
    bool draws_in_layer(std::int32_t layer) const override { return render_layer == layer; }
    std::int32_t render_layer = 1;
};

// The colour inversion the battle HUD turns on: while its state lives, models drawn with
// invert_model_callback invert their texture colours.
struct invert_state_t {
    std::unique_ptr<graphic::auto_invert_texture01_t> running;
};

class has_3d_t::implement_t : public advancer::node_t, public inputter::node_t, public debugdraw::supplier_t {
public:
    // A running eye glide.
    struct move_t {
        float yaw, pitch, distance;
        float eye[3];
        float glide[3];
    };
    // A camera shake that fades out.
    struct fade_t {
        float value;
        float start;
        double elapsed;
        double duration;
    };
    struct scene_t {
        SFieldSetting env_loaded;
        SFieldSetting env;
        graphic::camera_holder_t target_camera;
        std::unique_ptr<move_t> pending_move;
        graphic::camera_holder_t lag_record;
        graphic::perspective_holder_t target_perspective;
        graphic::perspective_holder_t perspective_lag;
        std::vector<fade_t> fades;
    };
    // Loads a field: (scene, field map, models) -> success.
    using loader_t = std::function<bool(scene_t&, CFieldMap&, std::vector<CModel*>&)>;

    implement_t();
    ~implement_t() override;

    bool advance(advancer::state_t& record) override;
    bool input(inputter::state_t&) override { return false; }
    const wchar_t* supply_text(int line) override;

    bool set_field(const loader_t& loader);
    // The field's pass hook (stage, pass flags): the 3D layer draws in the main pass only.
    int field_pass(int stage, std::uint32_t pass_flags);

    // Camera commands.
    graphic::raw_camera_t& commit_camera();
    void set_camera_target(const float point[3], const float factors[3]);
    void set_camera_target_all(const float point[3], float factor);
    void set_camera_target_default(const float point[3]);
    void move_camera(float yaw, float pitch, float distance, const float glide[3]);
    int find_free_light() const;
    bool set_light(int index, const D3DLIGHT9& light);
    // A camera shake of the amount that fades to 0 over the duration.
    void add_fade(float value, double duration);

    // Advances the camera, perspective and fades by dt (the scene update of advance).
    void update_scene(double dt);
    // Sets view, perspective, world and viewport from the live settings (shake through a private
    // random state, so the game's random sequence is untouched).
    void apply_camera();
    // Seeds the shake's random state, so that shaken frames repeat from run to run (the tools
    // that draw pictures seed it). Unseeded, the first shake seeds it from a fresh random seed.
    // An all-zero state would never move, so it becomes a fixed non-zero state.
    void seed_shake(const xorshift128_t& seed);
    const xorshift128_t& shake_state() const { return shake_state_; }
    // A model draw hook (hook data: the implementation): inverts the colours of the blend kinds
    // 1-3 and 8-11 while the inversion state lives.
    static int invert_model_callback(CModel* model, int active, int blend, int layer, std::uint32_t pass_mask,
                                     void* user, void* hook_data);
    // Turns the field's colour inversion on: the living state, else a fresh one, with
    // invert_model_callback hooked into every field model that has no hook of its own.
    std::shared_ptr<invert_state_t> begin_inversion();
    // Keeps one reference of every model's mesh by name.
    void backup_models(std::vector<std::shared_ptr<void>>& keep_alive) const;

    core_t* core = nullptr;
    CFieldMap* field_map = nullptr;
    std::vector<CModel*> models;
    scene_t scene;
    render::container_t render_nodes;
    shadow_list_t round_shadows;
    std::int32_t shadow_pass = 1;
    std::int32_t frame = 0;
    std::function<void(LAYER)> layer_callback;
    std::weak_ptr<void> effects_owner;
    std::weak_ptr<invert_state_t> invert;
    render_context_t context;
    // The back-buffer size the field is drawn at (1280 x 720 without a device).
    int width = 1280, height = 720;
    std::shared_ptr<void> overlay_token;

    // Draws the render nodes of one render layer; a layer pass adds the blend preset, the identity
    // world and an effect group.
    void draw_render_layer(std::int32_t layer);
    void layer_pass(int preset, std::int32_t layer, int group);

private:
    std::wstring camera_line_;
    std::wstring perspective_line_;
    xorshift128_t shake_state_{};
    bool shake_seeded_ = false;
};

// The smoothing rule: lag <= 1 jumps; else value += (target - value) / (1 + lag / (dt * 60)).
float approach(float value, float target, float lag, double dt);
// The field-of-view factor for a screen aspect below 16:9: (16/9 / aspect) ^ 0.895.
float field_of_view_factor(double aspect);
// 32-bit FNV-1a over the UTF-16 bytes of a name.
std::uint32_t fnv1a_utf16(const std::wstring& text);

} // namespace tovel::core
