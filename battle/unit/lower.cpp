/*
 * Saves, restores and names the objects that lie on one cell: traps with a remaining count, and
 * items. Each save() writes its base's keys first and then its own, and the restore functions read
 * those keys back into an init record, from which the constructors copy their fields. A key added
 * on one side needs its counterpart on the other.
 */
#include "battle/unit/lower.h"

#include <cwchar>

#include "data/item_names.h"
#include "data/values.h"

namespace tovel::battle::unit {

lower_t::lower_t(const lower_init_t& init) : object_t(init.owner, init.serial, init.data, init.pending)
{
    x = init.x;
    z = init.z;
}

lower_t::~lower_t() = default;

void lower_t::save(encoder_t& out) const
{
    object_t::save(out);
    encoder_put_key(out, "x");
    pack_int(out, x);
    encoder_put_key(out, "z");
    pack_int(out, z);
}

const cell_pos_t* lower_t::position_ref() const
{
    // The pointer leads to a member refreshed on each call, so a caller that keeps it sees the old
    // cell after a move until someone asks again.
    position_ = {x, z};
    return &position_;
}

ltrap_t::ltrap_t(const lower_init_t& init) : lower_t(init), ext(init.ext), rem(init.rem), no(init.no) {}

void ltrap_t::save(encoder_t& out) const
{
    lower_t::save(out);
    // Values equal to the defaults are left out; restore_trap_record() fills a missing key with 0,
    // false or unlimited, so both sides must agree on them.
    if (no != 0) {
        encoder_put_key(out, "no");
        pack_int(out, no);
    }
    if (ext) {
        encoder_put_key(out, "ext");
        pack_put_bool(out, true);
    }
    if (rem != unlimited) {
        encoder_put_key(out, "rem");
        pack_int(out, rem);
    }
}

std::wstring ltrap_t::short_name() const
{
    if (rem == unlimited)
        return lookup_name();
    const std::wstring name = lookup_name();
    // The 24 extra characters hold the brackets, up to 11 characters of number and the terminator.
    // A name "Pit" with 3 remaining gives "Pit(3)"; the resize then cuts the padding, or leaves an
    // empty string if formatting failed.
    std::wstring out(name.size() + 24, L'\0');
    int n = swprintf(out.data(), out.size(), L"%ls(%d)", name.c_str(), int(rem));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

litem_t::litem_t(const lower_init_t& init) : lower_t(init), item(init.item) {}

void litem_t::save(encoder_t& out) const
{
    lower_t::save(out);
    // Id 0 means no item, so no key is written and the restored record keeps its default item.
    if (item.id == 0)
        return;
    encoder_put_key(out, "item");
    encoder_t array = pack_begin_array(out);
    data::encode_item(array, item);
    pack_end_array(array);
}

namespace {

std::wstring item_name(const data::item_t& item, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4,
                       bool decorate, bool show_level, bool ignore_identification)
{
    const tovel::shared_wstring name =
        data::compose_text(item, v0, v1, v2, v3, v4, decorate, show_level, ignore_identification);
    return std::wstring(name.c_str(), size_t(name.length()));
}

} // namespace

std::wstring litem_t::lookup_name() const
{
    return item_name(item, 0, 5, 10, 3, 8, true, true, false);
}

std::wstring litem_t::short_name() const
{
    // Differs from lookup_name() in the second and third numbers alone, 3 and 8 instead of 5 and
    // 10.
    return item_name(item, 0, 3, 8, 3, 8, true, true, false);
}

std::wstring litem_t::display_name() const
{
    // Uses the numbers of lookup_name() but turns off decoration and level and ignores
    // identification.
    return item_name(item, 0, 5, 10, 3, 8, false, false, true);
}

lower_init_t restore_lower_record(system_t* owner, uint32_t& counter, const info::unitinf_t* data,
                                  const packed_value_t& saved)
{
    lower_init_t init;
    init.owner = owner;
    // The serial comes from the caller's counter and is not read from the saved value, so serials
    // follow the order in which objects are restored.
    init.serial = make_serial(counter);
    init.data = data;
    init.x = data::read_int_value(saved.find("x"), 0);
    init.z = data::read_int_value(saved.find("z"), 0);
    if (const packed_value_t* item = saved.find("item"); item && item->array()) {
        // The item's encoded form, also accepted wrapped in a one-element array.
        const packed_value_t::array_t& a = *item->array();
        init.item = data::decode_item(a.size() == 1 && a[0].array() ? a[0] : *item);
    }
    return init;
}

lower_init_t restore_trap_record(system_t* owner, uint32_t& counter, const info::unitinf_t* data,
                                 const packed_value_t& saved)
{
    lower_init_t init;
    init.owner = owner;
    init.serial = make_serial(counter);
    init.data = data;
    init.x = data::read_int_value(saved.find("x"), 0);
    init.z = data::read_int_value(saved.find("z"), 0);
    init.no = data::read_int_value(saved.find("no"), 0);
    const packed_value_t* ext = saved.find("ext");
    init.ext = ext && data::value_to_bool(*ext, false) ? 1 : 0;
    // A trap saved without a count comes back as unlimited, matching what save() leaves out.
    init.rem = data::read_int_value(saved.find("rem"), ltrap_t::unlimited);
    return init;
}

} // namespace tovel::battle::unit
