// Actor shapes: the sprite shape, the picture holder and the camp's unit picture.
#include "battle_view/actor/shapes.h"

#include <cmath>
#include <cstdio>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/overlay_place.h"
#include "engine/core/core.h"
#include "engine/node/containers.h"
#include "graphics/sprite/sprite.h"

namespace tovel::Interface {

namespace {

// The two draw order keys handed to make_sprite_shape: the camp's pictures take the higher one,
// the HUD's sprite shapes the lower. Both fit below the int32 maximum 0x7FFFFFFF.
constexpr std::int32_t picture_order = 0x7FFF8011;
constexpr std::int32_t hud_order = 0x7FFF8006;

} // namespace

std::uint32_t shape_alpha_byte(double alpha)
{
    // Rounds half up: 0.5 gives trunc(128.0) = 128.
    const double v = std::trunc(alpha * 255.0 + 0.5);
    // The comparison is negated so that NaN lands here too; converting NaN or a negative double to
    // an unsigned integer would be undefined.
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255u : std::uint32_t(v);
}

sprite_shape_t::sprite_shape_t(const actorinf_t& record, core::core_t* core, std::int32_t kind)
{
    draw::node_t::order = 0;
    // The pointer doubles as the breathing flag and as the pulse's clock. It has to be set before
    // the path is built, which picks the breathing sprite by it.
    if (kind == 3)
        breathing = std::make_unique<double>(0.0);
    if (record.kind == 'S')
        base *= record.scale;
    current[0] = current[1] = base;
    wchar_t path[260];
    // The number is padded to three digits: 7 gives unit\ch007, or unit\ch007s when breathing.
    std::swprintf(path, 260, breathing ? L"unit\\ch%03ds" : L"unit\\ch%03d", record.number);
    sprite = ISprite_Create(path, 3);
    if (sprite) {
        // Fallback chain: RUN_1 is tried only when STAND_1 fails, and BASIC_1 only when both fail.
        if (!sprite->SetAnimation("STAND_1", 0x18, 0.0) && !sprite->SetAnimation("RUN_1", 0x18, 0.0))
            sprite->SetAnimation("BASIC_1", 0x18, 0.0);
        sprite->texture_filter = 2;
        apply_scale();
    }
    (void)core;
}

sprite_shape_t::~sprite_shape_t() { delete sprite; }

void sprite_shape_t::apply_scale()
{
    if (!sprite)
        return;
    // The drawn scale is the caller's size times the current pulse scale, so a resize and a pulse
    // step don't overwrite each other. A change to either has to be followed by this call.
    sprite->scale_x = size * current[0];
    sprite->scale_y = size * current[1];
}

bool sprite_shape_t::advance(advancer::state_t& record)
{
    if (!record.running || !breathing)
        return true;
    *breathing += record.advance_time;
    // The absolute cosine runs between 0 and 1 and repeats every pi/3 (about 1.05) of accumulated
    // time. Height swings between 95% and 100% of base, width only between 99% and 100%; at time 0
    // both are full.
    const float w = float(std::fabs(std::cos(3.0 * *breathing)));
    current[0] = base * (0.99f + 0.01f * w);
    current[1] = base * (0.95f + 0.05f * w);
    apply_scale();
    return true;
}

void sprite_shape_t::draw(draw::context_t&)
{
    // The top byte of the colour is the alpha, so a fully transparent sprite is skipped.
    if (!sprite || (sprite->colour >> 24) == 0)
        return;
    // Bit 0 is on only around this Draw call and is cleared afterwards.
    sprite->flags |= 0x1u;
    sprite->Draw(true);
    sprite->flags &= ~0x1u;
}

void sprite_shape_t::set_position(float x, float y)
{
    if (!sprite)
        return;
    sprite->x = x;
    sprite->y = y;
    sprite->depth = 0.0f;
}

void sprite_shape_t::set_size(float s)
{
    if (!sprite)
        return;
    size = s;
    apply_scale();
}

void sprite_shape_t::set_alpha(double alpha)
{
    if (!sprite)
        return;
    // Replaces the alpha byte and keeps the colour's low 24 bits.
    sprite->colour = (sprite->colour & 0x00FFFFFFu) | (shape_alpha_byte(alpha) << 24);
}

void puppet_t::set_alpha(double alpha)
{
    if (shape)
        shape->set_alpha(alpha);
}

puppet_ex::puppet_ex(core::core_t* core, const actorinf_t& record, float x, float y, float size_,
                     std::shared_ptr<shape_t> shape_, double alpha)
{
    // The parameter is empty after the move, so the code below uses the member. The stored point
    // is the rest position that advance bobs around.
    shape = std::move(shape_);
    point[0] = x;
    point[1] = y;
    if (shape) {
        shape->set_position(x, y);
        shape->set_size(size_);
        shape->set_alpha(alpha);
    }
    (void)core;
    (void)record;
}

bool puppet_ex::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    // The timer runs at double speed, so one bob takes pi of advance time. The offset is taken
    // from the stored point, not from the last position, so no drift builds up; it swings 5
    // logical units either way.
    timer += 2.0 * record.advance_time;
    if (shape)
        shape->set_position(point[0], point[1] + float(std::cos(timer) * 5.0 * screen_fit().scale));
    return true;
}

