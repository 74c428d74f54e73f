// The view implementation: its core, 3D layer, scene host and cockpit, the two driver containers
// (the unit sequences and the shared sequence), the camera follow of every frame, the pre-run
// list, and the services the actors ask of the HUD (the relocater, the field light).
#include <cmath>
#include <map>
#include <vector>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/auras.h"
#include "battle_view/actor/effects.h"
#include "battle_view/actor/commands.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/view_effects.h"
#include "engine/core/core.h"
#include "foundation/log/debug_log.h"
#include "ui/widget/frame_backdrop.h"

namespace tovel::Interface {

class implement_t::advance_t : public advancer::node_t {
public:
    explicit advance_t(implement_t& view_) : view(&view_) {}
    bool advance(advancer::state_t&) override
    {
        view->follow_look_target();
        release_presentation_holds(*view, false);
        return true;
    }
    implement_t* view;
};

implement_t::implement_t(core::core_t& core_, core::has_3d_t* layer3d_)
    : core(&core_), layer3d(layer3d_), residue(std::make_shared<std::map<UNIT_ID, residuum_t>>())
{
    // From the first battle view on, new frames and widget menus lie on a blur of the field.
    widget::set_frame_backdrop_switch();
    static const std::int32_t keys[2] = {static_cast<std::int32_t>(0x80000002u), static_cast<std::int32_t>(0x80000003u)};
    for (int i = 0; i < 2; ++i) {
        drivers[i] = std::make_unique<driver::container_t>(core_.advance_nodes());
        drivers[i]->implementation()->priority = keys[i];
    }
    scene_host = core_.adv();
    cockpit = std::make_shared<cockpit_t>(this, &core_);
    advance_ = std::make_shared<advance_t>(*this);
    // The camera follow runs after the bodies have moved this frame and before the 3D layer
    // moves the camera.
    advance_->priority = 0x7ffffffd;
    core_.advance_nodes().push(std::shared_ptr<advancer::node_t>(advance_));
}

implement_t::~implement_t()
{
    tearing_down = true;
    release_presentation_holds(*this, true);
    detach_lights(this);
    field_state.reset();
    look_holds.clear();
    look_target.reset();
    camera_subject.reset();
    cockpit.reset();
    drivers[1].reset();
    drivers[0].reset();
    actors.clear();
    preload.reset();
}

void implement_t::register_prerun_actor(const std::shared_ptr<actor_t>& actor)
{
    if (actor && actor->prerun)
        prerun_actors.push_back(actor);
}

namespace {

std::map<const implement_t*, std::vector<std::shared_ptr<void>>>& presentation_holds()
{
    static std::map<const implement_t*, std::vector<std::shared_ptr<void>>> holds;
    return holds;
}

} // namespace

void hold_for_presentation(implement_t& view, std::shared_ptr<void> object)
{
    if (object)
        presentation_holds()[&view].push_back(std::move(object));
}

void release_presentation_holds(implement_t& view, bool all)
{
    auto found = presentation_holds().find(&view);
    if (found == presentation_holds().end())
        return;
    if (!all && !(view.get_unit_sequences()->empty() && view.get_shared_state()->empty()))
        return;
    // Taken out first: a let-go effect may end other things of the view.
    std::vector<std::shared_ptr<void>> going = std::move(found->second);
    presentation_holds().erase(found);
    going.clear();
}

void implement_t::fast_forward()
{
    std::erase_if(prerun_actors, [](const std::weak_ptr<actor_t>& a) { return a.expired(); });
    std::size_t auras = 0;
    for (const auto& aura : prerun_auras())
        if (!aura.expired())
            ++auras;
    fast_forward_effects();
    debug_printf("battle: effects run ahead 1 s, %u pre-run auras\n", static_cast<unsigned>(auras));
}

void implement_t::remove_valet(UNIT_ID unit, std::int32_t immediate)
{
    if (cockpit)
        cockpit->remove_valet(unit, immediate != 0);
}

light_state_t implement_t::dark_light_state() const { return cockpit ? cockpit->dark_light_state() : light_state_t{}; }

float parabola_t::at(double x) const
{
    const double s = x + double(k);
    return static_cast<float>(double(a) * s * s + double(b) * s + double(c));
}

parabola_t parabola_through(const double xs[3], const double ys[3])
{
    parabola_t out;
    double x[3] = {xs[0], xs[1], xs[2]};
    int k = 0;
    while ((x[0] == 0.0 || x[1] == 0.0 || x[2] == 0.0) && k < 64) {
        ++k;
        for (double& v : x)
            v += 1.0;
    }
    // Lagrange form expanded into coefficients.
    const double d0 = (x[0] - x[1]) * (x[0] - x[2]);
    const double d1 = (x[1] - x[0]) * (x[1] - x[2]);
    const double d2 = (x[2] - x[0]) * (x[2] - x[1]);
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
