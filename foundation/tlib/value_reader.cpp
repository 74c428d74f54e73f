// Reader of the compact binary value encoding: decoding into holders and element conversions.
#include "foundation/tlib/value_reader.h"

#include <mbstring.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/tlib/value_element_local.h"
#include "foundation/tlib/value_format.h"
#include "foundation/tlib/value_text.h"

// ---------------------------------------------------------------------------------------------
// Holder

packed_value_t::packed_value_t(const uint8_t* element, const uint8_t* end, value_pool_ptr pool)
    : kind_(kind_t::scalar), end_(end), pool_(std::move(pool))
{
    payload_.element = element;
}

packed_value_t::packed_value_t(kind_t container_kind, value_pool_ptr pool) : pool_(std::move(pool))
{
    if (container_kind == kind_t::array) {
        payload_.array = new array_t();
        kind_ = kind_t::array;
    } else if (container_kind == kind_t::object) {
        payload_.object = new object_t();
        kind_ = kind_t::object;
    }
}

packed_value_t::packed_value_t(const packed_value_t& other) : packed_value_t(value_copy(other)) {}

packed_value_t::packed_value_t(packed_value_t&& other) noexcept
    : kind_(other.kind_), payload_(other.payload_), end_(other.end_), pool_(std::move(other.pool_))
{
    other.kind_ = kind_t::empty;
    other.payload_.element = nullptr;
    other.end_ = nullptr;
}

packed_value_t& packed_value_t::operator=(const packed_value_t& other)
{
    if (this != &other) *this = value_copy(other);
    return *this;
}

packed_value_t& packed_value_t::operator=(packed_value_t&& other) noexcept
{
    if (this != &other) {
        release();
        kind_ = other.kind_;
        payload_ = other.payload_;
        end_ = other.end_;
        pool_ = std::move(other.pool_);
        other.kind_ = kind_t::empty;
        other.payload_.element = nullptr;
        other.end_ = nullptr;
    }
    return *this;
}

packed_value_t::~packed_value_t() { release(); }

// Containers are taken apart one level at a time into a work list, so that destroying a deeply
// nested tree never recurses: every container is emptied of nested containers before it dies.
namespace {

bool is_container(const packed_value_t& v) { return v.is_array() || v.is_object(); }

// Whether a container holds no nested container, so that destroying it cannot recurse.
bool holds_no_container(const packed_value_t& v)
{
    if (const packed_value_t::array_t* a = v.array()) {
        for (const packed_value_t& child : *a)
            if (is_container(child)) return false;
    } else if (const packed_value_t::object_t* o = v.object()) {
        for (const auto& entry : *o)
            if (is_container(entry.second)) return false;
    }
    return true;
}

} // namespace

void packed_value_t::release() noexcept
{
    if ((kind_ == kind_t::array || kind_ == kind_t::object) && holds_no_container(*this)) {
        if (kind_ == kind_t::array)
            delete payload_.array;
        else
            delete payload_.object;
    } else if (kind_ == kind_t::array || kind_ == kind_t::object) {
        std::vector<packed_value_t> work;
        work.reserve(16);
        work.push_back(std::move(*this)); // leaves *this empty
        while (!work.empty()) {
            packed_value_t v = std::move(work.back());
            work.pop_back();
            if (v.kind_ == kind_t::array) {
                for (auto& child : *v.payload_.array)
                    if (child.kind_ == kind_t::array || child.kind_ == kind_t::object) work.push_back(std::move(child));
                delete v.payload_.array;
            } else if (v.kind_ == kind_t::object) {
                for (auto& entry : *v.payload_.object)
                    if (entry.second.kind_ == kind_t::array || entry.second.kind_ == kind_t::object)
                        work.push_back(std::move(entry.second));
                delete v.payload_.object;
            }
            v.kind_ = kind_t::empty;
            v.payload_.element = nullptr;
        }
    }
    kind_ = kind_t::empty;
    payload_.element = nullptr;
    end_ = nullptr;
    pool_.reset();
}

