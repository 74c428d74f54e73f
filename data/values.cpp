/*
 * Moves single values between the compact encoding and C++ types, and converts texts between code
 * pages. The numeric readers share one path: the type nibble is checked first, then the matching
 * decoder runs with the element, the buffer end and the value pool, and a failure at either step
 * becomes the caller's default or an empty result. Member readers look the key up and pass what
 * they find to the same element readers. Writers append to the encoder's output, so the order of
 * calls is the order of the stored data.
 */
#include "data/values.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "data/level.h"
#include "foundation/tlib/value_text.h"
#include "foundation/transcode/trans_code.h"
#include "foundation/transcode/work_buffer.h"

namespace tovel::data {
namespace {

const value_pool_t* pool_of(const packed_value_t& v)
{
    return v.pool().get();
}

// The type is the low four bits of the element's first byte. That byte is read only when it lies
// before the buffer end; 0 is returned when there is no byte to read.
uint8_t type_of(const packed_value_t& v)
{
    return v.is_scalar() && v.element() < v.buffer_end() ? (*v.element() & 0x0F) : 0;
}

// The numeric readers convert integers and floats only: no null, booleans, texts or binaries.
bool is_number(const packed_value_t& v)
{
    uint8_t t = type_of(v);
    return t == encoded_int || t == encoded_uint || t == encoded_float;
}

// T is fixed by the default, so conv must return a value_result_t of the same T. The default is
// copied out both when the type test refuses the element and when conv reports a failure.
template <typename T, typename Conv>
T read_number(const packed_value_t& v, const T& def, Conv conv)
{
    if (!is_number(v))
        return def;
    value_result_t<T> r = conv(v.element(), v.buffer_end(), pool_of(v));
    return r.ok ? r.value : def;
}

} // namespace

int32_t value_to_int(const packed_value_t& v, const int32_t& def)
{
    return read_number(v, def, encoded_value_to_int);
}

// Takes the pointer of a member lookup as it comes: null, for a member that is not there, gives
// the default.
int32_t read_int_value(const packed_value_t* v, const int32_t& def)
{
    return v ? value_to_int(*v, def) : def;
}

uint32_t value_to_uint(const packed_value_t& v, const uint32_t& def)
{
    return read_number(v, def, [](const uint8_t* e, const uint8_t* end, const value_pool_t* p) {
        return encoded_value_to_uint(e, end, p);
    });
}

uint32_t read_uint_value(const packed_value_t* v, const uint32_t& def)
{
    return v ? value_to_uint(*v, def) : def;
}

int64_t value_to_int64_or(const packed_value_t& v, const int64_t& def)
{
    return read_number(v, def, encoded_value_to_int64);
}

double unpack_as_double(const packed_value_t& v, const double& def)
{
    return read_number(v, def, encoded_value_to_double);
}

// Does not go through the number test, so booleans reach the decoder; which other scalars count as
// true or false is decided there.
bool value_to_bool(const packed_value_t& v, const bool& def)
{
    if (!v.is_scalar())
        return def;
    value_result_t<bool> r = encoded_value_to_bool(v.element(), v.buffer_end(), pool_of(v));
    return r.ok ? r.value : def;
}

// A failed conversion is replaced by a fresh empty result, so a value left over in the failed one
// cannot reach the caller.
value_result_t<int32_t> read_optional_int(const packed_value_t& v)
{
    if (!is_number(v))
        return {};
    value_result_t<int32_t> r = encoded_value_to_int(v.element(), v.buffer_end(), pool_of(v));
    return r.ok ? r : value_result_t<int32_t>{};
}

value_result_t<uint32_t> read_optional_uint(const packed_value_t& v)
{
    if (!is_number(v))
        return {};
    value_result_t<uint32_t> r = encoded_value_to_uint(v.element(), v.buffer_end(), pool_of(v));
    return r.ok ? r : value_result_t<uint32_t>{};
}

bool value_to_int64(int64_t& out, const packed_value_t& v)
{
    if (!is_number(v))
        return false;
    value_result_t<int64_t> r = encoded_value_to_int64(v.element(), v.buffer_end(), pool_of(v));
    if (r.ok)
        out = r.value;
    return r.ok;
}

// Returns bare pointers and copies no bytes, so the range must not be used after the storage it
// points into is gone.
byte_range_t value_to_binary(const packed_value_t& v)
{
    if (type_of(v) != encoded_binary)
        return {};
    value_binary_t b = encoded_value_to_binary(v.element(), v.buffer_end());
    if (!b.ok || b.first == b.last)
        return {};
    return {b.first, b.last};
}

std::string value_to_text(const packed_value_t& v)
{
    if (!v.is_scalar())
        return {};
    value_text_t t = encoded_value_to_string(v.element(), v.buffer_end(), pool_of(v));
    if (!t.ok)
        return {};
    // The rendered text is UTF-8 and needs an owner while it is converted. The return then copies
    // the work buffer into a std::string at once; that copy stops at the first zero byte, because
    // it is made from a plain char pointer.
    std::string utf8(reinterpret_cast<const char*>(t.text.c_str()), size_t(t.text.length()));
    // Stored texts are held in the thread's ANSI code page.
    return convert_code_page(3, 65001, utf8.c_str(), int(utf8.size()));
}

const packed_value_t::array_t* find_array_member(const packed_value_t& object, const char* key)
{
    const packed_value_t* m = object.find(key);
    return m ? m->array() : nullptr;
}

byte_range_t find_binary_member(const packed_value_t& object, const char* key)
{
    const packed_value_t* m = object.find(key);
    return m ? value_to_binary(*m) : byte_range_t{};
}

const packed_value_t* find_string_member(const packed_value_t& object, const char* key)
{
    return object.find(key);
}

bool read_seeds_member(void* dest, const packed_value_t& object)
{
    byte_range_t b = find_binary_member(object, "seeds");
    // A missing or non-binary member arrives as two null pointers, whose difference is 0, so the
    // length test also keeps null away from memcpy.
    if (!dest || b.end - b.first != 16)
        return false;
    std::memcpy(dest, b.first, 16);
    return true;
}

bool read_int64_member(int64_t& out, const packed_value_t& object, const char* key)
{
    const packed_value_t* m = object.find(key);
    return m && value_to_int64(out, *m);
}

void pack_int64(encoder_t& w, int64_t value)
{
    pack_int64_value(w, value);
}

void pack_uint64(encoder_t& w, uint64_t value)
{
    pack_uint64_value(w, value);
}

// The cases run from the most compact to the widest: 3.0 becomes the integer 3, 0.5 a float, and
// 0.1 a double because its float form is a different number. The upper integer bound is exclusive
// since 2^63 itself does not fit int64, while -2^63 does.
void pack_double(encoder_t& w, double value)
{
    // Range checks come first: converting a double outside int64 or float is undefined.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && value == std::trunc(value)) {
        pack_int64_value(w, int64_t(value));
        return;
    }
    // Needs its own branch: NaN never equals itself and infinity exceeds the largest float, so
    // both would fail the test below and take eight bytes. The float's bits go out low byte first;
    // positive infinity, 0x7F800000, is written as 00 00 80 7F.
    if (std::isnan(value) || std::isinf(value)) {
        encoder_put_type(w, encoded_float, 3);
        float f = float(value);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        std::vector<uint8_t>& out = w.state()->output;
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
        return;
    }
    if (std::fabs(value) <= double(std::numeric_limits<float>::max()) && double(float(value)) == value) {
        pack_float(w, float(value));
        return;
    }
    pack_double_value(w, value);
}

