// Row-list helpers.
#include "camp/menus/row_lists.h"

#include <algorithm>

namespace tovel::camp {

// Turns an entry count into the slice to show: 23 entries make 3 pages, and a stored page of 7
// becomes 2, which gives entries 20 to 22.
item_range_t page_items(paged_item_plugin_t& paging, std::int32_t count)
{
    count = std::max(0, count);
    if (!paging.paged) {
        paging.page = 0;
        paging.pages = 1;
        return {0, count};
    }
    paging.pages = std::max(1, (count + items_per_page - 1) / items_per_page);
    paging.page = std::clamp(paging.page, 0, paging.pages - 1);
    const std::int32_t first = paging.page * items_per_page;
    return {first, std::min(count, first + items_per_page)};
}

} // namespace tovel::camp
