// The white screen flash: a full-screen white box fades in, holds and fades out over the battle
// field, then removes itself. Several may run at once. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/node/nodes.h"

namespace tovel::core {
class core_t;
}
namespace tovel::widget {
class solid_box_t;
}

namespace tovel::Interface {

enum ScreenFlashSpeed : std::int32_t { flash_slow = 0, flash_fast = 1, flash_instant = 2 };

// The node of a running flash.
class white_t : public suicider::node_t, public advancer::node_t {
public:
    white_t(core::core_t& core, ScreenFlashSpeed speed_, double fade_out_);
    ~white_t() override;
    bool advance(advancer::state_t& record) override;

    ScreenFlashSpeed speed;
    double fade_out;
    std::int32_t phase = 0;
    double elapsed = 0.0;
    double phase_time = 0.0;
    std::shared_ptr<widget::solid_box_t> box;
};

// Starts a flash in the core; it runs by itself and hands back nothing.
void playScreenFlash(core::core_t& core, ScreenFlashSpeed speed, double fade_out);
// The same, handing the flash back (tests and tools watch its box).
std::shared_ptr<white_t> start_screen_flash(core::core_t& core, ScreenFlashSpeed speed, double fade_out);

} // namespace tovel::Interface