const packed_value_t* packed_value_t::find(const char* key) const
{
    const object_t* members = object();
    if (!members) return nullptr;
    auto it = members->find(std::string_view(key ? key : ""));
    return it == members->end() ? nullptr : &it->second;
}

packed_value_t value_copy(const packed_value_t& value)
{
    using kind_t = packed_value_t::kind_t;
    auto shallow = [](const packed_value_t& v) -> packed_value_t {
        if (v.is_scalar()) return packed_value_t(v.element(), v.buffer_end(), v.pool());
        if (v.is_empty()) {
            packed_value_t empty;
            return empty;
        }
        return packed_value_t(v.kind(), v.pool());
    };
    packed_value_t root = shallow(value);
    // Pairs of (source container, its fresh copy) still to fill; containers live on the heap, so
    // the copy's address stays put while its parent's storage grows.
    std::vector<std::pair<const packed_value_t*, packed_value_t*>> work;
    if (!value.is_scalar() && !value.is_empty()) work.emplace_back(&value, &root);
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        if (from->kind() == kind_t::array) {
            auto& target = *to->array();
            target.reserve(from->array()->size());
            for (const auto& child : *from->array()) {
                target.push_back(shallow(child));
                if (child.is_array() || child.is_object()) work.emplace_back(&child, &target.back());
            }
        } else {
            auto& target = *to->object();
            target.reserve(from->object()->size());
            for (const auto& [key, child] : *from->object()) {
                auto placed = target.emplace(key, shallow(child)).first;
                if (child.is_array() || child.is_object()) work.emplace_back(&child, &placed->second);
            }
        }
    }
    // Vectors were reserved before filling and map nodes never move, so the recorded addresses
    // stayed valid while the copy was built.
    return root;
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

struct number_t {
    enum tag_t { none, sint, uint, real } tag = none;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0;
};

number_t make_sint(int64_t v) { number_t n; n.tag = number_t::sint; n.s = v; return n; }
number_t make_uint(uint64_t v) { number_t n; n.tag = number_t::uint; n.u = v; return n; }
number_t make_real(double v) { number_t n; n.tag = number_t::real; n.d = v; return n; }

number_t unsigned_payload(const element_header_t& h)
{
    if (h.size_class == 0) return make_uint(0);
    if (h.size_class > 4 || !h.payload_fits) return {};
    return make_uint(read_le(h.payload, h.width));
}

// The numeric value of an element that is not a text (or, with raw, the stored length of one).
number_t element_number(const element_header_t& h, bool raw)
{
    switch (h.type) {
    case 4:
        if (h.size_class == 0) return make_sint(0);
        if (h.size_class > 4 || !h.payload_fits) return {};
        return make_sint(read_le_signed(h.payload, h.width));
    case 5:
        return unsigned_payload(h);
    case 6:
        if (h.size_class == 0) return make_real(0.0);
        if (!h.payload_fits) return {};
        if (h.size_class == 3) {
            const uint32_t bits = static_cast<uint32_t>(read_le(h.payload, 4));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return make_real(f);
        }
        if (h.size_class == 4) {
            const uint64_t bits = read_le(h.payload, 8);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return make_real(d);
        }
        return {};
    case 7:
    case 10:
        return raw ? unsigned_payload(h) : number_t{};
    default:
        return {};
    }
}

enum class text_parse_t { int32, int64, uint64, real };

// Strings are read as decimal numbers, as the run-time library's parsers read them.
number_t parse_text(const uint8_t* element, const uint8_t* end, const value_pool_t* pool, text_parse_t how)
{
    value_text_t text = encoded_value_to_string(element, end, pool);
    if (!text.ok) return {};
    const char* s = reinterpret_cast<const char*>(text.text.c_str());
    char* stop = nullptr;
    errno = 0;
    number_t n;
    switch (how) {
    case text_parse_t::int32: n = make_sint(std::strtol(s, &stop, 10)); break;
    case text_parse_t::int64: n = make_sint(std::strtoll(s, &stop, 10)); break;
    case text_parse_t::uint64: n = make_uint(std::strtoull(s, &stop, 10)); break;
    case text_parse_t::real: n = make_real(std::strtod(s, &stop)); break;
    }
    if (stop == s) return {};
    return n;
}

