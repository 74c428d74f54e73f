// The unit panels along the left edge of the battle screen: the player's panel (`pc_drawer_t`),
// one panel per valet (`vl_drawer_t`) and the DP panel (`dp_drawer_t`) with the party gauge in
// up to three stacked layers and its percentage. Each is a movable panel that the loss overlay
// can fade (`has_update_loss_t`). Numbers roll toward their values; the HP gauge takes the
// warning colour while the shown HP share lies below btConfig 26.
//
// Positions are logical pixels relative to the panel. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle_view/hud/panel_base.h"
#include "ui/widget/image_tables.h"

namespace tovel::widget {
class image_box_t;
class image_gauge_t;
class image_text_t;
class solid_box_t;
class solid_gauge_t;
} // namespace tovel::widget

namespace tovel::Interface {

// Where a HP panel puts its widgets.
struct hp_layout_t {
    std::int32_t frame_image;
    std::int32_t level_font, level_label;
    point2_t level_text, level_label_at;
    std::int32_t current_font, maximum_font;
    point2_t numbers;
    float gauge[4];
    std::uint32_t normal, warning;
};
extern const hp_layout_t pc_layout;
extern const hp_layout_t vl_layout;

// The face picture of an actor information id: the record's face number names
// "battle\face\ch%03d"; false (and nothing written) without a record, with number 0, or when
// the name does not fit its 32 characters.
bool face_picture(std::int32_t face_id, widget::imageinf_t& out);

class base_hp_drawer_t : public has_update_loss_t {
public:
    // Clamps the values (maximum at least 1, current within [0, maximum]) and sets the rolling
    // HP; true when the HP target or the maximum changed.
    bool set_hp(double current, double maximum, bool immediate);
    // The warning colour while btConfig 26 > trunc(shown HP) / maximum.
    std::uint32_t hp_colour() const;

    const hp_layout_t* layout = nullptr;
    rolling_number_t hp = rolling_number_t::unset();
    std::int32_t maximum = 0;
};

class pc_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
public:
    pc_drawer_t(core::core_t* core, std::int32_t face_id, std::int32_t level, bool show, double current_hp,
                double maximum_hp);
    bool advance(advancer::state_t& record) override;
    void update_loss() override;
    void set_level(std::int32_t level);
    void set_face(std::int32_t face_id);
    // Writes the shown HP into the current text and the gauge and re-evaluates the colour.
    void refresh();

    std::shared_ptr<widget::image_box_t> frame;
    std::shared_ptr<widget::image_box_t> face;
    std::shared_ptr<widget_group_t> face_group;
    std::int32_t face_id = 0;
    std::shared_ptr<widget::image_box_t> level_label;
    std::shared_ptr<widget::image_text_t> level_text;
    std::int32_t level = 0;
    std::shared_ptr<widget::solid_box_t> background;
    std::shared_ptr<widget::image_text_t> maximum_text;
    std::shared_ptr<widget::solid_gauge_t> gauge;
    std::shared_ptr<widget::image_text_t> current_text;

private:
    void show_level();
    void show_frame_and_face();
    widget::imageinf_t face_record_{};
};

class vl_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
public:
    struct order_t {
        std::int32_t order = -1;
        bool late = false;
    };

    vl_drawer_t(core::core_t* core, std::int32_t character_id, std::int32_t level, bool show, double current_hp,
                double maximum_hp);
    bool advance(advancer::state_t& record) override;
    void update_loss() override { build_hp(false); }
    void show_frame_and_face();
    void build_level(bool rebuild);
    void build_hp(bool rebuild);
    void set_level(std::int32_t level);
    // Row r lies at y = 52 + 26 r; a panel still above the screen slides in from x = -300.
    void place(std::int32_t row, bool immediate);

    std::shared_ptr<widget_group_t> frame_node, face_node, level_node, hp_node;
    std::shared_ptr<widget::image_box_t> frame, face, level_label;
    std::shared_ptr<widget::image_text_t> level_text, maximum_text, current_text;
    std::shared_ptr<widget::solid_box_t> background;
    std::shared_ptr<widget::solid_gauge_t> gauge;
    std::int32_t character_id = 0;
    std::int32_t level = 0;
    bool visible = true;
    order_t order;

private:
    widget::imageinf_t face_record_{};
};

// The party gauge's maximum: the highest skill cost of the deviltry skills up to level 99, built
// once a run (`reset_party_gauge_maximum` forgets it).
std::int32_t party_gauge_maximum();
void reset_party_gauge_maximum();

class dp_drawer_t : public movable_widgets_drawer_t, public has_update_loss_t {
public:
    struct layer_t {
        std::shared_ptr<widget::image_box_t> frame;
        std::shared_ptr<widget::image_gauge_t> gauges[3];
    };

    // maximum: the party gauge maximum; a maximum below 3 leaves capacity 0, shown as one empty
    // layer without division.
    dp_drawer_t(core::core_t* core, double alpha, std::int32_t maximum);
    bool advance(advancer::state_t& record) override;
    void update_loss() override { refresh(); }
    void set_dp(std::int32_t value, bool immediate);
    void show(bool immediate);
    void hide(bool immediate);
    void refresh();
    // The number of layers behind the front one for a shown value.
    std::int32_t extra_layers(std::int32_t shown) const;

    rolling_number_t dp = rolling_number_t::unset();
    std::int32_t maximum = 0, capacity = 0, percent_base = 100;
    std::shared_ptr<widget::image_box_t> background;
    layer_t layers[3];
    std::shared_ptr<widget::image_text_t> percentage;
    double hide_timer = 0.0;
};

} // namespace tovel::Interface
