// The row-list helpers of the camp lists: which entries of a container a paged list shows (ten a
// page) and the rows of a plain list of data objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/menus/itemlike.h"

namespace tovel::camp {

constexpr std::int32_t items_per_page = 10;

struct item_range_t {
    std::int32_t first = 0;
    std::int32_t last = 0; // one past the end
};

// Without paging every entry; with paging pages = ceil(n / 10) (at least 1), the page clamped into
// [0, pages - 1] (both stored back) and that page's entries.
item_range_t page_items(paged_item_plugin_t& paging, std::int32_t count);

} // namespace tovel::camp
