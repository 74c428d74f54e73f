// Presentation helpers the actors use.
#include <string>

#include "battle/act/presentation_helpers.h"

namespace tovel::battle::act {

void upper_case_copy(basic_string_t<char8_t>& text)
{
    if (text.empty())
        return;
    std::string copy(reinterpret_cast<const char*>(text.c_str()), std::size_t(text.length()));
    // The bytes of multi-byte UTF-8 characters lie outside a-z and pass through unchanged, while
    // "run_01" becomes "RUN_01".
    for (char& c : copy)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    text = make_shared_u8string(copy.c_str(), int(copy.size()));
}

} // namespace tovel::battle::act
