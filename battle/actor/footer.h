// The footer under an actor: a text part (a name, or the small number of a number footer) and a
// gauge part (a percent gauge with a frame and a bar) whose kind follows the actor's marker kind.
// Kinds 6 to 13 show the gauge, 6 to 11 also the number, kind 2 only while detection bit 5 is
// set. This unit keeps what each part shows and whether it must be rebuilt; the parts' widgets
// are made lazily when drawn. The gauge animates towards its target on the core's advance.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/node/nodes.h"
#include "foundation/strings/shared_string.h"

namespace tovel::core {
class core_t;
}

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
};

// The frame and bar icons of a gauge footer kind (gold for mode 1).
struct footer_icons_t {
    std::int32_t frame = 0;
    std::int32_t bar = 0;
};
footer_icons_t footer_gauge_icons(std::int32_t kind, bool gold);

// The footer number as its text: decimal digits, a minus sign for negative values.
basic_string_t<wchar_t> footer_number_text(std::int32_t n);

class footer_t {
public:
    class hp_t;
    struct text_part_t {
        basic_string_t<wchar_t> text;
        bool small = false;
        std::uint32_t colour = 0xFFFFFFFFu;
        bool dirty = true;
    };

    footer_t(core::core_t* core, std::weak_ptr<actor_t> owner, std::int32_t kind);
    ~footer_t();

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
    std::unique_ptr<text_part_t> text;
    std::shared_ptr<hp_t> gauge;
    // The gauge is held back while a footer hold lives.
    bool waiting = false;
    core::core_t* core = nullptr;
};

class footer_t::hp_t : public advancer::node_t {
public:
    bool advance(advancer::state_t& record) override;
    rolling_number_t value;
    bool gold = false;
    bool dirty = true;
};

} // namespace tovel::Interface
