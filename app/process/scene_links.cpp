// Links and touch areas: script objects offered as choices (_setlink, _startlink) with their
// hover, chosen and cancel looks, the window-message input that points at and activates them, the
// pad-to-key step, and the touch areas and idle timers of standing pictures.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "app/cursor.h"
#include "app/shell_globals.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "foundation/log/debug_log.h"
#include "graphics/sprite/sprite_file.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/input_state.h"
#include "menus/system_menus.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/objects/script_objects.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "ui/legacy/menu.h"
#include "ui/menu2/widgets.h"

#include <windows.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>

namespace {

// One choice of the current set. The list position serves as the index for hovering and
// activation, while id survives the list being cleared or regrown. Links that share a group act as
// one choice: they light up together, and the group number is what the script receives in Code.
struct Link {
    uint32_t id = 0;
    std::wstring object;
    int32_t group = 0;
    // Animation name by state: 0 at rest, 1 hovered, 2 chosen, 3 the move into hover, 4 the move
    // out of it. States without an entry are simply absent, and play_state reports that to its
    // caller.
    std::map<int32_t, std::string> animations;
};

std::vector<Link> g_links;
// Counts up and is not reset with the list, so an end callback left over from an earlier set of
// links cannot match a new link by accident.
uint32_t g_next_link_id = 1;
// Set by StartLink and dropped by AddLink, so links being added take no input until the script
// starts the choice.
int32_t g_links_active = 0;
uint8_t g_cancel_allowed = 0;
// Holds back Escape and Space from the moment a cancellable choice starts until StepLinkPadKeys
// sees the cancel keys up. A key still held from the page before therefore does not cancel the new
// choice at once. The right mouse button does not look at it.
uint8_t g_cancel_latch = 0;
// Index into g_links, or -1 when no link is hovered.
int32_t g_hovered = -1;
std::wstring g_cancel_link;
// Wheel travel not yet turned into a key, kept between messages so that small turns add up to a
// full notch of 120.
int32_t g_wheel_keys = 0;
uint16_t g_pad_key = 0;
double g_pad_timer = 0;
uint8_t g_pad_first = 1;
int g_pad_sending = 0;

struct TouchArea {
    std::string function;
    int32_t x = 0, y = 0, w = 0, h = 0;
};
struct IdleTimer {
    std::string function;
    double interval = 0, remaining = 0;
};
// Areas and timers are tied to the object by name, not by pointer, because script calls may delete
// or replace the object between steps.
struct TouchEntry {
    std::wstring object;
    std::vector<TouchArea> areas;
    std::vector<IdleTimer> timers;
};
std::vector<TouchEntry> g_touch;

const Link* link_by_id(uint32_t id)
{
    for (const Link& l : g_links)
        if (l.id == id)
            return &l;
    return nullptr;
}

// The sprite look of a link state; false when the link has no animation for it.
bool play_state(CSprite* sprite, const Link& link, int32_t state, uint32_t flags)
{
    auto it = link.animations.find(state);
    if (it == link.animations.end() || it->second.empty())
        return false;
    sprite->SetAnimationRecord(sprite->GetAnimation(it->second), flags, 0);
    return true;
}

// Ends the move into hover by switching to the steady hovered look. The user value is a link id
// rather than a pointer, since g_links may have been reallocated or emptied meanwhile; an unknown
// id just detaches the callback.
int hover_in_ended(ISprite* sprite, double, void* user)
{
    if (const Link* link = link_by_id(uint32_t(reinterpret_cast<uintptr_t>(user))))
        play_state(static_cast<CSprite*>(sprite), *link, 1, 0x19);
    sprite->on_end = nullptr;
    return 1;
}

int hover_out_ended(ISprite* sprite, double, void* user)
{
    if (const Link* link = link_by_id(uint32_t(reinterpret_cast<uintptr_t>(user))))
        play_state(static_cast<CSprite*>(sprite), *link, 0, 0x19);
    sprite->on_end = nullptr;
    return 1;
}

// Gives back the one wait that ActivateLink took for this sprite, so the page goes on once the
// chosen animations of the whole group have ended.
int chosen_ended(ISprite* sprite, double, void*)
{
    PageWaits& waits = GetPageWaits();
    if (waits.wait_counter > 0)
        --waits.wait_counter;
    g_hovered = -1;
    sprite->on_end = nullptr;
    return 1;
}

void set_end(CSprite* sprite, ISprite::EndCallback callback, const Link& link)
{
    sprite->on_end = callback;
    sprite->end_user = reinterpret_cast<void*>(uintptr_t(link.id));
}

// Detaches the two hover callbacks before the links go. A chosen_ended callback is left in place
// on purpose: ActivateLink clears the links right after attaching it, and without that callback
// the wait it counts would not be released.
void clear_links()
{
    for (const Link& link : g_links)
        if (CSprite* sprite = FindSprite(link.object))
            if (sprite->on_end == hover_in_ended || sprite->on_end == hover_out_ended)
                sprite->on_end = nullptr;
    g_links.clear();
}

void end_link_input()
{
    g_cancel_link.clear();
    g_links_active = 0;
    g_cancel_allowed = 0;
    g_cancel_latch = 0;
    g_hovered = -1;
}

// An open backlog blocks choosing without ending the choice; g_links_active keeps its value for
// when the backlog closes.
bool link_gate() { return g_links_active != 0 && !IsBacklogOpen(); }

// Pointer in client coordinates of the window, or of the main window when none is given. If the
// main window is not the active one, or a call fails, the result stays at INT_MIN in both axes, a
// point that lies in no link's rectangle.
POINT pointer_in(HWND window)
{
    POINT p{LONG(INT_MIN), LONG(INT_MIN)};
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    if (main && tovel::input::ActiveWindow() == main) {
        POINT q{};
        if (tovel::input::PointerOnScreen(q) && ScreenToClient(window ? window : main, &q))
            p = q;
    }
    return p;
}

// A sprite of that name is preferred to a layer. When neither exists the result is false and the
// output values are left as they were, so callers set them beforehand.
bool object_position(const Link& link, POINT& at, bool& is_sprite)
{
    if (CSprite* sprite = FindSprite(link.object)) {
        at = {LONG(std::trunc(sprite->x)), LONG(std::trunc(sprite->y))};
        is_sprite = true;
        return true;
    }
    if (CLayer* layer = FindLayer(link.object)) {
        at = {LONG(std::trunc(layer->position[0])), LONG(std::trunc(layer->position[1]))};
        is_sprite = false;
        return true;
    }
    return false;
}

void move_pointer_to(HWND window, POINT at)
{
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    ClientToScreen(window ? window : main, &at);
    tovel::core::core_registry_move_pointer(at.x, at.y);
    cursor_glide() = CursorGlide{};
    tovel::host::SetCursorType(2);
}

void hover(HWND window)
{
    tovel::host::SetCursorType(1);
    if (!link_gate() || g_links.empty())
        return;
    const POINT p = pointer_in(window);
    long long best = LLONG_MAX;
    int32_t found = -1;
    for (size_t i = 0; i < g_links.size(); ++i) {
        const Link& link = g_links[i];
        if (CSprite* sprite = FindSprite(link.object)) {
            RECT r{0, 0, -1, -1};
            sprite->GetBounds(&r);
            if (PtInRect(&r, p)) {
                // Where sprites overlap, the one whose position is nearest to the pointer wins.
                // Squared distances in 64 bits are enough for the comparison and need no root.
                const long long dx = p.x - long(std::trunc(sprite->x)), dy = p.y - long(std::trunc(sprite->y));
                const long long d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    found = int32_t(i);
                }
            }
        } else if (CLayer* layer = FindLayer(link.object)) {
            const float cx = float(layer->pivot[0]), cy = float(layer->pivot[1]);
            RECT r;
            // The layer's rectangle is taken as twice its pivot, placed so that the pivot falls on
            // its position. With pivot 100, 40 and position 300, 200 it spans 200 to 400 across
            // and 160 to 240 down.
            SetRect(&r, 0, 0, 2 * int(cx), 2 * int(cy));
            OffsetRect(&r, int(layer->position[0] - cx), int(layer->position[1] - cy));
            if (PtInRect(&r, p))
                found = int32_t(i);
        }
    }
    const int32_t old = g_hovered;
    auto group_of = [](int32_t i) { return g_links[size_t(i)].group; };
    // Must run before g_hovered is changed, because UnhighlightLink takes the group to release
    // from it. Moving between two links of the same group neither releases nor lights them again,
    // so their animation does not restart.
    if (old != -1 && found != old && (found == -1 || group_of(old) != group_of(found)))
        UnhighlightLink();
    if (found != -1) {
        if (old == -1 || group_of(old) != group_of(found))
            HighlightLink(found);
        tovel::host::SetCursorType(2);
    }
    g_hovered = found;
    // Hint sprites ("_" + a link's object) hide while their link is hovered, else show and fade
    // out after a rest.
    for (const ScriptObjectPtr& object : ScriptObjects()) {
        if (object->name.empty() || object->name[0] != L'_' || !object->sprite)
            continue;
        CSprite* sprite = object->sprite.get();
        const std::wstring rest = object->name.substr(1);
        // The match ignores case, so a hint named "_Door" belongs to the link object "door".
        if (g_hovered != -1 && _wcsicmp(rest.c_str(), g_links[size_t(g_hovered)].object.c_str()) == 0) {
            sprite->colour &= 0x00FFFFFF;
        } else {
            sprite->colour |= 0xFF000000;
            // The queue is rebuilt at each mouse move that gets this far, which restarts the rest
            // of 2.0 before the fade of 1.0. The hint thus stays visible as long as the pointer
            // keeps moving.
            sprite->motion.clear();
            sprite->motion.emplace_back(kMotionNone, 0.0f, 2.0);
            sprite->motion.emplace_back(kMotionAlpha, 0, 1.0, MotionValue{.i = 0}, MotionValue{.i = 0});
        }
    }
}

