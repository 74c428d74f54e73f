// The backlog window: four records at a time over a darkened scene, with the speaker's name and
// the text lines, a highlighted row whose voices the player can replay, scrolling by rows and
// pages, and closing by cancel or by moving down past the newest record. This file opens, closes
// and scrolls it; backlog_input.cpp reads the player's keys, pad and mouse, backlog_draw.cpp
// draws it.
#include "script_scene/backlog/backlog.h"

#include "script_scene/backlog/backlog_local.h"

#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "graphics/d3d_app.h"
#include "foundation/files/folders.h"
#include "foundation/platform/com_ref.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/font.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "locale/language/localized_texts.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_face.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/script_input.h"
#include "script_scene/message/speaker_names.h"
#include "script_scene/message/text_layout.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"

#include <algorithm>
#include <climits>
#include <limits>

// Deleting needs the full class from backlog_local.h, so that its destructor runs and releases the
// planes and marks.
void BacklogWindowDeleter::operator()(BacklogWindow* window) const { delete window; }

using namespace backlog_local;

namespace {

int32_t record_count() { return int32_t(GetBacklog().records.size()); }
// The top that puts the newest record in the last row: 10 records give 6, and four or fewer give
// 0.
int32_t newest_top() { return std::max(0, record_count() - kRows); }

// The four records from top; when fewer remain the empty rows go to the top.
void fill_rows(BacklogWindow& w)
{
    const auto& records = GetBacklog().records;
    // With two records and top 0, two rows are empty: rows 0 and 1 are null and rows 2 and 3 hold
    // records 0 and 1. The pointers are borrowed from the list, which must outlive them.
    const int32_t available = std::clamp(record_count() - w.top, 0, kRows);
    const int32_t empty = kRows - available;
    for (int i = 0; i < kRows; ++i)
        w.rows[i] = i < empty ? nullptr : records[size_t(w.top + i - empty)].get();
    // The rendered page still shows the old rows and has to be drawn again.
    w.page_drawn = false;
    update_controls(w);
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

// With effects off this is 0, which makes CloseBacklog delete the window at once without fading
// it.
double fade_seconds() { return SystemFlag(kAdvEffectEnable) ? 0.2 : 0.0; }

BacklogMenuHooks g_menu_hooks;
BacklogLinkHooks g_link_hooks;

void hide_menus(BacklogWindow& w)
{
    if (!g_menu_hooks.hide_active)
        return;
    // Each hidden menu hands its activation on; at most as many rounds as could ever be shown.
    for (int i = 0; i < 64; ++i) {
        void* menu = g_menu_hooks.hide_active();
        if (!menu)
            break;
        // The order of hiding is kept, since show_menus brings the menus back in that order and
        // passes true for the last one alone.
        w.hidden_menus.push_back(menu);
    }
}

void show_menus(BacklogWindow& w)
{
    if (g_menu_hooks.show)
        for (size_t i = 0; i < w.hidden_menus.size(); ++i)
            g_menu_hooks.show(w.hidden_menus[i], i + 1 == w.hidden_menus.size());
    // Emptied so that a second call cannot show the same menus again.
    w.hidden_menus.clear();
}

} // namespace

void backlog_local::release_plane(D3DPlane*& plane)
{
    if (plane)
        plane->Release();
    plane = nullptr;
}

namespace {

D3DPlane* plane_of(D3DTexture* texture, LONG left, LONG top, LONG right, LONG bottom, const wchar_t* name)
{
    // A picture too small to cut gives an empty rectangle and so no plane. update_controls treats
    // a null plane as a control that stays hidden.
    if (right <= left || bottom <= top)
        return nullptr;
    const RECT r{left, top, right, bottom};
    D3DPlane* plane = nullptr;
    if (FAILED(D3D_CreatePlaneFromTexture(texture, &plane, &r))) {
        release_plane(plane);
        return nullptr;
    }
    plane->name = name;
    plane->filter = D3DTEXF_POINT;
    return plane;
}

// The picture's size in texels of "frame4", remembered with the planes.
struct ControlMetrics {
    int32_t width = 0, height = 0;
};
ControlMetrics g_control_metrics;

void make_controls(BacklogWindow& w)
{
    D3DTexture* texture = nullptr;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, L"frame4.png");
    // Without the picture the planes stay null and the window works without arrows or scroll bar;
    // keys, pad and wheel still scroll it.
    if (FAILED(D3D_LoadTexture(&texture, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) || !texture)
        return;
    const LONG iw = LONG(texture->image_width), ih = LONG(texture->image_height);
    g_control_metrics = {int32_t(iw), int32_t(ih)};
    w.up.is_up = true;
    w.up.plane = plane_of(texture, iw / 2, ih / 2, iw, ih, L"up button");
    w.down.plane = plane_of(texture, 0, ih / 2, iw / 2, ih, L"down button");
    w.bar.thumb_top = plane_of(texture, 0, 0, iw / 2, ih / 4, L"scroll-bar thumb top");
    w.bar.thumb_bottom = plane_of(texture, 0, ih / 4, iw / 2, ih / 2, L"scroll-bar thumb bottom");
    // Two texel rows taken where the two caps meet. update_controls divides the wanted height by 2
    // to get the stretch, so the two must change together.
    w.bar.thumb = plane_of(texture, 0, ih / 4 - 1, iw / 2, ih / 4 + 1, L"scroll-bar thumb");
    texture->Release();
}

// The vertical scale is separate because the thumb's middle is stretched to any height while its
// width keeps the display scale.
void place(D3DPlane* plane, const RECT& r, float scale_y)
{
    if (!plane)
        return;
    const float s = float(tovel::host::record.display_scale);
    // The plane's corners lie half a pixel up and left of its texels and are scaled with them: the
    // position makes up for the scaled half pixel so the top-left stays at the rectangle's.
    plane->position[0] = float(r.left) + 0.5f * (s - 1.0f);
    plane->position[1] = float(r.top) + 0.5f * (scale_y - 1.0f);
    plane->position[2] = 0;
    plane->scale[0] = s;
    plane->scale[1] = scale_y;
    plane->flags |= D3DPLANE_DIRTY_POSITION;
}

// The arrows show whether older and newer records lie beyond the page; the scroll bar shows the
// page among the records when there are more than four.
} // namespace

void backlog_local::update_controls(BacklogWindow& w)
{
    const auto& area = tovel::host::record.game_area;
    const double s = tovel::host::record.display_scale;
    // Each button is half the picture in both directions, at the display scale: a 64 by 128
    // picture at 1.5 gives 48 by 96.
    const int32_t bw = int32_t(g_control_metrics.width / 2 * s), bh = int32_t(g_control_metrics.height / 2 * s);
    w.up.rect = RECT{area.right - bw, area.top, area.right, area.top + bh};
    w.down.rect = RECT{area.right - bw, area.bottom - bh, area.right, area.bottom};
    w.up.visible = w.up.plane && w.top > 0;
    w.down.visible = w.down.plane && w.top < newest_top();
    place(w.up.plane, w.up.rect, float(s));
    place(w.down.plane, w.down.rect, float(s));
    BacklogScrollBar& bar = w.bar;
    // The number of steps the page can scroll, not the number of records: 40 records give 36. With
    // four or fewer it is 0 or negative and the bar is hidden.
    const int32_t count = record_count() - kRows;
    bar.visible = count > 0 && bar.thumb && bar.thumb_top && bar.thumb_bottom;
    bar.position = std::clamp(w.top, 0, std::max(0, count));
    bar.count = count;
    // A hidden bar keeps its old rectangles, which the mouse code does not look at. Leaving here
    // also keeps the divisions by count away from zero.
    if (!bar.visible)
        return;
    bar.track_rect = RECT{area.right - bw, area.top + bh, area.right, area.bottom - bh};
    const int32_t track = bar.track_rect.bottom - bar.track_rect.top;
    const int32_t cap = std::max(1, int32_t(g_control_metrics.height / 4 * s));
    // The thumb takes the page's share of the track but never less than both caps and one pixel,
    // nor more than the track. A track of 400 with 40 records would give 40; with caps of 32 it
    // becomes 65, leaving 335 to travel.
    const int32_t thumb = std::min(track, std::max(2 * cap + 1, track * kRows / (count + kRows)));
    bar.track_top = bar.track_rect.top;
    bar.track_length = track - thumb;
    // Position 18 of 36 over a travel of 335 puts the thumb 167 pixels below the top of the track.
    // The product is taken in 64 bits so that many records cannot overflow it.
    int32_t start = bar.track_top + int32_t(int64_t(bar.track_length) * bar.position / count);
    // During a drag the thumb stays with the pointer, held within the track, instead of jumping
    // from row to row.
    if (bar.drag_start != INT_MAX)
        start = std::clamp(bar.drag_start + bar.drag_offset, bar.track_top, bar.track_top + bar.track_length);
    bar.thumb_rect = RECT{bar.track_rect.left, start, bar.track_rect.right, start + thumb};
    place(bar.thumb_top, RECT{bar.thumb_rect.left, start, 0, 0}, float(s));
    place(bar.thumb_bottom, RECT{bar.thumb_rect.left, start + thumb - cap, 0, 0}, float(s));
    // The middle texels stretched between the caps.
    place(bar.thumb, RECT{bar.thumb_rect.left, start + cap, 0, 0}, float(std::max(0, thumb - 2 * cap)) / 2.0f);
}

BacklogWindow::~BacklogWindow()
{
    // The window owns its voice marks and planes but not the records in its rows, so those are
    // left alone.
    for (ISprite*& mark : voice_marks) {
        delete mark;
        mark = nullptr;
    }
    release_plane(up.plane);
    release_plane(down.plane);
    release_plane(bar.thumb);
    release_plane(bar.thumb_top);
    release_plane(bar.thumb_bottom);
    release_plane(page);
}

void SetBacklogMenuHooks(const BacklogMenuHooks& hooks) { g_menu_hooks = hooks; }

void SetBacklogLinkHooks(const BacklogLinkHooks& hooks) { g_link_hooks = hooks; }

bool IsBacklogOpen()
{
    const Backlog& backlog = GetBacklog();
    // False as soon as closing begins, although the window then still exists until its fade has
    // run out; BacklogWindowExists covers that time as well.
    return backlog.window && backlog.window->open;
}

bool BacklogWindowExists() { return GetBacklog().window != nullptr; }

void OpenBacklogAt(bool at_top)
{
    Backlog& backlog = GetBacklog();
    // Does nothing when already open, with no records, or while the log is disabled.
    if (IsBacklogOpen() || backlog.records.empty() || SystemFlag(kDisableLog))
        return;
    // A previous window may still be fading out; it is dropped before the new one is built.
    backlog.window.reset();
    SystemFlag(kMsgAutoMode) = 0;
    if (!scene_host::current().skip_low_cancel) {
        SystemFlag(kMsgSkipMode) = 0;
        SystemFlag(kMsgSkipFlag) = 0;
    }
    if (g_link_hooks.end_hover)
        g_link_hooks.end_hover();
    auto* w = new BacklogWindow;
    backlog.window.reset(w);
    // The planes and the picture's size must be there before fill_rows, which places the arrows
    // and the scroll bar.
    make_controls(*w);
    GetScriptInputState().input_hold = 0.2;
    hide_menus(*w);
    w->fade = fade_seconds();
    w->top = at_top ? 0 : newest_top();
    fill_rows(*w);
    // Opening at the newest end highlights the last record, opening at the oldest end the first;
    // empty rows are passed over.
    w->cursor = at_top ? first_filled(*w) : last_filled(*w);
    auto& windows = MessageWindows();
    for (int i = 0; i < 2; ++i) {
        // What was shown is remembered before it is hidden, so that CloseBacklog brings back only
        // that. The third entry stands for the enter cursor and must be read before the cursor is
        // hidden.
        w->hidden_windows[i] = windows[size_t(i)].state != 0;
        windows[size_t(i)].state = 0;
    }
    w->hidden_windows[2] = (EnterCursorState() & 2) != 0;
    ShowEnterCursor(false);
    ReleaseFontCache();
    if (scene_host::current().voice_skip && IsVoicePlaying())
        StopAllVoices();
}

void CloseBacklog()
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w || !w->open)
        return;
    // Cleared before anything is shown again, so code called from here on already sees the backlog
    // as closed. A second call returns early and restores nothing twice.
    w->open = false;
    auto& windows = MessageWindows();
    bool shown = false;
    for (int i = 0; i < 2; ++i)
        if (w->hidden_windows[i]) {
            // Only windows that were shown before come back: the current one in state 2, the other
            // in state 1.
            windows[size_t(i)].state = i == CurrentMessageWindowIndex() ? 2 : 1;
            shown = true;
        }
    if (shown)
        MessageFadeTime() = float(fade_seconds());
    if (w->hidden_windows[2])
        ShowEnterCursor(true);
    GetScriptInputState().input_hold = 0.2;
    show_menus(*w);
    w->fade = fade_seconds();
    ReleaseFontCache();
    // Without a fade the window is deleted here, so w must not be used below. With a fade
    // StepBacklog deletes it later.
    if (w->fade == 0)
        backlog.window.reset();
    if (g_link_hooks.refresh_hover)
        g_link_hooks.refresh_hover();
    // Keys held to close the window do not act again in the scene.
    DIApplication::SyncKeyState(tovel::input::key_clear_switch != 0);
}

