/*
 * Advances the two xorshift engines and turns their outputs into integers, doubles, weighted
 * choices and shuffles. The templates hold each rule once, and the exported functions bind them to
 * an engine and its canonical function. Int draws and shuffles go through draw_below or
 * draw_bits32, Bernoulli and weighted draws through a canonical double, and uniform_int64 repeats
 * the rejection rule in 64 bits. No engine state is kept here, so a change in how many outputs one
 * draw takes shifts what later draws from that engine give.
 */
#include "battle/logic/random.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "data/numeric.h"

namespace tovel {

namespace {

// An xorshift step is linear over GF(2): column i of its matrix is the step applied to bit i
// alone. Jumping ahead by count steps applies the matrix powers of count's set bits, squaring the
// matrix as the bits go up.
template <typename Word, typename Step>
[[gnu::noinline]] Word jump_by_matrix(Word state, uint64_t count, Step step)
{
    constexpr int bits = sizeof(Word) * 8;
    Word m[bits], sq[bits];
    for (int i = 0; i < bits; ++i)
        m[i] = step(Word(1) << i);
    // Matrix times vector over GF(2): the XOR of the columns whose bit is set in v, so v = 5 gives
    // column 0 XOR column 2.
    auto apply = [](const Word* matrix, Word v) {
        Word r = 0;
        for (int i = 0; v; ++i, v >>= 1)
            if (v & 1)
                r ^= matrix[i];
        return r;
    };
    // Powers of one matrix commute, so the low bits of count can go first. For count 5 (binary
    // 101) the state gets M, two squarings make M^4, and the state gets that: five steps in all.
    for (; count; count >>= 1) {
        if (count & 1)
            state = apply(m, state);
        // The top bit needs no further power, so the last squaring is skipped. The new columns go
        // to sq first because every product still reads the whole of m.
        if (count > 1) {
            for (int i = 0; i < bits; ++i)
                sq[i] = apply(m, m[i]);
            for (int i = 0; i < bits; ++i)
                m[i] = sq[i];
        }
    }
    return state;
}

// A short count simply steps, inline: the matrices' room and work stay out of it (an engine
// discards one output a turn).
template <typename Word, typename Step>
inline Word jump_ahead(Word state, uint64_t count, Step step)
{
    // The switch comes at 64 steps for a 32-bit state and at 128 for a 64-bit one; both ways end
    // in the same state.
    if (count >= uint64_t(sizeof(Word) * 8) * 2)
        return jump_by_matrix(state, count, step);
    for (; count; --count)
        state = step(state);
    return state;
}

// The steps are function objects, so that a short jump runs them inline rather than through a
// pointer.
struct step64_t {
    uint64_t operator()(uint64_t s) const
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

struct step32_t {
    uint32_t operator()(uint32_t s) const
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

} // namespace

xorshift32_t& xorshift32_discard(xorshift32_t& engine, uint64_t count)
{
    engine.s = jump_ahead(engine.s, count, step32_t{});
    return engine;
}

int32_t signed_accumulate(int32_t& counter, int32_t delta)
{
    // A counter or delta of 0 has no sign and resets nothing.
    if ((delta < 0 && counter > 0) || (delta > 0 && counter < 0))
        counter = 0;
    int64_t sum = int64_t(counter) + delta;
    counter = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
    return counter;
}

} // namespace tovel

namespace tovel::Xorshift {

xorshift_t<64>& xorshift_t<64>::discard(uint64_t count)
{
    set_state(jump_ahead(state(), count, step64_t{}));
    return *this;
}

} // namespace tovel

namespace tovel::battle::logic {
namespace {

// A shift by the engine's output width done in two steps, so that 32 gives 0 instead of the
// undefined full-width shift.
template <int B>
uint32_t shift_out(uint32_t x)
{
    return (x << (B - 1)) << 1;
}

// Draw below n by gathering whole outputs until the span covers n, then rejecting the uneven
// top: the same rule for every engine, only the bits per output differ.
template <typename Engine>
uint32_t draw_below(Engine& engine, uint32_t n)
{
    constexpr int B = Engine::output_bits;
    constexpr uint32_t mask = B == 32 ? 0xFFFFFFFFu : (1u << B) - 1;
    assert(n >= 1);
    for (;;) {
        // m is the largest value r can have after the outputs gathered so far. With 31-bit outputs
        // one is enough up to n = 2^31; above that a second is taken and only the lowest bit of
        // the first survives, as bit 31.
        uint32_t r = 0, m = 0;
        while (m < n - 1) {
            r = shift_out<B>(r) | engine();
            m = shift_out<B>(m) | mask;
        }
        // Accepts r when its group of n values is complete. For n = 6 and m = 2147483647 the last
        // group holds only 2147483646 and 2147483647, so these two are drawn again; otherwise 0
        // and 1 would come up slightly too often. A power of two never rejects.
        if (r / n < m / n || m % n == n - 1)
            return r % n;
    }
}

template <typename Engine>
uint32_t draw_bits32(Engine& engine)
{
    constexpr int B = Engine::output_bits;
    uint32_t r = 0;
    for (int bits = 0; bits < 32; bits += B)
        r = shift_out<B>(r) | engine();
    return r;
}

template <typename Engine>
int uniform_int(Engine& engine, int min, int max)
{
    // Unsigned arithmetic wraps where int would overflow: -2 to 3 gives a span of 6, and the full
    // int range wraps to 0, which draw_below cannot take.
    uint32_t span = uint32_t(max) - uint32_t(min) + 1;
    uint32_t offset = span == 0 ? draw_bits32(engine) : draw_below(engine, span);
    return int(uint32_t(min) + offset);
}

template <typename Canonical, typename Engine>
bool bernoulli(Engine& engine, double p, Canonical canonical)
{
    if (p >= 1.0)
        return true;
    // Written as a negation so that NaN, which fails every ordered comparison, ends here too.
    if (!(p > 0.0))
        return false;
    return p > canonical(engine);
}

template <typename Engine, typename Canonical>
const int& weighted_pick(Engine& engine, const std::vector<weighted_entry_t>& entries, double total,
                         Canonical canonical)
{
    assert(!entries.empty());
    double u = canonical(engine) * total;
    // With weights 1, 2, 3 and u = 2.5, the first entry leaves 1.5, which the second covers. The
    // result refers into entries, so it lasts only while that element stays in place.
    for (const weighted_entry_t& e : entries) {
        if (u <= e.weight)
            return e.value;
        u -= e.weight;
    }
    // Rounding in total or in the subtractions can leave u above the last weight; the last entry
    // then takes the draw.
    return entries.back().value;
}

template <typename Engine, typename T>
void shuffle(Engine& engine, std::vector<T>& items)
{
    for (size_t i = 1; i < items.size(); ++i) {
        uint32_t j = draw_below(engine, uint32_t(i + 1));
        if (j != i)
            std::swap(items[i], items[j]);
    }
}

} // namespace

double xorshift32_canonical(xorshift32_t& engine)
{
    // Separate statements fix which output comes first; within one expression the order of the two
    // calls would be unspecified. The exact sum stays below 2^62, but a double holds 53 bits, so
    // the largest sums round up to 2^62 and give 1.0.
    double a = engine();
    double b = engine();
    return (a + b * 2147483648.0) / 4611686018427387904.0;
}

double xorshift64_canonical(xorshift64_t& engine)
{
    double a = engine();
    double b = engine();
    return (a + b * 4294967296.0) / 18446744073709551616.0;
}

bool bernoulli_xorshift32(xorshift32_t& engine, double p)
{
    return bernoulli(engine, p, xorshift32_canonical);
}

bool bernoulli_xorshift64(xorshift64_t& engine, double p)
{
    return bernoulli(engine, p, xorshift64_canonical);
}

int uniform_int_xorshift32(xorshift32_t& engine, int min, int max)
{
    return uniform_int(engine, min, max);
}

int uniform_int_xorshift64(xorshift64_t& engine, int min, int max)
{
    return uniform_int(engine, min, max);
}

uint32_t xorshift32_below(xorshift32_t& engine, uint32_t n)
{
    return draw_below(engine, n);
}

uint32_t xorshift64_below(xorshift64_t& engine, uint32_t n)
{
    return draw_below(engine, n);
}

double sum_weights(const weighted_entry_t* first, const weighted_entry_t* last, double start)
{
    // The order of addition affects the last bits of a double, so reordered entries can give a
    // slightly different total.
    for (; first != last; ++first)
        start += first->weight;
    return start;
}

const int& weighted_pick_xorshift32(xorshift32_t& engine, const weighted_list_t& list)
{
    return weighted_pick(engine, list.entries, list.total, xorshift32_canonical);
}

const int& weighted_pick_xorshift32_total(xorshift32_t& engine,
                                          const std::vector<weighted_entry_t>& entries, double total)
{
    return weighted_pick(engine, entries, total, xorshift32_canonical);
}

const int& weighted_pick_xorshift32_sum(xorshift32_t& engine,
                                        const std::vector<weighted_entry_t>& entries)
{
    double total = sum_weights(entries.data(), entries.data() + entries.size(), 0.0);
    return weighted_pick(engine, entries, total, xorshift32_canonical);
}

const int& weighted_pick_xorshift64(xorshift64_t& engine, const weighted_list_t& list)
{
    return weighted_pick(engine, list.entries, list.total, xorshift64_canonical);
}

const int& weighted_pick_xorshift64_total(xorshift64_t& engine,
                                          const std::vector<weighted_entry_t>& entries, double total)
{
    return weighted_pick(engine, entries, total, xorshift64_canonical);
}

void shuffle_xorshift32(xorshift32_t& engine, std::vector<weighted_entry_t>& entries)
{
    shuffle(engine, entries);
}

void shuffle_triples_xorshift32(xorshift32_t& engine, std::vector<word_triple_t>& records)
{
    shuffle(engine, records);
}

void shuffle_ints_xorshift64(xorshift64_t& engine, std::vector<int>& values)
{
    shuffle(engine, values);
}

void shuffle_ints(std::vector<int>& values, xorshift32_t& engine)
{
    shuffle(engine, values);
}

int64_t uniform_int64(const int64_range_t& range, xorshift64_t& engine)
{
    const uint64_t low = uint64_t(range.low);
    // Unsigned subtraction counts across zero: -5 to 5 gives n = 11, and r = 27 then yields -5 +
    // 27 % 11 = 0. The full range wraps n to 0, which could not be divided by.
    const uint64_t n = uint64_t(range.high) - low + 1;
    if (n == 0) {
        const uint64_t a = engine(), b = engine();
        return int64_t(low + ((a << 32) | b));
    }
    for (;;) {
        uint64_t r = 0, m = 0;
        while (m < n - 1) {
            r = (r << 32) | engine();
            m = (m << 32) | 0xFFFFFFFFull;
        }
        if (r / n < m / n || m % n == n - 1)
            return int64_t(low + r % n);
    }
}

double round_half_even_double(double x)
{
    return data::round_half_even_generic(x);
}

} // namespace tovel::battle::logic
