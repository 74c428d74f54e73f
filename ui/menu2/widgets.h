// The widget registry: the one process-wide list of live grid-menu widgets in z order. Widgets
// with one z key form a group; the group of the first entry is the front group and its first
// widget has the focus. Once a frame the registry turns the raw input into widget events for the
// front group (Advance), shows one delayed tooltip balloon on the widgets' behalf, advances the
// advancables, and draws every visible widget back to front, clipping the groups behind against
// the nearer ones with the stencil buffer when the depth buffer has one (Draw).
//
// Every operation that reads or changes the order holds GetWidgetsLock (re-entrant) for its
// whole duration, across the widget calls it makes; those calls may create, destroy or reorder
// widgets, which the walks absorb by restarting when the revision moves and skipping entries
// they already visited. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "ui/legacy/balloon.h"
#include "ui/menu2/widget.h"

struct _RTL_CRITICAL_SECTION;

namespace menu2 {

_RTL_CRITICAL_SECTION& GetWidgetsLock();

// Enters the registry lock for a scope.
class widgets_lock_t {
public:
    widgets_lock_t();
    ~widgets_lock_t();
    widgets_lock_t(const widgets_lock_t&) = delete;
    widgets_lock_t& operator=(const widgets_lock_t&) = delete;
};

// How a requested balloon looks: the font role (see GetRoleFontDesc), the tail (1 on the top
// edge, 2 on the bottom edge, anything else none) and whether "/" breaks lines too.
struct balloon_options_t {
    std::int32_t font_role = 7;
    std::int32_t tail = 0;
    bool slash_breaks = false;
};

struct SBalloonRequest {
    std::uint32_t id = 0;
    std::function<std::unique_ptr<CBalloon, CBalloonDeleter>(int x, int y)> factory;
    float x = 0, y = 0;
    double delay = 0;
};

// A widget's hold on the balloon it asked for: the request id and the cell it belongs to.
struct CBalloonRequest {
    std::uint32_t id = 0;
    std::int32_t column = -1, row = 0;

    // Drops the balloon this request produced, or its pending request, and forgets the id.
    void Withdraw();
    // Withdraw, then the cell becomes {-1, 0}.
    void Reset();
};

class CWidgets {
public:
    static CWidgets& GetInstance();

    CWidget* GetFront();
    bool IsFrontOfGroup(CWidget* widget);
    bool MoveToGroupFront(CWidget* widget);
    void MoveFirstEnabledToFront();
    void BringToFront(CWidget* widget);
    void RaiseGroup(CWidget* widget);
    void JoinGroup(CWidget* widget, CWidget* other);
    CWidget* FocusNext(CWidget* widget);
    CWidget* FocusPrev(CWidget* widget);
    // The id of the request, 0 when none was made (balloons off, no text).
    std::uint32_t RequestBalloon(const wchar_t* text, float x, float y, const balloon_options_t& options);
    // Drops the pending request and the shown balloon (does not take the lock).
    void ClearBalloon();
    void Advance(double seconds);
    void Draw();
    // Right after Draw: previous = current, current + 1 (skipping 0).
    void StepDrawGeneration();

    // The input half (see widgets_input.cpp).
    void ResetInput();
    void QueueWheel(Input_ID id);
    bool DispatchEvent(const InputEvent& event, std::uint32_t front_z, std::uint32_t& flags,
                       std::shared_ptr<CHasChangeMouseCursor>& candidate);
    void PointerOver(const std::shared_ptr<CHasChangeMouseCursor>& candidate);
    void PointerLeft();

    // Registration, used by CWidget's constructor and destructor.
    void Insert(CWidget* widget);
    void Remove(CWidget* widget);
    bool Holds(const CWidget* widget) const;
    // Restores the order when it is marked dirty (stable sort by z, highest first).
    void RestoreOrder();

    // Puts everything back as at construction (tests). Widgets still registered stay.
    void ResetForTests();

    struct entry_t {
        CWidget* widget;
        std::uint32_t stamp;
    };
    std::deque<entry_t> entries;
    std::uint32_t pass_counter = 0;
    std::uint32_t revision = 1;
    bool dirty = false;
    std::uint32_t z_counter = 1;
    CWidget* focused = nullptr;
    std::uint32_t minimum_z = 0;

    // Input.
    std::deque<InputEvent> events;
    bool reset_armed = true;
    std::int32_t wheel_accumulator = 0;
    std::int32_t input_states[kInputCount + 1] = {}; // 0 waiting, 1 released, 2 held
    double next_repeat[kInputCount + 1] = {};
    std::int32_t last_x = 0, last_y = 0;
    std::weak_ptr<CHasChangeMouseCursor> pointer_owner;
    bool pointer_over = false;
    bool reevaluate_pointer = false;
    std::int32_t new_widget_countdown = 0;
    // How many times a widget newer than every one before it came among the widgets that take the
    // keys (the front group's input-enabled widgets drawn last frame), counted by the input half:
    // a newly opened menu counts, a menu given the keys back does not. Outside drivers of the
    // game wait on it.
    std::uint32_t fresh_front_count = 0;
    std::int32_t newest_front_serial = 0;
    std::uint32_t front_serial_restarts = 0;  // ObjectSerialRestarts() when newest_front_serial was set

    // Drawing.
    std::int32_t stencil_state = 0; // 0 not probed, 1 usable, -1 none
    std::uint32_t stencil_mask = 0;
    std::uint32_t draw_generation = 2;
    std::uint32_t previous_draw_generation = 1;

    // The balloon.
    std::unique_ptr<SBalloonRequest> balloon_request;
    std::unique_ptr<CBalloon, CBalloonDeleter> shown_balloon;
    std::uint32_t shown_balloon_id = 0;
    std::uint32_t balloon_revision = 0;

private:
    CWidgets();
    void update_focus();
    void resort();
    void move_to_very_front(std::size_t index);
    void bump_revision() { revision = next_nonzero(revision); }
    void input_half(double seconds);
    void note_input_front();
    // input_half's phases, in the order it runs them (widgets_input.cpp).
    void place_new_pointer();
    void queue_pointer(std::uint32_t mask);
    bool step_long_cancel(std::uint32_t mask, const bool* held);
    void queue_releases(std::uint32_t mask, const bool* held, bool long_mode);
    void queue_presses(std::uint32_t mask, const bool* held, bool long_mode);
    void queue_wheel();
    void dispatch_events();
    void balloon_step(double seconds);
    void draw_shown_balloon();
    friend class CWidget;
};

// The four font descriptions of a font role of the widget toolkit.
const D3DFontDesc* GetRoleFontDesc(std::int32_t role);

// The stencil probe of the drawing (tests): answers the depth-stencil surface's format, 0 for
// none; null asks the device.
void SetStencilProbe(int (*probe)());

} // namespace menu2
