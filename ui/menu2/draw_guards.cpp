/*
 * Puts Direct3D 9 device state into the form widget drawing needs and brings the old values back.
 * Most of the work is a list of pushes onto a guard stack, which undoes them when the stack ends.
 * The clip guard keeps its own saved values instead: its constructor reads them once, apply()
 * picks scissor or viewport from what was read, and the end methods write them back. The device is
 * fetched anew in each method, so a guard built without one saves nothing and later restores
 * nothing.
 */
#include "ui/menu2/draw_guards.h"

#include <algorithm>

#include "engine/graphic/device_link.h"
#include "graphics/texture.h"

namespace menu2 {

namespace {

IDirect3DDevice9* device() { return tovel::graphic::current_device(); }

// A failed caps query counts as no scissor support, which leads the clip guard to the viewport.
bool has_scissor(IDirect3DDevice9* d)
{
    D3DCAPS9 caps{};
    return SUCCEEDED(d->GetDeviceCaps(&caps)) && (caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST);
}

} // namespace

// The caller varies four values; the depth function, the enabled alpha test and the point filters
// are fixed here. The guards belong to the caller's stack, so the states outlast this call.
void push_picture_test_state(tovel::graphic::guard_stack_t& guards, const picture_test_state_t& state)
{
    guards.push<fixed_render_state_guard_t>(D3DRS_ZENABLE, state.z_enable);
    guards.push<fixed_render_state_guard_t>(D3DRS_ZWRITEENABLE, state.z_write);
    guards.push<fixed_render_state_guard_t>(D3DRS_ZFUNC, DWORD(D3DCMP_LESSEQUAL));
    guards.push<fixed_render_state_guard_t>(D3DRS_ALPHATESTENABLE, DWORD(TRUE));
    guards.push<fixed_render_state_guard_t>(D3DRS_ALPHAFUNC, state.alpha_func);
    guards.push<fixed_render_state_guard_t>(D3DRS_ALPHAREF, state.alpha_ref);
    guards.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MINFILTER, DWORD(D3DTEXF_POINT));
    guards.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_POINT));
}

fixed_texture_filter_guard_t::fixed_texture_filter_guard_t(DWORD filter)
{
    stack_.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MINFILTER, filter);
    stack_.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MAGFILTER, filter);
}

clip_guard_t::clip_guard_t(const RECT& rect)
{
    IDirect3DDevice9* d = device();
    if (!d)
        return;
    // The rectangle is read only after the enable flag was, so scissor_saved_ implies
    // enable_saved_ and apply() can rely on one flag.
    if (has_scissor(d)) {
        enable_saved_ = SUCCEEDED(d->GetRenderState(D3DRS_SCISSORTESTENABLE, &saved_enable_));
        if (enable_saved_)
            scissor_saved_ = SUCCEEDED(d->GetScissorRect(&saved_scissor_));
    }
    viewport_saved_ = SUCCEEDED(d->GetViewport(&saved_viewport_));
    apply(rect);
}

clip_guard_t::~clip_guard_t()
{
    end_scissor();
    end_viewport();
}

// The choice hangs on what was saved, not on the caps: a scissor that could not be read could not
// be put back, so the viewport serves instead.
void clip_guard_t::apply(const RECT& rect)
{
    IDirect3DDevice9* d = device();
    if (!d)
        return;
    if (scissor_saved_) {
        if (SUCCEEDED(d->SetScissorRect(&rect)) && SUCCEEDED(d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE))) {
            scissor_active_ = true;
            if (viewport_active_)
                end_viewport();
        }
    } else if (viewport_saved_) {
        // A rectangle of left 100, top 50, right 300, bottom 150 gives X 100, Y 50, width 200,
        // height 100. An inverted one gets size 0, as a negative difference would wrap to a huge
        // DWORD.
        D3DVIEWPORT9 vp{DWORD(std::max(0L, rect.left)), DWORD(std::max(0L, rect.top)),
                        DWORD(std::max(0L, rect.right - rect.left)), DWORD(std::max(0L, rect.bottom - rect.top)),
                        0.0f, 1000.0f};
        if (SUCCEEDED(d->SetViewport(&vp))) {
            viewport_active_ = true;
            if (scissor_active_)
                end_scissor();
        }
    }
}

