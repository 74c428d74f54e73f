/*
 * Creates a window's frame sprite and default layout, and for window 0 the eight buttons that draw
 * from the same sprite data. Button rectangles, their union, the bar's side and the hover zone are
 * each worked out on first need from the one before and then kept in g_bar; making window 0's
 * frame again clears them. A button's animation follows from its state and enabled mark, and its
 * position from the slide's progress, where 0 is hidden and 1 is fully out. The system sounds and
 * the text form of the wait mark are handled here as well.
 */
#include "script_scene/message/button_bar.h"

#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "engine/process/process.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/texture.h"
#include "input_audio/sound/dsound_device.h"
#include "locale/language/localized_texts.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/system_flags.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

ButtonBar g_bar;
void (*g_sound_watch)(const wchar_t* name) = nullptr;
int g_message_sprite = -1;  // whether "message" exists: -1 unknown

// The order must match MessageButton, since a button's index picks its name here.
constexpr const char* kButtonNames[kButtonCount] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
// States 2 and 3 share one animation name, and the four entries cover every value of the & 3 in
// SetButtonAnimation.
constexpr const char* kStateNames[4] = {"ENABLE", "OVER", "DOWN", "DOWN"};

struct Metrics {
    int b, lb, c;
};
// A text size of 25 gives b = 27, lb = int(39.15) = 39 and c = (1280 - 756) / 2 = 262, the left
// edge of a centred column 28 b wide.
Metrics metrics()
{
    const int h = BaseTextSize();
    const int b = int(h * 1.1);
    const int lb = int(b * 1.45);
    return {b, lb, (1280 - 28 * b) / 2};
}

bool sprite_file_exists(const wchar_t* name)
{
    ISprite probe;
    return probe.Load(name, 0) != 0;
}

// The hover sound stays silent for all buttons while text is being skipped, and for the auto
// button while auto mode is on.
bool skipping_blocks_hover(int index)
{
    return SystemFlag(kMsgSkipFlag) || (SystemFlag(kMsgAutoMode) && index == kButtonAuto);
}

} // namespace

// The frame animation's anchor points (x in the low, y in the high signed 16 bits of each value)
// move the default layout: 0 the wait mark, 1 the name, 2 the text origin, 3 the backing plane.
void ApplyFrameAnchorPoints(MessageWindow& w, const ISprite& frame, int base)
{
    const int index = frame.FindAnimation("FRAME", -1);
    if (!frame.data || index < 0 || size_t(index) >= frame.data->point_lists.size())
        return;
    const std::vector<int32_t>& points = frame.data->point_lists[size_t(index)];
    const double s = tovel::host::record.display_scale;
    const int x0 = tovel::host::record.game_area.left;
    const int b = metrics().b;
    for (size_t i = 0; i < points.size() && i < 4; ++i) {
        // The casts to int16_t keep the sign, so a point can lie above the base. With scale 1 and
        // base 720, 0xFF9C0064 is x = 100 and y = -100 + 720 = 620. A list with fewer than four
        // points leaves the remaining positions as they were.
        const int x = int(int(int16_t(uint32_t(points[i]) & 0xFFFF)) * s);
        const int y = int(int(int16_t(uint32_t(points[i]) >> 16)) * s) + base;
        switch (i) {
        // The wait mark and the backing plane get the game area's left added; the name and the
        // text origin do not.
        case 0: w.wait_x = x + x0, w.wait_y = y; break;
        case 1: w.name_x = x, w.name_y = y - b / 2; break;
        case 2: w.text_x = x, w.text_y = y; break;
        default: w.back_x = x + x0, w.back_y = y; break;
        }
    }
}

ButtonBar& GetButtonBar() { return g_bar; }

void WatchSystemSoundsForTests(void (*watch)(const wchar_t* name)) { g_sound_watch = watch; }

void PlaySystemSound(const wchar_t* name)
{
    if (g_sound_watch)
        g_sound_watch(name);
    if (!GetDirectSound())
        return;
    // DirectSound counts volume down from 0 (full) to -10000 (silent), so a channel volume of
    // 10000 plays at full level and 0 is silent.
    const int volume = scene_host::channel_volume(scene_host::channel_t::sound) - 10000;
    PlaySoundFile(CreateFileName(ReadFolderTable, kReadSound, name), volume, 0x80, 1.0f);
}