number_t read_number(const uint8_t* element, const uint8_t* end, const value_pool_t* pool, text_parse_t how,
                     bool raw)
{
    element_header_t h;
    if (!read_element_header(element, end, h)) return {};
    if (!raw && (h.type == encoded_string || h.type == encoded_pooled))
        return parse_text(element, end, pool, how);
    return element_number(h, raw);
}

template <class T>
value_result_t<T> to_integer(const number_t& n)
{
    switch (n.tag) {
    case number_t::sint: return {static_cast<T>(static_cast<uint64_t>(n.s)), true};
    case number_t::uint: return {static_cast<T>(n.u), true};
    case number_t::real: {
        if (!std::isfinite(n.d)) return {};
        const double t = std::trunc(n.d);
        // max + 1 is exact (or rounds to the next power of two) for every target width.
        const double low = static_cast<double>(std::numeric_limits<T>::lowest());
        const double high = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        if (!(t >= low && t < high)) return {};
        return {static_cast<T>(t), true};
    }
    default: return {};
    }
}

template <class T>
value_result_t<T> to_floating(const number_t& n)
{
    switch (n.tag) {
    case number_t::sint: return {static_cast<T>(n.s), true};
    case number_t::uint: return {static_cast<T>(n.u), true};
    case number_t::real:
        if constexpr (std::is_same_v<T, float>) {
            if (n.d > FLT_MAX) return {std::numeric_limits<float>::infinity(), true};
            if (n.d < -FLT_MAX) return {-std::numeric_limits<float>::infinity(), true};
        }
        return {static_cast<T>(n.d), true};
    default: return {};
    }
}

} // namespace

value_result_t<bool> encoded_value_to_bool(const uint8_t* element, const uint8_t* end, const value_pool_t*)
{
    element_header_t h;
    if (!read_element_header(element, end, h)) return {};
    switch (h.type) {
    case 2: return {false, true};
    case 3: return {true, true};
    case 4:
    case 5:
    case 6: {
        const number_t n = element_number(h, false);
        switch (n.tag) {
        case number_t::sint: return {n.s != 0, true};
        case number_t::uint: return {n.u != 0, true};
        case number_t::real: return {n.d != 0.0, true}; // a NaN counts as true
        default: return {};
        }
    }
    default: return {};
    }
}

value_result_t<int32_t> encoded_value_to_int(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    return to_integer<int32_t>(read_number(element, end, pool, text_parse_t::int32, false));
}

value_result_t<uint32_t> encoded_value_to_uint(const uint8_t* element, const uint8_t* end, const value_pool_t* pool,
                                               bool raw)
{
    return to_integer<uint32_t>(read_number(element, end, pool, text_parse_t::int32, raw));
}

value_result_t<uint16_t> encoded_value_to_ushort(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    return to_integer<uint16_t>(read_number(element, end, pool, text_parse_t::int32, false));
}

value_result_t<int64_t> encoded_value_to_int64(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    return to_integer<int64_t>(read_number(element, end, pool, text_parse_t::int64, false));
}

value_result_t<uint64_t> encoded_value_to_uint64(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    return to_integer<uint64_t>(read_number(element, end, pool, text_parse_t::uint64, false));
}

value_result_t<float> encoded_value_to_float(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    return to_floating<float>(read_number(element, end, pool, text_parse_t::real, false));
}

value_result_t<double> encoded_value_to_double(const uint8_t* element, const uint8_t* end, const value_pool_t* pool)
{
    return to_floating<double>(read_number(element, end, pool, text_parse_t::real, false));
}

value_binary_t encoded_value_to_binary(const uint8_t* element, const uint8_t* end)
{
    element_header_t h;
    if (!read_element_header(element, end, h) || h.type != 10) return {};
    if (h.size_class == 0) return {nullptr, nullptr, true};
    if (h.size_class > 4 || !h.payload_fits) return {};
    const uint64_t length = read_le(h.payload, h.width);
    const uint8_t* data = h.payload + h.width;
    if (length > static_cast<uint64_t>(end - data)) return {};
    return {data, data + length, true};
}

