// Private helpers of the platform services.
#pragma once

#include <cstddef>

// A narrow scratch text of at least size bytes for a result handed back to the caller; it stays
// valid until the same thread has asked for several more.
char* platform_temp_text(std::size_t size);
