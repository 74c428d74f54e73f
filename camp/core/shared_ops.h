// Small operations the camp menus share with the toolkit, the viewers and the battle menus: a
// translation matrix, the draw sort key, the language test of the text composers, the cursor
// store of a menu, a companion's level and youkon record, and the holder that shows a race's
// figure once a short delay has passed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/core/node.h"
#include "data/level.h"
#include "engine/graphic/shared_values.h"

namespace menu2 {
class CStandardCursorAppearance;
}

namespace tovel::camp {

// The shared identity for (0, 0), else a new matrix translating by (x, y, 0).
graphic::matrix_holder_t translation_matrix(float x, float y);
// Stores the draw node's order and sub-order; a change moves the draw containers' change counter
// so they sort again.
void set_sort_key(draw::node_t& node, std::int32_t order, float sub_order);
// The current language is Japanese (computed once a run).
bool is_japanese_language();
// The menu's cursor store: its remembered row (else the cursor row) and x; {NaN, -1, 0, 1}
// without rows.
position_restorer_t::store_t capture_store(const menu_node_t& node);

// The colours of a cursor appearance: normal and hover become the colour, pressed the same at half
// brightness (each colour byte halved, rounding down; the alpha kept); a change re-runs it. The
// reset gives all three 0xFF40FF80 (the row whose submenu is open).
void set_appearance_color(menu2::CStandardCursorAppearance& appearance, std::uint32_t colour);
void reset_appearance_color(menu2::CStandardCursorAppearance& appearance);
// The reset on the cursor of a menu's grid menu (nothing without one or with another cursor): a
// row that opened a submenu shows it so.
void reset_appearance_color(menu_node_t& node);

// A companion as the build-up and youriki menus see it.
struct valet_info_t {
    std::int32_t level = 0;
    std::int32_t map_value = 0;
    std::vector<data::skill_list_element_t> ranges;
    std::int32_t youkon[4] = {0, 0, 0, 0};
};
valet_info_t get_valet_info(std::int32_t valet_id);

// What the field actors make to show a race's figure (view facade, facade value, race id, x, y,
// scale); empty until the field actors install their maker.
using figure_maker_t =
    std::function<std::shared_ptr<void>(void* view, std::int32_t value, std::int32_t race, float x, float y, double scale)>;
void set_figure_maker(figure_maker_t maker);

// Waits `delay` seconds of running time, then makes the figure once at (1184, 684) and keeps it
// while the system keeps the holder.
class figure_holder_t : public advancer::node_t, public suicider::node_t {
public:
    figure_holder_t(system_t& system, std::int32_t race, double delay);
    bool advance(advancer::state_t& record) override;

    double delay;
    system_t* system;
    std::int32_t race;
    std::shared_ptr<void> figure;
    bool shown = false;
};
std::shared_ptr<figure_holder_t> show_figure(system_t& system, std::int32_t race, double delay);

} // namespace tovel::camp
