/*
 * Copies part of the back buffer into a render-target texture and blends it back as nine shifted
 * quads. Both bokeh_t::prepare and bokeh_t::draw clamp the rectangle with plan_bokeh and let
 * make_texture find or create the texture; draw then copies, builds the vertices and issues one
 * draw call under state guards. The texture lives in a shared_t that the live bokeh_t objects own
 * together and that a weak pointer lets new ones find. A device reset empties it and marks it
 * dirty, which makes the next make_texture create it again. The copy has to be taken before the
 * quads are drawn, since they cover the pixels it reads.
 */
#include "ui/menu2/bokeh.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/graphic/device_link.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "ui/menu2/draw_guards.h"
#include "ui/ui_host.h"

namespace menu2 {

namespace {

// The field order is the one kFvf prescribes: position with rhw (16 bytes), diffuse colour (4),
// one pair of texture coordinates (8).
struct vertex_t {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(vertex_t) == 28, "the backdrop's vertices are 28 bytes");
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(kFvf == 0x144, "transformed, lit, one texture set");

// A weak pointer, so this slot does not keep the texture and its reset handler alive once the last
// bokeh_t is gone.
std::weak_ptr<bokeh_t::shared_t>& shared_slot()
{
    static std::weak_ptr<bokeh_t::shared_t> w;
    return w;
}

// The taps and the scissor capability are read once: a later change of the display scale does
// not move the taps.
const bokeh_tap_t (&taps())[9]
{
    static bokeh_tap_t t[9];
    static std::once_flag once;
    std::call_once(once, [] { bokeh_taps(ui::host().render_scale, t); });
    return t;
}

int scissor_capability(IDirect3DDevice9* d)
{
    // -1 means not asked yet. The first device's answer is kept for later calls, and a failed
    // query counts as no scissor support.
    static int cap = -1;
    if (cap < 0) {
        D3DCAPS9 caps{};
        cap = SUCCEEDED(d->GetDeviceCaps(&caps)) && (caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) ? 1 : 0;
    }
    return cap;
}

// Releases the held interface on leaving scope, which covers the early returns in draw. Pass &p to
// one getter per object: a second write would lose the first reference without releasing it.
template <class T> struct com_t {
    T* p = nullptr;
    ~com_t()
    {
        if (p)
            p->Release();
    }
};

// The device's back buffer and its description; false without a device.
bool get_back_buffer(IDirect3DDevice9* d, com_t<IDirect3DSurface9>& back, D3DSURFACE_DESC& desc)
{
    return d && SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back.p)) && SUCCEEDED(back.p->GetDesc(&desc));
}

} // namespace

// The first tap is opaque and must be drawn first, as it replaces what lies beneath; the others
// blend over it at about 25% and 12%. At full opacity the grey base keeps roughly 19% of the final
// weight. At scale 2 the diagonal taps move 2.5 pixels each way and the straight ones 5.
void bokeh_taps(double s, bokeh_tap_t (&t)[9])
{
    const float a = float(1.25 * s), b = float(2.5 * s);
    const bokeh_tap_t table[9] = {{0, 0, 0xFFB2B2B2u},  {-a, -a, 0x3FFFFFFFu}, {a, -a, 0x3FFFFFFFu},
                                  {-a, a, 0x3FFFFFFFu}, {a, a, 0x3FFFFFFFu},   {0, -b, 0x1FFFFFFFu},
                                  {0, b, 0x1FFFFFFFu},  {-b, 0, 0x1FFFFFFFu},  {b, 0, 0x1FFFFFFFu}};
    std::copy(std::begin(table), std::end(table), t);
}

unsigned bokeh_tap_colour(unsigned colour, float opacity)
{
    float a = float(colour >> 24) * opacity;
    // The alpha is cut, not rounded: 0x3F at opacity 0.5 is 31.5 and becomes 31. The clamp stops
    // an opacity above 1 from overflowing the alpha byte.
    int alpha = std::clamp(int(a), 0, 255);
    return (unsigned(alpha) << 24) | (colour & 0xFFFFFFu);
}

// On a 1280 by 720 back buffer, a rectangle from (-10, 20) to (1300, 420) is clamped to 1280 by
// 400, giving halves of 640 and 200 and a side of 1024. If either half is 0 or less both become 0,
// so make_texture need test only the width.
bokeh_plan_t plan_bokeh(const RECT& rect, int w, int h)
{
    bokeh_plan_t p;
    const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, w), bottom = std::min<int>(rect.bottom, h);
    p.half_width = (right - left) / 2;
    p.half_height = (bottom - top) / 2;
    if (p.half_width <= 0 || p.half_height <= 0) {
        p.half_width = p.half_height = 0;
        return p;
    }
    p.texture_size = 512;
    while (p.texture_size < std::max(p.half_width, p.half_height))
        p.texture_size *= 2;
    return p;
}

std::shared_ptr<bokeh_t::shared_t> bokeh_shared() { return shared_slot().lock(); }

bokeh_t::shared_t::shared_t() { D3D_AddResetHandler(&shared_t::on_reset, this); }

