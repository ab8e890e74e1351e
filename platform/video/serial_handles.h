// Objects under handles that count up from 1 and are never used twice. Private to this folder.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace rekon {

template <typename Handle, typename T>
class SerialHandles {
 public:
  Handle add(T object) {
    const Handle handle{++last_};
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  void remove(Handle handle) { objects_.erase(handle); }

  T* find(Handle handle) {
    const auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : &found->second;
  }

  // A copy, so that the table may change while the handles are gone through.
  std::vector<Handle> handles() const {
    std::vector<Handle> handles;
    for (const auto& [handle, object] : objects_) handles.push_back(handle);
    return handles;
  }

 private:
  std::map<Handle, T> objects_;
  std::uint32_t last_ = 0;
};

}  // namespace rekon
