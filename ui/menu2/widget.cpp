// Widget base, object serials, the advancables and the long-cancel record.
#include "ui/menu2/widget.h"

#include <windows.h>

#include <algorithm>

#include "foundation/platform/locks.h"
#include "ui/menu2/widgets.h"

namespace menu2 {

namespace {

// These counters are plain integers with no lock around them, so serials must be taken and
// released on one thread.
std::int32_t g_serial_counter = 0;
std::int32_t g_serial_live = 0;
std::uint32_t g_serial_restarts = 0;

// The slot is weak, so the record lives as long as some holder keeps it. Once the last holder lets
// go, lock() gives null and the next enable makes a fresh record.
std::weak_ptr<CWidget::CLongCancel>& long_cancel_slot()
{
    static std::weak_ptr<CWidget::CLongCancel> w;
    return w;
}

} // namespace

std::int32_t TakeObjectSerial()
{
    ++g_serial_live;
    return ++g_serial_counter;
}

void ReleaseObjectSerial()
{
    // With serials 1 and 2 alive, one release leaves the counter at 2 and the next serial is 3.
    // Releasing both starts again at 1. The comparison with zero also keeps a surplus release from
    // driving the live count negative.
    if (--g_serial_live <= 0) {
        g_serial_live = 0;
        g_serial_counter = 0;
        ++g_serial_restarts;
    }
}

std::uint32_t ObjectSerialRestarts() { return g_serial_restarts; }

CWidget::CWidget(float x, float y) : serial_(TakeObjectSerial()), x_(x), y_(y)
{
    CWidgets& r = CWidgets::GetInstance();
    {
        widgets_lock_t lock;
        // The front entry holds the highest z only after sorting. The new widget joins that front
        // group: if the front z is 5, it gets 5, z_counter becomes 5 and the next BringToFront
        // hands out 6.
        r.RestoreOrder();
        z_ = r.entries.empty() ? 1 : r.entries.front().widget->z_;
        r.z_counter = z_;
    }
    // Insert only marks the order dirty. Group and focus notifications, which are virtual calls,
    // wait for a later RestoreOrder instead of running inside this base constructor.
    r.Insert(this);
    r.new_widget_countdown = 2;
}

CWidget::~CWidget()
{
    CWidgets::GetInstance().Remove(this);
    ReleaseObjectSerial();
}

bool CWidget::IsFront() const
{
    CWidgets& r = CWidgets::GetInstance();
    widgets_lock_t lock;
    r.RestoreOrder();
    return !r.entries.empty() && r.entries.front().widget == this;
}

bool CWidget::IsRegistered() const
{
    widgets_lock_t lock;
    return CWidgets::GetInstance().Holds(this);
}

void CWidget::SetInputEnabled(bool enabled)
{
    const bool was = input_enabled_;
    input_enabled_ = enabled;
    // Only a change from disabled to enabled reorders the list; enabling twice does nothing more.
    if (enabled && !was)
        CWidgets::GetInstance().MoveFirstEnabledToFront();
}

bool CWidget::BringForward()
{
    if (!IsInputEnabled())
        return false;
    CWidgets::GetInstance().MoveToGroupFront(this);
    return true;
}

_RTL_CRITICAL_SECTION& GetLongCancelLock()
{
    static critical_section_t& section = make_lasting_critical_section();
    return section;
}

std::shared_ptr<CWidget::CLongCancel> CWidget::GetLongCancel()
{
    scoped_critical_section lock(GetLongCancelLock());
    return long_cancel_slot().lock();
}

void SetLongCancel(std::shared_ptr<CWidget::CLongCancel>& holder, bool enable)
{
    scoped_critical_section lock(GetLongCancelLock());
    if (!enable) {
        holder.reset();
        return;
    }
    if (holder)
        return;
    // Lookup and creation happen under one lock, so two callers cannot end up with two different
    // records.
    holder = long_cancel_slot().lock();
    if (!holder) {
        holder = std::make_shared<CWidget::CLongCancel>();
        long_cancel_slot() = holder;
    }
}

void DisarmLongCancel()
{
    scoped_critical_section lock(GetLongCancelLock());
    if (auto record = long_cancel_slot().lock()) {
        record->state = 1;
        record->deadline = std::numeric_limits<double>::infinity();
    }
}

CAdvancables& CAdvancables::GetInstance()
{
    static CAdvancables list;
    return list;
}

bool CAdvancables::Register(CAdvancable* advancable)
{
    widgets_lock_t lock;
    if (!advancable ||
        std::any_of(entries_.begin(), entries_.end(), [&](const entry_t& e) { return e.advancable == advancable; }))
        return false;
    // Stamp 0 never equals a running pass, so an object registered from inside Advance is still
    // advanced in that same pass.
    entries_.push_front({advancable, 0});
    dirty_ = true;
    revision_ = next_nonzero(revision_);
    return true;
}

void CAdvancables::Unregister(CAdvancable* advancable)
{
    widgets_lock_t lock;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const entry_t& e) { return e.advancable == advancable; });
    if (it != entries_.end()) {
        entries_.erase(it);
        revision_ = next_nonzero(revision_);
    }
}

CAdvancable::~CAdvancable() { CAdvancables::GetInstance().Unregister(this); }

void CAdvancables::AdvanceAll(double seconds)
{
    widgets_lock_t lock;
    pass_ = next_nonzero(pass_);
    for (bool restart = true; restart;) {
        restart = false;
        // The list keeps no order of its own: restoring it only clears the mark.
        dirty_ = false;
        const std::uint32_t rev = revision_;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].stamp == pass_)
                continue;
            // The stamp is set before the call, because Advance may erase or shift entries. If A
            // in the list A, B registers D, the walk restarts at D, skips A and goes on to B.
            entries_[i].stamp = pass_;
            entries_[i].advancable->Advance(seconds);
            if (revision_ != rev) {
                restart = true;
                break;
            }
        }
    }
}

} // namespace menu2
