/*
 * Switches the skip and automatic modes, decides whether skipping is in effect, and drives the
 * cursor sprite that marks a waiting page. Both toggles end in UpdateModeDisplay, which starts a
 * begin or end animation; the sprite's on_end callback then moves it on to the looping one.
 * UpdateWaitMark creates, places or removes the sprite, so g_cursor_sprite can be null at any
 * time, and play() relies on its callers having tested it.
 */
#include "script_scene/message/reading_modes.h"

#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/sprite/sprite.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/frame_input.h"
#include "locale/language/localize_info.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/history/read_history.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/script_input.h"
#include "script_scene/message/text_layout.h"
#include "script_scene/system_flags.h"

#include <windows.h>
#include <d3d9.h>

#include <cmath>
#include <cstring>

namespace {

// The sprite's own visible bit beside the play flags.
constexpr uint32_t kVisible = 0x1;
constexpr uint32_t kLoopPlay = 0x18;

CursorPoint g_cursor_point;
EnterCursorFlags g_cursor_flags;
int32_t g_cursor_state = 0;
ISprite* g_cursor_sprite = nullptr;
int g_cursor_file = -1;  // -1 unknown, 0 missing, 1 present
// Nonzero when the cursor last showed the automatic mode, 0 for skip. It picks the loop after a
// begin animation and the matching end animation once the switches are already off.
int32_t g_shown_fast_mode = 0;
// The automatic switch as it stood when the display last changed; watch_auto_mode compares the
// live switch with it.
int32_t g_displayed_auto_mode = 0;
bool g_watch_auto_mode = false;

bool sprite_visible() { return g_cursor_sprite && (g_cursor_sprite->flags & kVisible); }

bool current_is(const char* name)
{
    return g_cursor_sprite && !g_cursor_sprite->animation.empty() &&
           _stricmp(g_cursor_sprite->animation.c_str(), name) == 0;
}

void play(const char* name, uint32_t flags)
{
    g_cursor_sprite->SetAnimation(name, flags, 0.0);
    g_cursor_sprite->flags |= kVisible;
    g_cursor_sprite->shown = true;
}

// Unhooks itself first, so it runs once for each begin animation. The visible bit is carried over
// from the sprite because ShowEnterCursor may have hidden it while the animation played.
int after_begin(ISprite* sprite, double, void*)
{
    sprite->on_end = nullptr;
    sprite->SetAnimation(g_shown_fast_mode ? "AUTO" : "SKIP", kLoopPlay | (sprite->flags & kVisible), 0.0);
    return 1;
}

int after_end(ISprite* sprite, double, void*)
{
    sprite->on_end = nullptr;
    sprite->SetAnimation("STANDARD", kLoopPlay | (sprite->flags & kVisible), 0.0);
    return 1;
}

// The check that catches a change of the automatic mode while a begin or end animation plays.
void watch_auto_mode()
{
    if (!g_watch_auto_mode || !sprite_visible())
        return;
    const int32_t auto_mode = SystemFlag(kMsgAutoMode);
    if (auto_mode == g_displayed_auto_mode)
        return;
    // Cleared before the calls below, because both of them set it again when they start an
    // animation.
    g_watch_auto_mode = false;
    if (auto_mode)
        BeginModeDisplay();
    else
        EndModeDisplay();
    g_displayed_auto_mode = auto_mode;
}

int base_size() { return scene_host::current().message_font_size; }

} // namespace

double CharDrawTimeOfSpeed(int32_t speed)
{
    static constexpr double kSeconds[] = {0.115, 0.095, 0.08, 0.065, 0.05,   0.04, 0.03,
                                          0.02,  0.015, 0.01, 0.005, 0.0025, 0.0};
    static_assert(sizeof kSeconds / sizeof kSeconds[0] == 13, "one entry a speed and the instant one");
    // The cast turns a negative speed into a huge unsigned one, so it also lands on the last
    // entry: -1 becomes 4294967295, then 12, which is no delay.
    const uint32_t i = std::min<uint32_t>(uint32_t(speed), 12u);
    return kSeconds[i];
}

