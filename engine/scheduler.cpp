#include "engine/scheduler.h"

#include <algorithm>
#include <optional>

#include "engine/marks.h"
#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

bool is_error(const sAnyval* value, std::string_view text) {
  const auto* error = as<sError>(value);
  return error != nullptr && error->text() == text;
}

bool is_interruption(const sAnyval* value) { return is_error(value, "interrupted"); }

// Whether the same work might end otherwise next time. A stack overflow is the work's own doing,
// unless other computations were holding part of the stack.
bool is_circumstantial(const sAnyval* value, bool nested) {
  return value == nullptr || is_interruption(value) ||
         is_error(value, sError_OutOfMemory->text()) ||
         (nested && is_error(value, "stack overflow"));
}

}  // namespace

Scheduler::Inquiry::Inquiry(Scheduler& scheduler)
    : scheduler_(scheduler),
      separate_(scheduler.open_inquiries_.empty() || !scheduler.tasks_.empty()),
      met_provisional_(scheduler.met_provisional_) {
  if (separate_) scheduler_.open_inquiries_.push_back(++scheduler_.latest_inquiry_);
}

Scheduler::Inquiry::~Inquiry() {
  if (separate_) scheduler_.open_inquiries_.pop_back();
}

bool Scheduler::is_settled(const ActionChain* head) const {
  return head->state_ == State::kMemoised ||
         (head->state_ == State::kProvisional &&
          std::ranges::binary_search(open_inquiries_, head->inquiry_));
}

sAnyval* Scheduler::cached_value(const ActionChain* head) const {
  return is_settled(head) ? head->value_ : nullptr;
}

sAnyval* Scheduler::value(ActionChain* head) {
  if (head->is_computing()) {
    // A chain never sees itself. What others see depends on which of them was asked first.
    met_provisional_ |= head != tasks_.back().head;
    return nullptr;
  }
  sAnyval* const value = is_settled(head) ? head->value_ : compute(head);
  met_provisional_ |= head->state_ != State::kMemoised;
  return value;
}

sAnyval* Scheduler::compute(ActionChain* head) {
  if (machine_stack_is_low()) return aError::mk(alloc_, "stack overflow");
  std::optional<Inquiry> inquiry;
  if (open_inquiries_.empty()) inquiry.emplace(*this);

  const std::size_t base = tasks_.size();
  sAnyval* value = nullptr;
  begin(head);
  while (tasks_.size() > base) {
    // An interruption is the answer of everything that waits for it, and of those too that would
    // only get to it after long work on their other inputs.
    if (is_interruption(value)) {
      distrust(tasks_.back(), tasks_.back().step);
    } else {
      value = run_innermost(base > 0);
    }
    finish(value);
  }
  return value;
}

void Scheduler::begin(ActionChain* head) {
  ActionChain* step = head->resumption();
  // The step's action and what its last run kept are read first when it runs, after the event
  // below: they are fetched meanwhile, for a step that ran long ago lies far from the last.
  __builtin_prefetch(step->action_);
  __builtin_prefetch(step->kept_);
  step->drop_outcome(names_);
  tasks_.push_back({head, step});
  head->state_ = State::kComputing;
  head->position()->BeginUse();
}

// Works until some task has its value, and leaves that task innermost.
sAnyval* Scheduler::run_innermost(bool nested) {
  sAnyval* value = nullptr;
  try {
    for (;;) {
      if (ActionChain* input = next_missing_input()) {
        begin(input);
        continue;
      }
      const StepResult result = run_step();
      value = result.value;
      if (result.follow_up == nullptr) break;
      Task& task = tasks_.back();
      // A step with a follow-up seldom runs again, and then it can do without what its run kept.
      task.step->kept_ = nullptr;
      task.step = task.step->follow_up_ =
          ActionChain::make_follow_up(alloc_, task.head->site(), result.follow_up, task.head);
      task.inputs_known = false;
    }
  } catch (...) {
    distrust(tasks_.back(), tasks_.back().step);
    return error_from_exception(alloc_);
  }
  // A failure that was not simply passed on may have been compiled into the code.
  Task& task = tasks_.back();
  if (!task.provisional && is_circumstantial(value, nested)) distrust(task, task.head);
  return value;
}

ActionChain* Scheduler::next_missing_input() {
  if (!std::exchange(tasks_.back().inputs_known, true)) {
    ActionChain* const step = tasks_.back().step;
    const sCons* inputs = step->action_inputs();
    // The task is taken afresh, as after a step: an action that compiles to learn its inputs could
    // come to compute others on the same stack.
    Task& task = tasks_.back();
    task.inputs = step->input_names(alloc_, names_, inputs, task.inputs_left);
  }
  Task& task = tasks_.back();
  Position* const above = task.head->position()->Previous();
  while (task.inputs_left > 0) {
    const Name* name = *task.inputs++;
    --task.inputs_left;
    const auto* found =
        name != nullptr && above != nullptr ? name->definitions.floor(above) : nullptr;
    if (found != nullptr) {
      ActionChain* input = found->value.chain;
      if (!input->is_computing() && !is_settled(input)) return input;
    }
  }
  return nullptr;
}

StepResult Scheduler::run_step() {
  const SavedValue outer(met_provisional_, false);
  const Task& running = tasks_.back();
  const StepResult result = running.step->action_->step(running.head->position()->Environment());
  Task& task = tasks_.back();  // Where it is now.
  if (met_provisional_) distrust(task, task.step);
  return result;
}

void Scheduler::distrust(Task& task, ActionChain* step) {
  task.provisional = true;
  step->doubtful_ = true;
}

void Scheduler::finish(sAnyval* value) {
  ActionChain* const head = tasks_.back().head;
  if (head->state_ == State::kSuperseded) {
    head->state_ = State::kOutOfDate;
  } else {
    head->state_ = tasks_.back().provisional ? State::kProvisional : State::kMemoised;
    head->inquiry_ = open_inquiries_.back();
    head->value_ = value;
  }
  tasks_.pop_back();
  head->position()->EndUse();
}

}  // namespace rekon
