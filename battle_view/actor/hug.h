// Holding: one actor lifts another to a hold point in front of itself, carries it while it moves
// and turns, and puts it down on its own place when the hug ends (`hug_t`, a node that places the
// held body every frame). Also the two owner-bound effects that survive a change of body: colour
// inversion and freezing, each lasting exactly while some owner object lives (take-along holders).
// Game thread only.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "battle_view/actor/actor.h"
#include "engine/core/take_along.h"
#include "engine/node/nodes.h"

namespace tovel::Interface {

class actor_t::hug_t : public pre_shared::enable_pre_shared_from_this<hug_t>,
                       public render::node_t,
                       public advancer::node_t,
                       public suicider::node_t {
public:
    hug_t(const std::shared_ptr<hug_t>& self, actor_t& holder_, actor_t& held_, bool skip_lift);
    void prepare(const graphic::rendered_camera_t&) override { place(); }
    void draw(render::context_t&) override {}
    bool advance(advancer::state_t& record) override;
    // Puts the held body where it belongs this frame.
    void place();
    void release(bool at_once);

    actor_t* holder = nullptr;
    actor_t* held = nullptr;
    std::weak_ptr<actor_t> holder_ref, held_ref;
    std::weak_ptr<puppet::puppet_t> held_body;
    std::shared_ptr<puppet::passive_t> hug_motion;
    std::int32_t state = 0;
    double elapsed = 0.0;
    vec3 start{0, 0, 0};
    const actorinf_t* hold_point = nullptr;
    std::shared_ptr<vec3> tracked;
    placement_snapshot_t holder_pose;
};

std::shared_ptr<actor_t::hug_t> make_hug(actor_t& holder, actor_t& held, bool skip_lift);

// The hold tuning (lift time, put-down time, pivot height), read once from btConfig 235-237.
struct hold_tuning_t {
    double lift = 0.3;
    double put_down = 0.3;
    float pivot = 0.0f;
};
const hold_tuning_t& hold_tuning();
void reset_hold_tuning();

class actor_t::invert_color_t : public core::TAKE_ALONG_HOLDER::holder_i {
public:
    struct entry_t {
        std::weak_ptr<const void> owner;
        bool flag = false;
        std::shared_ptr<bool> request;
    };
    bool empty() override { return entries.empty(); }
    void trim() override;
    void rebind(puppet::puppet_t* body);
    std::vector<entry_t> entries;
    std::weak_ptr<core::TAKE_ALONG_HOLDER::implement_t> anchor;
};

class actor_t::stop_passive_t : public core::TAKE_ALONG_HOLDER::holder_i {
public:
    struct entry_t {
        std::weak_ptr<const void> owner;
        std::shared_ptr<puppet::passive_t> passive;
    };
    bool empty() override { return entries.empty(); }
    void trim() override;
    void rebind(puppet::puppet_t* body);
    std::vector<entry_t> entries;
    std::weak_ptr<core::TAKE_ALONG_HOLDER::implement_t> anchor;
};

} // namespace tovel::Interface
