// What each timeline event does when it fires. Every event does nothing when what it needs is
// missing (no owner or callback, no body part, no accessory, no playing motion).
#include "puppet/event_host.h"
#include "puppet/services.h"

namespace tovel::puppet {

// Routes each fired event to the puppet, through the event_host_t passed in, or to the optional
// global service callbacks, which are tested before use. Showing and hiding an accessory share the
// playing motion's token list: show fills a slot and hands its token to the puppet, hide empties
// that slot.
void sound_t::fire(puppet_t*, event_host_t&) const
{
    if (services().play_sound)
        services().play_sound(name.c_str(), volume);
}

void callback_t::fire(puppet_t* owner, event_host_t& puppet) const
{
    if (owner)
        puppet.notify_event(owner, id, value);
}

void smoke_t::fire(puppet_t*, event_host_t& puppet) const
{
    std::unique_ptr<locater_t> at = puppet.locater_at(locater);
    if (!at)
        return;
    const float s = puppet.smoke_scale() * size;
    const float* p = at->position();
    // Copied because the locater's pointer holds only until the next position call.
    const float position[3] = {p[0], p[1], p[2]};
    if (variant) {
        if (services().smoke_puff)
            services().smoke_puff(position, s);
    } else if (services().smoke_burst) {
        services().smoke_burst(position, s);
    }
}

void show_accessory_t::fire(puppet_t*, event_host_t& puppet) const
{
    if (accessory == 0xFFFFFFFF)
        return;
    accessory_tokens_t* tokens = puppet.accessory_tokens(true);
    if (!tokens)
        return;
    // The slot number is the index: slot 3 on a list of one grows it to four, leaving null tokens
    // between.
    if (tokens->size() < std::size_t(accessory) + 1)
        tokens->resize(std::size_t(accessory) + 1);
    std::shared_ptr<std::int32_t>& token = (*tokens)[accessory];
    // A slot that is already shown keeps its token, so repeated shows share one.
    if (!token)
        token = std::make_shared<std::int32_t>(1);
    puppet.show_accessory(accessory, position, rotation, scale, token);
}

void hide_accessory_t::fire(puppet_t*, event_host_t& puppet) const
{
    if (accessory == 0xFFFFFFFF)
        return;
    // Asks without creating, since a motion with no list has nothing to hide.
    accessory_tokens_t* tokens = puppet.accessory_tokens(false);
    if (tokens && accessory < tokens->size())
        (*tokens)[accessory].reset();
}

void anime_accessory_t::fire(puppet_t*, event_host_t& puppet) const
{
    if (puppet.accessory_tokens(false))
        puppet.animate_accessory(accessory, animation, next_animation);
}

void begin_locus_t::fire(puppet_t*, event_host_t& puppet) const { puppet.begin_locus(locus, param); }

} // namespace tovel::puppet
