// List menus: the per-frame input of the active menu, the cursor moves and the pointer hover.
#include "ui/legacy/menu.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/log/debug_log.h"
#include "input_audio/input/device_tables.h"
#include "ui/legacy/balloon.h"
#include "ui/legacy/menu_keys.h"
#include "ui/legacy/menu_local.h"
#include "ui/ui_host.h"

using ui::legacy::globals;

namespace {

constexpr int kKeyC3 = 0xC3;

// Scanned in this order each frame; the first key that counts is the navigation key.
constexpr int kNavKeys[] = {VK_UP,    VK_NUMPAD8, VK_UP,    VK_DOWN,  VK_NUMPAD2, VK_DOWN,  VK_LEFT,
                            VK_NUMPAD4, VK_LEFT,  VK_RIGHT, VK_NUMPAD6, VK_RIGHT, VK_PRIOR, VK_NEXT,
                            VK_RETURN, kKeyC3,    VK_ESCAPE, VK_BACK,  VK_SPACE};
static_assert(sizeof kNavKeys / sizeof kNavKeys[0] == 19, "the list menu scans nineteen keys");

bool pressed_only(int vk)
{
    return vk == VK_RETURN || vk == kKeyC3 || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_SPACE;
}

int canonical(int vk)
{
    switch (vk) {
    case VK_NUMPAD8: return VK_UP;
    case VK_NUMPAD2: return VK_DOWN;
    case VK_NUMPAD4: return VK_LEFT;
    case VK_NUMPAD6: return VK_RIGHT;
    default: return vk;
    }
}

bool in_rect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool pad_pressed(const input::InputState& s, int button)
{
    return (s.pad.rgbButtons[button] & 0x80) && !(s.padPrev.rgbButtons[button] & 0x80);
}

std::int32_t clamp_scroll(const CMenu& m, std::int32_t scroll)
{
    if (m.height == MENU_UNSET)
        return 0;
    return std::max(0, std::min(scroll, m.content_height - m.height));
}

// What one frame's input makes of the active menu's keys, pad and pointer, phase by phase.
struct MenuFrame {
    int nav = 0;          // the navigation key (its canonical key), 0 none
    int shape = 0;        // the pointer's shape: 0 keys, 1 idle, 2 over a row or a scroll part
    POINT pt{};           // the pointer
    bool wheel_on = false;
    int part = 0;         // the scroll part under the pointer: 1 up arrow, 2 down arrow, 3 thumb
    bool in_band = false; // the pointer is on the selected row
    bool from_arrow = false;
    std::int32_t delta = 0; // the cursor's move in rows
};

// The first of the scanned keys that counts; up and down make the pointer follow once.
int ReadKeys(CMenu& a, const input::InputState& s)
{
    int nav = 0;
    for (int vk : kNavKeys) {
        bool counts = pressed_only(vk) ? (s.keys[vk] & 0x80) && ((s.keys[vk] ^ s.prevKeys[vk]) & 0x80)
                                       : (s.keys[vk] & 0x80) != 0;
        if (counts) {
            nav = canonical(vk);
            break;
        }
    }
    if (nav == VK_UP || nav == VK_DOWN)
        a.flags |= MENU_POINTER_JUMP_ONCE;
    if (nav == VK_BACK || nav == VK_SPACE)
        nav = VK_ESCAPE;
    return nav;
}

// The pad: the stronger stick axis, then the buttons pressed in this poll.
void ReadPad(CMenu& a, const input::InputState& s, int& nav)
{
    const std::int32_t t = s.rangeMax * 9 / 10;
    std::int32_t px = s.pad.dirX, py = s.pad.dirY;
    if (std::abs(px) < t / 2) px = 0;
    if (std::abs(py) < t / 2) py = 0;
    if (px && py) {
        if (std::abs(px) < std::abs(py)) px = 0;
        else py = 0;
    }
    if (!nav) {
        if (px < -t) nav = VK_LEFT;
        else if (px > t) nav = VK_RIGHT;
    }
    if (py < -t) {
        nav = VK_UP;
        a.flags |= MENU_POINTER_JUMP_ONCE;
    } else if (py > t) {
        nav = VK_DOWN;
        a.flags |= MENU_POINTER_JUMP_ONCE;
    }
    for (int b = 0; b < 8; ++b) {
        if (!pad_pressed(s, b))
            continue;
        if (b == 0 || b == 3) {
            nav = VK_RETURN;
        } else if (b == 1 || b == 2) {
            nav = VK_ESCAPE;
        } else {
            nav = (b == 4 || b == 6) ? VK_PRIOR : VK_NEXT;
            a.flags |= MENU_POINTER_JUMP_ONCE;
        }
    }
}

// The key that made a menu is ignored until every navigation input was released once: false
// while it is. The menu is counted among those that took the keys.
bool TakeKeys(CMenu& a, int nav)
{
    auto& g = globals();
    if (!nav)
        g.input_guard = false;
    else if (g.input_guard)
        return false;
    if (std::find(g.keyed.begin(), g.keyed.end(), &a) == g.keyed.end()) {
        g.keyed.push_back(&a);
        g.keyed_count += 1;
        debug_printf("menus: a list menu of %d rows takes the keys", int(a.ItemCount()));
    }
    return true;
}

// The pointer, the wheel's turn and the scroll part under the pointer.
void ReadPointer(CMenu& a, const input::InputState& s, MenuFrame& f)
{
    ui::pointer_position(f.pt);
    f.wheel_on = ui::host().wheel_enable && s.wheelHalf > 0;
    if (f.wheel_on) {
        if (a.flags & (MENU_LOCKED | MENU_HIDDEN | MENU_INERT))
            a.wheel_accumulator = s.wheelHalfLess;
        else
            a.wheel_accumulator += s.mouseNow.wheel;
    }
    if (in_rect(a.up_arrow_rect, f.pt)) f.part = 1;
    if (in_rect(a.down_arrow_rect, f.pt)) f.part = 2;
    if (in_rect(a.thumb_rect, f.pt)) f.part = 3;
    RECT band{};
    f.in_band = a.GetItemRect(&band, -1) && in_rect(band, f.pt);
    if (f.part || f.in_band)
        f.shape = 2;
}

// The arrows step the cursor while the left button holds them.
void PressArrow(MenuFrame& f)
{
    if (f.part == 1) {
        f.nav = VK_UP;
        f.from_arrow = true;
    } else if (f.part == 2) {
        f.nav = VK_DOWN;
        f.from_arrow = true;
    }
}

// The buttons: a left press on the row decides it, elsewhere on a modal or locked menu it asks
// the menu; the right press cancels. False when the menu went away.
bool ReadButtons(CMenu* a, const input::InputState& s, MenuFrame& f)
{
    auto& g = globals();
    const bool left_now = s.mouseNow.buttons[0] & 0x80, left_before = s.mousePrev.buttons[0] & 0x80;
    if (left_now && !left_before && !a->items.empty()) {
        g.grab_offset = f.pt.y - a->thumb_rect.top;
        g.pressed_part = f.part;
        const CMenuItem* row = a->GetItem(-1);
        if (f.in_band && row && !(row->flags & (MENUITEM_SKIP | MENUITEM_NO_DECIDE))) {
            f.nav = VK_RETURN;
        } else {
            if ((a->flags & (MENU_MODAL | MENU_LOCKED)) && !(a->flags & MENU_INERT)) {
                if (a->CallCallback(MENUCB_DECIDE, -1) || !CMenu::Exists(a))
                    return false;
            }
            PressArrow(f);
        }
    } else if (left_now) {
        if (g.pressed_part != f.part)
            f.part = 0;
        PressArrow(f);
    } else {
        g.pressed_part = 0;
    }
    if ((s.mouseNow.buttons[1] & 0x80) && !(s.mousePrev.buttons[1] & 0x80))
        f.nav = VK_ESCAPE;
    return true;
}

// The wheel's whole steps scroll the list, unless the menu takes them. False when the menu went
// away.
bool StepWheel(CMenu* a, const input::InputState& s, MenuFrame& f)
{
    if (!f.wheel_on || std::abs(a->wheel_accumulator) <= s.wheelHalf)
        return true;
    const std::int32_t acc = a->wheel_accumulator;
    std::int32_t steps = s.wheelDelta > 0 ? std::max(1, (std::abs(acc) + s.wheelHalf) / s.wheelDelta) : 1;
    if (acc > 0)
        steps = -steps;
    if (!a->CallCallback(MENUCB_WHEEL, steps) && CMenu::Exists(a)) {
        a->scroll += a->row_height * steps;
        a->flags |= MENU_POINTER_JUMP_ONCE;
        f.delta = steps;
    }
    if (!CMenu::Exists(a))
        return false;
    a->wheel_accumulator = acc > 0 ? -s.wheelHalfLess : s.wheelHalfLess;
    return true;
}

// The scroll within its limits; a held thumb places the scroll and keeps the cursor in view.
void DragThumb(CMenu& a, MenuFrame& f)
{
    auto& g = globals();
    a.scroll = clamp_scroll(a, a.scroll);
    if (g.pressed_part != 3)
        return;
    const std::int32_t track = (a.frame_rect.bottom - a.frame_rect.top) - (a.thumb_rect.bottom - a.thumb_rect.top);
    const std::int32_t rh = a.row_height;
    // A track or a row of no height cannot scroll.
    if (track > 0 && rh > 0 && a.height != MENU_UNSET) {
        std::int32_t pos = std::clamp<std::int32_t>(f.pt.y - a.frame_rect.top - g.grab_offset, 0, track);
        a.scroll = pos * (a.content_height - a.height) / track;
        if (!(a.flags & MENU_SMOOTH))
            a.scroll = std::int32_t(double(a.scroll) / rh + 0.5) * rh;
        std::int32_t d = 0;
        const std::int32_t n = std::int32_t(a.items.size());
        while ((a.selection + d) * rh < a.scroll && a.selection + d < n)
            ++d;
        while ((a.selection + d + 1) * rh > a.scroll + a.height && a.selection + d > 0)
            --d;
        f.delta = d;
    }
    f.nav = 0;
}

// Key repeat: a held key acts again after the delay, then every interval; decide keys once.
void RepeatKey(const input::InputState& s, double dt, int& nav)
{
    auto& g = globals();
    if (nav != g.prev_nav_key) {
        g.prev_nav_key = nav;
        g.repeat_timer = s.repeatDelay;
    } else if (nav == VK_RETURN || nav == kKeyC3) {
        nav = 0;
    } else {
        g.repeat_timer -= dt;
        if (g.repeat_timer > 0) {
            nav = 0;
        } else if (s.repeatInterval > 0) {
            while (g.repeat_timer <= 0)
                g.repeat_timer += s.repeatInterval;
        } else {
            g.repeat_timer = 0;
        }
    }
}

// The pointer's shape, and the pointer following the cursor.
void FollowWithPointer(CMenu& a, const MenuFrame& f)
{
    ui::set_cursor_type(f.shape);
    const bool arrow_key = f.nav == VK_UP || f.nav == VK_DOWN || f.nav == VK_LEFT || f.nav == VK_RIGHT;
    if ((a.flags & (MENU_POINTER_JUMP | MENU_POINTER_JUMP_ONCE)) && globals().pressed_part == 0) {
        if (arrow_key)
            a.flags |= MENU_POINTER_UPDATE;
    } else if (f.nav) {
        ui::set_glide_target(-1, -1);
    }
}

// An up or down step: the arrow's notice, then the key's, then the move (a scroll list moves by
// its view), which is left as it was when a notice took the step.
void StepUp(CMenu* a, bool from_arrow, std::int32_t sel, std::int32_t& delta)
{
    std::int32_t r = from_arrow ? a->CallCallback(MENUCB_ARROW_UP, sel) : 0;
    if (!r && CMenu::Exists(a))
        r = a->CallCallback(MENUCB_UP, sel);
    if (r || !CMenu::Exists(a))
        return;
    const std::int32_t rh = a->row_height;
    delta = (a->flags & MENU_SCROLL_LIST) && rh > 0 ? a->scroll / rh - sel - 1 : -1;
}

void StepDown(CMenu* a, bool from_arrow, std::int32_t sel, std::int32_t& delta)
{
    std::int32_t r = from_arrow ? a->CallCallback(MENUCB_ARROW_DOWN, sel) : 0;
    if (!r && CMenu::Exists(a))
        r = a->CallCallback(MENUCB_DOWN, sel);
    if (r || !CMenu::Exists(a))
        return;
    const std::int32_t rh = a->row_height;
    if ((a->flags & MENU_SCROLL_LIST) && rh > 0)
        delta = a->scroll / rh + (a->height == MENU_UNSET ? 0 : a->height / rh) - sel;
    else
        delta = 1;
}

// The key acts: its notice to the menu, or a move of the cursor. False when the menu went away.
bool ActOnKey(CMenu* a, MenuFrame& f)
{
    const std::int32_t sel = a->selection;
    const std::int32_t rh = a->row_height;
    const std::int32_t page = rh > 0 ? (a->content_rect.bottom - a->content_rect.top) / rh : 0;
    switch (f.nav) {
    case VK_ESCAPE:
        if (!(a->flags & MENU_INERT))
            a->CallCallback(MENUCB_CANCEL, sel);
        break;
    case VK_RETURN:
    case kKeyC3: {
        const CMenuItem* row = a->GetItem(-1);
        if (row && !(row->flags & (MENUITEM_SKIP | MENUITEM_NO_DECIDE)) && !(a->flags & MENU_INERT))
            a->CallCallback(MENUCB_DECIDE, sel);
        break;
    }
    case VK_PRIOR:
        if (!a->CallCallback(MENUCB_PAGE_UP, sel))
            f.delta = -page;
        break;
    case VK_NEXT:
        if (!a->CallCallback(MENUCB_PAGE_DOWN, sel))
            f.delta = page;
        break;
    case VK_LEFT: a->CallCallback(MENUCB_LEFT, sel); break;
    case VK_RIGHT: a->CallCallback(MENUCB_RIGHT, sel); break;
    case VK_UP: StepUp(a, f.from_arrow, sel, f.delta); break;
    case VK_DOWN: StepDown(a, f.from_arrow, sel, f.delta); break;
    default: break;
    }
    return CMenu::Exists(a);
}

// The move; a cursor that cannot move scrolls instead, by rows of the height the key acted on.
// False when the menu went away.
bool MoveOrScroll(CMenu* a, std::int32_t delta, std::int32_t row_height)
{
    if (delta == 0)
        return true;
    const std::int32_t before = a->selection;
    a->MoveCursor(delta);
    if (!CMenu::Exists(a))
        return false;
    if (a->selection == before)
        a->scroll = clamp_scroll(*a, a->scroll + row_height * delta);
    return true;
}

// The hover balloon of the selected row: opened when its countdown ends, closed when balloons
// are off or the menu is inert or hidden.
void UpdateHoverBalloon(CMenu& a)
{
    auto& g = globals();
    const ui::host_t& h = ui::host();
    if (g.hover_balloon) {
        if (!h.balloon_enable || (a.flags & (MENU_INERT | MENU_HIDDEN))) {
            CBalloon* b = g.hover_balloon;
            g.hover_balloon = nullptr;
            DeleteBalloon(b);
        }
    } else if (h.balloon_enable && !a.items.empty() && g.balloon_countdown == 0 && a.selection >= 0 &&
               !(a.flags & (MENU_INERT | MENU_HIDDEN)) && a.content_rect.right > a.content_rect.left) {
        const CMenuItem* row = a.GetItem(-1);
        if (row && !row->balloon.empty()) {
            D3DFontDesc desc = DefaultBalloonFontDesc();
            g.hover_balloon = CreateTextBalloon((a.content_rect.left + a.content_rect.right) / 2,
                                                a.content_rect.top + a.row_height * a.selection - a.scroll,
                                                row->balloon.c_str(), &desc, 0);
        }
    }
}

} // namespace