double GetCharDrawTime()
{
    const uint32_t density = uint32_t(localize_info_instance().density);
    // Density 100 leaves the table's time unchanged. Density 200 multiplies it by 2^1.5, about
    // 2.83, so speed 4 goes from 0.05 to about 0.141 seconds.
    return CharDrawTimeOfSpeed(scene_host::current().text_speed) * std::pow(double(density) / 100.0, 1.5);
}

SkipInputs SkipInputs::Current()
{
    SkipInputs in;
    in.ctrl_down = tovel::input::CtrlKeyDown();
    in.main_window_active = tovel::host::main_window_active();
    in.pause_inactive = scene_host::current().pause_inactive != 0;
    const int32_t key = GetCustomKey(6);
    in.custom_key_pressed = key != 0 && input::key_pressed(key);
    in.pad_button_held = input::pad_button_held(2);
    return in;
}

bool IsSkipActive(const SkipInputs& in)
{
    bool ctrl = in.ctrl_down;
    // While kDisableCtrlSkip is set a held Ctrl is ignored, and the first call that finds Ctrl up
    // clears the flag, so the next press counts again. This query therefore changes state, and it
    // does so before the early return below, so that a release is noticed even while input is
    // disabled.
    if (SystemFlag(kDisableCtrlSkip)) {
        if (ctrl)
            ctrl = false;
        else
            SystemFlag(kDisableCtrlSkip) = 0;
    }
    if ((!in.main_window_active && in.pause_inactive) || SystemFlag(kDisableInput) || SystemFlag(kDisableSkip))
        return false;
    if (SystemFlag(kMsgSkipMode))
        return true;
    // Only Ctrl needs the main window to be active. With pause_inactive off, the skip mode, the
    // custom key and the pad button still skip in an inactive window.
    if (ctrl && !SystemFlag(kCancelLoadSkip) && in.main_window_active)
        return true;
    return in.custom_key_pressed || in.pad_button_held;
}

bool IsSkipActive() { return IsSkipActive(SkipInputs::Current()); }

bool UpdateSkipFlag()
{
    const bool skipping = IsSkipActive();
    SystemFlag(kMsgSkipFlag) = skipping ? 1 : 0;
    return skipping;
}

void ToggleSkipMode()
{
    // Unread pages block the mode unless skip_unseen is set. A toggle that is not allowed switches
    // the mode off; it does not leave it as it was.
    const bool allowed = (scene_host::current().skip_unseen || !IsCurrentPageUnread()) && !AnyListMenuShown();
    SystemFlag(kMsgSkipMode) = (allowed && !SystemFlag(kMsgSkipMode)) ? 1 : 0;
    SystemFlag(kMsgAutoMode) = 0;
    // Set here without waiting for UpdateSkipFlag, because UpdateModeDisplay below reads this flag
    // to choose the animation.
    SystemFlag(kMsgSkipFlag) =
        (SystemFlag(kMsgSkipMode) && !SystemFlag(kDisableInput) && !SystemFlag(kDisableSkip)) ? 1 : 0;
    RefreshButtonEnables();
    UpdateModeDisplay();
}

void ToggleAutoMode()
{
    const int32_t old = SystemFlag(kMsgAutoMode);
    SystemFlag(kMsgAutoMode) = AnyListMenuShown() ? 0 : (old ? 0 : 1);
    // Leaving the automatic mode gives the page its saved click wait back and drops the countdown
    // if one had been saved.
    if (old && !SystemFlag(kMsgAutoMode)) {
        PageWaits& waits = GetPageWaits();
        waits.click_wait = waits.saved_click_wait;
        if (waits.saved_countdown != 0)
            waits.auto_countdown = 0;
    }
    SystemFlag(kMsgSkipMode) = 0;
    if (IsBacklogOpen() && SystemFlag(kMsgAutoMode))
        CloseBacklog();
    RefreshButtonEnables();
    UpdateModeDisplay();
}

