// The solid flash and the top-level drawing list.
#include "camp/core/solid_flash.h"

#include <d3d9.h>

#include <algorithm>
#include <vector>

#include "camp/core/system.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"

namespace tovel::camp {

namespace {

// The object pointer does not own: the constructor of has_toplevel_draw_t adds the entry and its
// destructor takes it out.
struct toplevel_entry_t {
    std::int32_t priority;
    has_toplevel_draw_t* object;
};

std::vector<toplevel_entry_t>& toplevel_list()
{
    static std::vector<toplevel_entry_t> list;
    return list;
}

constexpr float logical_width = 1280.0f;
constexpr float logical_height = 720.0f;

} // namespace

has_toplevel_draw_t::has_toplevel_draw_t()
{
    auto& list = toplevel_list();
    // Every object enters with priority 0, so upper_bound places it after all those already
    // listed. The derived part is not built yet here, so draw() must not be called from this
    // constructor.
    const std::int32_t priority = 0;
    // After every entry of the same or a lower priority.
    auto at = std::upper_bound(list.begin(), list.end(), priority,
                               [](std::int32_t p, const toplevel_entry_t& e) { return p < e.priority; });
    list.insert(at, {priority, this});
}

has_toplevel_draw_t::~has_toplevel_draw_t()
{
    auto& list = toplevel_list();
    for (auto& entry : list)
        if (entry.object == this)
            entry.object = nullptr;
    std::erase_if(list, [](const toplevel_entry_t& e) { return e.object == nullptr; });
}

void draw_toplevel_list(void*)
{
    // By index: a drawing may end others (they leave a null behind until the walk is over).
    auto& list = toplevel_list();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (has_toplevel_draw_t* object = list[i].object)
            object->draw();
}

std::size_t toplevel_draw_count() { return toplevel_list().size(); }

bool solid_flash_t::advance(advancer::state_t& record)
{
    // A stopped record freezes the fade, but draw() does not ask for it: the flash stays on screen
    // at the alpha it had reached.
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (elapsed >= duration)
        suicide();
    return true;
}

std::uint32_t solid_flash_t::current_colour() const
{
    // With the default colour and duration, elapsed 0.125 gives 255 * 0.75 = 191.25, cut to 191,
    // so the colour is 0xBFFFFFFF.
    const double alpha = double(colour >> 24) * (1.0 - elapsed / duration);
    // Elapsed can run past the duration in the last step. At 0.75 of 0.5 the alpha would be -127,
    // which the shift below would turn into a visible 0x81; the clamp makes it 0.
    const std::int32_t a = std::clamp(std::int32_t(alpha), 0, 255);
    return (std::uint32_t(a) << 24) | (colour & 0x00FFFFFFu);
}

void solid_flash_t::draw()
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
    };
    // The FVF below describes four floats and one colour, 20 bytes with no padding, and the same
    // size is passed as the stride.
    static_assert(sizeof(vertex_t) == 20);
    const std::uint32_t c = current_colour();
    // The corners go round the screen in order, so the fan's two triangles share the first corner
    // and cover the whole rectangle.
    const vertex_t quad[4] = {
        {0.0f, 0.0f, 1.0f, 1.0f, c},
        {logical_width, 0.0f, 1.0f, 1.0f, c},
        {logical_width, logical_height, 1.0f, 1.0f, c},
        {0.0f, logical_height, 1.0f, 1.0f, c},
    };
    graphic::draw2d_state_guard_t guard;
    // XYZRHW marks the vertices as already transformed, so Direct3D takes the corners as screen
    // coordinates and applies no matrices.
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(vertex_t));
}

std::shared_ptr<solid_flash_t> make_solid_flash(system_t& system)
{
    // Colour and duration are read afresh on each advance and draw, so the caller can still change
    // them on the returned flash.
    auto flash = std::make_shared<solid_flash_t>();
    system.advance_nodes().push(flash);
    core::own(system.owned(), flash);
    return flash;
}

} // namespace tovel::camp
