#include "compiler/tree/translate.h"

#include "compiler/tree/compilation.h"
#include "compiler/tree/external.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/parts.h"
#include "compiler/tree/translate_context.h"
#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "runtime/conditional.h"
#include "runtime/operands.h"
#include "support/list.h"

namespace rekon {
namespace {

template <class T>
T& Form(sAnyval* value) {
  return *static_cast<T*>(value);
}

// The number of arguments that a built-in must have; 0 when it is not fixed.
int arity(asn* head) {
  if (const auto* stdcall = as<asn_stdcall_function>(head)) return stdcall->record->_arity;
  asn_function* function = as<asn_function>(head);
  const sFunction* record = function != nullptr ? FunctionValue(*function) : nullptr;
  return record != nullptr ? record->_arity : 0;
}

}  // namespace

asn* TranslateTopLevel(sAnyval* value) {
  Translation translation;
  asn_lambda outside;
  return TranslateContext{&translation, &outside, nullptr}.TranslateBody(value);
}

asn* TranslateContext::TranslateNode(sAnyval* value) const {
  check_machine_stack();
  if (value == nullptr) throw "Could not compile";
  TranslateContext region = *this;
  switch (value->type) {
    case Err:
      return Raise(Form<sError>(value).description, Form<sError>(value)._error);
    case UnitSymEval:
      return Raise(aString::mk(current_compilation->gc, "aUnitSymbolicEval"), 0);
    case Fun: {
      asn* node = TranslateFunction(&Form<sFunction>(value));
      function->inner_lambdas += node->kind == NodeKind::kLambda;
      return node;
    }
    case List:
      return MakeApply(&asn_op_mkList, TranslateList(Form<sList>(value)._list));
    case eLit:
      return MakeLiteral(Form<sEvalLiteral>(value)._expression);
    case Id:
      return TranslateIdentifier(&Form<sIdentifier>(value));
    case App:
      return TranslateApply(Form<sApply>(value));
    case Lam:
      return TranslateLambda(&Form<sLambda>(value));
    case Let:
      return TranslateLet(Form<sLet>(value));
    case Seq:
      return TranslateSequence(Form<sSequence>(value)._sequence);
    case IfBlock:
      return TranslateIfBlock(Form<sIfBlock>(value));
    case OpCode: {
      const sOpCode& form = Form<sOpCode>(value);
      if (form.func.callback != IfOpCallback) return MakeLiteral(value);
      return TranslateIf(form.Params[0].value(), form.Params[1].value(), form.Params[2].value());
    }
    case OnError:
      return TranslateOnError(Form<sOnError>(value));
    case Return:
      return TranslateReturn(Form<sReturn>(value)._value);
    case Break:
      return TranslateBreak();
    case Continue:
      return TranslateContinue();
    case For:
      return TranslateFor(Form<sFor>(value));
    case Whl:
      return TranslateWhile(Form<sWhile>(value));
    case Sub:
      return TranslateSubscript(Form<sSubscript>(value));
    case Ass:
      return TranslateAssignment(Form<sLocalAssign>(value));
    case Vectorize:
      region.vectorize = true;
      return region.TranslateNode(Form<sVectorize>(value)._vec_expr);
    case SymEval:
      region.symbolic = true;
      return region.TranslateNode(Form<sSymbolicEval>(value)._expression);
    case NumEval:
      region.symbolic = false;
      return region.TranslateNode(Form<sNumericEval>(value)._expression);
    case tSymbolicSwitch: {
      const sSymbolicSwitch& form = Form<sSymbolicSwitch>(value);
      return TranslateNode(symbolic ? form._symbolic : form._numeric);
    }
    default:
      return MakeLiteral(value);
  }
}

asn_list TranslateContext::TranslateList(const sCons* values) const {
  asn_list nodes;
  nodes.reserve(list_length(values));
  for (sAnyval* value : elements(values)) nodes.push_back(TranslateNode(value));
  return nodes;
}

asn* TranslateContext::TranslateApply(const sApply& form) const {
  const sFunction* built_in = as<sFunction>(form._f);
  if (built_in != nullptr && !symbolic) {
    if (asn* expansion = TranslateMacro(built_in->name(), form)) return expansion;
  }
  asn_list args = TranslateList(form._a);
  asn* head = TranslateNode(form._f);
  if (built_in == nullptr || !(built_in->data._flags & kFunctionIgnoresVectorize)) {
    return Apply(head, std::move(args), form._error);
  }
  TranslateContext whole = *this;
  whole.vectorize = false;
  return whole.Apply(head, std::move(args), form._error);
}

// Null when `name` is no macro.
asn* TranslateContext::TranslateMacro(std::string_view name, const sApply& form) const {
  const auto argument = [&](int n) { return list_nth(form._a, n); };
  const int count = list_length(form._a);
  const bool sums = name == sum_op_STRING || name == "-range_sum";
  asn* range;
  if (name == originate_STRING) {
    if (count != 2) ThrowCompileError("wrong number of arguments");
    return TranslateOriginate(argument(0), argument(1), form._error);
  } else if (name == sum_op_STRING || name == prod_op_STRING) {
    if (count != 2) throw "up";
    range = TranslateNode(argument(0));
  } else if (name == "-range_sum" || name == "-range_product") {
    if (count != 3) ThrowCompileError("wrong number of arguments");
    range = ApplyBuiltIn(asn_op_mkRange, {TranslateNode(argument(0)), TranslateNode(argument(1))});
  } else {
    return nullptr;
  }
  return TranslateAccumulation(sums ? asn_op_plus : asn_op_mult, sums ? sComplexZero : sComplexOne,
                               range, argument(count - 1), form._error);
}

asn* TranslateContext::Apply(asn* head, asn_list args, LocationTag location) const {
  const int count = static_cast<int>(args.size());
  asn_lambda* lambda = as<asn_lambda>(head);
  const int wanted = lambda != nullptr ? lambda->fixed_parameters() : arity(head);
  if (lambda != nullptr ? !lambda->accepts(count) : wanted > 0 && wanted != count) {
    ThrowCompileError(ArityMessage(count, wanted), location);
  }

  // A lambda that is applied where it stands needs no call, unless it has to have a frame: to
  // return from, or for the closures of each turn of a loop to have to themselves.
  if (lambda != nullptr && !lambda->returns && !lambda->units_off &&
      (!vectorize || (lambda->flags & kLambdaIgnoresVectorize)) &&
      (lambda->inner_lambdas == 0 || !repeated)) {
    function->inner_lambdas += lambda->inner_lambdas - 1;
    return bind_arguments(lambda, args);
  }
  asn_apply* call = MakeApply(head, std::move(args), {location, guarded});
  call->vectorize = vectorize;
  call->symbolic = symbolic;
  call->in_place = lambda != nullptr;
  return call;
}

asn* TranslateContext::ApplyBuiltIn(asn_operator& built_in, asn_list args,
                                    LocationTag location) const {
  sFunction* record = FunctionValue(built_in);
  if (record == nullptr) throw "up";
  TranslateContext plain = *this;
  plain.vectorize = plain.symbolic = false;
  return plain.Apply(TranslateFunction(record), std::move(args), location);
}

asn* TranslateContext::Raise(sString* message, LocationTag location) const {
  return MakeApply(&asn_op_error, {MakeLiteral(message)}, {location});
}

}  // namespace rekon
