#include "platform/collector/stack_roots.h"

#include <gc/gc.h>
#include <gc/gc_mark.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace rekon {
namespace {

struct StackRoot {
  void** top;
  void** end;
};

// Never destroyed: a collection may still run while the process exits.
std::vector<StackRoot>* stacks;
GC_push_other_roots_proc push_thread_stacks;

// libgc has only a few root sets, of fixed extent, so the stacks are pushed by hand. Pushing
// eagerly cannot overflow its mark stack, however many there are.
void push_roots() {
  for (const StackRoot& stack : *stacks) {
    if (*stack.top != nullptr && *stack.top < *stack.end) GC_push_all_eager(*stack.top, *stack.end);
  }
  if (push_thread_stacks != nullptr) push_thread_stacks();
}

}  // namespace

void add_stack_root(void** top, void** end) {
  if (stacks == nullptr) {
    stacks = new std::vector<StackRoot>;
    push_thread_stacks = GC_get_push_other_roots();
    GC_set_push_other_roots(push_roots);
  }
  stacks->push_back({top, end});
}

void ov_delete_stack(void** end) {
  if (stacks == nullptr) return;
  const auto found = std::ranges::find(stacks->rbegin(), stacks->rend(), end, &StackRoot::end);
  if (found != stacks->rend()) stacks->erase(std::prev(found.base()));
}

}  // namespace rekon
