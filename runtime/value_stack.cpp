#include "runtime/value_stack.h"

#include <sys/mman.h>

#include "platform/collector/stack_roots.h"

namespace rekon {

ValueStack::ValueStack(IGarbageCollector* collector) {
  if (limit_ == nullptr) {
    // The system supplies the pages as they are first touched.
    void* region = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region != MAP_FAILED) {
      limit_ = static_cast<std::byte*>(region);
      top_ = end_ = limit_ + kBytes;
      static const struct Mapping {
        ~Mapping() { munmap(limit_, kBytes); }
      } released_with_the_library;
    }
  }
  if (users_++ == 0) collector->set_stack_root(&top_, &end_);
}

ValueStack::~ValueStack() {
  if (--users_ == 0) ov_delete_stack(&end_);
}

}  // namespace rekon
