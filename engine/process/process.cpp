// The process stack and its process pass.
#include "engine/process/process.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<CProcess*>& the_list()
{
    // Built on first use, so even a process constructed during static initialisation finds a valid
    // list.
    static std::vector<CProcess*> list;
    return list;
}

} // namespace

CProcess::CProcess(const char* name) : name_(name ? name : "")
{
    the_list().push_back(this);
}

CProcess::~CProcess()
{
    auto& list = the_list();
    auto it = std::find(list.begin(), list.end(), this);
    // The entry can be absent already, since ResetProcessList empties the list without deleting
    // processes.
    if (it != list.end())
        list.erase(it);
}

int CProcess::Update(double) { return 1; }
int CProcess::Draw() { return 1; }
int CProcess::MsgProc(HWND__*, unsigned, std::uintptr_t, std::intptr_t) { return 1; }
void CProcess::Idle() {}

std::int32_t CProcess::Release()
{
    if (shared_owned)
        return refcount_;
    // The count is copied to a local because refcount_ is gone once the process deletes itself.
    std::int32_t left = --refcount_;
    if (left == 0)
        delete this;
    return left;
}

std::vector<CProcess*>& process_list() { return the_list(); }

std::optional<std::size_t> FindProcess(const char* name)
{
    const auto& list = the_list();
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] && name && list[i]->name() == name)
            return i;
    }
    return std::nullopt;
}

CProcess* GetTopProcess()
{
    const auto& list = the_list();
    return list.empty() ? nullptr : list.back();
}

CProcess* GetTopReleasableProcess()
{
    const auto& list = the_list();
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] && !list[i]->shared_owned)
            return list[i];
    return nullptr;
}

CProcess* RaiseProcess(CProcess* process)
{
    if (!process)
        return nullptr;
    auto& list = the_list();
    auto it = std::find(list.rbegin(), list.rend(), process);
    if (it == list.rend())
        return nullptr;
    // A reverse iterator's base lies one past its element, hence the step back. Rotating from
    // there moves only the tail: raising B in [A, B, C, D] gives [A, C, D, B].
    auto pos = std::prev(it.base());
    std::rotate(pos, std::next(pos), list.end());
    return list.back();
}

bool IsTopProcess(const char* name)
{
    const CProcess* top = GetTopProcess();
    return top && name && top->name() == name;
}

// Lets a newly raised or created top step in the same frame. Names are compared, not pointers, so
// a top replaced by another process of the same name causes no further pass. Tops that keep
// changing name on every pass would keep the loop going.
void RunProcessPass(double dt)
{
    auto top_name = [] {
        const CProcess* top = GetTopProcess();
        return top ? top->name() : std::string();
    };
    std::string recorded = top_name();
    for (;;) {
        auto& list = the_list();
        if (!list.empty()) {
            if (auto menu_pos = FindProcess("SystemMenu")) {
                CProcess* menu = list[*menu_pos];
                const int let_through = menu->Update(dt);
                // The size is read after the menu's Update, which may have changed the list. The
                // candidate is the second entry from the top; comparing it with the menu avoids
                // stepping the menu twice when it is not on top itself.
                if (let_through != 0 && list.size() > 1 && list[list.size() - 2] != menu) {
                    CProcess* below = list[list.size() - 2];
                    if (below && below->active)
                        below->Update(dt);
                }
            } else if (CProcess* top = list.back(); top && top->active) {
                top->Update(dt);
            }
        }
        std::string now = top_name();
        if (now == recorded)
            break;
        recorded = std::move(now);
        // The frame's time has been spent by the first pass, so later passes must not advance it
        // again.
        dt = 0.0;
    }
}

void ResetProcessList() { the_list().clear(); }
