// Checks the build itself: the properties every later test silently relies on.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>
#include <vorbis/codec.h>
#include <zlib.h>

// Both Windows builds use SSE arithmetic, so stored values and random draws agree bit for bit.
static_assert(FLT_EVAL_METHOD == 0, "floating point must not be evaluated in extended precision");

namespace {

// Copies the representation out with memcpy, since reading a double through a uint64_t pointer
// would break the aliasing rules. Comparing bits also shows a difference in the last place.
uint64_t bits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// Writes through the pointer on destruction, so the flag it points to must outlive the object.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

bool g_destroyed = false;

// luaL_error does not come back here; the return only satisfies the lua_CFunction signature. The
// guard's destructor runs only if the error leaves this frame by C++ unwinding.
int raise_with_live_object(lua_State* L)
{
    Sentinel guard{&g_destroyed};
    return luaL_error(L, "raised from C++ with %s alive", "a guard");
}

} // namespace

TEST(Toolchain, DoubleArithmeticRoundsLikeSse)
{
    // volatile makes the program load the operands and add at run time, so the processor's
    // arithmetic is tested and not the compiler's constant folding.
    volatile double a = 0.1, b = 0.2;
    EXPECT_EQ(bits(a + b), 0x3FD3333333333334ull);
    // Extended precision would keep the tiny addend and round differently.
    volatile double big = 9007199254740992.0, one = 1.0;
    // 9007199254740992 is 2^53, where neighbouring doubles lie 2 apart: adding 1 is a tie that
    // rounds to even, back to 2^53, and the subtraction leaves 0.
    EXPECT_EQ(big + one - big, 0.0);
    volatile float f = 16777216.0f, g = 1.0f;
    // The same tie for float, whose 24-bit significand runs out at 2^24 = 16777216.
    EXPECT_EQ(f + g, 16777216.0f);
}

TEST(Toolchain, LuaErrorUnwindsCppDestructors)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    lua_pushcfunction(L, raise_with_live_object);
    // The flag is global, so it is cleared before the call in case an earlier pass of this test
    // set it.
    g_destroyed = false;
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_TRUE(g_destroyed);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "raised from C++ with a guard alive");
    lua_pop(L, 1);
    ASSERT_EQ(luaL_dostring(L, "return string.format('%d', 6 * 7)"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "42");
    lua_close(L);
}

TEST(Toolchain, ZlibRoundTrip)
{
    std::string text(4000, 'x');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
    // packed_size goes into compress as the buffer's capacity and comes out as the bytes written,
    // so only the latter is handed to uncompress.
    uLongf packed_size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(packed_size);
    ASSERT_EQ(compress(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uLong>(text.size())), Z_OK);
    EXPECT_LT(packed_size, text.size() / 4);
    std::string back(text.size(), '\0');
    uLongf back_size = static_cast<uLongf>(back.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &back_size, packed.data(), packed_size), Z_OK);
    EXPECT_EQ(back, text);
}

TEST(Toolchain, VorbisIsLinked)
{
    EXPECT_NE(std::string(vorbis_version_string()).find("Xiph"), std::string::npos);
}
