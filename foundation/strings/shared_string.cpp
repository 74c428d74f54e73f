// Blocks, construction, hashing and formatting of the shared strings.
#include "foundation/strings/shared_string.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace tovel {
namespace detail {

// Makes one malloc block holding the header, then capacity units and a terminator. The count
// starts at 1, so the caller owns the only reference. Throws bad_alloc for a negative capacity, a
// size that would overflow, or a failed malloc.
template <class T>
string_header* allocate_string_block(int capacity)
{
    if (capacity < 0) throw std::bad_alloc();
    size_t bytes = sizeof(string_header) + (size_t(capacity) + 1) * sizeof(T);
    if (size_t(capacity) + 1 > (SIZE_MAX - sizeof(string_header)) / sizeof(T)) throw std::bad_alloc();
    void* memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    auto* block = static_cast<string_header*>(memory);
    // malloc constructs nothing, so the atomics are created in place before use.
    new (&block->count) std::atomic<int32_t>(1);
    // Until finish_string_block runs, length holds the capacity, which is the upper bound that
    // function clamps to.
    block->length = capacity;
    new (&block->hash) std::atomic<uint32_t>(0);
    string_chars<T>(block)[0] = 0;
    return block;
}

// Sets the final length and terminator after the units are written. A block made for 10 units and
// finished with 7 has length 7, and a later call cannot raise it again.
template <class T>
void finish_string_block(string_header* block, int length) noexcept
{
    if (length < 0) length = 0;
    if (length > block->length) length = block->length;
    block->length = length;
    string_chars<T>(block)[length] = 0;
}

// Pairs with the malloc above and does not look at the count: the caller must hold the last
// reference.
void free_string_block(string_header* block) noexcept
{
    std::free(block);
}

template string_header* allocate_string_block<char>(int);
template string_header* allocate_string_block<char8_t>(int);
template string_header* allocate_string_block<wchar_t>(int);
template void finish_string_block<char>(string_header*, int) noexcept;
template void finish_string_block<char8_t>(string_header*, int) noexcept;
template void finish_string_block<wchar_t>(string_header*, int) noexcept;

} // namespace detail

namespace {

template <class T>
size_t measure(const T* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Null or empty text gives a null block, so an empty string costs no allocation. A negative length
// means measure up to the terminator; otherwise exactly length units are copied, zeros included.
template <class T>
detail::string_header* copy_block(const T* text, int length)
{
    if (!text) return nullptr;
    size_t n = length < 0 ? measure(text) : size_t(length);
    if (n == 0) return nullptr;
    if (n > size_t(INT_MAX)) throw std::bad_alloc();
    detail::string_header* block = detail::allocate_string_block<T>(int(n));
    std::memcpy(detail::string_chars<T>(block), text, n * sizeof(T));
    detail::finish_string_block<T>(block, int(n));
    return block;
}

// Formats twice, first to count and then to fill. The target is replaced only at the end, so an
// argument may point into the target's own text. A null format, an error or an empty result
// assigns a default-constructed string.
template <class T>
void vformat_into(basic_string_t<T>& target, const char* format, va_list args)
{
    va_list counting;
    // The counting pass uses up its list, so it works on a copy and leaves args for the second
    // pass.
    va_copy(counting, args);
    int needed = format ? std::vsnprintf(nullptr, 0, format, counting) : -1;
    va_end(counting);
    basic_string_t<T> made;
    if (needed > 0) {
        detail::string_header* block = detail::allocate_string_block<T>(needed);
        // The cast holds only for one-byte unit types, since vsnprintf writes char.
        int written = std::vsnprintf(reinterpret_cast<char*>(detail::string_chars<T>(block)),
                                     size_t(needed) + 1, format, args);
        if (written <= 0) {
            detail::free_string_block(block);
        } else {
            detail::finish_string_block<T>(block, written);
            made = basic_string_t<T>::adopt(block);
        }
    }
    target.move_assign(made);
}

} // namespace

template <class T>
basic_string_t<T>::basic_string_t(const T* text) : block_(copy_block(text, -1))
{}

template <class T>
basic_string_t<T>::basic_string_t(const T* text, int length) : block_(copy_block(text, length))
{}

template class basic_string_t<char>;
template class basic_string_t<char8_t>;
template class basic_string_t<wchar_t>;

// Samples at most 10 units spread over the text: 9 units are all read, while 25 give a step of 3
// and 9 units read. Texts that differ only in skipped units hash alike, so equal hashes do not
// prove equal texts.
template <class T>
uint32_t string_hash(std::basic_string_view<T> units) noexcept
{
    constexpr uint32_t kOffsetBasis = 2166136261u;
    constexpr uint32_t kPrime = 16777619u;
    const size_t length = units.size();
    const size_t step = length / 10 + 1;
    uint32_t h = kOffsetBasis;
    for (size_t i = 0; i < length; i += step) {
        using Unit = std::conditional_t<sizeof(T) == 1, unsigned char, uint16_t>;
        // Going through an unsigned type keeps a negative char from being sign-extended into the
        // upper bits.
        h = (h * kPrime) ^ uint32_t(Unit(units[i]));
    }
    // 0 marks a hash not yet computed in the block, so it is never returned as a result.
    return h == 0 ? 1 : h;
}

template <class T>
uint32_t string_hash(const basic_string_t<T>& text) noexcept
{
    detail::string_header* block = text.block();
    if (!block) return string_hash(std::basic_string_view<T>());
    uint32_t cached = block->hash.load(std::memory_order_relaxed);
    if (cached != 0) return cached;
    const uint32_t h = string_hash(text.view());
    // Relaxed order is enough: threads that race here compute the same value from the same text.
    // The cached value is not cleared here, so the units must not change once it is stored.
    block->hash.store(h, std::memory_order_relaxed);
    return h;
}

template uint32_t string_hash(std::basic_string_view<char>) noexcept;
template uint32_t string_hash(std::basic_string_view<char8_t>) noexcept;
template uint32_t string_hash(std::basic_string_view<wchar_t>) noexcept;
template uint32_t string_hash(const basic_string_t<char>&) noexcept;
template uint32_t string_hash(const basic_string_t<char8_t>&) noexcept;
template uint32_t string_hash(const basic_string_t<wchar_t>&) noexcept;

} // namespace tovel

tovel::basic_string_t<char8_t> make_shared_u8string(const char* text, int length)
{
    return tovel::basic_string_t<char8_t>(text, length);
}

tovel::basic_string_t<wchar_t> make_shared_wstring(const wchar_t* text, int length)
{
    return tovel::basic_string_t<wchar_t>(text, length);
}

namespace {

// Calls va_end on every way out, including a bad_alloc thrown while formatting.
struct VaListEnd {
    va_list& args;
    ~VaListEnd() { va_end(args); }
};

} // namespace

void format_u8string(tovel::basic_string_t<char8_t>& target, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VaListEnd end{args};
    tovel::vformat_into(target, format, args);
}

void format_u8string(tovel::basic_string_t<char>& target, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VaListEnd end{args};
    tovel::vformat_into(target, format, args);
}
