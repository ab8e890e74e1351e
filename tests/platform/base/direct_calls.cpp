/*
 * A small evaluator that reaches the base pack without the compiler. evaluate reads a text and
 * value_of works through it from the inside out, handing the operands of each form to call, which
 * looks the function up by name and runs it. When that function needs a lambda evaluated, it asks
 * the CallBack in its context, which leads back to value_of with the parameters bound. The seed
 * and the stop request live in the shared `evaluator`, because each call makes a new CallBack.
 */
#include "tests/platform/base/direct_calls.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/collector/traceable.h"
#include "platform/com/activation.h"
#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "platform/values/units.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {

// Nothing here resets this between tests, so a test that changes it should put it back.
Evaluator evaluator;

namespace {

sAnyval* value_of(sAnyval* form, const sCons* names, const sCons* values);

// Lives on the stack of one call, so the reference counts do nothing and the pointer must not be
// kept beyond that call.
struct CallBack final : IUfxToCore {
  // Returns S_OK even if the body fails, as the failure is then the error value in `out`.
  HRESULT EvalLambdaByRef(sLambda* f, sCons* args, sAnyval** out) override {
    *out = value_of(f->_body, f->_bvs, args);
    return S_OK;
  }
  HRESULT ContinuingAction(int) override { return evaluator.stop_requested ? S_FALSE : S_OK; }
  HRESULT SetSeed(int seed) override { return evaluator.seed = seed, S_OK; }
  HRESULT GetSeed(int* out) override { return *out = evaluator.seed, S_OK; }

  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return 0; }
  std::uint32_t Release() override { return 0; }
  HRESULT EvalLambda(sLambda*, sCons*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT RegisterFunction(sAnyval**) override { return E_NOTIMPL; }
  HRESULT RegisterLocal(sAnyval**) override { return E_NOTIMPL; }
  HRESULT UnregisterLocal(sAnyval**) override { return E_NOTIMPL; }
  HRESULT UnregisterFunction() override { return E_NOTIMPL; }
  HRESULT DeleteIfNeeded(sAnyval**) override { return E_NOTIMPL; }
  HRESULT EvalLambda1(sLambda*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT EvalLambda2(sLambda*, sAnyval*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT GetUnitSystem(int*) override { return E_NOTIMPL; }
  HRESULT Compile(sAnyval*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT EvalLambdaInEnv(sLambda*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
};

sAnyval* value_of(sAnyval* form, const sCons* names, const sCons* values) {
  if (const auto* name = as<sIdentifier>(form)) {
    // Names and values are walked in step: surplus arguments are ignored, and a parameter without
    // one stands for itself.
    for (; names != nullptr && values != nullptr; names = names->_tl, values = values->_tl) {
      if (is_named(names->_hd, name->name())) return values->_hd;
    }
    // The second and third powers are those of m and s, so m becomes 1 with powers 0, 1, 0. Any
    // other name leaves all of them zero and is returned unchanged.
    const UnitPowers powers{{0, 1.0 * is_named(form, "m"), 1.0 * is_named(form, "s")}};
    return powers == UnitPowers{} ? form : with_unit(gc(), sComplexOne, aUnit::mk(gc(), powers));
  }
  if (!is<sList>(form)) return form;
  const auto [head, operands] = *as<sList>(form)->_list;
  // This comes before the operands are evaluated, because the body has to stay a form until the
  // function is called.
  if (is_named(head, lambda_STRING)) {
    sCons* parameters = as<sList>(operands->_hd)->_list;
    return aLambda::mk(gc(), parameters, operands->_tl->_hd, nullptr, nullptr, 0, 0, 0, nullptr);
  }
  TracedVector<sAnyval*> arguments;
  // All operands are evaluated before the call, including both branches of a conditional; the
  // first error ends it.
  for (sAnyval* operand : elements(operands)) {
    arguments.push_back(value_of(operand, names, values));
    if (is<sError>(arguments.back())) return arguments.back();
  }
  return call(as<sIdentifier>(head)->_name->data.val, arguments);
}

}  // namespace

const sUfxFuncInfo& descriptor(const char* name) {
  // Created and loaded once, on first use, and kept for the rest of the run, as callers hold
  // references to its descriptors.
  static const auto manager = [] {
    auto created = create_instance<IFunctionManager>(kFunctionManagerProgID);
    created->LoadAllFunctions();
    return created;
  }();
  const sUfxFuncInfo* found = nullptr;
  if (manager->LookupN(name, &found) != S_OK) throw std::invalid_argument(name);
  return *found;
}

sAnyval* call(const char* name, std::span<sAnyval* const> arguments) {
  CallBack call_back;
  UfxCallContext context{gc(), &call_back};
  const sUfxFuncInfo& function = descriptor(name);
  // An arity of 0 means any number of arguments, which the function checks itself. For the others
  // a wrong count is a mistake in the test and throws, unlike an error value.
  if (function.arity() == 0) return function.Execute.call_variadic(&context, arguments);
  if (function.arity() != std::ssize(arguments)) throw std::invalid_argument(name);
  return function.Execute.call_fixed(&context, arguments);
}

sAnyval* evaluate(std::string_view text) { return value_of(read(text), nullptr, nullptr); }

void expect_values(std::initializer_list<Case> cases) {
  for (const auto& [expression, shown] : cases) {
    EXPECT_EQ(show(evaluate(expression)), shown) << expression;
  }
}

}  // namespace rekon::test
