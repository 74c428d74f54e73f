// The shop's stock and sale lists: prices, held counts, paging and the rows' descriptions.
#include "camp/menus/shop.h"

#include <algorithm>
#include <cwchar>

#include "camp/core/camp_text.h"
#include "camp/core/facility.h"
#include "camp/core/system.h"
#include "camp/menus/row_lists.h"
#include "camp/viewers/captions.h"
#include "camp/viewers/money_viewer.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/tuning.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// Fills the shop's stock and sale lists and describes their rows. For the stock list, stock_pairs
// gives records with negative prices, page_items picks the page, and the rows share one map of
// held counts. The sale list walks the bag, and each row keeps its bag index so that map_row can
// find it again. One-time and expansion articles are not counted in the bag: their state is kept
// as bits of one persistent integer. Confirming a row in either list calls that row's own confirm.
constexpr std::int32_t use_one_time = 5;
constexpr std::int32_t use_expansion = 7;
constexpr std::int32_t expansion_first_bit = 12;

// Converted to unsigned so that shifting right brings in zeros even when bit 31 is set.
std::uint32_t purchase_flags() { return std::uint32_t(data::signed_value_at(data::storage_expansion)); }

std::wstring bag_caption(std::int32_t text_id)
{
    const auto& bag = data::bag().get();
    const std::wstring label = camp_text(text_id);
    return FormatTranslation(L"%s %u/%u", L"%s %u/%u",
                             {label.c_str(), std::uint32_t(bag.size()), std::uint32_t(bag.limit)});
}


} // namespace

// A facility of another type also gives null, through the dynamic_cast.
shop_t* shop_of(const system_t* system) { return system ? dynamic_cast<shop_t*>(system->facility_raw) : nullptr; }

// ---- prices and counts ----

held_counts_t held_counts(const data::item_container_t& bag)
{
    held_counts_t held;
    // Entries with the same id add up: stacks of 30 and 12 give 42. A new id starts from 0.
    for (const data::item_t& e : bag.entries)
        held[e.id] += e.stack_count();
    return held;
}

bool is_flag_article(const info::unitinf_t& record)
{
    // The use code is read only after the record is known to be a plain item.
    return record.is_plain_item() && (record.item.use_code == use_one_time || record.item.use_code == use_expansion);
}

bool is_expansion_article(const info::unitinf_t& record)
{
    return record.is_plain_item() && record.item.use_code == use_expansion;
}

std::uint32_t article_flag_mask(const info::unitinf_t& record)
{
    if (!record.is_plain_item() || record.item.use_code == 0)
        return 0x80000000u;
    // For the expansion article this is the value stock_pairs last wrote in mode 0, so the mask is
    // current only after that call.
    return std::uint32_t(record.item.use_value);
}

std::vector<stock_pair_t> stock_pairs(shop_t& shop)
{
    std::vector<stock_pair_t> pairs;
    if (shop.mode == 0) {
        // Index 2 gives the mask 1 << 14, or 16384. A negative index gives the mask 0 and,
        // compared as unsigned below, exceeds the limit, so the article is left out.
        const std::int32_t next = data::expansion_index();
        // The mask is the next expansion's own bit; the shift is unsigned (bit 31 at the last).
        if (shop.expansion_record)
            shop.expansion_record->item.use_value =
                next < 0 ? 0 : std::int32_t(1u << std::uint32_t(next + expansion_first_bit));
        for (const info::unitinf_t* record : shop.stock) {
            if (!record)
                continue;
            // Unsigned: -1 (the table's end) also leaves the article out.
            if (is_expansion_article(*record) && std::uint32_t(next) >= std::uint32_t(shop.expansion_limit))
                continue;
            pairs.push_back({record, -data::item_base_price(*record, nullptr)});
        }
        return pairs;
    }
    // In the other modes the price is the part of price_word above its low 21 bits. A word of 5 <<
    // 21 gives a price of -5.
    for (const info::unitinf_t* record : shop.stock)
        if (record)
            pairs.push_back({record, -(record->item.price_word >> 21)});
    return pairs;
}

