// The screenshot upload dialog: shows the information server's posting rules, then sends the
// saved screenshot with a title and a spoiler mark as one multipart form, both through the
// information server's requests.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/online/http_client.h"

// Opens the dialog for a saved screenshot (its path); nothing without "ConnectNetwork".
void OpenScreenshotUploadDialog(HWND owner, const std::wstring& screenshot_path);
INT_PTR CALLBACK UploadScreenshotDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);

// The upload form: the file "ss" by its narrow path, the text fields "comment" and "secret"
// ("1" marks a spoiler). The form points at the caller's texts.
http_form ScreenshotForm(const char* path, const char* comment, bool spoiler);
// The upload answer "code message\r\n...": code -1 when there is no code.
struct UploadAnswer {
    int code = -1;
    std::string message;
};
UploadAnswer ParseUploadAnswer(const std::string& text);

// For tests: an answer to the message boxes in place of the player; null restores them. The
// requests go to the information server of app/online/info_server.h.
void SetUploadMessageHandler(std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> handler);
