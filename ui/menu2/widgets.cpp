// The widget registry: order, groups, focus and the tooltip balloon.
#include "ui/menu2/widgets.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/platform/locks.h"
#include "graphics/texture.h"
#include "locale/fonts/font_desc.h"
#include "locale/language/localize_info.h"
#include "ui/ui_host.h"

namespace menu2 {

_RTL_CRITICAL_SECTION& GetWidgetsLock()
{
    static critical_section_t& section = make_lasting_critical_section();
    return section;
}

widgets_lock_t::widgets_lock_t() { lock_enter(GetWidgetsLock()); }
widgets_lock_t::~widgets_lock_t() { lock_leave(GetWidgetsLock()); }

namespace {
std::uint32_t g_balloon_counter = 0;
} // namespace

CWidgets::CWidgets() { ResetInput(); }

CWidgets& CWidgets::GetInstance()
{
    static CWidgets registry;
    return registry;
}

void CWidgets::ResetForTests()
{
    widgets_lock_t lock;
    balloon_request.reset();
    shown_balloon.reset();
    shown_balloon_id = 0;
    balloon_revision = 0;
    events.clear();
    pointer_owner.reset();
    pointer_over = false;
    minimum_z = 0;
    stencil_state = 0;
    stencil_mask = 0;
    draw_generation = 2;
    previous_draw_generation = 1;
    new_widget_countdown = 0;
    fresh_front_count = 0;
    newest_front_serial = 0;
    // Living widgets keep their z keys, so z_counter restarts only with an empty list. Otherwise
    // BringToFront could hand out a key below one already in use.
    if (entries.empty()) {
        z_counter = 1;
        revision = 1;
        focused = nullptr;
    }
    reset_armed = true;
    ResetInput();
}

// Compares addresses without reading through the pointer, so it can be asked about a widget that
// has already been destroyed.
bool CWidgets::Holds(const CWidget* widget) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const entry_t& e) { return e.widget == widget; });
}

void CWidgets::Insert(CWidget* widget)
{
    widgets_lock_t lock;
    if (Holds(widget))
        return;
    entries.push_front({widget, 0});
    dirty = true;
    bump_revision();
}

void CWidgets::Remove(CWidget* widget)
{
    widgets_lock_t lock;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const entry_t& e) { return e.widget == widget; });
    if (it == entries.end())
        return;
    entries.erase(it);
    // Focus is cleared before resort() runs, so update_focus does not send a focus loss to a
    // widget that is in its destructor.
    if (focused == widget)
        focused = nullptr;
    bump_revision();
    resort();
}

void CWidgets::RestoreOrder()
{
    widgets_lock_t lock;
    if (!dirty)
        return;
    // The old order is kept for comparison, so the revision moves only if the sort changed
    // something. A sort that changes nothing leaves a waiting balloon alone.
    std::deque<entry_t> before = entries;
    // Highest z comes first, and the stable sort keeps the list order among equal keys. That is
    // why moving an entry to the head of the list is enough to put it at the head of its own
    // group.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_t& a, const entry_t& b) { return a.widget->z_ > b.widget->z_; });
    bool moved = false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].widget != before[i].widget)
            moved = true;
    if (moved)
        bump_revision();
    // The mark is cleared before the notifications go out. A callback that calls RestoreOrder then
    // returns at once, while one that changes the registry sets the mark again for the next call.
    dirty = false;
    update_focus();
}

// A removal does not disturb a sorted list, so without the dirty mark only the groups and the
// focus need refreshing.
void CWidgets::resort()
{
    if (dirty)
        RestoreOrder();
    else
        update_focus();
}

