// Who hears of every line the message window shows: the scene's save snapshot keeps the lines
// shown since its last snapshot as the caption of a save's thumbnail. One hook (null: none).
// Main thread only.
#pragma once

#include <string>

// The hook gets the line as shown (its global words expanded).
void SetMessageLineHook(void (*hook)(const std::wstring& text));
