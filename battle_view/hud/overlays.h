// Cockpit-wide overlays of the battle screen:
// - `miasma_t`: a full-screen fog picture (image 1301, full-screen key 3) whose opacity eases
//   toward the tuned opacity of the miasma level (`tuning::miasma_opacity`, over the tuned count
//   of warning levels);
//   made on first use, kept for the battle, invisible at level 0.
// - `loss_t`: fades the unit panels' read-outs out and back in (2 alpha units a second) and,
//   while it holds a hide token, keeps the actors' footers hidden (`hud_hide_tokens`).
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/hud/panel_base.h"

namespace tovel::widget {
class image_box_t;
}

namespace tovel::Interface {

class hud_t;

class miasma_t : public suicider::node_t, public advancer::node_t {
public:
    explicit miasma_t(core::core_t* core);
    bool advance(advancer::state_t& record) override;
    // Level above the table's last is clamped to it; immediate shows the opacity at once.
    void set_level(std::uint32_t level, bool immediate);
    void apply();

    rolling_number_t opacity = rolling_number_t::unset();
    bool changing = false;
    std::shared_ptr<widget::image_box_t> image;
};

// The HUD hide tokens the actors' footers read: a live token keeps them hidden.
std::vector<std::weak_ptr<int>>& hud_hide_tokens();
bool hud_hidden();
void reset_hud_hide_tokens();

class loss_t : public advancer::node_t, public suicider::node_t {
public:
    explicit loss_t(hud_t* owner);
    bool advance(advancer::state_t& record) override;
    void set(bool show, bool immediate);
    // Writes the alpha into the fading panels and re-applies them.
    void update_panels();

    hud_t* owner;
    double alpha = 1.0;
    std::shared_ptr<int> hide_token;
};

} // namespace tovel::Interface