std::shared_ptr<sprite_shape_t> make_sprite_shape(core::core_t* core, const actorinf_t& record, std::int32_t kind,
                                                  std::int32_t order_key)
{
    auto shape = std::make_shared<sprite_shape_t>(record, core, kind);
    // Without a core the shape is still made and returned, just not registered. A shape without a
    // sprite isn't drawn, and only a breathing one needs advancing.
    if (core) {
        if (shape->sprite)
            core->draw_nodes().push(std::shared_ptr<draw::node_t>(shape));
        if (shape->breathing)
            core->advance_nodes().push(std::shared_ptr<advancer::node_t>(shape));
    }
    draw::node_t& node = *shape;
    // The draw order is bumped only when a key really changes.
    if (node.order != order_key || node.sub_order != 1.0f) {
        node.order = order_key;
        node.sub_order = 1.0f;
        bump_draw_order();
    }
    return shape;
}

std::shared_ptr<shape_t> make_unit_shape(core::core_t* core, const actorinf_t& record, std::int32_t mode)
{
    if (record.kind == 'M')
        return make_model_shape(core, record, mode);
    // Kind 0 makes a sprite that doesn't breathe; mode matters only to models.
    if (record.kind == 'S')
        return make_sprite_shape(core, record, 0, hud_order);
    return nullptr;
}

std::shared_ptr<puppet_t> make_unit_picture(core::core_t* core, std::int32_t info_id, float x, float y, float size,
                                            double alpha)
{
    const actorinf_t* record = find_actorinf(info_id);
    if (!record)
        return nullptr;
    auto shape = make_sprite_shape(core, *record, 3, picture_order);
    const screen_fit_t fit = screen_fit();
    const float s = float(size * fit.scale * record->scale * record->picture_scale);
    // The record's offset is multiplied by the final size, so it grows with the picture. With x
    // 100, fit scale 2, left 20, s 1 and offset 10, sx is 200 + 20 + 10 = 230.
    const float sx = float(x * fit.scale + fit.left + s * record->picture_offset[0]);
    const float sy = float(y * fit.scale + fit.top + s * record->picture_offset[1]);
    auto picture = std::make_shared<puppet_ex>(core, *record, sx, sy, s, shape, alpha);
    // Only floating units are advanced; the others stay at the point the constructor set.
    if (core && (record->flags & actor_flag_floating))
        core->advance_nodes().push(std::shared_ptr<advancer::node_t>(picture));
    return picture;
}

} // namespace tovel::Interface
