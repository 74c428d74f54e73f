// The operation guide: its metrics and geometry, the fades of the scene guides, the table's draw
// and the guide window.
#include "battle_view/hud/guide.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include <d3d9.h>
#include <d3dx9.h>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle_view/hud/guide_text.h"
#include "engine/core/core.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/host/host.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "ui/menu2/bokeh.h"
#include "ui/menu2/font_style.h"
#include "ui/widget/primitives.h"

namespace tovel::Interface {

namespace {

// A fade must last longer than one 60 Hz frame to be animated. The comparisons are strict, so
// exactly 1/60 s already counts as instant.
constexpr double frame_time = 1.0 / 60.0;
constexpr double default_vertical = 0.55;
constexpr std::uint32_t text_flags = 0x10C00;
constexpr std::uint32_t right_aligned_column = 0x4000000;

std::int32_t scaled(double design, double scale) { return std::int32_t(std::floor(std::round(design * scale))); }

// Gives an odd whole width of at least 1. The thick line (3.0) at scale 1 has floor(1.875) = 1 and
// so 3 pixels; at scale 1.5 it has floor(2.8125) = 2 and so 5.
float line_width(double design, double scale)
{
    return float(2.0 * std::floor(design * scale * 1.25 * 0.5) + 1.0);
}

// The corners run top left, top right, bottom right, bottom left. The index pattern 0,1,2,0,2,3 in
// build_guide_geometry relies on this order.
void set_rect(guide_vertex_t* v, float x0, float y0, float x1, float y1, std::uint32_t colour)
{
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i)
        v[i] = {xs[i], ys[i], 0.0f, 1.0f, colour};
}

// Scales the colour's own alpha byte: 0xB3 (179) at 0.5 becomes 89. The alpha must stay within 0
// to 1, or the shifted byte would lose its high bits; the fade code clamps it.
std::uint32_t with_alpha(std::uint32_t colour, double alpha)
{
    const auto a = std::uint32_t(double(colour >> 24) * alpha);
    return (a << 24) | (colour & 0xFFFFFFu);
}

// The fade's time step starts here on a guide's first frame.
constexpr double no_time = std::numeric_limits<double>::quiet_NaN();

} // namespace

// At 1280 x 720 with a full-screen game rectangle the table is 1136 x 480. It then starts at left
// (1280 - 1136) / 2 = 72 and, for 0.55, at top 240 * 0.55 = 132.
guide_metrics_t guide_metrics(std::int32_t back_width, std::int32_t back_height, const std::int32_t game[4],
                              double vertical)
{
    guide_metrics_t m;
    // The smaller ratio lets the table fit both ways: 1920 x 1200 gives min(1.5, 1.667) = 1.5.
    m.scale = std::min(double(back_width) / 1280.0, double(back_height) / 720.0);
    m.first_width = scaled(200.0, m.scale);
    m.column_width = scaled(312.0, m.scale);
    m.row_height = scaled(40.0, m.scale);
    // The total is summed from the already rounded parts, so the columns fill the table exactly.
    // Rounding 1136 * scale by itself could leave a sliver or an overlap at the right edge.
    m.width = 3 * m.column_width + m.first_width;
    m.height = 12 * m.row_height;
    const double v = std::isnan(vertical) ? default_vertical : vertical;
    const double l = game[0], t = game[1], r = game[2], b = game[3];
    m.left = float(std::round((r - l - m.width) * 0.5 + l));
    m.top = float(std::round((b - t - m.height) * v + t));
    m.right = m.left + float(m.width);
    m.bottom = m.top + float(m.height);
    m.pixels[0] = std::int32_t(std::ceil(m.left));
    m.pixels[1] = std::int32_t(std::ceil(m.top));
    m.pixels[2] = std::int32_t(std::floor(m.right));
    m.pixels[3] = std::int32_t(std::floor(m.bottom));
    m.thick_width = line_width(3.0, m.scale);
    m.thin_width = line_width(1.0, m.scale);
    return m;
}