std::uint32_t ListMenusGivenKeys() { return globals().keyed_count; }

void CMenu::UpdateAll(double dt)
{
    auto& g = globals();
    if (g.list.empty())
        return;
    g.hover_time += dt;
    g.balloon_countdown = std::max(0, g.balloon_countdown - std::int32_t(dt * 1000));
    for (CMenu* m : g.list)
        m->flags &= ~MENU_DRAWN;
    CMenu* a = g.active;
    if (!a)
        return;
    const input::InputState& s = input::GetInputState();

    // The active menu's input, in this order; a phase after which the menu may be gone says so.
    MenuFrame f;
    f.nav = ReadKeys(*a, s);
    if (ui::pad_present())
        ReadPad(*a, s, f.nav);
    if (!TakeKeys(*a, f.nav))
        return;
    f.shape = f.nav ? 0 : 1;
    ReadPointer(*a, s, f);
    if (!ReadButtons(a, s, f) || !StepWheel(a, s, f))
        return;
    DragThumb(*a, f);
    RepeatKey(s, dt, f.nav);
    FollowWithPointer(*a, f);
    const std::int32_t row_height = a->row_height;
    if (!ActOnKey(a, f) || !MoveOrScroll(a, f.delta, row_height))
        return;
    UpdateHoverBalloon(*a);

    // The frame notice.
    a->frame_time = dt;
    if (!a->CallCallback(MENUCB_FRAME, a->selection) && Exists(a))
        a->frame_time = 0;
}

