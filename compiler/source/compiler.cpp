/*
 * Runs the two compiling stages and keeps their exceptions from the callers. Eval sets the
 * allocator and environment for the length of one call, and CompileTopLevel passes the expression
 * through the source compiler and then the tree compiler. A failure there becomes an error value,
 * which CompileFailure wraps in code that yields it. CompileValue is the way back in for the tree
 * compiler, and it uses whatever allocator and environment are current.
 */
#include "compiler/source/compiler.h"

#include <new>
#include <string_view>

#include "compiler/source/record_pool.h"
#include "compiler/source/source_compiler.h"
#include "compiler/tree/driver.h"
#include "platform/values/shared.h"
#include "support/debug.h"
#include "support/saved_value.h"

namespace rekon {
namespace {

// The value that stands for the exception in flight.
sAnyval* failure_in_flight(IovAllocator* alloc) {
  // Rethrowing sorts the exception by type, so this may be called only from inside a catch
  // handler; with no exception in flight, `throw` would end the process.
  try {
    throw;
  } catch (const CompileError& error) {
    return error.value;
  } catch (const std::bad_alloc&) {
    return sError_OutOfMemory;
  } catch (const char* text) {
    // Only this text is passed on; any other falls out of the handler to the unknown error below.
    if (std::string_view(text) == "stack overflow") return aError::mk(alloc, text);
  } catch (...) {
  }
  return aError::mk(alloc, "unknown error");
}

}  // namespace

HRESULT Compiler::Initialize(IUnknown* owner) {
  own_allocator_ = query<IovAllocator>(owner);
  alloc_ = own_allocator_.get();
  return alloc_ != nullptr ? S_OK : S_FALSE;
}

HRESULT Compiler::Eval(UfxCallContext* cc, int arity, sAnyval** inputs, sAnyval** output) {
  [[maybe_unused]] static const auto dump_setting =
      read_registry_dword("Preferences", "DEBUGCompilerOutputDump", 0);
  *output = nullptr;
  if (arity != 2 || inputs[1] == nullptr) return S_FALSE;

  const auto* carried = as<sEnv>(inputs[0]);
  // These put the earlier values back on every way out, so an Eval nested in another does not
  // disturb the outer one.
  const SavedValue allocator(alloc_, cc->gc);
  const SavedValue environment(environment_, carried != nullptr ? carried->environment : nullptr);
  try {
    *output = CompileTopLevel(inputs[1], /*wrap=*/true);
  } catch (const std::bad_alloc&) {
    *output = sError_OutOfMemory;  // There was not even room to report the failure.
  }
  // Code that merely yields an error is marked too, since it is also a lambda; a bare error value
  // is not.
  if (auto* code = as<sLambda>(*output)) code->_flags |= kLambdaCompiledUnit;
  return S_OK;
}

HRESULT Compiler::FreeNames(UfxCallContext* cc, sAnyval* expression, sCons** names) {
  *names = nullptr;
  if (expression == nullptr) return E_INVALIDARG;
  if (IsTreeCompilerBusy()) return S_FALSE;  // Then the code is no lambda.
  try {
    *names = SourceCompiler::FreeNames(cc->gc, expression);
    return S_OK;
  } catch (...) {
    return S_FALSE;  // Eval would make code that yields the error.
  }
}

bool Compiler::CompileValue(sAnyval* value, sAnyval** out) {
  // With united values on, CompileTopLevel has already turned failures into results, so false
  // comes from the other branch. Exceptions other than CompileError travel on to the caller.
  try {
    *out = united_values_on() ? CompileTopLevel(value, /*wrap=*/false)
                              : SourceCompiler(alloc_, environment_).CompileProgram(value, false);
    return true;
  } catch (const CompileError&) {
    *out = nullptr;
    return false;
  }
}

sAnyval* Compiler::CompileTopLevel(sAnyval* value, bool wrap) {
  sAnyval* error = nullptr;
  try {
    // The records of the program come first from those that earlier programs have done with.
    RecyclingAllocator recycling(alloc_);
    SourceCompiler source(&recycling, environment_);
    sAnyval* program = source.CompileProgram(value, wrap);
    sAnyval* code = CompileExpression(program, nullptr, alloc_, nullptr, this);
    // Must follow the tree compiler, which reads the program's records; an exception in either
    // stage skips it.
    source.ReleaseRecords(program, code);
    return code;
  } catch (...) {
    // The error is carried out of the handler, so the recycling allocator is gone and the
    // exception is finished before compiling starts again.
    error = failure_in_flight(alloc_);
  }
  return CompileFailure(error);
}

sAnyval* Compiler::CompileFailure(sAnyval* error) {
  try {
    // A lambda without parameters whose body is the error. If even this cannot be compiled, the
    // caller gets a plain error value instead of code.
    sAnyval* thunk = aLambda::mk(alloc_, nullptr, error, error, nullptr, 0, 0, 0, nullptr);
    return CompileExpression(thunk, nullptr, alloc_, nullptr, this);
  } catch (...) {
    return failure_in_flight(alloc_);
  }
}

}  // namespace rekon
