// The contents of the window menu that come from the language data: the "Go to &Website" submenu
// filled with the web-site list, the support-mail item enabled only when a support address
// exists, the targets the window commands open, the list the scripts read, and mnemonics for
// texts that change at run time. Main thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "locale/language/product_texts.h"

void PrepareWindowMenu(HMENU menu);
// The same with a given list and support address (tests).
void PrepareWindowMenuWith(HMENU menu, const std::vector<WebsiteEntry>& list, bool has_support_address);

// The address a web-site command opens, or the guide for IDM_GUIDE; none for other commands.
std::optional<std::wstring> GetCommandTarget(int command);
std::optional<std::wstring> GetCommandTargetIn(const std::vector<WebsiteEntry>& list, int command);

// The text with "&" before the first upper-case (else lower-case) letter, or " (&L)" appended.
std::wstring AddMnemonic(const std::wstring& text, wchar_t letter);
// The caption without its mnemonic marks ("Home (&H)" -> "Home", "&Home" -> "Home").
std::wstring RemoveMnemonics(const std::wstring& text);

// The script's view of the list: (caption without mnemonics, UTF-8; web-site number). Kind 0 every
// numbered entry, 1 those tagged 5, others none.
std::vector<std::pair<std::string, int>> WebsiteInfoForScripts(const std::vector<WebsiteEntry>& list, int kind);
