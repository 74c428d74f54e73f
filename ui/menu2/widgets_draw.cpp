// The widget registry's drawing: every visible widget back to front, the groups behind clipped
// by the stencil against the nearer ones, then the tooltip balloon.
#include "ui/menu2/widgets.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <vector>

#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "ui/menu2/draw_guards.h"

namespace menu2 {

namespace {

int (*g_stencil_probe)() = nullptr;

// Every failure, a missing device included, comes back as 0, which Draw's switch takes as no
// stencil and records as -1, so later frames do not ask again while that value stands.
int probe_depth_format()
{
    if (g_stencil_probe)
        return g_stencil_probe();
    IDirect3DDevice9* d = tovel::graphic::current_device();
    if (!d)
        return 0;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(d->GetDepthStencilSurface(&surface)) || !surface)
        return 0;
    D3DSURFACE_DESC desc{};
    HRESULT hr = surface->GetDesc(&desc);
    // GetDepthStencilSurface adds a reference, which has to be given back whether or not GetDesc
    // succeeded.
    surface->Release();
    return SUCCEEDED(hr) ? int(desc.Format) : 0;
}

void clear_stencil()
{
    if (IDirect3DDevice9* d = tovel::graphic::current_device())
        d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

void set_state(D3DRENDERSTATETYPE state, DWORD value)
{
    if (IDirect3DDevice9* d = tovel::graphic::current_device())
        d->SetRenderState(state, value);
}

} // namespace

void SetStencilProbe(int (*probe)()) { g_stencil_probe = probe; }

// The screen depth is a global, so it is put back by hand after the balloon has drawn at depth 0;
// the guard stack covers only the pushed render states.
void CWidgets::draw_shown_balloon()
{
    if (!shown_balloon)
        return;
    tovel::graphic::guard_stack_t g;
    push_picture_test_state(g, {FALSE, FALSE, D3DCMP_GREATER, 0});
    const float depth = D3D_ScreenDepth;
    D3D_ScreenDepth = 0;
    shown_balloon->Draw();
    D3D_ScreenDepth = depth;
}

void CWidgets::Draw()
{
    if (entries.empty()) {
        draw_shown_balloon();
        return;
    }
    widgets_lock_t lock;
    {
        widget_draw_state_guard_t state(false);
        // Probed on the first Draw with entries. The mask is the largest value the format's
        // stencil bits can hold: 1 bit gives 1, 4 bits give 15, 8 bits give 255.
        if (stencil_state == 0) {
            switch (probe_depth_format()) {
            case D3DFMT_D15S1: stencil_mask = 1; stencil_state = 1; break;
            case D3DFMT_D24S8: stencil_mask = 0xFF; stencil_state = 1; break;
            case D3DFMT_D24X4S4: stencil_mask = 0x0F; stencil_state = 1; break;
            default: stencil_state = -1; break;
            }
        }
        RestoreOrder();
        // A widget stamped with the current generation has already drawn this frame, so a
        // restarted walk cannot draw it twice.
        auto drawable = [&](const CWidget* w) {
            return w->pass_stamp != draw_generation && w->IsVisible() && w->z_ >= minimum_z;
        };
        // Back to front; entries are visited once by their stamps, and a walk starts again from
        // the back when a widget's drawing changed the registry.
        auto walk = [&](auto&& visit) {
            // A fresh pass number makes the stamps of earlier walks stale without clearing them.
            pass_counter = next_nonzero(pass_counter);
            const std::uint32_t pass = pass_counter;
            for (bool restart = true; restart;) {
                restart = false;
                for (size_t i = entries.size(); i-- > 0;) {
                    // Widget calls, and the release of keep at the end of a turn, can shrink the
                    // deque, so the index is checked again before use.
                    if (i >= entries.size())
                        continue;
                    if (entries[i].stamp == pass)
                        continue;
                    entries[i].stamp = pass;
                    const std::uint32_t rev = revision;
                    CWidget* w = entries[i].widget;
                    if (!drawable(w))
                        continue;
                    // Keeps a shared widget alive through its own Draw, since the marking visit
                    // still writes to it afterwards.
                    std::shared_ptr<CWidget> keep = w->weak_from_this().lock();
                    visit(w);
                    if (revision != rev) {
                        restart = true;
                        break;
                    }
                }
            }
        };
        // Equal z keys are neighbours after the sort, so a change of key starts a group: drawable
        // keys 9, 9, 5, 2 count as 3.
        int groups = 0;
        {
            bool first = true;
            std::uint32_t last_z = 0;
            for (size_t i = entries.size(); i-- > 0;) {
                const CWidget* w = entries[i].widget;
                if (!drawable(w))
                    continue;
                if (first || w->z_ != last_z)
                    ++groups;
                first = false;
                last_z = w->z_;
            }
        }
        // A single group has nothing behind it to clip, so it takes the plain walk below.
        if (stencil_state == 1 && groups > 1) {
            clear_stencil();
            tovel::graphic::guard_stack_t g;
            g.push<fixed_render_state_guard_t>(D3DRS_ALPHATESTENABLE, DWORD(TRUE));
            g.push<fixed_render_state_guard_t>(D3DRS_ALPHAFUNC, DWORD(D3DCMP_GREATER));
            g.push<fixed_render_state_guard_t>(D3DRS_ALPHAREF, DWORD(0));
            g.push<fixed_render_state_guard_t>(D3DRS_ZENABLE, DWORD(TRUE));
            g.push<fixed_render_state_guard_t>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
            // The depth test fails on purpose: a pixel that passes the alpha test then fails
            // depth, and the depth-fail operation writes the reference while colour stays
            // untouched. Fully transparent pixels are dropped earlier and leave no mark.
            g.push<fixed_render_state_guard_t>(D3DRS_ZFUNC, DWORD(D3DCMP_NEVER));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILENABLE, DWORD(TRUE));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILMASK, DWORD(0xFFFFFFFF));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILWRITEMASK, DWORD(0xFFFFFFFF));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILFUNC, DWORD(D3DCMP_ALWAYS));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILFAIL, DWORD(D3DSTENCILOP_KEEP));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILZFAIL, DWORD(D3DSTENCILOP_REPLACE));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILPASS, DWORD(D3DSTENCILOP_KEEP));
            g.push<fixed_render_state_guard_t>(D3DRS_STENCILREF);
            // References rise from back to front and the front group takes the full mask. With
            // mask 255 and 3 groups the start is 252, so the groups get 253, 254 and 255. With
            // mask 1 the limit is 0, so all groups behind share 0 and only the front stands out.
            // The signed 64-bit step keeps mask minus groups from wrapping.
            const std::uint32_t ref_start = std::uint32_t(std::max<std::int64_t>(std::int64_t(stencil_mask) - groups, 1));
            const std::uint32_t ref_limit = std::uint32_t(std::max<std::int64_t>(std::int64_t(stencil_mask) - 1, 0));
            const std::uint32_t front_z = entries.front().widget->z_;
            std::uint32_t ref = ref_start;
            bool have_z = false;
            std::uint32_t last_z = 0;
            auto group_ref = [&](const CWidget* w) {
                if (!have_z || w->z_ != last_z) {
                    have_z = true;
                    last_z = w->z_;
                    ref = std::min(ref + 1, ref_limit);
                }
                return w->z_ == front_z ? stencil_mask : ref;
            };
            // Marking: nothing reaches the colour buffer; every visible pixel writes its group's
            // reference, nearer groups over farther ones.
            walk([&](CWidget* w) {
                set_state(D3DRS_STENCILREF, group_ref(w));
                w->pass_stamp = draw_generation;
                w->Draw(true);
                // Takes back the drawn mark, or the colour walk would skip the widget.
                w->pass_stamp = draw_generation - 1;
            });
            set_state(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            set_state(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
            set_state(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
            set_state(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
            // The colour walk must hand out the same references as the marking walk, so the
            // sequence starts over.
            ref = ref_start;
            have_z = false;
            walk([&](CWidget* w) {
                const std::uint32_t r = group_ref(w);
                if (w->z_ == front_z) {
                    set_state(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
                } else {
                    // Direct3D compares the reference with the stored value: a group with 253
                    // draws where the stencil holds 0 or 253 and is cut where a nearer group left
                    // 254 or 255.
                    set_state(D3DRS_STENCILFUNC, D3DCMP_GREATEREQUAL);
                    set_state(D3DRS_STENCILREF, r);
                }
                w->pass_stamp = draw_generation;
                w->Draw(false);
            });
            clear_stencil();
            draw_shown_balloon();
            return;
        }
        // Without stencil clipping, only the back-to-front order makes nearer widgets cover
        // farther ones.
        walk([&](CWidget* w) {
            w->pass_stamp = draw_generation;
            w->Draw(false);
        });
    }
    draw_shown_balloon();
}

} // namespace menu2
