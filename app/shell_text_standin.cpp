// STAND-IN: English texts and a single language until the language data services are merged;
// this file then forwards to them and the compiled-in table below goes away.
#include "app/shell_text.h"

#include <cstdint>
#include <utility>

namespace shell {
namespace {

// Looked up by the number, not by position, so gaps and order do not matter; of two entries with
// one number the first would win.
const std::pair<std::uint32_t, const wchar_t*> kTexts[] = {
    {3, L"Start the game."},
    {47, L"Failed to initialize Direct3D."},
    {50, L"Notice"},
    {51, L"Settings"},
    {88, L"Loading Data..."},
    {89, L"Start the Game"},
    {111, L"Switch to window mode?"},
    {112, L"Allow the game to connect to the Internet?"},
    {122, L"To Window Mode"},
    {123, L"To Full Screen Mode"},
    {129, L"Cancel"},
    {130, L"OK"},
    {138, L"Untitled - Notepad"},
    {139, L"Notepad"},
    {149, L"\r\n\r\nPaste the report here with Ctrl+V.\r\n\r\n"},
    {159, L"Support request"},
    {197, L"No compatible resolution is available. Start anyway?"},
    {226, L"Back"},
    {235, L"Error"},
    {236, L"Warning"},
    {237, L"Confirmation"},
    {238, L"Information"},
    {245, L"Please restart the game to change the language."},
    {246, L"Change the language you want to play in."},
    {247, L"Select the language you want to play in."},
    {248, L"Cancel the changes and close."},
    {249, L"Play in the selected language."},
};

} // namespace

// text(50) gives "Notice"; text(52) has no entry and gives null. The pointers are to literals and
// stay valid for the whole run.
const wchar_t* text(std::uint32_t index)
{
    for (const auto& [i, t] : kTexts)
        if (i == index)
            return t;
    return nullptr;
}

const wchar_t* text_or_empty(std::uint32_t index)
{
    const wchar_t* t = text(index);
    return t ? t : L"";
}

const std::wstring& product_title()
{
    static const std::wstring title = L"marovel_4";
    return title;
}

// With a count of 1 ChooseLanguage does not open its language dialog. The functions below ignore
// the index, so any index answers English.
int language_count() { return 1; }
std::wstring language_caption(int) { return L"English"; }
std::uint16_t language_id(int) { return 0x409; }
std::uint16_t current_language_id() { return 0x409; }
// Dialogs and menus keep the texts of their resources.
void localize_dialog(HWND, const char*) {}
void localize_menu(HMENU, const char*) {}

const std::wstring& support_address()
{
    // Static because the caller gets a reference, which must outlive the call.
    static const std::wstring none;
    return none;
}

} // namespace shell