// Works in two stages: first it tells widgets that entered or left the front group, meaning those
// sharing the front entry's z, then it moves the focus to the front entry.
void CWidgets::update_focus()
{
    if (entries.empty()) {
        focused = nullptr;
        return;
    }
    const std::uint32_t front_z = entries.front().widget->z_;
    // A notification may change the registry: walk by stamps and start again when it moves.
    pass_counter = next_nonzero(pass_counter);
    const std::uint32_t pass = pass_counter;
    for (bool restart = true; restart;) {
        restart = false;
        const std::uint32_t rev = revision;
        for (size_t i = 0; i < entries.size(); ++i) {
            entry_t& e = entries[i];
            if (e.stamp == pass)
                continue;
            e.stamp = pass;
            CWidget* w = e.widget;
            const bool in_front = w->z_ == front_z;
            if (in_front != w->in_front_group_) {
                // The flag is stored before the callback, so the callback sees the new state.
                // Neither the entry reference nor the widget is used afterwards, since the
                // callback may have removed them.
                w->in_front_group_ = in_front;
                w->OnFrontGroupChanged(in_front);
                if (revision != rev) {
                    restart = true;
                    break;
                }
            }
        }
    }
    // The group callbacks may have emptied the list, so it is tested again before the front is
    // read.
    if (entries.empty()) {
        focused = nullptr;
        return;
    }
    CWidget* first = entries.front().widget;
    if (focused != first) {
        CWidget* old = focused;
        // Focus is switched before either callback, so a nested update compares against the new
        // widget. Each Holds check covers a widget that was destroyed meanwhile, the second one
        // also by the first callback.
        focused = first;
        if (old && Holds(old))
            old->OnFocusChanged(false);
        if (Holds(first))
            first->OnFocusChanged(true);
    }
}

CWidget* CWidgets::GetFront()
{
    widgets_lock_t lock;
    RestoreOrder();
    return entries.empty() ? nullptr : entries.front().widget;
}

// Once sorted, a group starts wherever z differs from the entry before. With keys 5, 5, 3 the
// entries at 0 and 2 are group fronts. An unregistered widget gives false.
bool CWidgets::IsFrontOfGroup(CWidget* widget)
{
    widgets_lock_t lock;
    RestoreOrder();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].widget == widget)
            return i == 0 || entries[i - 1].widget->z_ != widget->z_;
    return false;
}

// Leaves z alone, so the next sort takes the widget back to the head of its own group, not above
// higher ones. Moving D in A5 B5 C3 D3 gives D3 A5 B5 C3, which sorts to A5 B5 D3 C3.
void CWidgets::move_to_very_front(std::size_t index)
{
    entry_t e = entries[index];
    entries.erase(entries.begin() + std::ptrdiff_t(index));
    entries.push_front(e);
    dirty = true;
    bump_revision();
}

bool CWidgets::MoveToGroupFront(CWidget* widget)
{
    widgets_lock_t lock;
    ClearBalloon();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const entry_t& e) { return e.widget == widget; });
    // True is also returned for an unregistered widget and for one already at the head, even if it
    // is disabled. False means only that a move was refused because input is off. The balloon is
    // gone in each case.
    if (it == entries.end() || it == entries.begin())
        return true;
    if (!widget->IsInputEnabled())
        return false;
    move_to_very_front(size_t(it - entries.begin()));
    return true;
}

// Searches the list as it stands, without sorting first. The balloon is dropped only if an entry
// moves.
void CWidgets::MoveFirstEnabledToFront()
{
    widgets_lock_t lock;
    auto it = std::find_if(entries.begin(), entries.end(), [](const entry_t& e) { return e.widget->IsInputEnabled(); });
    if (it == entries.end() || it == entries.begin())
        return;
    move_to_very_front(size_t(it - entries.begin()));
    ClearBalloon();
}

// The widget leaves its group and gets a raised key of its own. With z_counter at 5 it takes 6,
// while its former companions keep their old key.
void CWidgets::BringToFront(CWidget* widget)
{
    widgets_lock_t lock;
    z_counter += 1;
    widget->z_ = z_counter;
    ClearBalloon();
    dirty = true;
    bump_revision();
}

void CWidgets::RaiseGroup(CWidget* widget)
{
    widgets_lock_t lock;
    z_counter += 1;
    // The old key is copied first because the loop overwrites the widget's own z. In A5 B5 C3 D3
    // with z_counter 5, raising an enabled D gives C and D key 6, and the sorted order is D, C, A,
    // B.
    const std::uint32_t old_z = widget->z_;
    for (entry_t& e : entries)
        if (e.widget->z_ == old_z)
            e.widget->z_ = z_counter;
    widget->z_ = z_counter;
    if (widget->IsInputEnabled()) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const entry_t& e) { return e.widget == widget; });
        if (it != entries.end() && it != entries.begin()) {
            entry_t e = *it;
            entries.erase(it);
            entries.push_front(e);
        }
    }
    ClearBalloon();
    dirty = true;
    bump_revision();
}

