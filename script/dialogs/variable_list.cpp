/*
 * Shows script variables in a modeless window with a list view, reading their names and comments
 * from a declaration text. The typed word creates the dialog, whose WM_INITDIALOG loads the rows,
 * builds the list and fills in the values; a refresh later sends WM_USER, which reads the values
 * again. All of it shares g_list: its dialog handle is set at WM_INITDIALOG and cleared at
 * WM_DESTROY, and a non-null handle means the window is open. Row i of g_list.rows is item i of
 * the list view, so the two must keep the same order.
 */
#include "script/dialogs/variable_list.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/strings/string_cast.h"
#include "locale/language/localized_texts.h"
#include "locale/language/text_files.h"
#include "script/script_engine.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <regex>

namespace {

constexpr int kListId = 1202;

// The one window's state. The font belongs to this struct and is deleted at WM_DESTROY.
struct VariableList {
    HWND dialog = nullptr;
    HWND list = nullptr;
    std::vector<VariableDeclaration> rows;
    HFONT font = nullptr;
} g_list;

// iswalpha follows the C locale, so letters beyond ASCII may begin a name as well; the digits
// name_part adds are ASCII ones.
bool name_start(wchar_t c) { return c == L'_' || std::iswalpha(wint_t(c)); }
bool name_part(wchar_t c) { return name_start(c) || (c >= L'0' && c <= L'9'); }

std::wstring script_file_path() { return CreateFileName(ReadFolderTable, kReadScript, L"_variable.esc"); }

// The item must already exist, since LVM_SETITEMTEXTW changes text and inserts nothing. The
// const_cast is there because LVITEMW has a non-const pointer; the control reads the text during
// the call.
void set_text(HWND list, int row, int column, const std::wstring& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), LPARAM(&item));
}

// Looks every variable up by name again and rewrites columns 2 and 3, leaving names and comments
// as build_list set them.
void fill_values()
{
    for (size_t i = 0; i < g_list.rows.size(); ++i) {
        const int value = Script::GetVar(g_list.rows[i].name);
        set_text(g_list.list, int(i), 2, VariableDecimal(value));
        set_text(g_list.list, int(i), 3, VariableHex(value));
    }
}

// Needs g_list.rows loaded beforehand. The value columns stay blank until fill_values runs.
void build_list(HWND dialog)
{
    RECT client{};
    GetClientRect(dialog, &client);
    g_list.list = CreateWindowExW(0, WC_LISTVIEWW, L"List1", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL,
                                  0, 0, client.right, client.bottom, dialog, HMENU(INT_PTR(kListId)), nullptr,
                                  nullptr);
    struct Column {
        const wchar_t* heading;
        int width;
    };
    // Column 0 holds the item's own text, the row number, and has width 0, so the visible columns
    // begin with the name.
    static constexpr Column kColumns[] = {{L"No.", 0}, {L"Name", 120}, {L"Dec", 40}, {L"Hex", 80}, {L"Comment", 200}};
    // Ties the table to the literal 5 in the loop below.
    static_assert(sizeof kColumns / sizeof kColumns[0] == 5, "five columns");
    for (int c = 0; c < 5; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = kColumns[c].width;
        column.pszText = const_cast<wchar_t*>(kColumns[c].heading);
        column.iSubItem = c;
        SendMessageW(g_list.list, LVM_INSERTCOLUMNW, WPARAM(c), LPARAM(&column));
    }
    for (size_t i = 0; i < g_list.rows.size(); ++i) {
        const std::wstring number = std::to_wstring(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<wchar_t*>(number.c_str());
        // The item has to be inserted before its subitems can take text; inserting at index i
        // keeps the list in the order of rows.
        SendMessageW(g_list.list, LVM_INSERTITEMW, 0, LPARAM(&item));
        const std::string& name = g_list.rows[i].name;
        set_text(g_list.list, int(i), 1, narrow_to_wstring(name.c_str(), int(name.size())));
        set_text(g_list.list, int(i), 4, g_list.rows[i].comment);
    }
}

INT_PTR CALLBACK variable_list_proc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        g_list.dialog = dialog;
        // Loaded before build_list, which makes one item per row. An empty path selects the script
        // folder's file.
        g_list.rows = LoadVariableDeclarations(L"");
        NONCLIENTMETRICSW metrics{};
        // SystemParametersInfoW uses cbSize to know which layout of the structure it is given.
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            g_list.font = CreateFontIndirectW(&metrics.lfMessageFont);
        build_list(dialog);
        if (g_list.font)
            SendMessageW(g_list.list, WM_SETFONT, WPARAM(g_list.font), TRUE);
        RECT r{};
        GetWindowRect(dialog, &r);
        // Places the window at the lower right of a maximized window's area: with a maximized
        // width of 1936, a frame of 8 and a window 500 wide, x is 1936 - 16 - 500 = 1420.
        const int x = GetSystemMetrics(SM_CXMAXIMIZED) - 2 * GetSystemMetrics(SM_CXFRAME) - (r.right - r.left);
        const int y = GetSystemMetrics(SM_CYMAXIMIZED) - 2 * GetSystemMetrics(SM_CYFRAME) - (r.bottom - r.top);
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextW(dialog, L"Value List");
        if (HWND owner = GetWindow(dialog, GW_OWNER))
            SetActiveWindow(owner);
        fill_values();
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        // FALSE tells the dialog manager not to set the keyboard focus itself, which would take it
        // from the owner.
        return FALSE;
    }
    case WM_USER:
        fill_values();
        return TRUE;
    case WM_SIZE: {
        RECT client{};
        // A client area starts at 0, 0, so right and bottom are its width and height. The list may
        // not exist yet when a size message comes, hence the test below.
        GetClientRect(dialog, &client);
        if (g_list.list)
            MoveWindow(g_list.list, 0, 0, client.right, client.bottom, TRUE);
        return FALSE;
    }
    case WM_CLOSE:
        // The dialog is modeless, so it ends with DestroyWindow; EndDialog is for modal ones.
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        // Clearing the handles lets the typed word open a new window and makes a refresh do
        // nothing until then.
        g_list.rows.clear();
        g_list.dialog = nullptr;
        g_list.list = nullptr;
        if (g_list.font) {
            DeleteObject(g_list.font);
            g_list.font = nullptr;
        }
        return TRUE;
    default: return FALSE;
    }
}