void SetButtonAnimation(int index)
{
    if (index < 0 || index >= kButtonCount || !g_bar.sprites[index])
        return;
    // The name joins button and state, as in "SAVE_OVER"; a disabled button uses "SAVE_DISABLE"
    // whatever its state. When the sprite has no such animation, the present one stays.
    char name[32];
    std::snprintf(name, sizeof name, "%s_%s", kButtonNames[index],
                  g_bar.enabled[index] ? kStateNames[g_bar.states[index] & 3] : "DISABLE");
    ISprite* sprite = g_bar.sprites[index];
    if (const SpriteAnimation* record = sprite->GetAnimation(name, -1))
        sprite->SetAnimationRecord(record, 8, 0.0);
}

// Returns true only for a real change, so repeated calls with the same state neither set the
// animation again nor repeat the sound. A disabled button still records its state, which shows
// once it is enabled.
bool SetButtonState(int index, int32_t state)
{
    if (index < 0 || index >= kButtonCount || state < 0 || state > 3 || g_bar.states[index] == state)
        return false;
    g_bar.states[index] = state;
    SetButtonAnimation(index);
    if (state == 1 && g_bar.enabled[index] && !skipping_blocks_hover(index))
        PlaySystemSound(L"se004");
    return true;
}

void ReleaseButtonSprites()
{
    for (ISprite*& sprite : g_bar.sprites) {
        delete sprite;
        sprite = nullptr;
    }
}

bool CreateMessageFrame()
{
    const int index = CurrentMessageWindowIndex();
    MessageWindow& w = CurrentMessageWindow();
    // A nonzero text_y means the positions were set before. They are then kept when the sprite is
    // made again, and the anchor points are not applied a second time.
    const bool layout_done = w.text_y != 0;
    if (!w.frame_sprite) {
        // Window 0 owns the button bar, so its frame is made first. The nested call works on the
        // current window, hence the switch of kMsgUpper around it; w was bound before the switch
        // and still refers to this window.
        if (index != 0 && !MessageWindows()[0].frame_sprite) {
            SystemFlag(kMsgUpper) = 0;
            CreateMessageFrame();
            SystemFlag(kMsgUpper) = index;
        }
        const Metrics m = metrics();
        const auto& area = tovel::host::record.game_area;
        const double s = tovel::host::record.display_scale;
        const int base = index == 0 ? area.bottom : UpperWindowBase();
        if (!layout_done) {
            w.frame_x = area.left;
            w.frame_y = base;
            // With text size 25, scale 1, area left 0 and base 720 the wait mark lands at (1045,
            // 703), the name at (262, 558) and the text at (262, 584).
            w.wait_x = m.c + 29 * m.b;
            w.wait_y = int(base - m.lb / 2 + 2 * s);
            w.name_x = m.c;
            w.name_y = base - 4 * m.lb - m.lb / 2 + m.b / 2;
            w.text_x = m.c;
            w.text_y = base - 3 * m.lb - m.lb / 2;
            w.layout = 0;
        }
        if (index == 0) {
            // New sprite data can have other bounds, so everything measured is cleared back to
            // unmeasured. Enabled marks, states and the slide's progress stay and carry over to
            // the new buttons.
            g_bar.hover_zone = ButtonRect{};
            g_bar.bar = ButtonRect{};
            for (ButtonRect& r : g_bar.rects)
                r = ButtonRect{};
            g_bar.side = 0;
        }
        std::wstring name = w.frame_name;
        // Without a name of its own the window uses "message". Whether that sprite exists is found
        // out once, by loading it into a probe, and remembered.
        if (name.empty()) {
            if (g_message_sprite < 0)
                g_message_sprite = sprite_file_exists(L"message") ? 1 : 0;
            if (!g_message_sprite)
                return false;
            name = L"message";
        }
        // A name that starts with an asterisk gives no frame sprite, but the default layout above
        // is already in place.
        if (name[0] == L'*')
            return false;
        ISprite* frame = ISprite_Create(name.c_str(), 0);
        if (!frame)
            return false;
        w.frame_sprite = frame;
        frame->SetAnimation("FRAME", 8, 0.0);
        // At scale 1 the texels map one to one and point sampling keeps them sharp; other scales
        // need smoothing.
        frame->texture_filter = s == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        frame->scale_x = frame->scale_y = float(s);
        frame->owner_drawn = true;
        frame->x = float(area.left);
        frame->y = float(base);
        if (!layout_done)
            ApplyFrameAnchorPoints(w, *frame, base);
        if (index == 0) {
            ReleaseButtonSprites();
            for (int i = 0; i < kButtonCount; ++i) {
                auto* button = new ISprite;
                // The data pointer is assigned directly, so the reference must be counted by hand
                // for each button.
                ++frame->data->refcount;
                button->data = frame->data;
                button->sound_count = frame->sound_count;
                button->colour = 0xFFFFFFFF;
                button->texture_filter = frame->texture_filter;
                button->scale_x = button->scale_y = frame->scale_x;
                button->owner_drawn = true;
                button->x = float(area.left);
                button->y = float(area.bottom);
                g_bar.sprites[i] = button;
                g_bar.enabled[i] = g_bar.enabled[i] ? 1 : 0;
                SetButtonAnimation(i);
                if (g_bar.states[i] == 1 && g_bar.enabled[i] && !skipping_blocks_hover(i))
                    PlaySystemSound(L"se004");
            }
            // Measuring comes before positioning: the buttons now stand at their fully shown
            // place, and PositionButtons needs the bar's size to work out the slide.
            GetButtonBarRect(true);
            PositionButtons();
        }
    }
    if (index == 0) {
        // With the default layout at base 720 the limits are 584 + 39 = 623 and 2 * 558 - 720 =
        // 396.
        const Metrics m = metrics();
        g_bar.text_line_limit = w.text_y + m.lb;
        g_bar.text_band_limit = 2 * std::min(w.name_y, w.text_y) - tovel::host::record.game_area.bottom;
    }
    return true;
}

