// What the savetool's commands share.
#pragma once

#include <string>

namespace savetool {

// UTF-16 to UTF-8.
std::string narrow(const std::wstring& text);
// "savetool thumb ...": the exit code, or -1 when the arguments are not a thumb command.
int thumb(int argc, wchar_t** argv);

} // namespace savetool
