// The battle log's store and ticker.
#include "battle_view/hud/battle_log.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include <d3d9.h>

#include "engine/core/core.h"
#include "engine/graphic/blend.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "engine/node/draw_scope.h"
#include "graphics/markup.h"
#include "ui/widget/base.h"
#include "ui/widget/font_text.h"

namespace tovel::Interface {

namespace {

// Held weakly so that the holders of the token decide how long the narrowing lasts. One static
// serves every store and ticker, so a ticker made later sees it too.
std::weak_ptr<void>& narrowing_token()
{
    static std::weak_ptr<void> token;
    return token;
}

enum snap_t { round_even, ceiling, floor_down };

// One corner of the band before scaling. The two snap modes say which way each coordinate goes to
// a whole pixel.
struct designed_t {
    bool right;     // x is W (else 0 or F)
    bool fade_end;  // x is F
    float y;
    std::uint8_t alpha;
    snap_t snap_x, snap_y;
};

// The band as a fan around vertex 0: alpha 0x80 from 0 to -120, a soft top edge to -144 and,
// narrowed, a soft right edge from W to F.
constexpr designed_t band[10] = {
    {true, false, -120, 0x80, round_even, round_even},
    {true, false, 0, 0x80, round_even, ceiling},
    {false, false, 0, 0x80, floor_down, ceiling},
    {false, false, -120, 0x80, floor_down, ceiling},
    {false, false, -144, 0x00, floor_down, round_even},
    {true, false, -144, 0x00, round_even, floor_down},
    {false, true, -144, 0x00, ceiling, floor_down},
    {false, true, -120, 0x00, ceiling, floor_down},
    {false, true, 0, 0x00, ceiling, round_even},
    {true, false, 0, 0x80, round_even, ceiling},
};
static_assert(sizeof band / sizeof band[0] == 10);

// Under the default rounding mode nearbyint sends halves to the even number, so 2.5 gives 2 and
// 3.5 gives 4.
float snap(float v, snap_t how)
{
    switch (how) {
    case ceiling:
        return std::ceil(v);
    case floor_down:
        return std::floor(v);
    default:
        return std::nearbyint(v);
    }
}

void place_text(log_line_t& line)
{
    if (line.text)
        line.text->set_position(widget::vector2_t{0.0f, float((line.slot - 5.0) * 24.0)});
}

} // namespace

std::shared_ptr<void> live_narrowing_token() { return narrowing_token().lock(); }
// Forgets the token even if someone still holds it: the tickers then count it as gone and widen at
// their next prepare.
void reset_narrowing_token() { narrowing_token().reset(); }

dynamic_log_t::dynamic_log_t(core::core_t* core_) : widgets_drawer_t(core_, hud_order::log_ticker)
{
    // The origin is the bottom edge of a 720-high screen, so the band's and the lines' negative y
    // values go upwards.
    set_bone(0.0f, 720.0f);
    scale = 0.0;
    set_width(false);
    if (live_narrowing_token()) {
        narrowed = true;
        set_width(true);
    }
}

void dynamic_log_t::set_width(bool narrow)
{
    // Wide, both edges fall on 1280 and the soft right edge has no width. Narrowed, it fades out
    // over the 24 pixels from 1060 to 1084.
    const float w = narrow ? 1060.0f : 1280.0f, f = narrow ? 1084.0f : 1280.0f;
    for (int i = 0; i < 10; ++i) {
        const auto& d = band[i];
        designed[i] = {d.right ? w : (d.fade_end ? f : 0.0f), d.y, 0.0f, 1.0f, std::uint32_t(d.alpha) << 24};
    }
}

void dynamic_log_t::push(const shared_wstring& text, std::weak_ptr<void> owner)
{
    // Walks from the newest line to the oldest with the limits 4, 3, 2 and so on, and moves a line
    // just when it stands lower than its limit. Slots 3.4 and 5 become 3 and 4, while an older
    // line already at 1.5 stays there.
    double limit = 5.0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        log_line_t& line = **it;
        limit -= 1.0;
        if (line.slot > limit) {
            line.slot = limit;
            place_text(line);
        }
        // A line whose hold has run out is not revived; it goes on rising from its new slot.
        if (line.hold > 0.0)
            line.hold = 2.0;
    }
    // The oldest line is at the front. Cutting down to four leaves room for the new one.
    while (lines.size() >= 5)
        lines.pop_front();
    auto line = std::make_unique<log_line_t>();
    line->owner = std::move(owner);
    line->text = std::make_shared<widget::font_text_t>(20, widget::vector2_t{0, 0}, 0xFFFFFFFFu, 1.0);
    line->text->set_text(text);
    line->text->set_align(-1, 2);
    place_text(*line);
    children.push(std::shared_ptr<draw::node_t>(line->text));
    lines.push_back(std::move(line));
}

