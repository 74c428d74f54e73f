// Markers: whether a unit is marked (on the radar and by its footer), the blockers that delay a
// marker while presentation commands run, the watcher that finishes it after them, the set of
// units whose marker ended, and the view's marker and radar refresh.
#include <algorithm>
#include <cstdio>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/decorations.h"
#include "battle/floor/floor.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "engine/core/core.h"
#include "foundation/log/debug_log.h"
#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::Interface {

// Decides whether each unit's marker is shown and remembers which markers have ended. An update
// goes by the marker's kind, then by membership in the current set, and last by the view's
// detection bits. A set member is held back while blockers remain or the shared flag returned here
// is on; a watcher node then waits in the core's advancer and finishes it later. Ended units are
// collected in the view, encoded for the snapshot and read back from it. The view's refresh
// updates its actors' markers and redraws the radar when the reveal setting changes.
bool& marker_hold_flag()
{
    static bool flag = false;
    return flag;
}

namespace {

// Kinds 5 and 6 share a bit, as do 7 to 12, so a mask of 0x42 matches all eight of them. Any other
// unlisted kind gives 0 and cannot be detected.
std::uint32_t detection_bit(std::int32_t kind)
{
    switch (kind) {
    case 1: return 0x04;
    case 2: return 0x20;
    case 3: return 0x10;
    case 4: return 0x08;
    case 5:
    case 6: return 0x40;
    default: break;
    }
    return kind >= 7 && kind <= 12 ? 0x02u : 0u;
}

} // namespace

class marker_t::watcher_t : public suicider::node_t, public advancer::node_t {
public:
    bool advance(advancer::state_t&) override
    {
        // The marker pointer is raw, so the actor is locked first and held until the update is
        // done; once it is gone, the node ends itself without touching the marker.
        auto actor = owner.lock();
        if (!actor) {
            suicide();
            return true;
        }
        drop_expired_back(marker->blockers);
        if (!marker->blockers.empty())
            return true;
        // With the hold flag on, update would skip the finishing branch and this node would end
        // with the marker unfinished. The flag is shared, so its old value is put back.
        const bool saved = marker_hold_flag();
        marker_hold_flag() = false;
        marker->update(context);
        marker_hold_flag() = saved;
        suicide();
        return true;
    }
    std::weak_ptr<actor_t> owner;
    marker_t* marker = nullptr;
    implement_t* context = nullptr;
};

void marker_t::update(implement_t* view)
{
    if (kind == 0) {
        shown = false;
        return;
    }
    if (kind == 13 || ended) {
        shown = true;
        return;
    }
    if (in_set) {
        if (!marker_hold_flag()) {
            drop_expired_back(blockers);
            if (blockers.empty()) {
                shown = true;
                // Kinds 1 to 6 stay shown until the ended state is cleared; 7 to 12 are shown now
                // but judged again at the next update.
                if (kind >= 1 && kind <= 6) {
                    ended = true;
                    if (view) {
                        view->markers.ended.insert(unit);
                        view->markers.encoded_stale = true;
                    }
                }
                return;
            }
        }
        auto actor = self.lock();
        // One live watcher is enough, so further updates during the wait add none. The marker
        // refers to it only weakly, which is why the core is given the node to own.
        if (actor && watcher.expired() && view && view->core) {
            auto node = std::make_shared<watcher_t>();
            node->owner = actor;
            node->marker = this;
            node->context = view;
            watcher = node;
            view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(node));
            core::own(view->core->owned(), node);
        }
    }
    // A waiting set member also gets here, so detection can show it early. Without a view no bit
    // is set and the marker hides.
    const std::uint32_t flags = view ? view->markers.detection : 0u;
    shown = flags != 0 && (flags & detection_bit(kind)) != 0;
}

// Membership in the set is left as it was, so a later update can end the marker again.
void marker_t::reset(implement_t* view)
{
    shown = false;
    if (kind == 13) {
        ended = true;
        return;
    }
    if (ended) {
        ended = false;
        if (view) {
            view->markers.ended.erase(unit);
            view->markers.encoded_stale = true;
        }
    }
}

void actor_t::add_marker_blocker(const std::weak_ptr<void>& token)
{
    if (token.expired())
        return;
    drop_expired_back(marker.blockers);
    // The token is listed before the update, or a set member with no other blocker could finish at
    // once.
    marker.blockers.push_back(token);
    marker.update(view);
}

void actor_t::set_marker_cell(std::int32_t x, std::int32_t y)
{
    if (marker.cell[0] == x && marker.cell[1] == y)
        return;
    marker.cell[0] = x;
    marker.cell[1] = y;
    marker.room = room_of_cell(x, y);
}

