// The body maker, the effect body and what every body shares.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/node/containers.h"
#include "puppet/model_body.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"
#include "puppet/services.h"
#include "puppet/sprite_body.h"

namespace tovel::puppet {

// Each entry's keep is locked first, so a node whose owner has already gone is skipped. The
// aliasing shared_ptr points at the node but shares ownership with keep, so the new list holds the
// owner alive. With no attached_nodes, or no owner in it, nothing is handed over.
holder_t::~holder_t()
{
    // Nodes that advanced with the body go on by themselves.
    if (attached_nodes && attached_nodes->owner)
        for (const auto& entry : attached_nodes->nodes)
            if (auto keep = entry.keep.lock())
                attached_nodes->owner->push(std::shared_ptr<advancer::node_t>(std::move(keep), entry.node));
}

namespace {

// A visual effect of the effect engine kept at the puppet's position while the puppet is visible.
class effect_t : public holder_t {
public:
    effect_t(std::int32_t effect_id_, bool spawn_flag_, std::int32_t param_int, float param_a, float param_b)
        : effect_id(effect_id_), spawn_flag(spawn_flag_)
    {
        // A non-zero spawn.id also means that a spawn is still due: place() clears it after one
        // attempt and release() restores it from effect_id.
        spawn.id = effect_id_;
        spawn.param_int = param_int;
        spawn.param_a = param_a;
        spawn.param_b = param_b;
    }

    void keep_alive(keep_alive_t&) override {}
    double motion_length(const u8string_t&) override { return 0.0; }
    double animation_length(const u8string_t&) override { return 0.0; }
    bool play(const u8string_t&, double, bool) override { return false; }
    bool play_from(const u8string_t&, double, double) override { return false; }
    bool play_times(const u8string_t&, double, double, std::int32_t) override { return false; }
    void stop() override {}
    void update(double) override {}
    // The effect draws in the effect engine's groups: here the device is left alone.
    void draw(const core::render_context_t& state, std::uint32_t, render_param_t&) override
    {
        pass_sprite_states_on(state);
    }

    // Restoring the id is what lets the next visible place() spawn again; with the id left at 0
    // the effect would stay gone.
    void release()
    {
        effect.reset();
        spawn.id = effect_id;
    }

    // Only the position, sy and the colour's alpha are used. The yaw is taken from facing at the
    // spawn; later calls pass on position and size alone.
    void place(const core::render_context_t*, const float p[3], float, float sy, float, float, float,
               std::uint32_t colour) override
    {
        // Alpha is the top byte: 0x10FFFFFF gives 16 and releases the effect, 0x11FFFFFF gives 17
        // and keeps it.
        if ((colour >> 24) <= 16) {
            release();
            return;
        }
        if (effect) {
            // spawn holds the values last sent, so an effect that stands still costs no calls.
            if (p[0] != spawn.position[0] || p[1] != spawn.position[1] || p[2] != spawn.position[2]) {
                std::copy(p, p + 3, spawn.position);
                effect->set_position(spawn.position);
            }
            if (sy != spawn.scale[0]) {
                spawn.scale[0] = sy;
                effect->set_size(sy);
            }
            return;
        }
        // Reaching this with id 0 means that the spawn since the last release gave nothing; it is
        // not tried again until the puppet has been hidden.
        if (spawn.id == 0)
            return;
        std::copy(p, p + 3, spawn.position);
        spawn.scale[0] = sy;
        spawn.yaw = facing;
        std::unique_ptr<spawned_effect_t> made;
        if (services().spawn_effect)
            made = services().spawn_effect(spawn, !spawn_flag);
        effect = std::move(made);
        spawn.id = 0;
        if (effect) {
            effect->set_position(spawn.position);
            effect->set_size(spawn.scale[0]);
        }
    }

    effect_request_t spawn;
    std::int32_t effect_id = 0;
    std::unique_ptr<spawned_effect_t> effect;
    bool spawn_flag = false;
};

// The kind is compared exactly. Anything but 'M' and 'S' gets an empty body, 'E' included, because
// effect bodies come from make_effect_puppet.
std::unique_ptr<holder_t> make_body(char kind, const wstring_t& name, bool turn, std::int32_t load_mode,
                                    std::int32_t name_style, implement_t* puppet)
{
    if (kind == 'M')
        return make_model_body(name, turn, load_mode, puppet);
    if (kind == 'S')
        return make_sprite_body(name, name_style);
    return std::make_unique<empty_body_t>();
}

} // namespace

puppet_t::puppet_t(core::has_3d_t* layer3d, char kind, const wstring_t& name, float base_scale, int body_option,
                   bool unregistered)
{
    // The body needs the puppet for its render hook, and the puppet needs its body from the start:
    // make the puppet with an empty body, then give it the real one before the motions start.
    body = pre_shared::make<implement_t>(this, layer3d, kind, name, base_scale, std::make_unique<empty_body_t>(),
                                         false);
    raw = body.get();
    const puppet_def_t& def = *raw->definition;
    // The two flags are set by read_entry: 1 when the motions stood under a lower-case 'm' or 's'
    // kind in the data file.
    raw->body = make_body(kind, name, body_option != 0, def.model_flag, def.sprite_flag, raw);
    // These are the two lowest int32 values, with BASIC one below STAND, so no other number can
    // fall below BASIC's.
    raw->basic_passive = raw->add_passive(u8string_t("BASIC"), {-1, false}, nullptr, INT32_MIN, true, false);
    raw->stand_passive = raw->add_passive(u8string_t("STAND"), {-1, false}, nullptr, INT32_MIN + 1, true, false);
    // Registration comes last, so the containers first meet the puppet with its real body and both
    // passives in place.
    register_in_containers(unregistered);
}

// effect_t needs no pointer to the puppet, so it goes straight into the constructor with no empty
// body first. Id 12 gives the name .EFFECT_12.
void make_effect_puppet(puppet_t& out, core::has_3d_t* layer3d, const std::int32_t& effect_id, const bool& spawn_flag,
                        const std::int32_t& param_int, const float& base_scale, const float& param_a,
                        const float& param_b, const std::int32_t& unregistered)
{
    wchar_t buffer[256];
    std::swprintf(buffer, 256, L".EFFECT_%d", effect_id);
    const wstring_t name = make_shared_wstring(buffer);
    auto body = std::make_unique<effect_t>(effect_id, spawn_flag, param_int, param_a, param_b);
    out.body = pre_shared::make<implement_t>(&out, layer3d, 'E', name, base_scale, std::move(body), false);
    out.raw = out.body.get();
    if (unregistered == 0 && layer3d) {
        auto& layer = layer3d->implementation();
        // Advancing needs a core, while the render list is filled without one. Both pointers share
        // ownership with out.body.
        if (out.raw->core)
            out.raw->core->advance_nodes().push(
                std::shared_ptr<advancer::node_t>(out.body, static_cast<advancer::node_t*>(out.raw)));
        layer.render_nodes.push(std::shared_ptr<render::node_t>(out.body, static_cast<render::node_t*>(out.raw)));
    }
}

void reset_shadow_batch();
void reset_trail_textures();
void reset_load_accelerator();

void reset_puppet_state()
{
    // Live puppets keep the table they hold, so puppets made after this can use a different one.
    reset_definition_cache();
    reset_shadow_batch();
    reset_trail_textures();
    reset_alpha_cells();
    saved_light_list().clear();
    reset_load_accelerator();
    reset_sprite_random();
}

} // namespace tovel::puppet