// Arrow keys do not change the hover themselves; they move the pointer onto the picked link. The
// search starts from the hovered sprite's own position when there is one, so where exactly the
// pointer rests on it does not affect the choice.
void navigate(HWND window, WPARAM key)
{
    POINT o = pointer_in(window);
    if (g_hovered >= 0)
        if (CSprite* sprite = FindSprite(g_links[size_t(g_hovered)].object))
            o = {LONG(std::trunc(sprite->x)), LONG(std::trunc(sprite->y))};
    const int32_t winner = PickLinkInDirection(o.x, o.y, unsigned(key));
    if (winner < 0)
        return;
    POINT at{};
    bool is_sprite = false;
    object_position(g_links[size_t(winner)], at, is_sprite);
    move_pointer_to(window, at);
}

void play_system_sound(const wchar_t* name) { PlaySystemSound(name); }

} // namespace

int32_t PickLinkInDirection(int32_t ox, int32_t oy, unsigned key)
{
    int32_t winner = -1, nearest = -1;
    float best = 0, best_q = 0;
    for (size_t i = 0; i < g_links.size(); ++i) {
        POINT at{};
        bool is_sprite = false;
        if (!object_position(g_links[i], at, is_sprite))
            continue;
        const float dx = float(at.x - ox), dy = float(at.y - oy);
        const float q = dx * dx + dy * dy;
        // The nearest link is tracked before the direction test, so it is known even when nothing
        // lies on the side of the key.
        if (nearest == -1 || q < best_q) {
            nearest = int32_t(i);
            best_q = q;
        }
        if (int32_t(i) == g_hovered)
            continue;
        const bool in_plane = (key == VK_LEFT && dx < 0) || (key == VK_UP && dy < 0) || (key == VK_RIGHT && dx > 0) ||
                              (key == VK_DOWN && dy > 0);
        if (!in_plane)
            continue;
        // The half-plane test above guarantees that one difference is not zero, so the length can
        // be divided by.
        const float len = std::sqrt(q);
        const float t = key == VK_LEFT ? -dx / len : key == VK_UP ? -dy / len : key == VK_RIGHT ? dx / len : dy / len;
        // With t as the cosine of the angle to the key's direction, this is the squared sideways
        // offset plus one hundredth of the squared distance. For the right key, a link 100
        // straight ahead scores 0.01 * 10000 = 100, while one at 50, 50 scores 0.51 * 5000 = 2550
        // and loses though it is nearer. The small extra term orders links that lie on the same
        // straight line.
        const float score = (1.01f - t * t) * q;
        if (winner == -1 || score < best) {
            winner = int32_t(i);
            best = score;
        }
    }
    // With nothing hovered, any arrow key gets the player onto the nearest link. With a link
    // hovered and none on that side the result stays -1 and the pointer does not move.
    if (winner == -1 && g_hovered == -1)
        winner = nearest;
    return winner;
}

