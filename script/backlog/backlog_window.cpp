// The backlog window: four records at a time over a darkened scene, with the speaker's name and
// the text lines, a highlighted row whose voices the player can replay, scrolling by rows and
// pages, and closing by cancel or by moving down past the newest record.
#include "script/backlog/backlog.h"

#include "app/dialogs/settings_values.h"
#include "app/shell_state.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "script/message/button_bar.h"
#include "script/message/message_fonts.h"
#include "script/message/message_local.h"
#include "script/message/page_waits.h"
#include "script/message/reading_modes.h"
#include "script/message/speaker_names.h"
#include "script/system_flags.h"
#include "script/voice/voices.h"

#include <algorithm>

// State of one backlog view. The scroll functions change top, fill_rows turns it into rows, and
// DrawBacklog reads rows and cursor. CloseBacklog only clears open and restarts the fade; the
// object itself lives until StepBacklog has run the fade out, or goes at once when effects are
// off.
class BacklogWindow {
public:
    int32_t top = 0;
    // Borrowed pointers into the backlog's records, which own them. Each change of top must be
    // followed by fill_rows, or the rows show the old position.
    const BacklogRecord* rows[4] = {};
    // A row of the view, 0 to 3, not a record index; -1 when no row is filled.
    int32_t cursor = -1;
    bool open = true;
    // Seconds left of the running fade. It counts down in both directions, and open tells whether
    // the view is appearing or vanishing.
    double fade = 0;
    // What opening hid and closing must bring back: 0 and 1 are the message windows, 2 is the
    // enter cursor.
    bool hidden_windows[3] = {};
};

void BacklogWindowDeleter::operator()(BacklogWindow* window) const { delete window; }

namespace {

constexpr int kRows = 4;

int32_t record_count() { return int32_t(GetBacklog().records.size()); }
// The largest useful top: 10 records give 6, so records 6 to 9 fill the view; with four or fewer
// it is 0.
int32_t newest_top() { return std::max(0, record_count() - kRows); }

// The four records from top; when fewer remain the empty rows go to the top.
void fill_rows(BacklogWindow& w)
{
    const auto& records = GetBacklog().records;
    const int32_t available = std::clamp(record_count() - w.top, 0, kRows);
    const int32_t empty = kRows - available;
    // With two records and top 0, empty is 2: rows 0 and 1 are null, row 2 gets record 0 and row 3
    // record 1.
    for (int i = 0; i < kRows; ++i)
        w.rows[i] = i < empty ? nullptr : records[size_t(w.top + i - empty)].get();
}

int first_filled(const BacklogWindow& w)
{
    for (int i = 0; i < kRows; ++i)
        if (w.rows[i])
            return i;
    return -1;
}

int last_filled(const BacklogWindow& w)
{
    for (int i = kRows - 1; i >= 0; --i)
        if (w.rows[i])
            return i;
    return -1;
}

// The length here must match the 0.2 DrawBacklog divides by, or the fade would not run from 0 to
// 1.
double fade_seconds() { return SystemFlag(kAdvEffectEnable) ? 0.2 : 0.0; }

} // namespace

// False as soon as closing begins, while BacklogWindowExists stays true until the fade-out has
// ended.
bool IsBacklogOpen()
{
    const Backlog& backlog = GetBacklog();
    return backlog.window && backlog.window->open;
}

bool BacklogWindowExists() { return GetBacklog().window != nullptr; }

void OpenBacklogAt(bool at_top)
{
    Backlog& backlog = GetBacklog();
    if (IsBacklogOpen() || backlog.records.empty() || SystemFlag(kDisableLog))
        return;
    // Drops a view that is still fading out. CloseBacklog has already put the message windows
    // back, so the states saved below are the real ones.
    backlog.window.reset();
    SystemFlag(kMsgAutoMode) = 0;
    if (!GetMessageSettings().skip_low_cancel) {
        SystemFlag(kMsgSkipMode) = 0;
        SystemFlag(kMsgSkipFlag) = 0;
    }
    auto* w = new BacklogWindow;
    backlog.window.reset(w);
    w->fade = fade_seconds();
    w->top = at_top ? 0 : newest_top();
    fill_rows(*w);
    w->cursor = at_top ? first_filled(*w) : last_filled(*w);
    auto& windows = MessageWindows();
    for (int i = 0; i < 2; ++i) {
        w->hidden_windows[i] = windows[size_t(i)].state != 0;
        windows[size_t(i)].state = 0;
    }
    w->hidden_windows[2] = (EnterCursorState() & 2) != 0;
    ShowEnterCursor(false);
    ReleaseFontCache();
    if (GetVoiceSkip() && IsVoicePlaying())
        StopAllVoices();
}

