// Replacing the resource texts of the window menus and dialogs with the current language's: menu
// item texts by command id or position, a dialog's caption and control texts by control id, and
// the point size of the dialog's font. Every dialog procedure calls LocalizeDialog while handling
// WM_INITDIALOG; windows call LocalizeMenu after loading a menu. Main thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "locale/fonts/font_desc.h"

struct LocalizedDialogRecord {
    std::optional<float> height;  // points
    std::optional<std::wstring> caption;
    std::unordered_map<std::int32_t, std::wstring> table;
};

// document[section][item]: with direct, the entry itself is a pair array read into the table;
// otherwise its "height", "caption" and "table".
void ReadLocalizedDialogRecord(LocalizedDialogRecord& record, const char* item, const char* section, bool direct);
// The same from a given document (tests, tools).
void ReadLocalizedDialogRecordFrom(const nlohmann::json* document, LocalizedDialogRecord& record, const char* item,
                                   const char* section, bool direct);
void ReadLocalizedTextTable(LocalizedDialogRecord& record, const nlohmann::json& node, const char* key,
                            const char* section = "dialog");
void MakeDialogFontDesc(D3DFontDesc& desc, const LocalizedDialogRecord& record);
void LocalizeDialog(D3DFontDesc& desc, HWND dialog, const char* dialog_name);

HMENU LocalizeMenu(HMENU menu, const char* menu_name);
// Applies one menu node; current is the item of the parent menu that leads to this menu.
struct CurrentMenuItem {
    HMENU parent = nullptr;
    int position = 0;
};
void LocalizeMenuEntries(const CurrentMenuItem& current, HMENU menu, const nlohmann::json& node,
                         const char* menu_name);
void SetLocalizedMenuItemText(HMENU menu, UINT item, bool by_position, const nlohmann::json& value);

int CountTrailingSpaces(const wchar_t* text, int length);
