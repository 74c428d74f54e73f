// The list behind every node container: weak (or, for driver lists, shared) pointers in
// insertion order, walked with nesting. Only the outermost walk unlinks entries, so a node may
// push, walk the same container again or remove itself while it is being called; expired entries
// are dropped at the next safe moment (an outermost walk, or a push while no walk runs).
//
// `Kind` supplies the sort: `Kind::change_counter()` (one program-wide counter per kind, moved by
// every push) and `Kind::less(a, b)`. `tovel::none_key` keeps insertion order and never sorts.
//
// The entries' links come from the small-block classes (block_pool.h): containers gain and lose
// entries every frame (each command of a sequence is one entry of its driver's list).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <type_traits>

#include "engine/node/block_pool.h"

namespace tovel {

struct none_key {};

namespace ptr_container {

template <class P> struct pointer_traits;
template <class N> struct pointer_traits<std::weak_ptr<N>> {
    static std::shared_ptr<N> lock(const std::weak_ptr<N>& p) { return p.lock(); }
    static bool live(const std::weak_ptr<N>& p) { return !p.expired(); }
};
template <class N> struct pointer_traits<std::shared_ptr<N>> {
    static const std::shared_ptr<N>& lock(const std::shared_ptr<N>& p) { return p; }
    static bool live(const std::shared_ptr<N>& p) { return p != nullptr; }
};

template <class Node, class Kind, class Ptr> class container_t {
public:
    using pointer = Ptr;
    using traits = pointer_traits<Ptr>;
    using list_t = std::list<Ptr, block_pool::allocator_t<Ptr>>;

    container_t()
    {
        if constexpr (!std::is_same_v<Kind, none_key>)
            stamp_ = Kind::change_counter();
    }
    virtual ~container_t() = default;
    container_t(const container_t&) = delete;
    container_t& operator=(const container_t&) = delete;

    std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
    std::int32_t nesting() const { return nesting_; }
    std::int32_t stamp() const { return stamp_; }

    // Calls op(node) on every live entry (see the header comment for the erasing rules).
    template <class Op> void for_each(Op&& op)
    {
        nesting_guard guard(nesting_);
        if (nesting_ == 1) {
            for (auto it = entries_.begin(); it != entries_.end();) {
                // The next link is read first: an entry appended while the last one is being
                // called is left for the next walk.
                auto next = std::next(it);
                if (auto node = traits::lock(*it)) {
                    op(*node);
                    node = {};
                    // A node that removed itself during its call leaves in the same walk.
                    if (!traits::live(*it))
                        entries_.erase(it);
                } else {
                    entries_.erase(it);
                }
                it = next;
            }
        } else {
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (auto node = traits::lock(*it))
                    op(*node);
            }
        }
    }

    // Forgets the entry of a node; it is dropped at the next safe moment.
    void remove(const Node* node)
    {
        for (auto& p : entries_)
            if (traits::live(p) && traits::lock(p).get() == node)
                p = Ptr{};
    }
    // Appends an entry, first dropping expired entries at both ends when no walk runs.
    void append(Ptr p)
    {
        if (nesting_ == 0)
            drop_expired_ends();
        entries_.push_back(std::move(p));
    }

    // Drops expired entries from the back, then from the front, each up to the first live one.
    void drop_expired_ends()
    {
        while (!entries_.empty() && !traits::live(entries_.back()))
            entries_.pop_back();
        while (!entries_.empty() && !traits::live(entries_.front()))
            entries_.pop_front();
    }

    // Drops every entry; while a walk runs the entries are only emptied so the walk stays valid.
    void drop_all()
    {
        if (nesting_ != 0) {
            for (auto& e : entries_)
                e = Ptr();
        } else {
            entries_.clear();
        }
    }

    // Re-sorts when the kind's change counter moved since the last sort and no walk runs.
    void resort()
    {
        if constexpr (!std::is_same_v<Kind, none_key>) {
            if (stamp_ == Kind::change_counter() || nesting_ != 0)
                return;
            stamp_ = Kind::change_counter();
            nesting_guard guard(nesting_);
            // std::list::sort is a stable merge sort of the links.
            entries_.sort([](const Ptr& a, const Ptr& b) {
                auto la = traits::lock(a);
                auto lb = traits::lock(b);
                if (la && lb)
                    return Kind::less(*la, *lb);
                return la != nullptr && lb == nullptr;
            });
        }
    }

    list_t& entries() { return entries_; }
    const list_t& entries() const { return entries_; }

protected:
    struct nesting_guard {
        std::int32_t& n;
        explicit nesting_guard(std::int32_t& v) : n(v) { ++n; }
        ~nesting_guard() { --n; }
        nesting_guard(const nesting_guard&) = delete;
        nesting_guard& operator=(const nesting_guard&) = delete;
    };

    list_t entries_;
    std::int32_t nesting_ = 0;
    std::int32_t stamp_ = 0;
};

} // namespace ptr_container
} // namespace tovel