// Gives the stored rectangle, or measures the sprite on first need. With keep set, a failed
// measurement leaves the button unmeasured and a later call tries again. Without it, a zero
// rectangle is stored that counts as measured, so later calls fail at once. On failure with keep,
// out is left untouched.
bool GetButtonRect(ButtonRect& out, int index, bool keep)
{
    if (index < 0 || index >= kButtonCount)
        return false;
    ButtonRect& stored = g_bar.rects[index];
    bool ok = false;
    if (!stored.measured()) {
        ISprite* sprite = g_bar.sprites[index];
        if (sprite) {
            RECT r{};
            sprite->GetBounds(&r);
            ButtonRect got{r.left, r.top, r.right, r.bottom};
            // When the bounds are empty, the sprite is drawn once with alpha 0, which does not
            // change its colour for good, and then asked again.
            if (got.empty() && sprite->data) {
                const uint32_t colour = sprite->colour;
                sprite->colour &= 0x00FFFFFF;
                sprite->Draw(true);
                sprite->colour = colour;
                sprite->GetBounds(&r);
                got = ButtonRect{r.left, r.top, r.right, r.bottom};
            }
            if (!got.empty()) {
                stored = got;
                ok = true;
            }
        }
    } else {
        ok = !stored.empty();
    }
    if (ok) {
        out = stored;
        return true;
    }
    if (!keep) {
        stored = ButtonRect{0, 0, 0, 0};
        out = stored;
    }
    return false;
}

// The union of the button rectangles, kept once any button gave one. With keep set and nothing
// measured the result is itself unmeasured, so callers have to check measured() before using its
// numbers.
ButtonRect GetButtonBarRect(bool keep)
{
    if (g_bar.bar.measured())
        return g_bar.bar;
    ButtonRect u;
    bool any = false;
    for (int i = 0; i < kButtonCount; ++i) {
        ButtonRect r;
        if (!GetButtonRect(r, i, keep))
            continue;
        if (!any) {
            u = r;
            any = true;
        } else {
            u.left = std::min(u.left, r.left);
            u.top = std::min(u.top, r.top);
            u.right = std::max(u.right, r.right);
            u.bottom = std::max(u.bottom, r.bottom);
        }
    }
    if (any)
        g_bar.bar = u;
    else if (!keep)
        g_bar.bar = ButtonRect{0, 0, 0, 0};
    return g_bar.bar;
}

// The side is 1 for top, 2 for bottom, -2 for left and -1 for right. 0 means not known yet and is
// not kept, so the next call tries again.
int32_t GetButtonBarSide()
{
    if (g_bar.side != 0)
        return g_bar.side;
    const ButtonRect r = GetButtonBarRect(true);
    if (!r.measured())
        return 0;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w < 1 && h < 1)
        return 0;
    // A bar taller than wide is upright and is judged by its centre against x = 640; otherwise its
    // centre is compared with text_line_limit. For a limit of 623, a bar with top 620 and height
    // 40 has its centre at 640 and gets side 2.
    if (w < h)
        g_bar.side = 1280 / 2 <= w / 2 + r.left ? -1 : -2;
    else
        g_bar.side = g_bar.text_line_limit <= h / 2 + r.top ? 2 : 1;
    return g_bar.side;
}