bool IsWheelAdvance()
{
    const ScriptInputState& s = GetScriptInputState();
    return tovel::host::main_window_active() && s.wheel_accumulator < -input::GetInputState().wheelHalf &&
           s.wheel_hold <= 0;
}

void SetEnterCursorPoint(int32_t x, int32_t y, const message::MessageFace& face, uint32_t n)
{
    // The point stays put while a backlog window exists, so text laid out during that time does
    // not move the page's cursor.
    if (BacklogWindowExists())
        return;
    int em = face.CellWidth();
    if (em == 0)
        em = int(1.1 * base_size());
    // n is halved with the odd one dropped, then three quarters of a cell are added. With x 100,
    // em 20 and n 5 this is 100 + 2.75 * 20 = 155.
    g_cursor_point.x = int32_t(float(x) + (float(n >> 1) + 0.75f) * float(em));
    g_cursor_point.y = y + face.LineHeight();
}

CursorPoint GetTextEndPoint()
{
    const TextDrawPoint& point = GetTextDrawPoint();
    if (!point.is_set())
        return g_cursor_point;
    const double scale = tovel::host::record.display_scale;
    const auto& area = tovel::host::record.game_area;
    const message::DrawPointOffset start = message::DrawPointStart(base_size());
    float px = float(area.left), py = float(area.top);
    CurrentWordPlanePosition(px, py);
    CursorPoint out;
    // Shifts the point from the layout's start to the set draw point, which is scaled into the
    // game area: scale 1.5, left 10 and point.x 200 give 310. The word plane's position is taken
    // off because UpdateWaitMark adds it back.
    out.x = g_cursor_point.x - start.x + int32_t(point.x * scale + area.left) - int32_t(px);
    out.y = g_cursor_point.y - start.y + int32_t(point.y * scale + area.top) - int32_t(py);
    return out;
}

EnterCursorFlags& GetEnterCursorFlags() { return g_cursor_flags; }
int32_t& EnterCursorState() { return g_cursor_state; }
ISprite* GetEnterCursorSprite() { return g_cursor_sprite; }

int CreateEnterCursor()
{
    // Set before any early return, so the shown bit is there even without a sprite and
    // UpdateWaitMark can draw the mark as text.
    g_cursor_state = 3;
    if (!g_cursor_flags.enabled || g_cursor_flags.suppressed)
        return 1;
    // The file is probed once and the answer kept, since UpdateWaitMark comes here on each frame
    // that has no sprite.
    if (g_cursor_file < 0) {
        ISprite probe;
        g_cursor_file = probe.Load(L"entercursor", 0) ? 1 : 0;
    }
    if (g_cursor_file == 0)
        return 1;
    // The old sprite goes first and the pointer is nulled, so a failed creation below leaves no
    // dangling pointer.
    if (g_cursor_sprite) {
        delete g_cursor_sprite;
        g_cursor_sprite = nullptr;
    }
    ISprite* sprite = ISprite_Create(L"entercursor", 0);
    if (!sprite)
        return 0;
    g_cursor_sprite = sprite;
    const WaitMarkPoint mark = CurrentWaitMarkPoint();
    const float scale = float(tovel::host::record.display_scale);
    sprite->x = float(mark.x);
    sprite->y = float(mark.y);
    sprite->depth = 1.0f;
    sprite->scale_x = sprite->scale_y = scale;
    sprite->texture_filter = scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    sprite->owner_drawn = true;
    play(SystemFlag(kMsgAutoMode) ? "AUTO" : SystemFlag(kMsgSkipFlag) ? "SKIP" : "STANDARD", kLoopPlay | kVisible);
    g_shown_fast_mode = g_displayed_auto_mode = SystemFlag(kMsgAutoMode);
    return 1;
}

void DestroyEnterCursor()
{
    g_cursor_state = 0;
    delete g_cursor_sprite;
    g_cursor_sprite = nullptr;
}

