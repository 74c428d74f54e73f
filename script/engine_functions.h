// The engine's own Lua C functions, set as globals in every new Lua state after "_global":
// argument helpers for variadic script functions (_argc, _argv, _reduce, _nil_coalescing), number
// tests, text cleaning and splitting, pixel measurement of text, the text-entry request, folder
// listing and the transfer catalogue; then what the subsystems above the engine registered (the
// battle system's script extension, the scene's commands), each once per state.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct lua_State;
struct D3DFontDesc;

void RegisterScriptFunctions(lua_State* state);

// Subsystems above the script engine (the battle system's script extension) add their
// registration here at start-up; RegisterScriptFunctions runs each once per new state.
void AddScriptFunctionRegistrar(void (*registrar)(lua_State* state));

// The text-entry request of _input_text, shared by the script side and the shell's dialog.
struct INPUTTEXTINFO {
    std::wstring prompt;
    std::wstring text;
    int32_t max_length = 2147483647;
    int32_t state = 0;  // 0 requested, 1 opening, 2 shown, 3 closed, 4 superseded
    uint8_t accepted = 0;
};

// What the shell and the scene offer the engine functions; a null entry answers the quiet default.
struct EngineFunctionHooks {
    // Makes the request and posts it to the main window, whose dialog fills it in (default: a
    // request nobody answers; it keeps its initial text).
    std::shared_ptr<INPUTTEXTINFO> (*request_input_text)(const std::wstring& prompt, const std::wstring& text) = nullptr;
    // Measures with the font of the current choice menu (the measuring mode 0x10); false when
    // there is none.
    bool (*measure_with_choice_font)(const std::wstring& text, int& width) = nullptr;
    // 0 when the installation at the path admits the current language (Part of the shell).
    int (*check_transfer_languages)(const std::wstring& path) = nullptr;
    // The message window's base text size in pixels (default: 25) and the current window's font
    // style (default: the language's message font), for the measuring modes of the message font.
    int (*message_text_size)() = nullptr;
    void (*message_window_font)(D3DFontDesc& out) = nullptr;
};
void InstallEngineFunctionHooks(const EngineFunctionHooks& hooks);

// The text cleaning of _remove_no_print_char (wide text in and out).
std::wstring RemoveNoPrintChars(const std::wstring& text, bool strip_marks);
// Drops the font cache of _GetPixelLength (device reset, tests).
void ReleasePixelLengthFonts();
