/*
 * Checks the small platform helpers: random numbers, CRC-32, error codes, clock, modules, drives,
 * start-up values, language, locks, DPI, timers and per-thread values. Much of it compares with
 * worked-out numbers, so a change in rounding, draw order or mapping shows up at once. The random
 * state, current language, language chooser and global lock are shared by the whole process, so
 * the tests that change them put them back. Timers fire only while the test pumps window messages.
 */
#include "foundation/platform/callback_timer.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/clock_local.h"
#include "foundation/platform/crc32.h"
#include "foundation/platform/current_language.h"
#include "foundation/platform/dpi.h"
#include "foundation/platform/error_mapping.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/locks.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/program_facts.h"
#include "foundation/platform/random.h"
#include "foundation/platform/random_fixed.h"
#include "foundation/platform/startup_values.h"
#include "foundation/platform/thread_slot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <future>
#include <ios>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

// ---- Random state ----

class ProgramRandom : public testing::Test {
protected:
    // The generator has one global state. Saving and restoring it lets tests set known words
    // without changing the sequence for code that runs later.
    void SetUp() override { saved_ = xorshift128_state; }
    void TearDown() override { xorshift128_state = saved_; }
    xorshift128_t saved_{};
};

TEST_F(ProgramRandom, StepMatchesTheXorshift128Sequence)
{
    xorshift128_state = {1, 2, 3, 4};
    // First step from {1, 2, 3, 4}: t = 1 ^ (1 << 11) = 0x801, then 4 ^ (4 >> 19) ^ t ^ (t >> 8) =
    // 0x80d. The result becomes the new w and the other words move down, so the next step starts
    // from x = 2.
    const std::uint32_t expected[] = {0x80d, 0x181f, 0x4, 0x2020, 0x40004d};
    for (std::uint32_t value : expected) EXPECT_EQ(xorshift128_next(), value);
}

TEST_F(ProgramRandom, DrawsBelowAndRangesAreBitExact)
{
    xorshift128_state = {1, 2, 3, 4};
    // The same outputs taken modulo 10: 0x80d is 2061 and gives 1, 0x181f is 6175 and gives 5.
    for (std::uint32_t value : {1u, 5u, 4u, 4u, 1u}) EXPECT_EQ(xorshift128_below(10), value);
    xorshift128_state = {1, 2, 3, 4};
    // The range -100 to 100 holds 201 values. 2061 % 201 = 51, and 51 - 100 = -49. Both ends are
    // included, hence 201 and not 200.
    for (int value : {-49, 45, -96, 84, 14}) EXPECT_EQ(rand_range_int(-100, 100), value);
}

TEST_F(ProgramRandom, RejectedDrawsAreDrawnAgain)
{
    // The first output 0xFFFFE000 lies in the partial last block for n = 0xC0000000.
    xorshift128_state = {0, 0xd8f16adf, 7, 0xFFFFFFFF};
    // Taking the partial block modulo n would make small results more likely, so that output is
    // thrown away. The second one, 0xac0bcab2, lies below n and is returned unchanged. The state's
    // w holds the latest output, which shows that exactly two steps were taken.
    EXPECT_EQ(xorshift128_below(0xC0000000u), 0xac0bcab2u);
    EXPECT_EQ(xorshift128_state.w, 0xac0bcab2u);
}

TEST_F(ProgramRandom, SingleValueRangesTakeNoStep)
{
    xorshift128_state = {1, 2, 3, 4};
    EXPECT_EQ(rand_range_int(int_range_t{5, 5}), 5);
    EXPECT_EQ(xorshift128_below(1), 0u);
    // The untouched x and w prove that no number was drawn. Drawing one here would shift every
    // later result of a seeded run.
    EXPECT_EQ(xorshift128_state.x, 1u);
    EXPECT_EQ(xorshift128_state.w, 4u);
}

