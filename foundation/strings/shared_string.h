// tovel::basic_string_t: the game's shared immutable string. A handle is one pointer to a single
// malloc'd block {reference count, length, cached hash, characters, terminator}; copying a handle
// only raises the count, so texts are passed by value without copying characters.
//
// Invariants: the null handle is the empty string, and a non-null handle never points to a block
// of length 0 (every constructor and cast returns the null handle instead). Characters never
// change once a block is shared; the only later write is the cached hash (idempotent).
//
// Three character forms share the layout: char8_t (UTF-8: pooled strings and data texts), char
// (thread code page: keys of decoded objects, texts for narrow APIs) and wchar_t (UTF-16:
// display texts). Conversions between them are in foundation/strings/string_cast.h.
//
// Threads: handles may be copied and released on any thread (the count is atomic); a single
// handle object is not itself synchronised.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tovel {

namespace detail {

struct string_header {
    std::atomic<int32_t> count;
    int32_t length;
    std::atomic<uint32_t> hash;  // 0 = not computed yet
};
static_assert(sizeof(string_header) == 12, "block header is {count, length, hash}");

template <class T>
inline T* string_chars(string_header* block) noexcept
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + sizeof(string_header));
}

// A block with room for `capacity` units and a terminator: count 1, length `capacity`, hash 0,
// first unit 0. Throws std::bad_alloc.
template <class T>
string_header* allocate_string_block(int capacity);
// Stores the final length (clipped to the room the block was made with) and the terminator.
template <class T>
void finish_string_block(string_header* block, int length) noexcept;
void free_string_block(string_header* block) noexcept;

} // namespace detail

template <class T>
class basic_string_t;
// FNV-1 over every step-th unit (step = length / 10 + 1), cached in the block; never 0. The null
// handle hashes to 2166136261.
template <class T>
uint32_t string_hash(const basic_string_t<T>& text) noexcept;
// The same hash of units not held in a block (lookups by a text that has no handle); an empty
// view hashes as the null handle.
template <class T>
uint32_t string_hash(std::basic_string_view<T> units) noexcept;

template <class T>
class basic_string_t {
    static constexpr bool kEightBit = std::is_same_v<T, char> || std::is_same_v<T, char8_t>;

public:
    using value_type = T;

    basic_string_t() noexcept = default;
    basic_string_t(std::nullptr_t) noexcept {}
    // Copies the text up to its terminator; null or empty gives the null handle.
    basic_string_t(const T* text);
    // Copies `length` units; -1 measures to the terminator.
    basic_string_t(const T* text, int length);
    // 8-bit forms also take plain char texts (UTF-8 bytes stay as they are).
    template <class U = T, std::enable_if_t<std::is_same_v<U, char8_t>, int> = 0>
    basic_string_t(const char* text, int length = -1)
        : basic_string_t(reinterpret_cast<const char8_t*>(text), length)
    {}

    basic_string_t(const basic_string_t& other) noexcept : block_(other.block_)
    {
        if (block_) block_->count.fetch_add(1, std::memory_order_relaxed);
    }
    basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ~basic_string_t() { release(); }

    basic_string_t& operator=(const basic_string_t& other) noexcept
    {
        basic_string_t copy(other);
        move_assign(copy);
        return *this;
    }
    basic_string_t& operator=(basic_string_t&& other) noexcept
    {
        move_assign(other);
        return *this;
    }
    // Takes other's block and nulls other, then releases the block held before. Moving a handle
    // onto itself changes nothing.
    void move_assign(basic_string_t& other) noexcept
    {
        if (&other == this) return;
        detail::string_header* old = block_;
        block_ = other.block_;
        other.block_ = nullptr;
        release_block(old);
    }
    void swap(basic_string_t& other) noexcept { std::swap(block_, other.block_); }

    // Never null: the null handle reads as "".
    const T* c_str() const noexcept
    {
        static constexpr T empty[1] = {};
        return block_ ? detail::string_chars<T>(block_) : empty;
    }
    const T* data() const noexcept { return c_str(); }
    int length() const noexcept { return block_ ? block_->length : 0; }
    int size() const noexcept { return length(); }
    bool empty() const noexcept { return block_ == nullptr; }
    explicit operator bool() const noexcept { return block_ != nullptr; }
    std::basic_string_view<T> view() const noexcept { return {c_str(), size_t(length())}; }
    const T& operator[](int index) const noexcept { return c_str()[index]; }

    // Same code units (the null handle equals any empty text).
    bool equals(const basic_string_t& other) const noexcept
    {
        return block_ == other.block_ || view() == other.view();
    }
    friend bool operator==(const basic_string_t& a, const basic_string_t& b) noexcept
    {
        return a.equals(b);
    }

    // Same as string_hash(*this).
    uint32_t hash() const noexcept { return string_hash(*this); }

    // A terminated block of `length` units that the caller fills before sharing it (decoders that
    // build or lower-case keys in place); length 0 or less gives the null handle.
    static basic_string_t uninitialized(int length)
    {
        if (length <= 0) return {};
        detail::string_header* block = detail::allocate_string_block<T>(length);
        detail::finish_string_block<T>(block, length);
        return adopt(block);
    }
    // Writable characters; only for a block that has not been shared yet.
    T* mutable_data() noexcept { return block_ ? detail::string_chars<T>(block_) : nullptr; }

    // The block handed over with its reference (builders of this layer only).
    static basic_string_t adopt(detail::string_header* block) noexcept
    {
        basic_string_t s;
        s.block_ = block;
        return s;
    }
    detail::string_header* block() const noexcept { return block_; }

private:
    static void release_block(detail::string_header* block) noexcept
    {
        if (block && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            detail::free_string_block(block);
    }
    void release() noexcept
    {
        release_block(block_);
        block_ = nullptr;
    }

    detail::string_header* block_ = nullptr;
};

using shared_u8string = basic_string_t<char8_t>;
using shared_string = basic_string_t<char>;
using shared_wstring = basic_string_t<wchar_t>;

// For hashed maps keyed by shared strings.
struct shared_string_hasher {
    template <class T>
    size_t operator()(const basic_string_t<T>& text) const noexcept
    {
        return string_hash(text);
    }
};
struct shared_string_equal {
    template <class T>
    bool operator()(const basic_string_t<T>& a, const basic_string_t<T>& b) const noexcept
    {
        return a.equals(b);
    }
};

} // namespace tovel

// Construction helpers; length -1 measures to the terminator.
tovel::basic_string_t<char8_t> make_shared_u8string(const char* text, int length = -1);
tovel::basic_string_t<wchar_t> make_shared_wstring(const wchar_t* text, int length = -1);
inline tovel::basic_string_t<wchar_t> make_shared_wstring(const std::wstring& text)
{
    return make_shared_wstring(text.data(), int(text.size()));
}

// printf into an 8-bit handle; a format error or an empty result stores the null handle. The
// previous value is released after the new one is stored.
void format_u8string(tovel::basic_string_t<char8_t>& target, const char* format, ...)
    __attribute__((format(gnu_printf, 2, 3)));
void format_u8string(tovel::basic_string_t<char>& target, const char* format, ...)
    __attribute__((format(gnu_printf, 2, 3)));
