/*
 * Frames a message on the shared log stream: the caller writes between the two calls.
 */
#include "data/report.h"

#include "foundation/log/debug_log.h"

namespace tovel::data {

std::wostream& begin_report(const char* source, int line, bool warning)
{
    std::wostream& s = tovel::LOG::get_logstream();
    // Going through unsigned char keeps bytes above 0x7F from sign-extending into other wide
    // characters.
    for (const char* c = source; *c; ++c)
        s.put(wchar_t(static_cast<unsigned char>(*c)));
    s << L'(' << std::dec << line << (warning ? L"): warning: " : L"): error: ");
    return s;
}

void end_report(std::wostream& stream)
{
    stream << L"\r\n";
    stream.flush();
}

} // namespace tovel::data