guide_geometry_t build_guide_geometry(const guide_metrics_t& m)
{
    guide_geometry_t g{};
    const float h = float(m.row_height), c0 = float(m.first_width), c1 = float(m.column_width);
    g.designed[0] = 0xB300000Eu;
    g.designed[1] = 0xB3113172u;
    g.designed[2] = 0xB3222121u;
    // The three fills share edges but do not overlap. They are translucent, so an overlap would
    // blend twice and show as a darker strip.
    set_rect(g.fills + 0, m.left, m.top, m.right, m.top + h, g.designed[0]);
    set_rect(g.fills + 4, m.left, m.top + h, m.left + c0, m.bottom, g.designed[1]);
    set_rect(g.fills + 8, m.left + c0, m.top + h, m.right, m.bottom, g.designed[2]);
    for (int r = 0; r < 3; ++r) {
        // Each quad has its own four vertices, so the second one uses 4,5,6,4,6,7.
        const std::uint16_t base = std::uint16_t(4 * r);
        const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            g.indices[6 * r + i] = std::uint16_t(base + quad[i]);
    }
    // The first corner is repeated at the end because a line strip does not close itself.
    g.border = {{m.left, m.top}, {m.right, m.top}, {m.right, m.bottom}, {m.left, m.bottom}, {m.left, m.top}};
    // Zig-zags: the joins run along the border, so each polyline is one line draw.
    bool down = true;
    // At scale 1 the verticals stand at x = 272, 584 and 896; the next, 1208, equals the right
    // edge and is left to the border. The c1 > 0 test matters: a zero step would push points
    // forever.
    for (float x = m.left + c0; x < m.right && c1 > 0; x += c1) {
        g.columns.push_back({x, down ? m.top : m.bottom});
        g.columns.push_back({x, down ? m.bottom : m.top});
        down = !down;
    }
    bool rightward = true;
    // Starts below the header band, so twelve rows give eleven separators, at y = 172 to 572 for
    // the example above.
    for (float y = m.top + h; y < m.bottom && h > 0; y += h) {
        g.rows.push_back({rightward ? m.left : m.right, y});
        g.rows.push_back({rightward ? m.right : m.left, y});
        rightward = !rightward;
    }
    return g;
}

// The returned reference can be assigned to. While the function is empty, guide_now falls back to
// GetClockSeconds; guide_skip_reader works the same way with the core's skip input.
std::function<double()>& guide_clock()
{
    static std::function<double()> clock;
    return clock;
}

std::function<bool()>& guide_skip_reader()
{
    static std::function<bool()> reader;
    return reader;
}

namespace {

double guide_now() { return guide_clock() ? guide_clock()() : GetClockSeconds(); }
bool guide_skip_held() { return guide_skip_reader() ? guide_skip_reader()() : core::is_skip_input_down(); }

// Sizes come from the back buffer, or from the host's record when that can't be read. A guide
// takes its metrics once, when it is constructed, so a later change of size does not move its
// table.
guide_metrics_t current_metrics(double vertical)
{
    int w = 1280, h = 720;
    if (!graphic::back_buffer_size(w, h)) {
        w = host::record.screen_size.width;
        h = host::record.screen_size.height;
    }
    const auto& area = host::record.game_area;
    const std::int32_t game[4] = {area.left, area.top, area.right, area.bottom};
    return guide_metrics(w, h, game, vertical);
}

} // namespace

// What needs the device: the two lines (they follow device resets), the fonts and the backdrop.
// The fonts' styles may be shared by several guides: each draw sets their colour.
struct guide_parts_t {
    double scale;
    widget::aa_line_drawer_t thick, thin;
    std::shared_ptr<menu2::font_style_t> header, body;
    std::shared_ptr<menu2::CVirtual> backdrop;

    explicit guide_parts_t(double scale_) : scale(scale_)
    {
        for (bool is_header : {true, false}) {
            menu2::shared_font_request_t request;
            request.role = 9;
            // The cast truncates: scale 1 asks for height 20 and scale 1.5 for 30.
            request.height = std::int32_t(scale * 16.0 * 125.0 / 100.0);
            request.bold = is_header;
            request.second_style = true;
            auto style = menu2::CreateSharedFont(request);
            if (style) {
                style->flags = text_flags;
                style->colour = 0xFFFFFFFFu;
                style->shadow = 0;
            }
            (is_header ? header : body) = std::move(style);
        }
    }
};

