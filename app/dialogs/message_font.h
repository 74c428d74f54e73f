// The font of the scenario's message window: the player's choice is stored per language in
// section "main" as "MessageFont_" plus the language tag (a 92-byte LOGFONTW), loaded at start-up
// and after every change. The message page offers the Windows font chooser trimmed to upright
// scalable TrueType faces of the game's sizes.
#pragma once

#include <windows.h>

struct D3DFontDesc;

#include <string>

// "MessageFont_" followed by the current language's tag ("MessageFont_en-US").
std::wstring MessageFontValueName();
// The current message font description; the language default until LoadMessageFont.
const D3DFontDesc& CurrentMessageFont();
// Reads the stored choice (the language default when there is none or it is damaged), then tells
// the script engine to give its message window the new font.
void LoadMessageFont();
// The script engine's hook that re-applies the current message font to its message window.
void SetMessageFontListener(void (*listener)());
// The stored record of a chooser result: italic, underline and strike-out off, height 22. Deletes
// the stored value when the choice is the language default (its face and weight).
void StoreMessageFontChoice(const LOGFONTW& chosen);
// Runs the font chooser for the message page; true when the player chose a font (the choice is
// then stored and loaded).
bool ChooseMessageFont(HWND owner);
UINT_PTR CALLBACK MessageFontHookProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Removes the styles of a style list whose names say italic or oblique (the given pattern) and
// selects the remembered style again when it is still there.
void FilterFontStyleList(HWND style_combo);
// Back to the language default without touching the registry (tests).
void ResetMessageFont();
