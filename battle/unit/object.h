// Battle objects: everything that stands on a battle floor. Units act (player, companions,
// enemies and other computer-controlled units, battle/unit/unit.h); lower objects only lie on a
// cell (traps and items, battle/unit/lower.h).
//
// Objects are owned by shared pointers (the battle system's maps) and know themselves weakly.
// Every object has a serial, its identity for the whole battle and in saves: 0x20000000 OR the
// low 24 bits of the battle's creation counter. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/pre_shared.h"
#include "foundation/tlib/value_encoder.h"

namespace tovel::info {
struct unitinf_t;
}
namespace tovel::battle {
class system_t;
}

namespace tovel::battle::unit {

// An action a unit offers: the id of its record, 0 and the action type.
struct action_entry_t {
    int32_t id;
    int32_t zero;
    int32_t type;
};
using action_list_t = std::vector<action_entry_t>;

// A cell position as a pair of ints {x, z}.
struct cell_pos_t {
    int32_t x;
    int32_t z;
};

using serial_map_t = std::map<int32_t, int32_t>;

class object_t : public noncopyable, public std::enable_shared_from_this<object_t> {
public:
    object_t(system_t* owner, int32_t serial, const info::unitinf_t* data, std::shared_ptr<void> pending);
    virtual ~object_t();

    // Writes the object's keys ("unit", "race") into an open object of the value encoding.
    virtual void save(encoder_t& out) const;
    // Renames saved serials after a restore; true when a link was completed.
    virtual bool relink(const serial_map_t& serials);
    // Hands the waiting presentation object to the object's actor.
    virtual void post_to_actor();
    // Hands a presentation object to this object's actor, which keeps it as long as it lives;
    // nothing happens without an actor (see actor_attacher in unit_host.h). True when an actor
    // took it.
    bool attach_to_actor(const std::shared_ptr<void>& item) const;
    // The object's name from the battle texts (category 1, the id of `data`), or empty.
    virtual std::wstring lookup_name() const;
    virtual std::wstring short_name() const;
    // lookup_name, or "R(<id of base_data>)" when there is none.
    virtual std::wstring display_name() const;
    virtual action_list_t actions(int32_t type);
    virtual void offer_actions(action_list_t& list, int32_t type);
    virtual bool can_act(int32_t type);
    virtual const cell_pos_t* position_ref() const = 0;
    virtual bool is_present();

    // Appends this object's action when its record offers one and can_act allows the type.
    void offer_action(action_list_t& list, int32_t type);
    int32_t base_id() const;
    int32_t data_id() const;

    system_t* owner;
    int32_t serial;
    // Held while the object is hidden from view; the presentation releases it when it shows again.
    std::shared_ptr<int32_t> sighting_handle;
    std::shared_ptr<void> pending;
    const info::unitinf_t* base_data;
    const info::unitinf_t* data;
};

// The serial of a new object from the battle's creation counter, which it advances.
int32_t make_serial(uint32_t& counter);

// Where battle objects find their names: the battle texts (category 1, key = record id). Tests may
// install another lookup; null restores the battle texts.
using name_lookup_t = std::wstring (*)(int32_t id);
void set_name_lookup(name_lookup_t lookup);

} // namespace tovel::battle::unit
