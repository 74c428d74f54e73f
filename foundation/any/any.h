// The tagged value that grid-menu cells carry for their owners: a kind word and one payload.
// Scalars (kinds 0-4) live in the payload; strings, arrays, keyed objects and polymorphic bodies
// are owned through it and copied deeply: two values never share storage, so a copy outlives
// its source and destroying one never touches the other. Kinds 2 and 3 are the integers that
// menus use as row ids.
//
// The value lives below the toolkit (the grid menu holds it by value), so it is header-only and
// needs nothing but the standard library. Not thread-safe; a value belongs to one owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace any {

enum kind_t : std::int32_t {
    KIND_EMPTY = 0,
    KIND_BOOL = 1,
    KIND_INT = 2,   // int32
    KIND_UINT = 3,  // uint32 (read as int32 by row ids)
    KIND_DOUBLE = 4,
    KIND_STRING = 5,
    KIND_ARRAY = 6,
    KIND_OBJECT = 7,
    KIND_BODY = 8,
};

// An owner's own data kept in a value: copying a value clones the body.
class CBody {
public:
    virtual ~CBody() = default;
    virtual std::unique_ptr<CBody> Clone() const = 0;
};

class CAny;
using array_t = std::vector<CAny>;
using object_t = std::unordered_map<std::wstring, CAny>;

void value_copy(CAny& target, const CAny& source);
void value_destroy(CAny& value);

class CAny {
public:
    CAny() = default;
    CAny(bool v) : kind_(KIND_BOOL) { payload_.b = v; }
    CAny(std::int32_t v) : kind_(KIND_INT) { payload_.i = v; }
    CAny(std::uint32_t v) : kind_(KIND_UINT) { payload_.u = v; }
    CAny(double v) : kind_(KIND_DOUBLE) { payload_.d = v; }
    CAny(std::wstring v) : kind_(KIND_STRING) { payload_.s = new std::wstring(std::move(v)); }
    CAny(const wchar_t* v) : CAny(std::wstring(v ? v : L"")) {}
    CAny(array_t v);
    CAny(object_t v);
    CAny(std::unique_ptr<CBody> body) : kind_(body ? KIND_BODY : KIND_EMPTY) { payload_.body = body.release(); }

    CAny(const CAny& other) { value_copy(*this, other); }
    CAny(CAny&& other) noexcept : kind_(other.kind_), payload_(other.payload_)
    {
        other.kind_ = KIND_EMPTY;
        other.payload_.raw = 0;
    }
    CAny& operator=(const CAny& other)
    {
        if (this != &other) {
            CAny copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CAny& operator=(CAny&& other) noexcept
    {
        if (this != &other) {
            value_destroy(*this);
            kind_ = other.kind_;
            payload_ = other.payload_;
            other.kind_ = KIND_EMPTY;
            other.payload_.raw = 0;
        }
        return *this;
    }
    ~CAny() { value_destroy(*this); }

    kind_t kind() const { return kind_; }
    bool empty() const { return kind_ == KIND_EMPTY; }
    // The integer of kinds 1-3 (a row id), the truncated double of kind 4; fallback otherwise.
    std::int32_t as_int(std::int32_t fallback = -1) const
    {
        switch (kind_) {
        case KIND_BOOL: return payload_.b ? 1 : 0;
        case KIND_INT: return payload_.i;
        case KIND_UINT: return std::int32_t(payload_.u);
        case KIND_DOUBLE:
            return payload_.d > -2147483648.0 && payload_.d < 2147483648.0 ? std::int32_t(payload_.d) : fallback;
        default: return fallback;
        }
    }
    double as_double(double fallback = 0) const
    {
        return kind_ == KIND_DOUBLE ? payload_.d : kind_ >= KIND_BOOL && kind_ <= KIND_UINT ? as_int() : fallback;
    }
    const std::wstring* string() const { return kind_ == KIND_STRING ? payload_.s : nullptr; }
    const array_t* array() const { return kind_ == KIND_ARRAY ? payload_.a : nullptr; }
    array_t* array() { return kind_ == KIND_ARRAY ? payload_.a : nullptr; }
    const object_t* object() const { return kind_ == KIND_OBJECT ? payload_.o : nullptr; }
    object_t* object() { return kind_ == KIND_OBJECT ? payload_.o : nullptr; }
    const CBody* body() const { return kind_ == KIND_BODY ? payload_.body : nullptr; }
    CBody* body() { return kind_ == KIND_BODY ? payload_.body : nullptr; }

private:
    friend void value_copy(CAny&, const CAny&);
    friend void value_destroy(CAny&);

    kind_t kind_ = KIND_EMPTY;
    union payload_t {
        bool b;
        std::int32_t i;
        std::uint32_t u;
        double d;
        std::wstring* s;
        array_t* a;
        object_t* o;
        CBody* body;
        std::uint64_t raw;
    } payload_{.raw = 0};
};

inline CAny::CAny(array_t v) : kind_(KIND_ARRAY) { payload_.a = new array_t(std::move(v)); }
inline CAny::CAny(object_t v) : kind_(KIND_OBJECT) { payload_.o = new object_t(std::move(v)); }

// Copies source deeply into target, which is destroyed first (copying a value onto itself keeps it).
inline void value_copy(CAny& target, const CAny& source)
{
    if (&target == &source)
        return;
    CAny made;
    made.kind_ = source.kind_;
    switch (source.kind_) {
    case KIND_STRING: made.payload_.s = new std::wstring(*source.payload_.s); break;
    case KIND_ARRAY: made.payload_.a = new array_t(*source.payload_.a); break;
    case KIND_OBJECT: made.payload_.o = new object_t(*source.payload_.o); break;
    case KIND_BODY: {
        std::unique_ptr<CBody> clone = source.payload_.body ? source.payload_.body->Clone() : nullptr;
        made.payload_.body = clone.release();
        if (!made.payload_.body)
            made.kind_ = KIND_EMPTY;
        break;
    }
    default: made.payload_ = source.payload_; break;
    }
    value_destroy(target);
    target.kind_ = made.kind_;
    target.payload_ = made.payload_;
    made.kind_ = KIND_EMPTY;
    made.payload_.raw = 0;
}

// Frees what the value owns (elements first) and leaves it empty.
inline void value_destroy(CAny& value)
{
    const kind_t kind = value.kind_;
    const CAny::payload_t payload = value.payload_;
    value.kind_ = KIND_EMPTY;
    value.payload_.raw = 0;
    switch (kind) {
    case KIND_STRING: delete payload.s; break;
    case KIND_ARRAY: delete payload.a; break;
    case KIND_OBJECT: delete payload.o; break;
    case KIND_BODY: delete payload.body; break;
    default: break;
    }
}

} // namespace any
