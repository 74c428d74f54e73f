// The fixed counter panels of the battle screen: the party's MP as a number and a zigzag row of
// pips (`mp_drawer_t`, hanging at (280, 10)), a pip that flashes over that row, the satiety in the
// top right corner (`tp_drawer_t`, hanging from (1280, 10)) and the floor number below it
// (`floor_drawer_t`, hanging from (1280, 50)). Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/hud/panel_base.h"

namespace tovel::widget {
class image_box_t;
class image_text_t;
} // namespace tovel::widget

namespace tovel::Interface {

// Pip i of the MP row, relative to the MP panel.
point2_t mp_pip_position(std::int32_t index);

class mp_drawer_t : public widgets_drawer_t, public has_update_loss_t, public advancer::node_t {
public:
    mp_drawer_t(core::core_t* core, std::int32_t current, std::int32_t maximum, bool show);
    bool advance(advancer::state_t& record) override;
    void update_loss() override;
    void set_mp(std::int32_t current, std::int32_t maximum, bool immediate);
    void build_pips();
    // A pip at `index` grows to four times its size and fades over 0.75 s.
    void mp_flash(std::int32_t index, core::core_t* core);

    std::shared_ptr<widget::image_box_t> frame;
    std::vector<std::shared_ptr<widget::image_box_t>> pips;
    std::int32_t current = 0, maximum = 0;
    std::shared_ptr<widget::image_text_t> number;
    rolling_number_t mp = rolling_number_t::unset();
};

// The flashing pip of `mp_drawer_t::mp_flash`.
class mp_flasher_t : public advancer::node_t, public suicider::node_t {
public:
    explicit mp_flasher_t(std::shared_ptr<widget::image_box_t> pip);
    bool advance(advancer::state_t& record) override;

    double elapsed = 0.0;
    double duration = 0.75;
    std::shared_ptr<widget::image_box_t> pip;
};

class tp_drawer_t : public widgets_drawer_t, public advancer::node_t, public has_update_loss_t {
public:
    tp_drawer_t(core::core_t* core, std::int32_t current, std::int32_t maximum, bool show);
    bool advance(advancer::state_t& record) override;
    void update_loss() override { refresh(); }
    // Clamped by the maximum given with each value; the panel keeps no maximum.
    void set_satiety(std::int32_t current, std::int32_t maximum);
    void refresh();

    std::shared_ptr<widget::image_box_t> frame;
    std::shared_ptr<widget::image_text_t> number;
    rolling_number_t satiety = rolling_number_t::unset();
};

class floor_drawer_t : public widgets_drawer_t {
public:
    // A floor below 1 shows 1.
    floor_drawer_t(core::core_t* core, std::int32_t floor, bool show);

    std::shared_ptr<widget::image_box_t> frame;
    std::shared_ptr<widget::image_text_t> number;
    std::int32_t floor = 1;
};

} // namespace tovel::Interface
