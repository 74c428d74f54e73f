// The backlog window: four records at a time over a darkened scene, with the speaker's name and
// the text lines, a highlighted row whose voices the player can replay, scrolling by rows and
// pages, and closing by cancel or by moving down past the newest record.
#include "script_scene/backlog/backlog.h"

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

// The arrow buttons and the scroll bar are cut from the "frame4" picture of the bitmap folder:
// its lower half holds the down arrow (left) and the up arrow (right), its upper left quarter the
// thumb (the top and bottom quarters of the picture's height as its caps).
struct BacklogArrow {
    bool visible = false;
    D3DPlane* plane = nullptr;
    bool is_up = false;
    RECT rect{};
};

struct BacklogScrollBar {
    bool visible = false;
    D3DPlane* thumb = nullptr;  // the middle, stretched
    D3DPlane* thumb_top = nullptr;
    D3DPlane* thumb_bottom = nullptr;
    int32_t position = 0, count = -1;
    int32_t track_top = 0, track_length = 0;
    int32_t drag_start = INT_MAX, drag_mouse_y = 0, drag_offset = 0;
    RECT thumb_rect{}, track_rect{};
};

class BacklogWindow {
public:
    ~BacklogWindow();

    int32_t top = 0;
    const BacklogRecord* rows[4] = {};
    ISprite* voice_marks[4] = {};
    BacklogArrow up, down;
    BacklogScrollBar bar;
    bool open = true;
    int32_t cursor = -1;
    int32_t last_mouse_x = INT_MAX, last_mouse_y = INT_MAX;
    std::vector<void*> hidden_menus;
    double fade = 0;
    bool hidden_windows[3] = {};
    // The shown rows rendered once over a copy of the picture ("BACK MSG MESSAGE"): drawn again
    // every frame until a move changes the rows. Null when it could not be made (the rows are then
    // drawn directly every frame).
    D3DPlane* page = nullptr;
    bool page_tried = false;
    bool page_drawn = false;
};

void BacklogWindowDeleter::operator()(BacklogWindow* window) const { delete window; }

namespace {

constexpr int kRows = 4;

int32_t record_count() { return int32_t(GetBacklog().records.size()); }
int32_t newest_top() { return std::max(0, record_count() - kRows); }

void update_controls(BacklogWindow& w);

// The four records from top; when fewer remain the empty rows go to the top.
void fill_rows(BacklogWindow& w)
{
    const auto& records = GetBacklog().records;
    const int32_t available = std::clamp(record_count() - w.top, 0, kRows);
    const int32_t empty = kRows - available;
    for (int i = 0; i < kRows; ++i)
        w.rows[i] = i < empty ? nullptr : records[size_t(w.top + i - empty)].get();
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
        w.hidden_menus.push_back(menu);
    }
}

void show_menus(BacklogWindow& w)
{
    if (g_menu_hooks.show)
        for (size_t i = 0; i < w.hidden_menus.size(); ++i)
            g_menu_hooks.show(w.hidden_menus[i], i + 1 == w.hidden_menus.size());
    w.hidden_menus.clear();
}

void release_plane(D3DPlane*& plane)
{
    if (plane)
        plane->Release();
    plane = nullptr;
}

