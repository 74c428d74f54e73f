// The title's keyboard and pad cursor: an invisible cursor over the clickable items' rectangles
// that answers a key with where the mouse pointer goes and which click follows. The neighbour
// table is computed once when the items change; the process turns an answer into SetCursorPos
// and posted mouse messages, so this class holds no window and no system state.
#pragma once

#include "menus/title/title_items.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace tovel::title {

class CCursor {
public:
    enum Direction { kLeft = 0, kUp = 1, kRight = 2, kDown = 3 };
    static constexpr int kUnknown = INT_MAX;
    struct Entry {
        int32_t centre_x = 0, centre_y = 0;
        IntRect rect;
        int32_t key = 0;  // virtual key bound to the entry, 0: none
        int32_t neighbour[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
    };
    struct Item {
        IntRect rect;  // screen rectangle in whole pixels
        int32_t value = -1;
    };
    // What a key asks for.
    struct Action {
        enum Kind { kNone, kClick, kRightClick, kMoveTo, kMoveAndClick } kind = kNone;
        int32_t x = 0, y = 0;  // pointer target of kMoveTo and kMoveAndClick
        int32_t entry = -1;
    };

    CCursor();
    virtual ~CCursor() = default;

    // Entries from the items that have a value, in item order (1001 binds Page Up, 1002 Page Down),
    // then the neighbour table.
    void Rebuild(const std::vector<Item>& items);
    const std::vector<Entry>& entries() const { return entries_; }

    // The first entry whose rectangle holds the point, -1 when none.
    int32_t EntryAt(int32_t x, int32_t y) const;
    // The entry a direction leads to from the pointer, -1 when there are no entries.
    int32_t Target(int direction, int32_t x, int32_t y) const;
    // The answer to a key (VK_APPS counts as Escape) with the pointer at (x, y).
    Action Move(int32_t key, int32_t x, int32_t y) const;
    // Where the pointer goes on an entry: the middle of its width, one pixel above its bottom.
    static void PointerOn(const Entry& entry, int32_t& x, int32_t& y);

private:
    std::vector<Entry> entries_;
    int32_t keys_[6];
};

}  // namespace tovel::title
