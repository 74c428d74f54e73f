// The dark overlay (`dark_t`): darkens the 3D field by a negative directional light along the
// camera's view and a dimmed ambient colour: 0.75 s in, held while requested, 1.5 s out, then
// gone. The dimmed colour is always the field's loaded ambient colour x (1 - d), never a colour
// read back, so overlapping darks cannot compound; while an old dark fades out beside a new one,
// the darker of the two sets colour and light, and each frees its light slot when done.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <d3d9.h>

#include "engine/core/has_3d.h"
#include "engine/node/nodes.h"

namespace tovel::Interface {

class dark_t;

// The field's lighting as the dark overlays change it.
struct dark_field_t {
    core::has_3d_t::implement_t* layer = nullptr;
    // The 3D layer's darkness factor.
    float factor = 1.0f;
    // The darks that still take part in the lighting.
    std::vector<dark_t*> live;
    // Sets the ambient colour and the one negative light from the darkest live dark.
    void apply();
};

class dark_t : public suicider::node_t, public advancer::node_t, public suicider::has_on_suicide {
public:
    enum state_t : std::int32_t { fading_in = 0, holding = 1, fading_out = 2, done = 3 };

    dark_t(dark_field_t* field, double target_level);
    ~dark_t() override;
    bool advance(advancer::state_t& record) override;
    void on_suicide(bool by_owner) override;
    // Applies this dark's level through the field.
    void apply_level();
    // Frees the held light slot.
    void release_light();

    std::int32_t state = fading_in;
    bool hold = true;
    double target_level;
    double elapsed = 0.0;
    double level = 0.0;
    std::int32_t light_index = -1;
    D3DLIGHT9 light{};
    bool enabled = true;
    dark_field_t* field;
};

// The darkness level d a dark applies now (level, times the factor when it is not 1).
double applied_darkness(const dark_t& dark);

} // namespace tovel::Interface
