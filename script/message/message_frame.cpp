#include "script/message/message_local.h"

// The button bar is not built on this side yet: there are no enable marks to refresh.
void RefreshButtonEnables() {}

// Without the frame's icon sheet the waiting mark is not drawn.
void DrawWaitMarkText(int32_t, int32_t) {}