TEST_F(ProgramRandom, FloatRangesTakeOneStepAndReachBothEnds)
{
    xorshift128_state = {1, 2, 3, 4};
    EXPECT_EQ(rand_range_float(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(xorshift128_state.w, 0x80du); // one step even for an empty range
    // x = 0 and w = 0xFFFFE000 make the next output 0xFFFFFFFF, which rounds to exactly 1.
    xorshift128_state = {0, 0, 0, 0xFFFFE000u};
    // The upper end can be returned, so callers must not rely on a result below the maximum.
    // 0xFFFFE000 ^ (0xFFFFE000 >> 19) is 0xFFFFFFFF, and a float cannot hold that divided by 2^32
    // without rounding up.
    EXPECT_EQ(rand_range_float(0.0f, 1.0f), 1.0f);
    xorshift128_state = {1, 2, 3, 4};
    EXPECT_EQ(rand_range_float(-1.0f, 1.0f), float(double(0x80du) / 4294967296.0) * 2.0f - 1.0f);
}

TEST_F(ProgramRandom, FullRangeTakesOneRawOutputOffsetFromTheMinimum)
{
    xorshift128_state = {1, 2, 3, 4};
    std::int32_t value = rand_range_int(INT_MIN, INT_MAX);
    // The range holds 2^32 values, a count that wraps to 0 in 32 bits, so it cannot go through the
    // usual modulo. Adding INT_MIN to the raw output modulo 2^32 flips just the top bit, which the
    // XOR expresses.
    EXPECT_EQ(static_cast<std::uint32_t>(value), 0x80du ^ 0x80000000u);
    EXPECT_EQ(xorshift128_state.w, 0x80du);
}

TEST(RandomSeed, SeedsDifferAndHaveNoZeroWords)
{
    random_seed_t a{}, b{};
    MakeRandomSeed(a);
    MakeRandomSeed(b);
    EXPECT_FALSE(a.w0 == b.w0 && a.w1 == b.w1 && a.w2 == b.w2 && a.w3 == b.w3);
    for (std::uint32_t w : {a.w0, a.w1, a.w2, a.w3, b.w0, b.w1, b.w2, b.w3}) EXPECT_NE(w, 0u);
}

TEST(RandomSeed, FixedStartRepeatsTheStateAndEverySeedAfterIt)
{
    // Returns the four state words followed by the seed made right after them, so one comparison
    // covers both.
    auto run = [](std::uint32_t start) {
        FixProgramRandomState(start);
        random_seed_t seed{};
        MakeRandomSeed(seed);
        return std::vector<std::uint32_t>{xorshift128_state.x, xorshift128_state.y, xorshift128_state.z,
                                          xorshift128_state.w, seed.w0, seed.w1, seed.w2, seed.w3};
    };
    // This test has no fixture to restore the state, so it does so itself at the end. It uses
    // EXPECT and not ASSERT, which would return before that line.
    const xorshift128_t saved = xorshift128_state;
    const std::vector<std::uint32_t> first = run(67);
    EXPECT_EQ(run(67), first);
    EXPECT_NE(run(68), first);
    for (std::uint32_t w : first) EXPECT_NE(w, 0u);
    xorshift128_state = saved;
}

// ---- CRC-32 ----

TEST(Crc32, StandardValues)
{
    unsigned char zeros[200] = {};
    EXPECT_EQ(Crc32Of128Bytes(zeros), 0xc2a8fa9du);
    // Byte 150 lies past the 128 that are read, so the checksum must not change.
    zeros[150] = 0xAB;
    EXPECT_EQ(Crc32Of128Bytes(zeros), 0xc2a8fa9du);
    // 0xcbf43926 is the well-known check value of CRC-32 for these nine digits.
    EXPECT_EQ(Crc32("123456789", 9), 0xcbf43926u);
    unsigned char counting[128];
    for (int i = 0; i < 128; ++i) counting[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(Crc32Of128Bytes(counting), 0x24650d57u);
}

// ---- Error texts and mapping ----

TEST(ErrorText, NamesCodesTheSystemHasNoTextFor)
{
    std::string lost = GetHResultText(static_cast<long>(0x88760868));
    EXPECT_FALSE(lost.empty());
    // Line breaks must not get in, since the text goes into the middle of a log line.
    EXPECT_EQ(lost.find('\n'), std::string::npos);
    // Without a system text the sign decides: a code with the top bit clear counts as success, one
    // with it set is printed in hex.
    EXPECT_STREQ(GetHResultText(0x0ABC1234), "Success");
    EXPECT_STREQ(GetHResultText(static_cast<long>(0x8ABC1234)), "Error (0x8abc1234)");
    // Two texts in one log line both stay readable.
    const char* first = GetHResultText(static_cast<long>(0x8ABC0001));
    // The second call must not overwrite the text the first one returned.
    const char* second = GetHResultText(static_cast<long>(0x8ABC0002));
    EXPECT_STREQ(first, "Error (0x8abc0001)");
    EXPECT_STREQ(second, "Error (0x8abc0002)");
}

TEST(ErrorMapping, ErrnoValues)
{
    const struct {
        int error;
        unsigned long hresult;
    } cases[] = {{0, 0},          {80, 1},           {15, 0x80004005}, {2, 0x80070002},
                 {13, 0x80070005}, {22, 0x80070057}, {132, 0x8002000A}, {140, 0x80072733},
                 {-1, 0x80004005}, {141, 0x80004005}};
    // Values outside the table on either side, -1 and 141, give the general failure 0x80004005
    // instead of reading past its ends.
    for (const auto& c : cases) EXPECT_EQ(static_cast<unsigned long>(ErrnoToHResult(c.error)), c.hresult) << c.error;
}

long hresult_of(const std::exception_ptr& e)
{
    return ExceptionToHResult(e);
}

TEST(ErrorMapping, Exceptions)
{
    auto as = [](unsigned long v) { return static_cast<long>(v); };
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::bad_alloc())), as(0x8007000E));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::bad_cast())), as(0x8007065D));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::domain_error("d"))), as(0x80070057));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::invalid_argument("i"))), as(0x80070057));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::length_error("l"))), as(0x8007007A));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::out_of_range("o"))), as(0x8000000B));
    // std::overflow_error derives from std::runtime_error, as std::system_error does, so the
    // specific types have to be recognised before the general one, which gives 0x80004005.
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::overflow_error("v"))), as(0x8002000A));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::runtime_error("r"))), as(0x80004005));
    // A thrown value that is not a std::exception still gets the general failure code.
    EXPECT_EQ(hresult_of(std::make_exception_ptr(42)), as(0x80004005));
    // A system category error carries a Windows code, which goes into the low half of 0x8007xxxx:
    // 5 becomes 0x80070005. Code 0 stays 0, a success.
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::system_error(5, std::system_category()))), as(0x80070005));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::system_error(0, std::system_category()))), 0);
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::no_such_file_or_directory)))),
              as(0x80070002));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::system_error(std::make_error_code(std::io_errc::stream)))),
              as(0x8007006E));
    EXPECT_EQ(hresult_of(std::make_exception_ptr(std::system_error(std::make_error_code(std::future_errc::no_state)))),
              as(0x8007139F));
    try {
        throw std::bad_alloc();
    } catch (...) {
        // Without an argument the function takes the exception being handled, so it has to be
        // called inside a catch block.
        EXPECT_EQ(ExceptionToHResult(), as(0x8007000E));
    }
}

