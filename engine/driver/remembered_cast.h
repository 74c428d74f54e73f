// Casts between the classes of a polymorphic object that a run-time type cast makes, remembered
// by the object's own class. The drivers and the actor commands cast every node they attach,
// finish or describe, dozens a frame, and a cast that misses walks the whole class tree,
// comparing the classes' names as text on this platform. The first object of a class pays one
// dynamic_cast; later ones of that class a short table walk. Each thread keeps its own tables.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace tovel::driver {

// dynamic_cast<To*>(from), the same answer for every object.
template <class To, class From>
To* remembered_cast(From* from)
{
    static_assert(std::is_polymorphic_v<From>, "a run-time cast needs a polymorphic class");
    if (!from)
        return nullptr;
    // An object's layout is its class's: where the cast lands, from where `from` stands in the
    // whole object, is the same for every object of the class.
    struct known_t {
        const std::type_info* type;
        std::ptrdiff_t from_top;
        std::ptrdiff_t offset;
        bool found;
    };
    thread_local std::vector<known_t> known;
    const std::type_info* type = &typeid(*from);
    const char* self = reinterpret_cast<const char*>(from);
    const std::ptrdiff_t from_top = self - static_cast<const char*>(dynamic_cast<const void*>(from));
    for (const known_t& k : known)
        if (k.type == type && k.from_top == from_top)
            return k.found ? reinterpret_cast<To*>(const_cast<char*>(self + k.offset)) : nullptr;
    To* cast = dynamic_cast<To*>(from);
    known.push_back({type, from_top, cast ? reinterpret_cast<const char*>(cast) - self : 0, cast != nullptr});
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