D3DPlane* plane_of(D3DTexture* texture, LONG left, LONG top, LONG right, LONG bottom, const wchar_t* name)
{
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
    if (FAILED(D3D_LoadTexture(&texture, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) || !texture)
        return;
    const LONG iw = LONG(texture->image_width), ih = LONG(texture->image_height);
    g_control_metrics = {int32_t(iw), int32_t(ih)};
    w.up.is_up = true;
    w.up.plane = plane_of(texture, iw / 2, ih / 2, iw, ih, L"up button");
    w.down.plane = plane_of(texture, 0, ih / 2, iw / 2, ih, L"down button");
    w.bar.thumb_top = plane_of(texture, 0, 0, iw / 2, ih / 4, L"scroll-bar thumb top");
    w.bar.thumb_bottom = plane_of(texture, 0, ih / 4, iw / 2, ih / 2, L"scroll-bar thumb bottom");
    w.bar.thumb = plane_of(texture, 0, ih / 4 - 1, iw / 2, ih / 4 + 1, L"scroll-bar thumb");
    texture->Release();
}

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
void update_controls(BacklogWindow& w)
{
    const auto& area = tovel::host::record.game_area;
    const double s = tovel::host::record.display_scale;
    const int32_t bw = int32_t(g_control_metrics.width / 2 * s), bh = int32_t(g_control_metrics.height / 2 * s);
    w.up.rect = RECT{area.right - bw, area.top, area.right, area.top + bh};
    w.down.rect = RECT{area.right - bw, area.bottom - bh, area.right, area.bottom};
    w.up.visible = w.up.plane && w.top > 0;
    w.down.visible = w.down.plane && w.top < newest_top();
    place(w.up.plane, w.up.rect, float(s));
    place(w.down.plane, w.down.rect, float(s));
    BacklogScrollBar& bar = w.bar;
    const int32_t count = record_count() - kRows;
    bar.visible = count > 0 && bar.thumb && bar.thumb_top && bar.thumb_bottom;
    bar.position = std::clamp(w.top, 0, std::max(0, count));
    bar.count = count;
    if (!bar.visible)
        return;
    bar.track_rect = RECT{area.right - bw, area.top + bh, area.right, area.bottom - bh};
    const int32_t track = bar.track_rect.bottom - bar.track_rect.top;
    const int32_t cap = std::max(1, int32_t(g_control_metrics.height / 4 * s));
    const int32_t thumb = std::min(track, std::max(2 * cap + 1, track * kRows / (count + kRows)));
    bar.track_top = bar.track_rect.top;
    bar.track_length = track - thumb;
    int32_t start = bar.track_top + int32_t(int64_t(bar.track_length) * bar.position / count);
    if (bar.drag_start != INT_MAX)
        start = std::clamp(bar.drag_start + bar.drag_offset, bar.track_top, bar.track_top + bar.track_length);
    bar.thumb_rect = RECT{bar.track_rect.left, start, bar.track_rect.right, start + thumb};
    place(bar.thumb_top, RECT{bar.thumb_rect.left, start, 0, 0}, float(s));
    place(bar.thumb_bottom, RECT{bar.thumb_rect.left, start + thumb - cap, 0, 0}, float(s));
    // The middle texels stretched between the caps.
    place(bar.thumb, RECT{bar.thumb_rect.left, start + cap, 0, 0}, float(std::max(0, thumb - 2 * cap)) / 2.0f);
}

} // namespace

BacklogWindow::~BacklogWindow()
{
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
    return backlog.window && backlog.window->open;
}

bool BacklogWindowExists() { return GetBacklog().window != nullptr; }

