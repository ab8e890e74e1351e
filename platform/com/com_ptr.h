// The owner of one reference to an interface.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

#include "interfaces/unknown.h"

namespace rekon {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference.
  ComPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(other.detach()) {}
  template <std::derived_from<T> U>
  ComPtr(ComPtr<U> other) : object_(other.detach()) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference that the caller holds.
  static ComPtr adopt(T* object) {
    ComPtr owner;
    owner.object_ = object;
    return owner;
  }
  // Hands the reference to the caller.
  T* detach() { return std::exchange(object_, nullptr); }
  void reset() {
    if (T* object = detach()) object->Release();
  }
  // Lets go, and gives the place for an out-argument.
  T** put() {
    reset();
    return &object_;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Another interface of `object`; null when it has none, or is null itself.
template <class Interface, class T>
ComPtr<Interface> query(T* object) {
  void* found = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(Interface::iid, &found))) return nullptr;
  return ComPtr<Interface>::adopt(static_cast<Interface*>(found));
}

template <class Interface, class T>
ComPtr<Interface> query(const ComPtr<T>& object) {
  return query<Interface>(object.get());
}

}  // namespace rekon