void AddLink(const std::wstring& object, int32_t group, const std::vector<std::string>& animations)
{
    ReplayState& replay = GetReplayState();
    // A replay that is seeking stops here, at the first link offered, and the choice goes on to be
    // built as usual.
    if (replay.replaying && replay.seeking)
        replay.stop = true;
    CSprite* sprite = FindSprite(object);
    if (!sprite)
        return;
    Link link;
    link.id = g_next_link_id++;
    link.object = object;
    link.group = group;
    for (size_t i = 0; i < animations.size() && i < 5; ++i) {
        // The first empty name ends the list, so "a", "", "c" gives state 0 alone. Names after the
        // fifth are ignored.
        if (animations[i].empty())
            break;
        link.animations[int32_t(i)] = animations[i];
    }
    g_links_active = 0;
    g_cancel_allowed = 0;
    g_cancel_latch = 0;
    auto it = link.animations.find(0);
    sprite->SetAnimationRecord(it == link.animations.end() ? nullptr : sprite->GetAnimation(it->second), 0x19, 0);
    g_links.push_back(std::move(link));
}

void ClearLinks() { clear_links(); }

void HighlightLink(int32_t index)
{
    if (index < 0 || size_t(index) >= g_links.size())
        return;
    // The whole group changes its look, not just the link at the index. A sprite with a state 3
    // animation plays that first and reaches state 1 through hover_in_ended; one without it goes
    // to state 1 directly.
    const int32_t group = g_links[size_t(index)].group;
    for (const Link& link : g_links) {
        if (link.group != group)
            continue;
        if (CSprite* sprite = FindSprite(link.object)) {
            if (play_state(sprite, link, 3, 9))
                set_end(sprite, hover_in_ended, link);
            else
                play_state(sprite, link, 1, 0x19);
        } else if (CLayer* layer = FindLayer(link.object)) {
            layer->shake_x = layer->shake_y = 3.0f;
        }
    }
}