TEST(ErrorMapping, RegistryValueSizes)
{
    // The size takes in the terminators: a, 0, b, 0 and the final 0 make 5 bytes. The wide form
    // counts bytes too, so the same list gives 10.
    EXPECT_EQ(RegValueSize(REG_MULTI_SZ, "a\0b\0\0"), 5u);
    EXPECT_EQ(RegValueSize(REG_SZ, "abc"), 4u);
    EXPECT_EQ(RegValueSize(REG_DWORD, nullptr), 4u);
    EXPECT_EQ(RegValueSize(REG_QWORD, nullptr), 8u);
    // Binary data has no terminator or fixed size to go by, so its length cannot be told and the
    // answer is 0.
    EXPECT_EQ(RegValueSize(REG_BINARY, "x"), 0u);
    EXPECT_EQ(RegValueSizeW(REG_SZ, L"abc"), 8u);
    EXPECT_EQ(RegValueSizeW(REG_MULTI_SZ, L"a\0b\0\0"), 10u);
}

// ---- Clock ----

TEST(Clock, StartsNearZeroAndNeverGoesBack)
{
    double first = GetClockSeconds();
    EXPECT_GE(first, 0.0);
    double previous = first;
    for (int i = 0; i < 1000; ++i) {
        double now = GetClockSeconds();
        // Equal readings are allowed, since the clock may not advance between two calls.
        EXPECT_GE(now, previous);
        previous = now;
    }
    Sleep(20);
    // The sleep asks for 20 ms but the check wants just over 10, which leaves room for a coarse
    // timer.
    EXPECT_GT(GetClockSeconds(), first + 0.01);
}

