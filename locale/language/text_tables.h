// The language side of the numbered and named text tables: a top-level member of the current
// language's main document, loaded on first use. A lookup gives the language's text or nothing,
// and the caller then shows its compiled-in English text.
//
// Lookups come from any thread. Loading and the storing of decoded texts take the table's lock;
// the states are atomics read without it. Entries are never moved after installation, so the
// returned text pointers stay valid for the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "foundation/platform/locks.h"

// state: 0 not decoded, 1 text, 2 no text, -1 decoding failed (empty text).
struct TextEntry {
    std::wstring text;
    std::atomic<std::int8_t> state{0};
};

struct IndexedTextTable {
    critical_section_t* lock;
    std::unique_ptr<TextEntry[]> entries;
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::int32_t> state{0};  // 0 not loaded, 1 loaded, -1 not available
    nlohmann::json source;               // the array of the array form
    const char* name;

    explicit IndexedTextTable(const char* table_name);
};

void LoadLocalizedTextTable(IndexedTextTable& table);
const wchar_t* FindLocalizedText(IndexedTextTable& table, std::uint32_t index, bool& failed);
// Back to "not loaded" (tests). Earlier text pointers must no longer be used.
void ResetIndexedTextTable(IndexedTextTable& table);

// S_OK with the text, S_FALSE with an empty text for null, a negative HRESULT on failure.
long DecodeTextValue(const nlohmann::json& value, std::wstring& text);
// An array stands for its first element; an empty array is E_BOUNDS.
long DecodeTextElement(const nlohmann::json& value, std::wstring& text);
void PrintJsonValue(std::wostream& out, const nlohmann::json& value);

enum class TableKeyFailure { blank, not_a_number };
std::variant<std::int32_t, TableKeyFailure> ParseTableKey(const char* text, size_t length);
// FNV-1a, 32 bits: the hash of keys.
std::uint32_t key_hash(std::string_view key);
struct KeyHasher {
    size_t operator()(std::string_view key) const { return key_hash(key); }
};

// Named tables: the display names of keys ("_Vk13").
struct KeyedTextTable {
    critical_section_t* lock;
    struct Source {
        std::string written;
        nlohmann::json value;
    };
    std::unordered_map<std::string, Source, KeyHasher> entries;  // by trimmed key
    std::unordered_map<std::string, std::unique_ptr<TextEntry>, KeyHasher> cache;
    std::atomic<std::int32_t> state{0};
    const char* name;

    explicit KeyedTextTable(const char* table_name);
};

void LoadKeyedTextTable(KeyedTextTable& table);
const wchar_t* FindKeyedText(KeyedTextTable& table, std::string_view key, bool& failed);
void ResetKeyedTextTable(KeyedTextTable& table);

struct BuiltinKeyedTexts {
    struct Pair {
        const char* key;
        const wchar_t* text;
    };
    critical_section_t* lock;
    const Pair* pairs;
    std::uint32_t count;
    std::unordered_map<std::string_view, const wchar_t*, KeyHasher> map;
    std::atomic<std::int32_t> state{0};

    BuiltinKeyedTexts(const Pair* list, std::uint32_t length);
};

void BuildBuiltinKeyedTexts(BuiltinKeyedTexts& list);
const wchar_t* FindBuiltinKeyedText(BuiltinKeyedTexts& list, std::string_view key, bool& failed);
