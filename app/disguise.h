// The window disguise: on a key press the game hides itself behind a black screen, in the
// notification area or behind an imitation text editor. While a disguise is active the game is
// paused and silent, the window carries another title and icon, the disguise draws instead of
// the game and sees every window message first.
#pragma once
#include <windows.h>

#include <string>

class TDISGUISE {
public:
    TDISGUISE(const wchar_t* title, int icon_id);
    virtual ~TDISGUISE();
    TDISGUISE(const TDISGUISE&) = delete;
    TDISGUISE& operator=(const TDISGUISE&) = delete;

    virtual bool AsksQuestions() { return true; }
    virtual bool End();
    // 1 stays disguised, 0 leaves.
    virtual int ConfirmReturn(HWND owner, const wchar_t* caption, int icon_id, bool app_window);
    // 1 cancels the exit, 0 exits.
    virtual int ConfirmExit(HWND owner, const wchar_t* caption, int icon_id, bool app_window);
    virtual int FilterShowCommand(int show) { return show; }
    virtual void OnWindowPlaced() {}
    // Draws the disguise; true presents the frame.
    virtual bool Draw();
    // 0 ends the window procedure with 0; non-zero passes the message on.
    virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    int saved_cap_ = 0;
    int saved_music_ceiling_ = 10000;
    bool has_title_ = false;
    std::wstring saved_title_;
    HICON saved_icon_ = nullptr;
};

class TDISGUISE_BLACK : public TDISGUISE {
public:
    TDISGUISE_BLACK() : TDISGUISE(L"", 0) {}
};

class TDISGUISE_HIDE : public TDISGUISE {
public:
    explicit TDISGUISE_HIDE(bool started_fullscreen);
    ~TDISGUISE_HIDE() override;
    bool AsksQuestions() override { return !(hidden_ && fullscreen_); }
    int FilterShowCommand(int) override { return SW_HIDE; }
    LRESULT MsgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AddIcon();

private:
    int depth_ = 0;
    bool icon_added_ = false;
    bool hidden_ = true;
    bool fullscreen_ = false;
};

// The editor imitation: lives only inside RunNotepadDisguise, whose own message loop runs until
// the editor closes.
class TDISGUISE_NOTEPAD : public TDISGUISE {
public:
    explicit TDISGUISE_NOTEPAD(bool fullscreen);
    ~TDISGUISE_NOTEPAD() override;
    // The editor's own loop deletes the disguise: ending it closes the editor.
    bool End() override;
    int ConfirmReturn(HWND owner, const wchar_t* caption, int icon_id, bool app_window) override;
    int ConfirmExit(HWND owner, const wchar_t* caption, int icon_id, bool app_window) override;
    LRESULT MsgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void LoadMemo();
    void SaveMemo();

    HWND editor_ = nullptr;
    bool fullscreen_ = false;
    bool main_hidden_ = false;
    bool ended_ = false;
    bool memo_loaded_ = false;
    RECT rect_{};
};

// Runs the editor imitation until it closes; false when a disguise is already active.
bool RunNotepadDisguise(bool fullscreen);
INT_PTR CALLBACK NotepadDisguiseProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Writes the kept memo to "memo.txt"; true when it was written.
bool WriteMemoFile();

TDISGUISE* CurrentDisguise();
void SetCurrentDisguise(TDISGUISE* disguise);
TDISGUISE* DisguiseUnderConstruction();
bool IsDisguiseActive();
// The kind the settings give for the current screen mode: 0 none, 2 editor, 3 tray, else black.
int ConfiguredDisguiseKind();
bool CanToggleDisguise();
bool ToggleDisguise();
// 6 yes or 7 no.
int AskDisguiseQuestion(const wchar_t* question, HWND owner, const wchar_t* caption, int icon_id, bool app_window);
// Ends any disguise without questions (shutdown, tests).
void EndDisguise();
