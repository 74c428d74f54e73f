#include "ui/legacy/main_frame.h"

#include <windows.h>

#include <cstring>

#include "foundation/files/file_load.h"
#include "foundation/log/debug_log.h"

bool ParseMainFrame(const void* bytes, std::size_t size, MainFrameMetrics& out)
{
    out = MainFrameMetrics{};
    if (!bytes || size != sizeof(MainFrameMetrics)) {
        debug_printf("error: mainFrame size error. %d != %d", int(size), int(sizeof(MainFrameMetrics)));
        return false;
    }
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    std::int32_t values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = std::int32_t(std::uint32_t(b[4 * i]) | std::uint32_t(b[4 * i + 1]) << 8 |
                                 std::uint32_t(b[4 * i + 2]) << 16 | std::uint32_t(b[4 * i + 3]) << 24);
    std::memcpy(&out, values, sizeof out);
    return true;
}

bool LoadMainFrameFile(const wchar_t* path, MainFrameMetrics& out)
{
    out = MainFrameMetrics{};
    std::uint32_t size = 0;
    // The data folder's path carries the language marker: resolved before it is opened.
    void* bytes = path && *path ? load_localized_file(path, &size) : nullptr;
    if (!bytes)
        return false;
    bool ok = ParseMainFrame(bytes, size, out);
    LocalFree(bytes);
    return ok;
}
