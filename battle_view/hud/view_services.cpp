/*
 * Keeps one process-wide table of service functions, built on first use and emptied by a reset,
 * and formats trace lines only while a trace function is set.
 */
#include "battle_view/hud/view_services.h"

#include <cstdarg>
#include <cstdio>

namespace tovel::Interface {

view_services_t& view_services()
{
    static view_services_t services;
    return services;
}

void reset_view_services() { view_services() = view_services_t{}; }

void trace_view(const char* format, ...)
{
    const auto& sink = view_services().trace;
    if (!sink)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}

} // namespace tovel::Interface
