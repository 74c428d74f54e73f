// Shared camp operations.
#include "camp/core/shared_ops.h"

#include <cmath>
#include <limits>

#include "camp/core/system.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "foundation/platform/current_language.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"

namespace tovel::camp {

namespace {
// The maker sits in a function-local static, so it exists on first use, whatever order the statics
// of other files start in.
figure_maker_t& figure_maker()
{
    static figure_maker_t maker;
    return maker;
}
} // namespace

graphic::matrix_holder_t translation_matrix(float x, float y) { return graphic::translation_matrix(x, y); }

void set_sort_key(draw::node_t& node, std::int32_t order, float sub_order)
{
    // An unchanged key leaves the counter alone, so setting the same key every frame does not make
    // the containers sort again.
    if (node.order == order && node.sub_order == sub_order)
        return;
    node.order = order;
    node.sub_order = sub_order;
    auto& counter = draw::container_t::change_counter();
    // The sum is done unsigned so that the counter wraps at its largest value; a signed overflow
    // would be undefined.
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

bool is_japanese_language()
{
    // The low ten bits of a Windows language id are the primary language, and 0x11 is Japanese:
    // 0x0411 & 0x3FF gives 0x11. Being static, the answer does not follow a later language change.
    static const bool japanese = (current_language()->langid & 0x3FF) == 0x11;
    return japanese;
}

position_restorer_t::store_t capture_store(const menu_node_t& node)
{
    position_restorer_t::store_t store;
    if (node.rows.empty()) {
        store.row = -1;
        return store;
    }
    store.x = node.place.x;
    // INT_MIN in the place marks that no row is remembered; the cursor row then stands in.
    store.row = node.place.row != INT_MIN ? node.place.row : node.cursor;
    return store;
}

namespace {
void set_colours(menu2::CStandardCursorAppearance& appearance, const std::uint32_t (&colours)[3])
{
    // The appearance is marked dirty only when a colour really differs, so repeating a call causes
    // no extra work.
    for (int i = 0; i < 3; ++i)
        if (appearance.colours[i] != colours[i]) {
            appearance.colours[i] = colours[i];
            appearance.dirty = true;
        }
}
} // namespace

void set_appearance_color(menu2::CStandardCursorAppearance& appearance, std::uint32_t colour)
{
    // The shift moves each byte's lowest bit into the top of the byte below, and the 0x7F masks
    // clear it there: 0xFF40FF81 becomes 0xFF207F40.
    const std::uint32_t pressed = (colour & 0xFF000000u) | ((colour >> 1) & 0x7F7F7Fu);
    set_colours(appearance, {colour, colour, pressed});
}

void reset_appearance_color(menu2::CStandardCursorAppearance& appearance)
{
    set_colours(appearance, {0xFF40FF80u, 0xFF40FF80u, 0xFF40FF80u});
}

void reset_appearance_color(menu_node_t& node)
{
    if (!node.menu)
        return;
    // The cast gives null both for a missing appearance and for one of another type, so neither is
    // touched.
    if (auto* cursor = dynamic_cast<menu2::CStandardCursorAppearance*>(node.menu->grid().cursor_appearance.get()))
        reset_appearance_color(*cursor);
}

valet_info_t get_valet_info(std::int32_t valet_id)
{
    valet_info_t info;
    if (valet_id == 0)
        return info;
    const data::valet_record_t* valet = data::get_valet(valet_id);
    // The level the camp shows: what the valet reaches from its best experience, which a build-up
    // raises.
    if (valet)
        info.level = data::valet_level_from_exp(*valet);
    // The map is read even when the valet has no record, so map_value can be set while the level,
    // ranges and youkon stay zero or empty.
    const auto& map = data::valet_youriki_map().get();
    if (auto it = map.find(valet_id); it != map.end())
        info.map_value = it->second;
    if (valet) {
        // The ranges are collected for the level worked out above, so the level must be set first.
        info.ranges = data::collect_master_ranges(valet_id, info.level, 0);
        for (int i = 0; i < 4; ++i)
            info.youkon[i] = valet->youkon[i];
    }
    return info;
}

void set_figure_maker(figure_maker_t maker) { figure_maker() = std::move(maker); }

figure_holder_t::figure_holder_t(system_t& system, std::int32_t race, double delay)
    : delay(delay), system(&system), race(race)
{
}

bool figure_holder_t::advance(advancer::state_t& record)
{
    // Time that passes while the record is not running does not count towards the delay.
    if (!record.running || shown)
        return true;
    delay -= record.advance_time;
    // A delay of 0.5 with steps of 0.25 makes the figure on the second advance; a delay of 0 makes
    // it on the first running one.
    if (delay > 0.0)
        return true;
    // Set before the maker is called, so there is one attempt only: a missing maker or an empty
    // answer is not tried again.
    shown = true;
    std::shared_ptr<void> made;
    if (figure_maker()) {
        io_t* io = system->io_raw;
        // Without an io the maker gets a null view, the value 0 and a scale of 0.4.
        made = figure_maker()(io ? static_cast<void*>(io->get_interface()) : nullptr, io ? io->get_interface_value() : 0,
                              race, 1184.0f, 684.0f, (io ? io->get_speed_factor() : 1.0) * 0.4);
    }
    figure = std::move(made);
    // The holder stays owned (it keeps the figure); later advances do nothing.
    return true;
}

std::shared_ptr<figure_holder_t> show_figure(system_t& system, std::int32_t race, double delay)
{
    auto holder = std::make_shared<figure_holder_t>(system, race, delay);
    system.advance_nodes().push(holder);
    // The system's ownership keeps the holder alive, so the caller may drop the returned pointer.
    core::own(system.owned(), holder);
    return holder;
}

} // namespace tovel::camp
