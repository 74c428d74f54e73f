/*
 * Turns C++ exceptions, errno values and Win32 codes into HRESULTs, and works out the byte size of
 * registry data from its type. ExceptionToHResult rethrows the exception to learn its type; a
 * system_error is then sorted by category into the Win32 or the errno path, and some other types
 * borrow a row of the errno table. What nothing recognises becomes E_FAIL. The two registry
 * functions stand apart from this, the wide one handing types that are not text to the narrow one.
 */
#include "foundation/platform/error_mapping.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <future>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace {

long win32_error(int code)
{
    // Zero and negative values pass unchanged, as they already read as HRESULTs; 5 becomes
    // 0x80070005.
    return code <= 0 ? code : static_cast<long>(HRESULT_FROM_WIN32(static_cast<unsigned long>(code)));
}

long system_error_to_hresult(const std::system_error& error)
{
    const std::error_code& code = error.code();
    // Tested before the mapping to a condition, which could swap the exact Win32 code for a
    // broader errno value.
    if (code.category() == std::system_category()) return win32_error(code.value());
    std::error_condition condition = code.category().default_error_condition(code.value());
    const std::error_category& category = condition.category();
    if (category == std::system_category()) return win32_error(condition.value());
    if (category == std::generic_category()) return ErrnoToHResult(condition.value());
    // Stream errors all share errno 5 (EIO), which the table turns into 0x8007006E.
    if (category == std::iostream_category()) return ErrnoToHResult(5);
    if (category == std::future_category()) return static_cast<long>(0x8007139F);
    return E_FAIL;
}

} // namespace

long ExceptionToHResult(std::exception_ptr exception)
{
    // std::rethrow_exception must not be given a null pointer.
    if (!exception) return E_FAIL;
    try {
        std::rethrow_exception(exception);
    } catch (const std::system_error& e) {
        return system_error_to_hresult(e);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::bad_cast&) {
        return static_cast<long>(0x8007065D);
    } catch (const std::domain_error&) {
        // 33 is EDOM, whose row holds 0x80070057, the same value as E_INVALIDARG.
        return ErrnoToHResult(33);
    } catch (const std::invalid_argument&) {
        return E_INVALIDARG;
    } catch (const std::length_error&) {
        return static_cast<long>(0x8007007A);
    } catch (const std::out_of_range&) {
        return static_cast<long>(0x8000000B);
    } catch (const std::overflow_error&) {
        // 132 is EOVERFLOW in the Microsoft C runtime's numbering and gives 0x8002000A.
        return ErrnoToHResult(132);
    } catch (...) {
        return E_FAIL;
    }
}

long ErrnoToHResult(int error)
{
    struct Row {
        int error;
        unsigned long hresult;
    };
    // Keyed by the Microsoft C runtime's errno numbers. Several may share one result, as 1 and 13
    // do. The results for 0 and 80 are not negative, so SUCCEEDED holds for them.
    static constexpr Row kRows[] = {
        {0, 0x00000000},   {1, 0x80070005},   {13, 0x80070005},  {2, 0x80070002},   {6, 0x80070002},
        {3, 0x80070490},   {4, 0x80072714},   {5, 0x8007006E},   {7, 0x8007007A},   {8, 0x8007000B},
        {9, 0x80072719},   {10, 0x80070080},  {11, 0x800704D5},  {12, 0x8007000E},  {14, 0x8007271E},
        {16, 0x800700AA},  {139, 0x800700AA}, {17, 0x80070050},  {18, 0x80070011},  {19, 0x80070037},
        {20, 0x80070057},  {22, 0x80070057},  {33, 0x80070057},  {125, 0x80070057}, {21, 0x80004005},
        {23, 0x80004005},  {114, 0x80004005}, {121, 0x80004005}, {122, 0x80004005}, {124, 0x80004005},
        {127, 0x80004005}, {24, 0x80070004},  {25, 0x80070006},  {111, 0x80070006}, {27, 0x800700DF},
        {28, 0x80070027},  {29, 0x80070084},  {30, 0x80071779},  {31, 0x80070476},  {32, 0x8007006D},
        {34, 0x80070216},  {36, 0x8007046B},  {38, 0x8007006F},  {39, 0x80070021},  {40, 0x80070001},
        {41, 0x80070091},  {42, 0x80070246},  {80, 0x00000001},  {100, 0x80072740}, {101, 0x80072741},
        {102, 0x8007273F}, {103, 0x80072735}, {104, 0x800703F4}, {105, 0x800703E3}, {106, 0x80072745},
        {107, 0x8007274D}, {108, 0x80072746}, {109, 0x80072737}, {110, 0x80072751}, {112, 0x80072734},
        {113, 0x80072748}, {115, 0x80072738}, {116, 0x80072742}, {117, 0x80072744}, {118, 0x80072743},
        {119, 0x80072747}, {120, 0x800700E8}, {123, 0x8007273A}, {126, 0x80072749}, {128, 0x80072736},
        {129, 0x80004021}, {130, 0x8007273D}, {132, 0x8002000A}, {133, 0x800702DF}, {134, 0x8007001E},
        {135, 0x8007273B}, {136, 0x80072739}, {137, 0x80070102}, {138, 0x8007274C}, {140, 0x80072733},
    };
    // Adding or removing a row means changing this count as well.
    static_assert(sizeof kRows / sizeof kRows[0] == 80);
    for (const Row& row : kRows) {
        if (row.error == error) return static_cast<long>(row.hresult);
    }
    return E_FAIL;
}

std::uint32_t RegValueSize(std::uint32_t type, const void* data)
{
    const char* text = static_cast<const char*>(data);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // Counts the terminator, so "abc" gives 4. A null pointer gives 0 for text types, while
        // the number types never look at data.
        return text ? static_cast<std::uint32_t>(std::strlen(text) + 1) : 0;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        return 4;
    case REG_MULTI_SZ: {
        if (!text) return 0;
        // Stops at the first of two adjacent zeros, which the data must contain. The list "a", "b"
        // is stored as a 0 b 0 0: i ends at 3 and the size is 5. An empty list of two zeros gives
        // 2.
        std::uint32_t i = 0;
        while (text[i] != '\0' || text[i + 1] != '\0') ++i;
        return i + 2;
    }
    case REG_QWORD:
        return 8;
    default:
        // For other types, such as REG_BINARY, the length cannot be told from the data.
        return 0;
    }
}

std::uint32_t RegValueSizeW(std::uint32_t type, const void* data)
{
    const wchar_t* text = static_cast<const wchar_t*>(data);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return text ? static_cast<std::uint32_t>((std::wcslen(text) + 1) * sizeof(wchar_t)) : 0;
    case REG_MULTI_SZ: {
        if (!text) return 0;
        std::uint32_t i = 0;
        while (text[i] != L'\0' || text[i + 1] != L'\0') ++i;
        // Counts characters first and then converts to bytes: the list "a", "b" gives (3 + 2) * 2
        // = 10 with the 2-byte wchar_t of Windows.
        return (i + 2) * sizeof(wchar_t);
    }
    default:
        return RegValueSize(type, data);
    }
}
