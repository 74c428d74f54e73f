// The playing run: the scenario's battle drawn in a window on a Direct3D device (the real battle
// view, its actors on the generated floor's field, and the HUD), its decisions played frame by
// frame as the presenting run plays them (the core's advance pass, 1/60 s a frame, so the frames
// match its log), and chosen frames written as pictures.
//
// A scenario's "lua" chunks fill the floor before the actors stand (their log goes to the run's
// log); every floor object then stands as the battle's placement makes its actor, and each
// written frame logs where the objects' cells are on it ("frame N object SERIAL KIND cell=(X,Y)
// shown=S screen=(X,Y)").
//
// Frame 0 is drawn once every unit's actor stands (the set-up's commands played out, the camera
// on the player), before the first decision; every later frame is one advance of the core and
// one draw. Each order list plays until the view is idle, 600 frames at most (with turns, each
// turn's orders); a "view" decision (view_decisions.h) runs its own frames. A scenario with
// "frames" in place of decisions is driven through the battle's main object as `battlesim drive`
// drives it (drive.h: keys, follow-ups, the auto-walk), and frame N is drawn after its drive
// frame N.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include "tools/battlesim/scenario.h"

namespace tovel::battle {
class system_t;
}

namespace battlesim {

// A frame to write and the part of the 1280 x 720 back buffer written (all of it when the width
// is 0).
struct play_frame_t {
    int32_t crop[4] = {0, 0, 0, 0};
};

struct play_options_t {
    std::wstring out_folder;                 // where "frame_NNNN.png" go
    int32_t turns = 0;                       // > 0: real turns of the scenario's "script" (turns.h)
    std::map<int32_t, play_frame_t> frames; // by frame number
    bool bare_floor = false;                 // the floor objects get no actors (the bare floor)
};

// The btActor bodies that the scenario's "play" settings ("actors": label to record) give units,
// by unit serial (for units whose own records name none).
std::map<uint32_t, int32_t> play_bodies(const scenario_t& s, const std::string& json_text,
                                        tovel::battle::system_t& battle);

// Reads a "--frames" value: comma-separated frame numbers, each alone (the whole frame) or as
// N:X:Y:W:H (that part of it); false when malformed or a part leaves the back buffer.
bool parse_frame_list(const std::wstring& text, std::map<int32_t, play_frame_t>& out);

// Prints, for each region X:Y:W:H of the picture, its channel-wise darkest and brightest colour
// ("X:Y:W:H min=0xRRGGBB max=0xRRGGBB"), for read-back checks of played frames. 0, or 2 for a
// picture that cannot be read or a region outside it.
int print_pixel_ranges(const std::wstring& picture, const std::vector<std::wstring>& regions);

class presenter_t;

// Draws one frame of the presenter on the device that is open, in one scene: the core, then the
// toolkit's widgets over it, as the game's shell draws them (no present).
void draw_frame(presenter_t& presenter);

// Plays the scenario on the device that is open (D3D_GetDevice(), 1280 x 720): the battle's
// actors stand (frame 0; the floor objects without theirs when `bare_floor`), `ready` runs once on the presenter before frame 0 is drawn, then
// `turns` real turns of the scenario's script (0: its decisions) play, each frame drawn in one
// scene (the core, then the toolkit's widgets) and handed to `drawn` with its number. The floor
// stays with the probe afterwards, without its radar pictures (they lived on the device, which
// the caller may close once this returns). The name of the first broken invariant, or empty. A
// bad scenario throws scenario_error.
std::string play_frames(const scenario_t& scenario, const std::string& json_text, int32_t turns,
                        const std::function<void(presenter_t&)>& ready, const std::function<void(int32_t)>& drawn,
                        std::ostream& out, bool bare_floor = false);

// Plays the scenario (run.h writes its turn log to `out`) and writes the chosen frames. Returns
// the name of the first broken invariant, or "frames not reached" (with the missing numbers on
// `out`), or "no device"; empty when all went well. A bad scenario throws scenario_error.
std::string play(const scenario_t& scenario, const std::string& json_text, const std::wstring& data_folder,
                 const play_options_t& options, std::ostream& out);

} // namespace battlesim
