// The IUnknown of a component:
//
//   class Server : public ComObject<Extending<IRekonServer2, IRekonServer>, IInterpreter> { ... };
#pragma once

#include <tuple>

#include "platform/com/com_ptr.h"

namespace rekon {

// The live objects and locks of the library that this is compiled into.
[[gnu::visibility("hidden")]] inline int module_locks = 0;

// In a list of interfaces: `Interface`, which also answers for these bases of it.
template <class Interface, class... Bases>
struct Extending : Interface {
  static bool answers(const IID& wanted) {
    return wanted == Interface::iid || ((wanted == Bases::iid) || ...);
  }
};

// An object starts with one reference, its maker's. So one that lives on the stack is never
// deleted.
template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const IID& wanted, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = wanted == IUnknown::iid ? identity() : nullptr;
    if (*out == nullptr && !(offer<Interfaces>(wanted, out) || ...)) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  std::uint32_t AddRef() override { return ++references_; }

  // Out of line, or the compiler warns of every use that follows a release.
  [[gnu::noinline]] std::uint32_t Release() override {
    if (references_ > 1) return --references_;
    delete this;  // The count stays at 1, so the destructor may take and drop references.
    return 0;
  }

  IUnknown* identity() {
    return static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(this);
  }

 protected:
  ComObject() { ++module_locks; }
  virtual ~ComObject() { --module_locks; }

 private:
  // Interfaces inherit singly, so an interface and its bases share one address.
  template <class Interface>
  bool offer(const IID& wanted, void** out) {
    bool answers = wanted == Interface::iid;
    if constexpr (requires { Interface::answers(wanted); }) answers = Interface::answers(wanted);
    if (answers) *out = static_cast<Interface*>(this);
    return answers;
  }

  std::uint32_t references_ = 1;
};

template <class T, class... Args>
ComPtr<T> make_com(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace rekon
