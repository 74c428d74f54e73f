/*
 * Logs the first line of the status panel's text and returns 1, or returns 0 without logging when
 * there is no camp, panel or line to read.
 */
#include "app/camp_status_question.h"

#include <memory>
#include <vector>

#include "camp/core/system.h"
#include "camp/viewers/status_viewer.h"
#include "foundation/log/debug_log.h"

int LogCampStatus()
{
    const std::shared_ptr<tovel::camp::system_t> camp = tovel::camp::current_system();
    if (!camp || !camp->status_viewer)
        return 0;
    const std::vector<tovel::camp::viewer_line_t> lines = camp->status_viewer->lines();
    if (lines.empty())
        return 0;
    debug_wprintf(L"camp status: %ls", lines.front().text.c_str());
    return 1;
}
