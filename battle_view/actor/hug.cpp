// Holding one actor by another, and the inversion and freeze that last while their owners live.
#include "battle_view/actor/hug.h"

#include <cmath>
#include <optional>

#include "data/tuning.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

// Lets one actor carry another, and keeps colour inversion and freezing on an actor while their
// owners live. A hug goes through lifting (0), holding (1), putting down (2) and finished (3):
// advance() counts the time, place() moves the held body, and release() starts the way down or
// ends it at once. Inversion and freeze requests sit in holder lists in order of arrival, each
// tied to a weak owner, and rebind() hands the live ones to a new puppet.
std::optional<hold_tuning_t>& cached_tuning()
{
    static std::optional<hold_tuning_t> tuning;
    return tuning;
}

void put_back(actor_t& b)
{
    puppet::puppet_t* body = b.puppet();
    if (!body || !*body)
        return;
    // Gives the body back to the actor's own placement after a hug. The last line restores the
    // camera pull that place() set to 0 during the hold, taking 0 when there is no record.
    puppet::implement_t& p = *body->get();
    p.base_position[0] = b.display_position.x;
    p.base_position[1] = b.display_position.y;
    p.base_position[2] = b.display_position.z;
    p.body->facing = b.facing;
    p.place_c = 0.01f;
    p.set_pull(b.record ? b.record->camera_pull : 0.0f, 1.0f);
}

} // namespace

const hold_tuning_t& hold_tuning()
{
    // The tuning is read once and kept, so later changes to it show only after
    // reset_hold_tuning(). The pivot is stored negated, ready to be written to the body.
    auto& cached = cached_tuning();
    if (!cached) {
        hold_tuning_t t;
        t.lift = tuning::hold_lift_seconds();
        t.put_down = tuning::hold_put_down_seconds();
        t.pivot = -static_cast<float>(tuning::hold_pivot_height());
        cached = t;
    }
    return *cached;
}

void reset_hold_tuning() { cached_tuning().reset(); }

std::shared_ptr<actor_t::hug_t> make_hug(actor_t& holder, actor_t& held, bool skip_lift)
{
    // The hug registers itself with the core inside its constructor, so it needs a shared pointer
    // to itself before construction ends; pre_shared supplies that as self.
    return pre_shared::make<actor_t::hug_t>(holder, held, skip_lift);
}

actor_t::hug_t::hug_t(const std::shared_ptr<hug_t>& self, actor_t& holder_, actor_t& held_, bool skip_lift)
    : enable_pre_shared_from_this<hug_t>(self), holder(&holder_), held(&held_), holder_ref(holder_.weak_from_this()),
      held_ref(held_.weak_from_this()), elapsed(skip_lift ? 10.0 : 0.0), hold_point(holder_.record),
      holder_pose(holder_.snapshot_placement())
{
    // Without a puppet the hug is still registered, but it has no body, motion or tracked point to
    // work on.
    if (puppet::puppet_t* body = held_.puppet(); body && *body) {
        puppet::implement_t& p = *body->get();
        held_body = held_.body;
        const actor_state_motion_t entry = actor_state_motion_name(5);
        hug_motion = p.add_passive(entry.name, {entry.face, entry.forced}, nullptr, 5, true, false);
        // The lift starts on the ground, whatever height the body had.
        start = {p.base_position[0], 0.0f, p.base_position[2]};
        held_.pending_motions.clear();
        // The override list only observes this point, so the hug's tracked pointer keeps the
        // override alive and resetting it ends the override. Expired entries at the back are
        // cleared first so they do not pile up.
        tracked = std::make_shared<vec3>(held_.display_position);
        while (!held_.position_overrides.empty() && held_.position_overrides.back().expired())
            held_.position_overrides.pop_back();
        held_.position_overrides.push_back(tracked);
    }
    implement_t* view = holder_.view;
    if (view && view->core) {
        if (view->layer3d)
            view->layer3d->implementation().render_nodes.push(std::shared_ptr<render::node_t>(self, this));
        view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(self, this));
        core::own(view->core->owned(), std::shared_ptr<suicider::node_t>(self, this));
    }
}

bool actor_t::hug_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    // place() sets state 3 on its last placement; the next running advance comes here, restores
    // the actor's own placement and removes the node.
    if (state == 3) {
        if (auto b = held_ref.lock())
            put_back(*b);
        held_body.reset();
        hug_motion.reset();
        held_ref.reset();
        suicide();
        return true;
    }
    // Placed here as well as in the render pass, so a core that only advances moves the body too.
    place();
    return true;
}