// The new rectangle replaces the old one and is not intersected with it. The saved values stay
// those of the constructor, so the destructor restores the original state after many calls.
void clip_guard_t::set(const RECT& rect)
{
    end_scissor();
    end_viewport();
    apply(rect);
}

// Writes back only while active, so a second call, such as the destructor's after an explicit one,
// leaves the device alone. With an outer clip in force the saved enable is TRUE and its rectangle
// applies again.
void clip_guard_t::end_scissor()
{
    IDirect3DDevice9* d = device();
    if (d && scissor_active_) {
        if (scissor_saved_)
            d->SetScissorRect(&saved_scissor_);
        if (enable_saved_)
            d->SetRenderState(D3DRS_SCISSORTESTENABLE, saved_enable_);
    }
    scissor_active_ = false;
}

void clip_guard_t::end_viewport()
{
    IDirect3DDevice9* d = device();
    if (d && viewport_active_ && viewport_saved_)
        d->SetViewport(&saved_viewport_);
    viewport_active_ = false;
}

// The divisor is read in the initialiser, before the body sets it to 1.
widget_draw_state_guard_t::widget_draw_state_guard_t(bool linear) : saved_divisor_(D3D_TextureDivisor)
{
    using R = fixed_render_state_guard_t;
    auto& s = stack_;
    s.push<R>(D3DRS_CULLMODE, DWORD(D3DCULL_CCW));
    s.push<R>(D3DRS_LIGHTING, DWORD(FALSE));
    s.push<R>(D3DRS_ZENABLE, DWORD(TRUE));
    s.push<R>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
    // With the depth function at ALWAYS every pixel passes, and with writes off the scene's depth
    // values stay as they were.
    s.push<R>(D3DRS_ZFUNC, DWORD(D3DCMP_ALWAYS));
    s.push<R>(D3DRS_SRCBLEND, DWORD(D3DBLEND_SRCALPHA));
    s.push<R>(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA));
    s.push<R>(D3DRS_BLENDOP, DWORD(D3DBLENDOP_ADD));
    s.push<R>(D3DRS_ALPHABLENDENABLE, DWORD(TRUE));
    s.push<R>(D3DRS_ALPHATESTENABLE, DWORD(FALSE));
    s.push<R>(D3DRS_ALPHAFUNC, DWORD(D3DCMP_GREATEREQUAL));
    s.push<R>(D3DRS_ALPHAREF, DWORD(0));
    // Turns off a clip left by earlier drawing; a clip guard made within this scope then saves
    // FALSE and returns to it.
    s.push<R>(D3DRS_SCISSORTESTENABLE, DWORD(FALSE));
    s.push<R>(D3DRS_STENCILENABLE, DWORD(FALSE));
    s.push<R>(D3DRS_STENCILREF, DWORD(0));
    s.push<R>(D3DRS_STENCILMASK, DWORD(0xFFFFFFFF));
    s.push<R>(D3DRS_STENCILWRITEMASK, DWORD(0xFFFFFFFF));
    s.push<R>(D3DRS_STENCILFUNC, DWORD(D3DCMP_ALWAYS));
    s.push<R>(D3DRS_STENCILFAIL, DWORD(D3DSTENCILOP_KEEP));
    s.push<R>(D3DRS_STENCILZFAIL, DWORD(D3DSTENCILOP_KEEP));
    s.push<R>(D3DRS_STENCILPASS, DWORD(D3DSTENCILOP_KEEP));
    s.push<fixed_sampler_state_guard_t>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_WRAP));
    s.push<fixed_sampler_state_guard_t>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_WRAP));
    DWORD filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    s.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MINFILTER, filter);
    s.push<fixed_sampler_state_guard_t>(0, D3DSAMP_MAGFILTER, filter);
    // These four take no new value: they guard the current bindings, which widget drawing is free
    // to change.
    s.push<stream_source_guard_t>();
    s.push<index_guard_t>();
    s.push<texture_guard_t>(0);
    s.push<fvf_guard_t>();
    D3D_SetTextureDivisor(1);
}

widget_draw_state_guard_t::~widget_draw_state_guard_t()
{
    // Runs before stack_ is destroyed, since members go after the destructor body. A saved divisor
    // of 0 comes back as 1.
    D3D_SetTextureDivisor(std::max(saved_divisor_, 1u));
    // The stack restores from the vertex format back to the culling.
}

} // namespace menu2
