// The debug-log output of the script engine. Every report line of the Lua host, the frames and
// the variables goes through here to the program's debug log (written only while the debug-log
// flag is on); `print` in scripts writes raw pieces. Script text is only ever an argument here,
// never a format.
#pragma once

#include <functional>
#include <string>

// A whole line (a line end is added).
void ScriptLogLine(const std::wstring& text);
// Raw text as given, with a line end when asked; written whether or not the flag is on.
void ScriptLogRaw(const std::wstring& text, bool line_end);
// Whether the debug-log flag is on (lines are dropped while it is off).
bool ScriptLogEnabled();

// Tests see everything the engine writes, as one text with the line ends in place.
void SetScriptLogCaptureForTests(std::function<void(const std::wstring&)> capture);
