// One-line error reports of the game data on the debug log stream: the source location (such as
// "tlib\tdlFLD" or "battle\btConfig"), "(", a number, "): error: " or "): warning: ", the
// message, then CR LF and a flush.
#pragma once

#include <ostream>

namespace tovel::data {

// Starts a report line and returns the log stream to write the message to; end it with
// end_report.
std::wostream& begin_report(const char* source, int line, bool warning = false);
// Ends a report line: CR LF and a flush.
void end_report(std::wostream& stream);

} // namespace tovel::data
