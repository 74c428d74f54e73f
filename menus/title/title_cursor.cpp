// The title cursor's neighbour table and key moves.
#include "menus/title/title_cursor.h"

namespace tovel::title {

namespace {

constexpr int32_t kVkPrior = 33, kVkNext = 34, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
constexpr int32_t kVkReturn = 13, kVkEscape = 27, kVkApps = 93;

// Left and top belong to the rectangle, right and bottom do not, so of two rectangles sharing an
// edge only one holds a point on it, and a rectangle without width or height holds none.
bool contains(const IntRect& r, int32_t x, int32_t y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Whether (to_x, to_y) lies strictly in the direction from (from_x, from_y).
bool lies_towards(int direction, int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y)
{
    switch (direction) {
    case CCursor::kLeft: return to_x < from_x;
    case CCursor::kUp: return to_y < from_y;
    case CCursor::kRight: return to_x > from_x;
    // Stands for kDown. Equal coordinates lie in no direction, so an entry exactly level with the
    // start is not reached by up or down.
    default: return to_y > from_y;
    }
}

// Widened before multiplying, so large offsets do not overflow 32 bits.
int64_t squared(int32_t dx, int32_t dy) { return int64_t(dx) * dx + int64_t(dy) * dy; }

}  // namespace

// The first four keys stand in the order of Direction's values, because Move passes their slot
// straight on as the direction; slot 4 is the click and slot 5 the right click.
CCursor::CCursor() : keys_{kVkLeft, kVkUp, kVkRight, kVkDown, kVkReturn, kVkEscape} {}

void CCursor::Rebuild(const std::vector<Item>& items)
{
    entries_.clear();
    for (const Item& item : items) {
        // Skipped items shift the numbering: values 7, -1, 1001 give entries 0 and 1. Entry
        // indices therefore do not index the item list.
        if (item.value == -1)
            continue;
        Entry e;
        e.rect = item.rect;
        // Summed in 64 bits so that the edges cannot overflow; an odd sum loses its half, 10 and
        // 21 giving 15.
        e.centre_x = int32_t((int64_t(item.rect.left) + item.rect.right) / 2);
        e.centre_y = int32_t((int64_t(item.rect.top) + item.rect.bottom) / 2);
        e.key = item.value == 1001 ? kVkPrior : item.value == 1002 ? kVkNext : 0;
        entries_.push_back(e);
    }
    // A second walk, since a neighbour may come later in the list and every centre must be known
    // first.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        for (int direction = 0; direction < 4; ++direction) {
            bool horizontal = direction == kLeft || direction == kRight;
            int32_t best = -1;
            int64_t best_distance = 0;
            // First the entries in the same row (left, right) or column (up, down).
            for (size_t j = 0; j < entries_.size(); ++j) {
                const Entry& o = entries_[j];
                if (j == i || !lies_towards(direction, e.centre_x, e.centre_y, o.centre_x, o.centre_y))
                    continue;
                // Unlike contains, both ends count here: rows 0 to 40 and 40 to 80 touch and so
                // share.
                bool shares = horizontal ? (o.rect.top <= e.rect.bottom && e.rect.top <= o.rect.bottom)
                                         : (o.rect.left <= e.rect.right && e.rect.left <= o.rect.right);
                if (!shares)
                    continue;
                int64_t d = squared(o.centre_x - e.centre_x, o.centre_y - e.centre_y);
                // Strictly nearer, so at equal distance the earlier entry stays.
                if (best < 0 || d < best_distance) {
                    best = int32_t(j);
                    best_distance = d;
                }
            }
            // Then any entry in the direction, by single-precision distance.
            if (best < 0) {
                float best_float = 0.0f;
                for (size_t j = 0; j < entries_.size(); ++j) {
                    const Entry& o = entries_[j];
                    if (j == i || !lies_towards(direction, e.centre_x, e.centre_y, o.centre_x, o.centre_y))
                        continue;
                    float dx = float(o.centre_x - e.centre_x);
                    float dy = float(o.centre_y - e.centre_y);
                    float d = dx * dx + dy * dy;
                    if (best < 0 || d < best_float) {
                        best = int32_t(j);
                        best_float = d;
                    }
                }
            }
            // With nothing that way an entry is its own neighbour, so after Rebuild each slot
            // holds a valid index and the key just puts the pointer back on the same entry.
            e.neighbour[direction] = best < 0 ? int32_t(i) : best;
        }
    }
}

int32_t CCursor::EntryAt(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (contains(entries_[i].rect, x, y))
            return int32_t(i);
    return -1;
}

int32_t CCursor::Target(int direction, int32_t x, int32_t y) const
{
    if (entries_.empty())
        return -1;
    int32_t under = EntryAt(x, y);
    // On an entry the table decides; off every entry the search below measures from the pointer
    // itself.
    if (under >= 0)
        return entries_[size_t(under)].neighbour[direction];
    // The nearest entry of all is tracked beside the best one in the direction, as the fallback.
    // With centres at (100, 100) and (300, 100) and the pointer at (400, 100), right finds nothing
    // further right and goes to the second.
    int32_t best = -1, nearest = -1;
    int64_t best_distance = 0, nearest_distance = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        int64_t d = squared(e.centre_x - x, e.centre_y - y);
        if (nearest < 0 || d < nearest_distance) {
            nearest = int32_t(i);
            nearest_distance = d;
        }
        if (contains(e.rect, x, y) || !lies_towards(direction, x, y, e.centre_x, e.centre_y))
            continue;
        if (best < 0 || d < best_distance) {
            best = int32_t(i);
            best_distance = d;
        }
    }
    return best >= 0 ? best : nearest;
}

void CCursor::PointerOn(const Entry& entry, int32_t& x, int32_t& y)
{
    x = int32_t((int64_t(entry.rect.left) + entry.rect.right) / 2);
    // The bottom edge is outside the rectangle, so one less is its last row: 10 to 30 across with
    // bottom 50 gives (20, 49), which EntryAt counts as inside.
    y = entry.rect.bottom - 1;
}

CCursor::Action CCursor::Move(int32_t key, int32_t x, int32_t y) const
{
    Action action;
    if (key == kVkApps)
        key = kVkEscape;
    // Keys bound to an entry are looked up before the six general ones, and the first entry with
    // the key wins. The pointer's present place plays no part.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].key != 0 && entries_[i].key == key) {
            action.kind = Action::kMoveAndClick;
            action.entry = int32_t(i);
            PointerOn(entries_[i], action.x, action.y);
            return action;
        }
    }
    int slot = -1;
    for (int k = 0; k < 6; ++k)
        if (keys_[k] == key)
            slot = k;
    if (slot == 4) {
        action.kind = Action::kClick;
    } else if (slot == 5) {
        action.kind = Action::kRightClick;
    } else if (slot >= 0) {
        int32_t target = Target(slot, x, y);
        // Without entries the target is -1 and the action stays kNone.
        if (target >= 0) {
            action.kind = Action::kMoveTo;
            action.entry = target;
            PointerOn(entries_[size_t(target)], action.x, action.y);
        }
    }
    // Both clicks happen where the pointer already is, so they carry its position and leave entry
    // at -1.
    if (action.kind == Action::kClick || action.kind == Action::kRightClick) {
        action.x = x;
        action.y = y;
    }
    return action;
}

}  // namespace tovel::title