namespace {

// The parts a battle keeps, while it keeps them.
std::weak_ptr<guide_parts_t>& kept_parts()
{
    // A weak reference, so this static never prolongs the parts' life. Once their last owner is
    // gone, lock() gives null and new parts are made.
    static std::weak_ptr<guide_parts_t> kept;
    return kept;
}

// A cell's draw flags: the font's without their low three bits, column 2 right-aligned.
std::uint32_t cell_flags(const menu2::font_style_t& style, std::int32_t column)
{
    // Measuring and drawing must both use these flags, or a cell's cached size would not match the
    // text drawn.
    return (style.flags & ~7u) | (column == 2 ? right_aligned_column : 0u);
}

RECT pixel_rect(const guide_metrics_t& m) { return RECT{m.pixels[0], m.pixels[1], m.pixels[2], m.pixels[3]}; }

std::wstring cell_text(std::int32_t row, std::int32_t column)
{
    return std::wstring(guide_key_text(row, column, 1, false).view());
}

// The font a table row is drawn with: the header's for the first.
menu2::font_style_t* row_font(const guide_parts_t& parts, int table_row)
{
    return table_row == 0 ? parts.header.get() : parts.body.get();
}

} // namespace

// A guide's parts (its own or the kept ones) and its measured cell texts.
struct manual_draw_t::device_parts_t {
    struct cell_t {
        std::wstring text;
        float width = 0, height = 0;
    };
    // A strong reference: a guide that borrowed the kept parts can go on drawing after the battle
    // has let go of them.
    std::shared_ptr<guide_parts_t> shared;
    // Keyed by font (0 header, 1 body), row and column. Each cell is filled at its first draw and
    // then kept, so a changed key text shows only in a guide made later.
    std::map<std::tuple<int, std::int32_t, std::int32_t>, cell_t> cells;

    explicit device_parts_t(double scale)
    {
        // The exact comparison of doubles works because the same back buffer size yields the same
        // quotient. Parts made here belong to this guide alone; only keep_guide_parts publishes
        // parts for others.
        shared = kept_parts().lock();
        if (!shared || shared->scale != scale)
            shared = std::make_shared<guide_parts_t>(scale);
    }
};

std::shared_ptr<void> keep_guide_parts()
{
    if (!graphic::current_device())
        return nullptr;
    const double start = GetClockSeconds();
    const guide_metrics_t metrics = current_metrics(no_time);
    auto parts = kept_parts().lock();
    // Parts already kept at this scale are reused. On a change of scale only the weak reference
    // moves on, and guides holding the old parts keep them.
    if (!parts || parts->scale != metrics.scale) {
        parts = std::make_shared<guide_parts_t>(metrics.scale);
        kept_parts() = parts;
    }
    menu2::prepare_bokeh(parts->backdrop, pixel_rect(metrics));
    for (int i = 0; i < 12; ++i)
        if (menu2::font_style_t* style = row_font(*parts, i))
            for (std::int32_t column = 0; column < 4; ++column) {
                const std::wstring text = cell_text(guide_rows[i], column);
                // The returned size is dropped: the call is made for its effect on the font. Text
                // and flags must equal those of draw_table for the warm-up to help.
                style->measure(text.c_str(), int(text.size()), cell_flags(*style, column));
            }
    debug_printf("battle view: the operation guide's fonts made for the battle, %.1f ms",
                 (GetClockSeconds() - start) * 1000.0);
    return parts;
}

void install_battle_guide_keeper()
{
    battle::add_battle_created_step([](battle::system_t& battle) {
        // A null result adds no entry, and guides opened in that battle make their own parts.
        if (auto parts = keep_guide_parts())
            battle.kept_for_battle.push_back(std::move(parts));
    });
}

manual_draw_t::manual_draw_t(double vertical, double fade_time) : manual_draw_t(current_metrics(vertical), fade_time) {}

manual_draw_t::manual_draw_t(const guide_metrics_t& m, double fade_time)
    : metrics(m), geometry(build_guide_geometry(m)), last_time(no_time)
{
    animating = fade_time > frame_time;
    if (animating) {
        // Alpha per second: a fade of 0.5 s gives 2.0.
        fade_rate = 1.0 / fade_time;
        alpha = 0.0;
    } else {
        fade_rate = std::numeric_limits<double>::max();
        alpha = 1.0;
    }
    // Without a device at this moment parts_ stays null for the guide's whole life. draw_table
    // then returns at once, while Step still runs the fade.
    if (graphic::current_device())
        parts_ = std::make_unique<device_parts_t>(metrics.scale);
    // Needed before the first draw, since the fills have no colour yet and the window's drawer
    // never calls Step.
    update_colours();
}

// Defined here, where device_parts_t is complete, because unique_ptr needs the full type to delete
// it.
manual_draw_t::~manual_draw_t() = default;