// ---------------------------------------------------------------------------------------------
// Decoding

value_pool_ptr read_string_pool(const uint8_t*& cursor, const uint8_t* end)
{
    if (!cursor || cursor >= end || *cursor != 0x00) return nullptr;
    auto pool = std::make_shared<value_pool_t>();
    const uint8_t* p = cursor + 1;
    while (p < end && *p != 0) {
        const size_t length = *p;
        if (length > static_cast<size_t>(end - p - 1)) {
            // An entry cut short by the end of the buffer: the pool ends there.
            cursor = end;
            return pool;
        }
        pool->emplace_back(reinterpret_cast<const char8_t*>(p + 1), static_cast<int>(length));
        p += length + 1;
    }
    cursor = p < end ? p + 1 : end;
    return pool;
}

void skip_encoded_value(const uint8_t*& cursor, const uint8_t* end)
{
    element_header_t h;
    if (!read_element_header(cursor, end, h)) return;
    uint64_t advance = 1 + h.width;
    if (h.type == 7 || h.type == 10) {
        const auto stored = encoded_value_to_uint(cursor, end, nullptr, true);
        advance += stored.ok ? stored.value : 0;
        // A length beyond 32 bits cannot be read by the raw conversion; such an element only
        // occurs in damaged data, which ends here.
        if (stored.ok && h.size_class == 4 && h.payload_fits && read_le(h.payload, 8) > 0xFFFFFFFFull)
            advance = UINT64_MAX;
    }
    const uint64_t remaining = static_cast<uint64_t>(end - cursor);
    cursor = advance >= remaining ? end : cursor + advance;
}

