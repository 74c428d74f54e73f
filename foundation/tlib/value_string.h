// The shared string types the compact value encoding uses: UTF-8 texts of the stream and its
// string pool, and object keys in the thread code page. One place names them so the rest of the
// value code does not care where the string class comes from.
#pragma once
#include "foundation/tlib/shared_string_standin.h"

using value_u8string_t = tovel::standin::basic_string_t<char8_t>;
using value_key_t = tovel::standin::basic_string_t<char>;
using value_string_hasher = tovel::standin::string_hasher;
using value_wstring_t = tovel::standin::basic_string_t<wchar_t>;
