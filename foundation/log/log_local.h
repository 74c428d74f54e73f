// Private helpers of the debug log.
#pragma once

#include <cstddef>

// Builds the full path of the log file called name in the user's write folder; false (and an
// empty buffer) when it cannot be built yet.
bool build_log_file_path(wchar_t* buffer, std::size_t capacity, const wchar_t* name);
