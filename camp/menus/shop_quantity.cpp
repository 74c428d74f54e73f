// The shop's quantity windows: the counts offered, the purchase and the sale article by article.
#include "camp/menus/shop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/facility.h"
#include "camp/core/system.h"
#include "camp/menus/notices.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/captions.h"
#include "camp/viewers/money_viewer.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/tuning.h"
#include "ui/widget/menu.h"

namespace tovel::camp {

namespace {

// Applies only to windows listing several counts; open_quantity uses 1 row for an error and 2 for
// a single article plus the back row.
constexpr std::int32_t visible_counts = 10;


// Reads as 0 without a money viewer, so the quantity rules can still run. The decide methods test
// the viewer themselves before store_amount, which dereferences it unchecked.
std::int64_t viewer_amount(const system_t& system)
{
    return system.money_viewer ? std::int64_t(system.money_viewer->amount()) : 0;
}

std::int32_t viewer_mode(const system_t& system) { return system.money_viewer ? system.money_viewer->mode() : 0; }

// The list beneath shows the changed bag and amount.
void rebuild_parent(node_t& node)
{
    // A parent that is gone, no longer owned or not a menu is skipped, since only a menu_node_t
    // has rows to lay out again.
    if (auto up = parent(node); up && up->owned())
        if (auto* list = dynamic_cast<menu_node_t*>(up.get()))
            list->relayout();
}

// Stores the amount (within 0 and the money cap) and lets the viewer count to it.
void store_amount(system_t& system, std::int64_t amount)
{
    // The clamp runs on 64 bits before the narrowing, so a sum beyond 32 bits ends at the cap
    // instead of wrapping.
    system.money_viewer->set_amount(std::int32_t(std::clamp<std::int64_t>(amount, 0, tuning::money_cap())));
    system.money_viewer->refresh();
}

std::wstring count_text(std::int32_t format_id, std::int32_t count)
{
    // Only the sale format gets the "Sell" wording; the buy and the trade format both pass "Buy
    // %d".
    const wchar_t* english = format_id == shop_text_sell_count ? L"Sell %d" : L"Buy %d";
    return format_battle_text(format_id, english, {count});
}

} // namespace

// Shared by both windows: refresh clears it, and the row builder in open_quantity sets it after
// adding the back row, which the error branch never reaches. The confirm methods read it to pick
// the sound.
std::uint8_t quantity_ready = 0;

// ---- how many ----

std::int64_t purchase_room(const data::item_t& entry)
{
    const info::unitinf_t* record = entry.info;
    if (!record)
        return 0;
    // A flag article can be bought once. With mask 4 and stored flags 3 the AND is 0 and there is
    // room for 1; with stored flags 7 there is none.
    if (is_flag_article(*record))
        return (article_flag_mask(*record) & std::uint32_t(data::signed_value_at(data::storage_expansion))) == 0 ? 1 : 0;
    const data::item_container_t& bag = data::bag().get();
    // The limit is compared unsigned (-1: no limit).
    const std::int64_t limit = std::int64_t(std::uint32_t(bag.limit));
    // A bag holding more entries than its limit gives 0 free places, not a negative number.
    std::int64_t free = std::max<std::int64_t>(0, limit - std::int64_t(bag.size()));
    // Plain items stack, so room counts articles rather than places. With 4 free places, a stack
    // limit of 100 and one held stack of 30 of the same id, it is 4 * 100 + 70 = 470.
    if (record->is_plain_item()) {
        const std::int64_t stack = data::stack_limit(record);
        free *= stack;
        for (const data::item_t& e : bag.entries)
            if (e.id == entry.id && !e.is_equipment() && e.count < stack)
                free += stack - e.count;
    }
    return free;
}

// A negative price is a cost, and the count is the smaller of the bag's room and what the amount
// pays for. Room is checked first, so a full bag is reported even when the money is short as well.
quantity_t purchase_quantity(const data::item_t& entry, std::int32_t price, std::int64_t amount, std::int32_t mode)
{
    std::int64_t n = purchase_room(entry);
    if (n < 1)
        return {0, shop_text_no_room};
    if (price < 0) {
        // An amount of 1000 at a price of -300 gives 1000 / 300 = 3. The price is widened before
        // it is negated, so even the lowest 32-bit value has a valid positive form.
        n = std::min(n, std::max<std::int64_t>(0, amount) / -std::int64_t(price));
        if (n < 1)
            return {0, mode == 0 ? shop_text_no_money : shop_text_no_currency};
    } else {
        // A price of zero or above costs nothing here, and the division is skipped; just one
        // article is offered however much room there is.
        n = 1;
    }
    // Room can exceed 32 bits when the bag has no limit, so it is capped before it becomes a row
    // count.
    return {std::int32_t(std::min<std::int64_t>(n, INT32_MAX)), 0};
}

// Works out how many articles the row at index can sell. For plain items the stacks of the same id
// are added up, so the count may exceed the chosen stack; a piece of equipment stands for itself
// alone.
quantity_t sale_quantity(const data::item_container_t& bag, std::int32_t index, std::int32_t price, std::int64_t amount)
{
    if (index < 0 || std::size_t(index) >= bag.size())
        return {0, shop_text_none_held};
    const data::item_t& entry = bag.entries[std::size_t(index)];
    std::int64_t held = 0;
    if (entry.is_equipment())
        held = 1;
    else
        for (const data::item_t& e : bag.entries)
            if (e.id == entry.id && !e.is_equipment())
                held += e.count;
    if (held < 1)
        return {0, shop_text_none_held};
    // A row without a sale price is never divided by: nothing can be sold from it.
    if (price <= 0)
        return {0, shop_text_none_held};
    // The payout must stay within the money cap. With a cap of 1000, an amount of 900 and a price
    // of 30, at most 100 / 30 = 3 can be sold, even if more are held.
    const std::int64_t n = std::min(held, (tuning::money_cap() - amount) / price);
    if (n < 1)
        return {0, shop_text_cap_reached};
    quantity_t q{std::int32_t(std::min<std::int64_t>(n, INT32_MAX)), 0};
    // Only equipment gets the single-article wording. A plain item limited to 1 keeps the ordinary
    // count row.
    if (n == 1 && entry.is_equipment())
        q.single_text = shop_text_sell_one;
    return q;
}

// ---- the window ----

trade_menu_t::trade_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                           const std::vector<std::weak_ptr<node_t>>& path, std::unique_ptr<itemlike_data_t> row_)
    : itemlike_submenu_t(self, system, path, std::move(row_)), trade_row(dynamic_cast<const data_t*>(row.get()))
{
    // trade_row points into the row object that the base class now owns, so it stays valid only as
    // long as that row does. The other methods use it without a null test and rely on this check.
    if (!trade_row)
        throw std::invalid_argument("a quantity window needs a trade row");
    std::tie(anchor.x, anchor.y) = anchor_below_cursor(*this);
}

