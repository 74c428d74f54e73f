// The grid-menu widget base: every widget of the menu2 library derives from CWidget, is owned
// through shared references and registers itself with the one widget registry (CWidgets) from
// the end of its construction to its destructor. The base keeps a serial, visibility and input
// switches, a position, the z key that orders it among the widgets, and the stamp the registry
// uses so that one walk never visits a widget twice.
//
// Beside the widgets, CAdvancables holds the objects that want the elapsed time every frame.
// Both live under the registry lock (menu2::GetWidgetsLock, re-entrant): widget and advancable
// calls made from a walk may create or destroy widgets and advancables; the walks restart when
// the registry's revision moves. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>

struct _RTL_CRITICAL_SECTION;

namespace menu2 {

// Inputs the registry turns the devices into (the grid menu carries them out).
enum Input_ID : std::int32_t {
    INPUT_NONE = 0,
    INPUT_UP = 1, INPUT_DOWN = 2, INPUT_LEFT = 3, INPUT_RIGHT = 4,
    INPUT_UP_KEEP = 5, INPUT_DOWN_KEEP = 6, INPUT_LEFT_KEEP = 7, INPUT_RIGHT_KEEP = 8,
    INPUT_PAGE_UP = 9, INPUT_PAGE_DOWN = 10, INPUT_PAGE_LEFT = 11, INPUT_PAGE_RIGHT = 12,
    INPUT_FIRST_ROW = 13, INPUT_LAST_ROW = 14, INPUT_FIRST_COLUMN = 15, INPUT_LAST_COLUMN = 16,
    INPUT_PREV_MENU = 17, INPUT_NEXT_MENU = 18,
    INPUT_DECIDE = 19, INPUT_CANCEL = 20,
    INPUT_MOUSE_LEFT = 21, INPUT_MOUSE_RIGHT = 22,
    INPUT_WHEEL_UP = 23, INPUT_WHEEL_DOWN = 24,
    INPUT_POINTER = 25,
};
constexpr int kInputCount = 25;

// Event flags above the modifier bits (Shift 0x1, Ctrl 0x2, Alt 0x4, mouse buttons 0x8, 0x10, 0x20).
constexpr std::uint32_t EVENT_DOWN = 0x10000;
constexpr std::uint32_t EVENT_REPEAT = 0x20000;
constexpr std::uint32_t EVENT_RESENT = 0x40000;

struct InputEvent {
    Input_ID id = INPUT_NONE;
    std::uint32_t flags = 0;
    std::int32_t x = 0, y = 0; // pointer, main-window client pixels
};

// Result flags of CWidget::OnInput.
constexpr std::uint32_t INPUT_CONSUMED = 0x1;
constexpr std::uint32_t INPUT_TAKEN = 0x2;
constexpr std::uint32_t INPUT_SEEN = 0x4;          // set by the registry
constexpr std::uint32_t INPUT_POINTER_OVER = 0x8;

// The part of a widget that chooses the mouse cursor's shape while the pointer rests on it.
class CHasChangeMouseCursor {
public:
    virtual ~CHasChangeMouseCursor() = default;
    // (pointer over) -> handled; empty counts as absent.
    std::function<bool(bool)> cursor_hook;
};

class CBaseWidget {
public:
    virtual ~CBaseWidget() = default;
    virtual bool IsVisible() const = 0;
    virtual bool IsInputEnabled() const = 0;
    virtual bool IsFront() const = 0;
    virtual bool IsRegistered() const = 0;
    virtual bool IsInFrontGroup() const = 0;
    virtual std::uint32_t GetZ() const = 0;
    virtual bool HasLongCancel() const { return false; }
};

class CWidget : public CBaseWidget, public std::enable_shared_from_this<CWidget> {
public:
    // The record a held cancel is timed with; shared by the widgets that want a long cancel.
    struct CLongCancel {
        std::int32_t state = 0; // 0 fresh, 1 timing a hold, -1 idle
        double deadline = std::numeric_limits<double>::infinity();
    };

    CWidget(float x, float y);
    ~CWidget() override;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    bool IsVisible() const override { return visible_; }
    bool IsInputEnabled() const override { return input_enabled_; }
    bool IsFront() const override;
    bool IsRegistered() const override;
    bool IsInFrontGroup() const override { return in_front_group_; }
    std::uint32_t GetZ() const override { return z_; }

    // Places the mouse pointer on the widget's cursor; true when it did.
    virtual bool WarpMouseToCursor(bool force, bool follow) { return false; }
    virtual void Draw(bool frame_pass) = 0;
    virtual std::uint32_t OnInput(const InputEvent& event, std::uint32_t incoming) = 0;
    virtual void OnFrontGroupChanged(bool in_front) {}
    virtual void OnFocusChanged(bool focused) {}
    // Whether the focus moves of the previous / next menu inputs cycle through this widget.
    virtual bool IsFocusCycled() const { return false; }
    // The cursor-shape part, if the widget has one.
    virtual CHasChangeMouseCursor* MouseCursorPart() { return nullptr; }

    void SetVisible(bool visible) { visible_ = visible; }
    void SetInputEnabled(bool enabled);
    bool BringForward();
    static std::shared_ptr<CLongCancel> GetLongCancel();

    std::int32_t serial() const { return serial_; }
    float x() const { return x_; }
    float y() const { return y_; }

    // Fields the registry reads and writes.
    std::uint32_t state_flags = 0xFFFFFFFFu;
    std::int32_t pointer_flag = 1;
    std::uint32_t z_ = 0;
    bool in_front_group_ = false;
    std::uint32_t pass_stamp = 0;

protected:
    std::int32_t serial_;
    bool visible_ = true;
    bool input_enabled_ = true;
    float x_, y_;
};

// The shared serial counter of widgets and appearances: serials start at 1 again once nothing
// that took one is alive.
std::int32_t TakeObjectSerial();
void ReleaseObjectSerial();
// How many times the serials have started again from 1 (each time the last holder let go).
std::uint32_t ObjectSerialRestarts();

class CAdvancable {
public:
    virtual void Advance(double seconds) = 0;
    virtual ~CAdvancable();
};

// The objects advanced once a frame, newest first.
class CAdvancables {
public:
    static CAdvancables& GetInstance();
    bool Register(CAdvancable* advancable);
    void Unregister(CAdvancable* advancable);
    void AdvanceAll(double seconds);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct entry_t {
        CAdvancable* advancable;
        std::uint32_t stamp;
    };
    std::deque<entry_t> entries_;
    bool dirty_ = false;
    std::uint32_t revision_ = 1;
    std::uint32_t pass_ = 0;
};

// The long cancel: enable takes the live record (or makes one) into holder; disable lets go.
void SetLongCancel(std::shared_ptr<CWidget::CLongCancel>& holder, bool enable);
// The hold in progress will not fire; plain cancel presses pass until the next release.
void DisarmLongCancel();
// The long-cancel lock.
_RTL_CRITICAL_SECTION& GetLongCancelLock();

// Counters that skip 0.
inline std::uint32_t next_nonzero(std::uint32_t v) { return ++v ? v : 1; }

} // namespace menu2
