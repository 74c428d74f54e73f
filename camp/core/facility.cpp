// The facilities: viewers, first menus, command rows, "Result" and the shop catalogue.
#include "camp/core/facility.h"

#include <algorithm>
#include <initializer_list>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/openers.h"
#include "camp/core/system.h"
#include "data/info_records.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "ui/widget/frame_backdrop.h"

namespace tovel::camp {

namespace {


// Supplies what differs between the facilities: their viewers, their command rows and the value
// the script reads afterwards. A constructor or make_camp sets the two process flags, start opens
// the first menu, and add_commands hands the rows one by one to the request's callback. The camp,
// shop and refinery store their outcome through write_result when they are destroyed, so the value
// appears only once the last owner lets go. The catalogue builder at the end stands apart and
// turns a list of ids into sorted item records.
void write_result(std::int32_t value) { Script::SetVar("Result", value); }

} // namespace

// An empty pointer means no such viewer. Only the balloon viewer has a real default, so a shortcut
// ends up with that one alone.
std::shared_ptr<status_viewer_t> facilitator_t::make_status_viewer(system_t&) { return {}; }
std::shared_ptr<money_viewer_t> facilitator_t::make_money_viewer(system_t&) { return {}; }
std::shared_ptr<balloon_viewer_t> facilitator_t::make_balloon_viewer(system_t& system)
{
    // The namespace must be spelled out: the bare name would find this member first and call
    // itself without end.
    return camp::make_balloon_viewer(system);
}

std::shared_ptr<status_viewer_t> command_facilitator_t::make_status_viewer(system_t& system)
{
    return camp::make_status_viewer(system);
}

void command_facilitator_t::start(system_t& system)
{
    if (!make_command_menu(system, {}))
        play_camp_sound(L"se003");
}

std::shared_ptr<money_viewer_t> static_youkon_facilitator_t::make_money_viewer(system_t& system)
{
    return camp::make_money_viewer(system, 0, 0);
}
std::shared_ptr<money_viewer_t> dynamic_money_facilitator_t::make_money_viewer(system_t& system)
{
    // The currency is read when the viewer is made. A shop has copied its mode there in its
    // constructor; the refinery leaves it at 0.
    return camp::make_money_viewer(system, 1, currency);
}
std::shared_ptr<money_viewer_t> static_money_facilitator_t::make_money_viewer(system_t& system)
{
    return camp::make_money_viewer(system, 2, 0);
}
std::shared_ptr<money_viewer_t> dynamic_youkon_facilitator_t::make_money_viewer(system_t& system)
{
    return camp::make_money_viewer(system, 3, 0);
}

// ---- camp ----

std::shared_ptr<camp_t> make_camp(std::int32_t flag)
{
    // From the first camp on, new frames and widget menus lie on a blur of what is behind them.
    widget::set_frame_backdrop_switch();
    auto camp = std::make_shared<camp_t>();
    // Flag 0 sets both fields, any other value clears both. The destructor uses skip_script as its
    // sign to report, so a camp made with flag 1 leaves "Result" untouched.
    camp->skip_script = flag == 0 ? 1 : 0;
    camp->step_battle = flag == 0 ? 1 : 0;
    return camp;
}

camp_t::~camp_t()
{
    if (skip_script)
        write_result(result);
}

underfoot_lists_t* camp_t::underfoot()
{
    // Null stands for "nothing there", which add_commands uses to disable the underfoot row.
    return lists.items.empty() && lists.objects.empty() ? nullptr : &lists;
}

void camp_t::add_commands(const command_request_t& request)
{
    io_t* io = request.io;
    auto add = [&request](std::int32_t id, bool enabled, std::uint32_t colour) {
        if (request.add)
            request.add(id, enabled, colour);
    };
    // A missing io counts as being outside a battle, so everything after this branch may use io
    // unchecked. This branch leaves the underfoot lists as they were.
    if (!io || !io->is_battle()) {
        add(cmd_belongings, true, row_white);
        add(cmd_config, true, row_white);
        add(cmd_save, SystemFlagOn(kSaveEnable), row_white);
        add(cmd_load, SystemFlagOn(kLoadEnable), row_white);
        add(cmd_back, true, row_white);
        return;
    }
    // The lists outlive the call and the item is appended, so without this a second request for
    // the rows would list the same item twice.
    clear_underfoot();
    underfoot_t below = io->get_underfoot();
    if (below.item.id != 0)
        lists.items.push_back(below.item);
    lists.objects = std::move(below.objects);
    add(cmd_belongings, true, row_white);
    add(cmd_underfoot, underfoot() != nullptr, row_white);
    add(cmd_skills, true, row_white);
    const bool valets_free = !io->get_battle_flag();
    add(cmd_valet_skills, valets_free, valets_free ? row_white : row_grey);
    add(cmd_reposition, valets_free, valets_free ? row_white : row_grey);
    add(cmd_config, true, row_white);
    const bool free = io->is_player_free();
    add(SystemFlagOn(kSaveEnable) ? cmd_save : cmd_title, free, free ? row_white : row_grey);
    add(cmd_back, true, row_white);
}

// ---- shop, refinery, storage, delivery, workshop, barn ----

namespace {

// A counter's rows: its own commands in yellow, then the belongings and back in white.
void add_counter_commands(const command_request_t& r, std::initializer_list<std::int32_t> own)
{
    // One check covers all the rows, since calling an empty std::function throws.
    if (!r.add)
        return;
    for (const std::int32_t id : own)
        r.add(id, true, row_yellow);
    r.add(cmd_belongings_shop, true, row_white);
    r.add(cmd_back, true, row_white);
}

} // namespace

shop_t::shop_t(std::int32_t mode) : mode(mode)
{
    skip_script = 1;
    step_battle = 0;
    currency = mode;
}

// Any nonzero flag counts once: only bought gives 1, only sold 2, both 3, neither 0.
shop_t::~shop_t() { write_result((sold ? 2 : 0) + (bought ? 1 : 0)); }

void shop_t::add_commands(const command_request_t& r)
{
    if (mode == 0)
        add_counter_commands(r, {cmd_stock, cmd_buy_list});
    else
        add_counter_commands(r, {cmd_trade_stock});
}

refinery_t::refinery_t()
{
    skip_script = 1;
    step_battle = 0;
}

refinery_t::~refinery_t() { write_result(refined ? 1 : 0); }

void refinery_t::add_commands(const command_request_t& r) { add_counter_commands(r, {cmd_refine, cmd_buy_list}); }

storage_t::storage_t()
{
    skip_script = 1;
    step_battle = 0;
}

void storage_t::add_commands(const command_request_t& r) { add_counter_commands(r, {cmd_entrust, cmd_withdraw}); }

delivery_t::delivery_t()
{
    skip_script = 1;
    step_battle = 0;
}

void delivery_t::add_commands(const command_request_t& r) { add_counter_commands(r, {cmd_delivery}); }

workshop_t::workshop_t()
{
    skip_script = 1;
    step_battle = 0;
}

void workshop_t::add_commands(const command_request_t& r)
{
    add_counter_commands(r, {cmd_appraise_tool, cmd_summon, cmd_transfer_tool});
}

barn_t::barn_t(const wchar_t* background) : has_bg_name_t(background)
{
    skip_script = 1;
    step_battle = 0;
}

// Adds its rows directly because the shared helper would paint the records row yellow and append a
// belongings row.
void barn_t::add_commands(const command_request_t& r)
{
    if (!r.add)
        return;
    r.add(cmd_buildup, true, row_yellow);
    r.add(cmd_youkon, true, row_yellow);
    r.add(cmd_youriki, true, row_yellow);
    r.add(cmd_records, true, row_white);
    r.add(cmd_back, true, row_white);
}

void shortcut_t::start(system_t& system)
{
    if (!make_shortcuts_menu(system, index))
        play_camp_sound(L"se003");
}

// ---- the shop catalogue ----

shop_stock_t build_shop_stock(const std::vector<std::int32_t>& ids, std::int32_t mode)
{
    shop_stock_t out;
    bool have_expansion = false;
    for (const std::int32_t id : ids) {
        // The top byte chooses the case: 0x00 a set, 0xFF in mode 0 the expansion, anything else a
        // single item. The cast comes before the shift because an id such as 0xFF000020 is
        // negative as a signed number. In other modes an 0xFF id is looked up as an ordinary item.
        const std::uint32_t top = std::uint32_t(id) >> 24;
        if (top == 0x00) {
            auto& table = mode == 0 ? tables::btShop : tables::btExchange;
            // Several records may share a set id, and all of them contribute. Zero items and items
            // without a record are skipped silently.
            const auto range = table.equal_range(id);
            for (const info::shopinf_t* set = range.first; set != range.second; ++set)
                for (const std::int32_t item : set->items)
                    if (item != 0)
                        if (const info::unitinf_t* record = tables::btUnit.find(item))
                            out.stock.push_back(record);
        } else if (top == 0xFF && mode == 0) {
            // The low 24 bits carry the limit and the largest one wins: 0xFF000010 and 0xFF000020
            // together give 32, but still a single article.
            out.expansion_limit = std::max(out.expansion_limit, std::int32_t(std::uint32_t(id) & 0xFFFFFFu));
            if (!have_expansion) {
                have_expansion = true;
                if (const info::unitinf_t* record = tables::btUnit.find(expansion_item_id)) {
                    // The stock holds only a raw pointer to this copy, so whoever keeps the stock
                    // must keep expansion_record as well.
                    out.expansion_record = std::make_shared<info::unitinf_t>(*record);
                    out.stock.push_back(out.expansion_record.get());
                }
            }
        } else if (const info::unitinf_t* record = tables::btUnit.find(id)) {
            out.stock.push_back(record);
        }
    }
    // By id, the table's order for equal ids (the expansion's private copy after the table's
    // record of the same id), never by address; each record once.
    std::vector<const info::unitinf_t*> unique;
    // Duplicates are found by address, so the private copy and the table's own record of the same
    // id both stay.
    for (const info::unitinf_t* r : out.stock)
        if (std::find(unique.begin(), unique.end(), r) == unique.end())
            unique.push_back(r);
    const info::unitinf_t* table_first = tables::btUnit.begin();
    const info::unitinf_t* table_last = tables::btUnit.end();
    auto rank = [&](const info::unitinf_t* r) {
        // The copy lies outside the table and ranks one past its last position. In a table of 500
        // records, the one at position 12 ranks {id, 12} and the copy {id, 500}.
        const bool in_table = r >= table_first && r < table_last;
        return std::pair<std::int32_t, std::ptrdiff_t>{r->id, in_table ? r - table_first : table_last - table_first};
    };
    std::stable_sort(unique.begin(), unique.end(),
                     [&](const info::unitinf_t* a, const info::unitinf_t* b) { return rank(a) < rank(b); });
    out.stock = std::move(unique);
    return out;
}

} // namespace tovel::camp
