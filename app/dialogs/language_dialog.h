// The language selection dialog: lists the installed languages and stores the chosen one as the
// setting "Language" (it takes effect at the next start).
#pragma once
#include <windows.h>

#include <cstdint>

// Ends with 1 (a language stored), 2 (unchanged or cancelled) or -2 (failure).
INT_PTR CALLBACK LanguageDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// 0 failure (or id 0), 1 written, 2 already stored (not forced).
int StoreLanguageSetting(std::uint32_t language_id, bool forced);
