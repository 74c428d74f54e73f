/*
 * Reads the language document into a LocalizedDialogRecord and writes its texts onto dialogs, and
 * walks the document's menu nodes to rename menu items. Dialogs go through an intermediate record,
 * because the same record also supplies the font height; menus are changed directly while the JSON
 * is walked. Both formats are flat arrays of alternating key and text. Missing or wrongly typed
 * data is skipped, which leaves the resource text in place.
 */
#include "locale/dialogs/localize_dialog.h"

#include <cmath>
#include <cwchar>

#include "foundation/log/debug_log.h"
#include "locale/language/json_access.h"
#include "locale/language/localization_document.h"
#include "locale/language/product_texts.h"

namespace {

constexpr size_t kMenuTextLimit = 4096;

std::optional<std::int64_t> pair_key(const json& key)
{
    return json_number_to_int(key);
}

} // namespace

// Reads pairs such as [1, "OK", 2, "Cancel"] into table entries 1 and 2. A pair whose key is not a
// number or whose value is not a string is passed over without disturbing the ones after it. A
// repeated id keeps its last text.
void ReadLocalizedTextTable(LocalizedDialogRecord& record, const json& node, const char* key, const char* section)
{
    const json* array = json_member(node, key);
    if (!array || !array->is_array())
        return;
    if (array->size() % 2 != 0)
        log_wprintf(L"Error: Odd amount of data in %S for %S.", key, section);
    if (array->size() < 2)
        return;
    // The i + 1 bound drops an unpaired last element, so an odd array is still used after the log
    // line.
    for (size_t i = 0; i + 1 < array->size(); i += 2) {
        const json& id = (*array)[i];
        const json& value = (*array)[i + 1];
        std::optional<std::int64_t> n = pair_key(id);
        if (!n || !value.is_string())
            continue;
        record.table[std::int32_t(*n)] = Utf8ToWideString(value.get<std::string>());
    }
}

void ReadLocalizedDialogRecordFrom(const json* document, LocalizedDialogRecord& record, const char* item,
                                   const char* section, bool direct)
{
    if (!document || !item || !section)
        return;
    const json* part = json_member(*document, section);
    if (!part)
        return;
    if (direct) {
        ReadLocalizedTextTable(record, *part, item, section);
        return;
    }
    const json* entry = json_member(*part, item);
    if (!entry || !entry->is_object())
        return;
    // Each field is set just when present, so whatever the record held before stays for the absent
    // ones.
    if (std::optional<float> height = json_member_float(*entry, "height"))
        record.height = height;
    if (std::optional<std::wstring> caption = json_member_wstring(*entry, "caption"))
        record.caption = caption;
    ReadLocalizedTextTable(record, *entry, "table", section);
}

void ReadLocalizedDialogRecord(LocalizedDialogRecord& record, const char* item, const char* section, bool direct)
{
    ReadLocalizedDialogRecordFrom(GetLocalizationDocument(), record, item, section, direct);
}

void MakeDialogFontDesc(D3DFontDesc& desc, const LocalizedDialogRecord& record)
{
    desc = *GetDialogFontDesc();
    // Points become pixels at 96 dots per inch: the default 9 points give 12, stored as -12. GDI
    // reads a negative height as character height without internal leading.
    double points = record.height ? double(*record.height) : 9.0;
    desc.logfont.lfHeight = -LONG(std::lround(points * 96.0 / 72.0));
}

void LocalizeDialog(D3DFontDesc& desc, HWND dialog, const char* dialog_name)
{
    LocalizedDialogRecord record;
    ReadLocalizedDialogRecord(record, dialog_name, "dialog", false);
    if (dialog) {
        for (const auto& [id, text] : record.table) {
            // An id with no control in this dialog is skipped.
            if (HWND control = GetDlgItem(dialog, id))
                SetLocalizedWindowText(control, text.c_str());
        }
        if (record.caption)
            SetLocalizedWindowText(dialog, record.caption->c_str());
    }
    // Done even without a dialog window or a localized entry, so the caller receives a usable
    // description in each case.
    MakeDialogFontDesc(desc, record);
}

void SetLocalizedMenuItemText(HMENU menu, UINT item, bool by_position, const json& value)
{
    if (!menu || !value.is_string())
        return;
    std::wstring text = Utf8ToWideString(value.get<std::string>());
    if (text.size() > kMenuTextLimit)
        text.resize(kMenuTextLimit);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // With MIIM_STRING alone, the item's id, state and submenu stay as they are.
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    SetMenuItemInfoW(menu, item, by_position ? TRUE : FALSE, &info);
}

// Recurses through submenus. current names the parent's item that opens this menu, so a bare
// string, or a pair with a null key, sets the title of that item. At the top level the parent is
// null and such a text has no effect.
void LocalizeMenuEntries(const CurrentMenuItem& current, HMENU menu, const json& node, const char* menu_name)
{
    if (node.is_string()) {
        SetLocalizedMenuItemText(current.parent, UINT(current.position), true, node);
        return;
    }
    if (!node.is_array())
        return;
    if (node.size() % 2 != 0)
        log_wprintf(L"Error: Odd amount of data in %S for %S.", menu_name ? menu_name : "", "menu");
    if (node.size() < 2)
        return;
    for (size_t i = 0; i + 1 < node.size(); i += 2) {
        const json& key = node[i];
        const json& value = node[i + 1];
        if (key.is_null()) {
            SetLocalizedMenuItemText(current.parent, UINT(current.position), true, value);
            continue;
        }
        std::optional<std::int64_t> n = pair_key(key);
        if (!n)
            continue;
        // A positive key is a command id; zero or a negative one is a position, so 0 is the first
        // item and -3 the item at position 3. The lower bound keeps the negated value well inside
        // int.
        if (*n > 0) {
            SetLocalizedMenuItemText(menu, UINT(*n), false, value);
        } else if (*n > -65536) {
            int position = int(-*n);
            // sub is null when the item opens no submenu. The call is still made, since a string
            // value then renames the item itself through the parent and position.
            HMENU sub = menu ? GetSubMenu(menu, position) : nullptr;
            if (menu)
                LocalizeMenuEntries({menu, position}, sub, value, menu_name);
        }
    }
}

HMENU LocalizeMenu(HMENU menu, const char* menu_name)
{
    if (!menu || !menu_name)
        return menu;
    const json* document = GetLocalizationDocument();
    if (!document)
        return menu;
    const json* menus = json_member(*document, "menu");
    const json* node = menus ? json_member(*menus, menu_name) : nullptr;
    if (node)
        LocalizeMenuEntries({nullptr, 0}, menu, *node, menu_name);
    return menu;
}

// Counts back from the end: "ab  " gives 2, and a text of spaces alone gives its full length. A
// negative length means the text is null-terminated.
int CountTrailingSpaces(const wchar_t* text, int length)
{
    if (!text)
        return 0;
    if (length < 0)
        length = int(std::wcslen(text));
    int n = 0;
    while (n < length && text[length - 1 - n] == L' ')
        ++n;
    return n;
}