std::int32_t CMenu::MoveCursor(std::int32_t delta)
{
    if (flags & (MENU_LOCKED | MENU_INERT))
        return 0;
    const std::int32_t n = std::int32_t(items.size());
    const std::int32_t start = selection;
    if (n == 0) {
        selection = 0;
    } else {
        std::int32_t sel = selection + delta;
        if (flags & MENU_WRAP) {
            while (sel < 0)
                sel += n;
            sel %= n;
        } else {
            sel = std::clamp(sel, 0, n - 1);
        }
        if (items[size_t(sel)]->flags & MENUITEM_SKIP) {
            // Walk past rows that cannot be selected; an end turns the walk round, and a walk that
            // comes back where the call started gives up there.
            int dir = delta < 0 ? -1 : 1;
            bool may_wrap = (flags & MENU_WRAP) && std::abs(delta) == 1;
            for (int steps = 0; steps < 2 * n + 2; ++steps) {
                std::int32_t next = sel + dir;
                if (next < 0 || next >= n) {
                    if (may_wrap) {
                        may_wrap = false;
                        next = next < 0 ? n - 1 : 0;
                    } else {
                        dir = -dir;
                        next = sel + dir;
                        if (next < 0 || next >= n)
                            break;
                    }
                }
                sel = next;
                if (sel == start || !(items[size_t(sel)]->flags & MENUITEM_SKIP))
                    break;
            }
            if (items[size_t(sel)]->flags & MENUITEM_SKIP)
                sel = start;
        }
        selection = sel;
    }
    ResetHover();
    const std::int32_t view = content_rect.bottom - content_rect.top;
    if (row_height * selection < scroll)
        scroll = row_height * selection;
    if ((selection + 1) * row_height > scroll + view)
        scroll = (selection + 1) * row_height - view;
    if (row_height > 0 && height != MENU_UNSET && n <= height / row_height && scroll / row_height >= 1)
        scroll = 0;
    if (selection != start) {
        CallCallback(MENUCB_SELECT, selection);
        if (!Exists(this))
            return 1;
    }
    if ((flags & (MENU_POINTER_JUMP | MENU_POINTER_JUMP_ONCE)) && globals().pressed_part == 0)
        flags |= MENU_POINTER_UPDATE;
    return 1;
}

