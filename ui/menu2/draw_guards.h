// Device-state guards of widget drawing. Widgets draw in the middle of the scene and must leave
// the device as they found it: every state they change goes through a scoped guard that reads
// the value first and writes it back at the end of the scope (also when an exception leaves it).
// The single-state guards are the engine's guards under the names the widget code uses; this
// file adds the clip guard and the complete 2D state of the registry's drawing pass.
//
// A state whose read fails is not restored. Main thread only; without a device nothing happens.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "engine/graphic/guards.h"

namespace menu2 {

using fixed_render_state_guard_t = tovel::graphic::render_state_guard_t;
using fixed_sampler_state_guard_t = tovel::graphic::sampler_state_guard_t;
using texture_guard_t = tovel::graphic::texture_guard_t;
using stream_source_guard_t = tovel::graphic::stream_source_guard_t;
using index_guard_t = tovel::graphic::index_buffer_guard_t;
using fvf_guard_t = tovel::graphic::fvf_guard_t;

// Stage-0 minification and magnification filters for the scope (1 point, 2 linear).
class fixed_texture_filter_guard_t {
public:
    explicit fixed_texture_filter_guard_t(DWORD filter);

private:
    tovel::graphic::guard_stack_t stack_;
};

// The depth and alpha-test state of cut-out pictures (list menus, balloons): the z test with its
// writes and function LESSEQUAL, an alpha test with its function and reference, point filtering on
// stage 0. Pushed onto the caller's stack, so it ends with the caller's scope.
struct picture_test_state_t {
    DWORD z_enable, z_write, alpha_func, alpha_ref;
};
void push_picture_test_state(tovel::graphic::guard_stack_t& guards, const picture_test_state_t& state);

// Confines drawing to a rectangle: the scissor test where the device has it, else the viewport
// (depth range 0 to 1000). set() first puts back what the previous rectangle changed.
class clip_guard_t {
public:
    explicit clip_guard_t(const RECT& rect);
    ~clip_guard_t();
    clip_guard_t(const clip_guard_t&) = delete;
    clip_guard_t& operator=(const clip_guard_t&) = delete;

    void set(const RECT& rect);
    void end_scissor();
    void end_viewport();
    bool scissor_active() const { return scissor_active_; }
    bool viewport_active() const { return viewport_active_; }

private:
    void apply(const RECT& rect);

    DWORD saved_enable_ = 0;
    bool enable_saved_ = false;
    bool scissor_active_ = false;
    RECT saved_scissor_{};
    bool scissor_saved_ = false;
    D3DVIEWPORT9 saved_viewport_{};
    bool viewport_saved_ = false;
    bool viewport_active_ = false;
};

// The whole 2D state of the widget registry's drawing pass: culling, no lighting, z test on
// with writes off and an always-passing function, alpha blending, no alpha or scissor test, the
// stencil off and neutral, wrapping stage-0 addressing, point or linear filtering, no streams or
// indices; the texture and the vertex format are saved. Textures loaded while it lives keep
// their full size (the texture divisor is 1 and comes back, at least 1, at the end).
class widget_draw_state_guard_t {
public:
    explicit widget_draw_state_guard_t(bool linear);
    ~widget_draw_state_guard_t();
    widget_draw_state_guard_t(const widget_draw_state_guard_t&) = delete;
    widget_draw_state_guard_t& operator=(const widget_draw_state_guard_t&) = delete;

private:
    tovel::graphic::guard_stack_t stack_;
    unsigned saved_divisor_;
};

} // namespace menu2
