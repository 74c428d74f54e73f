// What the timeline events of a motion need of the puppet they fire on. The puppet object
// implements it; tests record it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/definition.h"
#include "puppet/locater.h"

namespace tovel::puppet {

using accessory_tokens_t = std::vector<std::shared_ptr<std::int32_t>>;

class event_host_t {
public:
    virtual ~event_host_t() = default;
    // The owner's event callback, when it is set.
    virtual void notify_event(puppet_t* owner, std::uint32_t id, double value) = 0;
    // A locater of the definition's part name at the index; null outside the list or when the
    // body has no such part.
    virtual std::unique_ptr<locater_t> locater_at(std::uint32_t index) = 0;
    // The puppet's base scale times its x scale factor.
    virtual float smoke_scale() const = 0;
    // The playing motion's accessory tokens, the list made on demand with `create`; null when no
    // motion plays, or when it has no list yet and `create` is false.
    virtual accessory_tokens_t* accessory_tokens(bool create) = 0;
    virtual void show_accessory(std::uint32_t slot, const float position[3], const float rotation[3],
                                const float scale[3], const std::shared_ptr<std::int32_t>& token) = 0;
    virtual void animate_accessory(std::uint32_t slot, const u8string_t& animation, const u8string_t& next) = 0;
    virtual void begin_locus(std::uint32_t locus, const std::shared_ptr<const locus_param_t>& param) = 0;
};

} // namespace tovel::puppet
