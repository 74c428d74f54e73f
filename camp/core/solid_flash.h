// The white flash that ends a refine or a companion's build-up: the whole logical screen filled
// with one colour whose alpha falls linearly to 0 in half a second. The flash is an advancer node
// of the camp core that counts its time and removes itself, and a top-level drawing: drawn once
// a frame after the widgets for as long as it lives.
//
// Top-level drawings are kept in one list sorted by priority (equal priorities in the order they
// were made); the shell walks it once a frame through `draw_toplevel_list`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/node/nodes.h"
#include "foundation/memory/pre_shared.h"

namespace tovel::camp {

class system_t;

// While it lives, the object is drawn once a frame (priority 0).
class has_toplevel_draw_t : public noncopyable {
public:
    has_toplevel_draw_t();
    virtual ~has_toplevel_draw_t();
    virtual void draw() = 0;
};

// Draws every live top-level drawing in list order (the shell's per-frame walk).
void draw_toplevel_list(void* unused = nullptr);
std::size_t toplevel_draw_count();

class solid_flash_t : public advancer::node_t, public suicider::node_t, public has_toplevel_draw_t {
public:
    solid_flash_t() = default;
    bool advance(advancer::state_t& record) override;
    void draw() override;
    // The colour drawn now (alpha falling from the colour's alpha to 0).
    std::uint32_t current_colour() const;

    std::uint32_t colour = 0xFFFFFFFFu;
    double duration = 0.5;
    double elapsed = 0.0;
};

// Starts a flash in the system (the system's owned-node list keeps it until it ends).
std::shared_ptr<solid_flash_t> make_solid_flash(system_t& system);

} // namespace tovel::camp
