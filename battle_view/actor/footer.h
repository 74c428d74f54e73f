// The footer under an actor: a text part (a name, or the small number of a number footer) and a
// gauge part (a percent gauge with a frame and a bar) whose kind follows the actor's marker kind.
// Kinds 6 to 13 show the gauge, 6 to 11 also the number, kind 2 only while detection bit 5 is
// set. Texts show while the battle setting "BtlTextVisible" is on, the skip input is held or a
// footer text hold lives (one input node per core decides). Each part keeps what it shows and
// whether it must be rebuilt; its widgets are made lazily when the footer draws, and dropped
// while the part is hidden. The gauge animates towards its target on the core's advance.
//
// The footer is a draw node of the battle core (the core holds it weakly); it places itself under
// the actor's feet each frame and never keeps the actor alive.
//
// Game thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include <vector>

#include "engine/graphic/shared_values.h"
#include "engine/node/nodes.h"
#include "foundation/strings/shared_string.h"

namespace tovel::core {
class core_t;
}
namespace tovel::widget {
class font_text_t;
class image_box_t;
class image_gauge_t;
} // namespace tovel::widget

namespace tovel::Interface {

class actor_t;
struct actorinf_t;

// An animated gauge value: `shown` moves towards `target` while `moving`.
struct rolling_number_t {
    std::int32_t target = 0;
    double shown = 0.0;
    bool moving = false;
    // Stores the target; true when the shown value jumped (first set, or `immediate`).
    bool set(std::int32_t value, bool immediate);
    // Moves the shown value; true when its integer part changed.
    bool step(double seconds);
    // The HUD read-outs' law: nothing while not moving; a difference below 1 snaps and reports a
    // change (so an immediate set shows once more); otherwise as `step`.
    bool roll(double seconds);
    // A read-out that shows nothing yet: its first set shows the value at once.
    static rolling_number_t unset() { return {INT32_MIN, std::nan(""), false}; }
};

// The frame and bar icons of a gauge footer kind (gold for mode 1).
struct footer_icons_t {
    std::int32_t frame = 0;
    std::int32_t bar = 0;
};
footer_icons_t footer_gauge_icons(std::int32_t kind, bool gold);

// The footer number as its text: decimal digits, a minus sign for negative values.
basic_string_t<wchar_t> footer_number_text(std::int32_t n);

// Footer texts stay visible while a token of this list lives (the battle system's holds).
std::vector<std::weak_ptr<void>>& footer_text_hold_list();
// Drops expired holds from the end, then keeps `token` when it is alive.
void push_footer_text_hold(const std::weak_ptr<void>& token);
// Forgets the footer input node the footers of a core share (the next footer makes a new one).
void reset_footer_input();

class footer_t : public draw::node_t {
public:
    class hp_t;
    class input_t;
    class text_part_t;
    // Whether a part shows, whether it follows the footer input, and the detection bit it saw.
    struct part_state_t {
        bool visible = false;
        bool follows_input = false;
        bool detection_bit = false;
    };

    footer_t(core::core_t* core, std::weak_ptr<actor_t> owner, std::int32_t kind);
    ~footer_t() override;
    // Makes a footer and registers it in the core's draw container.
    static std::shared_ptr<footer_t> make(core::core_t* core, std::weak_ptr<actor_t> owner, std::int32_t kind);

    void draw(draw::context_t& context) override;

    // Stores the text part; a part that shows the same already stays as it is.
    void set_text(const basic_string_t<wchar_t>& text, bool small, std::uint32_t colour);
    // Drops the gauge part and shows the text in white.
    void show_text(const basic_string_t<wchar_t>& text);
    // The gauge (and for number kinds the number) of value out of maximum; nothing for records
    // that show texts only (flag 0x10).
    void set_number(const actorinf_t* record, std::int32_t mode, double value, double maximum);

    std::weak_ptr<actor_t> owner;
    std::int32_t kind = 0;
    bool gauge_kind = false;
    bool number_kind = false;
    bool detection_gated = false;
    // The view's detection flags (bit 5 gates kind 2); null reads as 0.
    const std::uint32_t* detection = nullptr;
    std::shared_ptr<input_t> input;
    part_state_t text_state, gauge_state;
    std::unique_ptr<text_part_t> text;
    std::shared_ptr<hp_t> gauge;
    // The gauge is held back while a footer hold lives.
    bool waiting = false;
    core::core_t* core = nullptr;
    std::int32_t last_x = 0, last_y = 0;
    graphic::matrix_holder_t bone;
    double opacity = 1.0;

private:
    // Brings a part's widgets up to date; true when the part has widgets to draw.
    template <class Drawer> bool update_part(part_state_t& state, Drawer* drawer);
    void hide_parts();
};

class footer_t::text_part_t {
public:
    // k = 0 drops the widget; otherwise makes it when missing (true) and sets text and colour.
    bool update(const footer_t& footer, std::int32_t k);
    void hide();
    bool has_widget() const { return widget != nullptr; }

    basic_string_t<wchar_t> text;
    bool small = false;
    std::uint32_t colour = 0xFFFFFFFFu;
    bool dirty = true;
    std::shared_ptr<widget::font_text_t> widget;
};

class footer_t::hp_t : public advancer::node_t {
public:
    bool advance(advancer::state_t& record) override;
    // k = 0 drops frame and bar; otherwise makes the missing ones (true) and sets the bar.
    bool update(const footer_t& footer, std::int32_t k);
    void hide();
    bool has_widget() const { return frame != nullptr || bar != nullptr; }

    rolling_number_t value;
    bool gold = false;
    bool dirty = true;
    std::shared_ptr<widget::image_box_t> frame;
    std::shared_ptr<widget::image_gauge_t> bar;
};

// The footer input node of a core: whether footer texts show this frame.
class footer_t::input_t : public inputter::node_t {
public:
    bool input(inputter::state_t& record) override;
    bool text_visible = false;
    core::core_t* core = nullptr;
};

} // namespace tovel::Interface
