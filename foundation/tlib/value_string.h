// The shared string types the compact value encoding uses: UTF-8 texts of the stream and its
// string pool, object keys in the thread code page, and UTF-16 texts for display.
#pragma once
#include "foundation/strings/shared_string.h"
#include "foundation/strings/string_cast.h"

using value_u8string_t = tovel::basic_string_t<char8_t>;
using value_key_t = tovel::basic_string_t<char>;
using value_wstring_t = tovel::basic_string_t<wchar_t>;
using value_string_hasher = tovel::shared_string_hasher;
using value_string_equal = tovel::shared_string_equal;