// Mirror of HighlightLink for the group of g_hovered: state 4 first where the link has it, then
// state 0. It leaves g_hovered itself unchanged, which is up to the caller.
void UnhighlightLink()
{
    if (g_hovered < 0 || size_t(g_hovered) >= g_links.size())
        return;
    const int32_t group = g_links[size_t(g_hovered)].group;
    for (const Link& link : g_links) {
        if (link.group != group)
            continue;
        if (CSprite* sprite = FindSprite(link.object)) {
            if (play_state(sprite, link, 4, 9))
                set_end(sprite, hover_out_ended, link);
            else
                play_state(sprite, link, 0, 0x19);
        } else if (CLayer* layer = FindLayer(link.object)) {
            layer->shake_x = layer->shake_y = 0.5f;
        }
    }
}

// Takes the index of the chosen link, or a negative one for cancel. Cancel either stands for the
// link named in StartLink, which is then chosen like any other, or, when that name is empty or not
// in the list, ends the choice with Code -1.
void ActivateLink(int32_t index)
{
    PageWaits& waits = GetPageWaits();
    bool from_cancel = false;
    if (index < 0) {
        if (!g_cancel_allowed)
            return;
        if (g_hovered != -1)
            UnhighlightLink();
        int32_t named = -1;
        for (size_t i = 0; i < g_links.size() && !g_cancel_link.empty(); ++i)
            if (g_links[i].object == g_cancel_link) {
                named = int32_t(i);
                break;
            }
        if (named < 0) {
            clear_links();
            end_link_input();
            play_system_sound(L"se002");
            Script::SetVar("Code", -1);
            // The entry pairs the link index with Code. StartLink reads both on replay: a negative
            // index marks a cancel, the second value becomes Code again. Choices restored by a
            // load replay are not recorded twice.
            if (!IsLoadReplay())
                ChoiceHistory().push_back({-1, Script::GetVar("Code")});
            return;
        }
        index = named;
        from_cancel = true;
    }
    if (size_t(index) >= g_links.size())
        return;
    const int32_t group = g_links[size_t(index)].group;
    for (size_t i = 0; i < g_links.size(); ++i) {
        const Link& link = g_links[i];
        if (CSprite* sprite = FindSprite(link.object)) {
            // Stops a hover animation still running on this sprite from setting the hovered or
            // rest look over the chosen one.
            sprite->on_end = nullptr;
            if (link.group == group && play_state(sprite, link, 2, 9)) {
                // Waits add up per sprite. StartLink took one; choosing a group of two sprites
                // with state 2 raises it from 1 to 3, the release below makes it 2, and the two
                // chosen_ended calls bring it to 0.
                ++waits.wait_counter;
                sprite->on_end = chosen_ended;
                sprite->end_user = nullptr;
            }
        } else if (CLayer* layer = FindLayer(link.object)) {
            layer->shake_x = layer->shake_y = 0.5f;
        }
        if (int32_t(i) == index)
            Script::SetVar("Code", link.group);
    }
    clear_links();
    end_link_input();
    // Releases the wait taken by StartLink. On a cancel this is left to the message handler, which
    // lowers the counter after ActivateLink(-1) returns; doing it in both places would release one
    // wait too many.
    if (!from_cancel && waits.wait_counter > 0)
        --waits.wait_counter;
    tovel::host::SetCursorType(0);
    play_system_sound(L"se001");
    if (!IsLoadReplay())
        ChoiceHistory().push_back({index, Script::GetVar("Code")});
}

