// The 3D layer interface of a core (a battle's camera, field and draw layers). A core with a
// layer attaches it at the start of each input frame and lets it draw the frame.
#pragma once

#include <cstdint>
#include <functional>

namespace tovel::core {

class core_t;

class has_3d_t {
public:
    // Draw nodes of negative order are drawn inside the 3D scene (layer 0), those of order 0 and
    // above after it (layer 1).
    enum LAYER : std::int32_t { LAYER_SCENE = 0, LAYER_OVERLAY = 1 };

    virtual ~has_3d_t() = default;
    // Puts the layer into the core's advancer and inputter containers.
    virtual void attach(core_t& core) = 0;
    // Draws the frame: `prepare` once before the scene, `per_layer` for each layer.
    virtual void draw(const std::function<void()>& prepare, const std::function<void(LAYER)>& per_layer) = 0;
};

// The order range of a layer's draw nodes.
inline void layer_order_range(has_3d_t::LAYER layer, std::int32_t& low, std::int32_t& high)
{
    if (layer == has_3d_t::LAYER_SCENE) {
        low = INT32_MIN;
        high = -1;
    } else {
        low = 0;
        high = INT32_MAX;
    }
}

} // namespace tovel::core