std::int32_t trade_menu_t::on_input_id(std::int32_t input_id, bool, bool)
{
    // Left and right page through the counts.
    return amount_page_keys(input_id);
}

void trade_menu_t::on_hover(const any::CAny* value, attachments_t& attachments)
{
    if (!value || hover_amount_back(*system, *value, attachments))
        return;
    // A value that is not an integer, or is below 1, is described as a quantity of 1.
    if (system->money_viewer)
        trade_row->describe_quantity(attachments, std::max(1, value->kind() == any::KIND_INT ? value->as_int() : 1));
}

void trade_menu_t::on_menu_built()
{
    if (menu)
        menu->scroll_mode = 1;
}

// Builds one of three windows: an error line alone, one single-article row with a back row, or the
// counts from the most down to 1 with a back row.
void trade_menu_t::open_quantity(const quantity_t& quantity, std::int32_t format_id, std::int32_t row_height)
{
    largest = quantity.error != 0 ? 0 : quantity.count;
    const bool error = quantity.error != 0;
    const bool single = !error && quantity.count == 1 && quantity.single_text != 0;
    // NaN stands for "no fixed position" in the layout; it is used for errors and when the cursor
    // gave no anchor (INT_MIN).
    layout.x = error || anchor.x == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor.x);
    layout.y = error || anchor.y == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(anchor.y);
    layout.width = -1.0f;
    layout.visible_rows = error ? 1 : single ? 2 : visible_counts;
    if (!error) {
        // The cursor starts on the count of 1, or on the most while Ctrl is held.
        place = position_restorer_t::store_t{};
        // Rows run downwards from the largest count, so with 5 articles row 0 is 5 and row 4 is 1.
        place.row = single || ctrl_held() ? 0 : quantity.count - 1;
    }
    build_menu(
        [&](rows_t& rows, const position_restorer_t::store_t&) {
            if (error) {
                menu_row_t r;
                r.label = camp_text(quantity.error);
                rows.push_back(std::move(r));
                return;
            }
            if (single) {
                menu_row_t r;
                r.label = camp_text(quantity.single_text);
                r.value = any::CAny(std::int32_t(1));
                rows.push_back(std::move(r));
            } else {
                for (std::int32_t i = quantity.count; i >= 1; --i) {
                    menu_row_t r;
                    r.label = count_text(format_id, i);
                    r.value = any::CAny(i);
                    rows.push_back(std::move(r));
                }
            }
            menu_row_t back;
            back.label = camp_text(back_row_id);
            // The back row carries a bool rather than an integer, which is how close_unless_count
            // tells it from a count.
            back.value = any::CAny(true);
            rows.push_back(std::move(back));
            quantity_ready = 1;
        },
        row_height);
}

