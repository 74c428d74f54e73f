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

} // namespace tovel::Interface
