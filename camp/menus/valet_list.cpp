// The valet list rows and the order of the listed valets.
#include "camp/menus/valet_list.h"

#include <climits>
#include <map>

#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/viewers/valet_parts.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

// The multimap does the sorting: its key is file_order, with INT_MAX putting valets without a unit
// record at the end. Valets 5, 9 and 2 with orders 30, 10 and no record come out as 9, 5, 2. Equal
// keys keep the order in which they were inserted.
std::vector<std::int32_t> listed_valets()
{
    std::multimap<std::int32_t, std::int32_t> order;
    for (const auto& [id, record] : data::valets().get()) {
        if (record.flag != 0)
            continue;
        const info::unitinf_t* unit = tables::btUnit.find(id);
        order.emplace(unit ? unit->file_order : INT_MAX, id);
    }
    std::vector<std::int32_t> ids;
    for (const auto& [key, id] : order)
        ids.push_back(id);
    return ids;
}

base_valets_menu_t::data_t::~data_t()
{
    owner.reset();
    parts.clear();
}

std::wstring base_valets_menu_t::data_t::name() const { return camp_text(valet_id, 0, 1); }

std::wstring base_valets_menu_t::data_t::right_text() const
{
    // Id 0 means the row has no valet, so it is not looked up.
    const data::valet_record_t* valet = valet_id != 0 ? data::get_valet(valet_id) : nullptr;
    if (!valet)
        return {};
    return FormatTranslation(L"%d%s", L"%d%s", {valet->level, L""});
}

void base_valets_menu_t::data_t::describe(attachments_t& attachments, std::int32_t) const
{
    // The list may already hold parts from elsewhere. Remembering its size lets the row keep
    // references to just the parts that describe_valet adds, replacing those of the previous call;
    // a derived row's override is covered as well.
    const std::size_t first = attachments.size();
    describe_valet(attachments, system->balloon_viewer != nullptr);
    parts.assign(attachments.begin() + std::ptrdiff_t(first), attachments.end());
}

void base_valets_menu_t::data_t::describe_valet(attachments_t& attachments, bool viewer) const
{
    if (viewer)
        if (auto part = valet_description(*system, valet_id, style))
            attachments.push_back(std::move(part));
}

void base_valets_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows)
{
    for (const std::int32_t id : listed_valets())
        add_data_row(rows, make_valet_row(id));
}

void base_valets_menu_t::plugin_t::adjust_position(float& x, float& y)
{
    x = list_x(width());
    y = 133.0f;
}

} // namespace tovel::camp
