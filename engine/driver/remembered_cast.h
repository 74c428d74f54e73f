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
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tovel::driver {

// dynamic_cast<To*>(from) for each of the classes To at once, the same answers for every object:
// one table walk gives them all (a node is cast to several node kinds as it is attached).
template <class... To, class From>
std::tuple<To*...> remembered_casts(From* from)
{
    static_assert(std::is_polymorphic_v<From>, "a run-time cast needs a polymorphic class");
    static_assert(sizeof...(To) > 0, "a cast needs a class to cast to");
    if (!from)
        return {};
    constexpr std::size_t count = sizeof...(To);
    // An object's layout is its class's: where each cast lands, from where `from` stands in the
    // whole object, is the same for every object of the class. A slot is claimed, filled and then
    // shown by storing its class last; a reader skips a slot whose class is not shown yet.
    struct known_t {
        std::atomic<const std::type_info*> type;
        std::ptrdiff_t from_top;
        std::ptrdiff_t offset[count];
        bool found[count];
    };
    constexpr unsigned slot_count = 64;
    static known_t known[slot_count];
    static std::atomic<unsigned> claimed{0};
    const std::type_info* type = &typeid(*from);
    char* self = reinterpret_cast<char*>(const_cast<std::remove_const_t<From>*>(from));
    const std::ptrdiff_t from_top = self - static_cast<const char*>(dynamic_cast<const void*>(from));
    const auto answer = [self]<std::size_t... I>(const known_t& k, std::index_sequence<I...>) {
        return std::tuple<To*...>{(k.found[I] ? reinterpret_cast<To*>(self + k.offset[I]) : nullptr)...};
    };
    const unsigned shown = std::min(claimed.load(std::memory_order_acquire), slot_count);
    for (unsigned i = 0; i < shown; ++i) {
        const known_t& k = known[i];
        if (k.type.load(std::memory_order_acquire) == type && k.from_top == from_top)
            return answer(k, std::index_sequence_for<To...>{});
    }
    const std::tuple<To*...> casts{dynamic_cast<To*>(from)...};
    const unsigned slot = claimed.fetch_add(1, std::memory_order_acq_rel);
    if (slot < slot_count) {
        known_t& k = known[slot];
        k.from_top = from_top;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((k.found[I] = std::get<I>(casts) != nullptr,
              k.offset[I] = k.found[I] ? reinterpret_cast<const char*>(std::get<I>(casts)) - self : 0),
             ...);
        }(std::index_sequence_for<To...>{});
        k.type.store(type, std::memory_order_release);
    } else {
        // Keep the count from running on past the table.
        claimed.store(slot_count, std::memory_order_release);
    }
    return casts;
}

// dynamic_cast<To*>(from), the same answer for every object.
template <class To, class From>
To* remembered_cast(From* from)
{
    return std::get<0>(remembered_casts<To>(from));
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
