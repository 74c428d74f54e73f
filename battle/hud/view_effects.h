// The view's hold on the battle's effects: still cut-ins kept while the presentation that made
// them runs, and a restored battle's effects run ahead. Game thread only.
#pragma once

#include <cstddef>
#include <memory>

namespace tovel::Interface {

class implement_t;

// Keeps the object (a still cut-in) while the view's presentation runs: it goes on the first frame
// on which neither sequence container holds a step any more, or with the view.
void hold_for_presentation(implement_t& view, std::shared_ptr<void> object);
// What the view keeps so (for tests).
std::size_t presentation_hold_count(const implement_t& view);
// Each frame: lets the holds go once the presentation is over; `all` lets them go at once.
void release_presentation_holds(implement_t& view, bool all);

// A restored battle's effects run ahead one second, so that the pre-run actors' auras are already
// going when the battle shows; logs "battle: effects run ahead 1 s, N pre-run auras" once a call.
void fast_forward(implement_t& view);

} // namespace tovel::Interface
