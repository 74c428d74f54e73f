// The typewriter reveal: every laid-out grapheme of a page becomes a reveal record with the time
// it is due; the script process draws the records whose time the page's reveal time has passed.
// Records live from the first line of a page until the next page's first line or the scene reset;
// each holds its font.
//
// Main thread only.
#pragma once

#include "script_scene/message/text_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace message {

struct RevealRecord {
    double time = 0;  // due time; -1 once drawn
    int32_t x = 0, y = 0;
    MessageFacePtr face;
    uint32_t colour = 0;
    std::wstring text;
};

std::vector<RevealRecord>& RevealRecords();
// The time the next scheduled grapheme is due.
double& RevealClock();
// The page's reveal time: how far the reveal has got.
double& TextClock();

// Appends a record at the reveal clock; the clock advances by draw_time when asked.
void AppendRevealRecord(const MessageFacePtr& face, int32_t x, int32_t y, uint32_t colour, std::wstring_view text,
                        bool advance_clock, double draw_time);
// Draws (through the faces) every record due at the text clock and marks it drawn; the number
// drawn.
int DrawDueRevealRecords(int32_t offset_x, int32_t offset_y);
// Marks every record due at once (skipping, or the player clicked).
void RevealAllNow();
void ClearRevealRecords();
bool AllRevealRecordsDrawn();

} // namespace message