void OpenBacklogAt(bool at_top)
{
    Backlog& backlog = GetBacklog();
    if (IsBacklogOpen() || backlog.records.empty() || SystemFlag(kDisableLog))
        return;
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
    make_controls(*w);
    GetScriptInputState().input_hold = 0.2;
    hide_menus(*w);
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
    if (scene_host::current().voice_skip && IsVoicePlaying())
        StopAllVoices();
}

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
    const int steps = mode == 2 ? 3 : 1;
    bool moved = false;
    for (int i = 0; i < steps; ++i) {
        if (w->cursor <= first_filled(*w)) {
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

bool BacklogThumbRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    const BacklogWindow* w = GetBacklog().window.get();
    if (!w || !w->open || !w->bar.visible)
        return false;
    left = w->bar.thumb_rect.left, top = w->bar.thumb_rect.top;
    right = w->bar.thumb_rect.right, bottom = w->bar.thumb_rect.bottom;
    return right > left && bottom > top;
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
    w->fade = std::max(0.0, w->fade - dt);
    if (!w->open && w->fade <= 0)
        backlog.window.reset();
}

namespace {

enum Command : int { kNone, kUp, kDown, kPageUp, kPageDown, kOldest, kNewest, kClose };
enum Source : int { kFromKeys, kFromMouse, kFromWheel };

KeyRepeatGate g_gate;
int g_mouse_target = kNone;  // the target a held left button fires on

bool held(int code) { return (input::GetInputState().keys[code & 0xFF] & 0x80) != 0; }
bool left_down() { return (input::GetInputState().mouseNow.buttons[0] & 0x80) != 0; }
bool left_pressed()
{
    const input::InputState& s = input::GetInputState();
    return (s.mouseNow.buttons[0] & 0x80) && !(s.mousePrev.buttons[0] & 0x80);
}
bool pad_pressed(int index)
{
    const input::InputState& s = input::GetInputState();
    return index >= 0 && index < 128 && (s.pad.rgbButtons[index] & 0x80) && !(s.padPrev.rgbButtons[index] & 0x80);
}
bool custom_key_pressed(int slot)
{
    const int32_t key = GetCustomKey(slot);
    return key != 0 && input::key_pressed(key);
}
bool inside(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void hover_cursor()
{
    if (tovel::host::current_cursor_type() != 0)
        tovel::host::SetCursorType(2);
}

int stick_threshold() { return std::max(1, input::GetInputState().rangeMax * 9 / 10); }

int key_command(bool open)
{
    int command = kNone;
    if (held(VK_UP) || held(VK_NUMPAD8))
        command = kUp;
    if (held(VK_DOWN) || held(VK_NUMPAD2))
        command = kDown;
    if (held(VK_PRIOR))
        command = kPageUp;
    if (held(VK_NEXT))
        command = kPageDown;
    if (held(VK_HOME))
        command = kOldest;
    if (held(VK_END))
        command = kNewest;
    if (open && (input::key_pressed(VK_ESCAPE) || input::key_pressed(VK_BACK) || custom_key_pressed(5)))
        command = kClose;
    return command;
}

int pad_command(int keys, bool open)
{
    const input::InputState& s = input::GetInputState();
    int command = keys;
    if ((s.pad.rgbButtons[4] & 0x80) || (s.pad.rgbButtons[6] & 0x80))
        command = kPageUp;
    else if (s.pad.lY >= stick_threshold())
        command = kDown;
    else if (s.pad.lY <= -stick_threshold())
        command = kUp;
    if ((s.pad.rgbButtons[5] & 0x80) || (s.pad.rgbButtons[7] & 0x80))
        command = kPageDown;
    if (open && pad_pressed(1))
        command = kClose;
    return command;
}

// The mouse targets: the arrows and the track on either side of the thumb.
int mouse_target(const BacklogWindow& w, int32_t x, int32_t y)
{
    if (w.down.visible && inside(w.down.rect, x, y))
        return kDown;
    if (w.up.visible && inside(w.up.rect, x, y))
        return kUp;
    if (w.bar.visible && x >= w.bar.track_rect.left && x < w.bar.track_rect.right) {
        if (y >= w.bar.track_rect.top && y < w.bar.thumb_rect.top)
            return kPageUp;
        if (y >= w.bar.thumb_rect.bottom && y < w.bar.track_rect.bottom)
            return kPageDown;
    }
    return kNone;
}

// The scroll bar's drag; true when it took the frame's input.
bool drag_scroll_bar(BacklogWindow& w, int32_t x, int32_t y)
{
    BacklogScrollBar& bar = w.bar;
    if (!bar.visible)
        return false;
    if (bar.drag_start != INT_MAX) {
        if (!left_down()) {
            bar.drag_start = INT_MAX;
            update_controls(w);
            return false;
        }
        const bool close_by = x >= bar.thumb_rect.left - 426 && x < bar.thumb_rect.right + 426;
        bar.drag_offset = close_by ? y - bar.drag_mouse_y : 0;
        const int32_t position =
            bar.track_length > 0
                ? int32_t(double(bar.drag_offset + bar.drag_start - bar.track_top) * bar.count / bar.track_length + 0.5)
                : 0;
        if (position != bar.position)
            ScrollBacklogTo(position);
        update_controls(w);
        tovel::host::SetCursorType(2);
        return true;
    }
    if (!inside(bar.thumb_rect, x, y))
        return false;
    if (left_pressed()) {
        bar.drag_start = bar.count > 0 ? bar.track_length * bar.position / bar.count + bar.track_top : bar.track_top;
        bar.drag_mouse_y = y;
        bar.drag_offset = 0;
        tovel::host::SetCursorType(2);
        return true;
    }
    hover_cursor();
    return false;
}

int hovered_row(const BacklogWindow& w, int32_t x, int32_t y)
{
    const auto& area = tovel::host::record.game_area;
    if (x < area.left || x >= area.right - 166 || y < area.top || y >= area.bottom)
        return -1;
    const int quarter = std::max(1, (area.bottom - area.top) / 4);
    const int row = (y - area.top) / quarter;
    return row >= 0 && row < kRows && w.rows[row] ? row : -1;
}

bool has_replayable_voice(const BacklogRecord* record)
{
    if (!record)
        return false;
    for (const std::wstring& voice : record->voices)
        if (!voice.empty() && GetVoiceVolume(voice, false) > 0)
            return true;
    return false;
}

} // namespace

void UpdateBacklogInput(const BacklogInput& in, double& dt, bool& consumed)
{
    StepBacklog(dt);
    Backlog& backlog = GetBacklog();
    const bool was_open = IsBacklogOpen();
    bool read_commands = !consumed && !in.menu_open;
    if (read_commands && !was_open)
        read_commands = GetPageWaits().click_wait != 0 && CurrentMessageWindow().state != 0 &&
                        !backlog.records.empty() && !in.links_defined;
    // A command held while nothing is read starts afresh once commands are read again.
    if (!read_commands)
        g_gate = KeyRepeatGate{};
    BacklogWindow* w = backlog.window.get();
    if (read_commands && was_open && w && drag_scroll_bar(*w, in.mouse_x, in.mouse_y))
        read_commands = false;
    if (read_commands) {
        int command = kNone;
        int source = kFromKeys;
        bool fresh_click = false;
        // Mouse targets.
        if (was_open && w) {
            const int target = mouse_target(*w, in.mouse_x, in.mouse_y);
            if (target != kNone)
                hover_cursor();
            if (target != kNone && left_pressed()) {
                g_mouse_target = target;
                fresh_click = true;
            } else if (!left_down() || target != g_mouse_target) {
                g_mouse_target = kNone;
            }
            if (g_mouse_target != kNone) {
                command = g_mouse_target;
                source = kFromMouse;
            }
        }
        // Wheel.
        ScriptInputState& wheel = GetScriptInputState();
        const input::InputState& s = input::GetInputState();
        if (was_open && wheel.wheel_accumulator < -s.wheelHalf) {
            command = kDown;
            source = kFromWheel;
            wheel.wheel_accumulator = s.wheelHalfLess;
        } else if (wheel.wheel_accumulator > s.wheelHalf) {
            command = kUp;
            source = kFromWheel;
            wheel.wheel_accumulator = -s.wheelHalfLess;
        }
        // Keys, then the pad.
        const int keys = key_command(was_open);
        const int pad = pad_command(keys, was_open);
        if (pad != kNone) {
            command = pad;
            source = kFromKeys;
        }
        if (SystemFlag(kDisableInput))
            command = kNone;
        bool moved = false;
        if (g_gate.Pass(command, dt)) {
            const int step = source == kFromKeys ? 0 : 1;
            switch (command) {
            case kClose: CloseBacklog(); break;
            case kPageUp: moved = ScrollBacklogUp(2); break;
            case kPageDown: moved = ScrollBacklogDown(2); break;
            case kOldest: moved = ScrollBacklogUp(3); break;
            case kNewest: moved = ScrollBacklogDown(3); break;
            case kUp: moved = ScrollBacklogUp(step); break;
            case kDown: moved = ScrollBacklogDown(step); break;
            default: break;
            }
            if (source == kFromWheel)
                g_gate = KeyRepeatGate{};
        }
        // Sounds.
        if (was_open && !IsBacklogOpen()) {
            PlaySystemSound(L"se002");
            wheel.wheel_hold = 0.5;
            consumed = true;
        } else if ((!was_open && IsBacklogOpen()) || (fresh_click && !moved)) {
            PlaySystemSound(L"se001");
        }
    }
    // Hover and confirm.
    w = backlog.window.get();
    if (w && w->open && !in.menu_open && !consumed) {
        const int row = hovered_row(*w, in.mouse_x, in.mouse_y);
        const bool click = left_pressed();
        const bool first_sample = w->last_mouse_x == INT_MAX;
        const bool mouse_moved = in.mouse_x != w->last_mouse_x || in.mouse_y != w->last_mouse_y;
        w->last_mouse_x = in.mouse_x;
        w->last_mouse_y = in.mouse_y;
        if ((mouse_moved || click) && !first_sample && row >= 0 && row != w->cursor) {
            w->cursor = row;
            PlaySystemSound(L"se004");
        }
        const bool confirm = (click && row >= 0) || input::key_pressed(VK_RETURN) || input::key_pressed(195) ||
                             custom_key_pressed(4) || pad_pressed(0) || pad_pressed(3);
        if (confirm) {
            if (scene_host::current().voice_level > 0 && w->cursor >= 0 && w->rows[w->cursor])
                ReplayBacklogVoices();
            consumed = true;
        } else if (row >= 0 && has_replayable_voice(w->rows[row])) {
            hover_cursor();
        }
    }
    // Script timers stand still under the window.
    if (IsBacklogOpen() && !in.menu_open && dt > 0)
        dt = std::numeric_limits<double>::min();
}

namespace {

// Text in three passes: a shadow two pixels right and down, a dark edge around the glyphs, then
// the text itself; A is the text alpha. The font keeps its colour and its flags without the
// alignment bits afterwards.
void draw_outlined(D3DFont* font, float x, float y, const wchar_t* text, uint32_t rgb, uint32_t a)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    DWORD alpha_ref = 0;
    if (device) {
        device->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
    }
    const uint32_t flags = font->draw_flags & ~7u;
    const D3DCOLOR colour = font->colour;
    font->draw_flags = flags | 0x300;
    font->colour = (a << 24) | 0x101010;
    font->DrawText(x + 2, y + 2, text);
    const double edge = double(a) / 255.0;
    font->colour = (uint32_t(edge * edge * 255.0) << 24) | 0x101010;
    static const float offsets[8] = {0, 0, -1, -1, -1, 0, 0, -1};
    font->DrawText(x, y, text, -1, offsets, 4);
    font->draw_flags = flags;
    font->colour = (a << 24) | (rgb & 0xFFFFFF);
    font->DrawText(x, y, text);
    font->colour = colour;
    font->draw_flags = flags;
    if (device)
        device->SetRenderState(D3DRS_ALPHAREF, alpha_ref);
}

// Whether the "voice" sprite file exists (looked for once a run): -1 not yet known.
int g_voice_sprite = -1;

void draw_voice_mark(BacklogWindow& w, int row, int x, int y, int g, int line_step, uint32_t a, D3DFont* font)
{
    if (g_voice_sprite < 0) {
        ISprite probe;
        g_voice_sprite = probe.Load(L"voice", 0) ? 1 : 0;
    }
    const double s = tovel::host::record.display_scale;
    if (g_voice_sprite == 1) {
        ISprite*& mark = w.voice_marks[row];
        if (!mark) {
            mark = ISprite_Create(L"voice", 0);
            if (!mark) {
                g_voice_sprite = 0;
                return;
            }
            mark->owner_drawn = true;
            mark->SetAnimation("VOICE", 0x19, 0.0);
        }
        mark->x = float(x - g);
        mark->y = float(y + line_step);
        mark->depth = 1.0f;
        mark->scale_x = mark->scale_y = float(s);
        mark->texture_filter = s == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        mark->colour = (a << 24) | 0xFFFFFF;
        mark->Draw(true);
        return;
    }
    const wchar_t* text = get_localized_text(LocalizedTextSystem, 12);
    if (font && text && text[0]) {
        IconTextFlags saved = BeginIconText(font);
        draw_outlined(font, float(x - 3 * g), float(y + line_step), text, 0xFFFF00, a);
        EndIconText(font, saved);
    }
}

void draw_control(D3DPlane* plane, bool visible, uint32_t a)
{
    if (!plane || !visible)
        return;
    plane->colour = (a << 24) | 0xFFFFFF;
    plane->flags |= D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA;
    plane->Draw(true);
}

// A record line's font as the text layout sees it: measured by the font, each run drawn
// outlined with the text alpha (inline colours keep their own alpha scaled by it).
class BacklogFace : public D3DMessageFace {
public:
    BacklogFace(D3DFont* font, uint32_t alpha) : D3DMessageFace(font, 0), alpha_(alpha) {}
    void DrawRun(int x, int y, std::wstring_view text, uint32_t colour, uint32_t*, int) override
    {
        if (!font() || text.empty())
            return;
        const std::wstring run(text);
        const uint32_t a = (colour >> 24) * alpha_ / 255;
        draw_outlined(font(), float(x), float(y), run.c_str(), colour & 0xFFFFFF, a);
    }

private:
    uint32_t alpha_;
};

// Backlog lines are drawn at once: nothing is revealed and the enter cursor stays where it is.
class BacklogSink : public message::LayoutSink {
public:
    void Reveal(const message::MessageFacePtr& face, int x, int y, std::wstring_view text, uint32_t colour,
                bool) override
    {
        if (face)
            face->DrawRun(x, y, text, colour, nullptr, 0);
    }
};

// Where the rows sit on the screen (back-buffer pixels).
struct RowLayout {
    int g = 0, line_step = 0, quarter = 0, x0 = 0, y0 = 0;
};

RowLayout row_layout()
{
    const auto& area = tovel::host::record.game_area;
    RowLayout l;
    l.g = int(1.1 * BaseTextSize());
    l.line_step = int(l.g * 1.45);
    l.quarter = (area.bottom - area.top) / 4;
    l.x0 = area.left + ((area.right - area.left) - 28 * l.g) / 2;
    l.y0 = area.top + (l.quarter - 4 * l.line_step) / 2;
    return l;
}

// The names and lines of the shown rows with text alpha a, moved by (dx, dy).
void draw_rows(const BacklogWindow& w, const RowLayout& l, D3DFont* font, uint32_t a, int dx, int dy)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    DWORD saved[4] = {};
    const D3DRENDERSTATETYPE states[4] = {D3DRS_ALPHABLENDENABLE, D3DRS_ZENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND};
    if (device) {
        for (int i = 0; i < 4; ++i)
            device->GetRenderState(states[i], &saved[i]);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    for (int row = 0; row < kRows && font; ++row) {
        const BacklogRecord* r = w.rows[row];
        if (!r)
            continue;
        const int x = l.x0 + dx, y = l.y0 + row * l.quarter + dy;
        if (!r->name.empty()) {
            const SpeakerName& record = FindSpeakerName(r->name.c_str());
            const std::wstring shown = FormatSpeakerName(record, r->name).substr(0, 255);
            draw_outlined(font, float(x + l.g * record.shift), float(y), shown.c_str(), 0xFFFFFF, a);
        }
        D3DFont* line_font = FindCachedFont(r->font);
        if (!line_font) {
            line_font = CreateStyleFont(r->font);
            if (line_font)
                AddCachedFont(line_font, r->font);
            else
                line_font = font;
        }
        // Each line is laid out and wrapped as the message window would, within the block's 28
        // columns, and drawn outlined; the next line starts below its wrapped lines.
        const int advance = line_font->shared ? line_font->shared->line_height - l.g + l.line_step : l.line_step;
        auto face = std::make_shared<BacklogFace>(line_font, a);
        BacklogSink sink;
        message::LayoutRules rules = message::LayoutRules::FromCurrent();
        rules.columns = 28;
        rules.base_size = BaseTextSize();
        rules.draw_time = 0;
        int ly = y + l.line_step + int(4 * tovel::host::record.display_scale);
        for (const std::wstring& line : r->lines) {
            const message::LayoutResult laid =
                message::LayoutMessageText(rules, x - l.g, ly, advance, line, 0xFFFFFFFF, face, false, sink);
            ly += advance * std::max(1, laid.lines);
        }
    }
    if (device)
        for (int i = 0; i < 4; ++i)
            device->SetRenderState(states[i], saved[i]);
}

int g_page_renders = 0;

// A render target the size of the picture, shown at the picture's top-left; null when the device
// cannot make one.
D3DPlane* make_page_plane()
{
    const auto& area = tovel::host::record.game_area;
    const UINT width = UINT(std::max(1, area.right - area.left)), height = UINT(std::max(1, area.bottom - area.top));
    D3DTexture* texture = nullptr;
    if (!D3D_GetDevice() ||
        FAILED(D3D_CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture)) ||
        !texture)
        return nullptr;
    texture->SetName(L"BACK MSG MESSAGE");
    D3DPlane* plane = nullptr;
    const RECT whole{0, 0, LONG(width), LONG(height)};
    const HRESULT hr = D3D_CreatePlaneFromTexture(texture, &plane, &whole);
    texture->Release();
    if (FAILED(hr) || !plane) {
        release_plane(plane);
        return nullptr;
    }
    plane->name = L"BACK MSG MESSAGE";
    plane->filter = D3DTEXF_POINT;
    plane->position[0] = float(area.left);
    plane->position[1] = float(area.top);
    plane->flags |= D3DPLANE_DIRTY_POSITION;
    return plane;
}

// Renders the page: the picture as it is on the render target now (opaque black when it cannot be
// copied), the veil at half strength, then the rows at full strength. False when the device
// refuses the page as a render target.
bool render_page(BacklogWindow& w, const RowLayout& l, D3DFont* font)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    IDirect3DTexture9* texture = w.page && w.page->texture ? w.page->texture->texture2d() : nullptr;
    if (!device || !texture)
        return false;
    ComRef<IDirect3DSurface9> target, page;
    D3DVIEWPORT9 viewport{};
    if (FAILED(device->GetRenderTarget(0, target.put())) || FAILED(device->GetViewport(&viewport)) ||
        FAILED(texture->GetSurfaceLevel(0, page.put())))
        return false;
    const auto& area = tovel::host::record.game_area;
    const RECT picture{area.left, area.top, area.right, area.bottom};
    if (FAILED(device->StretchRect(target.get(), &picture, page.get(), nullptr, D3DTEXF_POINT)))
        device->ColorFill(page.get(), nullptr, 0xFF000000);
    if (FAILED(device->SetRenderTarget(0, page.get())))
        return false;
    DWORD blend = 0, src = 0, dest = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    device->GetRenderState(D3DRS_SRCBLEND, &src);
    device->GetRenderState(D3DRS_DESTBLEND, &dest);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const RECT whole{0, 0, picture.right - picture.left, picture.bottom - picture.top};
    D3D_ColorFillRect(&whole, D3DCOLOR(128u << 24));
    draw_rows(w, l, font, 255, -area.left, -area.top);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    device->SetRenderState(D3DRS_SRCBLEND, src);
    device->SetRenderState(D3DRS_DESTBLEND, dest);
    device->SetRenderTarget(0, target.get());
    device->SetViewport(&viewport);
    ++g_page_renders;
    return true;
}

} // namespace

