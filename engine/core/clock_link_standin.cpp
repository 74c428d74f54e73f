// Stand-in for the program clock until the foundation clock serves the engine.
#include "engine/core/clock_link.h"

#include <chrono>

namespace tovel::core::clock_link {

double seconds()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tovel::core::clock_link
