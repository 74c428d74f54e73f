// Easing curves that shape the timing of puppet motions. The type number comes from the puppet
// data files, so the numbering is part of the data format and never changes.
#pragma once
#include <cstdint>

constexpr uint32_t ease_curve_count = 32;

// Maps progress t (normally 0..1, not clamped) through curve `type`; types above 31 are linear.
double ease_curve(uint32_t type, double t);