namespace {

bool all_ascii(const char* s, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

// The text of key bytes in the thread code page, optionally lower-cased.
value_key_t key_from_bytes(const char* bytes, int length, bool lowercase)
{
    if (length == 0) return value_key_t();
    // ASCII reads the same in UTF-8 and in every code page the game runs under.
    const bool ascii = all_ascii(bytes, length);
    if (!lowercase) {
        if (ascii) return value_key_t(bytes, length);
        return to_basic_string(value_u8string_t(reinterpret_cast<const char8_t*>(bytes), length));
    }
    std::string lowered;
    if (ascii) {
        lowered.assign(bytes, static_cast<size_t>(length));
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    } else {
        value_key_t narrow =
            to_basic_string(value_u8string_t(reinterpret_cast<const char8_t*>(bytes), length));
        lowered.assign(narrow.c_str(), static_cast<size_t>(narrow.length()));
        _mbslwr(reinterpret_cast<unsigned char*>(lowered.data()));
        lowered.resize(std::strlen(lowered.c_str()));
    }
    return value_key_t(lowered.data(), static_cast<int>(lowered.size()));
}

// The keys one decoding has made, by their stored bytes: the records of a save or a table repeat
// the same few dozen keys, and every repeat shares the first one's block instead of making its
// own. A full table makes keys as they come. The bytes a slot points at (in the buffer or in its
// string pool) stay while the decoding runs.
class key_cache_t {
public:
    value_key_t key(const char* bytes, int length, bool lowercase)
    {
        const std::string_view stored(bytes, static_cast<size_t>(length));
        size_t at = tovel::string_hash(stored) & (kSlots - 1);
        for (;; at = (at + 1) & (kSlots - 1)) {
            slot_t& slot = slots_[at];
            if (!slot.bytes) break;
            if (std::string_view(slot.bytes, static_cast<size_t>(slot.length)) == stored) return slot.key;
        }
        value_key_t made = key_from_bytes(bytes, length, lowercase);
        if (used_ < kSlots / 2) {
            slots_[at] = {bytes, length, made};
            ++used_;
        }
        return made;
    }

private:
    static constexpr size_t kSlots = 128; // a power of two
    struct slot_t {
        const char* bytes = nullptr;
        int length = 0;
        value_key_t key;
    };
    slot_t slots_[kSlots];
    size_t used_ = 0;
};

// The text of a key element in the thread code page, optionally lower-cased.
value_key_t key_text(const uint8_t* element, const uint8_t* end, const value_pool_t* pool, bool lowercase,
                     key_cache_t& cache)
{
    // Keys are nearly always strings: their bytes are read in place, sparing a copy per key.
    element_header_t h;
    if (read_element_header(element, end, h) && h.type == encoded_string && h.size_class >= 1 && h.size_class <= 3 &&
        h.payload_fits) {
        const uint64_t stored = read_le(h.payload, h.width);
        if (stored <= static_cast<uint64_t>(end - h.payload - h.width)) {
            if (stored == 0) return value_key_t();
            return cache.key(reinterpret_cast<const char*>(h.payload + h.width), static_cast<int>(stored), lowercase);
        }
    }
    // A pooled key's bytes are its pool entry's, which the decoding holds until it ends.
    if (h.type == encoded_pooled && h.size_class <= 3 && h.payload_fits && pool) {
        const uint64_t index = h.size_class ? read_le(h.payload, h.width) : 0;
        if (index < pool->size()) {
            const value_u8string_t& entry = (*pool)[static_cast<size_t>(index)];
            if (entry.empty()) return value_key_t();
            return cache.key(reinterpret_cast<const char*>(entry.c_str()), entry.length(), lowercase);
        }
    }
    value_text_t text = encoded_value_to_string(element, end, pool);
    return key_from_bytes(reinterpret_cast<const char*>(text.text.c_str()), text.text.length(), lowercase);
}

// One open container of a decoding. An object is made when it opens and its members go straight
// into its map; an array's elements wait on the decoding's scratch list from `first` on and move
// into an array of their exact count when it closes, so that no array grows step by step. An
// array under a key keeps the key until then.
struct open_container_t {
    packed_value_t::object_t* object = nullptr;
    size_t first = 0;
    value_key_t key;
};

class tree_builder_t {
public:
    explicit tree_builder_t(value_pool_ptr pool) : pool_(std::move(pool))
    {
        stack_.reserve(8);
        scratch_.reserve(32);
    }

    bool at_top() const { return stack_.empty(); }
    bool in_object() const { return !stack_.empty() && stack_.back().object; }
    const packed_value_t& result() const { return result_; }
    packed_value_t take_result() { return std::move(result_); }

    // A value of the current container (under the key in an object); false at the top level.
    bool add_scalar(const uint8_t* element, const uint8_t* end, value_key_t& key)
    {
        if (stack_.empty()) return false;
        packed_value_t scalar(element, end, pool_);
        if (packed_value_t::object_t* members = stack_.back().object)
            members->try_emplace(std::move(key), std::move(scalar));
        else
            scratch_.push_back(std::move(scalar));
        return true;
    }

    void open_array(value_key_t& key) { stack_.push_back({nullptr, scratch_.size(), std::move(key)}); }

    void open_object(value_key_t& key)
    {
        packed_value_t holder(packed_value_t::kind_t::object, pool_);
        packed_value_t::object_t* members = holder.object();
        if (stack_.empty()) {
            result_ = std::move(holder);
        } else if (packed_value_t::object_t* parent = stack_.back().object) {
            // A key already present keeps its first value: the new object is read and dropped.
            if (!parent->try_emplace(std::move(key), std::move(holder)).second) discarded_.push_back(std::move(holder));
        } else {
            scratch_.push_back(std::move(holder));
        }
        stack_.push_back({members, 0, value_key_t()});
    }

    // Closes the innermost container; an array takes its elements and goes to its place.
    void close()
    {
        open_container_t closing = std::move(stack_.back());
        stack_.pop_back();
        if (closing.object) return;
        packed_value_t holder(packed_value_t::kind_t::array, pool_);
        packed_value_t::array_t& elements = *holder.array();
        elements.reserve(scratch_.size() - closing.first);
        for (size_t i = closing.first; i < scratch_.size(); ++i) elements.push_back(std::move(scratch_[i]));
        scratch_.resize(closing.first);
        if (stack_.empty())
            result_ = std::move(holder);
        else if (packed_value_t::object_t* parent = stack_.back().object)
            parent->try_emplace(std::move(closing.key), std::move(holder));
        else
            scratch_.push_back(std::move(holder));
    }

    // Containers still open where the bytes end are complete as far as they were read.
    void close_all()
    {
        while (!stack_.empty()) close();
    }

private:
    value_pool_ptr pool_;
    packed_value_t result_;
    std::vector<open_container_t> stack_;
    std::vector<packed_value_t> scratch_;
    // Objects under a key that was already present, kept while their members are read.
    std::vector<packed_value_t> discarded_;
};

} // namespace

packed_value_t decode_value(const uint8_t*& cursor, const uint8_t* end, bool lowercase_keys)
{
    value_pool_ptr pool = read_string_pool(cursor, end);
    if (!cursor || cursor >= end) return packed_value_t();
    const value_pool_t* pool_view = pool.get();

    tree_builder_t tree(std::move(pool));
    value_key_t key;
    key_cache_t keys;

    while (cursor < end) {
        const uint8_t b = *cursor;
        if (b & encoded_close_flag) {
            if (tree.at_top()) break;
            tree.close();
            if (tree.at_top()) {
                skip_encoded_value(cursor, end);
                break;
            }
            if ((b & 0x0F) == 0) {
                ++cursor;
                continue;
            }
        }
        if (tree.in_object()) {
            key = key_text(cursor, end, pool_view, lowercase_keys, keys);
            skip_encoded_value(cursor, end);
            if (cursor >= end) break;
            // A key directly followed by a close has no value: drop it and let the close work.
            if (*cursor & encoded_close_flag) continue;
        }
        const uint8_t type = *cursor & 0x0F;
        if (type == encoded_array || type == encoded_object) {
            // Only the first top-level container is decoded.
            if (tree.at_top() && !tree.result().is_empty()) break;
            if (type == encoded_array)
                tree.open_array(key);
            else
                tree.open_object(key);
        } else if (!tree.add_scalar(cursor, end, key)) {
            break;
        }
        key = value_key_t();
        skip_encoded_value(cursor, end);
    }
    tree.close_all();
    return tree.take_result();
}

// ---------------------------------------------------------------------------------------------
// Holder conversions

bool packed_value_is_string(const packed_value_t& value)
{
    element_header_t h;
    return value.is_scalar() && read_element_header(value.element(), value.buffer_end(), h) &&
           (h.type == encoded_string || h.type == encoded_pooled);
}

value_binary_t packed_value_to_binary(const packed_value_t& value)
{
    if (!value.is_scalar()) return {};
    value_binary_t range = encoded_value_to_binary(value.element(), value.buffer_end());
    return range.ok ? range : value_binary_t{};
}

int64_t packed_value_to_int64(const packed_value_t& value)
{
    if (!value.is_scalar()) return 0;
    return encoded_value_to_int64(value.element(), value.buffer_end(), value.pool().get()).value;
}

uint64_t packed_value_to_uint64(const packed_value_t& value)
{
    if (!value.is_scalar()) return 0;
    return encoded_value_to_uint64(value.element(), value.buffer_end(), value.pool().get()).value;
}

double packed_value_to_double(const packed_value_t& value)
{
    if (!value.is_scalar()) return 0;
    return encoded_value_to_double(value.element(), value.buffer_end(), value.pool().get()).value;
}

value_result_t<value_key_t> packed_value_to_string(const packed_value_t& value)
{
    if (!value.is_scalar()) return {};
    value_text_t text = encoded_value_to_string(value.element(), value.buffer_end(), value.pool().get());
    return {to_basic_string(text.text), text.ok};
}

value_result_t<value_wstring_t> packed_value_to_wstring(const packed_value_t& value)
{
    if (!value.is_scalar()) return {};
    value_text_t text = encoded_value_to_string(value.element(), value.buffer_end(), value.pool().get());
    const std::wstring wide = utf8_to_wstring(reinterpret_cast<const char*>(text.text.c_str()), text.text.length());
    return {value_wstring_t(wide.data(), static_cast<int>(wide.size())), text.ok};
}

value_wstring_t packed_value_wstring(const packed_value_t& value) { return packed_value_to_wstring(value).value; }
