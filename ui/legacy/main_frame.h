// "mainFrame.dat": sixteen little-endian int32 frame metrics shared by the list menu and the
// grid-menu frames. A file of any other size than 64 bytes is refused as a whole and logged;
// the metrics then stay 0 and every inset comes from the frame pictures.
#pragma once

#include <cstddef>
#include <cstdint>

struct MainFrameMetrics {
    std::int32_t side_inset;         // 0 = half the side-edge picture's width
    std::int32_t vertical_inset;     // 0 = half the top/bottom-edge picture's height
    std::int32_t background[4];      // background margins left, top, right, bottom
    std::int32_t thumb[2];           // scroll-thumb offset x, y
    std::int32_t up_arrow[2];        // up-arrow offset x, y
    std::int32_t down_arrow[2];      // down-arrow offset x, y
    std::int32_t side_arrows[4];     // left- and right-arrow offsets (grid menus only)
};
static_assert(sizeof(MainFrameMetrics) == 64, "mainFrame.dat holds sixteen int32 values");

// Decodes the bytes of a file; false (and the metrics zeroed) unless there are exactly 64,
// logging "error: mainFrame size error. %d != %d" with the size found and the size wanted.
bool ParseMainFrame(const void* bytes, std::size_t size, MainFrameMetrics& out);
// Reads and decodes a file; false and zero metrics when it is missing or of the wrong size.
bool LoadMainFrameFile(const wchar_t* path, MainFrameMetrics& out);