TEST(Clock, HoldsTheLastValueWhenTheSourceGoesBack)
{
    std::atomic<double> last{0.0};
    EXPECT_EQ(clock_hold_monotonic(last, 2.0), 2.0);
    // The largest value so far is kept in `last` and returned for a smaller reading, so callers
    // see the clock stand still rather than run backwards.
    EXPECT_EQ(clock_hold_monotonic(last, 1.5), 2.0);
    EXPECT_EQ(clock_hold_monotonic(last, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(clock_seconds_from_ms(1500, 500), 1.0);
    // The millisecond timer wraps: measured from just before the wrap it still counts up...
    EXPECT_DOUBLE_EQ(clock_seconds_from_ms(100, 0xFFFFFF00u), 0.356);
    // ...and after 2^32 ms the wrapped, smaller value is not returned.
    last = 4294967.0;
    EXPECT_EQ(clock_hold_monotonic(last, clock_seconds_from_ms(5, 0)), 4294967.0);
}

// ---- Byte sizes and modules ----

TEST(ByteSize, Texts)
{
    // Amounts are cut, not rounded: 1536 bytes is 1KB, and the largest 64-bit count stays at
    // 15.99EB instead of showing 16.00. Two decimals appear from MB upwards.
    const struct {
        std::uint64_t count;
        const char* text;
    } cases[] = {{0, "0byte"},          {1023, "1023byte"},      {1024, "1KB"},
                 {1536, "1KB"},         {1048575, "1023KB"},     {1048576, "1.00MB"},
                 {1572864, "1.50MB"},   {1610612736, "1.50GB"},  {~0ull, "15.99EB"}};
    for (const auto& c : cases) EXPECT_STREQ(FormatByteSizeU(c.count), c.text) << c.count;
    EXPECT_STREQ(FormatByteSizeS(-2048), "-2KB");
    EXPECT_STREQ(FormatByteSizeS(2048), "2KB");
    // The magnitude 2^63 does not fit a signed 64-bit number, so a plain negation would overflow.
    EXPECT_STREQ(FormatByteSizeS(INT64_MIN), "-8.00EB");
}

TEST(Modules, LoadsFromTheSystemFolderOnly)
{
    // Cleared first, so the error checked below can only come from the call under test.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryFromSystem(L""), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(LoadLibraryFromSystem(nullptr), nullptr);
    HMODULE user32 = LoadLibraryFromSystem(L"user32.dll");
    EXPECT_NE(user32, nullptr);
    if (user32) FreeLibrary(user32);
    EXPECT_NE(GetKernel32(), nullptr);
    EXPECT_EQ(GetKernel32(), GetKernel32());
}

// ---- Program facts ----

TEST(ProgramFacts, FolderAndBaseNameOfAPath)
{
    EXPECT_EQ(ProgramFolderOf(L"C:\\Games\\app.exe"), L"C:\\Games\\");
    EXPECT_EQ(ProgramBaseNameOf(L"C:\\Games\\app.exe"), L"app");
    // The name is cut at the last dot, so earlier dots stay in it.
    EXPECT_EQ(ProgramBaseNameOf(L"C:\\Games\\my.game.exe"), L"my.game");
    std::wstring folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // rfind with position 0 tries the start of the text alone, which makes this a prefix test.
    EXPECT_EQ(BuildModulePath().rfind(folder, 0), 0u);
    // This ties the test to the name of its own executable, so renaming the program breaks it.
    EXPECT_EQ(GetProgramBaseName(), L"test_foundation");
}

TEST(ProgramFacts, EnglishHasNoMonostepFaces)
{
    EXPECT_TRUE(MonostepFaceSet().empty());
    EXPECT_EQ(&MonostepFaceSet(), &MonostepFaceSet());
}

TEST(ProgramFacts, DriveFacts)
{
    // Drives are numbered from A: as 0, which makes 25 Z:. The number 40 is outside the alphabet
    // and must give type 0 and no sizes.
    DriveInfo z(25);  // Wine maps the Linux root to Z:
    EXPECT_NE(z.type, static_cast<std::uint32_t>(DRIVE_NO_ROOT_DIR));
    DriveInfo bad(40);
    EXPECT_EQ(bad.type, 0u);
    EXPECT_EQ(bad.total_bytes, 0u);
    for (int n = 0; n < 26; ++n) {
        DriveInfo drive(n);
        // Size and volume name are filled in for fixed and RAM disks only; for other drives the
        // fields stay empty.
        if (drive.type != DRIVE_FIXED && drive.type != DRIVE_RAMDISK) {
            EXPECT_EQ(drive.total_bytes, 0u) << n;
            EXPECT_TRUE(drive.volume_name.empty()) << n;
        }
    }
}

// ---- Start-up values and locks ----

TEST(StartupValues, FileImageCacheBudget)
{
    constexpr std::uint64_t GiB = 1ull << 30;
    constexpr std::int32_t MiB = 1 << 20;
    // The rows fit an eighth of the smaller argument with a floor of 128 MiB: 2 GiB and 1 GiB give
    // 128, 4 GiB and 64 GiB give 512, and 4 GiB with 512 MiB would give 64 but is raised to 128.
    EXPECT_EQ(ComputeFileImageCacheBudget(2 * GiB, 1 * GiB), 128 * MiB);
    EXPECT_EQ(ComputeFileImageCacheBudget(2 * GiB, 2 * GiB), 256 * MiB);
    EXPECT_EQ(ComputeFileImageCacheBudget(2 * GiB, 8 * GiB), 256 * MiB);
    EXPECT_EQ(ComputeFileImageCacheBudget(4 * GiB, 8 * GiB), 512 * MiB);
    EXPECT_EQ(ComputeFileImageCacheBudget(4 * GiB, 64 * GiB), 512 * MiB);
    EXPECT_EQ(ComputeFileImageCacheBudget(4 * GiB, 512ull << 20), 128 * MiB);
    // The flag turns on at exactly 1 GiB; one byte less leaves it off.
    EXPECT_EQ(ComputeLargeMemoryFlag(1073741823ull), 0);
    EXPECT_EQ(ComputeLargeMemoryFlag(1073741824ull), 1);
    EXPECT_GE(FileImageCacheBudget(), 128 * MiB);
    EXPECT_GT(ScreenSizeAtStart().width, 0);
}

TEST(StartupValues, LocaleThatCannotBeInstalledLeavesC)
{
    EXPECT_NO_THROW(InstallStartupLocale());
    EXPECT_NO_THROW(RunStartupInitialisers());
    EXPECT_EQ(std::locale().name(), "C");
}

TEST(CurrentLanguage, AnswersEnglishAndUtf8UntilSet)
{
    reset_current_language();
    EXPECT_EQ(current_language()->folder, L"lang_en-US");
    EXPECT_EQ(current_language()->codepage, 65001);
    CurrentLanguage japanese;
    japanese.tag = "ja-JP";
    japanese.folder = L"lang_ja-JP";
    japanese.codepage = 932;
    set_current_language(japanese);
    EXPECT_EQ(current_language()->folder, L"lang_ja-JP");
    reset_current_language();
    EXPECT_EQ(current_language()->tag, "en-US");
}

TEST(CurrentLanguage, TheRegisteredChooserAnswersOnceAndAFailureStaysEnglish)
{
    // Static, because the chooser lambdas capture nothing and can still reach it. It is set to 0
    // separately so that a repeated run starts afresh.
    static int runs;
    runs = 0;
    reset_current_language();
    set_language_chooser([] {
        ++runs;
        // Asked while the choice runs: English.
        EXPECT_EQ(current_language()->tag, "en-US");
        CurrentLanguage japanese;
        japanese.tag = "ja-JP";
        japanese.folder = L"lang_ja-JP";
        set_current_language(japanese);
    });
    EXPECT_EQ(current_language()->folder, L"lang_ja-JP");
    EXPECT_EQ(current_language()->folder, L"lang_ja-JP");
    EXPECT_EQ(runs, 1);

    set_language_chooser([] {
        ++runs;
        throw std::runtime_error("language file damaged");
    });
    // The reset makes the next question run the chooser again. It throws, English stays, and the
    // second question does not retry, so the total is 2.
    reset_current_language();
    EXPECT_EQ(current_language()->folder, L"lang_en-US");
    EXPECT_EQ(current_language()->folder, L"lang_en-US");
    EXPECT_EQ(runs, 2) << "a failed choice is not tried again on every question";

    // The chooser is global; left in place, it would answer for the tests that follow.
    set_language_chooser(nullptr);
    reset_current_language();
    EXPECT_EQ(current_language()->tag, "en-US");
}

// The leaver of an entered section cannot be made from a bare section: a caller has to say that
// it adopts an entry it made, so none takes it for a guard that enters (one such caller left a
// lock it never took). Nor does it copy, which would leave twice.
static_assert(!std::is_constructible_v<entered_section_leaver, critical_section_t*>);
static_assert(!std::is_convertible_v<critical_section_t*, entered_section_leaver>);
static_assert(std::is_constructible_v<entered_section_leaver, adopt_entered_t, critical_section_t*>);
static_assert(!std::is_copy_constructible_v<entered_section_leaver>);

TEST(Locks, GlobalLockIsRecursiveAndGuardsLeave)
{
    {
        lock_enter(global_lock());
        // The lock is entered by hand, and this object takes over the duty to leave. `inner` then
        // enters a second time on the same thread. Destruction runs in reverse, so both entries
        // are left by the end of the block; with one too few, the thread below would block and
        // join would never return.
        entered_section_leaver outer(adopt_entered, &global_lock());
        scoped_critical_section inner(global_lock());
    }
    // Another thread can take it now.
    std::thread other([] {
        scoped_critical_section hold(global_lock());
    });
    other.join();
    try {
        scoped_critical_section hold(global_lock());
        throw std::runtime_error("unwind");
    } catch (const std::exception&) {
    }
    // The try call does not block, so its answer tells directly whether unwinding released the
    // lock. It needs another thread, since the owning thread could always enter again.
    std::thread again([] { EXPECT_TRUE(TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(&global_lock())));
                           LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(&global_lock())); });
    again.join();
}

