// Runs chains on demand, and decides which of their results may be kept.
#pragma once

#include <vector>

#include "engine/action_chain.h"
#include "support/saved_value.h"

namespace rekon {

// A chain waits for its inputs on a stack of the scheduler's own, so the depth of a worksheet's
// dependencies is limited by memory alone.
//
// A result that tells of the circumstances rather than of the worksheet (an interruption, a lack of
// memory, or of stack beneath other computations), and whatever is made from one, is provisional.
// It serves the rest of the current inquiry, so nothing is computed twice, and is then forgotten.
class Scheduler {
 public:
  // Spans one call of a client. Inquiries made from events of a running computation are separate
  // from it; otherwise the outermost one covers those within it.
  class [[nodiscard]] Inquiry {
   public:
    explicit Inquiry(Scheduler& scheduler);
    ~Inquiry();

   private:
    Scheduler& scheduler_;
    const bool separate_;
    SavedValue<bool> met_provisional_;
  };

  Scheduler(IovAllocator* alloc, NameTable& names) : alloc_(alloc), names_(names) {}

  // The value of a posted chain, computed if need be. Null when its work gave none, and when it is
  // asked for while it is being computed.
  sAnyval* value(ActionChain* head);
  // The same without computing; null when there is none.
  sAnyval* cached_value(const ActionChain* head) const;

  // The chain whose step is running innermost, or null.
  ActionChain* evaluating() const { return tasks_.empty() ? nullptr : tasks_.back().step; }

 private:
  using State = ActionChain::State;

  // The computation of one sequence. A deep worksheet has a task for each level, so the small
  // fields share the last word.
  struct Task {
    ActionChain* head;
    ActionChain* step;
    // The names of the inputs of `step` that have not been seen to yet.
    Name* const* inputs = nullptr;
    int inputs_left = 0;
    bool inputs_known = false;
    bool provisional = false;
  };

  bool is_settled(const ActionChain* head) const;
  sAnyval* compute(ActionChain* head);
  void begin(ActionChain* head);
  sAnyval* run_innermost(bool nested);
  // These two work on the innermost task.
  ActionChain* next_missing_input();
  StepResult run_step();
  void distrust(Task& task, ActionChain* step);
  void finish(sAnyval* value);

  IovAllocator* alloc_;
  NameTable& names_;
  // Innermost last. What they point to is kept alive by the table: a chain that is being computed
  // is never released. A step may compute others on the same stack, which may move its task, so a
  // task is not held by reference across a step.
  std::vector<Task> tasks_;
  std::vector<std::uint32_t> open_inquiries_;
  std::uint32_t latest_inquiry_ = 0;
  bool met_provisional_ = false;  // Whether the running step has been given such a value.
};

}  // namespace rekon
