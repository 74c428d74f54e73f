// Item rows and the item description.
#include "camp/menus/item_data.h"

#include <cstdio>

#include "camp/core/camp_io.h"
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "data/btConfig.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/tuning.h"
#include "ui/widget/image_tables.h"

namespace tovel::camp {

namespace {

// Skill looked up as the target for every record of kind 6, whatever the item's own skill is.
constexpr std::int32_t item_target_skill = 0x10000020;

} // namespace

std::pair<std::int32_t, std::int32_t> item_data_t::key() const
{
    // Level counts only for equipment: the same id at levels 2 and 3 gives two keys, while other
    // items share one key per id.
    return {entry.id, entry.is_equipment() ? entry.level : 0};
}

std::wstring item_data_t::name() const
{
    // Stays 0 for unowned gear, non-equipment or an owner without an image, so the name then
    // starts with {00}.
    std::int32_t icon = 0;
    if (entry.is_equipment() && entry.owner != 0)
        if (const widget::imageinf_t* image = widget::find_image((entry.owner & 0xFFFFF) | 0x21100000))
            icon = image->icon;
    wchar_t code[16];
    // Only the low byte is written, as two hex digits: icon 10 becomes {0a}.
    std::swprintf(code, 16, L"{%02x}", unsigned(icon) & 0xFFu);
    return code + std::wstring(data::compose_text(entry, 0, 3, 8, 3, 8, true, true, false).view());
}

std::wstring item_data_t::right_text() const
{
    if (entry.is_equipment())
        return {};
    // A stackable item shows its count even when it is x1; an item with a stack limit of 1 shows
    // it only above one.
    if (entry.count > 1 || data::stack_limit(entry.info) > 1)
        return L"x" + std::to_wstring(entry.count);
    return {};
}

bool item_data_t::is_registrable() const
{
    if (!entry.info || entry.id == 0)
        return false;
    const std::int32_t kind = entry.info->kind;
    if (kind < 6 || kind > 10)
        return false;
    // Two appraisal states pass outright, state 0 depends on the item's default, and any other
    // state is refused.
    const std::uint32_t state = entry.flags & data::item_appraisal_mask;
    if (state == 0x10 || state == 0x18)
        return true;
    return state == 0 && entry.info->identified_by_default();
}

void item_data_t::describe(attachments_t& attachments, std::int32_t mode) const
{
    describe_item(*this, attachments, mode);
}

bool item_data_t::is_bag_row() const
{
    // Compares the container's address, so a row held elsewhere, or with no holding, is not a bag
    // row.
    const holding_t* h = holding();
    return h && h->container == &data::bag().get();
}

// The bounds-checked at() throws for a bad index; a negative one turns into a huge size_t and
// throws too.
belongings_item_data_t::belongings_item_data_t(system_t& system, std::int32_t bag_index)
    : packed_items_item_data_t(system, data::bag().get().entries.at(std::size_t(bag_index)), &data::bag().get(),
                               bag_index)
{
}

// Appends the target caption, then the status preview, then the item card to out. An empty,
// unidentified or io-less entry goes straight to the card.
void describe_item(const item_data_t& row, attachments_t& out, std::int32_t mode)
{
    system_t& system = *row.system;
    io_t* io = system.io_raw;
    const data::item_t& entry = row.entry;
    const std::int32_t player = active_player_id();
    const bool held = entry.is_equipment() && entry.owner != 0;
    if (entry.id != 0 && data::is_identified(entry) && io) {
        // 1. What the item aims at.
        const info::skillinf_t* own = find_skill(entry.id);
        if (entry.record_kind() == 6) {
            if (const info::skillinf_t* target = find_skill(item_target_skill))
                push_caption(system, out, io->get_targets_of(target, own));
        } else if (!held && own) {
            push_caption(system, out, io->get_targets(own));
        }
        // 3. The status with the entry worn or taken off.
        const std::int32_t kind = entry.record_kind();
        if (system.status_viewer && kind >= 7 && kind <= 9) {
            // Wear is judged on the bag's own entry, found by index; an index out of range leaves
            // this null and counts as not worn.
            const data::item_t* bag_entry = nullptr;
            if (row.is_bag_row()) {
                const auto& bag = data::bag().get();
                const std::int32_t index = row.holding()->index;
                if (index >= 0 && std::size_t(index) < bag.entries.size())
                    bag_entry = &bag.entries[std::size_t(index)];
            }
            // Owner 0 means nobody, so without the player check unowned gear would match a player
            // id of 0.
            const bool worn_by_player = bag_entry && bag_entry->is_equipment() && bag_entry->owner == player &&
                                        player != 0;
            // Mode 3 picks for itself: preview taking off what the player wears, otherwise putting
            // it on.
            if (mode == 3)
                mode = worn_by_player ? 2 : 1;
            row.describe_mode(mode);
            bool done = false;
            if (mode < 0) {
                if (entry.level < tuning::refine_limit()) {
                    // A negative mode is a level gain: mode -2 on a level 4 entry previews level
                    // 6, on a copy so the row stays unchanged.
                    data::item_t raised = entry;
                    raised.level += -mode;
                    if (auto holder = status_preview(system, &raised, true, 0))
                        out.push_back(holder);
                    if (system.balloon_viewer)
                        out.push_back(system.balloon_viewer->item_card(entry, -mode, false));
                    // The raised item's card replaces the ordinary help card, so the code below
                    // must not run.
                    return;
                }
                // At the refine limit there is no gain to show, so the plain wearing preview is
                // used.
                mode = 1;
            }
            if (!done && mode == 1) {
                const bool may = row.is_bag_row() ? io->can_equip(row.holding()->index, true)
                                                  : data::equip_check(entry, player) == 0;
                if (may)
                    if (auto holder = status_preview(system, &entry, true, 0))
                        out.push_back(holder);
            } else if (!done && mode == 2 && worn_by_player) {
                if (auto holder = status_preview(system, bag_entry, false, 0))
                    out.push_back(holder);
            }
        }
    }
    // 4. The item card.
    if (system.balloon_viewer)
        out.push_back(system.balloon_viewer->show_item_help(entry));
}

} // namespace tovel::camp
