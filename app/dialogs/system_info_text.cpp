// Texts of the system information page.
#include "app/dialogs/system_info_text.h"

#include <cwchar>

std::wstring FormatClockSpeed(std::uint32_t c)
{
    wchar_t text[64];
    // 100000 units are 1 GHz; 299900 gives 2 and 299 % 100, cut, not rounded.
    if (c > 99999)
        std::swprintf(text, 64, L"%u.%02uGHz", c / 100000, (c / 1000) % 100);
    else
        std::swprintf(text, 64, L"%u.%02uMHz", c / 100, c % 100);
    return text;
}