void PositionButtons()
{
    const auto& area = tovel::host::record.game_area;
    float x = float(area.left), y = float(area.bottom);
    if (g_bar.progress < 1) {
        const ButtonRect r = g_bar.bar.measured() ? g_bar.bar : ButtonRect{0, 0, 0, 0};
        // The hidden share of the bar's size moves the buttons out past their edge. At progress
        // 0.25, a bar 40 high on side 2 is moved down by 30. An unmeasured bar counts as size 0
        // and is not moved.
        const float f = float(1 - g_bar.progress);
        const float w = float(r.right - r.left), h = float(r.bottom - r.top);
        switch (GetButtonBarSide()) {
        case 1: y -= h * f; break;
        case 2: y += h * f; break;
        case -2: x -= w * f; break;
        case -1: x += w * f; break;
        default: break;
        }
    }
    for (ISprite* sprite : g_bar.sprites)
        if (sprite) {
            sprite->x = x;
            sprite->y = y;
        }
}

bool IsMessageWindowReady()
{
    const MessageWindow& w = CurrentMessageWindow();
    // line_count starts at -1, so a window that has shown no line is not ready.
    return w.state == 2 && w.text_texture && w.line_count > 0 && MessageFadeTime() == 0 && !IsBacklogOpen();
}

bool IsButtonEnabled(int index)
{
    const bool free = IsTopProcess("Script") && !scene_host::save_load_menu_open();
    const bool input = free && !SystemFlag(kDisableInput);
    const bool backlog_closed = !IsBacklogOpen();
    const bool menus_hidden = !AnyListMenuShown();
    switch (index) {
    case kButtonSkip:
        // Skip and auto stay enabled while their own mode is on, whatever else blocks input, so
        // the button of a running mode does not go dead.
        return SystemFlag(kMsgSkipMode) || (input && !SystemFlag(kDisableSkip) && backlog_closed && menus_hidden);
    case kButtonAuto: return SystemFlag(kMsgAutoMode) || (input && backlog_closed && menus_hidden);
    case kButtonLog: return input && !SystemFlag(kDisableLog) && !GetBacklog().records.empty();
    case kButtonMenu: return free && scene_host::can_toggle_system_menu();
    case kButtonSave: return free && scene_host::can_toggle_system_menu() && SystemFlag(kSaveEnable);
    // The quick buttons do not depend on the system menu being available, unlike save and load.
    case kButtonQSave: return free && SystemFlag(kSaveEnable);
    case kButtonLoad: return free && scene_host::can_toggle_system_menu() && SystemFlag(kLoadEnable);
    case kButtonQLoad: return free && SystemFlag(kLoadEnable) && scene_host::quick_save_exists();
    default: return false;
    }
}

void RefreshButtonEnables()
{
    for (int i = 0; i < kButtonCount; ++i) {
        const uint8_t enabled = IsButtonEnabled(i) ? 1 : 0;
        // The animation is set only when the mark changes, so calling this often does not disturb
        // a running one.
        if (enabled != g_bar.enabled[i]) {
            g_bar.enabled[i] = enabled;
            SetButtonAnimation(i);
        }
    }
}

