// The process stack: every scene or mode of the program is a CProcess. All processes that exist
// sit in one program-wide list in construction order; the last one is the top. The frame step
// steps and draws only the top (the "SystemMenu" process may let the one below it step too), and
// the window procedure offers window messages to the top.
//
// The list does not own the processes; it mirrors which exist. A process is owned through its
// reference count: the constructor's caller holds the first reference, and Release deletes the
// process when the count reaches 0 (the destructor takes it out of the list). Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HWND__;

// Empty marker bases of the process classes.
struct CVirtual {};
struct CNonCopyable {
    CNonCopyable() = default;
    CNonCopyable(const CNonCopyable&) = delete;
    CNonCopyable& operator=(const CNonCopyable&) = delete;
};

class CProcess : public CVirtual, public CNonCopyable {
public:
    explicit CProcess(const char* name);
    virtual ~CProcess();

    // One step of dt seconds. The result counts only for "SystemMenu": non-zero lets the
    // process below it step as well.
    virtual int Update(double dt);
    virtual int Draw();
    // 0 makes the window procedure return 0 at once; non-zero lets the message go on.
    virtual int MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
    virtual void Idle();

    const std::string& name() const { return name_; }
    void AddRef() { ++refcount_; }
    // Drops one reference; deletes the process when it was the last. Returns the new count.
    std::int32_t Release();

    std::uint8_t active = 1;
    std::uint8_t visible = 1;
    // Owned by shared references (the "SystemMenu" process lives exactly as long as its menus):
    // Release never deletes it, and the walks that end processes pass over it.
    bool shared_owned = false;

private:
    std::string name_;
    std::int32_t refcount_ = 1;
};

// The program-wide list, oldest first, top last.
std::vector<CProcess*>& process_list();
// Newest process of that exact name, as a position in the list.
std::optional<std::size_t> FindProcess(const char* name);
CProcess* GetTopProcess();
// The newest process that Release can end (not shared-owned); null when none.
CProcess* GetTopReleasableProcess();
// Moves the process to the top keeping the others' order; null when it is not listed.
CProcess* RaiseProcess(CProcess* process);
bool IsTopProcess(const char* name);
// One process pass of a frame (see the frame step): steps the top, or "SystemMenu" and the one
// below it, and passes again with dt 0 while the top's name changes.
void RunProcessPass(double dt);
// Forgets every listed process without deleting any (for tests that start from nothing).
void ResetProcessList();