// The widget's place within the joined group follows from its current list position, since the
// sort is stable. Joining a group it is already in changes nothing and keeps the balloon.
void CWidgets::JoinGroup(CWidget* widget, CWidget* other)
{
    widgets_lock_t lock;
    if (widget->z_ == other->z_)
        return;
    widget->z_ = other->z_;
    ClearBalloon();
    dirty = true;
    bump_revision();
}

namespace {

// Steps by serial, because list order changes with each focus move while serials stay fixed. Among
// serials 2, 5 and 9, forward from 5 gives 9, and forward from 9 finds nothing beyond and wraps to
// 2. A null widget means starting from the front.
CWidget* choose_focus(CWidgets& r, CWidget* widget, bool forward)
{
    if (r.entries.empty())
        return nullptr;
    r.RestoreOrder();
    if (!widget)
        widget = r.entries.front().widget;
    CWidget* best = nullptr;
    CWidget* wrap = nullptr;
    for (const auto& e : r.entries) {
        CWidget* c = e.widget;
        if (c == widget || !c->IsInputEnabled() || c->z_ != widget->z_ || !c->IsFocusCycled())
            continue;
        const bool beyond = forward ? c->serial() > widget->serial() : c->serial() < widget->serial();
        if (beyond && (!best || (forward ? c->serial() < best->serial() : c->serial() > best->serial())))
            best = c;
        if (!wrap || (forward ? c->serial() < wrap->serial() : c->serial() > wrap->serial()))
            wrap = c;
    }
    // With no other candidate in the group the widget itself is chosen, and it still goes through
    // MoveToGroupFront, which clears the balloon.
    CWidget* choice = best ? best : wrap ? wrap : widget;
    r.MoveToGroupFront(choice);
    return choice;
}

} // namespace

CWidget* CWidgets::FocusNext(CWidget* widget)
{
    widgets_lock_t lock;
    return choose_focus(*this, widget, true);
}

CWidget* CWidgets::FocusPrev(CWidget* widget)
{
    widgets_lock_t lock;
    return choose_focus(*this, widget, false);
}

const D3DFontDesc* GetRoleFontDesc(std::int32_t role)
{
    switch (role) {
    case 0: return GetArialFontDesc();
    case 2: return GetDefaultMessageFontDesc();
    case 3: {
        // Built once, on the first request for this role; later changes to the localization data
        // do not alter the set.
        static const D3DFontDescSet set = BuildFontDescSetFromList(
            localize_info_instance().charset, DEFAULT_PITCH | FF_DONTCARE, 0,
            localize_info_instance().font_list(INTERNATIONAL::FontRole::proportional));
        return set.variants;
    }
    case 4: return GetFixedFontDesc();
    case 5:
    case 9: return GetDefaultMenuFontDesc();
    case 6: return GetMessageFontDesc();
    case 7: return GetMenuFontDesc();
    case 8: return GetInterfaceFontDesc();
    default: return BuildLanguageFontDesc();
    }
}

