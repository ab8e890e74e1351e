// Evaluating value trees that were not compiled to byte code.
#include "platform/values/machine_stack.h"
#include "runtime/conditional.h"
#include "runtime/emitter.h"
#include "runtime/execute.h"
#include "runtime/operands.h"
#include "support/list.h"
#include "support/saved_value.h"
#include "support/value_helpers.h"

namespace rekon {

sAnyval* Execute::Evaluate(sAnyval* tree) {
  check_machine_stack();
  if (tree == nullptr) return CheckedResult(tree);
  switch (tree->type) {
    case App:
      return EvalApp(*static_cast<sApply*>(tree));
    case Lam:
      return MakeClosure(static_cast<sLambda*>(tree));
    case Let:
      return EvalLet(*static_cast<sLet*>(tree));
    case eLit:
      return CheckedResult(static_cast<sEvalLiteral*>(tree)->_expression);
    case Break:
      ThrowExit(kBreakCondition);
    case Continue:
      ThrowExit(kContinueCondition);
    case Vectorize: {
      const SavedValue mode(vectorize_, true);
      return Evaluate(static_cast<sVectorize*>(tree)->_vec_expr);
    }
    case OpCode: {
      const auto& node = *static_cast<sOpCode*>(tree);
      return node.func.callback(*this, node);
    }
    case tAnyvalVec: {
      // The frame may be in the middle of another vector.
      const SavedValue outer(current_->run);
      return RunByteCode(*static_cast<sAnyvalVec*>(tree));
    }
    case tByteCode:
      return EvalByteCode(tree);
    default:
      return tree;
  }
}

sAnyval* Execute::EvalApp(const sApply& application) {
  ValueStack::Scope scope;
  sAnyval* f = Evaluate(application._f);
  const auto arguments = scope.TakeArray<sAnyval*>(list_length(application._a));
  auto next = arguments.begin();
  for (sAnyval* tree : elements(application._a)) *next++ = Evaluate(tree);

  // After an exception the position stays, for the catcher to chain.
  const LocationTag outer = std::exchange(current_->position, application._error);
  sAnyval* result = Apply(f, arguments);
  if (auto* error = as<sError>(result)) result = SetError(error, 0);
  current_->position = outer;
  return result;
}

sAnyval* Execute::EvalLet(const sLet& let) {
  for (sAnyval* element : elements(let._defns)) {
    const auto* definition = as<sDefn>(element);
    const sLocalDef* place = definition != nullptr ? LocalOf(definition->_lhs) : nullptr;
    if (place == nullptr) ThrowError("illegal assignment");
    // In two steps, because evaluating may move the frame.
    const Slot value = Slot::of(Evaluate(definition->_compiled_value));
    current_->frame.Lookup(*place) = value;
  }
  return Evaluate(let._expr);
}

sAnyval* Execute::EvalByteCode(sAnyval* instruction) {
  sAnyvalVec* code = aAnyvalVec::mk(gc(), 2);
  code->elements()[0] = Operand(static_cast<sOpCode*>(instruction)->func.count);
  code->elements()[1] = instruction;
  return Evaluate(code);
}

sOpCode* MakeIfOpCode(IovAllocator* gc, sAnyval* condition, sAnyval* then_value,
                      sAnyval* else_value, LocationTag location) {
  sOpCode* node = MakeOpCode(gc, OpCode, location);
  node->func.callback = IfOpCallback;
  node->Params[0] = condition;
  node->Params[1] = then_value;
  node->Params[2] = else_value;
  return node;
}

sAnyval* IfOpCallback(Execute& evaluator, const sOpCode& conditional) {
  const sAnyval* condition = evaluator.Evaluate(conditional.Params[0].word());
  if (!is<sComplex>(condition)) evaluator.ThrowError("must be scalar");
  return evaluator.Evaluate(conditional.Params[value_is_true(condition) ? 1 : 2].word());
}

}  // namespace rekon
