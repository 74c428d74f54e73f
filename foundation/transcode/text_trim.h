// Small wide-text clean-ups: white space off both ends (the system information report cleans the
// values it reads with it) and every line ending turned into CR LF (the notepad imitation of the
// window disguise needs CR LF in its edit control).
//
// Both take a text and a length (-1: up to the terminator); a null or empty text gives an empty
// string. Any thread may call them.
#pragma once
#include <string>

// The text without the white space at its start and end; the inside is copied unchanged.
std::wstring TrimWhitespace(const wchar_t* text, int length);
// The text with every CR LF, lone CR and lone LF replaced by CR LF.
std::wstring NormalizeLineEndings(const wchar_t* text, int length);