void actor_t::hug_t::place()
{
    auto b = held_ref.lock();
    if (!b || state >= 3)
        return;
    const hold_tuning_t& tuning = hold_tuning();
    const float tilt0 = hold_point ? -hold_point->hold_tilt * 0.017453292f : 0.0f;
    const float pivot = tuning.pivot;
    auto body = held_body.lock();
    puppet::implement_t* p = body && *body ? body->get() : nullptr;
    if (state <= 1) {
        // While the holder lives its pose is refreshed on each call. When it is gone the last
        // snapshot stays in use, so the held body remains where it was.
        if (auto a = holder_ref.lock())
            holder_pose = a->snapshot_placement();
        const float rel = holder_pose.relative_facing;
        // Turns the held actor half a turn against the holder. The sign is chosen to keep the
        // angle within -pi to pi: 1.0 becomes about -2.14, and -1.0 becomes about 2.14.
        const float facing = rel >= 0.0f ? rel - 3.1415927f : rel + 3.1415927f;
        const float rx = holder_pose.scale_ratio[0], ry = holder_pose.scale_ratio[1];
        float d = 0.0f, h = 0.0f;
        if (hold_point) {
            const float d1 = hold_point->hold_distance, h1 = hold_point->hold_height;
            const float d2 = std::isnan(hold_point->hold_distance_2) ? 1.4142135f * d1 : hold_point->hold_distance_2;
            const float h2 = std::isnan(hold_point->hold_height_2) ? 2.0f * h1 : hold_point->hold_height_2;
            // Distance and height grow linearly with the holder's scale: ratio 1 gives the first
            // value, ratio 2 the second. With a distance of 1 and no second one (NaN), ratio 1.5
            // gives 1 + 0.4142 * 0.5, about 1.207.
            d = rx == 1.0f ? d1 : d1 + (d2 - d1) * (rx - 1.0f);
            h = ry == 1.0f ? h1 : h1 + (h2 - h1) * (ry - 1.0f);
        }
        const vec3 o = graphic::orbit_vector(rel, 0.0f, d * 5.0f + std::fabs(holder_pose.center_offset.x));
        const vec3 target{o.x + holder_pose.position.x + holder_pose.center_offset.x,
                          o.y + holder_pose.position.y + holder_pose.center_offset.y + h * 5.0f,
                          o.z + holder_pose.position.z + holder_pose.center_offset.z};
        vec3 place = target;
        float tilt = tilt0;
        if (state == 0) {
            double f;
            // Tested before dividing, so a lift time of 0 is allowed. skip_lift starts elapsed at
            // 10, which passes this test at once for any lift time up to 10 seconds.
            if (elapsed >= tuning.lift) {
                state = 1;
                f = 1.0;
            } else {
                f = elapsed / tuning.lift;
            }
            place = {float(start.x + (target.x - start.x) * f), float(start.y + (target.y - start.y) * f),
                     float(start.z + (target.z - start.z) * f)};
            // Adds an arc to the straight path: 0 at both ends and 12 * 0.5 * 0.5 = 3 at the
            // middle.
            place.y += float(12.0 * f * (1.0 - f));
            tilt = float(tilt0 * f);
        }
        if (p) {
            p->set_pull(0.0f, 0.0f);
            p->base_position[0] = place.x;
            p->base_position[1] = place.y;
            p->base_position[2] = place.z;
            p->body->facing = facing;
            p->body->snap_facing();
            p->place_a = tilt;
            p->place_b = pivot;
            // The tracked point must follow each placement, or the position override would
            // disagree with the visible body.
            if (tracked)
                *tracked = place;
        }
        return;
    }
    // Putting down.
    double f;
    if (elapsed >= tuning.put_down) {
        f = 1.0;
        state = 3;
        // Ends the position override together with the last step; the body itself still gets its
        // final placement below.
        tracked.reset();
    } else {
        f = elapsed / tuning.put_down;
    }
    // Read anew on each call, so the way down ends at the actor's current display position even if
    // that changes meanwhile.
    const vec3& end = b->display_position;
    vec3 place{float(start.x + (end.x - start.x) * f), float(start.y + (end.y - start.y) * f),
               float(start.z + (end.z - start.z) * f)};
    place.y += float(12.0 * f * (1.0 - f));
    if (p) {
        p->base_position[0] = place.x;
        p->base_position[1] = place.y;
        p->base_position[2] = place.z;
        p->place_a = float(tilt0 * (1.0 - f));
        p->place_b = pivot;
    }
    if (tracked)
        *tracked = place;
}

