// The order in which the camp shows and organises item lists, the "organize" operation on a
// container, and the locator that finds a target menu's tool item again in the bag.
//
// `item_less` is what the player sees as item order: equipment worn by the active player first,
// then equipment worn by others, then loose items; within those by display order, kind, part,
// refine value, stats and stack size. It is NOT a strict weak order (three entries can compare
// in a cycle), so it is only ever used with the hand-written stable sort below, which stays in
// bounds and terminates whatever the comparison answers; std::sort would not. It is unrelated
// to `tovel::data::item_less`, the strict identity order of stored items.
//
// The order reads one program-wide value, the active player id of `owner_key`, which
// `organize_items` sets before sorting. Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/item.h"
#include "data/item_container.h"

namespace tovel::camp {

// The player the order measures stats for: its id and its four base stats.
struct item_order_context_t {
    std::int32_t player_id = 0;
    double stats[4] = {0, 0, 0, 0};
};

// The active player id that owner_key compares wearers with.
void set_order_player(std::int32_t player_id);
std::int32_t order_player();

// (wearer != active player ? 0x01000000 : 0) | (wearer & 0xFFFFFF) for worn equipment,
// 0xFFFFFFFE for everything else; compared unsigned.
std::uint32_t owner_key(const data::item_t& item);
bool order_identified(const data::item_t& item);
// -1 a first, +1 b first, 0 undecided.
int compare_stats(const data::item_t& a, const data::item_t& b, const item_order_context_t& context);
bool item_less(const data::item_t& a, const data::item_t& b, const item_order_context_t& context);

// A stable sort that takes any comparison: ranges below 33 entries are insertion-sorted, larger
// ones are sorted half by half and merged through a buffer of half the range (on the stack up to
// 146 entries). Equal entries keep their order; a comparison that is no strict weak order gives
// some permutation of the entries, never a crash.
template <class T, class Less> void insertion_sort(T* first, T* last, Less& less)
{
    if (last - first < 2)
        return;
    for (T* i = first + 1; i != last; ++i) {
        if (!less(*i, *(i - 1)))
            continue;
        T moving = std::move(*i);
        T* hole = i;
        do {
            *hole = std::move(*(hole - 1));
            --hole;
        } while (hole != first && less(moving, *(hole - 1)));
        *hole = std::move(moving);
    }
}

template <class T, class Less> void merge_sort_with_buffer(T* first, T* last, T* buffer, Less& less)
{
    const std::ptrdiff_t n = last - first;
    if (n < 33) {
        insertion_sort(first, last, less);
        return;
    }
    T* middle = first + n / 2;
    merge_sort_with_buffer(first, middle, buffer, less);
    merge_sort_with_buffer(middle, last, buffer, less);
    // Already in order across the seam: nothing to merge.
    if (!less(*middle, *(middle - 1)))
        return;
    T* buffer_end = buffer;
    for (T* p = first; p != middle; ++p)
        *buffer_end++ = std::move(*p);
    T* left = buffer;
    T* right = middle;
    T* out = first;
    // Only a right entry strictly before the left one goes first: equal entries keep their order.
    while (left != buffer_end && right != last) {
        if (less(*right, *left))
            *out++ = std::move(*right++);
        else
            *out++ = std::move(*left++);
    }
    while (left != buffer_end)
        *out++ = std::move(*left++);
}

template <class T, class Less> void stable_sort_range(T* first, T* last, Less less)
{
    const std::ptrdiff_t n = last - first;
    if (n < 33) {
        insertion_sort(first, last, less);
        return;
    }
    const std::size_t half = std::size_t(n - n / 2);
    constexpr std::size_t on_stack = 146;
    if (half <= on_stack) {
        std::array<T, on_stack> buffer{};
        merge_sort_with_buffer(first, last, buffer.data(), less);
    } else {
        std::vector<T> buffer(half);
        merge_sort_with_buffer(first, last, buffer.data(), less);
    }
}

// Sorts entries in item order for a context (the active player id is set first).
void sort_items(std::vector<data::item_t>& entries, const item_order_context_t& context);
// Merges partial stacks, sets the active player id, then sorts the container in item order.
void organize_items(data::item_container_t& container, std::int32_t player_id, const double (&stats)[4]);

// The tool item a target menu was opened for, found again in the bag.
struct tool_ref_t {
    std::int32_t tool_id = 0;
    std::int32_t hint_index = 0;
    std::shared_ptr<data::item_t> tool_item;

    // {true, -1} for a copied tool; {false, -1} without an id; else the first bag entry with the
    // id searched from the hint to the end, then from the start.
    std::pair<bool, std::int32_t> locate() const;
};

} // namespace tovel::camp