bool dynamic_log_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    if (lines.empty()) {
        suicide();
        return true;
    }
    const double dt = record.advance_time;
    if (dt > 0.0)
        for (auto& line : lines)
            line->hold -= dt;
    // Oldest to newest: k counts the lines kept so far, top is the highest place the next line may
    // rise to, and target is the band's wanted opacity. A line that holds or has a live owner
    // stays put and blocks those after it: with one holding at slot 3, the next may rise from 5 to
    // 4 and no further.
    double k = 0.0, top = 1.0, target = 0.0;
    bool locked = false;
    for (auto it = lines.begin(); it != lines.end();) {
        log_line_t& line = **it;
        if (line.hold > 0.0 || !line.owner.expired()) {
            top = line.slot + 1.0;
            k += 1.0;
            target = 1.0;
            locked = true;
            ++it;
            continue;
        }
        // With nothing holding above, the first line may rise to slot 0, the second to 1. Once the
        // first is erased k stays 0, and the next takes over its way out.
        if (!locked)
            top = k;
        line.slot = std::max(top, line.slot - dt);
        place_text(line);
        if (line.slot < 1.0) {
            // Above slot 1 a line loses its whole opacity in one second.
            const double faded = std::min(1.0, line.text->alpha() - dt);
            if (faded <= 0.0) {
                it = lines.erase(it);
                continue;
            }
            line.text->set_alpha(faded);
            // The band stays full until a line is half faded, then follows at twice its alpha: 0.3
            // gives 0.6. A fuller line elsewhere wins through the maximum.
            target = 2.0 * faded > 1.0 ? 1.0 : std::max(target, 2.0 * faded);
        } else {
            target = 1.0;
        }
        k += 1.0;
        if (locked)
            top += 1.0;
        ++it;
    }
    if (lines.empty()) {
        suicide();
        return true;
    }
    // Opens from nothing in 0.2 seconds and closes in half a second, without overshooting the
    // target.
    if (scale < target)
        scale = std::min(target, scale + 5.0 * dt);
    else if (scale > target)
        scale = std::max(target, scale - 2.0 * dt);
    return true;
}

void dynamic_log_t::prepare(draw::context_t& context)
{
    // Nobody announces the token's end, so it is noticed here, one frame at a time.
    if (narrowed && !live_narrowing_token()) {
        narrowed = false;
        set_width(false);
    }
    const auto world = graphic::combined_matrix(bone, context.base);
    const double shown = context.scale * scale;
    for (int i = 0; i < 10; ++i) {
        const vertex_t& v = designed[i];
        float x = v.x, y = v.y;
        if (world) {
            const auto& m = *world;
            x = v.x * m.m[0][0] + v.y * m.m[1][0] + m.m[3][0];
            y = v.x * m.m[0][1] + v.y * m.m[1][1] + m.m[3][1];
        }
        // The corner's alpha times the opacity: 0x80 is 128, and half shown it becomes 64. The
        // designed corners stay unchanged, so rounding doesn't pile up over frames.
        const double a = std::nearbyint(double(v.colour >> 24) * shown);
        const std::uint32_t alpha = std::uint32_t(std::clamp(a, 0.0, 255.0));
        // Direct3D 9 puts pixel centres on whole coordinates, so the half pixel taken off lands
        // the edges between pixels.
        drawn[i] = {snap(x, band[i].snap_x) - 0.5f, snap(y, band[i].snap_y) - 0.5f, 0.0f, 1.0f,
                    (v.colour & 0xFFFFFFu) | (alpha << 24)};
    }
    widgets_drawer_t::prepare(context);
}

void dynamic_log_t::draw(draw::context_t& context)
{
    if (IDirect3DDevice9* device = graphic::current_device()) {
        // The corners are already in screen pixels, hence the pretransformed format. Eight
        // triangles use all ten corners of the fan. The block ends the guards before the text is
        // drawn over the band.
        graphic::fvf_guard_t format{DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE)};
        graphic::texture_guard_t texture(0);
        graphic::blend_ex_guard_t blend;
        apply_default_blend(blend);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 8, drawn, sizeof(vertex_t));
    }
    widgets_drawer_t::draw(context);
}

std::size_t battle_log_t::text_hash_t::operator()(const shared_wstring& s) const { return s.hash(); }

void battle_log_t::push_log(std::uint64_t serial, const shared_wstring& text, std::weak_ptr<void> owner)
{
    const wchar_t* begin = text.c_str();
    const wchar_t* end = begin + text.length();
    while (begin < end && std::iswspace(wint_t(*begin)))
        ++begin;
    while (end > begin && std::iswspace(wint_t(end[-1])))
        --end;
    // A blank text with a live owner still takes a line in the ticker, but not in the history.
    const bool blank = begin == end;
    if (blank && owner.expired())
        return;
    const shared_wstring trimmed(begin, int(end - begin));
    const shared_wstring stored = *interned.insert(trimmed).first;
    if (!blank) {
        history.push_back({serial, stored});
        history_unsorted = true;
    }
    auto live = ticker.lock();
    // A ticker can outlive its place in the owned list while someone still holds it; a new one is
    // made then, as the old one is on its way out.
    if (!live || !live->owned()) {
        live = pre_shared::make<dynamic_log_t>(core);
        register_panel(core, live, live, live);
        ticker = live;
    }
    live->push(stored, std::move(owner));
}

std::shared_ptr<void> battle_log_t::squeeze_log()
{
    // A live token is shared, so the narrowing ends when the last holder lets go. The int's value
    // means nothing.
    auto token = narrowing_token().lock();
    if (!token) {
        token = std::make_shared<int>(0);
        narrowing_token() = token;
    }
    if (auto live = ticker.lock(); live && !live->narrowed) {
        live->narrowed = true;
        live->set_width(true);
    }
    return token;
}

// Sorting waits until someone reads. The reference points into the store, and a later push_log may
// move the entries.
const std::vector<log_entry_t>& battle_log_t::sorted_history()
{
    if (history_unsorted) {
        std::stable_sort(history.begin(), history.end(),
                         [](const log_entry_t& a, const log_entry_t& b) { return a.serial < b.serial; });
        history_unsorted = false;
    }
    return history;
}

void battle_log_t::dump_log(std::wostream& out)
{
    // One buffer serves all entries. It is written out as a zero-terminated string, so each strip
    // must end its text with a zero.
    std::vector<wchar_t> plain(65536);
    for (const auto& entry : sorted_history()) {
        const wchar_t* begin = entry.text.c_str();
        StripTextMarkup(plain.data(), plain.size(), begin, begin + entry.text.length(), 0x2000000u);
        out << entry.serial << L": " << plain.data() << L"\r\n";
    }
}

} // namespace tovel::Interface