// ---- DPI ----

TEST(Dpi, PointSizesAsFontHeights)
{
    // At 96 dots per inch a point is 96/72 of a pixel: 9 gives 12 and 10.5 gives 14. The minus
    // sign tells Windows fonts that this is the character height and not the cell height.
    EXPECT_EQ(PointsToLogicalHeight(9), -12);
    EXPECT_EQ(PointsToLogicalHeight(10.5), -14);
    EXPECT_EQ(PointsToLogicalHeight(0), 0);
}

TEST(Dpi, ScreenAnswersWithoutAWindow)
{
    dpi_t dpi = GetDpiForWindowMonitor(nullptr, nullptr);
    EXPECT_GT(dpi.x, 0u);
    EXPECT_GT(dpi.y, 0u);
    dpi_scale_t scale = GetWindowDpiScale(nullptr);
    EXPECT_FLOAT_EQ(scale.x, static_cast<float>(dpi.x) / 96.0f);
}

// ---- Callback timers ----

struct TimerCounts {
    int fired = 0;
};

void count_and_stop_after_three(callback_timer_id id, std::uintptr_t context)
{
    auto* counts = reinterpret_cast<TimerCounts*>(context);
    // Stops the timer from inside its own callback, which the timer code has to allow. The context
    // is the address of the counts, so those must outlive the timer.
    if (++counts->fired == 3) StopCallbackTimer(id);
}