std::int64_t shown_held_count(const info::unitinf_t& record, const held_counts_t& held)
{
    // Bought or not is a matter of the article's own flag bit, so the held map is not consulted.
    if (record.is_plain_item() && record.item.use_code == use_one_time)
        return (article_flag_mask(record) & purchase_flags()) != 0 ? 1 : 0;
    if (record.is_plain_item() && record.item.use_code == use_expansion) {
        // Each expansion bought is one set bit from 12 to 30, so bits 12 and 13 together count as
        // 2.
        std::int64_t n = 0;
        for (int bit = expansion_first_bit; bit <= 30; ++bit)
            n += (purchase_flags() >> bit) & 1u;
        return n;
    }
    const auto found = held.find(record.id);
    return found == held.end() ? 0 : found->second;
}

// ---- rows ----

void trade_menu_t::data_t::describe(attachments_t& attachments, std::int32_t mode) const
{
    describe_count(attachments, mode, 1);
}

void trade_menu_t::data_t::describe_count(attachments_t& attachments, std::int32_t mode, std::int32_t count) const
{
    if (system->money_viewer && price != 0) {
        // Multiplied in 64 bits and then clamped, so a large count cannot overflow. A price of -50
        // with a count of 3 previews -150.
        const std::int64_t change = std::clamp<std::int64_t>(std::int64_t(price) * count, INT32_MIN, INT32_MAX);
        attachments.push_back(system->money_viewer->preview(std::int32_t(change)));
    }
    describe_item(*this, attachments, mode);
}

std::unique_ptr<itemlike_data_t> sell_menu_t::data_t::clone() const
{
    // A data_ex row is also copied as a plain data_t. The copy keeps the entry and price but not
    // the held counts.
    return std::make_unique<sell_menu_t::data_t>(*system, entry, price);
}

std::wstring sell_menu_t::data_ex::right_text() const
{
    // Without a record or a map of held counts the row shows 0.
    const std::int64_t count = entry.info && held ? shown_held_count(*entry.info, *held) : 0;
    wchar_t text[64];
    // Purchase prices are stored negative, so the sign is turned for display. The count is clamped
    // first to fit the unsigned format.
    std::swprintf(text, 64, L"    %u %6d", unsigned(std::clamp<std::int64_t>(count, 0, UINT32_MAX)), -price);
    return text;
}

std::wstring buy_menu_t::data_t::right_text() const
{
    wchar_t text[64];
    // Equipment shows no count, as each entry is a single article.
    if (entry.is_equipment())
        std::swprintf(text, 64, L"%6d", price);
    else
        std::swprintf(text, 64, L"x%d %6d", entry.count, price);
    return text;
}

// ---- the lists ----

std::int32_t trade_menu_t::plugin_t::row_count() { return paged_row_count(*this, *this); }

std::wstring trade_menu_t::plugin_t::second_caption() { return page_caption_text(page, pages); }

bool trade_menu_t::plugin_t::turn_page(std::int32_t step, bool clamp) { return turn_paged(*this, menu, step, clamp); }

void trade_menu_t::plugin_t::adjust_position(float& x, float& y)
{
    x = list_x(width());
    y = 133.0f;
}

sell_menu_t::plugin_t::plugin_t(system_t& system, std::int32_t fallback_mode) : shop_mode(fallback_mode)
{
    this->system = &system;
    // The running shop's mode wins; fallback_mode stays only when there is no shop.
    if (const shop_t* shop = shop_of(&system))
        shop_mode = shop->mode;
}

std::wstring sell_menu_t::plugin_t::caption() { return bag_caption(shop_mode == 0 ? cmd_stock : cmd_trade_stock); }