void manual_draw_t::update_colours()
{
    // Computed from the designed colours and not from the current ones, so rounding does not build
    // up over the frames of a fade.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i)
            geometry.fills[4 * r + i].colour = with_alpha(geometry.designed[r], alpha);
    draw_colour = (std::uint32_t(int(alpha * 255.0)) << 24) | 0xFFFFFFu;
}

// The fade goes on from the current alpha: at 0.4 with a fade time of 0.5 s it ends after 0.2 s.
// Even an instant hide leaves the guide in its list until the next Step returns true.
void manual_draw_t::hide(double fade_time)
{
    showing = false;
    animating = fade_time > frame_time;
    if (animating) {
        fade_rate = 1.0 / fade_time;
    } else {
        fade_rate = std::numeric_limits<double>::max();
        alpha = 0.0;
        update_colours();
    }
}

bool manual_draw_t::Step()
{
    const double now = guide_now();
    // The smallest possible time before now makes the first step tiny but positive, so a fade
    // starts at its beginning whatever the clock reads.
    if (std::isnan(last_time))
        last_time = std::nextafter(now, -std::numeric_limits<double>::infinity());
    const double speed = guide_skip_held() ? 5.0 : 1.0;
    if (animating) {
        const double step = speed * (now - last_time) * fade_rate;
        // If the clock stands still or runs backwards, alpha and colours stay as they are.
        if (step > 0.0) {
            alpha += showing ? step : -step;
            // The clamp keeps alpha at exactly 1 after an overshoot; the negated comparison would
            // also end the fade on a NaN.
            if (showing && !(alpha < 1.0)) {
                alpha = 1.0;
                animating = false;
            } else if (!showing && !(alpha > 0.0)) {
                alpha = 0.0;
                animating = false;
            }
            update_colours();
        }
    }
    // Updated on frames without a fade too. Otherwise the first step of a later hide would span
    // the whole time the guide was shown and finish the fade at once.
    last_time = now;
    if (showing || animating) {
        draw_table();
        return false;
    }
    return true;
}

void manual_draw_t::draw_table()
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device || !parts_)
        return;
    // The guards put the device state back when they leave scope, including on the early return
    // below.
    graphic::draw2d_state_guard_t state;
    graphic::viewport_guard_t viewport_saved;
    graphic::world_transform_guard_t world_saved;
    int back_width = 0, back_height = 0;
    if (!graphic::back_buffer_size(back_width, back_height))
        return;
    // The table is laid out in back buffer pixels, so the viewport must cover the whole buffer or
    // parts of the table could be clipped.
    D3DVIEWPORT9 viewport{0, 0, DWORD(back_width), DWORD(back_height), 0.0f, 2000.0f};
    device->SetViewport(&viewport);

    guide_parts_t& shared = *parts_->shared;
    // Drawn first, so that the translucent fills blend over the blurred screen.
    menu2::draw_bokeh(shared.backdrop, pixel_rect(metrics), float(alpha));

    {
        graphic::fvf_guard_t format{DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE)};
        graphic::texture_guard_t texture(0);
        device->SetTexture(0, nullptr);
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, 6, geometry.indices, D3DFMT_INDEX16, geometry.fills,
                                       sizeof(guide_vertex_t));
    }

    auto polyline = [&](ID3DXLine* line, float width, const std::vector<guide_point_t>& points) {
        if (!line || points.size() < 2)
            return;
        std::vector<D3DXVECTOR2> at;
        at.reserve(points.size());
        for (const auto& p : points)
            at.emplace_back(p.x, p.y);
        line->SetWidth(width);
        line->SetAntialias(TRUE);
        line->Begin();
        line->Draw(at.data(), DWORD(at.size()), draw_colour);
        line->End();
    };
    polyline(shared.thin.line(), metrics.thin_width, geometry.columns);
    polyline(shared.thin.line(), metrics.thin_width, geometry.rows);
    // The border comes last and covers the ends of the separators and the joins of their zig-zags.
    polyline(shared.thick.line(), metrics.thick_width, geometry.border);

    const float h = float(metrics.row_height);
    auto draw_row = [&](std::int32_t row, float y, menu2::font_style_t* style, int font_index) {
        if (!style)
            return;
        style->colour = draw_colour;
        style->shadow = 0;
        for (std::int32_t column = 0; column < 4; ++column) {
            const float cell_x = column == 0 ? metrics.left
                                             : metrics.left + float(metrics.first_width) +
                                                   float((column - 1) * metrics.column_width);
            const float width = float(column == 0 ? metrics.first_width : metrics.column_width);
            const std::uint32_t flags = cell_flags(*style, column);
            auto key = std::make_tuple(font_index, row, column);
            auto found = parts_->cells.find(key);
            if (found == parts_->cells.end()) {
                device_parts_t::cell_t cell;
                cell.text = cell_text(row, column);
                const SIZE size = style->measure(cell.text.c_str(), int(cell.text.size()), flags);
                cell.width = float(size.cx);
                cell.height = float(size.cy);
                found = parts_->cells.emplace(key, std::move(cell)).first;
            }
            const auto& cell = found->second;
            // Text wider than 97% of its cell is squeezed, and narrower text is never stretched. A
            // width of 400 in a 312 cell gives 302.64 / 400 = 0.757. An empty cell of width 0
            // skips the division.
            const float sx = cell.width > 0 ? std::min(1.0f, width * 0.97f / cell.width) : 1.0f;
            // The square root shrinks the height less than the width: 0.757 across gives about
            // 0.87 down, which keeps squeezed text readable.
            const float sy = std::sqrt(sx);
            // Centres the text by its squeezed width; the line below does the same for the height.
            const float x = cell_x + width * 0.5f - cell.width * 0.5f * sx;
            const float cy = y + h * 50.0f / 100.0f - cell.height * 0.5f * sy;
            // The style may be shared with other guides, so its scale is put back after each cell.
            const float saved_x = style->scale_x, saved_y = style->scale_y;
            style->scale_x = sx;
            style->scale_y = sy;
            const float origin[2] = {0.0f, 0.0f};
            style->draw_at(x, cy, origin, 1, cell.text.c_str(), int(cell.text.size()), flags);
            style->scale_x = saved_x;
            style->scale_y = saved_y;
        }
    };
    for (int i = 0; i < 12; ++i)
        draw_row(guide_rows[i], metrics.top + float(i) * h, row_font(shared, i), i == 0 ? 0 : 1);
}

