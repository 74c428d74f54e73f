// The presenting run: every order list a decision makes plays on a view without a window (over
// the recording actors of recording_actors.h in `battlesim run --present`), and the run log
// shows, per action, its anchor times, every command as it starts and, per frame, the view's HUD
// commands. The drawn run (play.h) plays on the same presenter with a device, a first-use set-up
// and a hook after every frame.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "battle/act/order.h"

namespace tovel::core {
class core_t;
class has_3d_t;
struct frame_record_t;
} // namespace tovel::core
namespace tovel::Interface {
class interface_t;
}

namespace battlesim {

// The invariant a run breaks when a list leaves the view busy.
constexpr const char* view_busy_invariant = "the view goes idle within 1200 frames of a list";
// The record of one fixed frame of 1/60 s: running, input enabled, the top process.
tovel::core::frame_record_t sixtieth_frame();

class presenter_t {
public:
    // Every frame runs the core's advance pass with a 1/60 s frame record (running, input enabled,
    // top): the battle's own process, which steps the core in the game, is not there.
    presenter_t();
    ~presenter_t();
    // Plays the list until both sequences are idle (at most `most_frames` frames) and writes what
    // it showed: every command as it starts ("fN TIME ORIGIN NAME ARGS", ORIGIN the unit or the
    // shared sequences, TIME seconds since the list began, ARGS its unit or units, a wait's time,
    // then its maker's name and the maker's own arguments), the HUD's lines frame by frame and,
    // once idle, the HUD's panels. False when the view was still busy after `most_frames`.
    // `queue` (when set) pushes commands of its own before the orders are executed. The list is
    // let go once executed, as the game lets its lists go.
    bool play(tovel::battle::act::order_list_t orders, std::ostream& out, const std::function<void()>& queue = {});
    // Runs the first-use set-up now (the battle exists); later calls do nothing.
    void start();
    // A "view" decision (view_decisions.h): a HUD operation, then its frames.
    void view(const nlohmann::json& decision, const std::string& where, std::ostream& out);
    // Runs `frames` frames, writing what the view showed.
    void advance(int frames, std::ostream& out);
    // The core's advance pass of one frame of `seconds` (the caller keeps the view's trace).
    void advance_core(double seconds = 1.0 / 60.0);

    tovel::core::has_3d_t& layer();
    tovel::core::core_t& core();
    tovel::Interface::interface_t& facade();
    // Runs once, before the first list or view decision plays (the battle exists by then).
    std::function<void()> before_first;
    // Runs after every frame with the number of frames run so far.
    std::function<void(int)> after_frame;
    int most_frames = 1200;
    // While false, play_frames (play.h) neither draws the frames nor hands them on: a caller that
    // has drawn what it needs lets the rest of the run play undrawn.
    bool draws = true;
    // A run breaks when a list leaves the view busy (the drawn run names it and goes on).
    bool busy_breaks_run = false;

private:
    // One frame: advanced (or stepped), the view's lines written with the local frame number.
    void frame(int local, std::ostream& out);

    struct parts_t;
    std::unique_ptr<parts_t> parts_;
};

} // namespace battlesim
