// bit32 and flag32: operations on 32-bit patterns for the scripts (Lua 5.1 has none). Each
// function checks its arguments, empties the stack, then pushes one result or raises its error.
// Result signs are fixed per function: some answer the pattern unsigned, some signed.
#include "script/script_local.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// A number truncated toward zero; the low 32 bits of that integer (so -1 and 4294967295 agree).
uint32_t to_pattern(lua_Number value)
{
    // NaN would slip past the r < 0 test and reach a cast that is undefined for it, so it answers
    // 0 here.
    if (std::isnan(value)) return 0;
    // The reduction happens in double because casting a double outside the 32-bit range is
    // undefined: 4294967301 becomes 5 before the cast.
    double r = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign of its dividend, so -2 is still -2 here and becomes 4294967294, its
    // two's complement pattern.
    if (r < 0) r += 4294967296.0;
    return static_cast<uint32_t>(r);
}

// A shift or rotate distance, truncated toward zero to a signed 32-bit integer.
int32_t to_distance(lua_Number value)
{
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // Distances saturate instead of wrapping, so a shift by 4294967297 still counts as 32 or more
    // and does not turn into a shift by 1.
    if (t <= INT32_MIN) return INT32_MIN;
    if (t >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(t);
}

// Compares the exact type, so a numeric string such as "5" is refused although lua_tonumber would
// convert it. An empty range (from > to) is true, which flag_bits relies on when there is one bit
// argument.
bool all_numbers(lua_State* L, int from, int to)
{
    for (int i = from; i <= to; ++i)
        if (lua_type(L, i) != LUA_TNUMBER) return false;
    return true;
}

// Goes through lua_pushnumber because lua_Integer may be 32 bits wide: 0xFFFFFFFF must reach the
// script as 4294967295, not -1.
int push_unsigned(lua_State* L, uint32_t value)
{
    lua_settop(L, 0);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

// Bit 31 becomes the sign, so 0xFFFFFFFF reaches the script as -1.
int push_signed(lua_State* L, uint32_t value)
{
    lua_settop(L, 0);
    lua_pushinteger(L, static_cast<int32_t>(value));
    return 1;
}

int push_boolean(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value);
    return 1;
}

// luaL_error does not return; the return statement lets callers use this in a return expression
// beside the push functions.
int invalid(lua_State* L, const char* table, const char* name)
{
    lua_settop(L, 0);
    return luaL_error(L, "%s.%s: invalid arguments.", table, name);
}

int bnot(lua_State* L)
{
    if (lua_gettop(L) != 1 || !all_numbers(L, 1, 1)) return invalid(L, "bit32", "bnot");
    // The complement of 5 is 0xFFFFFFFA, answered as -6.
    return push_signed(L, ~to_pattern(lua_tonumber(L, 1)));
}

enum class Fold { And, Or, Xor };

// Folds all arguments from left to right. On false, out stays unwritten, so callers may read it
// only after true. For 12 and 10, And gives 8, Or gives 14 and Xor gives 6.
bool fold(lua_State* L, Fold op, uint32_t& out)
{
    int n = lua_gettop(L);
    if (n < 1 || !all_numbers(L, 1, n)) return false;
    // Starting from the first argument needs no neutral element per operation, and a single
    // argument comes back as its own pattern.
    uint32_t acc = to_pattern(lua_tonumber(L, 1));
    for (int i = 2; i <= n; ++i) {
        uint32_t v = to_pattern(lua_tonumber(L, i));
        acc = op == Fold::And ? (acc & v) : op == Fold::Or ? (acc | v) : (acc ^ v);
    }
    out = acc;
    return true;
}

int band(lua_State* L)
{
    uint32_t v;
    return fold(L, Fold::And, v) ? push_unsigned(L, v) : invalid(L, "bit32", "band");
}

int bor(lua_State* L)
{
    uint32_t v;
    return fold(L, Fold::Or, v) ? push_unsigned(L, v) : invalid(L, "bit32", "bor");
}

int bxor(lua_State* L)
{
    uint32_t v;
    return fold(L, Fold::Xor, v) ? push_unsigned(L, v) : invalid(L, "bit32", "bxor");
}

// True when one bit is set in all arguments at once: 6 and 3 share bit 1, 4 and 3 share none. With
// one argument it tests for non-zero.
int btest(lua_State* L)
{
    uint32_t v;
    return fold(L, Fold::And, v) ? push_boolean(L, v != 0) : invalid(L, "bit32", "btest");
}

// Wants exactly two arguments; x and d stay unwritten on false. The first wraps to 32 bits while
// the second saturates.
bool two_numbers(lua_State* L, uint32_t& x, int32_t& d)
{
    if (lua_gettop(L) != 2 || !all_numbers(L, 1, 2)) return false;
    x = to_pattern(lua_tonumber(L, 1));
    d = to_distance(lua_tonumber(L, 2));
    return true;
}

uint32_t rotate_left(uint32_t x, int32_t d)
{
    // Masking the unsigned form reduces the distance modulo 32 for negatives too: -1 becomes 31,
    // which is a rotation right by one.
    unsigned s = static_cast<uint32_t>(d) & 31u;
    // Distance 0 is answered apart because x >> 32 is undefined.
    return s == 0 ? x : (x << s) | (x >> (32 - s));
}

// The distance is 64 bits wide so that rshift can pass the negation of INT32_MIN.
uint32_t shift_left(uint32_t x, int64_t d) // negative d shifts logically right
{
    // C++ leaves shifts by 32 or more undefined; here every bit has left the pattern, so the
    // answer is 0.
    if (d >= 32 || d <= -32) return 0;
    return d >= 0 ? x << d : x >> -d;
}

// The two-number functions that answer an unsigned pattern.
int shift_function(lua_State* L, const char* name, uint32_t (*op)(uint32_t, int32_t))
{
    uint32_t x;
    int32_t d;
    if (!two_numbers(L, x, d)) return invalid(L, "bit32", name);
    return push_unsigned(L, op(x, d));
}

int lrotate(lua_State* L) { return shift_function(L, "lrotate", rotate_left); }

int rrotate(lua_State* L)
{
    return shift_function(L, "rrotate", [](uint32_t x, int32_t d) {
        // Negating in unsigned arithmetic stays defined for INT32_MIN, whose signed negation would
        // overflow.
        return rotate_left(x, static_cast<int32_t>(0u - static_cast<uint32_t>(d)));
    });
}

int lshift(lua_State* L)
{
    return shift_function(L, "lshift", [](uint32_t x, int32_t d) { return shift_left(x, d); });
}

int rshift(lua_State* L)
{
    // Widened before the negation, for -INT32_MIN does not fit in 32 bits.
    return shift_function(L, "rshift", [](uint32_t x, int32_t d) { return shift_left(x, -static_cast<int64_t>(d)); });
}

int arshift(lua_State* L)
{
    uint32_t x;
    int32_t d;
    if (!two_numbers(L, x, d)) return invalid(L, "bit32", "arshift");
    const bool negative = (x & 0x80000000u) != 0;
    // Far right shifts leave copies of the sign bit alone, far left shifts leave zeros.
    if (d >= 32 || d <= -32) return push_unsigned(L, d > 0 && negative ? 0xFFFFFFFFu : 0u);
    if (d < 0) return push_unsigned(L, x << -d);
    uint32_t r = x >> d;
    // Fills the vacated high bits with the sign: 0x80000000 by 4 gives 0x08000000, the fill is
    // 0xF0000000, and the result is 0xF8000000.
    if (negative && d > 0) r |= ~(0xFFFFFFFFu >> d);
    return push_unsigned(L, r);
}

// The field checks of extract and replace, in their order; the mask of the field.
bool field_mask(lua_State* L, const char* name, uint32_t field, uint32_t width, uint32_t& mask)
{
    if (field >= 32) {
        lua_settop(L, 0);
        luaL_error(L, "bit32.%s: out of range. field >= 32", name);
        return false;
    }
    // Tests the field's last bit: field 28 with width 4 ends at bit 31 and passes, width 5 would
    // end at bit 32 and raises.
    if (field + width - 1u >= 32u) {
        lua_settop(L, 0);
        luaL_error(L, "bit32.%s: out of range. (field + width) >= 32", name);
        return false;
    }
    // A width of 32 (field 0) takes the whole pattern.
    mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    return true;
}

int extract(lua_State* L)
{
    int n = lua_gettop(L);
    if ((n != 2 && n != 3) || !all_numbers(L, 1, n))
        return luaL_error(L, "bit32.extract: invalid arguments.");
    uint32_t value = to_pattern(lua_tonumber(L, 1));
    uint32_t field = to_pattern(lua_tonumber(L, 2));
    // Without a width argument the field is one bit.
    uint32_t width = n == 3 ? to_pattern(lua_tonumber(L, 3)) : 1u;
    uint32_t mask = 0;
    if (!field_mask(L, "extract", field, width, mask)) return 0;
    // For 0xABCD with field 4 and width 4 this is 0xC. A full-width field with bit 31 set comes
    // out negative.
    return push_signed(L, (value >> field) & mask);
}

int replace(lua_State* L)
{
    int n = lua_gettop(L);
    if ((n != 3 && n != 4) || !all_numbers(L, 1, n))
        return luaL_error(L, "bit32.replace: invalid arguments.");
    uint32_t value = to_pattern(lua_tonumber(L, 1));
    uint32_t v = to_pattern(lua_tonumber(L, 2));
    uint32_t field = to_pattern(lua_tonumber(L, 3));
    uint32_t width = n == 4 ? to_pattern(lua_tonumber(L, 4)) : 1u;
    uint32_t mask = 0;
    if (!field_mask(L, "replace", field, width, mask)) return 0;
    // Bits of v above the width are masked off, so they cannot spill into neighbouring bits: value
    // 0xABCD, v 5, field 4, width 4 gives 0xAB5D.
    return push_signed(L, ((v << field) & (mask << field)) | (value & ~(mask << field)));
}

// flags, then bit arguments from `first_bit`: the first unchecked (a non-number counts as 0),
// the rest numbers. The OR of the bits.
bool flag_bits(lua_State* L, int min_args, int first_bit, uint32_t& flags, uint32_t& bits)
{
    int n = lua_gettop(L);
    if (n < min_args || lua_type(L, 1) != LUA_TNUMBER || !all_numbers(L, first_bit + 1, n)) return false;
    flags = to_pattern(lua_tonumber(L, 1));
    bits = 0;
    // The unchecked first bit argument goes through lua_tonumber, which gives 0 for nil but
    // converts a numeric string such as "8".
    for (int i = first_bit; i <= n; ++i) bits |= to_pattern(lua_tonumber(L, i));
    return true;
}

int flag_up(lua_State* L)
{
    uint32_t flags, bits;
    if (!flag_bits(L, 2, 2, flags, bits)) return invalid(L, "flag32", "up");
    return push_signed(L, flags | bits);
}

int flag_down(lua_State* L)
{
    uint32_t flags, bits;
    if (!flag_bits(L, 2, 2, flags, bits)) return invalid(L, "flag32", "down");
    // Clearing a bit that is already clear changes nothing: flags 5 with bits 3 gives 4.
    return push_signed(L, flags & ~bits);
}

int flag_set(lua_State* L)
{
    uint32_t flags, bits;
    if (!flag_bits(L, 3, 3, flags, bits)) return invalid(L, "flag32", "set");
    // Lua truth applies, so the number 0 in this place switches the bits on; nil and false switch
    // them off.
    const bool on = lua_toboolean(L, 2) != 0;
    return push_signed(L, on ? (flags | bits) : (flags & ~bits));
}

int flag_test(lua_State* L)
{
    uint32_t flags, bits;
    if (!flag_bits(L, 2, 2, flags, bits)) return invalid(L, "flag32", "test");
    // One shared bit is enough; the bits need not all be set.
    return push_boolean(L, (flags & bits) != 0);
}

const luaL_Reg kBit32[] = {
    {"bnot", bnot},         {"band", band},       {"bor", bor},         {"bxor", bxor},
    {"btest", btest},       {"lrotate", lrotate}, {"rrotate", rrotate}, {"lshift", lshift},
    {"rshift", rshift},     {"arshift", arshift}, {"extract", extract}, {"replace", replace},
    {nullptr, nullptr},
};
// The thirteenth entry is the null pair at which luaL_register stops.
static_assert(sizeof(kBit32) / sizeof(kBit32[0]) == 13, "bit32 has twelve functions");

const luaL_Reg kFlag32[] = {
    {"up", flag_up}, {"down", flag_down}, {"set", flag_set}, {"test", flag_test}, {nullptr, nullptr},
};
static_assert(sizeof(kFlag32) / sizeof(kFlag32[0]) == 5, "flag32 has four functions");

} // namespace

void OpenBitLibraries(lua_State* state)
{
    luaL_register(state, "bit32", kBit32);
    luaL_register(state, "flag32", kFlag32);
    // Each luaL_register call leaves its library table on the stack; popping both restores the
    // caller's stack.
    lua_pop(state, 2);
}