bool ScrollBacklogTo(int32_t position)
{
    BacklogWindow* w = GetBacklog().window.get();
    if (!w)
        return false;
    // Any position may be passed, since it is clamped to the valid range. False means the page did
    // not move, which callers take as the sign to move the highlight instead.
    const int32_t top = std::clamp(position, 0, newest_top());
    if (top == w->top)
        return false;
    w->top = top;
    fill_rows(*w);
    // The highlight keeps its place on the page and so lands on another record. If that row is
    // empty it goes to the first filled one.
    if (w->cursor >= 0 && !w->rows[w->cursor])
        w->cursor = first_filled(*w);
    return true;
}

namespace {

// Returns false with the highlight unchanged when there is no filled row above.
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
    // No search is needed going down, because empty rows lie only at the top of the page.
    if (w.cursor + 1 < kRows && w.rows[w.cursor + 1]) {
        ++w.cursor;
        return true;
    }
    return false;
}

} // namespace

// Mode 0 moves the highlight one row, 1 scrolls the page one row, 2 goes by a page and 3 to the
// oldest record. The result is true when the page or the highlight moved.
bool ScrollBacklogUp(int mode)
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    // With the window closed, moving up opens it, under conditions checked again here for other
    // callers. Mode 3 opens it at the oldest record. The result is false because nothing was
    // scrolled.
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
        // Three rows of four, so one record stays in view: from top 10 the page goes to 7 and
        // record 10 moves from the first row to the last.
        if (ScrollBacklogTo(w->top - 3))
            return true;
        break;
    case 1:
        if (w->top > 0)
            return ScrollBacklogTo(w->top - 1);
        break;
    default: break;
    }
    // Reached by mode 0, and by the other modes when the page is already at the oldest record.
    // Mode 2 then takes the highlight up as many as three rows, so paging up ends on the first
    // record.
    const int steps = mode == 2 ? 3 : 1;
    bool moved = false;
    for (int i = 0; i < steps; ++i) {
        // At the page's first row the page scrolls under the highlight, which stays in the same
        // row.
        if (w->cursor <= first_filled(*w)) {
            if (w->top > 0 && ScrollBacklogTo(w->top - 1))
                return true;
            break;
        }
        // The step is called before the earlier result is looked at; the other way round, the
        // first success would keep further steps from running.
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
        // Already at the newest record, so the command goes on as a page down. That finds nothing
        // below either and closes the window.
        mode = 2;
    }
    // The target is clamped, so a last partial page still counts as a move: from top 5 with the
    // newest top at 6 it moves by one.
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
        // The highlight is on the last row but newer records follow, so the page moves by one
        // under it.
        if (w->top < newest_top())
            return ScrollBacklogTo(w->top + 1) || moved;
        // Closes only if this call moved nothing. A page down that reaches the last record stops
        // there, and it takes another one to close.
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
    // The replay mark is set only around these calls, so that voices played later by the scene are
    // not taken for replays.
    SetBacklogVoiceReplay(true);
    for (const std::wstring& voice : w->rows[w->cursor]->voices)
        if (!voice.empty() && PlayVoice(voice))
            played = true;
    SetBacklogVoiceReplay(false);
    // Set only when at least one voice started; a row without playable voices leaves the scene's
    // next voice as it was.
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

bool BacklogThumbRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    const BacklogWindow* w = GetBacklog().window.get();
    // When the bar is not shown the four outputs are left unwritten, so the caller must check the
    // result first.
    if (!w || !w->open || !w->bar.visible)
        return false;
    left = w->bar.thumb_rect.left, top = w->bar.thumb_rect.top;
    right = w->bar.thumb_rect.right, bottom = w->bar.thumb_rect.bottom;
    return right > left && bottom > top;
}

const BacklogRecord* BacklogRow(int row)
{
    const BacklogWindow* w = GetBacklog().window.get();
    // Null for a row out of range, an empty row or no window, so callers can walk the rows until
    // they get null.
    return w && row >= 0 && row < kRows ? w->rows[row] : nullptr;
}

void StepBacklog(double dt)
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w)
        return;
    // The same countdown serves opening and closing, and it stops at 0.
    w->fade = std::max(0.0, w->fade - dt);
    // An open window stays when its fade ends; only a closed one is deleted, so pointers to it
    // taken before this call may no longer be valid.
    if (!w->open && w->fade <= 0)
        backlog.window.reset();
}