namespace {

// The back row, the error row and anything but a count close the window; false for a count.
bool close_unless_count(menu_node_t& node, const any::CAny& value, inputter::state_t& state, std::int32_t& count)
{
    // A value that is no integer becomes 0 and so fails the count test below. A false bool is
    // swallowed without closing the window, while a true one, as on the back row, closes it.
    count = value.kind() == any::KIND_INT ? value.as_int() : 0;
    if (value.kind() == any::KIND_BOOL && value.as_int() == 0)
        return true;
    if (count >= 1)
        return false;
    play_camp_sound(L"se002");
    handle_result(node, io_t::close, state);
    return true;
}

} // namespace

// ---- purchase ----

std::int32_t sell_menu_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    // The window has to be made before quantity_ready is read, because its refresh sets the flag.
    // A window that shows only an error still counts as made but opens with the other sound.
    const bool made = make_purchase_window(*system, menu, *this) != nullptr;
    return opened_beside(menu, state, made, quantity_ready ? L"se001" : L"se003");
}

void sell_menu_t::refresh()
{
    quantity_ready = 0;
    const std::int32_t mode = viewer_mode(*system);
    // Mode 0 selects the money wording, for the error as well as for the count rows; other modes
    // select the trade wording.
    const quantity_t q = purchase_quantity(trade_row->entry, trade_row->price, viewer_amount(*system), mode);
    open_quantity(q, mode == 0 ? shop_text_buy_count : shop_text_trade_count, 20);
}

void sell_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    // Holds a reference until the method returns, so that closing the window through handle_result
    // cannot destroy it midway.
    const auto keep = weak_from_this().lock();
    settle_input();
    std::int32_t count = 0;
    if (close_unless_count(*this, value, state, count))
        return;
    if (!system->money_viewer) {
        play_camp_sound(L"se003");
        return;
    }
    const data::item_t& entry = trade_row->entry;
    const info::unitinf_t* record = entry.info;
    const std::int64_t before = viewer_amount(*system);
    std::int64_t amount = before;
    // Turns a price of -300 into a cost of 300; a price of zero or above costs 0.
    const std::int64_t cost = -std::min<std::int64_t>(trade_row->price, 0);
    std::int32_t result = io_t::refused;
    std::int32_t grown_limit = -1;
    // The amount is tested again before each article. With 1000, a cost of 300 and a count of 5,
    // the loop ends after three articles with 100 left.
    for (std::int32_t i = 0; i < count && amount >= cost; ++i) {
        if (record && is_flag_article(*record)) {
            const std::uint32_t flags =
                std::uint32_t(data::signed_value_at(data::storage_expansion)) | article_flag_mask(*record);
            // The new bit is merged into the stored flags, so earlier flags survive. The break
            // below keeps a flag article to one purchase whatever the count.
            data::set_signed_value(data::storage_expansion, std::int32_t(flags));
            amount -= cost;
            result = io_t::close;
            if (is_expansion_article(*record) && data::apply_storage_expansion(flags).ok)
                grown_limit = data::storage().get().limit;
            break;
        }
        if (!io || !io->can_add_to_bag(&entry))
            break;
        const std::int32_t r = io->add_to_bag(&entry);
        // Keeps the highest result so far, so a refusal after some successes ends the loop but
        // leaves the earlier articles bought and paid for.
        result = std::max(result, r);
        if (r == io_t::refused)
            break;
        amount -= cost;
    }
    // Nothing is stored, and the shop is not marked as bought from, when the amount did not
    // change.
    if (amount != before) {
        store_amount(*system, amount);
        if (shop_t* shop = shop_of(system))
            shop->bought = 1;
    }
    // The notice appears only when the storage expansion was applied; -1 means that no new limit
    // was read.
    if (grown_limit >= 0)
        show_notice(format_battle_text(shop_text_storage_grown, L"The storage now holds %d items.", {grown_limit}));
    play_camp_sound(result != io_t::refused ? L"se087" : L"se003");
    if (result >= 0)
        rebuild_parent(*this);
    handle_result(*this, result, state);
}

