// The blurred backdrop: a soft, darkened copy of what is already on the back buffer inside a
// rectangle, so a menu frame or a balloon seems to lie on frosted glass. The region is copied
// into a texture with one StretchRect and drawn back nine times with small offsets and falling
// weights in one call. Every backdrop shares one copy texture, which a device reset drops and
// the next draw makes again at the size it needs.
//
// Main thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/legacy/menu_resources.h"

namespace menu2 {

struct bokeh_plan_t;

// Base of the objects kept in an owner's backdrop slot.
class CVirtual {
public:
    virtual ~CVirtual() = default;
};

class bokeh_t : public CVirtual {
public:
    class shared_t;

    bokeh_t();
    ~bokeh_t() override;
    // Draws the backdrop over rect (back-buffer pixels) with an opacity of 0..1; false when
    // nothing could be drawn (no device, a rectangle off the screen or under 2 pixels, a texture
    // that cannot be made, a failed copy or draw).
    bool draw(const RECT& rect, float opacity);
    // Makes the copy texture a draw over rect needs, as that draw would, and draws nothing: the
    // draw finds it made. False when a draw would draw nothing for want of it.
    bool prepare(const RECT& rect);

private:
    bool make_texture(const bokeh_plan_t& plan, D3DFORMAT format);

    std::shared_ptr<shared_t> shared_;
};

class bokeh_t::shared_t : public CVirtual {
public:
    shared_t();
    ~shared_t() override;
    static void on_reset(int phase, int ok, void* data);

    ui::texture_ref texture;
    bool dirty = true;
    int width = 0, height = 0; // the largest half extents asked for since the texture was made
};

// Draws through the backdrop in slot, making one first when the slot holds none.
bool draw_bokeh(std::shared_ptr<CVirtual>& slot, const RECT& rect, float opacity);
// The same for bokeh_t::prepare.
bool prepare_bokeh(std::shared_ptr<CVirtual>& slot, const RECT& rect);

// What a draw would do with the rectangle on a back buffer of W x H: the half extents after
// clamping (0 when nothing is drawn) and the copy texture's side for a fresh texture.
struct bokeh_plan_t {
    int half_width = 0, half_height = 0;
    int texture_size = 0;
};
bokeh_plan_t plan_bokeh(const RECT& rect, int back_width, int back_height);
// The nine taps {dx, dy, colour} at a display scale, and a tap colour at an opacity.
struct bokeh_tap_t {
    float dx, dy;
    unsigned colour;
};
void bokeh_taps(double scale, bokeh_tap_t (&taps)[9]);
unsigned bokeh_tap_colour(unsigned colour, float opacity);
// The live shared part, if any (tests).
std::shared_ptr<bokeh_t::shared_t> bokeh_shared();

} // namespace menu2
