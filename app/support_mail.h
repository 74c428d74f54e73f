// The notice dialog shown after a run that did not end cleanly, and the support mail: the log
// and a prepared text go to the clipboard and a mail link opens the mail program.
#pragma once
#include <windows.h>

#include <string>

INT_PTR CALLBACK NoticeDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void SendSupportMail(HWND owner);
// Percent-encodes a text for a mail link; the characters written, or -1 when it does not fit.
int PercentEncode(wchar_t* out, int capacity, const wchar_t* text);
// The clipboard text of a support mail: both blocks' bytes and a terminating zero character.
std::wstring BuildSupportClipboardText(const void* log, std::size_t log_size, const void* support,
                                       std::size_t support_size);
