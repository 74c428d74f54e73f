// A failure that comes back every frame or every call (a lost device, a pad that cannot be read) is
// logged once per cause: is_new answers true for the first failure of a code, and again only after
// a success or for another code.
#pragma once

#include <set>
#include <string>

struct FailureFilter {
    long last = 0;
    bool is_new(long code)
    {
        if (code >= 0) {
            last = 0;
            return false;
        }
        if (code == last)
            return false;
        last = code;
        return true;
    }
};

// The same for failures named by text (what failed and why): is_new answers true the first time a
// cause is seen and never again for it. One thread.
struct CauseFilter {
    std::set<std::string> seen;
    bool is_new(const std::string& cause) { return seen.insert(cause).second; }
};
