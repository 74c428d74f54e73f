// The presenting run: every order list a decision makes plays on a view without a window, and
// the run log shows, per action, its anchor times and, per frame, the view's HUD commands.
#pragma once

#include <memory>
#include <ostream>

#include "battle/act/order.h"

namespace battlesim {

class presenter_t {
public:
    presenter_t();
    ~presenter_t();
    // Plays the list until both sequences are idle (at most 3000 frames) and writes what it
    // showed.
    void play(const tovel::battle::act::order_list_t& orders, std::ostream& out);

private:
    struct parts_t;
    std::unique_ptr<parts_t> parts_;
};

} // namespace battlesim