void OpenBacklog() { OpenBacklogAt(false); }

void CloseBacklog()
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w || !w->open)
        return;
    w->open = false;
    auto& windows = MessageWindows();
    bool shown = false;
    for (int i = 0; i < 2; ++i)
        if (w->hidden_windows[i]) {
            // Only visibility was saved, so the state is chosen afresh: 2 for the current message
            // window, 1 for the other.
            windows[size_t(i)].state = i == CurrentMessageWindowIndex() ? 2 : 1;
            shown = true;
        }
    if (shown)
        MessageFadeTime() = float(fade_seconds());
    if (w->hidden_windows[2])
        ShowEnterCursor(true);
    w->fade = fade_seconds();
    ReleaseFontCache();
    // Without a fade the window is destroyed here, so a caller must not use its pointer after
    // CloseBacklog.
    if (w->fade == 0)
        backlog.window.reset();
}

bool ScrollBacklogTo(int32_t position)
{
    BacklogWindow* w = GetBacklog().window.get();
    if (!w)
        return false;
    // Clamping lets callers pass any step: from top 2, a move of -3 lands on 0 and still counts as
    // a scroll. False means the view did not move, and callers then turn to the cursor.
    const int32_t top = std::clamp(position, 0, newest_top());
    if (top == w->top)
        return false;
    w->top = top;
    fill_rows(*w);
    if (w->cursor >= 0 && !w->rows[w->cursor])
        w->cursor = first_filled(*w);
    return true;
}

namespace {

bool step_cursor_up(BacklogWindow& w)
{
    for (int c = w.cursor - 1; c >= 0; --c)
        if (w.rows[c]) {
            w.cursor = c;
            return true;
        }
    return false;
}

bool step_cursor_down(BacklogWindow& w)
{
    if (w.cursor + 1 < kRows && w.rows[w.cursor + 1]) {
        ++w.cursor;
        return true;
    }
    return false;
}

} // namespace

// Mode 3 jumps to the oldest record, 2 moves by three, 1 scrolls the view by one, and other values
// move the cursor first and scroll only from the first filled row. Without an open view it may
// open one, but still returns false.
bool ScrollBacklogUp(int mode)
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w || !w->open) {
        const PageWaits& waits = GetPageWaits();
        if (!backlog.records.empty() && waits.click_wait != 0 && CurrentMessageWindow().state != 0 &&
            !SystemFlag(kDisableInput) && !SystemFlag(kDisableLog))
            OpenBacklogAt(mode == 3);
        return false;
    }
    TrimFontCache();
    switch (mode) {
    case 3:
        w->top = 0;
        fill_rows(*w);
        w->cursor = first_filled(*w);
        PlaySystemSound(L"se004");
        return true;
    case 2:
        if (ScrollBacklogTo(w->top - 3))
            return true;
        break;
    case 1:
        if (w->top > 0)
            return ScrollBacklogTo(w->top - 1);
        break;
    default: break;
    }
    // Mode 2 gets here only with the view already at the oldest record, so its three steps move
    // the cursor alone.
    const int steps = mode == 2 ? 3 : 1;
    bool moved = false;
    for (int i = 0; i < steps; ++i) {
        if (w->cursor <= first_filled(*w)) {
            // The cursor keeps its row while the view moves, so the highlight passes to the next
            // older record.
            if (w->top > 0 && ScrollBacklogTo(w->top - 1))
                return true;
            break;
        }
        moved = step_cursor_up(*w) || moved;
    }
    if (moved)
        PlaySystemSound(L"se004");
    return moved;
}

bool ScrollBacklogDown(int mode)
{
    BacklogWindow* w = GetBacklog().window.get();
    if (!w || !w->open)
        return false;
    TrimFontCache();
    if (mode == 3) {
        const int32_t old_top = w->top, old_cursor = w->cursor;
        w->top = newest_top();
        fill_rows(*w);
        w->cursor = last_filled(*w);
        if (w->top != old_top || w->cursor != old_cursor) {
            PlaySystemSound(L"se004");
            return true;
        }
        // Already at the newest record with the cursor on the last row: going on as mode 2 finds
        // nothing to move, and the view closes.
        mode = 2;
    }
    if (mode == 2 && ScrollBacklogTo(w->top + 3))
        return true;
    if (mode == 1 && w->top < newest_top())
        return ScrollBacklogTo(w->top + 1);
    const int steps = mode == 2 ? 3 : 1;
    bool moved = false;
    for (int i = 0; i < steps; ++i) {
        if (step_cursor_down(*w)) {
            moved = true;
            continue;
        }
        if (w->top < newest_top())
            return ScrollBacklogTo(w->top + 1) || moved;
        // Closes only if this call moved nothing. In mode 2 from row 2, the first step reaches row
        // 3 and the second fails, so the view stays open until the next call.
        if (!moved)
            CloseBacklog();
        break;
    }
    if (moved)
        PlaySystemSound(L"se004");
    return moved;
}

