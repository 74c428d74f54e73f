// The least body of the battle HUD and view implementation until the HUD is built: the view's
// core, 3D layer and driver containers, its wait and callback nodes, the shared sequence, the
// pre-run list, and the services the actors ask of the HUD (the relocater, the field light) as
// quiet answers.
#include <cmath>

#include "battle/actor/actor.h"
#include "battle/actor/commands.h"
#include "battle/hud/view.h"
#include "engine/core/core.h"

namespace tovel::Interface {

// Ties the view to the core's advance list: each advance of this node makes the view follow its
// look target. The raw pointer does not keep the view alive, so the node must not be advanced once
// the view is gone.
class implement_t::advance_t : public advancer::node_t {
public:
    explicit advance_t(implement_t& view_) : view(&view_) {}
    bool advance(advancer::state_t&) override
    {
        view->follow_look_target();
        return true;
    }
    implement_t* view;
};

namespace {

// A wait by time: counts the core's advance time once the sequence reaches it.
class timed_wait_t : public odd_t, public advancer::node_t {
public:
    // `remaining` belongs to a base class, so it is set in the body and not in the initialiser
    // list.
    timed_wait_t(core::core_t* core_, double seconds) : core(core_) { remaining = seconds; }
    void on_attach() override
    {
        // Written as a negated test so that NaN ends the wait too. A time of zero or less finishes
        // on attach and is not queued.
        if (!(remaining > 0.0)) {
            finish();
            return;
        }
        // shared_from_this() gives a pointer to the other base, so a dynamic cast crosses over to
        // the advancer node that the list takes.
        if (core)
            core->advance_nodes().push(std::dynamic_pointer_cast<advancer::node_t>(shared_from_this()));
    }
    bool advance(advancer::state_t& record) override
    {
        // Time spent while the record is not running does not count towards the wait.
        if (is_finished() || !record.running)
            return true;
        // A wait of 1.0 s advanced by 0.4 s a frame goes 0.6, 0.2, -0.2 and finishes on the third
        // frame.
        remaining -= record.advance_time;
        if (!(remaining > 0.0))
            finish();
        return true;
    }
    core::core_t* core;
};

} // namespace

bool odd_t::on_drive()
{
    // A node that watches nothing, or has already finished, has nothing to do here.
    if (!watching || is_finished())
        return true;
    auto live = watched.lock();
    // A watched node that was destroyed counts as finished, so the wait cannot hang on something
    // that is gone.
    if (!live || live->is_finished()) {
        // finish() may release the last owner of this node; the local pointer keeps it alive until
        // the call has returned.
        const auto keep = shared_from_this();
        finish();
    }
    return true;
}

implement_t::implement_t(core::core_t& core_, core::has_3d_t* layer3d_)
    : core(&core_), layer3d(layer3d_), residue(std::make_shared<std::map<UNIT_ID, residuum_t>>())
{
    // As signed numbers the keys are -2147483646 and -2147483645, so the first container has the
    // lower priority value of the two.
    static const std::int32_t keys[2] = {static_cast<std::int32_t>(0x80000002u), static_cast<std::int32_t>(0x80000003u)};
    for (int i = 0; i < 2; ++i) {
        drivers[i] = std::make_unique<driver::container_t>(core_.advance_nodes());
        drivers[i]->implementation()->priority = keys[i];
    }
    advance_ = std::make_shared<advance_t>(*this);
    core_.advance_nodes().push(std::shared_ptr<advancer::node_t>(advance_));
    // The shared sequence is pushed into the first container, so this must come after the loop
    // that creates both.
    shared_state = drivers[0]->push(std::make_shared<driver::dummy_t>());
}

implement_t::~implement_t()
{
    // Set before anything is released, so that code which the releases below set off can already
    // see it.
    tearing_down = true;
    shared_state.reset();
    for (auto& d : drivers)
        d.reset();
    actors.clear();
    preload.reset();
}

std::shared_ptr<callback_t> implement_t::callback(std::shared_ptr<void> object)
{
    // The node holds the object until it is destroyed.
    return std::make_shared<callback_t>(this, [held = std::move(object)]() {});
}

std::shared_ptr<callback_t> implement_t::callback(std::function<void()> action)
{
    return std::make_shared<callback_t>(this, std::move(action));
}

std::shared_ptr<driver::node_t> implement_t::wait_time(double seconds)
{
    return std::make_shared<timed_wait_t>(core, seconds);
}

std::shared_ptr<odd_t> implement_t::wait_watch(const std::shared_ptr<driver::node_t>& watched)
{
    // The target is held weakly and polled by odd_t::on_drive. With a null target the wait ends
    // the first time it is driven.
    auto node = std::make_shared<odd_t>();
    node->watched = watched;
    node->watching = true;
    return node;
}

void implement_t::register_prerun_actor(const std::shared_ptr<actor_t>& actor)
{
    // Null actors and those without the pre-run mark are ignored; an actor registered twice is
    // listed twice.
    if (actor && actor->prerun)
        prerun_actors.push_back(actor);
}

void implement_t::remove_valet(UNIT_ID, std::int32_t) {}

light_state_t implement_t::dark_light_state() const { return {false, -1, 0}; }

float parabola_t::at(double x) const
{
    // The coefficients belong to the shifted axis, so `k` has to be added before they are applied.
    const double s = x + double(k);
    return static_cast<float>(double(a) * s * s + double(b) * s + double(c));
}

// Fits a parabola through three points. For (0,0), (1,1), (2,4) the shift is 1 and the xs become
// 1, 2, 3; the weights are 0, -1, 2, which gives a = 1, b = -2, c = 1. Then at(2) uses s = 3 and
// returns 9 - 6 + 1 = 4.
parabola_t parabola_through(const double xs[3], const double ys[3])
{
    parabola_t out;
    double x[3] = {xs[0], xs[1], xs[2]};
    int k = 0;
    // Moves all three xs together until none is exactly zero, which keeps their differences; xs of
    // 0, -1, -2 take three passes.
    while ((x[0] == 0.0 || x[1] == 0.0 || x[2] == 0.0) && k < 64) {
        ++k;
        for (double& v : x)
            v += 1.0;
    }
    // Lagrange form expanded into coefficients.
    const double d0 = (x[0] - x[1]) * (x[0] - x[2]);
    const double d1 = (x[1] - x[0]) * (x[1] - x[2]);
    const double d2 = (x[2] - x[0]) * (x[2] - x[1]);
    // Two equal xs make a divisor zero, and extreme input can overflow or give NaN; the default
    // parabola is returned then.
    if (d0 == 0.0 || d1 == 0.0 || d2 == 0.0 || !std::isfinite(d0 * d1 * d2))
        return out;
    const double w0 = ys[0] / d0, w1 = ys[1] / d1, w2 = ys[2] / d2;
    out.a = static_cast<float>(w0 + w1 + w2);
    out.b = static_cast<float>(-(w0 * (x[1] + x[2]) + w1 * (x[0] + x[2]) + w2 * (x[0] + x[1])));
    out.c = static_cast<float>(w0 * x[1] * x[2] + w1 * x[0] * x[2] + w2 * x[0] * x[1]);
    out.k = static_cast<float>(k);
    return out;
}

} // namespace tovel::Interface