// The handler goes first, with the same function and data pair it was added with, so no reset can
// reach an object being destroyed.
bokeh_t::shared_t::~shared_t()
{
    D3D_RemoveResetHandler(&shared_t::on_reset, this);
    texture.reset();
}

// Direct3D 9 cannot reset a device while default-pool textures exist, so the texture is dropped
// here. phase and ok are ignored: whichever call arrives has the same effect.
void bokeh_t::shared_t::on_reset(int, int, void* data)
{
    auto* s = static_cast<shared_t*>(data);
    s->texture.reset();
    s->dirty = true;
    s->width = s->height = 0;
}

bokeh_t::bokeh_t()
{
    shared_ = shared_slot().lock();
    if (!shared_) {
        shared_ = std::make_shared<shared_t>();
        shared_slot() = shared_;
    }
}

bokeh_t::~bokeh_t() = default;

bool bokeh_t::prepare(const RECT& rect)
{
    IDirect3DDevice9* d = tovel::graphic::current_device();
    com_t<IDirect3DSurface9> back;
    D3DSURFACE_DESC bd{};
    // The && order matters: bd is filled before its size and format are read.
    return get_back_buffer(d, back, bd) && make_texture(plan_bokeh(rect, int(bd.Width), int(bd.Height)), bd.Format);
}

bool bokeh_t::make_texture(const bokeh_plan_t& plan, D3DFORMAT format)
{
    if (plan.half_width <= 0)
        return false;
    shared_t& s = *shared_;
    // A larger request raises the recorded extents, but the texture is remade only if its real
    // side is too small. A side of 512 serves halves up to 512; a half of 600 leads to 1024.
    if (!s.dirty && (plan.half_width > s.width || plan.half_height > s.height)) {
        s.width = std::max(s.width, plan.half_width);
        s.height = std::max(s.height, plan.half_height);
        if (s.texture && (int(s.texture->tex_width) < plan.half_width || int(s.texture->tex_height) < plan.half_height))
            s.dirty = true;
    }
    if (s.dirty) {
        s.texture.reset();
        // Cleared before the attempt, so if creation fails at every size, later calls return false
        // without retrying until a reset sets it again.
        s.dirty = false;
        s.width = plan.half_width;
        s.height = plan.half_height;
        int size = 512;
        while (size < std::max(s.width, s.height))
            size *= 2;
        // Falls back to half the side at a time, down to 32. The recorded extents stay as
        // requested, so a smaller substitute is not rebuilt at each draw of the same size.
        for (; size >= 32 && !s.texture; size /= 2) {
            D3DTexture* t = nullptr;
            if (SUCCEEDED(D3D_CreateTexture(UINT(size), UINT(size), D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                            &t)) && t) {
                t->SetName(L"Bokeh");
                s.texture = ui::adopt_texture(t);
            } else if (t) {
                t->Release();
            }
        }
    }
    return s.texture && s.texture->texture2d();
}

