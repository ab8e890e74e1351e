// What the engine's own requests call: compiling with known values, and reporting.
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

// The text of a name, which may also be given as a text.
sString* name_of(sAnyval* name) {
  auto* identifier = as<sIdentifier>(name);
  return identifier != nullptr ? identifier->_name : require<sString>(name, "not a name");
}

// Answers each value whole, be it an error or one with a unit.
class Bindings final : public Environment {
 public:
  // A later binding hides an earlier one.
  void bind(IovAllocator* gc, sString* name, sAnyval* value) {
    mark_shared(value);
    latest_ = gc_new<Binding>(gc, name, value, latest_);
  }

  sAnyval* lookup(const char* name) override {
    for (const Binding* binding = latest_; binding != nullptr; binding = binding->earlier) {
      if (binding->name->text() == name) return binding->value;
    }
    return nullptr;
  }

 private:
  struct Binding {
    sString* name;
    sAnyval* value;
    const Binding* earlier;
  };

  const Binding* latest_ = nullptr;
};

// Takes a list of (name value) lists.
sAnyval* mkEnv(UfxCallContext* context, sAnyval* entries) {
  auto* bindings = gc_new<Bindings>(context->gc);
  for (sAnyval* entry : elements(list_of(entries))) {
    const sCons* cells = list_of(entry);
    if (cells == nullptr || cells->_tl == nullptr || cells->_tl->_tl != nullptr) {
      throw "must be a name and a value";
    }
    bindings->bind(context->gc, name_of(cells->_hd), cells->_tl->_hd);
  }
  return aEnv::mk(context->gc, bindings);
}

// A number in place of the environment chooses one of the evaluator's own.
sAnyval* Compile10(UfxCallContext* context, sAnyval* environment, sAnyval* source) {
  if (!is<sEnv>(environment) && !is<sComplex>(environment)) throw "must be environment";
  sAnyval* code = nullptr;
  if (evaluator(context).Compile(environment, source, &code) != S_OK || code == nullptr) {
    throw "could not compile expression";
  }
  return code;
}

sAnyval* error_named(UfxCallContext* context, sAnyval* name) {
  return aError::mk(context->gc, name_of(name), 0, 0, nullptr);
}

sAnyval* error_with_text(UfxCallContext* context, sAnyval* text) {
  return error_named(context, require<sString>(text, "must be string"));
}

// No interface carries intermediate results to the host, so the value just passes through.
sAnyval* NotifyIntermediate(UfxCallContext*, sAnyval* value) {
  mark_shared(value);
  return value;
}

sAnyval* needs_symbolic_engine(UfxCallContext*, int, sAnyval* const*) {
  throw "symbolic evaluation is not available";
}

}  // namespace

Rows evaluation_rows() {
  constexpr unsigned kWhole = kFunctionIgnoresVectorize;
  static const UfxRow rows[] = {
      {"-mkEnv", guarded<mkEnv>, kFunctionPure | kWhole, "typed_uvcall"},
      {"Compile10", guarded<Compile10>, kWhole, "typed_uvcall"},
      {"-mkError", guarded<error_named>, kFunctionBorrows | kWhole, "typed_uvcall"},
      {"error", guarded<error_with_text>, kFunctionBorrows | kWhole},
      {"NotifyIntermediate", NotifyIntermediate, kFunctionBorrows | kWhole, "typed_uvcall"},
      {"-Optimize10", guarded<needs_symbolic_engine>, kWhole, "typed_uvcall"},
      {"-set_symbolic_subscript", guarded<needs_symbolic_engine>, kWhole, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
