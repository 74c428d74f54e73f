/*
 * Forwards reads and changes to the live window records, so a write through a returned reference
 * takes effect at once.
 */
#include "script/message/message_window_access.h"

#include "script/message/message_local.h"

namespace {
// Index 1 alone selects the second record; 0, -1 or 2 reach the first.
MessageWindow& window_at(int index) { return MessageWindows()[index == 1 ? 1 : 0]; }
} // namespace

int32_t& MessageLineCountAt(int index) { return window_at(index).line_count; }
int32_t CurrentMessageWindowState() { return CurrentMessageWindow().state; }
int32_t& CurrentMessageLineCount() { return CurrentMessageWindow().line_count; }
bool CurrentMessageWindowLaidOut() { return CurrentMessageWindow().text_y != 0; }
void ClearCurrentSpeakerName() { CurrentMessageWindow().speaker.clear(); }
int MessageBaseTextSize() { return BaseTextSize(); }
