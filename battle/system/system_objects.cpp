// Floor objects of the battle: traps and other fixed objects put on the floor.
#include <climits>
#include <cstring>

#include "battle/system/system.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// btUnit bytes read for floor objects.
constexpr size_t subkind_offset = 20, level_offset = 32, number_offset = 40, trap_flags_offset = 71;

bool is_trap_kind(int32_t kind)
{
    return kind == 3 || kind == 4 || kind == 5 || kind == 12;
}

} // namespace

uint8_t record_byte(const info::unitinf_t& record, size_t offset)
{
    uint8_t b = 0;
    if (offset < sizeof record)
        std::memcpy(&b, reinterpret_cast<const uint8_t*>(&record) + offset, 1);
    return b;
}

int32_t record_int(const info::unitinf_t& record, size_t offset)
{
    int32_t v = 0;
    if (offset + sizeof v <= sizeof record)
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof v);
    return v;
}

std::shared_ptr<unit::lower_t> system_t::add_trap(const info::unitinf_t& record, stratum::grid_point_t cell,
                                                  int32_t level, int32_t reveal)
{
    // Items have their own maker; the kind test comes before the serial is taken.
    if (record.is_item())
        return nullptr;
    unit::lower_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = &record;
    init.x = cell.x;
    init.z = cell.y;
    const bool concealed = (record_byte(record, trap_flags_offset) & 0x01) != 0;
    std::shared_ptr<unit::lower_t> object;
    if (is_trap_kind(record.kind)) {
        init.no = level != 0 ? level : record_int(record, level_offset);
        init.ext = concealed ? 1 : 0;
        init.rem = record_byte(record, subkind_offset) == 5 ? record_int(record, number_offset) : unit::ltrap_t::unlimited;
        auto trap = std::make_shared<unit::ltrap_t>(init);
        if (reveal != 0)
            trap->ext = reveal < 0 && concealed ? 1 : 0;
        object = trap;
    } else {
        object = std::make_shared<unit::lower_t>(init);
    }
    cell_index.add(object);
    if (record.id == 1015 || record.id == 1016)
        drop_object_cells();
    return object;
}

} // namespace tovel::battle
