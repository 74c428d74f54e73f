// The draw pass of a core and the draw context of its nodes.
#include <d3d9.h>

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"

namespace tovel {

namespace {

// The base matrix of every draw context: the logical 1280 x 720 screen onto the game area.
// Built once per program run, by the first draw.
const graphic::matrix_holder_t& game_area_transform()
{
    // The result is kept, so a later change of the game area has no effect here. For an area from
    // 0,60 to 1440,870 both factors are 1.125 and the offset is 0,60.
    static graphic::matrix_holder_t transform = [] {
        graphic::matrix_holder_t m = graphic::identity_matrix();
        const auto& a = host::record.game_area;
        const float sx = static_cast<float>(a.right - a.left) / 1280.0f;
        const float sy = static_cast<float>(a.bottom - a.top) / 720.0f;
        graphic::scale_matrix(m, sx, sy);
        graphic::translate_matrix(m, static_cast<float>(a.left), static_cast<float>(a.top));
        return m;
    }();
    return transform;
}

void clear(DWORD flags, D3DCOLOR colour)
{
    if (IDirect3DDevice9* device = graphic::current_device())
        device->Clear(0, nullptr, flags, colour, 1.0f, 0);
}

} // namespace

draw::context_t draw::make_context()
{
    context_t context;
    context.base = game_area_transform();
    context.filter = graphic::filter_2d();
    // In Direct3D 9 a filter value of 1 is point and 2 is linear, so only none and point set the
    // flag.
    context.point_filtering = context.filter <= 1 ? 1 : 0;
    return context;
}

namespace core {

restore_t::restore_t()
{
    order = 1;
    sub_order = 1.0f;
}

void restore_t::draw(draw::context_t&) { graphic::apply_world_transform(graphic::identity_matrix()); }

bool core_t::draw_frame(CProcess* process)
{
    const std::shared_ptr<core_t> keep = weak_self_.lock();
    const auto& list = process_list();
    const bool top = !list.empty() && list.back() == process;

    // A core over another scene draws it first and keeps its picture; with nothing drawn beneath,
    // it clears the whole target, so no picture of an earlier frame shows through.
    bool drew_below = false;
    if (background_) {
        if (top) {
            CProcess* below = nullptr;
            for (auto i = list.size(); i-- > 0;) {
                CProcess* p = list[i];
                // The walk goes back from the top and passes over empty slots, this process and
                // hidden ones, so below is the nearest visible process underneath.
                if (p && p != process && p->visible) {
                    below = p;
                    break;
                }
            }
            if (below) {
                if (process && process->visible) {
                    // Hidden for the nested draw, so that a search like the one above, made from
                    // inside it, passes this process over.
                    process->visible = 0;
                    below->Draw();
                    process->visible = 1;
                } else {
                    below->Draw();
                }
                drew_below = true;
            }
        }
    }
    if (drew_below) {
        // The picture beneath stays, but its depth and stencil values would interfere with this
        // core's own drawing. The colour is not used without D3DCLEAR_TARGET.
        clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0);
    } else {
        clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff000000);
    }

    if (layer3d_) {
        // The 2D filter is set on sampler 0 just around prepare_all(), and the guards are taken
        // off in the reverse order of their making.
        auto prepare = [this] {
            std::optional<graphic::sampler_state_guard_t> min, mag;
            const DWORD filter = static_cast<DWORD>(graphic::filter_2d());
            min.emplace(0u, D3DSAMP_MINFILTER, filter);
            mag.emplace(0u, D3DSAMP_MAGFILTER, filter);
            auto context = draw::make_context();
            draw_->prepare_all(context);
            mag.reset();
            min.reset();
        };
        // Draws only the nodes in the layer's order range, with a new guard and context each time,
        // so no context changes carry over between layers.
        auto per_layer = [this](has_3d_t::LAYER layer) {
            std::int32_t low = 0, high = 0;
            layer_order_range(layer, low, high);
            graphic::draw2d_state_guard_t guard;
            auto context = draw::make_context();
            draw_->draw_range(context, low, high);
        };
        layer3d_->draw(prepare, per_layer);
    } else {
        graphic::draw2d_state_guard_t guard;
        auto prepare_context = draw::make_context();
        draw_->prepare_all(prepare_context);
        auto context = draw::make_context();
        draw_->draw_all(context);
    }

    // Has to come before the pruning below: a token released or made here then already counts in
    // this frame's result.
    if (adv_)
        adv_->after_draw(*busy_tokens_, top);

    {
        // Objects released at the end of this block may queue new holds; those land in the emptied
        // member and are not destroyed along with this batch.
        auto next = std::move(release_next_frame_);
        release_next_frame_.clear();
    }
    first_frame_done_ = 0;

    auto& busy = *busy_tokens_;
    // Up to the threshold only the tail is trimmed; above it the whole list is swept. With 9
    // entries, 3 of them alive, and a threshold of 8, the new threshold is 35.
    if (static_cast<std::int32_t>(busy.tokens.size()) > busy.threshold) {
        std::erase_if(busy.tokens, [](const std::weak_ptr<int>& t) { return t.expired(); });
        busy.threshold = static_cast<std::int32_t>(busy.tokens.size()) + 32;
    } else {
        while (!busy.tokens.empty() && busy.tokens.back().expired())
            busy.tokens.pop_back();
    }
    // Both branches leave the list either empty or ending in a live token, so a list that is not
    // empty means busy.
    return !busy.tokens.empty();
}

} // namespace core
} // namespace tovel
