// Take-along holders keep objects alive for as long as other objects live, without an owner
// having to remember them: a typed holder keeps pairs of a watched object and an object to
// keep; its node in the current core releases everything once nothing it watches is alive.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/core.h"

namespace tovel::core::TAKE_ALONG_HOLDER {

class holder_i {
public:
    virtual ~holder_i() = default;
    virtual bool empty() = 0;
    // Pops entries from the back while their watched object has expired.
    virtual void trim() = 0;
};

// A typed holder: entries of a watched object and what it keeps.
template <class Watched, class Kept> class take_along_holder_t : public holder_i {
public:
    void add(const std::shared_ptr<Watched>& watched, Kept kept) { entries.emplace_back(watched, std::move(kept)); }
    bool empty() override { return entries.empty(); }
    void trim() override
    {
        while (!entries.empty() && entries.back().first.expired())
            entries.pop_back();
    }
    std::vector<std::pair<std::weak_ptr<Watched>, Kept>> entries;
};

class implement_i {
public:
    virtual ~implement_i() = default;
    virtual bool is_held() = 0;
};

class implement_t : public implement_i, public advancer::node_t, public suicider::node_t,
                    public pre_shared::detail::_has_weak_this_t<implement_t> {
public:
    bool is_held() override { return owned(); }
    bool advance(advancer::state_t& record) override;
    std::shared_ptr<holder_i> holder;
};

// Makes the holder's node in the core and hands it back.
std::shared_ptr<implement_t> make(node_state_t& core, std::shared_ptr<holder_i> holder);

} // namespace tovel::core::TAKE_ALONG_HOLDER