// A fade time of 0 makes the table opaque from the start. The core calls draw, which goes straight
// to draw_table, so no fade ever runs here.
manual_t::drawer_t::drawer_t() : manual_draw_t(no_time, 0.0)
{
    order = std::int32_t(0x7FFF800F);
    sub_order = 1.0f;
}

void manual_t::drawer_t::draw(draw::context_t&) { draw_table(); }

manual_t::manual_t(const std::shared_ptr<manual_t>& self, core::core_t* core_, std::function<void()> on_done_)
    : click_wait_t(self, core_, std::move(on_done_), nullptr, std::numeric_limits<double>::max())
{
}

bool manual_t::is_confirm_pressed(const click_presses_t& presses)
{
    return click_wait_t::is_confirm_pressed(presses) || presses.f2;
}

std::shared_ptr<manual_t> make_manual(core::core_t* core, std::function<void()> on_done)
{
    auto window = pre_shared::make<manual_t>(core, std::move(on_done));
    // The drawer must exist before the pushes below, which hand it to the core's draw nodes. With
    // a null core the window is returned without being registered anywhere.
    window->drawer = std::make_shared<manual_t::drawer_t>();
    if (core) {
        core->input_nodes().push(std::shared_ptr<inputter::node_t>(window));
        core->advance_nodes().push(std::shared_ptr<advancer::node_t>(window));
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(window->drawer));
        suicider::add_to_owner(core->owned(), std::shared_ptr<suicider::node_t>(window));
    }
    return window;
}

void set_operation_guide(bool show, double vertical, double fade_time)
{
    auto& guides = OperationGuides();
    for (auto it = guides.begin(); it != guides.end();) {
        if (!*it) {
            it = guides.erase(it);
            continue;
        }
        // Guides that are already fading out are passed over, so a second call does not change
        // their speed.
        if (auto* guide = dynamic_cast<manual_draw_t*>(it->get()); guide && guide->showing)
            guide->hide(fade_time);
        ++it;
    }
    // Added after the loop, so the new guide is not hidden by its own call. It fades in while the
    // older ones are still fading out.
    if (show)
        guides.push_back(std::make_shared<manual_draw_t>(vertical, fade_time));
}

// The guides become invisible here but stay in the list until their next Step removes them.
void reset_operation_guide() { set_operation_guide(false, no_time, 0.0); }

} // namespace tovel::Interface
