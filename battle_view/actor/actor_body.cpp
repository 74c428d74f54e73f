// A living actor takes the body of another record; bodies are preloaded ahead of use.
#include <cmath>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/hug.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

// Both paths share the floating and marker steps at the end. A missing record or an empty new
// puppet returns before any member changes, so the actor keeps its old body, auras and marker.
void actor_t::change_body(std::int32_t id, float scale, float opacity, std::int32_t marker_kind)
{
    // Scale is compared exactly with the one last applied, so any difference builds a new puppet,
    // even for the same id.
    if (record && id == info_id && scale == body_scale) {
        if (opacity == 1.0f)
            initial_opacity.reset();
        else if (body && *body)
            initial_opacity = body->get()->push_opacity(opacity);
    } else {
        // Taken before the swap, because the last loop sets every aura kind again, on or off,
        // against the new body.
        bool was_on[22];
        for (int k = 0; k < 22; ++k)
            was_on[k] = auras[std::size_t(k)] != nullptr;
        const actorinf_t* next = find_actorinf(id);
        if (!next)
            return;
        actor_body_t made =
            make_actor_body(view ? view->layer3d : nullptr, *next, prerun, scale, opacity, turn_option, true);
        if (!made.puppet || !*made.puppet)
            return;
        puppet::implement_t& fresh = *made.puppet->get();
        // Both rebinds need made.puppet, so they must come before it is moved into body, which
        // leaves it null.
        if (auto holder = invert_holder.lock())
            holder->rebind(made.puppet.get());
        if (auto holder = stop_holder.lock())
            holder->rebind(made.puppet.get());
        if (body && *body) {
            puppet::implement_t& old = *body->get();
            std::copy(old.base_position, old.base_position + 3, fresh.base_position);
            std::copy(old.offset, old.offset + 3, fresh.offset);
            fresh.body->facing = old.body->facing;
            fresh.body->facing_bias = old.body->facing_bias;
            fresh.body->snap_facing();
            fresh.place_c = old.place_c;
            fresh.set_pull(old.pull, 1.0f);
            if (old.accessories) {
                struct carried_t {
                    std::uint32_t slot;
                    puppet::wstring_t name;
                    bool flag;
                };
                // Values are copied out first, so set_accessory never works from the old body's
                // live entries.
                std::vector<carried_t> carried;
                for (const auto& accessory : *old.accessories)
                    if (accessory)
                        carried.push_back({accessory->slot, accessory->name, accessory->flag});
                for (const auto& c : carried)
                    fresh.set_accessory(c.slot, c.name, c.flag);
            }
            // Every owner's colour, brightness and opacity request keeps acting on the new body.
            auto carry = [](auto& from, auto& to) {
                // An absent source list leaves the target alone. Otherwise the old requests are
                // appended behind those the new body already has.
                if (!from)
                    return;
                if (!to)
                    to = std::make_unique<std::remove_reference_t<decltype(*from)>>();
                to->insert(to->end(), from->begin(), from->end());
            };
            carry(old.colour_requests, fresh.colour_requests);
            carry(old.brightness_requests, fresh.brightness_requests);
            carry(old.opacity_requests, fresh.opacity_requests);
        }
        // This is null when opacity is 1, since make_actor_body pushes a request only for other
        // values.
        initial_opacity = std::move(made.opacity);
        body_scale = scale;
        info_id = id;
        record = next;
        body = std::move(made.puppet);
        apply_shadow();
        // Scale 1.5 on a base of 0.5 gives 3; a zero base gives 1 instead of a division by zero.
        body_scale_ratio = base_scale_ == 0.0f ? 1.0f : scale / base_scale_;
        body->get()->refresh(0.0);
        for (int k = 0; k < 22; ++k)
            set_aura({k, aura_params[0], aura_params[1]}, was_on[k]);
    }
    if (record)
        set_floating((record->flags & actor_flag_floating) != 0);
    // Kind 0 falls back to the initial kind, so 0 with an initial 3 becomes 3 and returns below
    // with the ended state untouched. Kinds outside 1 to 6 clear that state here and in the view.
    marker.kind = marker_kind != 0 ? marker_kind : marker.initial_kind;
    if (marker.kind >= 1 && marker.kind <= 6)
        return;
    marker.ended = false;
    if (view) {
        view->markers.ended.erase(unit);
        view->markers.encoded_stale = true;
    }
}

void implement_t::preload_actor_puppet(std::int32_t info_id)
{
    if (!preload)
        preload = std::make_unique<std::map<std::int32_t, std::shared_ptr<puppet_pair_t>>>();
    // The lookup inserts an empty entry for a new id. A failed load leaves it null, so a later
    // call tries again, while a loaded id is never loaded twice.
    auto& entry = (*preload)[info_id];
    if (!entry)
        entry = load_actor_puppet(layer3d, info_id);
}

void implement_t::preload_actor_puppets(const std::vector<std::int32_t>& ids)
{
    for (std::int32_t id : ids)
        preload_actor_puppet(id);
}

} // namespace tovel::Interface
