/*
 * Hands out shared integers whose deleter lowers a live count, and keeps one program-wide list of
 * weak references beside them.
 */
#include "battle_view/hud/tokens.h"

namespace tovel::Interface {

namespace {
std::int64_t live = 0;
}

std::shared_ptr<int> make_token()
{
    ++live;
    return std::shared_ptr<int>(new int(0), [](int* p) {
        --live;
        delete p;
    });
}

std::int64_t live_tokens() { return live; }

std::vector<std::weak_ptr<const void>>& token_list()
{
    static std::vector<std::weak_ptr<const void>> list;
    return list;
}

void list_token(std::weak_ptr<const void> token)
{
    auto& list = token_list();
    // Pruning stops at the first live entry, so expired ones in front of it stay listed.
    while (!list.empty() && list.back().expired())
        list.pop_back();
    list.push_back(std::move(token));
}

std::size_t live_listed_tokens()
{
    std::size_t n = 0;
    for (const auto& t : token_list())
        n += t.expired() ? 0 : 1;
    return n;
}

} // namespace tovel::Interface
