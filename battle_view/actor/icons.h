// Icon groups above an actor: one icon at a time, cycling every half second through a sorted list
// when there are several. `conditions_t` shows the conditions a unit carries; the mark icons of
// the angry aura use the same group with their own size. A group is an advancer and draw node of
// the battle core; the actor owns it and it watches the actor only weakly, so a group whose actor
// is gone stays where it was last placed.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphic/shared_values.h"
#include "engine/node/nodes.h"

namespace tovel::core {
class core_t;
}
namespace tovel::widget {
class image_box_t;
}

namespace tovel::Interface {

class actor_t;

class patapata_images_t : public advancer::node_t, public draw::node_t {
public:
    patapata_images_t(core::core_t* core, std::weak_ptr<actor_t> owner, bool no_cycle);
    ~patapata_images_t() override;

    bool advance(advancer::state_t& record) override;
    void draw(draw::context_t& context) override;

    // The icon scale for the pixel width of 5 field units at the stacking height.
    virtual float icon_scale(float width) = 0;
    virtual void icon_offset(float scale, float height, float& x, float& y) = 0;
    // Shows the icon after the current one (wrapping), or the only one.
    virtual void next_image() = 0;

    // Shows `image`; a single image stays, otherwise the next one follows in 0.5 s.
    void set_image(std::shared_ptr<widget::image_box_t> image, bool single);

    std::weak_ptr<actor_t> owner;
    // Seconds left before the next icon; +infinity: never.
    double timer = 0.0;
    std::shared_ptr<widget::image_box_t> current_image;
    std::int32_t last_x = 0, last_y = 0;
    float last_scale = 0.0f, last_height = 0.0f;
    core::core_t* core = nullptr;
    graphic::matrix_holder_t bone;
    double opacity = 1.0;

protected:
    // Registers the group in the core's advancer and draw containers.
    void register_in_core(const std::shared_ptr<patapata_images_t>& self);
    // The id after `current` in sorted `ids` (wrapping), or the only id.
    static std::int32_t following(const std::vector<std::int32_t>& ids, std::int32_t current, bool& single);
    // Shows the icon after `current` in `ids` and makes it the current one.
    void show_following(const std::vector<std::int32_t>& ids, std::int32_t& current);
};

class conditions_t final : public patapata_images_t {
public:
    static std::shared_ptr<conditions_t> make(core::core_t* core, std::weak_ptr<actor_t> owner,
                                              std::vector<std::int32_t> ids);
    conditions_t(core::core_t* core, std::weak_ptr<actor_t> owner);

    float icon_scale(float width) override;
    void icon_offset(float scale, float height, float& x, float& y) override;
    void next_image() override;
    // Replaces the ids: the shown icon and its cycle stay while it is still listed and the group
    // cycles; otherwise the first icon after it is shown at once.
    void set_ids(std::vector<std::int32_t> list);

    std::vector<std::int32_t> ids;
    std::int32_t current_id = 0;
};

// The mark icons of the angry aura: the same cycling, to the left of the unit, sized by the
// aura's first parameter (80 gives the icons their own size).
class manpu_t final : public patapata_images_t {
public:
    static std::shared_ptr<manpu_t> make(core::core_t* core, std::weak_ptr<actor_t> owner,
                                         std::vector<std::int32_t> ids, float icon_size);
    manpu_t(core::core_t* core, std::weak_ptr<actor_t> owner, float icon_size);

    float icon_scale(float width) override;
    void icon_offset(float scale, float height, float& x, float& y) override;
    void next_image() override;

    std::vector<std::int32_t> ids;
    std::int32_t current_id = 0;
    float icon_size = 80.0f;
    float size_ratio = 1.0f;
};

// Sorted, without duplicates.
std::vector<std::int32_t> sorted_ids(std::vector<std::int32_t> ids);
// An image box of an icon at the origin (or at a position), scale 1 and opacity 1.
std::shared_ptr<widget::image_box_t> make_icon_box(std::int32_t icon);
std::shared_ptr<widget::image_box_t> make_icon_box(std::int32_t icon, float x, float y);

} // namespace tovel::Interface
