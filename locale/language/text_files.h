// Text in the current language's terms for the shell and the script dialogs: wide text to the
// thread's ANSI code page, and a data text file read in its current-language variant. Any thread.
#pragma once

#include <regex>
#include <string>

// A null or empty text gives an empty string.
std::string WideToAnsiString(const wchar_t* text);
// The path's current-language variant decoded to UTF-16 (a byte-order mark, else a first line
// that matches the code-page pattern, else the default code page); empty on any failure.
std::wstring LoadLocalizedTextFile(const wchar_t* path, unsigned int default_code_page, const std::regex* pattern);
