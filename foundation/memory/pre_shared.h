// Two-phase shared construction: objects that must hand out weak references to themselves while
// their constructor is still running (cores, take-along holders, floor primitives).
//
// std::make_shared cannot do this, because enable_shared_from_this is connected only after the
// constructor returns. `tovel::pre_shared::make<T>(args...)` first makes the shared control block
// with room for T, then constructs T in place:
//   - when T accepts (const std::shared_ptr<T>& self, args...) it is handed its own shared
//     pointer, so a base `enable_pre_shared_from_this<T>` can keep the weak self from the start;
//   - otherwise T is built from args, and when it derives from `detail::_has_weak_this_t<T>` its
//     weak self is stored once construction is complete.
// A weak reference locked during construction sees the partly built object; the constructor
// must not give strong references away that outlive a failed construction. When the constructor
// throws, the storage is freed without running T's destructor and the exception propagates.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tovel {

// Marker base of objects that are neither copied nor moved.
struct noncopyable {
    noncopyable() = default;
    noncopyable(const noncopyable&) = delete;
    noncopyable& operator=(const noncopyable&) = delete;
};

namespace pre_shared {

namespace detail {

template <class T> struct _has_weak_this_t {
    std::weak_ptr<T> weak_this;
};

template <class T> struct storage_t {
    alignas(T) unsigned char bytes[sizeof(T)];
    bool constructed = false;
    T* get() { return std::launder(reinterpret_cast<T*>(bytes)); }
    storage_t() = default;
    storage_t(const storage_t&) = delete;
    storage_t& operator=(const storage_t&) = delete;
    ~storage_t()
    {
        if (constructed)
            get()->~T();
    }
};

} // namespace detail

// Base of objects made by `make` that need their weak self during construction.
template <class T> class enable_pre_shared_from_this {
public:
    std::weak_ptr<T> weak_from_this() const { return weak_self_; }
    std::shared_ptr<T> shared_from_this() const { return weak_self_.lock(); }

protected:
    explicit enable_pre_shared_from_this(const std::shared_ptr<T>& self) : weak_self_(self) {}
    ~enable_pre_shared_from_this() = default;

    std::weak_ptr<T> weak_self_;
};

template <class T, class... Args> std::shared_ptr<T> make(Args&&... args)
{
    auto holder = std::make_shared<detail::storage_t<T>>();
    // Aliasing pointer: shares the storage's control block but points at the object.
    std::shared_ptr<T> self(holder, holder->get());
    if constexpr (std::is_constructible_v<T, const std::shared_ptr<T>&, Args&&...>) {
        ::new (static_cast<void*>(holder->bytes)) T(self, std::forward<Args>(args)...);
        holder->constructed = true;
    } else {
        ::new (static_cast<void*>(holder->bytes)) T(std::forward<Args>(args)...);
        holder->constructed = true;
        if constexpr (std::is_base_of_v<detail::_has_weak_this_t<T>, T>)
            static_cast<detail::_has_weak_this_t<T>*>(self.get())->weak_this = self;
    }
    return self;
}

} // namespace pre_shared
} // namespace tovel
