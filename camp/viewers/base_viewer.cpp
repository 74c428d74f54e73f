// The panel base: widgets made from the lines when they change, drawn in the panel's order.
#include "camp/viewers/base_viewer.h"

#include "camp/core/node.h"
#include "camp/core/system.h"
#include "ui/widget/font_text.h"
#include "ui/widget/frame_box.h"

namespace tovel::camp {

namespace {

// Turns the lines a derived panel reports into a frame and text widgets. prepare() asks for
// is_shown() and lines(), compares them with what was last built and calls make_widgets() only on
// a difference. draw() relies on the state prepare() stored, so prepare() has to run first for a
// change to be seen.
constexpr float line_height = 24.0f;
constexpr float margin_x = 14.0f;
constexpr float margin_y = 10.0f;
constexpr std::uint32_t font_size = 20;

// Colour counts as well as text, so a panel that merely dims is rebuilt too.
bool same_lines(const std::vector<viewer_line_t>& a, const std::vector<viewer_line_t>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].colour != b[i].colour)
            return false;
    return true;
}

} // namespace

base_viewer_t::base_viewer_t(system_t& system, widget::rect_t place, std::int32_t order)
    : system(&system), place(place)
{
    this->order = order;
}

base_viewer_t::~base_viewer_t()
{
    line_widgets_.clear();
}

void base_viewer_t::make_widgets(const std::vector<viewer_line_t>& shown)
{
    line_widgets_.clear();
    if (shown.empty())
        return;
    auto frame = std::make_shared<widget::frame_box_t>(place);
    line_widgets_.push_back(frame);
    widgets_.push(std::static_pointer_cast<draw::node_t>(frame));
    // With a top of 60 the first text sits at y 70 and the second at 94.
    float y = place.top + margin_y;
    for (const auto& line : shown) {
        auto text = std::make_shared<widget::font_text_t>(font_size, widget::vector2_t{place.left + margin_x, y},
                                                          line.colour, 1.0);
        text->set_text(make_shared_wstring(line.text));
        text->set_align(-1, -1);
        text->order = 1;
        line_widgets_.push_back(text);
        widgets_.push(std::static_pointer_cast<draw::node_t>(text));
        y += line_height;
    }
}

void base_viewer_t::prepare(draw::context_t& context)
{
    if (!toolkit_menus())
        return;
    const bool shown_now = is_shown();
    std::vector<viewer_line_t> now = shown_now ? lines() : std::vector<viewer_line_t>{};
    // made_ forces the first pass through; later passes need a changed visibility, text or colour.
    if (!made_ || shown_now != drawn_shown_ || !same_lines(now, drawn_)) {
        made_ = true;
        drawn_shown_ = shown_now;
        make_widgets(now);
        // Moved last, because make_widgets() still reads now by reference.
        drawn_ = std::move(now);
    }
    if (drawn_shown_)
        widgets_.prepare_all(context);
}

void base_viewer_t::draw(draw::context_t& context)
{
    // Tests the stored flag rather than is_shown(), so a panel hidden since prepare() is still
    // drawn consistently with its widgets.
    if (!toolkit_menus() || !drawn_shown_)
        return;
    widgets_.draw_all(context);
}

void show_viewer(system_t& system, const std::shared_ptr<base_viewer_t>& viewer)
{
    if (viewer)
        system.draw_nodes().push(std::static_pointer_cast<draw::node_t>(viewer));
}

} // namespace tovel::camp
