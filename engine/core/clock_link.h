// The engine's link to the program clock (monotonic seconds since the first call).
#pragma once

namespace tovel::core::clock_link {
double seconds();
}