// Opens the choice for the links added before it. It takes one page wait, which holds the script
// until ActivateLink or the cancel path in the message handler releases it. During a replay that
// is not seeking, the recorded answer is used instead and no wait is taken.
void StartLink(bool cancel_allowed, const std::wstring& initial, const std::wstring& cancel_link)
{
    RequestSaveSnapshot();
    ReplayState& replay = GetReplayState();
    if (replay.replaying && replay.seeking) {
        replay.stop = true;
    } else if (replay.replaying) {
        auto& history = ChoiceHistory();
        bool cancelled = false;
        if (replay.index < history.size()) {
            Script::SetVar("Code", history[replay.index].second);
            cancelled = history[replay.index].first < 0;
        } else if (SystemFlag(kDebugMsgFlag)) {
            debug_printf("Script Loading Error. startlink");
        }
        // Advances even when the history had no entry, so that the following choices keep their
        // place in the sequence.
        ++replay.index;
        if (!(cancel_allowed && cancelled))
            clear_links();
        end_link_input();
        return;
    }
    ClearMessageWindows(true);
    ShowEnterCursor(false);
    ++GetPageWaits().wait_counter;
    tovel::host::SetCursorType(1);
    // The pointer goes to the initial link only for a player who lets the game move it.
    if (shell::settings().CursorAutoMove && !initial.empty()) {
        POINT at{};
        bool have = false;
        if (ScriptObject* object = FindScriptObject(initial); object && object->sprite) {
            // A sprite with a move in its motion queue gives the point from the first such item
            // rather than from where it stands now. The sprite's current position is used if there
            // is no move.
            for (const MotionItem& item : object->sprite->motion)
                if (item.type == kMotionMoveTo || item.type == kMotionMoveBy) {
                    at = {LONG(std::trunc(item.start_a.f)), LONG(std::trunc(item.start_b.f))};
                    have = true;
                    break;
                }
        }
        if (!have)
            if (CSprite* sprite = FindSprite(initial)) {
                at = {LONG(std::trunc(sprite->x)), LONG(std::trunc(sprite->y))};
                have = true;
            }
        if (have && tovel::host::record.main_window)
            move_pointer_to(nullptr, at);
    }
    g_hovered = -1;
    g_links_active = 1;
    g_cancel_allowed = g_cancel_latch = cancel_allowed ? 1 : 0;
    g_cancel_link = cancel_link;
}

bool LinksActive() { return g_links_active != 0; }
size_t LinkCount() { return g_links.size(); }
int32_t HoveredLink() { return g_hovered; }

void ResetLinks()
{
    clear_links();
    end_link_input();
}

namespace {

// The window's own mouse move at the still pointer: the hover follows what moved under it.
void send_mouse_move()
{
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    POINT p{};
    if (main && tovel::input::PointerOnScreen(p) && ScreenToClient(main, &p))
        SendMessageW(main, WM_MOUSEMOVE, WPARAM(GetMouseKeyFlags()), MAKELPARAM(p.x, p.y));
}

} // namespace

