// The view's hold on the battle's effects: still cut-ins kept while the presentation that made
// them runs. Game thread only.
#pragma once

#include <cstddef>
#include <memory>

namespace tovel::Interface {

class implement_t;

// Keeps the object (a still cut-in) while the view's presentation runs: it goes on the first frame
// on which neither sequence container holds a step any more, or with the view.
void hold_for_presentation(implement_t& view, std::shared_ptr<void> object);
// Each frame: lets the holds go once the presentation is over; `all` lets them go at once.
void release_presentation_holds(implement_t& view, bool all);

} // namespace tovel::Interface
