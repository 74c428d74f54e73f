#include "app/scene_state.h"

#include "effect/engine/effect.h"
#include "foundation/log/debug_log.h"
#include "script/backlog/backlog.h"
#include "script/message/message_window.h"
#include "script/objects/scene_draw.h"
#include "script/objects/script_objects.h"
#include "script/system_flags.h"
#include "script/voice/voices.h"

int LogSceneState()
{
    debug_printf("Scene state: backlog %d top %d cursor %d; flag14 %d flag23 %d; pages %d; voices %u; "
                 "effects %u; curtain %.2f%s; capture %.2f",
                 IsBacklogOpen() ? 1 : 0, BacklogTop(), BacklogCursor(), int(SystemFlag(kMsgSkipFlag)),
                 int(SystemFlag(kMsgSkipMode)), int(PageCounter()), unsigned(VoicesStarted()),
                 unsigned(LiveEffectCount()), GetCurtain().remaining, GetCurtain().closing ? " closing" : "",
                 GetCaptureTimer().duration);
    return 1;
}
