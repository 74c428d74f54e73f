#include "ui/widget/frame_backdrop.h"

namespace tovel::widget {

namespace {
bool g_frame_backdrop = false;
}

void set_frame_backdrop_switch() { g_frame_backdrop = true; }
bool frame_backdrop_switch() { return g_frame_backdrop; }
void reset_frame_backdrop_switch() { g_frame_backdrop = false; }

} // namespace tovel::widget
