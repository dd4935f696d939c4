// An owning reference to a component interface: one AddRef per copy, one
// Release when it ends or is reset. A template over anything with AddRef and
// Release, so that it serves our interfaces and the system's alike.
#pragma once

#include <utility>

namespace com {

template <class T> class Ref {
  public:
    Ref() = default;
    // Takes a new reference of its own to object.
    explicit Ref(T* object) : p_(object) {
        if (p_)
            p_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.p_) {}
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ref() { reset(); }

    // Adopts a reference the caller already counted (an out-parameter's,
    // or a new object's first).
    static Ref attach(T* counted) {
        Ref r;
        r.p_ = counted;
        return r;
    }

    void reset() {
        if (T* old = std::exchange(p_, nullptr))
            old->Release();
    }

    // Hands the reference to the caller, who then releases it.
    T* detach() { return std::exchange(p_, nullptr); }

    // For an out-parameter: releases what is held and gives the slot to fill.
    T** put() {
        reset();
        return &p_;
    }
    // The same slot typed as the void** that QueryInterface and creation take.
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

} // namespace com