// Re-tests the hover when the given sprite belongs to a link. One message is enough, since hover()
// goes through the whole list, so the search stops at the first match.
void RefreshLinkHover(CSprite* sprite)
{
    if (!sprite)
        return;
    for (const Link& link : g_links) {
        const ScriptObject* object = FindScriptObject(link.object);
        if (!object || object->sprite.get() != sprite)
            continue;
        send_mouse_move();
        return;
    }
}

// The release comes first because it reads the group from g_hovered.
void EndLinkHover()
{
    UnhighlightLink();
    g_hovered = -1;
}

void RefreshHoverAfterBacklog()
{
    if (g_links_active != 0 && g_hovered == -1 && tovel::host::current_cursor_type() != 0)
        send_mouse_move();
}

void ResetTouchAreas() { g_touch.clear(); }

// Returns 0 for messages and keys it deals with, including those ignored because input is disabled
// or no choice is open, and 1 for the rest.
int HandleScriptProcessMessage(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    HWND w = static_cast<HWND>(window);
    switch (message) {
    case WM_MOUSEMOVE:
        hover(w);
        return 0;
    case WM_LBUTTONDOWN:
        if (!SystemFlag(kDisableInput) && link_gate() && g_hovered >= 0 && size_t(g_hovered) < g_links.size())
            ActivateLink(g_hovered);
        return 0;
    case WM_RBUTTONDOWN:
        if (!SystemFlag(kDisableInput) && link_gate() && g_cancel_allowed) {
            ActivateLink(-1);
            // The counterpart of the release skipped in ActivateLink on cancel. The counter is
            // tested first so that it does not drop below zero.
            if (GetPageWaits().wait_counter > 0)
                --GetPageWaits().wait_counter;
        }
        return 0;
    case WM_KEYDOWN: {
        if (SystemFlag(kDisableInput))
            return 0;
        // Bit 30 of a key message tells that the key was already down. Confirm and cancel ignore
        // such repeats, so a held key cannot run through several choices; the arrow keys accept
        // them.
        const bool repeat = (lparam & (1 << 30)) != 0;
        switch (wparam) {
        case VK_RETURN:
            if (link_gate() && !repeat && g_hovered >= 0 && size_t(g_hovered) < g_links.size())
                ActivateLink(g_hovered);
            return 0;
        case VK_ESCAPE:
        case VK_SPACE:
            if (link_gate() && !repeat && g_cancel_allowed && !g_cancel_latch) {
                ActivateLink(-1);
                if (GetPageWaits().wait_counter > 0)
                    --GetPageWaits().wait_counter;
            }
            return 0;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (link_gate() && !g_links.empty())
                navigate(w, wparam);
            return 0;
        default:
            return 1;
        }
    }
    case WM_MOUSEWHEEL:
        // The high word is signed, hence the cast: turning towards the player gives negative
        // values.
        g_wheel_keys += int16_t(HIWORD(wparam));
        if (g_wheel_keys <= -120) {
            // The wheel is posted as an arrow key and so passes the same checks as the keyboard. A
            // total of -150 posts one Down and leaves -30 for the next turn.
            PostMessageW(w, WM_KEYDOWN, VK_DOWN, 0);
            g_wheel_keys = -((-g_wheel_keys) % 120);
        }
        if (g_wheel_keys >= 120) {
            PostMessageW(w, WM_KEYDOWN, VK_UP, 0);
            g_wheel_keys %= 120;
        }
        return 0;
    default:
        return 1;
    }
}

// With no window given, the pointer helpers fall back to the main window.
int HandleScriptProcessMessageForTests(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    return HandleScriptProcessMessage(nullptr, message, wparam, lparam);
}

int32_t& LinkWheelKeyAccumulator() { return g_wheel_keys; }