// Any earlier balloon is cleared even when the new request is refused. A refusal returns 0, which
// no accepted request gets as its id.
std::uint32_t CWidgets::RequestBalloon(const wchar_t* text, float x, float y, const balloon_options_t& options)
{
    widgets_lock_t lock;
    ClearBalloon();
    if (!ui::host().balloon_enable || !text || !*text)
        return 0;
    // The factory runs only after the delay, when the caller's buffer may be gone, so it captures
    // its own copies of the text and options.
    std::wstring copy(text);
    balloon_options_t opts = options;
    auto factory = [copy, opts](int px, int py) -> std::unique_ptr<CBalloon, CBalloonDeleter> {
        // Textures made for the balloon keep their full size.
        const unsigned divisor = D3D_TextureDivisor;
        D3D_SetTextureDivisor(1);
        D3DFontDesc desc{};
        if (const D3DFontDesc* set = GetRoleFontDesc(opts.font_role))
            desc = set[0];
        desc.logfont.lfHeight = ui::host().menu_font_size;
        CBalloon* b = CreateTextBalloon(px, py, copy.c_str(), &desc, opts.slash_breaks ? 0 : BALLOON_LINE_BREAKS_ONLY);
        if (b && opts.tail == 1)
            b->flags |= BALLOON_TAIL_UP;
        else if (b && opts.tail == 2)
            b->flags |= BALLOON_TAIL_DOWN;
        D3D_SetTextureDivisor(std::max(divisor, 1u));
        return std::unique_ptr<CBalloon, CBalloonDeleter>(b);
    };
    g_balloon_counter = next_nonzero(g_balloon_counter);
    auto request = std::make_unique<SBalloonRequest>();
    request->id = g_balloon_counter;
    request->factory = std::move(factory);
    request->x = x;
    request->y = y;
    // Milliseconds become seconds, so 500 gives 0.5. A negative setting counts as no delay.
    request->delay = ui::host().balloon_time < 0 ? 0.0 : ui::host().balloon_time / 1000.0;
    balloon_request = std::move(request);
    // Sorting now keeps a pending reorder from moving the revision later and dropping this request
    // by itself.
    RestoreOrder();
    balloon_revision = revision;
    return g_balloon_counter;
}

void CWidgets::ClearBalloon()
{
    balloon_request.reset();
    shown_balloon.reset();
    shown_balloon_id = 0;
}

// Acts only on the balloon or request with this id, so one that has since replaced it stays. The
// id is then zeroed, which makes a second call harmless.
void CBalloonRequest::Withdraw()
{
    if (id) {
        CWidgets& r = CWidgets::GetInstance();
        widgets_lock_t lock;
        if (r.shown_balloon_id == id)
            r.ClearBalloon();
        else if (r.balloon_request && r.balloon_request->id == id)
            r.balloon_request.reset();
    }
    id = 0;
}

void CBalloonRequest::Reset()
{
    Withdraw();
    column = -1;
    row = 0;
}

void CWidgets::balloon_step(double seconds)
{
    const ui::host_t& h = ui::host();
    // Any change of the registry since the request drops it before its delay can run out: the
    // balloon belonged to a picture that is no longer there.
    auto drop_when_changed = [&] {
        if (!shown_balloon && !balloon_request)
            return;
        // A pending reorder is carried out first so that it counts as a change.
        RestoreOrder();
        if (revision != balloon_revision || !h.balloon_enable) {
            balloon_revision = revision;
            ClearBalloon();
        }
    };
    drop_when_changed();
    if (balloon_request) {
        balloon_request->delay -= seconds;
        if (balloon_request->delay <= 0) {
            if (h.balloon_enable) {
                // Adding 0.5 before the cast rounds non-negative positions to the nearest pixel:
                // 10.6 becomes 11.
                auto made = balloon_request->factory(int(balloon_request->x + 0.5f), int(balloon_request->y + 0.5f));
                shown_balloon = std::move(made);
                if (shown_balloon)
                    shown_balloon->flags |= BALLOON_HIDDEN;
            } else {
                shown_balloon.reset();
            }
            // The id must be read before the request is released on the next line. It stays 0 if
            // the factory made nothing.
            shown_balloon_id = shown_balloon ? balloon_request->id : 0;
            balloon_request.reset();
            RestoreOrder();
            // The revision is taken again so that the check below does not drop the balloon just
            // made.
            balloon_revision = revision;
        }
    }
    drop_when_changed();
    // Advancables run last, so registry changes they make are met by the balloon check of the next
    // step.
    if (!CAdvancables::GetInstance().empty())
        CAdvancables::GetInstance().AdvanceAll(seconds);
}

void CWidgets::Advance(double seconds)
{
    // Input goes first, so a registry change it causes drops an outdated balloon within the same
    // call.
    input_half(seconds);
    balloon_step(seconds);
}

void CWidgets::StepDrawGeneration()
{
    previous_draw_generation = draw_generation;
    draw_generation = next_nonzero(draw_generation);
}

} // namespace menu2
