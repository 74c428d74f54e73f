// The update check: asks the maker's update server whether a newer version exists, downloads the
// update files into the update cache folder with a progress dialog and starts the updater, but
// only an updater signed by the maker. Every use of the network needs "ConnectNetwork".
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The whole procedure; 1 when the updater was started, else 0.
int CheckForUpdate(HWND owner);
// Only the query: whether an update exists (network permitting).
bool QueryUpdate();
// "ConnectNetwork" and "AutoUpdate" both on: the start-up may run CheckForUpdate.
bool IsAutoUpdateAllowed();
// Deletes every file in the update cache folder.
void ClearUpdateCache();
std::wstring GetUpdateCacheFolder();

// The signer every updater must carry: the setting "UpdatePublisher" of section "main" (a text),
// the maker's name when it is missing or empty.
std::wstring GetUpdatePublisher();
// Whether the file carries a valid Authenticode signature whose signer's name is publisher.
bool VerifyUpdaterSignature(const std::wstring& path, const std::wstring& publisher);

INT_PTR CALLBACK UpdateDownloadProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);

// For tests: another server (https, or http on 127.0.0.1) and cache folder, and an answer to the
// message boxes (text, caption, style) in place of the user; null restores the normal ones.
void SetUpdateServerUrl(const std::wstring& url);
void SetUpdateCacheFolder(const std::wstring& folder);
void SetUpdateMessageHandler(std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> handler);