actor_t::radar_point_t actor_t::radar_position() const
{
    // The last override still alive wins. Its owner is returned with the pointer, so the position
    // stays valid while the caller holds the result; the fallback points into this actor and
    // carries no owner.
    for (auto it = position_overrides.rbegin(); it != position_overrides.rend(); ++it)
        if (auto live = it->lock())
            return {live.get(), live};
    return {&display_position, nullptr};
}

stratum::implement_t* implement_t::radar_floor() const
{
    if (floor)
        return floor;
    const battle::system_t* system = battle::running_system();
    return system ? system->floor_view.floor : nullptr;
}

void implement_t::refresh_markers_and_radar(bool keep_revealed)
{
    for (auto& [unit, actor] : actors)
        if (actor)
            actor->marker.update(this);
    const bool revealed = (settings & 1u) != 0;
    if (revealed == revealed_seen)
        return;
    revealed_seen = revealed;
    stratum::implement_t* floor = radar_floor();
    if (!floor)
        return;
    if (!revealed && !keep_revealed) {
        // Only the seen bit is cleared; the other marks of a cell stay.
        for (ROGUE::SCell& cell : floor->map().cells)
            cell.marks &= ~std::uint32_t(ROGUE::mark_seen);
        floor->map().radar_redraw();
    } else {
        // Marks every cell seen and redraws.
        floor->reveal_all();
    }
}

void implement_t::refresh_markers(const std::set<UNIT_ID>& units, bool keep_revealed)
{
    // Cleared before the loop, because the updates below insert the units that end now.
    markers.ended.clear();
    markers.encoded_stale = true;
    for (auto& [unit, actor] : actors)
        if (actor) {
            actor->marker.in_set = units.count(unit) != 0;
            actor->marker.update(this);
        }
    refresh_markers_and_radar(keep_revealed);
}

std::vector<std::uint8_t> encode_marker_set(const std::set<UNIT_ID>& units)
{
    encoder_t root = encoder_create_array(false);
    for (UNIT_ID unit : units)
        pack_int(root, unit);
    return encoder_finish(root);
}

// Damaged bytes, including any left over after the array, give false and an empty result. Ids
// gather in a local set, so a bad item halfway leaves nothing partial behind. No bytes at all
// means an empty set.
bool decode_marker_set(const std::vector<std::uint8_t>& bytes, std::set<UNIT_ID>& out)
{
    out.clear();
    if (bytes.empty())
        return true;
    const std::uint8_t* cursor = bytes.data();
    const std::uint8_t* end = cursor + bytes.size();
    const packed_value_t value = decode_value(cursor, end, false);
    const auto* items = value.array();
    if (!items || cursor != end)
        return false;
    std::set<UNIT_ID> units;
    for (const packed_value_t& item : *items) {
        if (!item.is_scalar())
            return false;
        const auto id = encoded_value_to_int(item.element(), item.buffer_end(), item.pool().get());
        if (!id.ok)
            return false;
        units.insert(id.value);
    }
    out = std::move(units);
    return true;
}

void implement_t::save_marker_state(encoder_t& snapshot)
{
    // The set is encoded again only after a change; other saves reuse the cached bytes.
    if (markers.encoded_stale) {
        markers.encoded = encode_marker_set(markers.ended);
        markers.encoded_stale = false;
    }
    encoder_put_key(snapshot, "marker");
    encoder_put_binary(snapshot, markers.encoded.data(), markers.encoded.data() + markers.encoded.size());
}

std::set<UNIT_ID> implement_t::take_marker_state(const packed_value_t& snapshot)
{
    markers.encoded.clear();
    if (const packed_value_t* entry = snapshot.find("marker")) {
        const value_binary_t bytes = packed_value_to_binary(*entry);
        if (bytes.ok)
            markers.encoded.assign(bytes.first, bytes.last);
        else
            debug_printf("battle snapshot: the \"marker\" entry is no binary; no marker has ended\n");
    }
    std::set<UNIT_ID> units;
    if (!decode_marker_set(markers.encoded, units)) {
        debug_printf("battle snapshot: the \"marker\" entry (%u bytes) is damaged; no marker has ended\n",
                     unsigned(markers.encoded.size()));
        markers.encoded.clear();
    }
    // The units are returned, not put in the ended set, so the cache is marked stale: the next
    // save must encode the set as it is then, not repeat the bytes read here.
    markers.ended.clear();
    markers.encoded_stale = true;
    return units;
}

} // namespace tovel::Interface
