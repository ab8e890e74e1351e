// The loop around the instructions: results, error traps and interruption.
#include <utility>

#include "platform/values/names.h"
#include "runtime/execute.h"

namespace rekon {

// Runs `code` in the current frame, and with it every function that it calls in place. Whatever
// goes wrong in an instruction ends as an error value.
sAnyval* Execute::RunByteCode(sAnyvalVec& code) {
  const Program& program = ProgramOf(gc(), code, shortcuts_);
  CallRecord* const home = current_;
  if (!home->run.Begin(program, home->frame, false)) ThrowError("undefined variable");
  until_poll_ -= program.entry_cost;

  Slot accumulator = Slot::of_record(not_available_sUnIdent);
  for (;;) {
    CallRecord* running = nullptr;
    sError* error;
    try {
      error = RunShortcuts();
      running = current_;
      if (error == nullptr) {
        Flow flow = Flow::kReturn;
        if (returned_) {
          accumulator = *std::exchange(returned_, std::nullopt);
        } else {
          flow = Perform(accumulator);
        }
        if (flow == Flow::kGoOn) continue;
        if (flow == Flow::kReturn) {
          if (accumulator.record == not_available_sUnIdent) accumulator = Slot::of(sError_Invalid);
          if (running == home) {
            sAnyval* result = accumulator.value(gc());
            home->run.End();
            return result;
          }
          running = LeaveInPlace(*current_);
          if (!accumulator.is_error()) {
            Activation& caller = running->run;
            Store(caller.program->instruction(*caller.step++)->destination(), accumulator);
            continue;
          }
        }
        error = static_cast<sError*>(accumulator.record);
      }
    } catch (...) {
      error = CatchError(running != nullptr ? running : current_);
      current_->position = 0;
    }

    while (!Trap(*error)) {
      const sOpCode* failed = current_->run.program->instruction(*current_->run.step);
      error = SetError(error, failed != nullptr ? failed->iparam1 : 0);
      if (current_ == home) {
        home->run.End();
        return error;
      }
      LeaveInPlace(*current_);
    }
    accumulator = Slot::of_record(error);
  }
}

// Goes on at the innermost handler of the current call, if it has one.
bool Execute::Trap(const sError& error) {
  Activation& run = current_->run;
  if (run.traps == nullptr || interrupted_ || error.text() == kInterrupted) return false;
  run.step = run.traps->handler;
  run.traps = run.traps->next;
  error_ = nullptr;
  return true;
}

// The error that ends the computation, or null. After an interruption every count runs out at once.
sError* Execute::Poll() {
  if (!interrupted_) ContinuingAction(1);
  until_poll_ = interrupted_ ? -1 : kPollInterval;
  return interrupted_ ? mkError(&context_, kInterrupted) : nullptr;
}

}  // namespace rekon
