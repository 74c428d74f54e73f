// Saving a unit into the value encoding, its init record back from a saved value, and relinking
// its hug link once every object of a restored battle exists.
#include <algorithm>

#include "battle/logic/controllers.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_save.h"
#include "data/values.h"

namespace tovel::battle::unit {

// Writes the object part first, then the unit's fields as key and value pairs. The controllers and
// the hug link are written only when present, so a missing key means there was none.
void unit_t::save(encoder_t& out) const
{
    object_t::save(out);
    encoder_put_key(out, "x");
    pack_int(out, x);
    encoder_put_key(out, "z");
    pack_int(out, z);
    encoder_put_key(out, "dir");
    pack_int(out, dir);
    data::write_named_uint64(out, "seeds", seeds.state());
    encoder_put_key(out, "type");
    pack_uint(out, type);
    if (pc) {
        encoder_put_key(out, "pc");
        encoder_t array = pack_begin_array(out);
        pc->save(array);
        pack_end_array(array);
    }
    if (ai) {
        encoder_put_key(out, "ai");
        encoder_t array = pack_begin_array(out);
        ai->save(array);
        pack_end_array(array);
    }
    // Stored as an array of one number, the form in which read_unit_init looks it up.
    encoder_put_key(out, "general");
    {
        encoder_t array = pack_begin_array(out);
        pack_int(array, general);
        pack_end_array(array);
    }
    if (const hug_t* link = hug.owned.get()) {
        encoder_put_key(out, "hug2");
        encoder_t array = pack_begin_array(out);
        // The order is the format: read_unit_init assigns the numbers by position, with the second
        // serial ahead of the first.
        for (int32_t v : {link->second_serial, link->first_serial, link->dir, link->x, link->z, link->prev_x,
                          link->prev_z, link->anchor_x, link->anchor_z})
            pack_int(array, v);
        pack_end_array(array);
    }
}

// Acts only on a link that was loaded but has no live partner yet. Saved serials 12 and 15 with a
// map of 12 to 3 and 15 to 4 become 3 and 4; the unit with serial 3 then looks up object 4 and
// restores the hug with it.
bool unit_t::relink(const serial_map_t& serials)
{
    if (!hug.owned || !hug.second.expired())
        return false;
    hug_t& link = *hug.owned;
    // Translation must precede the comparison with this unit's serial, which is a new one. A
    // serial missing from the map is kept as it stands.
    if (auto it = serials.find(link.first_serial); it != serials.end())
        link.first_serial = it->second;
    if (auto it = serials.find(link.second_serial); it != serials.end())
        link.second_serial = it->second;
    if (link.first_serial == serial) {
        if (auto other = unit_host().find_object(owner, link.second_serial))
            if (auto* second = dynamic_cast<unit_t*>(other.get())) {
                restore_hug(*second, *this);
                return true;
            }
    }
    // Reached when this unit is not the first of the pair or the partner cannot be found as a
    // unit; the link is dropped so that no half-restored hug remains.
    hug.owned.reset();
    hug.second.reset();
    return false;
}

int32_t read_saved_race(const packed_value_t& saved, int32_t def)
{
    return data::read_int_value(saved.find("race"), def);
}

int32_t read_saved_serial(const packed_value_t& saved, int32_t def)
{
    return data::read_int_value(saved.find("unit"), def);
}

unit_init_t read_unit_init(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                           const packed_value_t& saved, uint32_t type)
{
    unit_init_t init;
    init.owner = owner;
    // The unit gets a new serial from the caller's counter, which is why the serials inside a
    // saved hug need relink later.
    init.serial = make_serial(counter);
    init.data = record;
    init.x = data::read_int_value(saved.find("x"), 0);
    init.z = data::read_int_value(saved.find("z"), 0);
    init.dir = data::read_int_value(saved.find("dir"), 4);
    int64_t seeds = 0;
    if (const packed_value_t* s = saved.find("seeds"); s && data::value_to_int64(seeds, *s)) {
        // The low half goes to seed_lo and the high half to seed_hi: 0x0000000500000007 gives 7
        // and 5.
        init.seed_lo = uint32_t(uint64_t(seeds));
        init.seed_hi = uint32_t(uint64_t(seeds) >> 32);
    } else {
        init.seed_lo = 0;
        init.seed_hi = 0x139408Du;
    }
    // An all-zero state would stay zero for ever: it reads as missing.
    if (init.seed_lo == 0 && init.seed_hi == 0)
        init.seed_hi = 0x139408Du;
    init.type = type;
    logic::load_controllers_into(init, saved);
    if (const auto* general = data::find_array_member(saved, "general"); general && !general->empty())
        init.general = data::value_to_int((*general)[0], 0);
    if (const auto* link = data::find_array_member(saved, "hug2")) {
        auto h = std::make_shared<hug_t>();
        const int32_t defaults[9] = {0, 0, -1, -1, -1, -2, -2, -1, -1};
        int32_t v[9];
        // A short array is filled up from the defaults: with five numbers saved, prev_x and prev_z
        // become -2 and the anchor -1.
        for (size_t i = 0; i < 9; ++i)
            v[i] = i < link->size() ? data::value_to_int((*link)[i], defaults[i]) : defaults[i];
        h->second_serial = v[0];
        h->first_serial = v[1];
        h->dir = v[2];
        h->x = v[3];
        h->z = v[4];
        h->prev_x = v[5];
        h->prev_z = v[6];
        h->anchor_x = v[7];
        h->anchor_z = v[8];
        init.hug = h;
    }
    return init;
}

} // namespace tovel::battle::unit
