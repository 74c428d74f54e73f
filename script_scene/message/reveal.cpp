/*
 * Queues a page's text with due times taken from g_reveal_clock and draws each piece once
 * g_text_clock has reached it. Drawn records stay in the list with time -1 until
 * ClearRevealRecords empties it and zeroes both clocks together. In this unit only RevealAllNow
 * moves the text clock forward; other code can do so through the reference from TextClock.
 */
#include "script_scene/message/reveal.h"

namespace message {
namespace {
std::vector<RevealRecord> g_records;
double g_reveal_clock = 0;
double g_text_clock = 0;
} // namespace

std::vector<RevealRecord>& RevealRecords() { return g_records; }
double& RevealClock() { return g_reveal_clock; }
double& TextClock() { return g_text_clock; }

void AppendRevealRecord(const MessageFacePtr& face, int32_t x, int32_t y, uint32_t colour, std::wstring_view text,
                        bool advance_clock, double draw_time)
{
    RevealRecord record;
    record.time = g_reveal_clock;
    record.x = x;
    record.y = y;
    record.face = face;
    record.colour = colour;
    record.text.assign(text);
    g_records.push_back(std::move(record));
    // Without the advance the next record shares this due time. With draw_time 0.05, advancing
    // records fall due at 0, 0.05 and 0.1.
    if (advance_clock)
        g_reveal_clock += draw_time;
}

int DrawDueRevealRecords(int32_t offset_x, int32_t offset_y)
{
    int drawn = 0;
    for (RevealRecord& record : g_records) {
        if (record.time < 0 || record.time > g_text_clock)
            continue;
        if (record.face) {
            uint32_t carried = 0;
            record.face->DrawRun(record.x + offset_x, record.y + offset_y, record.text, record.colour, &carried, 0);
        }
        record.time = -1;
        record.face.reset();
        ++drawn;
    }
    return drawn;
}

void RevealAllNow()
{
    if (g_text_clock < g_reveal_clock)
        g_text_clock = g_reveal_clock;
}

void ClearRevealRecords()
{
    g_records.clear();
    g_reveal_clock = 0;
    g_text_clock = 0;
}

bool AllRevealRecordsDrawn()
{
    for (const RevealRecord& record : g_records)
        if (record.time >= 0)
            return false;
    return true;
}

} // namespace message