void pump_for(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right when the tick count wraps. Timer callbacks arrive as
    // messages are dispatched on this thread, and the short sleep keeps the loop from using a full
    // core.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(1);
    }
}

TEST(CallbackTimers, FireUntilTheyStopThemselves)
{
    SetLastError(0);
    EXPECT_EQ(StartCallbackTimer(nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    TimerCounts counts;
    callback_timer_id id = StartCallbackTimer(count_and_stop_after_three, reinterpret_cast<std::uintptr_t>(&counts));
    ASSERT_NE(id, 0u);
    pump_for(300);
    // 300 ms leaves time for more than three firings, so an exact 3 shows that the stop took
    // effect.
    EXPECT_EQ(counts.fired, 3);

    TimerCounts stopped;
    id = StartCallbackTimer(count_and_stop_after_three, reinterpret_cast<std::uintptr_t>(&stopped));
    // Stopped before any message is pumped, so the callback must not run even once.
    StopCallbackTimer(id);
    pump_for(50);
    EXPECT_EQ(stopped.fired, 0);
}

} // namespace

namespace {

// Atomic, because values are made and destroyed on several threads at once.
std::atomic<int> g_slot_values_made{0};
std::atomic<int> g_slot_values_gone{0};

struct counted_value {
    counted_value() { ++g_slot_values_made; }
    ~counted_value() { ++g_slot_values_gone; }
    int uses = 0;
};

thread_slot<counted_value>& counted_slot()
{
    // One slot for the test and its threads alike, made on first use; the values inside it differ
    // per thread.
    static thread_slot<counted_value> slot;
    return slot;
}

DWORD WINAPI use_slot_twice(void* out)
{
    // Every get() on one thread must return the same value, so the two additions show up as 2 in
    // the third call.
    counted_slot().get().uses += 1;
    counted_slot().get().uses += 1;
    *static_cast<int*>(out) = counted_slot().get().uses;
    return 0;
}

} // namespace

// A worker thread of the game's (made by CreateThread, as the loop watch and the music reader
// are) has a value of its own, which goes as the thread ends; the main thread's stays.
TEST(ThreadSlot, EachThreadHasItsOwnValueAndItGoesWithTheThread)
{
    // Touching the main thread's value first makes sure it exists before the counts are read, so
    // it does not add to the differences checked below.
    counted_slot().get().uses = 5;
    const int made = g_slot_values_made.load(), gone = g_slot_values_gone.load();
    int seen[3] = {};
    HANDLE threads[3] = {};
    for (int i = 0; i < 3; ++i)
        threads[i] = CreateThread(nullptr, 0, use_slot_twice, &seen[i], 0, nullptr);
    // A thread handle is signalled once the thread has ended, so the counts of destroyed values
    // are final after this wait.
    WaitForMultipleObjects(3, threads, TRUE, INFINITE);
    for (HANDLE t : threads)
        CloseHandle(t);
    for (int uses : seen)
        EXPECT_EQ(uses, 2);
    EXPECT_EQ(g_slot_values_made.load() - made, 3);
    EXPECT_EQ(g_slot_values_gone.load() - gone, 3);
    EXPECT_EQ(counted_slot().get().uses, 5);
}
