// The settings dialog: a modal dialog of five tabbed pages (sound, message, voice, other
// settings, system information) opened over the running game. When it closes, the main window
// gets WM_USER+22, the notice that settings changed.
#pragma once

#include <windows.h>

constexpr UINT kSettingsChangedMessage = WM_USER + 22;
constexpr UINT kDialogFontMessage = WM_USER + 25;

// Opens the dialog on the tab of command id 41011 to 41015 (any other id opens the sound tab),
// owned by main_window, and posts WM_USER+22 to main_window when it has closed.
void OpenSettingsDialog(HWND main_window, int command_id);
// Lets the script function "_OpenConfig" open the dialog on the sound page over the main window.
void InstallSettingsScriptFunction();
// The page window of tab command_id, a child of the tab control; null for an unknown id.
HWND CreateSettingsPage(HWND tab_control, int command_id);
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);

// The module whose resources hold the dialog templates: the program itself unless set.
void SetDialogResourceModule(HMODULE module);
HMODULE GetDialogResourceModule();

// The open settings dialog and its current page (null when none).
HWND GetSettingsDialogWindow();
HWND GetSettingsPageWindow();

INT_PTR CALLBACK VolumePageProc(HWND page, UINT message, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK MessagePageProc(HWND page, UINT message, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK VoicePageProc(HWND page, UINT message, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK OtherSettingsPageProc(HWND page, UINT message, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK SystemInfoPageProc(HWND page, UINT message, WPARAM wp, LPARAM lp);
// The System page's log view repaints whole when scrolled: SetRepaintSubclass puts RepaintEditProc
// in front of the window's procedure once (the previous one kept in the window's user data); a
// null window or a second call changes nothing.
void SetRepaintSubclass(HWND window);
LRESULT CALLBACK RepaintEditProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