void CMenu::OnMouseMove()
{
    auto& g = globals();
    if (g.list.empty())
        return;
    POINT pt;
    ui::pointer_position(pt);
    auto over_scroll = [&](const CMenu* m) {
        return in_rect(m->up_arrow_rect, pt) || in_rect(m->down_arrow_rect, pt) || in_rect(m->thumb_rect, pt);
    };
    CMenu* active = g.active;
    CMenu* target = nullptr;
    std::int32_t code = 0;
    if (active && in_rect(active->frame_rect, pt)) {
        target = active;
        code = MENUCB_POINTER_FRAME;
    } else if (active && over_scroll(active)) {
        target = active;
        code = MENUCB_POINTER_SCROLL;
    } else {
        const std::int32_t level = active ? active->level : 0;
        for (CMenu* m : g.list) {
            if (m->level < level || (m->flags & (MENU_LOCKED | MENU_INERT)))
                continue;
            if (in_rect(m->frame_rect, pt)) {
                target = m;
                code = MENUCB_POINTER_FRAME;
                break;
            }
            if (over_scroll(m)) {
                target = m;
                code = MENUCB_POINTER_SCROLL;
                break;
            }
        }
    }
    if (!target)
        return;
    target->CallCallback(code, std::intptr_t((std::uint32_t(pt.y) << 16) | (std::uint32_t(pt.x) & 0xFFFF)));
    active = g.active;
    if (!Exists(target) || !active || (target->flags & (MENU_LOCKED | MENU_INERT)) ||
        (target != active && (active->flags & MENU_MODAL)) || target->items.empty() ||
        !in_rect(target->content_rect, pt) || target->row_height <= 0)
        return;
    const std::int32_t before = target->selection;
    const std::int32_t row = (target->scroll + pt.y - target->content_rect.top) / target->row_height;
    const std::int32_t n = std::int32_t(target->items.size());
    if (row >= 0 && row < n) {
        if (target->items[size_t(row)]->flags & MENUITEM_SKIP)
            return;
        target->selection = row;
    }
    if (target != active) {
        active->CallCallback(MENUCB_SELECT, -1);
        if (!Exists(target))
            return;
        target->SetActive();
        if (!Exists(target))
            return;
        target->CallCallback(MENUCB_SELECT, target->selection);
        ResetHover();
    } else if (target->selection != before) {
        target->CallCallback(MENUCB_SELECT, target->selection);
        ResetHover();
    }
}

std::intptr_t CMenu::OnWindowMessage(unsigned message, std::uintptr_t, std::intptr_t)
{
    auto& g = globals();
    if (message == WM_DESTROY) {
        for (auto& f : g.default_frame)
            f.reset();
    } else if (message == WM_MOUSEMOVE && !g.list.empty()) {
        ui::set_cursor_type(1);
        // The system also sends a move when nothing moved: a window shown or hidden under the
        // pointer, or the pointer put on the cursor's row by the menus themselves (the message
        // can come a frame late, over the next menu). Only a real move picks the row under it.
        POINT pt{};
        if (ui::pointer_position(pt)) {
            if (g.pointer_known && pt.x == g.pointer.x && pt.y == g.pointer.y)
                return 0;
            g.pointer = pt;
            g.pointer_known = true;
        }
        OnMouseMove();
    }
    return 0;
}
