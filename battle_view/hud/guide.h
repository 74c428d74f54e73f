// The operation guide: the table of the game's controls (guide_text.h gives its cells), drawn
// straight onto the back buffer over a blurred copy of the screen, with a dark header band, a
// blue first column and a grey body, separated by thin lines inside a thick border.
//
// Scenario scripts fade scene guides in and out (_BTL_SetOperationGuide): they live in the
// program-wide guide list, which the scene draw steps every frame; a guide draws itself in its
// step and leaves the list once it has faded out. The battle opens the guide as a window
// (`cockpit_t::open_guide`) that waits for confirm, cancel or F2.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/hud/click_wait.h"
#include "engine/node/nodes.h"
#include "script_scene/objects/operation_guides.h"

struct lua_State;

namespace tovel::Interface {

// Where the table goes on a back buffer (pixels), for a game rectangle (the letter-boxed
// 1280 x 720 screen) and a vertical position (NaN gives 0.55).
struct guide_metrics_t {
    double scale = 1.0;
    std::int32_t first_width = 0, column_width = 0, row_height = 0;
    std::int32_t width = 0, height = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t pixels[4] = {0, 0, 0, 0}; // left, top, right, bottom
    float thick_width = 1, thin_width = 1;
};
guide_metrics_t guide_metrics(std::int32_t back_width, std::int32_t back_height, const std::int32_t game[4],
                              double vertical);

struct guide_vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
};
struct guide_point_t {
    float x, y;
};
// The three filled rectangles (header band, first column, body) with their designed colours,
// the border and the two separator polylines (vertical, then rows).
struct guide_geometry_t {
    guide_vertex_t fills[12];
    std::uint32_t designed[3];
    std::uint16_t indices[18];
    std::vector<guide_point_t> border, columns, rows;
};
guide_geometry_t build_guide_geometry(const guide_metrics_t& metrics);

// What a guide draws with from the device for one display scale: the two lines, the header and
// body fonts and the backdrop.
struct guide_parts_t;

// Makes the guide's parts for the display scale of the moment (each drawn cell's text measured in
// its font once, so its glyphs are drawn, and the backdrop's copy texture made) and lends them to
// every guide made at that scale while the result lives; a guide made at another scale, or when
// none is kept, makes its own. Null without a device. A battle keeps one while it runs
// (install_battle_guide_keeper): its first opening of the guide makes no font.
std::shared_ptr<void> keep_guide_parts();
// Chains keep_guide_parts onto the battle-made hook: the entry goes into the battle's kept list.
void install_battle_guide_keeper();

// The real-time clock and the skip input the scene guides read; tests replace them.
std::function<double()>& guide_clock();
std::function<bool()>& guide_skip_reader();

class manual_draw_t : public OperationGuide {
public:
    // The metrics come from the back buffer and game rectangle of the moment.
    manual_draw_t(double vertical, double fade_time);
    manual_draw_t(const guide_metrics_t& metrics, double fade_time);
    ~manual_draw_t() override;

    // One frame of a scene guide: fade, then draw while showing or fading; true when it has
    // faded out and leaves the list.
    bool Step() override;
    // Starts to hide; a fade time of 1/60 s or less hides at once.
    void hide(double fade_time);
    void draw_table();
    // The fill vertices' colours and the line and text colour for the current alpha.
    void update_colours();

    guide_metrics_t metrics;
    guide_geometry_t geometry;
    bool showing = true;
    bool animating = false;
    double fade_rate = 0.0;
    double alpha = 1.0;
    double last_time;
    std::uint32_t draw_colour = 0xFFFFFFFFu;

private:
    struct device_parts_t;
    std::unique_ptr<device_parts_t> parts_;
};

// The battle's guide window: a click wait that F2 also closes, with its table drawn in the core.
class manual_t : public click_wait_t {
public:
    class drawer_t : public manual_draw_t, public draw::node_t {
    public:
        drawer_t();
        void draw(draw::context_t& context) override;
    };

    manual_t(const std::shared_ptr<manual_t>& self, core::core_t* core, std::function<void()> on_done);
    bool is_confirm_pressed(const click_presses_t& presses) override;

    std::shared_ptr<drawer_t> drawer;
};

// Makes the window in the core (input, advance and draw containers, owned list).
std::shared_ptr<manual_t> make_manual(core::core_t* core, std::function<void()> on_done);

// Every showing scene guide starts to hide with the fade time; then, when show is set, a new
// guide fades in at the vertical position.
void set_operation_guide(bool show, double vertical, double fade_time);
// Hides every scene guide at once.
void reset_operation_guide();

// Registers _BTL_SetOperationGuide and _BTL_GetInputKeyText with the script bindings and the
// guide reset with the game-data reset (once).
void install_guide_bindings();
// Registers the two script functions in one state.
void open_guide_bindings(lua_State* L);

} // namespace tovel::Interface
