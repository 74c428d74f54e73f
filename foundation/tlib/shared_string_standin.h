// STAND-IN until the program's shared strings and string casts arrive in foundation/strings:
// a minimal reference-counted immutable string with the same block layout and sampled FNV hash,
// and the three casts the value encoding needs. It lives in its own namespace so that it can
// never collide with the real one; the value code reaches it only through tlib_text_local.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace tovel::standin {

template <class C>
class basic_string_t {
public:
    basic_string_t() = default;
    basic_string_t(const C* text, int length)
    {
        if (!text) return;
        if (length < 0) length = static_cast<int>(std::char_traits<C>::length(text));
        if (length == 0) return;
        block_ = allocate(length);
        std::memcpy(block_->chars(), text, static_cast<size_t>(length) * sizeof(C));
    }
    basic_string_t(const basic_string_t& other) : block_(other.block_)
    {
        if (block_) block_->count.fetch_add(1, std::memory_order_relaxed);
    }
    basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    basic_string_t& operator=(const basic_string_t& other)
    {
        basic_string_t copy(other);
        std::swap(block_, copy.block_);
        return *this;
    }
    basic_string_t& operator=(basic_string_t&& other) noexcept
    {
        if (this != &other) {
            block_t* old = block_;
            block_ = other.block_;
            other.block_ = nullptr;
            release(old);
        }
        return *this;
    }
    ~basic_string_t() { release(block_); }

    // A block of the given length whose characters the caller fills before sharing it.
    static basic_string_t uninitialized(int length)
    {
        basic_string_t s;
        if (length > 0) s.block_ = allocate(length);
        return s;
    }

    bool empty() const { return block_ == nullptr; }
    int length() const { return block_ ? block_->length : 0; }
    const C* c_str() const
    {
        static const C nothing[1] = {};
        return block_ ? block_->chars() : nothing;
    }
    // Only for a block that has not been shared yet.
    C* mutable_data() { return block_ ? block_->chars() : nullptr; }

    uint32_t hash() const
    {
        if (!block_) return 2166136261u;
        uint32_t cached = block_->hash.load(std::memory_order_relaxed);
        if (cached) return cached;
        uint32_t h = 2166136261u;
        const int step = block_->length / 10 + 1;
        const C* p = block_->chars();
        for (int i = 0; i < block_->length; i += step)
            h = (h * 16777619u) ^ static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(p[i]));
        if (h == 0) h = 1;
        block_->hash.store(h, std::memory_order_relaxed);
        return h;
    }

    friend bool operator==(const basic_string_t& a, const basic_string_t& b)
    {
        if (a.block_ == b.block_) return true;
        return a.length() == b.length() &&
               std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.length()) * sizeof(C)) == 0;
    }

private:
    struct block_t {
        std::atomic<int32_t> count;
        int32_t length;
        std::atomic<uint32_t> hash;
        C* chars() { return reinterpret_cast<C*>(this + 1); }
    };
    static block_t* allocate(int length)
    {
        void* memory = std::malloc(sizeof(block_t) + (static_cast<size_t>(length) + 1) * sizeof(C));
        if (!memory) throw std::bad_alloc();
        block_t* b = new (memory) block_t{{1}, length, {0}};
        b->chars()[length] = C();
        return b;
    }
    static void release(block_t* b)
    {
        if (b && b->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            b->~block_t();
            std::free(b);
        }
    }
    block_t* block_ = nullptr;
};

template <class C>
uint32_t string_hash(const basic_string_t<C>& s) { return s.hash(); }

struct string_hasher {
    template <class C>
    size_t operator()(const basic_string_t<C>& s) const { return s.hash(); }
};

// UTF-8 to the thread code page, the thread code page to UTF-16, UTF-8 to UTF-16, UTF-16 to the
// thread code page. Conversion failures give empty results.
basic_string_t<char> to_basic_string(const basic_string_t<char8_t>& text);
std::wstring widen_thread_cp(const char* text, int length);
std::wstring widen_utf8(const char8_t* text, int length);
std::string narrow_thread_cp(const wchar_t* text, int length);

} // namespace tovel::standin
