#include "script/backlog/backlog.h"

#include "script/system_flags.h"

// The window over the backlog's records. Open while the player rereads; closing ends it.
class BacklogWindow {
public:
    bool open = true;
};

void BacklogWindowDeleter::operator()(BacklogWindow* window) const { delete window; }

bool IsBacklogOpen()
{
    const Backlog& backlog = GetBacklog();
    return backlog.window && backlog.window->open;
}

bool BacklogWindowExists() { return GetBacklog().window != nullptr; }

void OpenBacklog()
{
    Backlog& backlog = GetBacklog();
    if (backlog.window || backlog.records.empty() || SystemFlag(kDisableLog))
        return;
    backlog.window.reset(new BacklogWindow);
}

void CloseBacklog() { GetBacklog().window.reset(); }
