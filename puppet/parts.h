// What a puppet draws besides its body: the ground shadow (one quad in the shared round-shadow
// batch), locus trails (ribbons swept between two body parts while a motion plays) and
// accessories (further models attached to a body part, shown and animated by motion events).
//
// All of them belong to one puppet and die with it; a trail is also a render node of the 3D
// layer (weakly held there). Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/round_shadow.h"
#include "engine/node/nodes.h"
#include "puppet/definition.h"
#include "puppet/holder.h"
#include "puppet/locater.h"

class CModel;
struct D3DTexture;

namespace tovel::core {
class has_3d_t;
}

namespace tovel::puppet {

class implement_t;

// The round-shadow batch all puppets write into; made (and handed to the 3D layer) by the first
// shadow that finds none alive.
std::shared_ptr<core::ROUND_SHADOW::shadow_t> shared_shadow_batch(core::has_3d_t* layer3d);

class shadow_t {
public:
    struct anchors_t {
        std::vector<std::unique_ptr<locater_t>> locaters;
        std::vector<float> positions; // work buffer, three floats a locater
    };

    shadow_t(std::shared_ptr<core::ROUND_SHADOW::shadow_t> batch, std::unique_ptr<anchors_t> anchors, float size,
             const float offset[3], float percent, float aspect);
    virtual ~shadow_t() = default;

    // The puppet's alpha (0-255).
    void set_strength(std::int32_t strength);
    // Rebuilds the quad when the ground point, scale or (elliptic shadows) angle changed and
    // writes it into the batch once per batch generation.
    void update(const float position[3], float scale, float angle);

    std::shared_ptr<core::ROUND_SHADOW::shadow_t> batch;
    std::unique_ptr<anchors_t> anchors;
    float percent = 100.0f;
    std::int32_t strength = 0;
    float darkness = 1.0f;
    std::uint32_t colour = 0;
    std::int32_t layers = 1;
    float last_ground[3] = {0, 0, 0};
    float offset[3] = {0, 0, 0};
    bool has_offset = false;
    float last_scale = 0.0f;
    float last_angle = 0.0f;
    float aspect = 1.0f;
    float size = 0.0f;
    float world[16] = {};
    std::int32_t seen_generation = 1;
    core::ROUND_SHADOW::vertex_t vertices[4];
};

// A locus trail. Samples are never removed: `first_live` skips the faded ones.
class locus_t : public render::node_t {
public:
    struct sample_t {
        float direction[3] = {0, 0, 0};
        float length = 0.0f;
        double grow = 0.0;
        double fade = 0.0;
        double time = 0.0;
    };
    struct style_t {
        std::shared_ptr<D3DTexture> texture;
        std::int32_t mode = 0;
        float width = 1.0f;
    };

    locus_t(std::unique_ptr<locater_t> end_a, std::unique_ptr<locater_t> end_b,
            std::shared_ptr<const locus_param_t> param, style_t style);

    // Takes a sample of the segment between the ends (the first one even with a zero step).
    void sample(double step);
    // Ages, widens and fades the samples; false once the trail is finished.
    bool advance(double step);
    void draw(render::context_t& context) override;
    // Drops the faded samples once they are many and most of the trail.
    void compact();
    // The draw of one render layer (kind 4 only, and not while the flag byte is set).
    void draw_layer(const core::render_context_t& state);

    std::unique_ptr<locater_t> ends[2];
    std::shared_ptr<const locus_param_t> param;
    std::shared_ptr<D3DTexture> texture;
    std::int32_t mode = 0;
    float width = 1.0f;
    double age = 0.0;
    double life = 0.0;
    std::vector<sample_t> samples;
    std::vector<core::ROUND_SHADOW::vertex_t> strip;
    std::vector<core::ROUND_SHADOW::vertex_t> glow;
    std::int32_t first_live = 0;
    // The layer whose draw context tells the render layer (null: drawn in no layer).
    core::has_3d_t* layer3d = nullptr;
};

// Trail images by name, shared while a trail uses them; null when the picture does not load.
std::shared_ptr<D3DTexture> load_locus_texture(const wstring_t& name);

// An accessory: a model attached to a named part of a model body.
class accessory_t {
public:
    accessory_t(std::uint32_t slot, wstring_t name, bool flag, std::unique_ptr<locater_t> locater,
                std::shared_ptr<light_disabler_t> lights);
    virtual ~accessory_t();
    accessory_t(const accessory_t&) = delete;
    accessory_t& operator=(const accessory_t&) = delete;

    void show(const float position[3], const float rotation[3], const float scale[3],
              const std::shared_ptr<std::int32_t>& token);
    void animate(const u8string_t& animation, const u8string_t& next);
    void place();
    void set_alpha(std::int32_t alpha);
    // The model's animation end: plays the next animation again, or stops.
    void on_animation_end();

    std::uint32_t slot = 0;
    wstring_t name;
    bool flag = false;
    std::unique_ptr<locater_t> locater;
    struct offset_t;
    std::unique_ptr<offset_t> offset;
    CModel* model = nullptr; // one count
    u8string_t next_animation;
    std::vector<std::weak_ptr<std::int32_t>> show_tokens;
    double alpha = -1.0;
    bool shown = false;
    bool placed = false;
    std::shared_ptr<light_disabler_t> lights;
    std::vector<std::int32_t> saved_lights;
};

// The puppet's live trails with the style its locus default gave the last one.
struct implement_loci_t {
    std::deque<std::shared_ptr<locus_t>> list;
    locus_t::style_t cached;
    bool cached_valid = false;
};

} // namespace tovel::puppet