void write_named_uint64(encoder_t& w, const char* key, uint64_t value)
{
    encoder_put_key(w, key);
    pack_uint64(w, value);
}

const char* convert_code_page(uint32_t to, uint32_t from, const char* text, int length)
{
    static const char empty[1] = {0};
    if (!text)
        text = empty;
    // Any negative length is measured, so the text must then be zero-terminated. The buffer allows
    // four output bytes per input byte plus ten: 3 bytes ask for 22.
    if (length < 0)
        length = int(std::strlen(text));
    WorkBuffer<char> buffer = GetWorkBuffer(size_t(length) * 4 + 10);
    uint32_t mode = 0;
    TRANS_CODE::Result r = TRANS_CODE::MultiByteToMultiByteCore(
        TRANS_CODE::GetMLang(), &mode, buffer.data, int(buffer.capacity), TRANS_CODE::ResolveCodePage(to), text,
        length, TRANS_CODE::ResolveCodePage(from));
    if (r.hr < 0)
        return empty;
    buffer.data[r.length] = 0;
    return buffer.data;
}

std::wstring to_wide(const char* text)
{
    if (!text || !*text)
        return {};
    const int length = int(std::strlen(text));
    // One wide character per input byte plus one more; the string is cut to the converted length
    // afterwards. For "abc" that is 4, then 3.
    std::wstring out(size_t(length) + 1, L'\0');
    TRANS_CODE::Result r =
        TRANS_CODE::ToWide(TRANS_CODE::MultiByteText{3, text, length, 0}, out.data(), int(out.size()));
    if (r.hr < 0)
        return {};
    out.resize(size_t(r.length));
    return out;
}

int32_t scaled_count(const count_rule_t& rule, int32_t level)
{
    switch (rule.mode) {
    case 0:
        return rule.count > 0 ? rule.count : 1;
    case 1: {
        // With a level value of 10 and a ratio of 0.25 the product 2.5 rounds up to 3. The negated
        // comparison below also catches NaN, which a plain n <= 0 would let through to the integer
        // conversion.
        float n = std::ceil(float(level_value(level)) * rule.ratio);
        // Out-of-range products saturate instead of converting with undefined results.
        if (!(n > 0.0f))
            return 1;
        // 2^31 is exact as a float and INT32_MAX is not, so the limit is tested against 2^31.
        if (n >= 2147483648.0f)
            return INT32_MAX;
        return int32_t(n);
    }
    default:
        return 0;
    }
}

} // namespace tovel::data