bool bokeh_t::draw(const RECT& rect, float opacity)
{
    IDirect3DDevice9* d = tovel::graphic::current_device();
    com_t<IDirect3DSurface9> back;
    D3DSURFACE_DESC bd{};
    if (!get_back_buffer(d, back, bd))
        return false;
    const int W = int(bd.Width), H = int(bd.Height);
    if (!make_texture(plan_bokeh(rect, W, H), bd.Format))
        return false;
    shared_t& s = *shared_;
    com_t<IDirect3DSurface9> level;
    D3DSURFACE_DESC td{};
    if (FAILED(s.texture->texture2d()->GetSurfaceLevel(0, &level.p)) || FAILED(level.p->GetDesc(&td)))
        return false;
    const int TW = int(td.Width), TH = int(td.Height);
    const bool scissor = scissor_capability(d) == 1;
    const double scale = ui::host().render_scale;
    // With scissoring the copy reaches beyond the rectangle, so the taps have real pixels to pull
    // in at the edges, and the scissor trims the excess. Without it the margin is negative, which
    // keeps the shifted quads inside. At scale 1.5 the margin is 6 or -6, while the taps move at
    // most 3.75.
    const int m = scissor ? int(std::ceil(4 * scale)) : int(std::floor(-4 * scale));
    RECT src{std::max<LONG>(rect.left - m, 0), std::max<LONG>(rect.top - m, 0), std::min<LONG>(rect.right + m, W),
             std::min<LONG>(rect.bottom + m, H)};
    // Needed although the plan was accepted: a negative margin of 4 on both sides leaves nothing
    // of a rectangle 6 pixels wide.
    if (src.right <= src.left || src.bottom <= src.top)
        return false;
    // The copy is one to one while it fits and is shrunk otherwise: 1288 pixels go into a side of
    // 1024 as 1024.
    RECT dst{0, 0, std::min<LONG>(src.right - src.left, TW), std::min<LONG>(src.bottom - src.top, TH)};
    if (FAILED(d->StretchRect(back.p, &src, level.p, &dst, D3DTEXF_LINEAR)))
        return false;

    const float l = float(src.left) - 0.5f, t = float(src.top) - 0.5f, r = float(src.right) - 0.5f,
                b = float(src.bottom) - 0.5f;
    // The quads sample just the filled corner of the texture; 408 texels of 512 end at u = 0.797.
    const float u1 = float(dst.right) / float(TW), v1 = float(dst.bottom) / float(TH);
    vertex_t quad[6] = {{l, t, 0, 1, 0, 0, 0}, {r, t, 0, 1, 0, u1, 0},  {r, b, 0, 1, 0, u1, v1},
                        {l, t, 0, 1, 0, 0, 0}, {r, b, 0, 1, 0, u1, v1}, {l, b, 0, 1, 0, 0, v1}};
    vertex_t vertices[54];
    for (int i = 0; i < 9; ++i) {
        const bokeh_tap_t& tap = taps()[i];
        const DWORD c = bokeh_tap_colour(tap.colour, opacity);
        for (int k = 0; k < 6; ++k) {
            vertex_t v = quad[k];
            // The position moves while the texture coordinates stay, so the tap lays down a
            // shifted copy of the picture.
            v.x += tap.dx;
            v.y += tap.dy;
            v.colour = c;
            vertices[i * 6 + k] = v;
        }
    }
    RECT clamped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, W),
                 std::min<LONG>(rect.bottom, H)};
    HRESULT hr;
    {
        tovel::graphic::guard_stack_t g;
        g.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MINFILTER, DWORD(D3DTEXF_LINEAR));
        g.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_LINEAR));
        g.push<fixed_sampler_state_guard_t>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_CLAMP));
        g.push<fixed_sampler_state_guard_t>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_CLAMP));
        // The copy times each tap's colour: the grey tap darkens it, the alphas spread it.
        using stage_guard_t = tovel::graphic::texture_stage_state_guard_t;
        g.push<stage_guard_t>(0, D3DTSS_COLOROP, DWORD(D3DTOP_MODULATE));
        g.push<stage_guard_t>(0, D3DTSS_COLORARG1, DWORD(D3DTA_TEXTURE));
        g.push<stage_guard_t>(0, D3DTSS_COLORARG2, DWORD(D3DTA_DIFFUSE));
        // Alpha comes from the tap alone; whatever alpha the back buffer held plays no part.
        g.push<stage_guard_t>(0, D3DTSS_ALPHAOP, DWORD(D3DTOP_SELECTARG1));
        g.push<stage_guard_t>(0, D3DTSS_ALPHAARG1, DWORD(D3DTA_DIFFUSE));
        g.push<fixed_render_state_guard_t>(D3DRS_CULLMODE, DWORD(D3DCULL_NONE));
        g.push<fixed_render_state_guard_t>(D3DRS_LIGHTING, DWORD(FALSE));
        g.push<fixed_render_state_guard_t>(D3DRS_ZENABLE, DWORD(FALSE));
        g.push<fixed_render_state_guard_t>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
        g.push<fixed_render_state_guard_t>(D3DRS_ZFUNC, DWORD(D3DCMP_ALWAYS));
        g.push<fixed_render_state_guard_t>(D3DRS_SRCBLEND, DWORD(D3DBLEND_SRCALPHA));
        g.push<fixed_render_state_guard_t>(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA));
        g.push<fixed_render_state_guard_t>(D3DRS_BLENDOP, DWORD(D3DBLENDOP_ADD));
        g.push<fixed_render_state_guard_t>(D3DRS_ALPHABLENDENABLE, DWORD(TRUE));
        g.push<fixed_render_state_guard_t>(D3DRS_ALPHATESTENABLE, DWORD(FALSE));
        if (scissor)
            g.push<fixed_render_state_guard_t>(D3DRS_SCISSORTESTENABLE, DWORD(TRUE));
        g.push<fvf_guard_t>(kFvf);
        g.push<texture_guard_t>(0);
        HRESULT set = d->SetTexture(0, s.texture->texture.get());
        if (FAILED(set))
            debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(set));
        RECT saved_scissor{};
        bool scissor_saved = false;
        if (scissor) {
            // The scissor rectangle is not a render state, so it is saved by hand, and put back
            // only if reading it succeeded.
            scissor_saved = SUCCEEDED(d->GetScissorRect(&saved_scissor));
            d->SetScissorRect(&clamped);
        }
        hr = d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 18, vertices, sizeof(vertex_t));
        if (scissor_saved)
            d->SetScissorRect(&saved_scissor);
    }
    return SUCCEEDED(hr);
}

namespace {

// An empty slot, or one holding another kind of CVirtual, gets a new bokeh_t. The slot owns the
// result, so the reference is good only while the slot keeps it.
bokeh_t& slot_bokeh(std::shared_ptr<CVirtual>& slot)
{
    auto* b = dynamic_cast<bokeh_t*>(slot.get());
    if (!b) {
        auto made = std::make_shared<bokeh_t>();
        b = made.get();
        slot = made;
    }
    return *b;
}

} // namespace

bool draw_bokeh(std::shared_ptr<CVirtual>& slot, const RECT& rect, float opacity)
{
    return slot_bokeh(slot).draw(rect, opacity);
}

bool prepare_bokeh(std::shared_ptr<CVirtual>& slot, const RECT& rect) { return slot_bokeh(slot).prepare(rect); }

} // namespace menu2