int BacklogPageRenders() { return g_page_renders; }

bool BacklogHasPagePlane()
{
    const BacklogWindow* w = GetBacklog().window.get();
    return w && w->page;
}

void DrawBacklog()
{
    Backlog& backlog = GetBacklog();
    BacklogWindow* w = backlog.window.get();
    if (!w)
        return;
    const double f = w->open ? 1.0 - w->fade / 0.2 : w->fade / 0.2;
    const auto& area = tovel::host::record.game_area;
    const RECT picture{area.left, area.top, area.right, area.bottom};
    EnsureMessageFont();
    D3DFont* font = CurrentMessageWindow().font;
    const RowLayout l = row_layout();
    const uint32_t a = uint32_t(std::clamp(f * 255, 0.0, 255.0));
    if (!w->page_tried) {
        w->page_tried = true;
        w->page = make_page_plane();
    }
    if (w->page && !w->page_drawn) {
        if (render_page(*w, l, font))
            w->page_drawn = true;
        else
            release_plane(w->page);
    }
    if (w->page) {
        w->page->colour = (a << 24) | 0xFFFFFF;
        w->page->flags |= D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA;
        if (IDirect3DDevice9Ex* device = D3D_GetDevice())
            SetModulateStage(device);
        w->page->Draw(true);
    } else {
        D3D_ColorFillRect(&picture, D3DCOLOR(uint32_t(std::clamp(f * 128, 0.0, 255.0)) << 24));
        draw_rows(*w, l, font, a, 0, 0);
    }
    if (w->cursor >= 0 && w->cursor < kRows && w->rows[w->cursor]) {
        const int y = area.top + w->cursor * l.quarter;
        const RECT band{area.left, y, area.right, y + l.quarter};
        // Added to what is below, so the row's text shows through.
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        DWORD dest = D3DBLEND_INVSRCALPHA;
        if (device) {
            device->GetRenderState(D3DRS_DESTBLEND, &dest);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        }
        D3D_ColorFillRect(&band, D3DCOLOR((uint32_t(std::clamp(f * 192, 0.0, 255.0)) << 24) | 0x0000A0));
        if (device)
            device->SetRenderState(D3DRS_DESTBLEND, dest);
    }
    draw_control(w->up.plane, w->up.visible, a);
    draw_control(w->down.plane, w->down.visible, a);
    draw_control(w->bar.thumb, w->bar.visible, a);
    draw_control(w->bar.thumb_top, w->bar.visible, a);
    draw_control(w->bar.thumb_bottom, w->bar.visible, a);
    const bool marks = w->open && scene_host::current().voice_level > 0;
    for (int row = 0; row < kRows; ++row) {
        const BacklogRecord* r = w->rows[row];
        if (r && marks && has_replayable_voice(r)) {
            draw_voice_mark(*w, row, l.x0, l.y0 + row * l.quarter, l.g, l.line_step, a, font);
        } else {
            delete w->voice_marks[row];
            w->voice_marks[row] = nullptr;
        }
    }
}
