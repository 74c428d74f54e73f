// Localised texts by table and number, and key names by key: the current language's text when it
// has one, else the compiled-in English text. Any thread may ask; the answers stay valid for the
// run.
//
//   const wchar_t* text = get_localized_text(LocalizedTextSystem, 245);   // null: nothing to show
#pragma once

#include <cstdint>
#include <string_view>

struct IndexedTextTable;
struct KeyedTextTable;
struct BuiltinKeyedTexts;

struct BuiltinTextList {
    const wchar_t* const* texts;
    std::uint32_t count;
};

struct LocalizedTextTable {
    IndexedTextTable* table;
    const BuiltinTextList* builtin;
};

extern const LocalizedTextTable LocalizedTextSystem;    // "system", 261 texts
extern const LocalizedTextTable LocalizedTextApp;       // "app", 26
extern const LocalizedTextTable LocalizedTextSaveload;  // "saveload", 63
extern const LocalizedTextTable LocalizedTextPadDinput; // "pad_dinput", 21
extern const LocalizedTextTable LocalizedTextPadXinput; // "pad_xinput", 11

const wchar_t* get_localized_text(const LocalizedTextTable& table, std::uint32_t index);

// The captions of the game's message boxes (system texts 235 to 238), an empty text when missing.
const wchar_t* GetErrorCaption();
const wchar_t* GetWarningCaption();
const wchar_t* GetConfirmationCaption();
const wchar_t* GetInformationCaption();

// The display name of a key ("_Vk13", "Yen") from the "keyboard" table, else the compiled-in
// list; null when neither has it.
const wchar_t* get_key_name_text(std::string_view key);

// Every table back to "not loaded", so the next lookup reads the current document again (tests).
void ResetLocalizedTextTables();
