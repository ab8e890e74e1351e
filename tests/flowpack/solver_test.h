// Calls the pack as the engine would, with functions written in C++ in place of the user's.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "interfaces/functions.h"
#include "platform/collector/traceable.h"

namespace rekon::test {

// The descriptor that the function manager has under `name`, or null.
const sUfxFuncInfo* descriptor(const std::string& name);

sMatrix* matrix(int rows, int columns, const std::function<double(int, int)>& cell);
sMatrix* column(const std::vector<double>& cells);

// A negative row counts from the end.
double at(sAnyval* matrix, int row, int column = 0);

class SolverTest : public testing::Test, private IUfxToCore {
 protected:
  using Numbers = std::vector<double>;

  // Knows the functions `decay` (y' = -y), `decay_jacobian` and `oscillator` (y'' = -y).
  SolverTest();

  // Evaluates `(function argument...)`, where an argument is a number, a text, a name given below,
  // `(matrix rows columns cell...)` row by row, or `(zeros rows columns)`.
  sAnyval* call(const std::string& text);
  // "<message> @<argument>" for an error, else the value as the host prints it.
  std::string outcome(const std::string& text);

  void define_value(const std::string& name, sAnyval* value) { names_[name] = value; }
  void define_raw(const std::string& name, std::function<sAnyval*(sAnyval*, sAnyval*)> function);
  // A Jacobian answers its cells row by row.
  void define(const std::string& name, std::function<Numbers(double, const Numbers&)> function,
              bool jacobian = false);
  void define_constant(const std::string& name, const std::string& value);

  int evaluations = 0;
  int polls_until_interrupt = -1;
  bool interrupted = false;

 private:
  sAnyval* evaluate(sAnyval* form);

  HRESULT EvalLambda(sLambda* f, sCons* args, sAnyval** out) override;
  HRESULT ContinuingAction(int) override;

  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return 0; }
  std::uint32_t Release() override { return 0; }
  HRESULT RegisterFunction(sAnyval**) override { return E_NOTIMPL; }
  HRESULT RegisterLocal(sAnyval**) override { return E_NOTIMPL; }
  HRESULT UnregisterLocal(sAnyval**) override { return E_NOTIMPL; }
  HRESULT UnregisterFunction() override { return E_NOTIMPL; }
  HRESULT SetSeed(int) override { return E_NOTIMPL; }
  HRESULT GetSeed(int*) override { return E_NOTIMPL; }
  HRESULT DeleteIfNeeded(sAnyval**) override { return E_NOTIMPL; }
  HRESULT EvalLambda1(sLambda*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT EvalLambda2(sLambda*, sAnyval*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT GetUnitSystem(int*) override { return E_NOTIMPL; }
  HRESULT EvalLambdaByRef(sLambda*, sCons*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT Compile(sAnyval*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }
  HRESULT EvalLambdaInEnv(sLambda*, sAnyval*, sAnyval**) override { return E_NOTIMPL; }

  TracedMap<std::string, sAnyval*> names_;
  TracedMap<const void*, std::function<sAnyval*(sAnyval*, sAnyval*)>> bodies_;
};

}  // namespace rekon::test