std::wstring sell_menu_t::plugin_t::header_right()
{
    return camp_text(shop_mode == 0 ? shop_text_price_money : shop_text_price_currency);
}

void sell_menu_t::plugin_t::add_rows(itemlike_menu_t& owner, menu_node_t::rows_t& rows)
{
    shop_t* shop = shop_of(system);
    if (!shop)
        return;
    // Counted once per rebuild and shared by the rows, which keep the map alive after this
    // function returns.
    auto held = std::make_shared<const held_counts_t>(held_counts(data::bag().get()));
    const std::vector<stock_pair_t> pairs = stock_pairs(*shop);
    // Must run before page_buttons is set below, because it stores the page count that line reads.
    const item_range_t range = page_items(*this, std::int32_t(pairs.size()));
    for (std::int32_t i = range.first; i < range.last; ++i) {
        const stock_pair_t& pair = pairs[std::size_t(i)];
        add_data_row(rows, std::make_unique<data_ex>(*system, data::item_t(pair.record, 2), pair.price, held));
    }
    // With paging on, 10 articles fit one page and show no buttons, while 11 need a second page.
    owner.page_buttons = pages >= 2;
}

buy_menu_t::plugin_t::plugin_t(system_t& system) { this->system = &system; }

std::wstring buy_menu_t::plugin_t::caption() { return bag_caption(cmd_buy_list); }

std::wstring buy_menu_t::plugin_t::header_right() { return camp_text(shop_text_sale_price); }

void buy_menu_t::plugin_t::add_rows(itemlike_menu_t& owner, menu_node_t::rows_t& rows)
{
    const data::item_container_t& bag = data::bag().ensure_decoded();
    const item_range_t range = page_items(*this, std::int32_t(bag.size()));
    for (std::int32_t i = range.first; i < range.last; ++i) {
        const data::item_t& e = bag.entries[std::size_t(i)];
        // An entry without a record gets the price 0, which makes is_enabled false for its row.
        const std::int32_t price = e.info ? data::item_scaled_price(*e.info, &e) : 0;
        // The index is the position in the whole bag, not on the page: the third row of the second
        // page holds 12.
        add_data_row(rows, std::make_unique<data_t>(*system, e, price, &bag, i));
    }
    owner.page_buttons = pages >= 2;
}

std::int32_t buy_menu_t::plugin_t::map_row(std::int32_t index)
{
    // Until the menu exists there are no rows to search, so the index is returned unchanged.
    if (!menu)
        return index;
    if (index < 0)
        return -1;
    // Searches for the row that holds this bag index, as paging and rows without an entry keep the
    // two numberings apart. An entry on another page gives -1.
    for (std::size_t r = 0; r < menu->rows.size(); ++r) {
        const row_value_t* body = row_value(menu->rows[r].value);
        const auto* row = body ? dynamic_cast<const data_t*>(body->data.get()) : nullptr;
        if (row && row->place.index == index)
            return std::int32_t(r);
    }
    return -1;
}

data::item_container_t* buy_menu_t::plugin_t::sortable_container() { return &data::bag().ensure_decoded(); }

void buy_menu_t::plugin_t::sort() { sort_container(system, sortable_container()); }

namespace {

itemlike_menu_t::confirm_t confirm_row()
{
    // Both lists use this, and the virtual confirm decides which quantity window opens.
    return [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
        return data.confirm(menu, input);
    };
}

} // namespace

std::shared_ptr<itemlike_menu_t> open_stock_list(node_t& node, inputter::state_t& state)
{
    // The 0 is only the fallback mode for when no shop is running.
    return open_submenu(node, state, std::make_unique<sell_menu_t::plugin_t>(*node.system, 0), confirm_row());
}

std::shared_ptr<itemlike_menu_t> open_sale_list(node_t& node, inputter::state_t& state)
{
    return open_submenu(node, state, std::make_unique<buy_menu_t::plugin_t>(*node.system), confirm_row());
}

} // namespace tovel::camp
