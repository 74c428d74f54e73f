#include "locale/language/localized_texts.h"

#include "foundation/log/debug_log.h"
#include "locale/language/builtin_texts_local.h"
#include "locale/language/text_tables.h"

namespace {

IndexedTextTable& system_table()
{
    static IndexedTextTable* table = new IndexedTextTable("system");
    return *table;
}
IndexedTextTable& app_table()
{
    static IndexedTextTable* table = new IndexedTextTable("app");
    return *table;
}
IndexedTextTable& saveload_table()
{
    static IndexedTextTable* table = new IndexedTextTable("saveload");
    return *table;
}
IndexedTextTable& pad_dinput_table()
{
    static IndexedTextTable* table = new IndexedTextTable("pad_dinput");
    return *table;
}
IndexedTextTable& pad_xinput_table()
{
    static IndexedTextTable* table = new IndexedTextTable("pad_xinput");
    return *table;
}

KeyedTextTable& keyboard_table()
{
    static KeyedTextTable* table = new KeyedTextTable("keyboard");
    return *table;
}

const BuiltinKeyedTexts::Pair kKeyboardPairs[] = {
    {"_Vk13", L"Pause"},
    {"Yen", L"\u00A5"},
    {"_Vk60", L"Num 0"},
    {"_Vk61", L"Num 1"},
    {"_Vk62", L"Num 2"},
    {"_Vk63", L"Num 3"},
    {"_Vk64", L"Num 4"},
    {"_Vk65", L"Num 5"},
    {"_Vk66", L"Num 6"},
    {"_Vk67", L"Num 7"},
    {"_Vk68", L"Num 8"},
    {"_Vk69", L"Num 9"},
    {"_Vk6C", L"Num ,"},
    {"_Vk6E", L"Num ."},
    {nullptr, nullptr},
};
static_assert(sizeof kKeyboardPairs / sizeof kKeyboardPairs[0] == 15);

BuiltinKeyedTexts& keyboard_builtin()
{
    static BuiltinKeyedTexts* list = new BuiltinKeyedTexts(kKeyboardPairs, 15);
    return *list;
}

// Lines queued before the log path was known go out at the next lookup.
void flush_waiting_log()
{
    DeferredLogQueue& queue = GetDeferredLog();
    bool waiting;
    {
        scoped_critical_section guard(*queue.lock);
        waiting = !queue.texts.empty();
    }
    if (waiting && *GetLogFilePath())
        FlushDeferredLog();
}

} // namespace

const LocalizedTextTable LocalizedTextSystem{&system_table(), &BuiltinSystemTexts};
const LocalizedTextTable LocalizedTextApp{&app_table(), &BuiltinAppTexts};
const LocalizedTextTable LocalizedTextSaveload{&saveload_table(), &BuiltinSaveloadTexts};
const LocalizedTextTable LocalizedTextPadDinput{&pad_dinput_table(), &BuiltinPadDinputTexts};
const LocalizedTextTable LocalizedTextPadXinput{&pad_xinput_table(), &BuiltinPadXinputTexts};

const wchar_t* get_localized_text(const LocalizedTextTable& table, std::uint32_t index)
{
    flush_waiting_log();
    IndexedTextTable& language = *table.table;
    if (language.state.load() == 0)
        LoadLocalizedTextTable(language);
    if (language.state.load() == 1) {
        bool failed = false;
        if (const wchar_t* text = FindLocalizedText(language, index, failed))
            return text;
    }
    const BuiltinTextList* builtin = table.builtin;
    if (builtin && index < builtin->count)
        return builtin->texts[index];
    return nullptr;
}

namespace {
const wchar_t* system_text_or_empty(std::uint32_t index)
{
    const wchar_t* text = get_localized_text(LocalizedTextSystem, index);
    return text ? text : L"";
}
} // namespace

const wchar_t* GetErrorCaption() { return system_text_or_empty(235); }
const wchar_t* GetWarningCaption() { return system_text_or_empty(236); }
const wchar_t* GetConfirmationCaption() { return system_text_or_empty(237); }
const wchar_t* GetInformationCaption() { return system_text_or_empty(238); }

const wchar_t* get_key_name_text(std::string_view key)
{
    flush_waiting_log();
    KeyedTextTable& language = keyboard_table();
    if (language.state.load() == 0)
        LoadKeyedTextTable(language);
    bool failed = false;
    if (language.state.load() == 1) {
        if (const wchar_t* text = FindKeyedText(language, key, failed))
            return text;
    }
    return FindBuiltinKeyedText(keyboard_builtin(), key, failed);
}

void ResetLocalizedTextTables()
{
    ResetIndexedTextTable(system_table());
    ResetIndexedTextTable(app_table());
    ResetIndexedTextTable(saveload_table());
    ResetIndexedTextTable(pad_dinput_table());
    ResetIndexedTextTable(pad_xinput_table());
    ResetKeyedTextTable(keyboard_table());
}