// Turns the pad into key messages for the window, once per step. Buttons count only in the step
// they go down, so they do not repeat, whereas a stick held over repeats after repeatDelay and
// then at repeatInterval.
void StepLinkPadKeys(double dt)
{
    const input::InputState& s = input::GetInputState();
    auto pad_pressed = [&](int b) { return (s.pad.rgbButtons[b] & 0x80) && !(s.padPrev.rgbButtons[b] & 0x80); };
    if (g_cancel_latch && !pad_pressed(1) && !(s.keys[VK_SPACE] & 0x80) && !(s.keys[VK_ESCAPE] & 0x80))
        g_cancel_latch = 0;
    if (g_pad_timer > 0) {
        g_pad_timer -= dt;
        // Clamped to exactly zero, because the repeat test below compares the timer with zero.
        if (g_pad_timer < 0)
            g_pad_timer = 0;
    }
    // The stick counts from nine tenths of its range, 900 for a range of 1000. The lower limit of
    // 1 keeps a centred stick from reading as Up when the range is 0.
    const int32_t t = std::max(1, s.rangeMax * 9 / 10);
    uint16_t k = 0;
    if (pad_pressed(0) || pad_pressed(3))
        k = VK_RETURN;
    else if (pad_pressed(1))
        k = VK_SPACE;
    else if (s.pad.dirY <= -t)
        k = VK_UP;
    else if (s.pad.dirY >= t)
        k = VK_DOWN;
    else if (s.pad.dirX <= -t)
        k = VK_LEFT;
    else if (s.pad.dirX >= t)
        k = VK_RIGHT;
    bool send = true;
    // A changed key, including a release, drops the running delay, so the new key goes out in this
    // very step as a first press.
    if (k != g_pad_key) {
        g_pad_timer = 0;
        g_pad_first = 1;
    } else if (g_pad_timer != 0) {
        send = false;
    }
    if (send) {
        HWND main = static_cast<HWND>(tovel::host::record.main_window);
        // The key goes through the window procedure at once; a key sent from inside that call does
        // not send again.
        if (k != 0 && main && g_pad_sending == 0) {
            ++g_pad_sending;
            SendMessageW(main, WM_KEYDOWN, k, g_pad_first ? 0x4001 : 1);
            --g_pad_sending;
        }
        g_pad_timer = g_pad_first ? s.repeatDelay : s.repeatInterval;
        // With a delay of zero there is nothing to wait for, and the next step is again treated as
        // a first press.
        if (g_pad_timer == 0) {
            g_pad_first = 1;
            g_pad_key = k;
            return;
        }
    }
    g_pad_first = 0;
    g_pad_key = k;
}

// --- Touch areas and idle timers -----------------------------------------------------------------

namespace {
// Finds or creates the entry; an empty name means the last object. The reference is good until
// g_touch next grows or shrinks, so callers use it at once and do not keep it.
TouchEntry& touch_entry(const std::wstring& name_arg)
{
    const std::wstring name = name_arg.empty() ? LastObjectName() : name_arg;
    for (TouchEntry& e : g_touch)
        if (e.object == name)
            return e;
    g_touch.push_back(TouchEntry{name, {}, {}});
    return g_touch.back();
}

void call_lua(const std::string& function)
{
    ScriptContext* context = GetScriptContext();
    if (context && context->state)
        CallScriptFunction(context->state, context->error_handler, function.c_str(), nullptr, 0, nullptr);
}
} // namespace

void AddTouchArea(const std::wstring& name, const std::string& function, double x, double y, double w, double h)
{
    TouchEntry& entry = touch_entry(name);
    // A position below 1 in size is a fraction of the picture: x 0.25 becomes 320, and at a
    // display scale of 1.5 it is stored as 480. Width and height are not read as fractions.
    if (std::fabs(x) < 1)
        x *= 1280;
    if (std::fabs(y) < 1)
        y *= 720;
    const double s = tovel::host::record.display_scale;
    // Converting an out-of-range double to an integer is undefined in C++, so large values are
    // clamped first and values that are not finite become 0.
    auto to_int = [](double v) {
        return std::isfinite(v) ? int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(v)))) : 0;
    };
    entry.areas.push_back({function, to_int(x * s), to_int(y * s), to_int(w * s), to_int(h * s)});
}

void AddIdleTimer(const std::wstring& name, const std::string& function, double interval)
{
    TouchEntry& entry = touch_entry(name);
    entry.timers.push_back({function, interval, interval});
}

namespace {
// Any grid-menu widget (a battle or camp menu over the scene) takes the pointer's clicks.
bool widgets_shown()
{
    // The lock is held until the entries have been looked at.
    menu2::widgets_lock_t lock;
    return !menu2::CWidgets::GetInstance().entries.empty();
}
} // namespace