void actor_t::hug_t::release(bool at_once)
{
    if (at_once) {
        tracked.reset();
        held_body.reset();
        hug_motion.reset();
        state = 3;
        // Keeps the hug alive until this method returns, as suicide() may let go of the last other
        // reference.
        const auto keep = shared_from_this();
        suicide();
        return;
    }
    // A second release is ignored; otherwise elapsed would restart and the way down would begin
    // again.
    if (state >= 2)
        return;
    if (auto body = held_body.lock(); body && *body) {
        puppet::implement_t& p = *body->get();
        p.play_motion(u8string_t("HUG_OFF"), 5, false, false, 0.0);
        // Here the real height is taken, unlike at the lift, because the body starts from where it
        // is being held.
        start = {p.base_position[0], p.base_position[1], p.base_position[2]};
    }
    state = 2;
    elapsed = 0.0;
    hug_motion.reset();
}

void actor_t::hug_by(const std::shared_ptr<actor_t>& holder, bool skip_lift)
{
    if (!holder)
        return;
    if (auto h = hug.lock()) {
        if (h->holder == holder.get())
            return;
        // A hug that holds this actor ends at once, so that two hugs do not move the same body.
        h->release(h->held == this);
        hug.reset();
    }
    hug = make_hug(*holder, *this, skip_lift);
}

void actor_t::hug_by_at_once(const std::shared_ptr<actor_t>& holder)
{
    if (!holder)
        return;
    // Unlike hug_by, this also replaces a hug by the same holder.
    if (auto h = hug.lock())
        h->release(true);
    hug = make_hug(*holder, *this, true);
}

// ---- inversion and freeze

void actor_t::invert_color_t::trim()
{
    // Only the end is trimmed. An expired entry below a live one stays until it reaches the end or
    // rebind() erases it, which does not affect is_inverted(), since that reads the last entry.
    while (!entries.empty() && entries.back().owner.expired())
        entries.pop_back();
}

void actor_t::invert_color_t::rebind(puppet::puppet_t* body)
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->owner.expired()) {
            it = entries.erase(it);
            continue;
        }
        // Each live entry gets a fresh request, pushed in the old order so the newest stays last.
        // Without a body the request is still made but goes nowhere.
        it->request = std::make_shared<bool>(it->flag);
        if (body && *body)
            body->get()->push_invert(it->request);
        ++it;
    }
}

void actor_t::stop_passive_t::trim()
{
    while (!entries.empty() && entries.back().owner.expired())
        entries.pop_back();
}

void actor_t::stop_passive_t::rebind(puppet::puppet_t* body)
{
    const actor_state_motion_t freeze = actor_state_motion_name(4);
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->owner.expired()) {
            it = entries.erase(it);
            continue;
        }
        it->passive.reset();
        if (body && *body)
            it->passive = body->get()->add_passive(freeze.name, {freeze.face, freeze.forced}, nullptr, 4, false, false);
        ++it;
    }
}

namespace {

template <class Holder> std::shared_ptr<Holder> live_holder(actor_t& actor, std::weak_ptr<Holder>& weak)
{
    auto holder = weak.lock();
    if (holder) {
        auto anchor = holder->anchor.lock();
        // A holder is reused only while its anchor is still held. Otherwise an empty one takes its
        // place and the old entries are not copied.
        if (anchor && anchor->is_held()) {
            holder->trim();
            return holder;
        }
    }
    holder = std::make_shared<Holder>();
    if (actor.view && actor.view->core)
        holder->anchor = core::TAKE_ALONG_HOLDER::make(actor.view->core->node_state(), holder);
    weak = holder;
    return holder;
}

} // namespace

void actor_t::invert_while(const std::shared_ptr<const void>& owner, bool flag)
{
    if (!owner)
        return;
    auto inverter = live_holder(*this, invert_holder);
    std::shared_ptr<bool> request;
    if (body && *body) {
        request = std::make_shared<bool>(flag);
        body->get()->push_invert(request);
    }
    // Stored even when there is no body; the request is then null until rebind() makes one.
    inverter->entries.push_back({owner, flag, request});
    // A false flag covers earlier inversions while its owner lives, but adds no freeze and lifts
    // none.
    if (!flag)
        return;
    auto stopper = live_holder(*this, stop_holder);
    std::shared_ptr<puppet::passive_t> passive;
    if (body && *body) {
        const actor_state_motion_t freeze = actor_state_motion_name(4);
        passive = body->get()->add_passive(freeze.name, {freeze.face, freeze.forced}, nullptr, 4, false, false);
    }
    stopper->entries.push_back({owner, passive});
}

bool actor_t::is_inverted()
{
    auto holder = invert_holder.lock();
    if (!holder)
        return false;
    while (!holder->entries.empty()) {
        if (holder->entries.back().owner.expired()) {
            holder->entries.pop_back();
            continue;
        }
        // The newest entry with a live owner decides. After true from A and false from B the
        // answer is false; once B dies it is true again.
        return holder->entries.back().flag;
    }
    return false;
}

} // namespace tovel::Interface
