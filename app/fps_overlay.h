// The frame-rate overlay: a diagnostic text over the picture with the measured frame rate, the
// screen size and mode, the formats and the mouse position. Shift+I toggles it.
#pragma once

extern int FpsOverlayEnabled;

struct FramesPerSecond {
    int counted = 0;
    int published = 0;
    double interval = 0;
    double mark = 0;
};
FramesPerSecond& frames_per_second();

void DrawFpsOverlay();
// The overlay font height for a configured screen width.
int FpsOverlayFontHeight(unsigned screen_width);
// The frame-rate figure the overlay prints.
double FpsOverlayRate(int frames, double seconds);
void ReleaseFpsOverlay();
