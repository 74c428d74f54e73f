// The language list file: at every start the program publishes the tags of the languages it can
// show ("save\save997.dat" in its save folder, UTF-16LE with a byte-order mark, one tag a line),
// and it can read another installation's file under the maker's folder to learn whether that
// installation can show the current language.
#pragma once

#include <string>
#include <vector>

#include "locale/language/localize_info.h"

std::wstring BuildLanguageListText(const std::vector<INTERNATIONAL::LanguageListEntry>& languages);
// False when the file could not be written (not reported further).
bool WriteLanguageListFile();

// The maker's folder in the user's documents, with a trailing backslash.
std::wstring GetMakerDocumentsFolder();
// True when the installation in folder_name (below the maker's folder) cannot show the current
// language: its list lacks the language or the file is missing. An empty name gives false.
bool LanguageListLacksCurrentLanguage(const wchar_t* folder_name);
// The same below a given maker folder and for a given language name (tests).
bool LanguageListLacksLanguage(const std::wstring& maker_folder, const wchar_t* folder_name,
                               const std::wstring& language);
