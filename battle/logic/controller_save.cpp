// The controllers' saved form: an array in the unit's saved map under "pc" (11 elements) or "ai"
// (50 elements), version 1 first. One table a controller lists every element in order with its
// stored type; the writer and the reader both walk it, so the two cannot drift apart.
//
// Reading never fails as a whole: a save that ends early or holds an element of the wrong type
// leaves the field at its initial value (generators take a fixed state), and only a wrong
// version drops the controller. The loaded generators are then stirred by the clock, so a
// restored battle does not replay the same draws.
#include <cmath>
#include <cstring>

#include "battle/logic/controllers.h"
#include "data/values.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"

namespace tovel::battle::logic {

namespace {

// The state a generator takes when its element is missing or unreadable.
constexpr uint64_t fallback_generator_state = 0x0139408D00000000ull;
constexpr int32_t save_version = 1;

controller_clock_t g_clock = nullptr;

double clock_now()
{
    return g_clock ? g_clock() : GetClockSeconds();
}

enum class el : uint8_t {
    version,
    int_,        // pack_int
    uint_,       // pack_uint
    uint32,      // pack_uint of an unsigned field
    bool_,
    rng,         // one of ai_t::rng, by index
    range_rng,   // the shared optional generator; null when absent
    aux_rng,     // the owned optional generator; null when absent
    cells,       // a cell list
    scope_cells, // a cell list, null when empty; 0xFFFFFFFF is skipped on reading
    pick,        // passive_pick: [rng, id] or null
    used_skills, // ids ascending; null when not tracked or empty
    aims,        // last_hit and pending_aim: six values, null when neither is set
    draws,       // passive_draws: id, decision pairs ascending; null when empty
    presence,    // area_presence; stored as 2, -2 or 0 on reading
    skipped,     // written, never read back
};

template <typename T>
struct element_t {
    el kind;
    int32_t T::*i = nullptr;
    bool T::*b = nullptr;
    std::deque<int32_t> T::*cells = nullptr;
    int index = 0;
    uint32_t T::*u = nullptr;
};

template <typename T>
constexpr element_t<T> e_int(int32_t T::*m)
{
    return {el::int_, m};
}
template <typename T>
constexpr element_t<T> e_uint(int32_t T::*m)
{
    return {el::uint_, m};
}
template <typename T>
constexpr element_t<T> e_bool(bool T::*m)
{
    return {el::bool_, nullptr, m};
}
template <typename T>
constexpr element_t<T> e_cells(std::deque<int32_t> T::*m, el kind = el::cells)
{
    return {kind, nullptr, nullptr, m};
}
template <typename T>
constexpr element_t<T> e_kind(el kind, int index = 0)
{
    return {kind, nullptr, nullptr, nullptr, index};
}

const element_t<pc_t> pc_elements[] = {
    e_kind<pc_t>(el::version),
    e_bool<pc_t>(&log_t::moved),
    e_int<pc_t>(&log_t::rest_phase),
    e_bool<pc_t>(&pc_t::haste_phase),
    e_cells<pc_t>(&log_t::trail),
    e_bool<pc_t>(&log_t::had_turn),
    e_uint<pc_t>(&pc_t::exit_cell),
    e_kind<pc_t>(el::range_rng),
    e_int<pc_t>(&log_t::trail_reset_mark),
    e_uint<pc_t>(&log_t::trail_reset_epoch),
    // The player's area presence is written but a restored player starts without one.
    {el::skipped, &log_t::area_presence},
};
static_assert(std::size(pc_elements) == 11);

const element_t<ai_t> ai_elements[] = {
    e_kind<ai_t>(el::version),
    e_bool<ai_t>(&log_t::moved),
    e_int<ai_t>(&log_t::rest_phase),
    e_bool<ai_t>(&ai_t::acted),
    e_bool<ai_t>(&ai_t::stepped),
    e_uint<ai_t>(&ai_t::roam_goal),
    e_kind<ai_t>(el::rng, 0),
    e_kind<ai_t>(el::rng, 1),
    e_cells<ai_t>(&ai_t::recent_exits),
    e_cells<ai_t>(&log_t::trail),
    e_kind<ai_t>(el::rng, 2),
    e_kind<ai_t>(el::aux_rng),
    e_bool<ai_t>(&ai_t::turn_over),
    e_bool<ai_t>(&ai_t::moved_this_turn),
    e_bool<ai_t>(&log_t::had_turn),
    e_int<ai_t>(&ai_t::last_skill_id),
    e_int<ai_t>(&ai_t::roam_steps),
    e_int<ai_t>(&ai_t::sighting),
    e_int<ai_t>(&ai_t::chase),
    e_int<ai_t>(&ai_t::wander),
    e_bool<ai_t>(&ai_t::alerted),
    e_int<ai_t>(&ai_t::hits_taken),
    e_int<ai_t>(&ai_t::fear),
    e_bool<ai_t>(&ai_t::item_taken),
    e_bool<ai_t>(&ai_t::extra_pass_blocked),
    {el::presence, &log_t::area_presence},
    e_kind<ai_t>(el::pick),
    e_int<ai_t>(&ai_t::condition_countdown),
    e_bool<ai_t>(&ai_t::spawned),
    e_int<ai_t>(&ai_t::combine_count),
    e_uint<ai_t>(&ai_t::combine_turn),
    e_kind<ai_t>(el::range_rng),
    e_kind<ai_t>(el::rng, 3),
    e_int<ai_t>(&ai_t::session_stamp_a),
    e_bool<ai_t>(&ai_t::hidden),
    e_uint<ai_t>(&ai_t::noticed_turn),
    e_cells<ai_t>(&ai_t::scope_cells, el::scope_cells),
    e_int<ai_t>(&ai_t::session_stamp_b),
    e_int<ai_t>(&log_t::trail_reset_mark),
    e_uint<ai_t>(&log_t::trail_reset_epoch),
    e_uint<ai_t>(&ai_t::leader_cell),
    e_uint<ai_t>(&ai_t::trap_ex_index),
    e_uint<ai_t>(&ai_t::summon_index),
    e_bool<ai_t>(&ai_t::used_skills_tracked),
    e_kind<ai_t>(el::used_skills),
    {el::uint32, nullptr, nullptr, nullptr, 0, &ai_t::hit_by_sides},
    e_uint<ai_t>(&ai_t::last_back_step_turn),
    e_kind<ai_t>(el::aims),
    e_uint<ai_t>(&ai_t::self_action_turn),
    // Last, so that a save from before it reads as a controller that has drawn nothing yet.
    e_kind<ai_t>(el::draws),
};
static_assert(std::size(ai_elements) == 50);

// ---- writing ----

// A value as type 5 or 4 in the size class that holds it as a signed number.
void put_signed_class(encoder_t& out, uint8_t type, int32_t value)
{
    const uint8_t size_class = value == 0 ? 0 : value >= -128 && value <= 127 ? 1 : value >= -32768 && value <= 32767 ? 2 : 3;
    encoder_put_type(out, type, size_class);
    if (size_class == 0)
        return;
    std::vector<uint8_t>& bytes = out.state()->output;
    const int width = 1 << (size_class - 1);
    for (int k = 0; k < width; ++k)
        bytes.push_back(uint8_t(uint32_t(value) >> (8 * k)));
}

void put_cells(encoder_t& out, const std::deque<int32_t>& cells)
{
    encoder_t array = pack_begin_array(out);
    for (int32_t c : cells)
        put_signed_class(array, encoded_uint, c);
    pack_end_array(array);
}

void put_optional_rng(encoder_t& out, const xorshift64_t* rng)
{
    if (rng)
        data::pack_uint64(out, rng->state());
    else
        pack_put_null(out);
}

template <typename T>
void write_elements(const T& c, const element_t<T>* first, const element_t<T>* last, encoder_t& out)
{
    for (const element_t<T>* e = first; e != last; ++e) {
        switch (e->kind) {
        case el::version:
            pack_int(out, save_version);
            break;
        case el::int_:
        case el::presence:
        case el::skipped:
            pack_int(out, c.*(e->i));
            break;
        case el::uint_:
            pack_uint(out, uint32_t(c.*(e->i)));
            break;
        case el::uint32:
            pack_uint(out, c.*(e->u));
            break;
        case el::bool_:
            pack_put_bool(out, c.*(e->b));
            break;
        case el::cells:
            put_cells(out, c.*(e->cells));
            break;
        case el::scope_cells:
            if ((c.*(e->cells)).empty())
                pack_put_null(out);
            else
                put_cells(out, c.*(e->cells));
            break;
        case el::range_rng:
            put_optional_rng(out, c.range_rng.get());
            break;
        default:
            if constexpr (std::is_same_v<T, ai_t>) {
                switch (e->kind) {
                case el::rng:
                    data::pack_uint64(out, c.rng[size_t(e->index)].state());
                    break;
                case el::aux_rng:
                    put_optional_rng(out, c.aux_rng.get());
                    break;
                case el::pick:
                    if (c.passive_pick) {
                        encoder_t pick = pack_begin_array(out);
                        data::pack_uint64(pick, c.passive_pick->rng.state());
                        pack_int(pick, c.passive_pick->id);
                        pack_end_array(pick);
                    } else {
                        pack_put_null(out);
                    }
                    break;
                case el::used_skills:
                    if (c.used_skills_tracked && !c.used_skills.empty()) {
                        encoder_t ids = pack_begin_array(out);
                        for (int32_t id : c.used_skills)
                            put_signed_class(ids, encoded_int, id);
                        pack_end_array(ids);
                    } else {
                        pack_put_null(out);
                    }
                    break;
                case el::draws:
                    if (!c.passive_draws.empty()) {
                        encoder_t draws = pack_begin_array(out);
                        for (const auto& [id, decided] : c.passive_draws) {
                            put_signed_class(draws, encoded_int, id);
                            pack_put_bool(draws, decided);
                        }
                        pack_end_array(draws);
                    } else {
                        pack_put_null(out);
                    }
                    break;
                case el::aims:
                    if (c.last_hit.direction == -1 && c.pending_aim.direction == -1) {
                        pack_put_null(out);
                    } else {
                        encoder_t aims = pack_begin_array(out);
                        for (const target_record_t* r : {&c.last_hit, &c.pending_aim}) {
                            pack_int(aims, r->direction);
                            pack_uint(aims, uint32_t(r->turn));
                            pack_uint(aims, uint32_t(r->cell));
                        }
                        pack_end_array(aims);
                    }
                    break;
                default:
                    break;
                }
            }
            break;
        }
    }
}

// ---- reading ----

const value_pool_t* pool_of(const packed_value_t& v)
{
    return v.pool().get();
}

bool is_null(const packed_value_t& v)
{
    return v.is_scalar() && v.element() < v.buffer_end() && (*v.element() & 0x0F) == encoded_null;
}

value_result_t<int32_t> as_int(const packed_value_t& v)
{
    if (!v.is_scalar())
        return {};
    return encoded_value_to_int(v.element(), v.buffer_end(), pool_of(v));
}

value_result_t<uint32_t> as_uint(const packed_value_t& v)
{
    if (!v.is_scalar())
        return {};
    return encoded_value_to_uint(v.element(), v.buffer_end(), pool_of(v));
}

value_result_t<bool> as_bool(const packed_value_t& v)
{
    if (!v.is_scalar())
        return {};
    return encoded_value_to_bool(v.element(), v.buffer_end(), pool_of(v));
}

bool read_generator(xorshift64_t& out, const packed_value_t& v)
{
    int64_t state = 0;
    if (!data::value_to_int64(state, v))
        return false;
    out.set_state(uint64_t(state));
    return true;
}

// A cell element. The writer stores a cell as type 5 in the size class of the signed value, so
// -1 goes out as the single byte 0xFF; read back as an unsigned number that would be cell 255,
// a real cell of the floor. Type-5 elements of classes 1 to 3 are therefore sign-extended from
// their class, which gives back exactly what was written; anything else reads as a uint.
value_result_t<uint32_t> as_cell(const packed_value_t& v)
{
    if (v.is_scalar() && v.element() < v.buffer_end() && (*v.element() & 0x0F) == encoded_uint) {
        const uint8_t size_class = (*v.element() >> 4) & 0x07;
        if (size_class >= 1 && size_class <= 3) {
            const size_t width = size_t(1) << (size_class - 1);
            if (size_t(v.buffer_end() - v.element()) > width) {
                uint32_t raw = 0;
                for (size_t k = 0; k < width; ++k)
                    raw |= uint32_t(v.element()[1 + k]) << (8 * k);
                const int shift = int(32 - 8 * width);
                return {uint32_t(int32_t(raw << shift) >> shift), true};
            }
            return {};
        }
    }
    return as_uint(v);
}

void read_cells(std::deque<int32_t>& out, const packed_value_t& v, bool skip_none)
{
    const packed_value_t::array_t* cells = v.array();
    if (!cells)
        return;
    for (const packed_value_t& c : *cells) {
        const value_result_t<uint32_t> r = as_cell(c);
        const uint32_t cell = r.ok ? r.value : 0xFFFFFFFFu;
        if (skip_none && cell == 0xFFFFFFFFu)
            continue;
        out.push_back(int32_t(cell));
    }
}

template <typename T>
bool read_optional_rng_into(T& out, const packed_value_t& v)
{
    if (is_null(v)) {
        out.reset();
        return true;
    }
    xorshift64_t g;
    if (!read_generator(g, v))
        return false;
    if (out)
        *out = g;
    else
        out.reset(new xorshift64_t(g));
    return true;
}

template <typename T>
void read_elements(T& c, const element_t<T>* table, size_t table_size, const packed_value_t::array_t& in)
{
    const size_t n = std::min(table_size, in.size());
    for (size_t k = 1; k < n; ++k) {
        const element_t<T>& e = table[k];
        const packed_value_t& v = in[k];
        switch (e.kind) {
        case el::int_:
            if (auto r = as_int(v); r.ok)
                c.*(e.i) = r.value;
            break;
        case el::uint_:
            if (auto r = as_uint(v); r.ok)
                c.*(e.i) = int32_t(r.value);
            break;
        case el::uint32:
            if (auto r = as_uint(v); r.ok)
                c.*(e.u) = r.value;
            break;
        case el::bool_:
            if (auto r = as_bool(v); r.ok)
                c.*(e.b) = r.value;
            break;
        case el::presence:
            if (auto r = as_int(v); r.ok)
                c.*(e.i) = r.value > 0 ? 2 : r.value < 0 ? -2 : 0;
            break;
        case el::cells:
            read_cells(c.*(e.cells), v, false);
            break;
        case el::scope_cells:
            read_cells(c.*(e.cells), v, true);
            break;
        case el::range_rng:
            read_optional_rng(c.range_rng, v);
            break;
        default:
            if constexpr (std::is_same_v<T, ai_t>) {
                switch (e.kind) {
                case el::rng:
                    if (!read_generator(c.rng[size_t(e.index)], v))
                        c.rng[size_t(e.index)].set_state(fallback_generator_state);
                    break;
                case el::aux_rng:
                    read_optional_rng(c.aux_rng, v);
                    break;
                case el::pick:
                    if (const packed_value_t::array_t* pick = v.array()) {
                        c.passive_pick = std::make_unique<passive_pick_t>();
                        if (pick->empty() || !read_generator(c.passive_pick->rng, (*pick)[0]))
                            c.passive_pick->rng.set_state(fallback_generator_state);
                        const value_result_t<int32_t> id =
                            pick->size() > 1 ? as_int((*pick)[1]) : value_result_t<int32_t>{};
                        c.passive_pick->id = id.ok ? id.value : 0;
                    } else {
                        c.passive_pick.reset();
                    }
                    break;
                case el::used_skills:
                    if (const packed_value_t::array_t* ids = v.array())
                        for (const packed_value_t& id : *ids)
                            if (auto r = as_int(id); r.ok && r.value != 0)
                                c.used_skills.insert(r.value);
                    break;
                case el::draws:
                    // Pairs of an id and a bool; a damaged pair is left out (drawn afresh).
                    if (const packed_value_t::array_t* draws = v.array())
                        for (size_t k = 0; k + 1 < draws->size(); k += 2)
                            if (auto id = as_int((*draws)[k]); id.ok)
                                if (auto decided = as_bool((*draws)[k + 1]); decided.ok)
                                    c.passive_draws[id.value] = decided.value;
                    break;
                case el::aims:
                    if (const packed_value_t::array_t* aims = v.array()) {
                        auto at = [&](size_t i, bool turn) {
                            const int32_t def = turn ? -2 : -1;
                            if (i >= aims->size())
                                return def;
                            if (turn || i % 3 != 0) {
                                auto r = as_uint((*aims)[i]);
                                return r.ok ? int32_t(r.value) : def;
                            }
                            auto r = as_int((*aims)[i]);
                            return r.ok ? r.value : def;
                        };
                        c.last_hit.set(at(2, false), at(0, false), at(1, true));
                        c.pending_aim.set(at(5, false), at(3, false), at(4, true));
                    } else {
                        c.last_hit.reset();
                        c.pending_aim.reset();
                    }
                    break;
                default:
                    break;
                }
            }
            break;
        }
    }
    // Generators whose element the save did not reach take the fixed state as well.
    if constexpr (std::is_same_v<T, ai_t>)
        for (size_t k = n; k < table_size; ++k)
            if (table[k].kind == el::rng)
                c.rng[size_t(table[k].index)].set_state(fallback_generator_state);
}

// Element 0 must be the version this game writes.
bool version_ok(const packed_value_t& array)
{
    const packed_value_t::array_t* in = array.array();
    if (!in)
        return false;
    const value_result_t<int32_t> v = in->empty() ? value_result_t<int32_t>{} : as_int((*in)[0]);
    return (v.ok ? v.value : 0) == save_version;
}

} // namespace

bool read_optional_rng(std::shared_ptr<xorshift64_t>& out, const packed_value_t& v)
{
    return read_optional_rng_into(out, v);
}

bool read_optional_rng(std::unique_ptr<xorshift64_t>& out, const packed_value_t& v)
{
    return read_optional_rng_into(out, v);
}

void set_controller_clock(controller_clock_t clock)
{
    g_clock = clock;
}

void pc_t::save(encoder_t& array) const
{
    write_elements(*this, std::begin(pc_elements), std::end(pc_elements), array);
}

void ai_t::save(encoder_t& array) const
{
    write_elements(*this, std::begin(ai_elements), std::end(ai_elements), array);
}

std::shared_ptr<pc_t> pc_t::load(const packed_value_t& array)
{
    auto c = std::make_shared<pc_t>();
    c->invalid = true;
    if (!version_ok(array))
        return c;
    read_elements(*c, pc_elements, std::size(pc_elements), *array.array());
    c->invalid = false;
    return c;
}

std::shared_ptr<ai_t> ai_t::load(const packed_value_t& array)
{
    std::shared_ptr<ai_t> c(new ai_t(loading_t{}));
    c->invalid = true;
    if (!version_ok(array))
        return c;
    read_elements(*c, ai_elements, std::size(ai_elements), *array.array());
    // Tenths of a second since the clock's first use stir the generators apart.
    const double seconds = clock_now();
    const uint64_t t = seconds > 0.0 && seconds < 1e15 ? uint64_t(std::floor(seconds * 10.0)) : 0;
    c->rng[0].discard(t % 13);
    c->rng[1].discard(t % 19);
    c->rng[2].discard(t % 23);
    c->rng[3].discard(t % 29);
    if (c->aux_rng)
        c->aux_rng->discard(t % 11);
    c->invalid = false;
    return c;
}

controllers_t load_controllers(const packed_value_t& saved)
{
    controllers_t out;
    if (const packed_value_t* pc = saved.find("pc"); pc && pc->is_array()) {
        auto c = pc_t::load(*pc);
        if (!c->invalid)
            out.pc = std::move(c);
        else
            debug_printf("battle: the saved player controller is not version %d; a fresh one is made", save_version);
    }
    if (const packed_value_t* ai = saved.find("ai"); ai && ai->is_array()) {
        auto c = ai_t::load(*ai);
        if (!c->invalid)
            out.ai = std::move(c);
        else
            debug_printf("battle: a saved unit controller is not version %d; a fresh one is made", save_version);
    }
    return out;
}

} // namespace tovel::battle::logic
