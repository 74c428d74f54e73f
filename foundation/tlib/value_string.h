// The shared string types the compact value encoding uses: UTF-8 texts of the stream and its
// string pool, object keys in the thread code page, and UTF-16 texts for display.
#pragma once
#include <string_view>

#include "foundation/strings/shared_string.h"
#include "foundation/strings/string_cast.h"

using value_u8string_t = tovel::basic_string_t<char8_t>;
using value_key_t = tovel::basic_string_t<char>;
using value_wstring_t = tovel::basic_string_t<wchar_t>;
using value_string_hasher = tovel::shared_string_hasher;
using value_string_equal = tovel::shared_string_equal;

// Object keys are looked up by a plain text as well as by a key, so that a member lookup makes
// no string block of its own; both hash and compare the same units.
struct value_key_hasher {
    using is_transparent = void;
    size_t operator()(const value_key_t& key) const noexcept { return tovel::string_hash(key); }
    size_t operator()(std::string_view text) const noexcept { return tovel::string_hash(text); }
};
struct value_key_equal {
    using is_transparent = void;
    bool operator()(const value_key_t& a, const value_key_t& b) const noexcept { return a.equals(b); }
    bool operator()(const value_key_t& a, std::string_view b) const noexcept { return a.view() == b; }
    bool operator()(std::string_view a, const value_key_t& b) const noexcept { return a == b.view(); }
};