// The dialog's template in memory: a sizable pop-up of 283 x 168 dialog units in "Segoe UI" 9.
std::vector<WORD> dialog_template()
{
    std::vector<WORD> t;
    // The template stores a DWORD low word first: 0x90CC0040 becomes 0x0040, then 0x90CC.
    auto dword = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    // The do-while also copies the terminating zero, which the template needs after each string.
    auto text = [&](const wchar_t* s) {
        do
            t.push_back(WORD(*s));
        while (*s++);
    };
    dword(0x90CC0040);  // style: visible pop-up, caption, system menu, sizing frame, set font
    dword(0);           // extended style
    t.push_back(0);     // no controls: the list is made at WM_INITDIALOG
    t.push_back(0);
    t.push_back(0);
    t.push_back(283);
    t.push_back(168);
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard class
    text(L"Value List");
    // Point size and face name are read because the style asks for a font; they must follow the
    // title in this order.
    t.push_back(9);
    text(L"Segoe UI");
    return t;
}

} // namespace

std::vector<VariableDeclaration> ParseVariableDeclarations(const std::wstring& text, const std::wstring& heading)
{
    std::vector<VariableDeclaration> out;
    if (text.empty() || heading.empty())
        return out;
    // The heading is a whole token between line ends and tabs.
    size_t pos = std::wstring::npos;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of(L"\r\n\t", start);
        if (end == std::wstring::npos)
            end = text.size();
        // Compares the whole token, so a line that merely contains the heading does not start the
        // list.
        if (text.compare(start, end - start, heading) == 0) {
            pos = end;
            break;
        }
        start = end + 1;
    }
    if (pos == std::wstring::npos)
        return out;
    const size_t n = text.size();
    while (pos < n) {
        const wchar_t c = text[pos];
        // A line whose declaration has not begun is skipped from its first slash, so words in a
        // comment are not taken as names.
        if (c == L'/') {
            while (pos < n && text[pos] != L'\r' && text[pos] != L'\n')
                ++pos;
            continue;
        }
        if (!name_start(c)) {
            ++pos;
            continue;
        }
        const size_t name_begin = pos;
        while (pos < n && name_part(text[pos]))
            ++pos;
        const std::wstring name = text.substr(name_begin, pos - name_begin);
        // Matches the complete name and its case, so a variable called endgame does not stop the
        // list.
        if (name == L"end")
            break;
        VariableDeclaration row;
        row.name = WideToAnsiString(name.c_str());
        // The comment is on the declaration's own line; a line without one gets none.
        while (pos < n && text[pos] != L'/' && text[pos] != L'\r' && text[pos] != L'\n')
            ++pos;
        if (pos < n && text[pos] == L'/') {
            while (pos < n && (text[pos] == L'/' || text[pos] == L' ' || text[pos] == L'\t'))
                ++pos;
            const size_t comment_begin = pos;
            while (pos < n && text[pos] != L'\r' && text[pos] != L'\n')
                ++pos;
            row.comment = text.substr(comment_begin, pos - comment_begin);
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<VariableDeclaration> LoadVariableDeclarations(const std::wstring& path)
{
    // Compiled once; the group captures the digits of the code page line.
    static const std::regex pattern(R"(^\s*//\s*codepage\s+(\d+).*$)");
    const std::wstring file = path.empty() ? script_file_path() : path;
    const std::wstring text = LoadLocalizedTextFile(file.c_str(), 65001, &pattern);
    const wchar_t* heading = get_localized_text(LocalizedTextSystem, 224);
    // A missing heading text becomes an empty string, for which the parser answers no rows.
    return ParseVariableDeclarations(text, heading ? heading : L"");
}

bool OpenVariableListIfTyped(std::string& typed, bool windowed, HWND__* owner)
{
    static const std::string word = "checkvar";
    // The length test must come before the suffix comparison, whose start would otherwise wrap
    // below zero.
    if (!windowed || g_list.dialog || typed.size() < word.size())
        return false;
    // Compares the last eight characters: in "xxCheckVar" the comparison starts at offset 2 and
    // matches.
    if (_stricmp(typed.c_str() + typed.size() - word.size(), word.c_str()) != 0)
        return false;
    typed.clear();
    const std::vector<WORD> t = dialog_template();
    // WM_INITDIALOG runs inside this call, so g_list.dialog already tells whether the window came
    // up, and the template need not outlive the call.
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner,
                               variable_list_proc, 0);
    return g_list.dialog != nullptr;
}

void RefreshVariableList()
{
    // SendMessageW returns after the values are rewritten; with no window open nothing happens.
    if (g_list.dialog)
        SendMessageW(g_list.dialog, WM_USER, 0, 0);
}

HWND__* VariableListWindow() { return g_list.dialog; }

std::wstring VariableDecimal(int value) { return std::to_wstring(value); }

std::wstring VariableHex(int value)
{
    wchar_t buffer[16];
    // The unsigned cast shows the two's complement: -1 gives ffffffff and 255 gives 000000ff.
    swprintf(buffer, 16, L"%08x", unsigned(value));
    return buffer;
}