std::shared_ptr<sell_menu_t> make_purchase_window(system_t& system, menu_node_t& parent, const sell_menu_t::data_t& row)
{
    // The window gets its own clone of the row, so it does not depend on the parent's rows, which
    // are laid out again after a trade.
    auto made = make_node<sell_menu_t>(system, &parent, row.clone());
    if (made)
        made->refresh();
    return made;
}

// ---- sale ----

std::int32_t buy_menu_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    const bool made = make_sale_window(*system, menu, *this) != nullptr;
    return opened_beside(menu, state, made, quantity_ready ? L"se001" : L"se003");
}

void buy_menu_t::refresh()
{
    quantity_ready = 0;
    // The cast is unchecked and relies on make_sale_window, which accepts only buy_menu_t rows.
    const auto* row = static_cast<const data_t*>(trade_row);
    const quantity_t q = sale_quantity(data::bag().get(), row->place.index, row->price, viewer_amount(*system));
    open_quantity(q, shop_text_sell_count, 25);
}

void buy_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    const auto keep = weak_from_this().lock();
    settle_input();
    std::int32_t count = 0;
    if (close_unless_count(*this, value, state, count))
        return;
    const auto* row = static_cast<const data_t*>(trade_row);
    const std::int64_t price = row->price;
    if (price <= 0 || !system->money_viewer || !io) {
        play_camp_sound(L"se003");
        return;
    }
    const std::int64_t cap = tuning::money_cap();
    const std::int64_t before = viewer_amount(*system);
    std::int64_t amount = before;
    std::int32_t remaining = count;
    std::int32_t index = row->place.index;
    const bool plain = !row->entry.is_equipment();
    const std::int32_t id = row->entry.id;
    // If not even one article fits under the cap, the sale is refused before the bag is touched.
    if (amount + price > cap) {
        play_camp_sound(L"se003");
        return;
    }
    data::item_container_t& bag = data::bag().ensure_decoded();
    // One pass takes from one bag entry. Selling 60 from stacks of 30 and 50 takes 30, finds the
    // next stack and takes the other 30. The condition checks room for one article; sale_quantity
    // has already bounded the whole count.
    while (amount + price <= cap) {
        const std::size_t size = bag.size();
        const counted_result_t taken = io->take_from(&bag, index, remaining);
        if (taken.count <= 0)
            break;
        remaining -= taken.count;
        amount += std::int64_t(taken.count) * price;
        // Goes on only if the bag got shorter, meaning that the entry was used up. Equipment stops
        // after one pass, since another piece with the same id is a different article.
        if (remaining <= 0 || bag.size() == size || !plain)
            break;
        // Another stack of the same item: from here on, else the last one.
        std::int32_t next = -1;
        // The search starts at the old index because removing an entry moves the later ones down
        // into its place. If nothing matches from there on, the scan below finds the nearest match
        // before it.
        for (std::size_t i = std::size_t(std::max(0, index)); i < bag.size() && next < 0; ++i)
            if (bag.entries[i].id == id && !bag.entries[i].is_equipment())
                next = std::int32_t(i);
        for (std::size_t i = bag.size(); i-- > 0 && next < 0;)
            if (bag.entries[i].id == id && !bag.entries[i].is_equipment())
                next = std::int32_t(i);
        if (next < 0)
            break;
        index = next;
    }
    if (amount != before)
        store_amount(*system, amount);
    // Nothing was taken, so the window stays open and the shop is not marked as sold to.
    if (remaining == count) {
        play_camp_sound(L"se003");
        return;
    }
    if (shop_t* shop = shop_of(system))
        shop->sold = 1;
    play_camp_sound(L"se087");
    rebuild_parent(*this);
    handle_result(*this, io_t::close, state);
}

std::shared_ptr<buy_menu_t> make_sale_window(system_t& system, menu_node_t& parent, const buy_menu_t::data_t& row)
{
    auto made = make_node<buy_menu_t>(system, &parent, row.clone());
    if (made)
        made->refresh();
    return made;
}

} // namespace tovel::camp
