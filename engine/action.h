// The two abstractions of the incremental core: work to be done, and the place where it is posted.
#pragma once

#include <string_view>

#include "interfaces/environment.h"

namespace rekon {

struct Site;

// A place in the order of the worksheet.
class Position {
 public:
  // What the action table has posted here, so that it finds that in constant time; null while
  // nothing is. Only the table sets it.
  Site* posted = nullptr;

  // Null stands for the end of the order.
  virtual bool Precedes(const Position* other) const = 0;
  // The same, without a call between two positions that give their keys.
  bool comes_before(const Position* other) const {
    if (other != nullptr && order_key_ != nullptr && other->order_key_ != nullptr) {
      return *order_key_ < *other->order_key_;
    }
    return Precedes(other);
  }

  // Uses nest. Either call may run the client's code, and the last EndUse may end this position's
  // life.
  virtual void BeginUse() = 0;
  // Where the step that is about to run here looks its names up.
  virtual rekon::Environment* Environment() = 0;
  virtual void EndUse() = 0;

  // Null at either end.
  virtual Position* Previous() const = 0;
  virtual Position* Next() const = 0;

  // What was computed here is out of date. This is called in the middle of a wave, so it must only
  // take note: no client may hear of it before the table's operation has returned.
  virtual void Invalidated() = 0;

  // Whether what is defined here is a built-in variable, which earlier positions see as well.
  virtual bool IsBuiltIn() const = 0;

 protected:
  ~Position() = default;

  // Where a position keeps a number that orders it among all those that give theirs: between two
  // of them, Precedes is the comparison of these numbers. Null for one that gives none.
  const double* order_key_ = nullptr;
};

class Action;

struct StepResult {
  Action* follow_up;  // Null when the work is done.
  sAnyval* value;     // Of the finished work; null when it gave none.

  static StepResult done(sAnyval* value) { return {nullptr, value}; }
  static StepResult continue_with(Action* action) { return {action, nullptr}; }
};

// A call of a function that takes a text, which the caller keeps alive for the call.
class TextVisitor {
 public:
  template <class Visit>
  TextVisitor(const Visit& visit)  // NOLINT(google-explicit-constructor)
      : visit_(&visit), call_([](const void* visit, std::string_view text) {
          (*static_cast<const Visit*>(visit))(text);
        }) {}

  void operator()(std::string_view text) const { call_(visit_, text); }

 private:
  const void* visit_;
  void (*call_)(const void*, std::string_view);
};

// Actions live in collector memory. A step is run again whenever a name that it read has changed.
class Action {
 public:
  virtual StepResult step(Environment* env) = 0;

  // Identifiers. The value of the work is the list of their values, in this order.
  virtual const sCons* defined_names() { return nullptr; }
  // Hands `visit` the text of each of those identifiers, in the same order, without making them:
  // posting an action wants the texts alone. False, and nothing handed, where the action can only
  // tell them by making the list.
  virtual bool visit_defined_names(TextVisitor visit) {
    static_cast<void>(visit);
    return false;
  }

  // The identifiers whose values the next step is going to want, with the compiler's marks still on
  // them. They are computed beforehand, so that a long run of definitions needs no machine stack.
  virtual const sCons* inputs() { return nullptr; }
  // Whether `inputs` gives the very same list every time, which the action keeps alive. Only then
  // may a step know the list again by its address; a fresh list must be read again.
  virtual bool keeps_inputs() const { return false; }

 protected:
  ~Action() = default;
};

}  // namespace rekon
