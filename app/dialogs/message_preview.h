// The message page's speed preview counts what a reader sees as one character: a grapheme (a base
// character with its combining marks, a surrogate pair), so the sample grows by whole characters
// and never shows half of one.
#pragma once

#include <cstddef>
#include <string>

// The number of graphemes of the text. With units_of_first the count stops after the first
// `first` graphemes (it gives at most `first`) and units_of_first receives the code units they
// take (the whole text when it has no more).
int CountSampleGraphemes(const std::wstring& text, std::size_t* units_of_first = nullptr, int first = 0);
