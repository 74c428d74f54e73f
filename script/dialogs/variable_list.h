// The developer's variable list: a small window beside the game listing the scenario's global
// script variables with their values in decimal and hexadecimal and the comments of the
// scenario's declaration file "_variable.esc" (script folder). Typing "checkvar" into the main
// window opens it while the game runs in a window; it refreshes whenever the script steps and
// whenever the music number changes. At most one exists.
//
// The declaration file starts with a byte-order mark or names its code page on its first line
// ("// codepage 932"); the list begins after the heading line (localised text 224, "Global
// variable index"), one declaration a line with a "//" comment, up to the name "end".
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

struct HWND__;

struct VariableDeclaration {
    std::string name;      // thread code page
    std::wstring comment;
};

// The declarations of a decoded file's text after the heading line.
std::vector<VariableDeclaration> ParseVariableDeclarations(const std::wstring& text, const std::wstring& heading);
// The declarations of "_variable.esc" ("" path: the script folder's file); empty when the file is
// missing or names no code page.
std::vector<VariableDeclaration> LoadVariableDeclarations(const std::wstring& path);

// Opens the list when the typed characters end with "checkvar" (any case) in windowed mode and
// none is open; the typed characters are then emptied. True when it opened.
bool OpenVariableListIfTyped(std::string& typed, bool windowed, HWND__* owner);
// Fills the value columns again (the script process before each step, the music commands).
void RefreshVariableList();
HWND__* VariableListWindow();

// The text of a row's value columns.
std::wstring VariableDecimal(int value);
std::wstring VariableHex(int value);
