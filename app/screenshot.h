// Screenshots: the picture area of the back buffer saved under the folder "ss" of the user's
// write folder, named by the local time, in the format of the setting "CaptureFormat".
#pragma once
#include <windows.h>

#include <string>

// 1 when the file was written. A null or empty name gets the automatic name; an empty buffer
// (not null, 32768 characters) receives the final path.
int TakeScreenshot(wchar_t* name);
// The screenshot command: the picture is taken in the next drawn frame, before it is presented
// (after the present the back buffer holds nothing to read).
void RequestScreenshot();
// The frame step's part: takes the requested screenshot from the finished back buffer; true when
// one was asked for (its writing is no part of the frame's drawing).
bool TakeRequestedScreenshot();
const wchar_t* CaptureExtension(unsigned format);
// "yymmdd_hhmmss" names with a counter for names taken; exists() tells whether a path is taken.
std::wstring MakeScreenshotPath(const std::wstring& folder, const SYSTEMTIME& time, const wchar_t* extension,
                                bool (*exists)(const wchar_t* path));
