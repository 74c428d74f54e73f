// The screenshot upload dialog: shows the information server's posting rules, then sends the
// saved screenshot with a title and a spoiler mark as one multipart form.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Opens the dialog for a saved screenshot (its path); nothing without "ConnectNetwork".
void OpenScreenshotUploadDialog(HWND owner, const std::wstring& screenshot_path);
INT_PTR CALLBACK UploadScreenshotDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);

// The upload form: the file part "ss" first, then "comment" and "secret".
std::string BuildScreenshotForm(const std::string& boundary, const std::string& file_name, const std::string& file_bytes,
                                const std::string& comment, bool spoiler);
// The upload answer "code message\r\n...": code -1 when there is no code.
struct UploadAnswer {
    int code = -1;
    std::string message;
};
UploadAnswer ParseUploadAnswer(const std::string& text);

// For tests: the information server's product folder (https, or http on 127.0.0.1) and an
// answer to the message boxes in place of the player; empty or null restores the normal ones.
void SetInformationServerUrl(const std::wstring& url);
// The information server's product folder.
std::wstring GetInformationServerUrl();
void SetUploadMessageHandler(std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> handler);
