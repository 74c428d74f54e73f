// Icon groups above actors: cycling, and placement over the body every frame.
#include "battle_view/actor/icons.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/overlay_place.h"
#include "battle_view/hud/view.h"
#include "engine/core/core.h"
#include "engine/core/rendered_camera.h"
#include "engine/host/host.h"
#include "engine/node/containers.h"
#include "engine/node/draw_scope.h"
#include "puppet/puppet.h"
#include "ui/widget/image_box.h"

namespace tovel::Interface {

namespace {

// Shows one icon at a time above an actor and keeps it placed over the moving body. A group counts
// its timer down in advance; when it runs out, the subclass's next_image picks the following id
// and set_image rearms the timer. Drawing projects the body's position, asks the subclass for
// scale and offset, and rebuilds the cached matrix when the projected place, scale or height
// changed. The id lists must stay sorted, because picking and membership tests are binary
// searches. Actors feed condition icons and their auras through set_conditions.
constexpr double never = std::numeric_limits<double>::infinity();
constexpr std::int32_t icon_order = 0x7FFF8000;

} // namespace

// Fits a 1280 by 720 layout by the tighter axis: an area of 1920 by 1200 gives 1.5 and 1.667, so
// 1.5 is used. Callers divide by the scale, so an empty area yields 1 instead of 0.
screen_fit_t screen_fit()
{
    const auto& area = host::record.game_area;
    const double sx = double(area.right - area.left) / 1280.0;
    const double sy = double(area.bottom - area.top) / 720.0;
    const double s = std::min(sx, sy);
    return {s > 0.0 ? s : 1.0, double(area.left), double(area.top)};
}

std::int32_t round_even(float v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

void bump_draw_order()
{
    auto& counter = draw::container_t::change_counter();
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

std::vector<std::int32_t> sorted_ids(std::vector<std::int32_t> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::shared_ptr<widget::image_box_t> make_icon_box(std::int32_t icon) { return make_icon_box(icon, 0.0f, 0.0f); }

std::shared_ptr<widget::image_box_t> make_icon_box(std::int32_t icon, float x, float y)
{
    return std::make_shared<widget::image_box_t>(icon, widget::vector2_t{x, y}, 1.0f, 1.0);
}

// An infinite timer stays infinite whatever is subtracted, so such a group never asks for another
// icon; -1 makes the first running advance ask at once.
patapata_images_t::patapata_images_t(core::core_t* core_, std::weak_ptr<actor_t> owner_, bool no_cycle)
    : owner(std::move(owner_)), timer(no_cycle ? never : -1.0), core(core_), bone(graphic::identity_matrix())
{
    draw::node_t::order = icon_order;
}

patapata_images_t::~patapata_images_t() = default;

void patapata_images_t::register_in_core(const std::shared_ptr<patapata_images_t>& self)
{
    if (!core)
        return;
    core->advance_nodes().push(std::shared_ptr<advancer::node_t>(self));
    core->draw_nodes().push(std::shared_ptr<draw::node_t>(self));
}

std::int32_t patapata_images_t::following(const std::vector<std::int32_t>& ids, std::int32_t current, bool& single)
{
    single = ids.size() == 1;
    if (ids.empty())
        return 0;
    if (single)
        return ids.front();
    // Taking the first greater id also works when the current one has left the list: with 3, 7, 9
    // a current 5 gives 7, and 9 wraps to 3.
    auto it = std::upper_bound(ids.begin(), ids.end(), current);
    return it == ids.end() ? ids.front() : *it;
}

void patapata_images_t::show_following(const std::vector<std::int32_t>& ids, std::int32_t& current)
{
    bool single = false;
    const std::int32_t id = following(ids, current, single);
    // With no ids the old image and the timer stay untouched.
    if (ids.empty())
        return;
    current = id;
    set_image(make_icon_box(id), single);
}

bool patapata_images_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    timer -= record.advance_time;
    if (timer <= 0.0)
        next_image();
    return true;
}

void patapata_images_t::set_image(std::shared_ptr<widget::image_box_t> image, bool single)
{
    // The wait is set afresh, not added to what was left, so a long frame still moves on by only
    // one icon.
    timer = single ? never : 0.5;
    current_image = std::move(image);
}

void patapata_images_t::draw(draw::context_t& context)
{
    if (auto actor = owner.lock()) {
        auto* body = actor->puppet() && *actor->puppet() ? actor->puppet()->get() : nullptr;
        const auto& camera = graphic::rendered_camera();
        if (body) {
            const float h = actor->height();
            const float* p = body->base_position;
            // The width of 5 units is measured 5 units up for each cell beyond the first, so a
            // two-cell body is measured at height 5.
            const float k = float(actor->size_cells - 1) * 5.0f;
            const auto q0 = graphic::project_point(camera, p[0], p[1], p[2]);
            const auto q1 = graphic::project_point(camera, p[0], p[1] + h, p[2]);
            const auto q2 = graphic::project_point(camera, p[0], p[1] + k, p[2]);
            const auto q3 = graphic::project_point(camera, p[0] + 5.0f, p[1] + k, p[2]);
            // A top point outside the depth range hides the icon through its opacity and leaves
            // the matrix as it was.
            if (!(q1.z > 0.0f && q1.z < 1.0f)) {
                opacity = 0.0;
            } else {
                if (draw::node_t::order != icon_order || draw::node_t::sub_order != q1.z) {
                    draw::node_t::order = icon_order;
                    draw::node_t::sub_order = q1.z;
                    bump_draw_order();
                }
                const float s = icon_scale(std::fabs(q3.x - q2.x));
                const std::int32_t x = round_even(q0.x), y = round_even(q0.y);
                if (s != last_scale || h != last_height || x != last_x || y != last_y) {
                    last_scale = s;
                    last_height = h;
                    last_x = x;
                    last_y = y;
                    float ox = 0.0f, oy = 0.0f;
                    icon_offset(s, h, ox, oy);
                    const screen_fit_t fit = screen_fit();
                    bone = make_scale_matrix(s, s);
                    // Pixels become layout units before the offset is added: with left 0 and scale
                    // 1.5, pixel 960 becomes 640.
                    graphic::translate_matrix(bone, float((x - fit.left) / fit.scale) + ox,
                                              float((y - fit.top) / fit.scale) + oy);
                }
                opacity = double(body->opacity);
            }
        }
    }
    if (!current_image)
        return;
    draw::child_scope_t scope(context, bone, 0, -1);
    scope.context().scale *= opacity;
    current_image->prepare(scope.context());
    current_image->draw(scope.context());
}

conditions_t::conditions_t(core::core_t* core_, std::weak_ptr<actor_t> owner_)
    : patapata_images_t(core_, std::move(owner_), false)
{
}

std::shared_ptr<conditions_t> conditions_t::make(core::core_t* core, std::weak_ptr<actor_t> owner,
                                                 std::vector<std::int32_t> ids)
{
    auto group = std::make_shared<conditions_t>(core, std::move(owner));
    group->ids = sorted_ids(std::move(ids));
    group->next_image();
    group->register_in_core(group);
    return group;
}

float conditions_t::icon_scale(float width)
{
    // A projected width of 160 pixels at layout scale 1 gives 160 / 128 / 1.25 = 1; at layout
    // scale 1.5 it takes 240 pixels to give 1.
    return float(double(width) / 128.0 / (screen_fit().scale * 125.0 / 100.0));
}

void conditions_t::icon_offset(float scale, float height, float& x, float& y)
{
    x = 50.0f * scale;
    y = -22.5f * height * scale;
}

void conditions_t::next_image() { show_following(ids, current_id); }

void conditions_t::set_ids(std::vector<std::int32_t> list)
{
    ids = sorted_ids(std::move(list));
    // A timer above 1 can only be the infinite one, since cycling waits start at 0.5. So going
    // from 5 alone to 5 and 8 shows 8 at once, while dropping 8 with 5 on screen lets the running
    // wait finish first.
    if (timer > 1.0 || !std::binary_search(ids.begin(), ids.end(), current_id)) {
        timer = -1.0;
        next_image();
    }
}

manpu_t::manpu_t(core::core_t* core_, std::weak_ptr<actor_t> owner_, float size)
    : patapata_images_t(core_, std::move(owner_), false), icon_size(size), size_ratio(size / 80.0f)
{
}

std::shared_ptr<manpu_t> manpu_t::make(core::core_t* core, std::weak_ptr<actor_t> owner, std::vector<std::int32_t> ids,
                                       float icon_size)
{
    auto group = std::make_shared<manpu_t>(core, std::move(owner), icon_size);
    group->ids = sorted_ids(std::move(ids));
    group->next_image();
    group->register_in_core(group);
    return group;
}

float manpu_t::icon_scale(float width)
{
    // icon_offset divides by this ratio, so the scale has to be computed first, as draw does.
    size_ratio = icon_size / 80.0f;
    return float(double(size_ratio) * double(width) / (screen_fit().scale * 125.0 / 100.0));
}

void manpu_t::icon_offset(float scale, float height, float& x, float& y)
{
    // The ratio cancels out, so the offset does not depend on the icon size: for width 120 at
    // layout scale 1, size 80 gives 96 / 96 and size 40 gives 48 / 48, both 35 units to the left.
    const float t = scale / (size_ratio * 96.0f);
    x = -35.0f * t;
    y = -22.5f * height * t;
}

void manpu_t::next_image() { show_following(ids, current_id); }

void actor_t::set_conditions(const std::vector<std::int32_t>& ids, const std::vector<aura_entry_t>& entries)
{
    if (ids.empty())
        conditions.reset();
    else if (conditions)
        conditions->set_ids(ids);
    else
        conditions = conditions_t::make(view ? view->core : nullptr, weak_from_this(), ids);

    std::map<std::int32_t, aura_entry_t> next;
    for (const auto& e : entries) {
        // Entries of one kind merge by the larger of each parameter separately, starting from 0:
        // (10, 2) and (4, 9) become (10, 9).
        auto [it, added] = next.try_emplace(e.kind, aura_entry_t{e.kind, 0.0f, 0.0f});
        it->second.p0 = std::max(it->second.p0, e.p0);
        it->second.p1 = std::max(it->second.p1, e.p1);
    }
    // Kinds recorded by the previous call and missing now are switched off; a kind not recorded
    // there is left alone. Kinds outside 0 to 21 are recorded but not applied here.
    for (std::int32_t kind = 0; kind <= 21; ++kind) {
        auto it = next.find(kind);
        if (it != next.end())
            set_aura(it->second, true);
        else if (condition_auras.count(kind))
            set_aura({kind, 1.0f, 1.0f}, false);
    }
    condition_auras = std::move(next);
}

} // namespace tovel::Interface
