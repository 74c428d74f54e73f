// What the backlog window's files share (backlog_window.cpp opens, closes and scrolls it,
// backlog_input.cpp reads the player's input, backlog_draw.cpp draws it): the window's state and
// the helpers more than one of them calls. Private to script_scene/backlog. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "script_scene/backlog/backlog.h"


// The arrow buttons and the scroll bar are cut from the "frame4" picture of the bitmap folder:
// its lower half holds the down arrow (left) and the up arrow (right), its upper left quarter the
// thumb (the top and bottom quarters of the picture's height as its caps).
struct BacklogArrow {
    bool visible = false;
    D3DPlane* plane = nullptr;
    bool is_up = false;
    RECT rect{};
};

struct BacklogScrollBar {
    bool visible = false;
    D3DPlane* thumb = nullptr;  // the middle, stretched
    D3DPlane* thumb_top = nullptr;
    D3DPlane* thumb_bottom = nullptr;
    int32_t position = 0, count = -1;
    int32_t track_top = 0, track_length = 0;
    int32_t drag_start = INT_MAX, drag_mouse_y = 0, drag_offset = 0;
    RECT thumb_rect{}, track_rect{};
};

class BacklogWindow {
public:
    ~BacklogWindow();

    int32_t top = 0;
    const BacklogRecord* rows[4] = {};
    ISprite* voice_marks[4] = {};
    BacklogArrow up, down;
    BacklogScrollBar bar;
    bool open = true;
    int32_t cursor = -1;
    int32_t last_mouse_x = INT_MAX, last_mouse_y = INT_MAX;
    std::vector<void*> hidden_menus;
    double fade = 0;
    bool hidden_windows[3] = {};
    // The shown rows rendered once over a copy of the picture ("BACK MSG MESSAGE"): drawn again
    // every frame until a move changes the rows. Null when it could not be made (the rows are then
    // drawn directly every frame).
    D3DPlane* page = nullptr;
    bool page_tried = false;
    bool page_drawn = false;
};

namespace backlog_local {

// The rows a page shows.
constexpr int kRows = 4;

// Releases the plane and clears the pointer.
void release_plane(D3DPlane*& plane);
// Shows or hides the arrows and the scroll bar and places them for the page shown.
void update_controls(BacklogWindow& w);
// Whether the record has a voice whose volume is above 0.
bool has_replayable_voice(const BacklogRecord* record);

} // namespace backlog_local
