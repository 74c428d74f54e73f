// The font of the scenario's message window: the player's choice is kept per language in the
// registry (a LOGFONTW under "MessageFont_" and the language tag) and loaded at start-up and after
// every change; the message window draws with CurrentMessageFont at the message font size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct D3DFontDesc;

// "MessageFont_" followed by the current language's tag.
std::wstring MessageFontValueName();
// The description the message window draws with.
D3DFontDesc& CurrentMessageFont();
// Reads the player's choice, or takes the language's default message font.
void LoadMessageFont();
// The flags a stored choice gets against the language default: 2 proportional, 4 decided by the
// font's pitch, 0 a face of its own.
std::uint32_t MessageFontFlags(const LOGFONTW& chosen, const D3DFontDesc& language_default, bool monostep_face);

// The message font size in pixels: 25 at the logical screen size, scaled with the client size.
int MessageFontSize();
void SetMessageFontSize(int size);