void StepTouchAreas(double dt)
{
    // While a menu, widget or backlog window is up the step is left out entirely, so idle timers
    // stand still rather than start over.
    if (g_touch.empty() || CMenu::GetActive() || widgets_shown() || ToplevelMenuCount() != 0 ||
        BacklogWindowExists())
        return;
    const input::InputState& s = input::GetInputState();
    POINT p{LONG(INT_MIN), LONG(INT_MIN)};
    HWND main = static_cast<HWND>(tovel::host::record.main_window);
    if (main && tovel::input::PointerOnScreen(p))
        ScreenToClient(main, &p);
    const bool click = (s.mouseNow.buttons[0] & 0x80) && !(s.mousePrev.buttons[0] & 0x80);
    bool activity = s.mouseNow.dx != 0 && s.mouseNow.dy != 0;
    for (int vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_NUMPAD2, VK_NUMPAD4, VK_NUMPAD6, VK_NUMPAD8})
        activity = activity || s.keyRepeat[vk] < 0;
    for (int d = 0; d < 4; ++d)
        activity = activity || s.dirRepeat[d] < 0;
    const auto& a = tovel::host::record.game_area;
    RECT area{a.left, a.top, a.right, a.bottom};
    StepTouchAreasAt(dt, p.x, p.y, click, activity, PtInRect(&area, p) != FALSE);
}

void StepTouchAreasAt(double dt, int32_t x, int32_t y, bool click, bool activity, bool inside)
{
    const POINT p{x, y};
    // The functions called below may change the list: every entry is found again by name after
    // each call, and its names are copied before it.
    std::vector<std::wstring> names;
    for (const TouchEntry& e : g_touch)
        names.push_back(e.object);
    for (const std::wstring& name : names) {
        auto find = [&]() -> TouchEntry* {
            for (TouchEntry& e : g_touch)
                if (e.object == name)
                    return &e;
            return nullptr;
        };
        CLayer* layer = FindLayer(name);
        // The layer is gone, so its areas and timers go with it. This is where entries of deleted
        // objects are cleaned out.
        if (!layer) {
            for (size_t i = 0; i < g_touch.size(); ++i)
                if (g_touch[i].object == name) {
                    g_touch.erase(g_touch.begin() + std::ptrdiff_t(i));
                    break;
                }
            continue;
        }
        // A layer that is not at full alpha, such as one still fading, takes no clicks, and its
        // timers are held at their full interval.
        const bool opaque = (layer->colour >> 24) == 0xFF;
        TouchEntry* entry = find();
        if (!entry)
            continue;
        if (opaque && click && inside) {
            // The copy keeps the loop valid if a called function adds areas or removes the entry.
            // The layer is looked up anew for each area for the same reason.
            const std::vector<TouchArea> areas = entry->areas;
            for (const TouchArea& t : areas) {
                layer = FindLayer(name);
                if (!layer)
                    break;
                // The stored x and y mark the centre of the area relative to the layer's position,
                // and scale changes its size but not its offset. An area 100, 50, 40, 20 on an
                // unscaled layer at 200, 100 covers 280 to 320 by 140 to 160. Overlapping areas
                // that hold the point are each called.
                const int cx = int(t.x + layer->position[0]), cy = int(t.y + layer->position[1]);
                const int hw = int(t.w * layer->scale[0] * 0.5f), hh = int(t.h * layer->scale[1] * 0.5f);
                RECT r{cx - hw, cy - hh, cx + hw, cy + hh};
                if (PtInRect(&r, p))
                    call_lua(t.function);
            }
        }
        entry = find();
        if (!entry)
            continue;
        for (size_t i = 0; i < entry->timers.size(); ++i) {
            IdleTimer& timer = entry->timers[i];
            if (!opaque) {
                timer.remaining = timer.interval;
                continue;
            }
            if (!activity && !click)
                timer.remaining = std::max(0.0, timer.remaining - dt);
            else
                timer.remaining = timer.interval;
            // An interval of 2 with steps of 0.5 fires on the fourth idle step in a row. An
            // interval of 0 fires at each step, even with activity.
            if (timer.remaining == 0) {
                // Restarted before the call, since the function may change the timers and leave
                // this reference dangling. The name is copied for the same reason, and the entry
                // is looked up again afterwards.
                timer.remaining = timer.interval;
                const std::string function = timer.function;
                call_lua(function);
                entry = find();
                if (!entry)
                    break;
            }
        }
    }
}