void AdvanceButtonBarSlide(int32_t x, int32_t y, double dt)
{
    if (!scene_host::current().button_auto_hide) {
        if (g_bar.progress < 1) {
            g_bar.progress = 1;
            PositionButtons();
        }
        return;
    }
    // While the window is not ready the slide holds its present progress.
    if (!IsMessageWindowReady())
        return;
    if (!g_bar.hover_zone.measured()) {
        const ButtonRect r = GetButtonBarRect(true);
        const double s = tovel::host::record.display_scale;
        const int m16 = int(s * 16), m32 = int(s * 32);
        const int w = tovel::host::record.screen_size.width, hs = tovel::host::record.screen_size.height;
        ButtonRect z{0, 0, 0, 0};
        // The zone spans the whole screen along the bar's edge, with a margin of 16 scaled pixels.
        // A bar nearer than 32 to the edge has its zone stretched to that edge, so the gap does
        // not hide it. On side 2 at scale 1, with screen height 720, top 680 and bottom 700, the
        // zone runs from 664 to 736.
        switch (GetButtonBarSide()) {
        case 1: z = {-m16, (r.top >= m32 ? r.top : 0) - m16, w + m16, r.bottom + m16}; break;
        case 2: z = {-m16, r.top - m16, w + m16, (hs - r.bottom < m32 ? hs : r.bottom) + m16}; break;
        case -2: z = {(r.left >= m32 ? r.left : 0) - m16, -m16, r.right + m16, hs + m16}; break;
        case -1: z = {r.left - m16, -m16, (w - r.right < m32 ? w : r.right) + m16, hs + m16}; break;
        default: break;
        }
        g_bar.hover_zone = z;
    }
    const ButtonRect& z = g_bar.hover_zone;
    const bool inside = z.left <= x && x < z.right && z.top <= y && y < z.bottom;
    // A full slide takes 0.2 seconds: a dt of 0.05 changes progress by 0.25. The clamps keep it
    // within 0 and 1, and turning back midway goes on from the present value.
    if (!inside && g_bar.progress > 0)
        g_bar.progress = std::max(0.0, g_bar.progress - dt / 0.2);
    else if (inside && g_bar.progress < 1)
        g_bar.progress = std::min(1.0, g_bar.progress + dt / 0.2);
    PositionButtons();
}

void ResetButtonBarSlide() { g_bar.progress = scene_host::current().button_auto_hide ? 0.0 : 1.0; }

void DrawButtons(uint8_t alpha)
{
    for (int i = kButtonCount - 1; i >= 0; --i) {
        ISprite* sprite = g_bar.sprites[i];
        if (!sprite)
            continue;
        sprite->colour = (sprite->colour & 0x00FFFFFF) | (uint32_t(alpha) << 24);
        sprite->Draw(true);
    }
}

// Without the enter cursor's sprite the waiting mark is the icon text, bobbing.
const std::shared_ptr<D3DFont_UserIcon>& LoadSystemIcons()
{
    MessageWindow& w = CurrentMessageWindow();
    if (!w.system_icons_loaded) {
        // Marked before the load, so a missing picture is tried once per window record and not on
        // every draw.
        w.system_icons_loaded = 1;
        auto sheet = std::make_shared<D3DFont_UserIcon>();
        sheet->Load(CreateFileName(ReadFolderTable, kReadBitmap, L"sys_icons"), 32);
        if (sheet->texture && sheet->texture->texture)
            w.system_icons = std::move(sheet);
    }
    return w.system_icons;
}

// Must be paired with EndIconText on the same font. The returned record holds a reference to the
// previous atlas while the system sheet is in its place; EndIconText moves it back, so a record
// serves for one call.
IconTextFlags BeginIconText(D3DFont* font)
{
    IconTextFlags saved{font->draw_flags, font->icon_atlas};
    const std::shared_ptr<D3DFont_UserIcon>& sheet = LoadSystemIcons();
    font->draw_flags = (saved.flags & ~7u) | (sheet ? D3DTEXT_ICONS_AT_OFFSETS : D3DTEXT_NO_ICONS);
    if (sheet)
        font->icon_atlas = sheet;
    return saved;
}

void EndIconText(D3DFont* font, IconTextFlags& saved)
{
    font->draw_flags = saved.flags & ~7u;
    font->icon_atlas = std::move(saved.atlas);
}

void DrawWaitMarkText(int32_t x, int32_t y)
{
    MessageWindow& w = CurrentMessageWindow();
    if (!w.font)
        return;
    const wchar_t* mark = get_localized_text(LocalizedTextSystem, 9);
    if (!mark || !mark[0])
        return;
    const int t = int(1.1 * BaseTextSize());
    const double s = tovel::host::record.display_scale;
    // At text size 25 the mark moves left by 13, half its height of 27, which centres it on x.
    const int xx = x + int(-1.1 * BaseTextSize()) / 2;
    // The absolute sine moves the mark between 0 and 4 scaled pixels down, with a full bounce
    // about every 1046 ms (333 times pi).
    const int yy = y - t + int(4 * s * std::fabs(std::sin(timeGetTime() / 333.0)));
    IconTextFlags saved = BeginIconText(w.font);
    const D3DCOLOR colour = w.font->colour;
    w.font->colour = 0xFFFFFFFF;
    w.font->DrawText(float(xx), float(yy), mark);
    w.font->colour = colour;
    EndIconText(w.font, saved);
}
