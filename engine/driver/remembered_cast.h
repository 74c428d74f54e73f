// Casts between the classes of a polymorphic object that a run-time type cast makes, remembered
// by the object's own class. The drivers and the actor commands cast every node they attach,
// finish or describe, dozens a frame, and a cast that misses walks the whole class tree,
// comparing the classes' names as text on this platform. The first object of a class pays one
// dynamic_cast; later ones of that class a short table walk. The table is shared by every thread
// and needs no lock: a thread's own storage here is a library call and a lock on each reading, as
// dear as the walk itself. A table that fills up leaves later classes to dynamic_cast.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace tovel::driver {

// dynamic_cast<To*>(from), the same answer for every object.
template <class To, class From>
To* remembered_cast(From* from)
{
    static_assert(std::is_polymorphic_v<From>, "a run-time cast needs a polymorphic class");
    if (!from)
        return nullptr;
    // An object's layout is its class's: where the cast lands, from where `from` stands in the
    // whole object, is the same for every object of the class. A slot is claimed, filled and then
    // shown by storing its class last; a reader skips a slot whose class is not shown yet.
    struct known_t {
        std::atomic<const std::type_info*> type;
        std::ptrdiff_t from_top;
        std::ptrdiff_t offset;
        bool found;
    };
    constexpr unsigned slot_count = 64;
    static known_t known[slot_count];
    static std::atomic<unsigned> claimed{0};
    const std::type_info* type = &typeid(*from);
    const char* self = reinterpret_cast<const char*>(from);
    const std::ptrdiff_t from_top = self - static_cast<const char*>(dynamic_cast<const void*>(from));
    const unsigned shown = std::min(claimed.load(std::memory_order_acquire), slot_count);
    for (unsigned i = 0; i < shown; ++i) {
        const known_t& k = known[i];
        if (k.type.load(std::memory_order_acquire) == type && k.from_top == from_top)
            return k.found ? reinterpret_cast<To*>(const_cast<char*>(self + k.offset)) : nullptr;
    }
    To* cast = dynamic_cast<To*>(from);
    const unsigned slot = claimed.fetch_add(1, std::memory_order_acq_rel);
    if (slot < slot_count) {
        known_t& k = known[slot];
        k.from_top = from_top;
        k.offset = cast ? reinterpret_cast<const char*>(cast) - self : 0;
        k.found = cast != nullptr;
        k.type.store(type, std::memory_order_release);
    } else {
        // Keep the count from running on past the table.
        claimed.store(slot_count, std::memory_order_release);
    }
    return cast;
}

// std::dynamic_pointer_cast<To>(from), sharing from's ownership.
template <class To, class From>
std::shared_ptr<To> remembered_pointer_cast(const std::shared_ptr<From>& from)
{
    if (To* cast = remembered_cast<To>(from.get()))
        return std::shared_ptr<To>(from, cast);
    return nullptr;
}

} // namespace tovel::driver
