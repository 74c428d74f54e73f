// Owning holder of one COM interface reference: releases it when replaced or destroyed.
// Every Direct3D, D3DX, WIC, stream, DirectSound, DirectInput and device-enumeration interface is
// held by one.
#pragma once
#include <utility>

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already owns.
    explicit ComRef(T* owned) : p_(owned) {}
    ComRef(const ComRef& other) : p_(other.p_) { if (p_) p_->AddRef(); }
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept { std::swap(p_, other.p_); return *this; }
    ~ComRef() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Releases the held reference and hands out the slot for an out parameter.
    T** put() { reset(); return &p_; }
    void reset(T* owned = nullptr) { if (p_) p_->Release(); p_ = owned; }
    T* detach() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};