void ShowEnterCursor(bool show)
{
    if (g_cursor_sprite) {
        if (show) {
            g_cursor_sprite->flags |= kVisible;
            g_cursor_sprite->shown = true;
        } else {
            g_cursor_sprite->flags &= ~kVisible;
            g_cursor_sprite->shown = false;
        }
    }
    if (show)
        g_cursor_state |= 2;
    else
        g_cursor_state &= ~2;
}

void UpdateWaitMark()
{
    // Deletes the sprite without DestroyEnterCursor, which would also clear g_cursor_state. A
    // cursor that is suppressed but enabled can thus still be drawn as text below.
    if (!g_cursor_flags.enabled || g_cursor_flags.suppressed) {
        delete g_cursor_sprite;
        g_cursor_sprite = nullptr;
    } else if (!g_cursor_sprite) {
        CreateEnterCursor();
    }
    if (!g_cursor_flags.enabled)
        return;
    watch_auto_mode();
    const WaitMarkPoint mark = CurrentWaitMarkPoint();
    int32_t x = mark.x, y = mark.y;
    const int s = base_size();
    if (g_cursor_flags.follow_text && !IsSkipActive()) {
        const CursorPoint e = GetTextEndPoint();
        float px = float(tovel::host::record.game_area.left), py = float(tovel::host::record.game_area.top);
        CurrentWordPlanePosition(px, py);
        x = int32_t(float(e.x) + px);
        y = int32_t(float(e.y) + py);
        if (g_cursor_sprite)
            y -= int32_t(int(-1.1 * s) * 0.35);
    }
    // Moves the mark three cells to the left, 3 * 26 = 78 pixels at size 24.
    if (CurrentWindowFaceRight())
        x -= 3 * int(1.1 * s);
    if (g_cursor_sprite) {
        g_cursor_sprite->x = float(x);
        g_cursor_sprite->y = float(y);
        g_cursor_sprite->depth = 1.0f;
        return;
    }
    if (g_cursor_state & 2)
        DrawWaitMarkText(x, y);
}

void UpdateModeDisplay()
{
    if (SystemFlag(kMsgAutoMode) || SystemFlag(kMsgSkipFlag))
        BeginModeDisplay();
    else
        EndModeDisplay();
}

void BeginModeDisplay()
{
    if (!sprite_visible())
        return;
    const bool automatic = SystemFlag(kMsgAutoMode) != 0;
    const char* begin = automatic ? "AUTO_BEGIN" : "SKIP_BEGIN";
    // UpdateModeDisplay runs every frame, so an animation that is already playing must not be
    // started again, or it would never get past its beginning.
    if (current_is(automatic ? "AUTO" : "SKIP") || current_is(begin))
        return;
    g_watch_auto_mode = true;
    g_cursor_sprite->on_end = after_begin;
    play(begin, 25);
    g_displayed_auto_mode = g_shown_fast_mode = automatic ? 1 : 0;
}

void EndModeDisplay()
{
    if (!sprite_visible())
        return;
    if (current_is(g_shown_fast_mode ? "AUTO_END" : "SKIP_END") || current_is("STANDARD"))
        return;
    g_watch_auto_mode = true;
    // With no current animation there is nothing to end, so the standard one starts directly and
    // no callback is left hooked.
    if (!g_cursor_sprite->animation.empty()) {
        g_cursor_sprite->on_end = after_end;
        play(g_shown_fast_mode ? "AUTO_END" : "SKIP_END", 25);
    } else {
        g_cursor_sprite->on_end = nullptr;
        play("STANDARD", 25);
    }
    g_displayed_auto_mode = SystemFlag(kMsgAutoMode);
}

// The sprite, g_cursor_state and the file probe's answer survive this reset.
void ResetReadingModes()
{
    g_cursor_flags = EnterCursorFlags{};
    g_cursor_point = CursorPoint{};
    g_watch_auto_mode = false;
}