void ReplayBacklogVoices()
{
    BacklogWindow* w = GetBacklog().window.get();
    if (!w || w->cursor < 0 || !w->rows[w->cursor])
        return;
    bool played = false;
    // The replay mark covers just these PlayVoice calls and must be cleared after the loop, so
    // that later voices do not count as replays.
    SetBacklogVoiceReplay(true);
    for (const std::wstring& voice : w->rows[w->cursor]->voices)
        if (!voice.empty() && PlayVoice(voice))
            played = true;
    SetBacklogVoiceReplay(false);
    if (played)
        SetStopBeforeNextVoice(true);
}

int BacklogCursor()
{
    const BacklogWindow* w = GetBacklog().window.get();
    return w ? w->cursor : -1;
}

int BacklogTop()
{
    const BacklogWindow* w = GetBacklog().window.get();
    return w ? w->top : -1;
}

const BacklogRecord* BacklogRow(int row)
{
    const BacklogWindow* w = GetBacklog().window.get();
    return w && row >= 0 && row < kRows ? w->rows[row] : nullptr;
}

void StepBacklog(double dt)
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w)
        return;
    // Stopping at 0 keeps the strength computed in DrawBacklog within 0 to 1.
    w->fade = std::max(0.0, w->fade - dt);
    if (!w->open && w->fade <= 0)
        backlog.window.reset();
}

void DrawBacklog()
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w)
        return;
    // Strength of the whole picture: with 0.05 seconds left it is 0.75 while opening and 0.25
    // while closing.
    const double f = w->open ? 1.0 - w->fade / 0.2 : w->fade / 0.2;
    const auto& area = tovel::shell::game_area;
    const RECT picture{area.left, area.top, area.right, area.bottom};
    D3D_ColorFillRect(&picture, D3DCOLOR(uint32_t(std::clamp(f * 128, 0.0, 255.0)) << 24));
    EnsureMessageFont();
    D3DFont* font = CurrentMessageWindow().font;
    if (!font)
        return;
    const int g = int(1.1 * BaseTextSize());
    const int line_step = int(g * 1.45);
    const int height = area.bottom - area.top;
    const int quarter = height / 4;
    // Centres a column 28 units of g wide. For a base size of 20, g is 22 and the column 616, so
    // an area 1280 wide leaves 332 on the left.
    const int x0 = area.left + ((area.right - area.left) - 28 * g) / 2;
    // Centres four line steps in a quarter of the height: with a height of 720 and a step of 31,
    // (180 - 124) / 2 gives 28.
    const int y0 = area.top + (quarter - 4 * line_step) / 2;
    const uint32_t alpha = uint32_t(std::clamp(f * 255, 0.0, 255.0)) << 24;
    // The font belongs to the message window, so its colour is put back after drawing.
    const D3DCOLOR saved_colour = font->colour;
    for (int row = 0; row < kRows; ++row) {
        const BacklogRecord* r = w->rows[row];
        if (!r)
            continue;
        const int x = x0, y = y0 + row * quarter;
        if (row == w->cursor) {
            const RECT band{area.left, y, area.right, y + quarter};
            D3D_ColorFillRect(&band, D3DCOLOR((std::clamp(uint32_t(f * 192), 0u, 255u) << 24) | 0x0000A0));
        }
        if (!r->name.empty()) {
            const SpeakerName& record = FindSpeakerName(r->name.c_str());
            const std::wstring shown = FormatSpeakerName(record, r->name).substr(0, 255);
            font->colour = alpha | 0xFFFFFF;
            font->DrawText(float(x + g * record.shift), float(y), shown.c_str());
        }
        int ly = y + line_step + int(4 * tovel::shell::display_scale);
        for (const std::wstring& line : r->lines) {
            font->colour = alpha | 0xFFFFFF;
            font->DrawText(float(x - g), float(ly), line.c_str());
            // A shared font's extra height over g is added to the step: line height 30, g 22 and
            // step 31 give 39.
            ly += font->shared ? font->shared->line_height - g + line_step : line_step;
        }
    }
    font->colour = saved_colour;
}
