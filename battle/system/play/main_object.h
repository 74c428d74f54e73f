// The battle's main object: made by the first battle step while the player exists, it reads the
// player's input each frame from the battle core's input walk. This is its least body: the
// escape input of an escapable battle ends the battle with result 1 ("se002"); the main object
// then removes itself and the battle lets its process park below the script, which resumes.
// Game thread only.
#pragma once

#include <memory>

#include "engine/core/frame_record.h"
#include "engine/node/nodes.h"

namespace tovel::battle {

class system_t;

class main_t : public inputter::node_t, public suicider::node_t {
public:
    explicit main_t(system_t& battle);
    bool input(inputter::state_t& record) override;
    // Ready for the player's command (the least body: while it lives).
    bool is_ready() const { return true; }
    // Leaves the battle core; the battle ends its stepping.
    void remove_self();

    // Makes the main object and enters it into the battle core's input walk.
    static std::shared_ptr<main_t> make(system_t& battle);

private:
    system_t* battle_;
};

// Whether one of the cancel inputs went down since the previous poll: Escape, the right mouse
// button, or pad button 2 while the pad mode is 0.
bool cancel_input_went_down();

} // namespace tovel::battle
