// The background rule of the scene processes.
#include "scene/game_proc.h"

namespace brasca {

namespace {

void draw_hidden(CProcess* self, CProcess* process)
{
    // The drawn process must not draw this one again.
    const bool was_visible = self->visible == 1;
    if (was_visible)
        self->visible = 0;
    process->Draw();
    if (was_visible)
        self->visible = 1;
}

} // namespace

void DrawProcessesBeneath(CProcess* self)
{
    CProcess* underlay = nullptr;
    CProcess* fallback = nullptr;
    // A copy: a drawn process may add or remove processes.
    const std::vector<CProcess*> list = process_list();
    for (CProcess* p : list) {
        if (p == nullptr || !p->visible || p == self || p->name() == "SystemMenu")
            continue;
        if (underlay) {
            draw_hidden(self, p);
            draw_hidden(self, underlay);
            return;
        }
        if (p->name() != "Script")
            underlay = p;
        else if (fallback == nullptr)
            fallback = p;
    }
    if (underlay)
        draw_hidden(self, underlay);
    else if (fallback)
        draw_hidden(self, fallback);
}

} // namespace brasca
